// The large-image window on its own: its layout and load step, its close
// button and drag band, and saving Picture1 through a scripted user.
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

#include "assets.h"
#include "export/form_large.h"
#include "export/page_print.h"
#include "support/export_files.h"
#include "support/markup_text.h"

namespace quillon {
namespace {

using testing::BitmapHeader;
using testing::Contents;
using testing::Entries;
using testing::PatternPicture;
using testing::ReadBitmapHeader;
using testing::ScriptedUser;

const QString Question = QStringLiteral("This file already exists. Overwrite it?");
const QStringList SaveFilters{QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("PNG images (*.png)")};

QImage Cell(const char *sheet, QRect cell) {
    return QImage(QString::fromLatin1(sheet)).copy(cell).convertToFormat(QImage::Format_RGB32);
}

QImage Rgb32(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// A loaded window over a stand-in main window, with a pattern in Picture1 as
// an export's render leaves it, answered by a scripted user, and a folder to
// save into.
class LargeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        picture = PatternPicture(1000, 500);
        testing::FillPicture1(form, picture);
        user.AnswerFor(form);
    }

    QString Path(const QString &name) const { return folder.filePath(name); }

    // Presses and releases the left button on the save button, as the user
    // does.
    void ClickSave() { QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(50, 16)); }

    void ExpectWrittenAsPicture(const QString &path) {
        const BitmapHeader header = ReadBitmapHeader(path);
        ASSERT_TRUE(header.valid) << path.toStdString();
        EXPECT_EQ(header.width, picture.width());
        EXPECT_EQ(header.height, picture.height());
        EXPECT_EQ(header.bitsPerPixel, 24);
        const QImage written(path, "bmp");
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(Rgb32(written), Rgb32(picture));
    }

    QWidget owner;
    forms::SpriteSheet imgButtons{QString::fromLatin1(assets::windowButtons)};
    FormLarge form{&owner, imgButtons};
    QImage picture;
    ScriptedUser user;
    QTemporaryDir folder;
};

TEST_F(LargeWindow, IsABorderlessOwnedWindowOfTheBackgroundsSize) {
    EXPECT_EQ(form.size(), QSize(1042, 580));
    EXPECT_EQ(form.Background().size(), QSize(1042, 580));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // A dialog owned by the main window: kept in front of it and out of the
    // taskbar.
    EXPECT_EQ(form.windowType(), Qt::Dialog);
    EXPECT_EQ(form.parentWidget(), &owner);
}

TEST_F(LargeWindow, ControlsLieWhereTheLayoutPutsThem) {
    struct Place {
        const char *name;
        QWidget *control;
        QRect geometry;
    };
    FormLarge fresh(&owner, imgButtons);
    const Place places[] = {
        {"pctClose", fresh.pctClose, QRect(1013, 5, 20, 20)},
        {"pctSave", fresh.pctSave, QRect(28, 64, 113, 33)},
        {"pctRound", fresh.pctRound, QRect(147, 64, 113, 33)},
        {"pctPreview", fresh.pctPreview, QRect(21, 57, 1000, 500)},
        {"Picture1", fresh.Picture1, QRect(48, 48, 417, 281)},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.control->geometry(), p.geometry);
    }
    fresh.show();
    EXPECT_TRUE(fresh.pctPreview->isVisible());
    EXPECT_FALSE(fresh.Picture1->isVisible());
    // The save button lies in front of the preview's corner, and the preview
    // in front of the hidden Picture1's place.
    EXPECT_EQ(fresh.childAt(28, 64), fresh.pctSave);
    EXPECT_EQ(fresh.childAt(140, 96), fresh.pctSave);
    EXPECT_EQ(fresh.childAt(141, 64), fresh.pctPreview);
    EXPECT_EQ(fresh.childAt(146, 64), fresh.pctPreview);
    EXPECT_EQ(fresh.childAt(147, 64), fresh.pctRound);
    EXPECT_EQ(fresh.childAt(259, 96), fresh.pctRound);
    EXPECT_EQ(fresh.childAt(260, 96), fresh.pctPreview);
    EXPECT_EQ(fresh.childAt(50, 200), fresh.pctPreview);
    EXPECT_EQ(fresh.childAt(1032, 24), fresh.pctClose);
}

TEST_F(LargeWindow, LoadStepShowsTheNormalFacesOnWhitePictures) {
    FormLarge fresh(&owner, imgButtons);
    EXPECT_EQ(fresh.iMouseMode, 0);
    // The close button wears the main window's close cell.
    EXPECT_EQ(Rgb32(fresh.pctClose->Image()), Cell(assets::windowButtons, QRect(0, 0, 20, 20)));
    EXPECT_EQ(Rgb32(fresh.pctSave->Image()), Cell(assets::saveButton, QRect(0, 0, 113, 33)));
    EXPECT_EQ(Rgb32(fresh.pctRound->Image()), Cell(assets::saveButton, QRect(0, 33, 113, 33)));
    EXPECT_FALSE(fresh.ShowingRound());
    QImage white(1000, 500, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(Rgb32(fresh.pctPreview->Image()), white);
    EXPECT_EQ(Rgb32(fresh.Picture1->Image()), white.copy(0, 0, 417, 281));
}

TEST_F(LargeWindow, ButtonsShowTheirPressedFacesWhileHeld) {
    form.show();
    QTest::mousePress(form.pctSave, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Rgb32(form.pctSave->Image()), Cell(assets::saveButton, QRect(113, 0, 113, 33)));
    // Released outside: the normal face, and no save.
    QTest::mouseRelease(form.pctSave, Qt::LeftButton, {}, QPoint(113, 5));
    EXPECT_EQ(Rgb32(form.pctSave->Image()), Cell(assets::saveButton, QRect(0, 0, 113, 33)));
    EXPECT_TRUE(user.dialogs.empty());

    QTest::mousePress(form.pctClose, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Rgb32(form.pctClose->Image()), Cell(assets::windowButtons, QRect(20, 0, 20, 20)));
    QTest::mouseRelease(form.pctClose, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(Rgb32(form.pctClose->Image()), Cell(assets::windowButtons, QRect(0, 0, 20, 20)));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LargeWindow, CloseButtonEndsTheModalShowing) {
    bool clicked = false;
    QTimer::singleShot(0, &form, [&] {
        clicked = true;
        QTest::mouseClick(form.pctClose, Qt::LeftButton, {}, QPoint(19, 0));
    });
    form.ShowModal();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(form.isVisible());
}

// Only a left press in the top band (y < 29) drags the window.
TEST_F(LargeWindow, DragsByTheTopBandOnly) {
    struct Case {
        int pressY;
        bool moves;
    };
    const Case cases[] = {{0, true}, {28, true}, {29, false}, {40, false}};
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pressY);
        const QPoint start = form.pos();
        QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(500, c.pressY));
        QTest::mouseMove(&form, QPoint(530, c.pressY + 20));
        QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(530, c.pressY + 20));
        EXPECT_EQ(form.pos() - start, c.moves ? QPoint(30, 20) : QPoint(0, 0));
        EXPECT_EQ(form.iMouseMode, 0);
    }
}

TEST_F(LargeWindow, NewNameIsWrittenWithoutAPrompt) {
    const QString F = Path(QStringLiteral("map.bmp"));
    user.names = {F};
    ClickSave();

    ASSERT_EQ(user.dialogs.size(), 1u);
    const testing::DialogSeen &seen = user.dialogs[0];
    EXPECT_EQ(seen.nameFilters, SaveFilters);
    EXPECT_EQ(seen.selectedFilter, QStringLiteral("Bitmaps (*.bmp)"));
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_TRUE(seen.defaultSuffix.isEmpty());
    EXPECT_TRUE(seen.typedName.isEmpty());  // a newly loaded window

    EXPECT_TRUE(user.prompts.empty());
    ExpectWrittenAsPicture(F);
    // Only the file itself: no temporary file stays behind.
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("map.bmp")});
}

TEST_F(LargeWindow, SavesTheFullSizePictureNotThePreview) {
    const QImage large = PatternPicture(1600, 800);
    testing::FillPicture1(form, large);
    picture = large;
    const QString F = Path(QStringLiteral("large.bmp"));
    user.names = {F};
    ClickSave();
    ExpectWrittenAsPicture(F);
}

TEST_F(LargeWindow, NameWithoutExtensionIsWrittenUnderExactlyThatName) {
    const QString F = Path(QStringLiteral("worldmap"));
    user.names = {F};
    ClickSave();
    ExpectWrittenAsPicture(F);
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("worldmap")});
}

// The name alone decides the format: ".png" in any case is a PNG file,
// every other name a bitmap, whichever filter the dialog showed. The PNG
// decodes to exactly the picture.
TEST_F(LargeWindow, PngNamesAreWrittenAsPngOthersAsBitmaps) {
    struct Case {
        const char *name;
        bool png;
    };
    const Case cases[] = {
        {"map.png", true},      {"MAP.PNG", true},  {"map.Png", true},  {"map.bmp", false},
        {"map.png.bmp", false}, {"map_png", false}, {"map.jpg", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString F = Path(QString::fromLatin1(c.name));
        user.names = {F};
        ClickSave();
        const QByteArray bytes = Contents(F);
        if (c.png) {
            ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            QImage written;
            ASSERT_TRUE(written.loadFromData(bytes, "png"));
            EXPECT_EQ(written.size(), picture.size());
            EXPECT_EQ(Rgb32(written), Rgb32(picture));
        } else {
            ExpectWrittenAsPicture(F);
        }
    }
}

TEST_F(LargeWindow, CancelledDialogEndsTheSave) {
    user.names = {QString()};
    ClickSave();
    EXPECT_EQ(user.dialogs.size(), 1u);
    EXPECT_TRUE(user.prompts.empty());
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
}

// An existing file: the prompt, titled with the full path, decides.
TEST_F(LargeWindow, ExistingFileIsReplacedOnlyOnYes) {
    struct Case {
        const char *name;
        QMessageBox::StandardButton answer;
        bool replaced;
        size_t dialogs;  // No shows the dialog again (cancelled the second time)
    };
    const Case cases[] = {
        {"Yes", QMessageBox::Yes, true, 1},
        {"No", QMessageBox::No, false, 2},
        {"Cancel", QMessageBox::Cancel, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser script;
        script.AnswerFor(form);
        const QString F = Path(QString::fromLatin1(c.name) + QStringLiteral(".bmp"));
        {
            QFile old(F);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        script.names = {F};
        script.answers = {c.answer};
        ClickSave();

        ASSERT_EQ(script.prompts.size(), 1u);
        const testing::PromptSeen &prompt = script.prompts[0];
        EXPECT_EQ(prompt.title, F);
        EXPECT_EQ(prompt.text, Question);
        EXPECT_EQ(prompt.icon, QMessageBox::Information);
        EXPECT_EQ(prompt.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(prompt.defaultButton, QMessageBox::Yes);
        EXPECT_EQ(prompt.escapeButton, QMessageBox::Cancel);

        EXPECT_EQ(script.dialogs.size(), c.dialogs);
        if (c.replaced) {
            ExpectWrittenAsPicture(F);
        } else {
            EXPECT_EQ(Contents(F), QByteArray("the old file"));
        }
    }
    EXPECT_EQ(Entries(folder.path()).size(), 3);
}

TEST_F(LargeWindow, NoAsksAgainWithTheFilterSetAgain) {
    const QString taken = Path(QStringLiteral("taken.bmp"));
    const QString other = Path(QStringLiteral("other.bmp"));
    {
        QFile old(taken);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    // The first showing's filter is spoiled; the second must have it again.
    auto answer = form.showSaveDialog;
    form.showSaveDialog = [&](QFileDialog &dialog) {
        const int result = answer(dialog);
        dialog.setNameFilter(QStringLiteral("All (*)"));
        return result;
    };
    user.names = {taken, other};
    user.answers = {QMessageBox::No};
    ClickSave();

    ASSERT_EQ(user.dialogs.size(), 2u);
    EXPECT_EQ(user.dialogs[1].nameFilters, SaveFilters);
    EXPECT_EQ(user.dialogs[1].selectedFilter, QStringLiteral("Bitmaps (*.bmp)"));
    EXPECT_EQ(user.prompts.size(), 1u);
    EXPECT_EQ(Contents(taken), QByteArray());
    ExpectWrittenAsPicture(other);
}

// The real prompt: Return takes the default Yes, Escape is Cancel.
TEST_F(LargeWindow, PromptKeysAnswerYesAndCancel) {
    struct Case {
        Qt::Key key;
        bool replaced;
    };
    const Case cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, false}};
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString F = Path(QStringLiteral("keys.bmp"));
        {
            QFile old(F);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old");
        }
        user.names = {F};
        form.showPrompt = [&](QMessageBox &prompt) {
            QTimer::singleShot(0, &prompt, [&prompt, &c] { QTest::keyClick(&prompt, c.key); });
            return prompt.exec();
        };
        ClickSave();
        if (c.replaced) {
            ExpectWrittenAsPicture(F);
        } else {
            EXPECT_EQ(Contents(F), QByteArray("old"));
        }
    }
}

TEST_F(LargeWindow, DialogOffersTheLastNameWhileTheWindowStaysLoaded) {
    const QString first = Path(QStringLiteral("first.bmp"));
    user.names = {first, QString()};
    ClickSave();
    ClickSave();
    ASSERT_EQ(user.dialogs.size(), 2u);
    EXPECT_TRUE(user.dialogs[0].typedName.isEmpty());
    EXPECT_EQ(user.dialogs[1].typedName, QStringLiteral("first.bmp"));

    // A newly loaded window starts empty again.
    FormLarge next(&owner, imgButtons);
    ScriptedUser nextUser;
    nextUser.AnswerFor(next);
    next.SaveLargeImage();
    ASSERT_EQ(nextUser.dialogs.size(), 1u);
    EXPECT_TRUE(nextUser.dialogs[0].typedName.isEmpty());
}

// The message of a failed save: titled "Quillon", naming the file and the
// reason.
void ExpectFailureMessage(const std::vector<testing::PromptSeen> &messages, const QString &F,
                          const QString &reason) {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Quillon"));
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
    EXPECT_TRUE(messages[0].text.contains(F + QStringLiteral(": ") + reason))
        << messages[0].text.toStdString();
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The name in the message of a failed save is shown as it is: markup in it
// is not read.
TEST_F(LargeWindow, FailureMessageShowsTheNameAsItIs) {
    form.show();
    for (const QString &name : test::MarkupNames()) {
        SCOPED_TRACE(name.toStdString());
        ScriptedUser script;
        script.AnswerFor(form);
        const QString F = Path(QStringLiteral("missing/") + name + QStringLiteral(".bmp"));
        script.names = {F};
        ClickSave();
        ExpectFailureMessage(script.messages, F, SystemReason(ENOENT));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_TRUE(test::ShownAsItIs(script.messages[0].textFormat, script.messages[0].text));
    }
}

// Names that cannot be written end the save with a message that says why:
// nothing is written, nothing that was there changes, and the window stays
// open for another try.
TEST_F(LargeWindow, UnwritableNamesLeaveEverythingAsItWas) {
    const QString plain = Path(QStringLiteral("plain.txt"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a plain file");
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.bmp")));
    struct Case {
        const char *what;
        QString F;
        QString reason;
    };
    const Case cases[] = {
        {"inside a missing folder", Path(QStringLiteral("missing/map.bmp")), SystemReason(ENOENT)},
        // Its folder is a plain file, which no user can write into.
        {"inside a plain file", plain + QStringLiteral("/map.bmp"), SystemReason(ENOTDIR)},
        // Not an ordinary file, so no prompt; a folder is never replaced.
        {"a folder's name", Path(QStringLiteral("folder.bmp")), QStringLiteral("is a folder, not a file")},
    };
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUser script;
        script.AnswerFor(form);
        script.names = {c.F};
        ClickSave();
        EXPECT_EQ(script.dialogs.size(), 1u);
        EXPECT_TRUE(script.prompts.empty());
        ExpectFailureMessage(script.messages, c.F, c.reason);
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(Entries(folder.path()),
              (QStringList{QStringLiteral("folder.bmp"), QStringLiteral("plain.txt")}));
    EXPECT_EQ(Contents(plain), QByteArray("a plain file"));
    EXPECT_TRUE(Entries(Path(QStringLiteral("folder.bmp"))).isEmpty());

    // The user may try again, with a name that works.
    user.names = {Path(QStringLiteral("map.bmp"))};
    user.AnswerFor(form);
    ClickSave();
    ExpectWrittenAsPicture(Path(QStringLiteral("map.bmp")));
    EXPECT_TRUE(user.messages.empty());
}

// What lstat says of a name: its type, inode and, for a link, its target.
QString NodeAt(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QStringLiteral("%1 %2 %3")
        .arg(st.st_mode & S_IFMT)
        .arg(st.st_ino)
        .arg(QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : QString());
}

// Renaming the new file over a FIFO, a device or a socket (or a link to one)
// would replace the node itself. It is refused with a message, before any
// prompt, and the node stays as it was.
TEST_F(LargeWindow, NameThatIsNotARegularFileIsRefusedWithAMessage) {
    const QByteArray dir = QFile::encodeName(folder.path());
    ASSERT_EQ(::mkfifo((dir + "/pipe.bmp").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("pipe.bmp")), Path(QStringLiteral("link-to-pipe.bmp"))));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("folder")), Path(QStringLiteral("link-to-folder.bmp"))));
    struct Case {
        QString name;
        QString reason;
    };
    std::vector<Case> cases = {
        {QStringLiteral("pipe.bmp"), QStringLiteral("is a named pipe (FIFO), not a file")},
        {QStringLiteral("link-to-pipe.bmp"),
         QStringLiteral("is a symbolic link to a named pipe (FIFO), not to a file")},
        {QStringLiteral("link-to-folder.bmp"),
         QStringLiteral("is a symbolic link to a folder, not to a file")},
    };
    // A device node of our own (as /dev/null), so that a fault replaces
    // nothing outside the test's folder; only root may make one.
    if (::mknod((dir + "/device.bmp").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_TRUE(
            QFile::link(Path(QStringLiteral("device.bmp")), Path(QStringLiteral("link-to-device.bmp"))));
        cases.push_back({QStringLiteral("device.bmp"), QStringLiteral("is a character device, not a file")});
        cases.push_back({QStringLiteral("link-to-device.bmp"),
                         QStringLiteral("is a symbolic link to a character device, not to a file")});
    }
    const QStringList before = Entries(folder.path());
    form.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString F = Path(c.name);
        const QString node = NodeAt(F);
        ScriptedUser script;
        script.AnswerFor(form);
        script.names = {F};
        script.answers = {QMessageBox::Yes};
        ClickSave();
        EXPECT_TRUE(script.prompts.empty());
        ExpectFailureMessage(script.messages, F, c.reason);
        EXPECT_EQ(NodeAt(F), node);
        EXPECT_EQ(Entries(folder.path()), before);
        EXPECT_TRUE(form.isVisible());
    }
}

// A link to a file is a file to the user: the prompt, then the file it names
// is replaced and the link stays a link.
TEST_F(LargeWindow, LinkToAFileKeepsBeingALink) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("maps")));
    const QString target = Path(QStringLiteral("maps/world.bmp"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    const QString F = Path(QStringLiteral("latest.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("maps/world.bmp"), F));
    user.names = {F};
    user.answers = {QMessageBox::Yes};
    ClickSave();
    ASSERT_EQ(user.prompts.size(), 1u);
    EXPECT_EQ(user.prompts[0].title, F);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(QFileInfo(F).isSymLink());
    EXPECT_EQ(QFileInfo(F).symLinkTarget(), target);
    ExpectWrittenAsPicture(target);
    EXPECT_EQ(Entries(folder.path()), (QStringList{QStringLiteral("latest.bmp"), QStringLiteral("maps")}));
    EXPECT_EQ(Entries(Path(QStringLiteral("maps"))), QStringList{QStringLiteral("world.bmp")});
}

// The real message box: modal over the large-image window, which stays open
// once it is acknowledged.
TEST_F(LargeWindow, FailureMessageIsAModalBoxOverTheWindow) {
    const QString F = Path(QStringLiteral("missing/map.bmp"));
    user.names = {F};
    form.showMessage = [](QMessageBox &box) { return box.exec(); };
    form.show();
    bool seen = false;
    testing::PromptSeen shown;
    QWidget *modal = nullptr;
    QWidget *parent = nullptr;
    // Looked at and acknowledged from inside the box's own loop.
    QTimer::singleShot(0, &form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box) << "no modal message box";
        seen = true;
        shown = testing::Seen(*box);
        modal = box;
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ClickSave();
    ASSERT_TRUE(seen);
    EXPECT_EQ(parent, &form);
    ExpectFailureMessage({shown}, F, SystemReason(ENOENT));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form.isVisible());
    (void)modal;
}

// Lowers the limit on the size of files this process writes while it lives,
// so that a write stops part-way as on a full disk. Any user may lower it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a crash
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A write that fails part-way, after Yes, must not cost the user the old file.
TEST_F(LargeWindow, FailedWriteKeepsTheOldFileWhole) {
    const QString F = Path(QStringLiteral("precious.bmp"));
    {
        QFile old(F);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old picture");
    }
    user.names = {F};
    user.answers = {QMessageBox::Yes};
    form.show();
    {
        FileSizeLimit limit(64 * 1024);  // far below the 1.5 MB of the bitmap
        ASSERT_TRUE(limit.ok());
        ClickSave();
    }
    EXPECT_EQ(user.prompts.size(), 1u);
    // Told why, in the system's words ("File too large" here, "No space
    // left on device" on a full disk), not left to believe it was saved.
    ExpectFailureMessage(user.messages, F, SystemReason(EFBIG));
    EXPECT_EQ(Contents(F), QByteArray("the user's old picture"));
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("precious.bmp")});
    EXPECT_TRUE(form.isVisible());
}

// The round map's switch, with a small disc standing in for the render: a
// pattern inside a circle, transparent outside, and one half-transparent
// pixel as an antialiased line's edge leaves it.
class RoundSwitch : public LargeWindow {
protected:
    void SetUp() override {
        LargeWindow::SetUp();
        disc = QImage(500, 500, QImage::Format_RGBA8888);
        const QImage pattern = PatternPicture(500, 500);
        for (int y = 0; y < 500; ++y) {
            for (int x = 0; x < 500; ++x) {
                const double dx = x + 0.5 - 250, dy = y + 0.5 - 250;
                disc.setPixelColor(
                    x, y, dx * dx + dy * dy <= 250 * 250 ? pattern.pixelColor(x, y) : QColor(0, 0, 0, 0));
            }
        }
        disc.setPixelColor(10, 10, QColor(200, 100, 50, 128));
        form.makeRound = [this] {
            ++made;
            return disc;
        };
    }

    void ClickRound() { QTest::mouseClick(form.pctRound, Qt::LeftButton, {}, QPoint(50, 16)); }

    // The disc as a bitmap holds it: colours as they are, alpha dropped.
    QImage Opaque() const {
        QImage opaque = disc;
        opaque.reinterpretAsFormat(QImage::Format_RGBX8888);
        return Rgb32(opaque);
    }

    QImage disc;
    int made = 0;
};

TEST_F(RoundSwitch, ShowsTheDiscAndBackTheRectangle) {
    ClickRound();
    EXPECT_TRUE(form.ShowingRound());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Rgb32(form.pctRound->Image()), Cell(assets::saveButton, QRect(0, 66, 113, 33)));
    QTest::mousePress(form.pctRound, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Rgb32(form.pctRound->Image()), Cell(assets::saveButton, QRect(113, 66, 113, 33)));
    QTest::mouseRelease(form.pctRound, Qt::LeftButton, {}, QPoint(113, 5));  // outside: nothing
    EXPECT_TRUE(form.ShowingRound());

    // Picture1 is the disc, black outside; the preview shows it pixel for
    // pixel at its middle, on black.
    EXPECT_EQ(Rgb32(form.Picture1->Image()), Opaque());
    const QImage preview = Rgb32(form.pctPreview->Image());
    EXPECT_EQ(preview.copy(250, 0, 500, 500), Opaque());
    QImage black(250, 500, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(preview.copy(0, 0, 250, 500), black);
    EXPECT_EQ(preview.copy(750, 0, 250, 500), black);

    ClickRound();
    EXPECT_FALSE(form.ShowingRound());
    EXPECT_EQ(Rgb32(form.pctRound->Image()), Cell(assets::saveButton, QRect(0, 33, 113, 33)));
    EXPECT_EQ(Rgb32(form.Picture1->Image()), Rgb32(picture));
    EXPECT_EQ(Rgb32(form.pctPreview->Image()), Rgb32(picture));
    const QString F = Path(QStringLiteral("back.bmp"));
    user.names = {F};
    ClickSave();
    ExpectWrittenAsPicture(F);

    // The disc is made once and kept.
    ClickRound();
    EXPECT_TRUE(form.ShowingRound());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Rgb32(form.Picture1->Image()), Opaque());
}

// Saved while shown, the disc is written as it is: a PNG with its outside
// transparent (and the half-transparent edge kept), a bitmap with it black.
TEST_F(RoundSwitch, SavesTheDiscThatIsShown) {
    ClickRound();
    const QString png = Path(QStringLiteral("round.png"));
    const QString bmp = Path(QStringLiteral("round.bmp"));
    user.names = {png};
    ClickSave();
    user.names = {bmp};
    ClickSave();

    const QImage writtenPng(png, "png");
    ASSERT_FALSE(writtenPng.isNull());
    EXPECT_TRUE(writtenPng.hasAlphaChannel());
    EXPECT_EQ(writtenPng.convertToFormat(QImage::Format_RGBA8888), disc);
    EXPECT_EQ(qAlpha(writtenPng.pixel(0, 499)), 0);

    const BitmapHeader header = ReadBitmapHeader(bmp);
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.width, 500);
    EXPECT_EQ(header.height, 500);
    EXPECT_EQ(header.bitsPerPixel, 24);
    const QImage writtenBmp(bmp, "bmp");
    EXPECT_EQ(Rgb32(writtenBmp), Opaque());
    EXPECT_EQ(writtenBmp.pixel(0, 499), qRgb(0, 0, 0));
}

// The title band reads the disc under the pointer while it is shown, and
// nothing over the black beside it.
TEST_F(RoundSwitch, ReadoutReadsTheDisc) {
    form.describe = [](int x, int y) { return QStringLiteral("rect %1,%2").arg(x).arg(y); };
    form.describeRound = [](int x, int y) { return QStringLiteral("disc %1,%2").arg(x).arg(y); };
    const auto readAt = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), form.pctPreview->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.pctPreview, &move);
        return form.lblReadout->text();
    };
    EXPECT_EQ(readAt({350, 40}), QStringLiteral("rect 350,40"));
    ClickRound();
    EXPECT_EQ(readAt({350, 40}), QStringLiteral("disc 100,40"));
    EXPECT_EQ(readAt({749, 499}), QStringLiteral("disc 499,499"));
    EXPECT_EQ(readAt({249, 40}), QString());
    EXPECT_EQ(readAt({750, 40}), QString());
    ClickRound();
    EXPECT_EQ(readAt({249, 40}), QStringLiteral("rect 249,40"));
}

// Without a maker (a window that has no round map to offer) the switch does
// nothing.
TEST_F(LargeWindow, RoundSwitchWithoutAMakerDoesNothing) {
    QTest::mouseClick(form.pctRound, Qt::LeftButton, {}, QPoint(50, 16));
    EXPECT_FALSE(form.ShowingRound());
    EXPECT_EQ(Rgb32(form.Picture1->Image()), Rgb32(picture));
    EXPECT_EQ(Rgb32(form.pctRound->Image()), Cell(assets::saveButton, QRect(0, 33, 113, 33)));
}

// Print… and Save PDF… sit in the preview's context menu and on their keys,
// and change nothing shown.
TEST_F(LargeWindow, PageActionsJoinTheContextMenuAndChangeNoPixels) {
    const QImage preview = form.pctPreview->Image();
    AddPageActions(form, {51.5, -0.13, Units::Km, QStringLiteral("a test map"), false});
    EXPECT_EQ(form.pctPreview->contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction *> actions = form.pctPreview->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Print…"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Print));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Save PDF…"));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(form.pctPreview->Image(), preview);
    EXPECT_EQ(Rgb32(form.Picture1->Image()), Rgb32(picture));
}

// The PDF holds the map shown on the exact sheet, titled with the locator
// when no title is given; a paper that is no size writes nothing.
TEST_F(LargeWindow, SavePdfWritesThePageOfTheMapShown) {
    const WindowPageSubject subject{51.5, -0.13, Units::Km, QStringLiteral("a test map"), false};
    struct Case {
        PageChoice choice;
        const char *mediaBox;
        QString title;
    };
    const Case cases[] = {
        {{QString(), QStringLiteral("A3"), false},
         "/MediaBox [0 0.448819 841.889764 1191.000000]",
         QStringLiteral("IO91wm")},
        {{QStringLiteral("Club (G4ABC)"), QStringLiteral("A4"), true},
         "/MediaBox [0 -0.275591 841.889764 595.000000]",
         QStringLiteral("Club (G4ABC)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mediaBox);
        const QString path = Path(QStringLiteral("page.pdf"));
        EXPECT_EQ(SaveWindowPdf(form, subject, c.choice, path), QString());
        const QByteArray pdf = Contents(path);
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_TRUE(pdf.contains(c.mediaBox));
        // The title as Qt writes it: UTF-16BE after a byte order mark.
        QByteArray utf16 = "\xFE\xFF";
        for (const QChar ch : c.title) {
            utf16 += char(ch.unicode() >> 8);
            utf16 += char(ch.unicode() & 0xFF);
        }
        EXPECT_TRUE(pdf.contains(utf16) ||
                    pdf.contains(QByteArray(utf16).replace("(", "\\(").replace(")", "\\)")));
    }
    EXPECT_NE(SaveWindowPdf(form, subject, {QString(), QStringLiteral("B9"), false},
                            Path(QStringLiteral("no.pdf"))),
              QString());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.pdf"))));
}

// Print… paints the same page on a printer's sheet: here Qt's PDF printer.
TEST_F(LargeWindow, PrintPaintsThePageOnThePrintersSheet) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = Path(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    PrintWindowPage(printer, form, {40.7, -74.0, Units::Mi, QStringLiteral("a test map"), true}, QString());
    const QByteArray pdf = Contents(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 792.000000 612.000000]"));
    // The picture inside, drawn whole: larger than the page's text alone.
    EXPECT_GT(pdf.size(), 20000);
}

// The page of a picture: the rectangle keeps its aspect, the disc is laid on
// the sheet's white, and the title falls back to the locator.
TEST(WindowPage, MapKeepsItsShapeOnTheSheet) {
    QImage disc(400, 400, QImage::Format_RGBA8888);
    disc.fill(QColor(0, 0, 0, 0));
    disc.setPixelColor(200, 200, QColor(10, 20, 30));
    const WindowPageSubject subject{-33.9, 151.2, Units::Mi, QStringLiteral("map"), true};
    const MapPage round = WindowPage(disc, true, subject, QString(), *ParsePaper("A4"), false);
    EXPECT_TRUE(round.round);
    EXPECT_EQ(round.layout.map.width, round.layout.map.height);
    EXPECT_EQ(round.picture.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(round.picture.pixelColor(200, 200), QColor(10, 20, 30));
    EXPECT_EQ(round.text.title, "QF56oc");
    EXPECT_EQ(round.text.units, "mi");
    EXPECT_NE(round.text.credits.find("Natural Earth"), std::string::npos);

    const MapPage rect = WindowPage(QImage(1600, 800, QImage::Format_RGB32), false, subject,
                                    QStringLiteral("VK2"), *ParsePaper("A4"), true);
    EXPECT_FALSE(rect.round);
    EXPECT_DOUBLE_EQ(rect.layout.map.width, 2 * rect.layout.map.height);
    EXPECT_EQ(rect.text.title, "VK2");
    // Half the globe's circumference down the rectangle's height.
    EXPECT_NEAR(rect.unitsPerPoint * rect.layout.map.height, 3.14159265358979 * 6371.0088 / 1.609344, 1e-6);

    EXPECT_EQ(WindowPage(disc, true, subject, QString(), *ParsePaper("50x50mm"), false).layout.width, 0);
}

}  // namespace
}  // namespace quillon
