// Quillon: the desktop program. Starts the main window and runs until it
// closes. The program has no command line and no settings.

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include "assets.h"
#include "mainwindow/form1.h"

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setDesktopFileName(QStringLiteral("quillon"));
    QIcon icon;
    icon.addFile(QString::fromLatin1(quillon::assets::icon16));
    icon.addFile(QString::fromLatin1(quillon::assets::icon32));
    QApplication::setWindowIcon(icon);

    quillon::Form1 form1;
    if (const quillon::GridError error = form1.Load()) {
        // Shown while the splash window is still up; the main window never is.
        QMessageBox::critical(nullptr, QStringLiteral("Quillon"),
                              QString::fromStdString(error.message));
        return 1;
    }
    form1.show();
    return QApplication::exec();
}
