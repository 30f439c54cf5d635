// Events nested in the typing pause: a whole export, with its modal
// large-image window, started and closed while an edit of a coordinate box
// waits for its half second. The test drives the pause's clock itself, so
// nothing depends on how fast the machine is.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "export/form_large.h"
#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"
#include "paint/image_target.h"
#include "render/render_map.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::ShowCounter;
using test::Steps;

using test::Black;
using test::InvalidBack;
using test::PendingBack;
using test::White;

using test::Rgbx;

// What the main window shows and holds, to compare before and after.
struct MainState {
    QImage plain, preview, copy;
    QPoint previewAt, copyAt;
    double topLat = 0, topLon = 0, heading = 0;
    float needleX = 0, needleY = 0;

    bool operator==(const MainState &) const = default;
};

class NestingTest : public test::LoadedMainWindow {
protected:
    void SetUp() override {
        LoadedMainWindow::SetUp();
        renders = std::make_unique<ShowCounter>(form.pctProgress);
    }

    // Runs the steps. A hang fails the test: the steps' watchdog ends the
    // pause and closes whatever modal window is still open. Should a loop
    // still not end half a minute later (a modal loop that closing its window
    // does not end), the run is stopped instead of blocking the other tests.
    // Returns false when the watchdog had to step in.
    bool Run(Steps &steps) {
        bool hung = false;
        steps.onTimeout = [this, &hung] {
            hung = true;
            now += 100000;
            test::CloseModalWindows();
        };
        QTimer lastResort;
        lastResort.setSingleShot(true);
        QObject::connect(&lastResort, &QTimer::timeout, [] {
            std::fputs("nesting_test: still hanging after the watchdog; stopped\n", stderr);
            std::abort();
        });
        lastResort.start(60000);
        steps.Run();
        return !hung;
    }

    MainState State() const {
        return {Rgbx(form.pctNormal->Image()),
                Rgbx(form.pctNew->Image()),
                Rgbx(form.pctTwo->Picture()),
                form.pctNew->pos(),
                form.pctTwo->pos(),
                form.session.dTopLat(),
                form.session.dTopLon(),
                form.session.dHeading(),
                form.Line1->X2,
                form.Line1->Y2};
    }

    // Large-image windows loaded under the main window at this moment.
    // (FormLarge has no meta-object of its own, hence dynamic_cast.)
    int LoadedWindows() const {
        int n = 0;
        for (QObject *child : form.children()) n += dynamic_cast<FormLarge *>(child) != nullptr;
        return n;
    }

    // The core renderer's picture of the current top point.
    QImage CoreRender(int width, int height, double lonOffset) const {
        QImage image = NewMapImage(width, height);
        RenderMap(form.worldGrid, {form.session.dTopLat(), form.session.dTopLon(), lonOffset},
                  ImageTarget(image));
        return image;
    }

    std::unique_ptr<ShowCounter> renders;
};

// An edit starts the pause; inside it an export button is released, its
// large-image window opens modally and is closed with its close button; then
// the half second runs out. The export runs whole inside the pause, leaves
// the main window as it was, and the boxes are checked once afterwards.
TEST_F(NestingTest, ExportRunsWholeInsideATypingPause) {
    struct Case {
        const char *name;
        forms::SpriteButton *Form1::*button;
        int width, height;
        forms::TextBox *Form1::*box;
        const char *typed;
        bool valid;
    };
    const Case cases[] = {
        {"pct1000, valid latitude", &Form1::pct1000, 1000, 500, &Form1::txtLat, "10", true},
        {"pct1600, invalid longitude", &Form1::pct1600, 1600, 800, &Form1::txtLon, "200", false},
        {"pct1000, valid longitude", &Form1::pct1000, 1000, 500, &Form1::txtLon, "-45.5", true},
    };
    std::int64_t t = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forms::TextBox *box = form.*c.box;
        forms::SpriteButton *button = form.*c.button;
        const QString otherText = (box == form.txtLat ? form.txtLon : form.txtLat)->text();
        const int before = renders->count;

        MainState mainBefore;
        QPointer<FormLarge> large;
        bool exportReturned = false;
        bool closedFromInside = false;

        Steps run;
        run.Then([&] {
               now = t;
               box->setText(QString::fromLatin1(c.typed));
           })
            .Then([&] {
                // Inside the pause: release the export button.
                ASSERT_EQ(form.iWaitDepth, 1);
                mainBefore = State();
                test::Mouse::Press(button, Qt::LeftButton, {56, 16});
                test::Mouse::Release(button, Qt::LeftButton, {56, 16});
                // The export has returned: its window was closed and unloaded,
                // and the pause still waits, its boxes still pending.
                exportReturned = true;
                EXPECT_TRUE(closedFromInside);
                EXPECT_TRUE(large.isNull()) << "the large-image window is still loaded";
                EXPECT_EQ(LoadedWindows(), 0);
                EXPECT_EQ(renders->count, before + 1) << "one render, the export's";
                EXPECT_FALSE(form.pctProgress->isVisible());
                EXPECT_EQ(form.iWaitDepth, 1);
                ExpectColours(PendingBack, Black);
                EXPECT_EQ(box->text(), c.typed) << "the export does not check the boxes";
                EXPECT_TRUE(State() == mainBefore) << "the export changed the main window";
            })
            .Then([&] {
                // Inside the modal showing, itself inside the pause.
                large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
                ASSERT_TRUE(large) << "no modal large-image window";
                EXPECT_FALSE(exportReturned);
                EXPECT_TRUE(large->isVisible());
                EXPECT_EQ(large->parentWidget(), &form);
                EXPECT_EQ(LoadedWindows(), 1);
                EXPECT_EQ(form.iWaitDepth, 1);
                EXPECT_EQ(renders->count, before + 1);
                // The render of the top point as it stands: the typed one is
                // not checked yet.
                const QImage picture = Rgbx(large->Picture1->Image());
                EXPECT_EQ(picture, CoreRender(c.width, c.height, form.session.dHeading()));
                if (c.width == 1000) {
                    EXPECT_EQ(Rgbx(large->pctPreview->Image()), picture);
                }
                closedFromInside = true;
                QTest::mouseClick(large->pctClose, Qt::LeftButton, {}, QPoint(10, 10));
                EXPECT_FALSE(large->isVisible());
            })
            .Then([&] { now = t + 499; })
            .Then([&] {
                EXPECT_EQ(form.iWaitDepth, 1) << "the pause ended early";
                ExpectColours(PendingBack, Black);
            })
            .Then([&] { now = t + 500; });
        if (!Run(run)) return;  // the other cases would only hang as long
        t += 1000;

        EXPECT_TRUE(exportReturned);
        EXPECT_EQ(form.iWaitDepth, 0);
        EXPECT_EQ(LoadedWindows(), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible() && dynamic_cast<FormLarge *>(w)) << "a large window shows";
        }
        EXPECT_FALSE(form.pctProgress->isVisible());
        EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);

        // Checked once, after the export: one more render for a valid edit.
        if (c.valid) {
            ExpectColours(White, Black);
            EXPECT_EQ(renders->count, before + 2);
            double lat = 0, lon = 0;
            (box == form.txtLat ? lat : lon) = QString::fromLatin1(c.typed).toDouble();
            (box == form.txtLat ? lon : lat) = otherText.toDouble();
            EXPECT_EQ(form.session.dTopLat(), DegToRad(-lat));
            EXPECT_EQ(form.session.dTopLon(), DegToRad(lon));
            EXPECT_NE(Rgbx(form.pctNew->Image()), mainBefore.preview);
            EXPECT_EQ(Rgbx(form.pctTwo->Picture()), Rgbx(form.pctNew->Image()));
        } else {
            ExpectColours(InvalidBack, White);
            EXPECT_EQ(renders->count, before + 1);
            EXPECT_TRUE(State() == mainBefore) << "an invalid edit changed the main window";
            EXPECT_EQ(box->text(), c.typed);
        }
        EXPECT_EQ(form.session.dHeading(), mainBefore.heading);
    }
}

}  // namespace
}  // namespace quillon
