/*
 * Loads and saves the window's choices in QSettings and turns them into overlay options. The
 * Layers table drives everything done to the layer switches, so a new row is loaded, saved and
 * passed to the overlay with no other change here. Loading checks each number and switch it reads
 * and falls back to off, none or the locale's units, so damaged settings still give a usable
 * result. Saving removes keys that no longer apply, because loading would take them as current.
 */
#include "mainwindow/window_choices.h"

#include <QCoreApplication>
#include <QSettings>

namespace quillon {

namespace {

// Each row ties a switch in WindowChoices to its settings key, its overlay option, its menu text
// and its shortcut. QT_TRANSLATE_NOOP only marks the text for translators under "Form1"; whoever
// shows it has to translate it in that context.
constexpr LayerSwitch Layers[] = {
    {&WindowChoices::rings, "layers/rings", &OverlayOptions::rings,
     QT_TRANSLATE_NOOP("Form1", "Distance &rings"), Qt::Key_R},
    {&WindowChoices::bearings, "layers/bearings", &OverlayOptions::bearings,
     QT_TRANSLATE_NOOP("Form1", "&Bearing lines"), Qt::Key_B},
    {&WindowChoices::graticule, "layers/graticule", &OverlayOptions::graticule,
     QT_TRANSLATE_NOOP("Form1", "&Graticule"), Qt::Key_G},
    {&WindowChoices::coast, "layers/coast", &OverlayOptions::coast, QT_TRANSLATE_NOOP("Form1", "&Coastlines"),
     Qt::Key_C},
    {&WindowChoices::borders, "layers/borders", &OverlayOptions::borders,
     QT_TRANSLATE_NOOP("Form1", "Country b&orders"), Qt::Key_O},
    {&WindowChoices::names, "layers/names", &OverlayOptions::names,
     QT_TRANSLATE_NOOP("Form1", "Country n&ames"), Qt::Key_A},
    {&WindowChoices::cities, "layers/cities", &OverlayOptions::cities, QT_TRANSLATE_NOOP("Form1", "C&ities"),
     Qt::Key_I},
    {&WindowChoices::prefixes, "layers/prefixes", &OverlayOptions::prefixes,
     QT_TRANSLATE_NOOP("Form1", "Call-sign &prefixes"), Qt::Key_P},
    {&WindowChoices::grid, "layers/grid", &OverlayOptions::grid,
     QT_TRANSLATE_NOOP("Form1", "Maid&enhead locator grid"), Qt::Key_E},
};

// Keys and values as stored; the unit names are those of the tools' --units.
const QString UnitsKey = QStringLiteral("units");
const QString MapKey = QStringLiteral("map/name");
const QString MapFileKey = QStringLiteral("map/file");
const QString NightKey = QStringLiteral("view/night");
const QString TerminatorKey = QStringLiteral("view/terminator");
const QString StationLatKey = QStringLiteral("station/latitude");
const QString StationLonKey = QStringLiteral("station/longitude");
const QString StationHeadingKey = QStringLiteral("station/heading");
const QString TurnDiscKey = QStringLiteral("view/turnRoundMapWithDial");

// A stored number within lo … hi ("." as the decimal point, as written), or
// nothing.
std::optional<double> ReadNumber(const QSettings &settings, const QString &key, double lo, double hi) {
    bool ok = false;
    const double v = settings.value(key).toString().toDouble(&ok);
    // Written as a negated "in range" test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!ok || !(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

// 17 significant digits are enough for a double to be read back as exactly the same value.
QString NumberText(double v) { return QString::number(v, 'g', 17); }

// A stored switch: only "true" turns it on. (QVariant reads any other
// non-empty text, "perhaps" say, as true too.)
bool ReadSwitch(const QSettings &settings, const QString &key) {
    const QVariant v = settings.value(key);
    // The value is a real bool when the settings kept its type, and text when it was read from a
    // file.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toString() == QLatin1String("true");
}

}  // namespace

Units LocaleUnit(const QLocale &locale) {
    // Both of Qt's imperial systems, the American and the British, give miles.
    return locale.measurementSystem() == QLocale::MetricSystem ? Units::Km : Units::Mi;
}

std::span<const LayerSwitch> LayerSwitches() { return Layers; }

bool WindowChoices::AnyLayer() const {
    for (const LayerSwitch &layer : Layers) {
        if (this->*layer.on) return true;
    }
    return false;
}

OverlayOptions WindowChoices::Overlay() const {
    OverlayOptions o;
    // Options that have no row in the table keep the defaults of OverlayOptions.
    for (const LayerSwitch &layer : Layers) o.*layer.option = this->*layer.on;
    o.units = units;
    return o;
}

WindowChoices LoadWindowChoices(const QLocale &locale) {
    QSettings settings;
    WindowChoices c;
    for (const LayerSwitch &layer : Layers) {
        c.*layer.on = ReadSwitch(settings, QString::fromLatin1(layer.settingsKey));
    }

    c.units = LocaleUnit(locale);
    const QString units = settings.value(UnitsKey).toString();
    // c.units already holds the locale's unit, which stays when the stored text is missing or
    // unknown. unitsChosen is set only for a stored unit that could be read.
    if (ParseUnits(units.toStdString(), c.units)) c.unitsChosen = true;

    c.night = ReadSwitch(settings, NightKey);
    c.turnDiscWithDial = ReadSwitch(settings, TurnDiscKey);
    const auto lat = ReadNumber(settings, StationLatKey, -90, 90);
    const auto lon = ReadNumber(settings, StationLonKey, -180, 180);
    const auto heading = ReadNumber(settings, StationHeadingKey, -720, 720);
    // The station is taken whole or not at all: a latitude of 91 drops the longitude and heading
    // too. Headings may span two turns either way, from -720 to 720.
    if (lat && lon && heading) c.station = WindowChoices::Station{*lat, *lon, *heading};
    c.terminator = ReadSwitch(settings, TerminatorKey);

    const QString file = settings.value(MapFileKey).toString();
    // A stored file wins over a stored map name.
    if (!file.isEmpty()) {
        c.map = file;
        c.imageFile = true;
    } else {
        c.map = settings.value(MapKey).toString();
    }
    return c;
}

void SaveWindowChoices(const WindowChoices &c) {
    QSettings settings;
    for (const LayerSwitch &layer : Layers) {
        settings.setValue(QString::fromLatin1(layer.settingsKey), c.*layer.on);
    }
    settings.setValue(NightKey, c.night);
    settings.setValue(TerminatorKey, c.terminator);
    settings.setValue(TurnDiscKey, c.turnDiscWithDial);
    if (c.station) {
        settings.setValue(StationLatKey, NumberText(c.station->lat));
        settings.setValue(StationLonKey, NumberText(c.station->lon));
        settings.setValue(StationHeadingKey, NumberText(c.station->heading));
    } else {
        for (const QString &key : {StationLatKey, StationLonKey, StationHeadingKey}) {
            settings.remove(key);
        }
    }
    // The locale's unit is not written unless it was chosen, so the program goes on following the
    // locale at later starts.
    if (c.unitsChosen) settings.setValue(UnitsKey, QString::fromLatin1(UnitName(c.units)));
    if (c.imageFile) {
        // Only one of the two keys may remain. If the file key outlived a change to a named map,
        // loading would prefer it and bring the old image back.
        settings.remove(MapKey);
        settings.setValue(MapFileKey, c.map);
    } else {
        settings.remove(MapFileKey);
        settings.setValue(MapKey, c.map);
    }
}

}  // namespace quillon
