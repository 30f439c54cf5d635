// The main window's day and night: the maps shaded for the current minute in
// UTC with the city lights, following the clock, and the moment in the
// readout groove.
#include <QAction>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "geometry/sun.h"
#include "mainwindow/form1.h"
#include "overlay/terminator_overlay.h"
#include "paint/overlay_painter.h"
#include "render/night.h"

namespace quillon {

namespace {

constexpr double MinuteSeconds = 60;

QDateTime Utc(double posixSeconds) {
    return QDateTime::fromSecsSinceEpoch(std::int64_t(posixSeconds), QTimeZone::utc());
}

}  // namespace

void Form1::AddNightSection() {
    mnuNight = NewMenuAction(tr("&Day and night"), Qt::Key_D, true);
    connect(mnuNight, &QAction::triggered, this, [this](bool on) { SetNight(on); });
    mnuTerminator = NewMenuAction(tr("&Terminator"), Qt::Key_T, true);
    connect(mnuTerminator, &QAction::triggered, this, [this](bool on) { SetTerminator(on); });
    previewMenuSections.Add([this](QMenu &menu) { menu.addActions({mnuNight, mnuTerminator}); });

    wallClock = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    nightTimer = new QTimer(this);
    nightTimer->setSingleShot(true);
    connect(nightTimer, &QTimer::timeout, this, [this] { FollowClock(); });
}

void Form1::SetTerminator(bool on) {
    mnuTerminator->setChecked(on);
    if (choices.terminator == on) return;
    choices.terminator = on;
    SaveWindowChoices(choices);
    if (m_nightMoment && lThumbWidth > 0 && lThumbHeight > 0) RedrawMaps();
}

std::optional<double> Form1::TerminatorMoment() const {
    if (!choices.terminator) return std::nullopt;
    return m_nightMoment;
}

void Form1::DrawShownThumbnail() {
    DrawThumbnail(ShownGrid(), pctSourceSmall->Target());
    const std::optional<double> moment = TerminatorMoment();
    if (!moment) return;
    Overlay line;
    line.width = lThumbWidth;
    line.height = lThumbHeight;
    AddTerminatorToPlain(SubsolarPointAt(*moment), line);
    QImage plain = pctSourceSmall->Image();
    PaintOverlay(plain, line);
    pctSourceSmall->PaintPicture(plain, plain.rect(), plain.rect());
}

bool Form1::PreviewHasLayers() const {
    return choices.AnyLayer() || targetControls->Target() || TerminatorMoment();
}

double Form1::ClockMinute() const {
    return std::floor(wallClock() / MinuteSeconds) * MinuteSeconds;
}

void Form1::SetNight(bool on) {
    mnuNight->setChecked(on);
    if (choices.night != on) {
        choices.night = on;
        SaveWindowChoices(choices);
    }
    // The terminator is drawn only on a map with day and night.
    mnuTerminator->setEnabled(on);
    if (on == m_nightMoment.has_value()) return;
    if (on) {
        m_nightMoment = ClockMinute();
        ShadeMaps();
    } else {
        m_nightMoment.reset();
        m_nightGrid.reset();
        nightTimer->stop();
    }
    // Before the window has loaded its grid there is nothing to redraw;
    // Load shades for the stored choice itself.
    if (lThumbWidth > 0 && lThumbHeight > 0) RedrawMaps();
    if (on) ArmNightTimer();
    RefreshIdleReadout();
}

void Form1::FollowClock() {
    if (!m_nightMoment) return;
    const double minute = ClockMinute();
    if (minute != *m_nightMoment) {
        m_nightMoment = minute;
        ShadeMaps();
        RedrawMaps();
        RefreshIdleReadout();
    }
    ArmNightTimer();
}

void Form1::ArmNightTimer() {
    // Wakes just after the clock's next whole minute; at least a second
    // later, at most a minute, whatever the clock does meanwhile.
    const double toNext = *m_nightMoment + MinuteSeconds - wallClock();
    nightTimer->start(int(std::clamp(std::ceil(toNext * 1000), 1000.0, 60000.0)));
}

void Form1::ShadeMaps() {
    if (!m_nightMoment) return;
    if (!m_lightsRead) {
        // Read once; without the file (or with a damaged one) the night side
        // is only darkened, as quillon-render draws it.
        m_lightsRead = true;
        if (const BundledMap *lights = FindBundledMap("city-lights")) {
            if (LoadWorldGrid(MapPath(*lights), m_lights)) m_lights = WorldGrid();
        }
    }
    m_nightGrid = std::make_shared<const WorldGrid>(
        ShadeGrid(worldGrid, m_lights, SubsolarPointAt(*m_nightMoment)));
}

QString Form1::NightReadout(double moment) {
    return tr("Day and night at %1 UTC")
        .arg(Utc(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString Form1::IdleReadout() const {
    QString target = targetControls ? targetControls->Readout() : QString();
    // At the station, with nothing else to say, the groove names it.
    if (target.isEmpty() && !m_nightMoment) {
        const QString station = StationLocator();
        return station.isEmpty() ? QString() : tr("Station %1").arg(station);
    }
    if (!m_nightMoment) return target;
    const QDateTime moment = Utc(*m_nightMoment);
    if (target.isEmpty()) return NightReadout(*m_nightMoment);
    // Beside the target's figures only the time; they give way (elided) when
    // both do not fit, so that the time always shows.
    const QString time = tr(" · %1 UTC").arg(moment.toString(QStringLiteral("HH:mm")));
    const QFontMetrics metrics(lblReadout->font());
    const int room = lblReadout->contentsRect().width() - metrics.horizontalAdvance(time);
    return metrics.elidedText(target, Qt::ElideRight, room) + time;
}

void Form1::RefreshIdleReadout() {
    for (const QWidget *map : {pctNormal, pctNew, pctTwo}) {
        if (map->underMouse()) return;
    }
    lblReadout->setText(IdleReadout());
}

}  // namespace quillon
