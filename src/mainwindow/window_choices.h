#pragma once

// The choices a user makes in the main window's menus that outlive a run:
// which layers are drawn over the maps, the units of distances, and the map.
// Kept with QSettings under the organisation and application names that the
// program sets once at start; a first run finds nothing stored and starts
// with every layer off, the locale's units and the default map, so it looks
// exactly as the program always has.

#include <QLocale>
#include <QString>

#include <optional>
#include <span>

#include "overlay/overlay.h"

namespace quillon {

// The units a locale measures in: miles where it measures in imperial units
// (the United States, the United Kingdom), kilometres everywhere else.
Units LocaleUnit(const QLocale &locale);

struct WindowChoices {
    // Layers drawn over the rotated maps; all off at first.
    bool rings = false;
    bool bearings = false;
    bool graticule = false;
    bool coast = false;
    bool borders = false;
    // The names: countries, cities, call-sign prefixes, the locator grid.
    bool names = false;
    bool cities = false;
    bool prefixes = false;
    bool grid = false;
    Units units = Units::Km;
    // Whether units were picked by the user; until then they follow the
    // locale and are not stored.
    bool unitsChosen = false;
    // The map: a bundled map's short name ("" is the default map), or the
    // path of an image file of the user's own when imageFile is set.
    QString map;
    bool imageFile = false;
    // Day and night: the maps shaded for the current moment; off at first.
    bool night = false;
    // The terminator drawn as a line on every map while day and night is
    // on; off at first.
    bool terminator = false;

    // The station ("Make this my station"): a top point, geographic degrees
    // (north and east positive), and a heading, degrees counter-clockwise
    // from straight up, as the window had them; none at first. Once there
    // is one the program starts there.
    struct Station {
        double lat = 0, lon = 0, heading = 0;
        friend bool operator==(const Station &, const Station &) = default;
    };
    std::optional<Station> station;
    // Whether the export window's round map turns with the dial's heading
    // ("Turn with the dial"); off at first: north up, as on the command line.
    bool turnDiscWithDial = false;

    // Whether any switch of LayerSwitches() is on.
    bool AnyLayer() const;
    // The layers and units as the overlay takes them (default ring step).
    OverlayOptions Overlay() const;
    friend bool operator==(const WindowChoices &, const WindowChoices &) = default;
};

// A layer the window can draw over its maps: its switch in WindowChoices,
// the key it is stored under, the overlay option it turns on, and its item
// in the rotated map's menu (the text, translated in the "Form1" context, and
// its shortcut key, a Qt::Key).
struct LayerSwitch {
    bool WindowChoices::*on;
    const char *settingsKey;
    bool OverlayOptions::*option;
    const char *menuText;
    int shortcut;
};

// Every layer switch, in the order of the menu. Adding a layer to the window
// is a switch in WindowChoices and a row of this table (window_choices.cpp).
std::span<const LayerSwitch> LayerSwitches();

// The stored choices; what is not stored takes its first-run value (units
// from locale). A stored value that cannot be read also falls back to it.
WindowChoices LoadWindowChoices(const QLocale &locale = QLocale());

// Stores every choice.
void SaveWindowChoices(const WindowChoices &choices);

}  // namespace quillon
