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
const QString UnitsKey = QStringLiteral("units");
const QString MapKey = QStringLiteral("map/name");
const QString MapFileKey = QStringLiteral("map/file");
const QString NightKey = QStringLiteral("view/night");
const QString TerminatorKey = QStringLiteral("view/terminator");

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

    c.units = LocaleUnit(locale);
    const QString units = settings.value(UnitsKey).toString();
    if (ParseUnits(units.toStdString(), c.units)) c.unitsChosen = true;

    c.night = ReadSwitch(settings, NightKey);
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
    settings.setValue(NightKey, c.night);
    settings.setValue(TerminatorKey, c.terminator);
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
