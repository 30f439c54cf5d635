// Quillon: the desktop program. Starts the main window and runs until it
// closes. Its command line knows only --help and --version (besides Qt's own
// options); the choices made in its menus are kept with QSettings.

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "assets.h"
#include "mainwindow/form1.h"
#include "quillon_version.h"
#include "translations/translations.h"

namespace {

// Answers --help and --version, without a display, before Qt starts.
// Returns whether one was answered.
bool AnswerInfoOption(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quillon (Quillon) %s\n", quillon::Version);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: quillon [OPTION]\n"
                "\n"
                "Redraws the whole globe so that a point you choose, the top point, lies along\n"
                "the top edge of a new rectangular map: every row is one great-circle distance\n"
                "from that point (0 degrees at the top, 180 at the bottom) and every column one\n"
                "direction around it. Click the plain map or type a latitude and longitude to\n"
                "choose the top point; drag the dial to turn the heading.\n"
                "\n"
                "  -h, --help     show this help\n"
                "  --version      show the version\n"
                "\n"
                "The default world map is read from %s;\n"
                "without it the maps are black. The right button on the rotated map opens\n"
                "its menu: layers, units and the map; the choices are kept for the next\n"
                "start. Qt's own options (such as -platform or -display) are accepted too.\n",
                quillon::DefaultGridPath().c_str());
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (AnswerInfoOption(argc, argv)) return 0;
    QApplication app(argc, argv);
    // Where QSettings keeps the user's choices (~/.config/Quillon/Quillon.conf).
    QApplication::setOrganizationName(QStringLiteral("Quillon"));
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setDesktopFileName(QStringLiteral("quillon"));
    QIcon icon;
    icon.addFile(QString::fromLatin1(quillon::assets::icon16));
    icon.addFile(QString::fromLatin1(quillon::assets::icon32));
    QApplication::setWindowIcon(icon);

    // The windows' texts in the language of the user's locale when there is
    // a translation for it, with Qt's own (dialog buttons) from the system's
    // Qt translations when installed; otherwise English.
    QTranslator qtTranslator;
    QTranslator translator;
    if (quillon::LoadTranslation(translator, QLocale())) {
        if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(&qtTranslator);
        }
        QApplication::installTranslator(&translator);
    }

    quillon::Form1 form1;
    if (const quillon::GridError error = form1.Load()) {
        // Shown while the splash window is still up; the main window never is.
        quillon::ShowStartFailure(error, [](QMessageBox &box) { return box.exec(); });
        return 1;
    }
    form1.show();
    return QApplication::exec();
}
