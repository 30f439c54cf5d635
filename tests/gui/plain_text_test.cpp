// Text that the user, a file name or a stored setting supplies is shown as it
// is wherever the main window shows it: the Go to… message, the message of a
// grid the program cannot start with or a map that cannot be used, the notice
// of a stored map that is gone, and the menu item of the user's own map.
// Markup in it (bold, a picture from a local file, a link) is never read.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "gui_support.h"
#include "mainwindow/form1.h"
#include "mainwindow/target_controls.h"
#include "mainwindow/window_choices.h"
#include "support/markup_text.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::LoadedMainWindow;
using test::MarkupNames;
using test::MarkupTexts;
using test::ShownAsItIs;

using PlainText = LoadedMainWindow;

TEST_F(PlainText, GoToShowsTheTypedTextAsItIs) {
    for (const QString &typed : MarkupTexts()) {
        SCOPED_TRACE(typed.toStdString());
        form.targetControls->ShowGoTo();
        GoToDialog *dialog = form.targetControls->goToDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->txtPlace->setText(typed);
        dialog->cmdTopPoint->click();
        const QLabel *message = dialog->lblMessage;
        EXPECT_FALSE(message->text().isEmpty());
        EXPECT_TRUE(ShownAsItIs(message->textFormat(), message->text())) << message->text().toStdString();
        dialog->reject();
        QApplication::processEvents();  // the dialog deletes itself
    }
}

TEST_F(PlainText, AMapThatCannotBeUsedIsNamedAsItIs) {
    struct Seen {
        QString text;
        Qt::TextFormat format;
    };
    std::vector<Seen> seen;
    form.showMessage = [&seen](QMessageBox &box) {
        seen.push_back({box.text(), box.textFormat()});
        return int(QMessageBox::Ok);
    };
    for (const QString &name : MarkupNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QString::fromStdString(folder.Path("")) + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture");
        file.close();
        seen.clear();
        form.ChooseMapImage(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.MapLoading(); }, 20000));
        QCoreApplication::processEvents();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].text.contains(name)) << seen[0].text.toStdString();
        EXPECT_TRUE(ShownAsItIs(seen[0].format, seen[0].text));
    }
}

// The message of a grid the program cannot start with names the file as it
// is.
TEST(PlainTextAtStart, TheStartFailureNamesTheFileAsItIs) {
    for (const QString &name : MarkupTexts()) {
        SCOPED_TRACE(name.toStdString());
        const GridError error{name.toStdString() + ": width -1"};
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        ShowStartFailure(error, [&](QMessageBox &box) {
            text = box.text();
            format = box.textFormat();
            return int(QMessageBox::Ok);
        });
        EXPECT_EQ(text, QString::fromStdString(error.message));
        EXPECT_TRUE(ShownAsItIs(format, text));
    }
}

// A stored map is named in the groove's notice as it is stored.
TEST(PlainTextAtStart, AStoredMapIsNamedAsItIs) {
    test::TempFolder folder;
    const std::string gridPath = folder.Path("Zarnscr.dat");
    test::WriteGrid(gridPath, 72, 36);
    std::vector<WindowChoices> stored;
    for (const QString &text : MarkupTexts()) {
        WindowChoices bundled;  // a bundled map by a name this version does not know
        bundled.map = text;
        stored.push_back(bundled);
    }
    for (const QString &name : MarkupNames()) {
        WindowChoices image;  // an image of the user's that is gone
        image.map = QString::fromStdString(folder.Path("")) + name;
        image.imageFile = true;
        stored.push_back(image);
    }
    for (const WindowChoices &choices : stored) {
        SCOPED_TRACE(choices.map.toStdString());
        SaveWindowChoices(choices);
        Form1 form(gridPath);
        ASSERT_FALSE(form.Load());
        const QLabel *notice = form.lblReadout;
        EXPECT_TRUE(notice->text().contains(choices.map)) << notice->text().toStdString();
        EXPECT_TRUE(ShownAsItIs(notice->textFormat(), notice->text()));
    }
}

// The menu item of the user's own map shows the file's name, a '&' in it
// included (no shortcut mark).
TEST_F(PlainText, TheOwnMapsMenuItemShowsItsNameAsItIs) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(qRgb(10, 90, 200));
    const QString name = QStringLiteral("<b>sea & land.png");
    const QString path = QString::fromStdString(folder.Path("")) + name;
    ASSERT_TRUE(image.save(path, "png"));
    form.ChooseMapImage(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.MapLoading(); }, 20000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.session.Choices().imageFile);
    form.ShowPreviewMenu({0, 0});
    QStringList shown;
    for (const QAction *a : form.mnuPreview->actions()) shown << a->iconText();
    form.mnuPreview->hide();
    EXPECT_TRUE(shown.contains(name)) << shown.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace quillon
