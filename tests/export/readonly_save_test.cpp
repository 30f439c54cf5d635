// Saving where permissions forbid it: a folder that cannot be written and an
// existing file that may not be replaced. Nothing is written, the old file
// stays whole, a message gives the reason, and the window stays open.
//
// Permission bits do not bind the superuser, so when run as root this program
// first gives up its privileges and carries on as the user "nobody".
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "assets.h"
#include "export/form_large.h"
#include "support/export_files.h"

namespace {

bool g_unprivileged = false;  // set by main once permissions bind

}  // namespace

namespace quillon {
namespace {

using testing::Contents;
using testing::Entries;
using testing::ScriptedUser;

TEST(ReadOnlySave, NothingChangesAndTheWindowStaysOpen) {
    if (!g_unprivileged) GTEST_SKIP() << "could not give up root privileges";

    struct Case {
        const char *what;
        bool folderWritable;
        bool fileExists;
        bool fileWritable;
    };
    const Case cases[] = {
        {"new name in a read-only folder", false, false, false},
        {"existing file in a read-only folder", false, true, true},
        {"read-only existing file", true, true, false},
    };

    QWidget owner;
    forms::SpriteSheet imgButtons(QString::fromLatin1(assets::windowButtons));
    FormLarge form(&owner, imgButtons);
    testing::FillPicture1(form, testing::PatternPicture(1000, 500));
    form.show();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString F = dir.filePath(QStringLiteral("map.bmp"));
        if (c.fileExists) {
            QFile old(F);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
            old.close();
            if (!c.fileWritable) {
                ASSERT_EQ(chmod(QFile::encodeName(F).constData(), 0444), 0);
            }
        }
        const QByteArray folder = QFile::encodeName(dir.path());
        if (!c.folderWritable) {
            ASSERT_EQ(chmod(folder.constData(), 0555), 0);
        }
        const QStringList before = Entries(dir.path());

        ScriptedUser user;
        user.AnswerFor(form);
        user.names = {F};
        user.answers = {QMessageBox::Yes};
        QTest::mouseClick(form.pctSave, Qt::LeftButton, {}, QPoint(56, 16));

        EXPECT_EQ(user.prompts.size(), c.fileExists ? 1u : 0u);
        // Told why, not left to believe the picture was saved.
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].title, QStringLiteral("Quillon"));
        EXPECT_TRUE(user.messages[0].text.contains(F + QStringLiteral(": ") +
                                                   QString::fromLocal8Bit(std::strerror(EACCES))))
            << user.messages[0].text.toStdString();
        EXPECT_EQ(Entries(dir.path()), before);
        if (c.fileExists) {
            EXPECT_EQ(Contents(F), QByteArray("the old file"));
        }
        EXPECT_TRUE(form.isVisible());

        chmod(folder.constData(), 0755);  // so the folder can be removed
    }
}

}  // namespace
}  // namespace quillon

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (geteuid() != 0) {
        g_unprivileged = true;
    } else {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        g_unprivileged =
            setgroups(0, nullptr) == 0 && setgid(nogroup) == 0 && setuid(nobody) == 0 && geteuid() == nobody;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
