#include "mainwindow/window_choices.h"

#include <QSettings>

namespace quillon {

namespace {

// Keys and values as stored; the unit names are those of the tools' --units.
const QString RingsKey = QStringLiteral("layers/rings");
const QString BearingsKey = QStringLiteral("layers/bearings");
const QString GraticuleKey = QStringLiteral("layers/graticule");
const QString CoastKey = QStringLiteral("layers/coast");
const QString BordersKey = QStringLiteral("layers/borders");
const QString NamesKey = QStringLiteral("layers/names");
const QString CitiesKey = QStringLiteral("layers/cities");
const QString PrefixesKey = QStringLiteral("layers/prefixes");
const QString GridKey = QStringLiteral("layers/grid");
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
std::optional<double> ReadNumber(const QSettings &settings, const QString &key, double lo,
                                 double hi) {
    bool ok = false;
    const double v = settings.value(key).toString().toDouble(&ok);
    if (!ok || !(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

QString NumberText(double v) { return QString::number(v, 'g', 17); }

// A stored switch: only "true" turns it on. (QVariant reads any other
// non-empty text, "perhaps" say, as true too.)
bool ReadSwitch(const QSettings &settings, const QString &key) {
    const QVariant v = settings.value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toString() == QLatin1String("true");
}

}  // namespace

Units LocaleUnit(const QLocale &locale) {
    return locale.measurementSystem() == QLocale::MetricSystem ? Units::Km
                                                               : Units::Mi;
}

OverlayOptions WindowChoices::Overlay() const {
    OverlayOptions o;
    o.rings = rings;
    o.bearings = bearings;
    o.graticule = graticule;
    o.coast = coast;
    o.borders = borders;
    o.names = names;
    o.cities = cities;
    o.prefixes = prefixes;
    o.grid = grid;
    o.units = units;
    return o;
}

WindowChoices LoadWindowChoices(const QLocale &locale) {
    QSettings settings;
    WindowChoices c;
    c.rings = ReadSwitch(settings, RingsKey);
    c.bearings = ReadSwitch(settings, BearingsKey);
    c.graticule = ReadSwitch(settings, GraticuleKey);
    c.coast = ReadSwitch(settings, CoastKey);
    c.borders = ReadSwitch(settings, BordersKey);
    c.names = ReadSwitch(settings, NamesKey);
    c.cities = ReadSwitch(settings, CitiesKey);
    c.prefixes = ReadSwitch(settings, PrefixesKey);
    c.grid = ReadSwitch(settings, GridKey);

    c.units = LocaleUnit(locale);
    const QString units = settings.value(UnitsKey).toString();
    if (ParseUnits(units.toStdString(), c.units)) c.unitsChosen = true;

    c.night = ReadSwitch(settings, NightKey);
    c.turnDiscWithDial = ReadSwitch(settings, TurnDiscKey);
    const auto lat = ReadNumber(settings, StationLatKey, -90, 90);
    const auto lon = ReadNumber(settings, StationLonKey, -180, 180);
    const auto heading = ReadNumber(settings, StationHeadingKey, -720, 720);
    if (lat && lon && heading) c.station = WindowChoices::Station{*lat, *lon, *heading};
    c.terminator = ReadSwitch(settings, TerminatorKey);

    const QString file = settings.value(MapFileKey).toString();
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
    settings.setValue(RingsKey, c.rings);
    settings.setValue(BearingsKey, c.bearings);
    settings.setValue(GraticuleKey, c.graticule);
    settings.setValue(CoastKey, c.coast);
    settings.setValue(BordersKey, c.borders);
    settings.setValue(NamesKey, c.names);
    settings.setValue(CitiesKey, c.cities);
    settings.setValue(PrefixesKey, c.prefixes);
    settings.setValue(GridKey, c.grid);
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
    if (c.unitsChosen) settings.setValue(UnitsKey, QString::fromLatin1(UnitName(c.units)));
    if (c.imageFile) {
        settings.remove(MapKey);
        settings.setValue(MapFileKey, c.map);
    } else {
        settings.remove(MapFileKey);
        settings.setValue(MapKey, c.map);
    }
}

}  // namespace quillon
