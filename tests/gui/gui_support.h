#pragma once

// Helpers of the window tests: small grid files, counting renders, and steps
// run one after another from inside nested event loops.

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mainwindow/form1.h"
#include "support/grid_files.h"

namespace quillon::test {

// The colours of the coordinate boxes, background and text, as COLORREF.
inline constexpr std::uint32_t White = 0x00FFFFFF;
inline constexpr std::uint32_t Black = 0x00000000;
inline constexpr std::uint32_t PendingBack = 0x00C0FFFF;  // pale yellow
inline constexpr std::uint32_t InvalidBack = 0x000000EE;  // red

// An image in the pixel format of the renders, for exact comparisons.
inline QImage Rgbx(const QImage &image) { return image.convertToFormat(QImage::Format_RGBX8888); }

// A colour per map cell that differs between neighbours, never pure red
// (the marker colour): blue is always at least 0x80.
inline std::uint32_t PatternCell(std::int32_t x, std::int32_t y) {
    const std::uint32_t r = std::uint32_t(x * 7) & 0xFF;
    const std::uint32_t g = std::uint32_t(y * 13) & 0xFF;
    const std::uint32_t b = 0x80 | (std::uint32_t(x + y) & 0x7F);
    return r | (g << 8) | (b << 16);
}

// Writes a grid file of W × H map cells (plus the margin) to path; cells
// from PatternCell, the margin included.
inline void WriteGrid(const std::string &path, std::int32_t w, std::int32_t h) {
    test::WriteGrid(path, MakeGrid(w, h, PatternCell));
}

// Writes raw header bytes only (for broken files).
inline void WriteHeader(const std::string &path, std::int32_t w, std::int32_t h) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(&w), 4);
    out.write(reinterpret_cast<const char *>(&h), 4);
}

// A folder for a test's files, removed afterwards.
class TempFolder {
public:
    std::string Path(const char *name) const {
        return (m_dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }

private:
    QTemporaryDir m_dir;
};

// Counts how often a widget is shown: every render shows the progress bar
// once, so on pctProgress this counts renders.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show) ++count;
        return false;
    }
};

// Closes every window that is shown modally at this moment. Closing ends its
// modal loop once control returns to that loop.
inline int CloseModalWindows() {
    int closed = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isModal()) {
            w->close();
            ++closed;
        }
    }
    return closed;
}

// Watches, while it lives, for windows shown modally: counts them and closes
// each from inside its own loop right after it opens, so that nothing waits
// for a user. Unless allowed, each one is also a test failure: an export
// started by mistake then fails at once instead of hanging the test.
class ModalWatch : public QObject {
public:
    ModalWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ModalWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    int opened = 0;
    bool allowed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || w->windowModality() == Qt::NonModal) return false;
        ++opened;
        if (!allowed) {
            ADD_FAILURE() << "a modal window opened: " << w->metaObject()->className() << " \""
                          << w->windowTitle().toStdString() << '"';
        }
        // Not now: the window's loop has not started yet, and a close before
        // it starts would leave that loop running for good.
        QTimer::singleShot(0, w, [w] { w->close(); });
        return false;
    }
};

// Mouse events sent as given. QTest reads a press at (0, 0) as "at the
// centre", so points on the top and left edges need these.
struct Mouse {
    static void Press(QWidget *w, Qt::MouseButton b, QPointF at) {
        held |= b;
        Send(w, QEvent::MouseButtonPress, b, at);
    }
    static void Release(QWidget *w, Qt::MouseButton b, QPointF at) {
        held &= ~Qt::MouseButtons(b);
        Send(w, QEvent::MouseButtonRelease, b, at);
    }
    static void Move(QWidget *w, QPointF at) { Send(w, QEvent::MouseMove, Qt::NoButton, at); }

private:
    static void Send(QWidget *w, QEvent::Type type, Qt::MouseButton b, QPointF at) {
        QMouseEvent event(type, at, w->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static inline Qt::MouseButtons held;
};

// Steps run one after another from the event loop. A step that opens a
// nested event loop (a typing pause) does not block the next: each step
// schedules its successor before it runs, so the following steps run inside
// whatever loop the earlier ones opened. Run() returns once every step has
// run and the loops they opened have ended; a watchdog fails the test after
// 30 seconds instead of hanging.
class Steps {
public:
    Steps &Then(std::function<void()> step) {
        m_steps.push_back(std::move(step));
        return *this;
    }

    void Run() {
        QEventLoop loop;
        m_loop = &loop;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "steps did not finish";
            if (onTimeout) onTimeout();
            loop.quit();
        });
        watchdog.start(30000);
        Schedule(0);
        loop.exec();
        m_loop = nullptr;
    }

    std::function<void()> onTimeout;  // unblocks pending waits

private:
    void Schedule(std::size_t i) {
        QTimer::singleShot(0, [this, i] {
            if (i + 1 < m_steps.size()) {
                Schedule(i + 1);
            } else if (m_loop) {
                m_loop->quit();  // ends once the nested loops have unwound
            }
            m_steps[i]();
        });
    }

    std::vector<std::function<void()>> m_steps;
    QEventLoop *m_loop = nullptr;
};

// A main window loaded from a small patterned grid and shown; its typing
// pause is timed by the test's own clock, now (milliseconds).
class LoadedMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WriteGrid(gridPath, 72, 36);
        ASSERT_FALSE(form.Load());
        form.show();
    }

    // Both coordinate boxes show background back and text colour fore.
    void ExpectColours(std::uint32_t back, std::uint32_t fore) const {
        for (const forms::TextBox *box : {form.txtLat, form.txtLon}) {
            EXPECT_EQ(box->BackColor(), back);
            EXPECT_EQ(box->ForeColor(), fore);
        }
    }

    TempFolder folder;
    std::string gridPath = folder.Path("Zarnscr.dat");
    std::int64_t now = 0;
    Form1 form{gridPath, [this] { return now; }};
};

}  // namespace quillon::test
