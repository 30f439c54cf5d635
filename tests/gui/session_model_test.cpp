// The main window's session model: each change tells exactly the parts that
// follow it, and the layer switches are one table that the menu, the stored
// choices and the overlay all read.

#include <QKeySequence>
#include <QSettings>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/sphere.h"
#include "mainwindow/session_model.h"
#include "mainwindow/window_choices.h"

namespace quillon {
namespace {

using Change = SessionModel::Change;

// Records every change the model tells, in order.
struct Recorder {
    explicit Recorder(SessionModel &model) {
        for (int i = 0; i < SessionModel::ChangeCount; ++i) {
            const auto what = Change(i);
            model.Listen(what, [this, what] { seen.push_back(what); });
        }
    }
    std::vector<Change> seen;
};

TEST(SessionModel, ChoicesTellOnlyThePartThatDiffers) {
    struct Case {
        const char *what;
        void (*change)(WindowChoices &);
        std::vector<Change> told;
    };
    const Case cases[] = {
        {"nothing", [](WindowChoices &) {}, {}},
        {"rings", [](WindowChoices &c) { c.rings = true; }, {Change::Layers}},
        {"borders", [](WindowChoices &c) { c.borders = true; }, {Change::Layers}},
        {"units", [](WindowChoices &c) { c.units = Units::Nmi; }, {Change::Layers}},
        {"units chosen", [](WindowChoices &c) { c.unitsChosen = true; }, {Change::Layers}},
        {"map", [](WindowChoices &c) { c.map = QStringLiteral("satellite"); }, {Change::Map}},
        {"image file", [](WindowChoices &c) { c.imageFile = true; }, {Change::Map}},
        {"night", [](WindowChoices &c) { c.night = true; }, {Change::Night}},
        {"terminator", [](WindowChoices &c) { c.terminator = true; }, {Change::Terminator}},
        {"station",
         [](WindowChoices &c) {
             c.station = WindowChoices::Station{51.5, -0.12, 37};
         },
         {Change::Station}},
        {"turn disc", [](WindowChoices &c) { c.turnDiscWithDial = true; }, {Change::TurnDisc}},
        {"several, in order",
         [](WindowChoices &c) {
             c.turnDiscWithDial = true;
             c.night = true;
             c.graticule = true;
         },
         {Change::Layers, Change::Night, Change::TurnDisc}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SessionModel model;
        Recorder recorder(model);
        WindowChoices next;
        c.change(next);
        model.SetChoices(next);
        EXPECT_EQ(recorder.seen, c.told);
        EXPECT_EQ(model.Choices(), next);
        // The same choices again tell nothing.
        recorder.seen.clear();
        model.SetChoices(next);
        EXPECT_TRUE(recorder.seen.empty());
    }
}

// A click on the same point redraws as the first did: these sets tell their
// change every time, an equal value too, and nothing else.
TEST(SessionModel, EverySetOfTheTopPointHeadingTargetAndMomentTells) {
    SessionModel model;
    Recorder recorder(model);
    for (int round = 0; round < 2; ++round) {
        model.SetTopPoint(TopPoint(-51.5, -0.12));
        model.SetHeading(1);
        model.SetTarget(LatLon{40.7, -74});
        model.SetMoment(1.8e9, std::nullopt);
    }
    const std::vector<Change> once = {Change::TopPoint, Change::Heading, Change::Target, Change::Moment};
    std::vector<Change> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(recorder.seen, twice);
}

TEST(SessionModel, ListenersRunInTheOrderTheyWereAdded) {
    SessionModel model;
    std::string order;
    model.Listen(Change::Heading, [&] { order += 'a'; });
    model.Listen(Change::Heading, [&] {
        order += 'b';
        // Added while the change is told: runs for it too, after the others.
        if (order.size() == 2) model.Listen(Change::Heading, [&] { order += 'c'; });
    });
    model.SetHeading(0.5);
    EXPECT_EQ(order, "abc");
    model.SetHeading(0.5);
    EXPECT_EQ(order, "abcabc");
}

// What the parts read: the raised latitude for the rotated map, the point as
// given for the station, the round map's heading only while it turns.
TEST(SessionModel, ReadsTheTopPointAsEachPartNeedsIt) {
    SessionModel model;
    EXPECT_EQ(model.dTopLat(), DegToRad(-88));  // the raised north pole before any set
    model.SetTopPoint(TopPoint(-89.5, 10));
    EXPECT_EQ(model.dTopLat(), DegToRad(-88));
    EXPECT_EQ(model.Top().GivenLatitude(), DegToRad(-89.5));
    EXPECT_EQ(model.dTopLon(), DegToRad(10));

    model.SetHeading(0.75);
    EXPECT_EQ(model.RoundHeading(), 0.0);
    WindowChoices choices = model.Choices();
    choices.turnDiscWithDial = true;
    choices.station = WindowChoices::Station{89.5, 10, 0};
    model.SetChoices(choices);
    EXPECT_EQ(model.RoundHeading(), 0.75);
    EXPECT_TRUE(model.AtStation());  // geographic 89.5° N is screen -89.5°, not the raised -88°
    model.SetTopPoint(TopPoint(-89.5, 10.5));
    EXPECT_FALSE(model.AtStation());

    EXPECT_FALSE(model.TerminatorMoment());
    model.SetMoment(1.8e9, 1.8e9);
    EXPECT_FALSE(model.TerminatorMoment());  // the terminator is off
    EXPECT_FALSE(model.FollowingClock());
    choices.terminator = true;
    model.SetChoices(choices);
    EXPECT_EQ(model.TerminatorMoment(), 1.8e9);
}

// Each row of the table turns on its own overlay option, is stored under its
// own key and has a key of its own in the menu.
TEST(LayerSwitches, EachRowIsOneLayerOfItsOwn) {
    std::set<std::string> keys;
    std::set<int> shortcuts;
    for (const LayerSwitch &layer : LayerSwitches()) {
        SCOPED_TRACE(layer.settingsKey);
        EXPECT_TRUE(keys.insert(layer.settingsKey).second);
        EXPECT_TRUE(shortcuts.insert(layer.shortcut).second);
        EXPECT_FALSE(QKeySequence(layer.shortcut).isEmpty());

        WindowChoices alone;
        EXPECT_FALSE(alone.AnyLayer());
        alone.*layer.on = true;
        EXPECT_TRUE(alone.AnyLayer());
        const OverlayOptions options = alone.Overlay();
        for (const LayerSwitch &other : LayerSwitches()) {
            EXPECT_EQ(options.*other.option, &other == &layer) << other.settingsKey;
        }

        QSettings().clear();
        SaveWindowChoices(alone);
        EXPECT_EQ(LoadWindowChoices(), alone);
        EXPECT_TRUE(QSettings().value(QString::fromLatin1(layer.settingsKey)).toBool());
    }
}

}  // namespace
}  // namespace quillon
