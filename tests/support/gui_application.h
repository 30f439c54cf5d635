#pragma once

// Labels need fonts, and fonts a QGuiApplication: made once for the test
// binary, the first time a test asks, unless one exists already.

#include <QGuiApplication>

namespace quillon::test {

inline void NeedApplication() {
    static int argc = 1;
    static char name[] = "quillon_test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace quillon::test
