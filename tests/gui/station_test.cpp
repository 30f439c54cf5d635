// The station: kept across a restart, returned to, named in the groove and in
// the export window's title; and the export's round map north up unless it
// is asked to turn with the dial.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include "export/form_large.h"
#include "gui_support.h"
#include "mainwindow/window_choices.h"

namespace quillon::test {
namespace {

class Station : public LoadedMainWindow {};

TEST_F(Station, KeptAcrossARestartAndReturnedTo) {
    // Without a station the program starts at the north pole, heading 180°.
    EXPECT_EQ(form.txtLat->text(), "90");
    EXPECT_FALSE(form.session.Choices().station);

    form.SetTopPoint(-51.5, -0.12);  // London (screen latitude)
    form.session.SetHeading(DegToRad(37));
    form.DrawOverlay();
    form.stationControls->mnuMakeStation->trigger();
    ASSERT_TRUE(form.session.Choices().station);
    EXPECT_EQ(form.session.Choices().station->lat, 51.5);
    EXPECT_EQ(form.session.Choices().station->lon, -0.12);
    EXPECT_NEAR(form.session.Choices().station->heading, 37, 1e-12);
    EXPECT_EQ(form.lblReadout->text(), "Station IO91wm");

    // Elsewhere, and back with Go to my station.
    form.SetTopPoint(-10, 20);
    form.session.SetHeading(DegToRad(180));
    EXPECT_EQ(StationLocator(form.session), "");
    form.stationControls->mnuGoToStation->trigger();
    EXPECT_EQ(form.txtLat->text(), "51.5");
    EXPECT_EQ(form.txtLon->text(), "-0.1");
    EXPECT_EQ(form.session.dTopLat(), DegToRad(-51.5));
    EXPECT_NEAR(form.session.dHeading(), DegToRad(37), 1e-12);
    EXPECT_EQ(StationLocator(form.session), "IO91wm");

    // A new run starts at the station.
    Form1 next{gridPath, [this] { return now; }};
    ASSERT_FALSE(next.Load());
    EXPECT_EQ(next.session.dTopLat(), DegToRad(-51.5));
    EXPECT_EQ(next.session.dTopLon(), DegToRad(-0.12));
    EXPECT_NEAR(next.session.dHeading(), DegToRad(37), 1e-12);
    EXPECT_EQ(next.txtLat->text(), "51.5");
}

TEST_F(Station, ExportTitleBandNamesTheStation) {
    form.SetTopPoint(-51.5, -0.12);
    form.stationControls->mnuMakeStation->trigger();
    QString band;
    QTimer::singleShot(0, [&] {
        auto *large = dynamic_cast<FormLarge *>(QApplication::activeModalWidget());
        ASSERT_TRUE(large);
        band = large->lblReadout->text();
        large->close();
    });
    form.ShowLargeMap(1000, 500);
    EXPECT_EQ(band, "Station IO91wm");
}

TEST_F(Station, StoredValuesThatCannotBeAStationAreIgnored) {
    const struct {
        const char *lat, *lon, *heading;
    } cases[] = {{"95", "0", "0"},  {"10", "181", "0"}, {"10", "0", "nan"},
                 {"ten", "0", "0"}, {"", "0", "0"},     {"10", "0", "1e300"}};
    for (const auto &c : cases) {
        QSettings settings;
        settings.setValue(QStringLiteral("station/latitude"), QString::fromLatin1(c.lat));
        settings.setValue(QStringLiteral("station/longitude"), QString::fromLatin1(c.lon));
        settings.setValue(QStringLiteral("station/heading"), QString::fromLatin1(c.heading));
        settings.sync();
        EXPECT_FALSE(LoadWindowChoices().station) << c.lat << " " << c.lon << " " << c.heading;
    }
}

}  // namespace
}  // namespace quillon::test
