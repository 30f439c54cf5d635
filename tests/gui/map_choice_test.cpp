// Choosing the map: the bundled maps and the user's own images, from the
// preview's menu, by a drop on the window, and as stored for the next start.
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "gui_support.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_choices.h"
#include "mapimport/map_image.h"
#include "paint/image_target.h"
#include "render/render_map.h"
#include "support/file_nodes.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::Rgbx;

// A cell colour unlike PatternCell's, so that a render shows which grid drew it.
ColorRef OtherCell(std::int32_t x, std::int32_t y) {
    return ColorRef(((x * 31) & 0xFF) << 16 | ((y * 17) & 0xFF) << 8 | 0x40);
}

bool SameGrid(const WorldGrid &a, const WorldGrid &b) {
    return a.lMapWidth == b.lMapWidth && a.lMapHeight == b.lMapHeight && a.cells == b.cells;
}

// An image file of w × h pixels, each neighbour different.
QString WriteImage(const std::string &path, int w, int h, const char *format = "png") {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 5 & 0xFF, y * 9 & 0xFF, 0x90));
    const QString name = QString::fromStdString(path);
    EXPECT_TRUE(image.save(name, format));
    return name;
}

class MapChoice : public test::LoadedMainWindow {
protected:
    void SetUp() override {
        satellite = test::MakeGrid(90, 45, OtherCell);
        test::WriteGrid(folder.Path("satellite.dat"), satellite);
        LoadedMainWindow::SetUp();
        ASSERT_FALSE(LoadWorldGrid(gridPath, relief));
        form.showMessage = [this](QMessageBox &box) {
            messages.push_back(box.text());
            return int(QMessageBox::Ok);
        };
    }

    void WaitForTheMap(Form1 &window) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.MapLoading(); }, 20000));
        QCoreApplication::processEvents();  // the finished load's reply
    }

    QAction *MapItem(const char *shortName) const {
        std::size_t i = 0;
        for (const BundledMap &map : BundledMaps()) {
            if (std::string(map.shortName) == shortName) return form.mnuMaps[i];
            ++i;
        }
        return nullptr;
    }

    // The plain map, the hidden thumbnail and the preview are those of grid,
    // for the window's top point.
    void ExpectMapsOf(const Form1 &window, const WorldGrid &grid) const {
        EXPECT_TRUE(SameGrid(window.worldGrid, grid));
        QImage thumbnail = NewMapImage(500, 250);
        DrawThumbnail(grid, ImageTarget(thumbnail));
        EXPECT_EQ(Rgbx(window.pctSourceSmall->Image()), Rgbx(thumbnail));
        QImage render = NewMapImage(500, 250);
        RenderMap(grid, {window.session.dTopLat(), window.session.dTopLon(), 0}, ImageTarget(render));
        EXPECT_EQ(Rgbx(window.pctNew->Image()), Rgbx(render));
        EXPECT_EQ(Rgbx(window.pctTwo->Picture()), Rgbx(render));
    }

    WorldGrid satellite;
    WorldGrid relief;
    std::vector<QString> messages;
};

TEST_F(MapChoice, MenuListsTheBundledMapsAndOpen) {
    form.ShowPreviewMenu({0, 0});
    QStringList texts;
    for (const QAction *a : form.mnuPreview->actions()) texts << a->text();
    form.mnuPreview->hide();
    for (const BundledMap &map : BundledMaps()) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(map.displayName))) << map.displayName;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("&Open map image…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Shaded relief")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Satellite")));
    // The default is checked; a map whose file is not installed is greyed.
    EXPECT_TRUE(MapItem("relief")->isChecked());
    EXPECT_TRUE(MapItem("satellite")->isEnabled());
    if (QAction *lights = MapItem("city-lights")) {
        EXPECT_FALSE(lights->isEnabled());
    }
}

// The chosen map is loaded off the user-interface thread with the progress
// bar running, then draws the plain map and the preview for the same top
// point, and is what the next start shows.
TEST_F(MapChoice, BundledMapReplacesTheGridAndPersists) {
    test::Mouse::Press(form.pctNormal, Qt::LeftButton, {120, 80});
    const double lat = form.session.dTopLat(), lon = form.session.dTopLon();
    MapItem("satellite")->trigger();
    EXPECT_TRUE(form.MapLoading());
    EXPECT_TRUE(form.pctProgress->isVisible());
    WaitForTheMap(form);
    EXPECT_FALSE(form.pctProgress->isVisible());
    EXPECT_TRUE(messages.empty()) << messages[0].toStdString();
    EXPECT_EQ(form.session.dTopLat(), lat);
    EXPECT_EQ(form.session.dTopLon(), lon);
    ExpectMapsOf(form, satellite);
    EXPECT_EQ(LoadWindowChoices().map, QStringLiteral("satellite"));

    // Exports render from it too.
    QImage large = NewMapImage(1000, 500);
    RenderMap(satellite, {form.session.dTopLat(), form.session.dTopLon(), form.session.dHeading()},
              ImageTarget(large));
    {
        test::ModalWatch modal;
        modal.allowed = true;
        QImage shown;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isModal() && w->isVisible()) {
                    if (auto *p = w->findChild<forms::PictureBox *>()) shown = p->Image();
                }
            }
        });
        form.ShowLargeMap(1000, 500);
        EXPECT_EQ(Rgbx(shown), Rgbx(large));
    }

    {
        Form1 next(gridPath);
        ASSERT_FALSE(next.Load());
        ExpectMapsOf(next, satellite);
    }

    // Back to the default: nothing of the choice is left stored but "".
    MapItem("relief")->trigger();
    WaitForTheMap(form);
    ExpectMapsOf(form, relief);
    EXPECT_TRUE(LoadWindowChoices().map.isEmpty());
}

TEST_F(MapChoice, OwnImageOpensDropsAndPersists) {
    const QString png = WriteImage(folder.Path("own.png"), 200, 100);
    const QString jpeg = WriteImage(folder.Path("other.jpg"), 161, 80, "jpeg");  // 2:1 within 1 px
    WorldGrid fromPng, fromJpeg;
    ASSERT_FALSE(ImportMapImage(png.toStdString(), fromPng));
    ASSERT_FALSE(ImportMapImage(jpeg.toStdString(), fromJpeg));

    int asked = 0;
    form.askMapImage = [&] {
        ++asked;
        return png;
    };
    form.mnuOpenMap->trigger();
    EXPECT_EQ(asked, 1);
    WaitForTheMap(form);
    ExpectMapsOf(form, fromPng);
    EXPECT_TRUE(form.session.Choices().imageFile);
    EXPECT_EQ(form.session.Choices().map, png);

    // Dropped on the window.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(jpeg)});
    QDragEnterEvent enter({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    WaitForTheMap(form);
    ExpectMapsOf(form, fromJpeg);
    EXPECT_TRUE(messages.empty());

    Form1 next(gridPath);
    ASSERT_FALSE(next.Load());
    ExpectMapsOf(next, fromJpeg);
    EXPECT_TRUE(next.lblReadout->text().isEmpty());

    // Two files, or text, are no map: the drop is not taken.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(jpeg)});
    QDragEnterEvent enterTwo({100, 100}, Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    enterTwo.setAccepted(false);
    QApplication::sendEvent(&form, &enterTwo);
    EXPECT_FALSE(enterTwo.isAccepted());
}

// A map that cannot be used is named in a message box; the map in use, the
// pictures and the stored choice stay as they were.
TEST_F(MapChoice, UnusableImageLeavesTheCurrentMapWithAMessage) {
    MapItem("satellite")->trigger();
    WaitForTheMap(form);
    const QImage preview = form.pctNew->Image();

    QFile damaged(QString::fromStdString(folder.Path("cut.png")));
    {
        const QString whole = WriteImage(folder.Path("whole.png"), 200, 100);
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes.left(bytes.size() / 2));
        damaged.close();
    }
    QDir().mkdir(QString::fromStdString(folder.Path("folder.png")));
    struct Case {
        QString path;
        const char *reason;  // a part of the message
    };
    const Case cases[] = {
        {WriteImage(folder.Path("square.png"), 100, 100), "twice as wide as high"},
        {WriteImage(folder.Path("tall.png"), 100, 200), "twice as wide as high"},
        {damaged.fileName(), "cut.png"},
        {QString::fromStdString(folder.Path("folder.png")), "folder.png"},
        {QString::fromStdString(folder.Path("missing.png")), "missing.png"},
        {QString::fromStdString(folder.Path("satellite.dat")), "satellite.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.clear();
        form.ChooseMapImage(c.path);
        WaitForTheMap(form);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.reason))) << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains(QLatin1Char('\n')));
        EXPECT_TRUE(SameGrid(form.worldGrid, satellite));
        EXPECT_EQ(form.pctNew->Image(), preview);
        EXPECT_EQ(LoadWindowChoices().map, QStringLiteral("satellite"));
        EXPECT_FALSE(form.pctProgress->isVisible());
    }
}

// Of two loads started one after the other, the later one counts, whichever
// ends first.
TEST_F(MapChoice, TheLastChoiceWins) {
    const QString png = WriteImage(folder.Path("own.png"), 400, 200);
    WorldGrid fromPng;
    ASSERT_FALSE(ImportMapImage(png.toStdString(), fromPng));
    form.ChooseMapImage(png);
    MapItem("satellite")->trigger();
    WaitForTheMap(form);
    ExpectMapsOf(form, satellite);
    EXPECT_EQ(LoadWindowChoices().map, QStringLiteral("satellite"));

    MapItem("relief")->trigger();
    form.ChooseMapImage(png);
    WaitForTheMap(form);
    ExpectMapsOf(form, fromPng);
}

// A stored map that has since vanished (or a bundled name this version does
// not know) gives the default map, a one-line notice in the groove, and the
// default stored.
TEST(MapChoiceAtStart, VanishedMapFallsBackToTheDefault) {
    test::TempFolder folder;
    const std::string gridPath = folder.Path("Zarnscr.dat");
    test::WriteGrid(gridPath, 72, 36);
    WorldGrid relief;
    ASSERT_FALSE(LoadWorldGrid(gridPath, relief));
    struct Case {
        QString map;
        bool imageFile;
        const char *named;
    };
    const QString gone = QString::fromStdString(folder.Path("gone.png"));
    const Case cases[] = {
        {gone, true, "gone.png"},
        {QStringLiteral("satellite"), false, "satellite"},  // its file is not there
        {QStringLiteral("atlantis"), false, "atlantis"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        WindowChoices stored;
        stored.map = c.map;
        stored.imageFile = c.imageFile;
        SaveWindowChoices(stored);
        Form1 form(gridPath);
        ASSERT_FALSE(form.Load());
        EXPECT_TRUE(SameGrid(form.worldGrid, relief));
        const QString notice = form.lblReadout->text();
        EXPECT_TRUE(notice.contains(QString::fromLatin1(c.named))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Shaded relief"))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QLatin1Char('\n')));
        EXPECT_TRUE(LoadWindowChoices().map.isEmpty());
        EXPECT_FALSE(LoadWindowChoices().imageFile);
        // The pointer over a map replaces the notice with the readout.
        test::Mouse::Move(form.pctNormal, {250, 125});
        EXPECT_EQ(form.lblReadout->text(), QStringLiteral("0.00° N 0.00° E"));
    }
}

struct NodeCase {
    const char *name;
    const char *kind;  // as the notice names it
};

// A stored map file that names a folder, a named pipe, a socket or a device
// is named for what it is (a pipe is never opened, so nothing waits), and the
// default map is shown.
TEST(MapChoiceAtStart, AStoredMapThatIsNoFileIsNamedForWhatItIs) {
    test::TempFolder folder;
    const std::string gridPath = folder.Path("Zarnscr.dat");
    test::WriteGrid(gridPath, 72, 36);
    ASSERT_EQ(::mkdir(folder.Path("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(folder.Path("pipe.png").c_str(), 0644), 0);
    const bool socket = test::MakeSocket(folder.Path("socket.png"));
    const NodeCase cases[] = {
        {"folder.png", "is a folder, not a map"},
        {"pipe.png", "is a named pipe (FIFO), not a map"},
        {"socket.png", "is a socket, not a map"},
        {"/dev/null", "is a character device, not a map"},
    };
    for (const NodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "socket.png" && !socket) continue;
        WindowChoices choices;
        choices.map =
            c.name[0] == '/' ? QString::fromLatin1(c.name) : QString::fromStdString(folder.Path(c.name));
        choices.imageFile = true;
        SaveWindowChoices(choices);
        Form1 form(gridPath);
        ASSERT_FALSE(form.Load());
        const QString notice = form.lblReadout->text();
        EXPECT_TRUE(notice.contains(choices.map + QStringLiteral(": ") + QString::fromLatin1(c.kind)))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("no such map"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("Shaded relief"))) << notice.toStdString();
        EXPECT_FALSE(LoadWindowChoices().imageFile);
    }
}

}  // namespace
}  // namespace quillon
