// Typing the top point: the entry routine's colours and checks, the
// half-second pause that later edits prolong, clicks during a pause and
// closing the window during one. The tests drive the pause's clock
// themselves, so no test depends on how fast the machine is.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdint>

#include "geometry/sphere.h"
#include "gui_support.h"
#include "mainwindow/form1.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::ShowCounter;
using test::Steps;

using test::Black;
using test::InvalidBack;
using test::PendingBack;
using test::White;

class CoordinateEntryTest : public test::LoadedMainWindow {
protected:
    void SetUp() override {
        LoadedMainWindow::SetUp();
        renders = std::make_unique<ShowCounter>(form.pctProgress);
        steps.onTimeout = [this] { now += 100000; };
    }

    // Types a whole text into a box at once (as a paste does) at time t.
    std::function<void()> Edit(forms::TextBox *box, const char *text, std::int64_t t) {
        return [=, this] {
            now = t;
            box->setText(QString::fromLatin1(text));
        };
    }
    std::function<void()> At(std::int64_t t) {
        return [=, this] { now = t; };
    }

    // Gives box the keyboard focus in the active window, as a user who
    // types into it has, and lets its text be selected as focusing does.
    // The window is activated first: otherwise the activation, and with it
    // the focus and the select-all, would arrive at some later pass of the
    // event loop, in the middle of the typing.
    void Focus(forms::TextBox *box) {
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        ASSERT_EQ(box->selectedText(), box->text());
    }

    std::unique_ptr<ShowCounter> renders;
    Steps steps;
};

TEST_F(CoordinateEntryTest, RangeEndsAndBadTextDecideValidOrInvalid) {
    struct Case {
        const char *lat, *lon;
        bool valid;
    };
    const Case cases[] = {
        {"-89", "0", true},   {"-89.1", "0", false}, {"90", "0", true},     {"90.1", "0", false},
        {"0", "-180", true},  {"0", "180", true},    {"0", "180.1", false}, {"0", "-180.1", false},
        {"12,5", "0", false}, {"1e5", "0", false},   {"5", "--5", false},   {"-12.5", " 1 2", true},
    };
    std::int64_t t = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
        const double topLat = form.session.dTopLat();
        const int before = renders->count;
        Steps edit;
        edit.Then(Edit(form.txtLat, c.lat, t)).Then(Edit(form.txtLon, c.lon, t + 10)).Then(At(t + 510));
        edit.Run();
        t += 1000;
        EXPECT_EQ(form.iWaitDepth, 0);
        if (c.valid) {
            ExpectColours(White, Black);
            EXPECT_EQ(renders->count, before + 1);
        } else {
            ExpectColours(InvalidBack, White);
            EXPECT_EQ(renders->count, before);
            EXPECT_EQ(form.session.dTopLat(), topLat);
            EXPECT_EQ(form.txtLat->text(), c.lat) << "the text stays as typed";
        }
    }
    // The last case: latitude -12.5 and longitude 12 became the top point.
    EXPECT_EQ(form.session.dTopLat(), DegToRad(12.5));
    EXPECT_EQ(form.session.dTopLon(), DegToRad(12));
    EXPECT_EQ(form.txtLat->text(), "-12.5");
    EXPECT_EQ(form.txtLon->text(), "12");
}

TEST_F(CoordinateEntryTest, BoxesArePendingWhileTheWaitRuns) {
    steps.Then(Edit(form.txtLon, "33", 0))
        .Then([this] {
            ExpectColours(PendingBack, Black);
            EXPECT_EQ(form.iWaitDepth, 1);
            EXPECT_EQ(renders->count, 0);
        })
        .Then(At(499))
        .Then([this] { EXPECT_EQ(form.iWaitDepth, 1) << "ended before half a second"; })
        .Then(At(500));
    steps.Run();
    EXPECT_EQ(form.iWaitDepth, 0);
    EXPECT_EQ(renders->count, 1);
    ExpectColours(White, Black);
}

TEST_F(CoordinateEntryTest, QuickEditsRenderOnceHalfASecondAfterTheLast) {
    auto key = [this](Qt::Key k, std::int64_t t) {
        return [=, this] {
            now = t;
            QTest::keyClick(form.txtLon, k);
        };
    };
    Focus(form.txtLon);
    steps
        .Then(key(Qt::Key_Backspace, 0))  // "0" -> ""
        .Then(key(Qt::Key_4, 300))
        .Then(key(Qt::Key_5, 600))
        .Then(key(Qt::Key_Period, 900))
        .Then([this] { EXPECT_EQ(form.iWaitDepth, 1) << "one wait, prolonged by each edit"; })
        .Then(At(1399))
        .Then([this] {
            EXPECT_EQ(renders->count, 0);
            EXPECT_EQ(form.iWaitDepth, 1);
        })
        .Then(At(1400));
    steps.Run();
    EXPECT_EQ(renders->count, 1);
    EXPECT_EQ(form.iWaitDepth, 0);
    EXPECT_EQ(form.txtLon->text(), "45");
    EXPECT_EQ(form.session.dTopLon(), DegToRad(45));
}

// A held key or an input tool: many thousands of edits 1 ms apart, never
// pausing for half a second. Each edit only prolongs the one running wait,
// so neither the wait depth nor the stack grows with the number of edits
// (a wait nested per edit overflowed the 8 MB stack after about 3,000),
// and the boxes are checked once, half a second after the last edit.
TEST_F(CoordinateEntryTest, SustainedTypingKeepsOneWaitAndChecksOnceAfterThePause) {
    constexpr int Edits = 8000;  // Backspace and "1" in turn: "0" -> "" -> "1" -> "" …
    Focus(form.txtLon);
    int maxDepth = 0;
    std::uintptr_t firstFrame = 0;
    std::uintptr_t maxGrowth = 0;
    auto edit = [&](Qt::Key k, std::int64_t t) {
        return [&, k, t] {
            now = t;
            QTest::keyClick(form.txtLon, k);
            maxDepth = std::max(maxDepth, int(form.iWaitDepth));
            // The stack grows downwards: how far below the first edit inside
            // the wait does this one run?
            const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            if (t == 1) firstFrame = frame;
            if (t > 1 && frame < firstFrame) maxGrowth = std::max(maxGrowth, firstFrame - frame);
        };
    };
    for (int i = 0; i < Edits; ++i) steps.Then(edit(i % 2 == 0 ? Qt::Key_Backspace : Qt::Key_1, i));
    steps
        .Then(edit(Qt::Key_7, Edits))  // "1" -> "17"
        .Then([this] { EXPECT_EQ(form.txtLon->text(), "17"); })
        .Then(At(Edits + 499))
        .Then([this] {
            EXPECT_EQ(renders->count, 0) << "checked before the pause";
            EXPECT_EQ(form.iWaitDepth, 1);
            ExpectColours(PendingBack, Black);
        })
        .Then(At(Edits + 500));
    steps.Run();
    EXPECT_EQ(maxDepth, 1);
    EXPECT_NE(firstFrame, 0u);
    EXPECT_LT(maxGrowth, 4096u) << "the stack grew with the edits";
    EXPECT_EQ(form.iWaitDepth, 0);
    EXPECT_EQ(renders->count, 1);
    ExpectColours(White, Black);
    EXPECT_EQ(form.txtLon->text(), "17");
    EXPECT_EQ(form.session.dTopLon(), DegToRad(17));
}

TEST_F(CoordinateEntryTest, ValidEditRewritesTheBoxAndKeepsTheTypedValue) {
    struct Case {
        const char *typed;
        const char *shown;
        double lat;
    };
    const Case cases[] = {
        {"045", "45", 45}, {"45.25", "45.2", 45.25}, {"-", "0", 0},
        {"", "0", 0},      {"45 ", "45", 45},        {"-0.04", "0", -0.04},
    };
    std::int64_t t = 0;
    for (const Case &c : cases) {
        const int before = renders->count;
        Steps edit;
        edit.Then(Edit(form.txtLat, c.typed, t)).Then(At(t + 500));
        edit.Run();
        t += 1000;
        EXPECT_EQ(form.txtLat->text(), c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(form.session.dTopLat(), DegToRad(-c.lat)) << '"' << c.typed << '"';
        EXPECT_EQ(renders->count, before + 1) << '"' << c.typed << '"';
    }
}

TEST_F(CoordinateEntryTest, ClickDuringAWaitIsValidatedRoundedAfterIt) {
    steps.Then(Edit(form.txtLat, "10", 0))
        .Then([this] {
            QTest::mouseClick(form.pctNormal, Qt::LeftButton, {}, {101, 51});
            // Written under bUpdating: no second wait, still pending.
            EXPECT_EQ(form.iWaitDepth, 1);
            ExpectColours(PendingBack, Black);
            EXPECT_EQ(form.txtLat->text(), "53.3");    // 53.28
            EXPECT_EQ(form.txtLon->text(), "-107.3");  // -107.28
        })
        .Then(At(500));
    steps.Run();
    // The waiting entry reads the clicked point rounded to a tenth.
    EXPECT_EQ(renders->count, 2);
    EXPECT_EQ(form.session.dTopLat(), DegToRad(-53.3));
    EXPECT_EQ(form.session.dTopLon(), DegToRad(-107.3));
    ExpectColours(White, Black);
}

TEST_F(CoordinateEntryTest, ClickInTheLowestRowDuringAWaitLeavesTheBoxesInvalid) {
    steps.Then(Edit(form.txtLon, "10", 0))
        .Then([this] {
            QTest::mouseClick(form.pctNormal, Qt::LeftButton, {}, {250, 249});
        })
        .Then(At(500));
    steps.Run();
    EXPECT_EQ(renders->count, 1);
    EXPECT_EQ(form.txtLat->text(), "-89.3");
    ExpectColours(InvalidBack, White);
    EXPECT_EQ(form.session.dTopLat(), DegToRad(249 * 180.0 / 250 - 90)) << "the clicked point stays";
}

TEST_F(CoordinateEntryTest, FocusSelectsTheWholeText) {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txtLat->setFocus(Qt::MouseFocusReason);
    // The click that gave the focus places the caret; the selection follows it.
    QTest::mouseClick(form.txtLat, Qt::LeftButton, {}, {5, 8});
    QCoreApplication::processEvents();
    EXPECT_EQ(form.txtLat->selectedText(), "90");
    form.txtLon->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.txtLon->selectedText(), "0");
}

TEST_F(CoordinateEntryTest, ClosingDuringAWaitEndsTheProgramCleanly) {
    QTimer::singleShot(0, [this] {
        QTimer::singleShot(0, [this] {
            EXPECT_EQ(form.iWaitDepth, 1);
            QTest::mouseClick(form.pctClose, Qt::LeftButton, {}, {10, 10});
        });
        form.txtLat->setText("45");  // the clock never moves: only the close ends the wait
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    watchdog.start(30000);

    const int status = QApplication::exec();

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.iWaitDepth, 0);
    EXPECT_EQ(renders->count, 0) << "nothing validated after the close";
    ExpectColours(PendingBack, Black);
}

}  // namespace
}  // namespace quillon
