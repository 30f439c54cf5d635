// The main window's day and night: the maps shaded for the current minute in
// UTC with the city lights, following the clock, or for a chosen moment; the
// sun at the subsolar point; the moment, and sunrise and sunset at the top
// point and the target, in the readout groove.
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
#include "geometry/sun_times.h"
#include "layout/window_layout.h"
#include "mainwindow/form1.h"
#include "mainwindow/moment_bar.h"
#include "overlay/sun_symbol.h"
#include "overlay/sun_text.h"
#include "overlay/terminator_overlay.h"
#include "paint/overlay_painter.h"
#include "render/night.h"

namespace quillon {

namespace {

// How long the groove shows each of its idle pages.
constexpr int IdlePageMs = 4000;

// "1 day 2 hours 5 minutes": a whole number of minutes in words, the units
// that are not zero.
QString Span(std::int64_t minutes) {
    const std::int64_t days = minutes / 1440, hours = minutes / 60 % 24, rest = minutes % 60;
    QStringList parts;
    const auto add = [&](std::int64_t n, const char *one, const char *many) {
        if (n == 1) parts << QCoreApplication::translate("Form1", one);
        if (n > 1) parts << QCoreApplication::translate("Form1", many).arg(n);
    };
    add(days, QT_TRANSLATE_NOOP("Form1", "1 day"), QT_TRANSLATE_NOOP("Form1", "%1 days"));
    add(hours, QT_TRANSLATE_NOOP("Form1", "1 hour"), QT_TRANSLATE_NOOP("Form1", "%1 hours"));
    add(rest, QT_TRANSLATE_NOOP("Form1", "1 minute"), QT_TRANSLATE_NOOP("Form1", "%1 minutes"));
    return parts.join(QLatin1Char(' '));
}

QDateTime Utc(double posixSeconds) {
    return QDateTime::fromSecsSinceEpoch(std::int64_t(posixSeconds), QTimeZone::utc());
}

}  // namespace

void Form1::AddNightSection() {
    mnuNight = NewMenuAction(tr("&Day and night"), Qt::Key_D, true);
    connect(mnuNight, &QAction::triggered, this, [this](bool on) { SetNight(on); });
    mnuTerminator = NewMenuAction(tr("&Terminator"), Qt::Key_T, true);
    connect(mnuTerminator, &QAction::triggered, this, [this](bool on) { SetTerminator(on); });
    AddMomentActions();
    previewMenuSections.Add([this](QMenu &menu) {
        menu.addActions({mnuNight, mnuTerminator});
        // The moment's steps only while there is a moment: without day and
        // night the menu is as it always was.
        if (!session.NightMoment()) return;
        QMenu *moment = menu.addMenu(tr("Mo&ment"));
        moment->addActions({mnuHourBack, mnuHourOn, mnuDayBack, mnuDayOn});
        moment->addSeparator();
        moment->addAction(mnuNow);
    });

    wallClock = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    nightTimer = new QTimer(this);
    nightTimer->setSingleShot(true);
    connect(nightTimer, &QTimer::timeout, this, [this] { FollowClock(); });

    momentBar = new MomentBar(this);
    momentBar->setGeometry(layout::MomentBar);
    momentBar->hide();
    momentBar->onStep = [this](double seconds) { StepMoment(seconds); };
    momentBar->onChoose = [this](double t) { ChooseMoment(t); };
    momentBar->onNow = [this] { FollowNow(); };

    idlePageTimer = new QTimer(this);
    idlePageTimer->setInterval(IdlePageMs);
    connect(idlePageTimer, &QTimer::timeout, this, [this] { TurnIdlePage(); });
}

void Form1::AddMomentActions() {
    const auto action = [this](const QString &text, const QKeySequence &key, double seconds) {
        QAction *a = NewMenuAction(text, key, false);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, seconds] { StepMoment(seconds); });
        return a;
    };
    mnuHourBack = action(tr("An &hour earlier"), Qt::CTRL | Qt::Key_Left, -HourSeconds);
    mnuHourOn = action(tr("An hour &later"), Qt::CTRL | Qt::Key_Right, HourSeconds);
    mnuDayBack = action(tr("A &day earlier"), Qt::CTRL | Qt::SHIFT | Qt::Key_Left, -DaySeconds);
    mnuDayOn = action(tr("A day l&ater"), Qt::CTRL | Qt::SHIFT | Qt::Key_Right, DaySeconds);
    mnuNow = NewMenuAction(tr("&Now, following the clock"), Qt::CTRL | Qt::Key_N, false);
    mnuNow->setEnabled(false);
    connect(mnuNow, &QAction::triggered, this, [this] { FollowNow(); });
}

void Form1::ShowMomentControls(bool on) {
    // The moment's keys, its bar and the groove's pages only while there is
    // a moment, which starts at the clock.
    for (QAction *a : {mnuHourBack, mnuHourOn, mnuDayBack, mnuDayOn}) a->setEnabled(on);
    mnuNow->setEnabled(false);
    momentBar->setVisible(on);
    m_idlePage = 0;
    if (on) {
        momentBar->ShowMoment(*session.NightMoment(), true);
        idlePageTimer->start();
    } else {
        idlePageTimer->stop();
    }
}

void Form1::StepMoment(double seconds) {
    // The keys work with the menu closed: nothing to step with day and night off.
    if (!session.NightMoment()) return;
    ChooseMoment(*session.NightMoment() + seconds);
}

void Form1::ChooseMoment(double t) {
    if (!session.NightMoment()) return;
    const double minute = std::floor(t / MinuteSeconds) * MinuteSeconds;
    ShowNightMoment(minute, minute);
}

void Form1::FollowNow() {
    if (!session.NightMoment() || !session.ChosenMoment()) return;
    ShowNightMoment(ClockMinute(), std::nullopt);
}

void Form1::ShowNightMoment(double moment, std::optional<double> chosen) {
    const bool changed = moment != *session.NightMoment();
    session.SetMoment(moment, chosen);
    if (changed) {
        ShadeMaps();
        if (lThumbWidth > 0 && lThumbHeight > 0) RedrawMaps();
    }
    momentBar->ShowMoment(moment, FollowingClock());
    mnuNow->setEnabled(!FollowingClock());
    RefreshIdleReadout();
}

void Form1::SetTerminator(bool on) {
    mnuTerminator->setChecked(on);
    // Stored and drawn by the session's listeners, when it changes.
    WindowChoices next = session.Choices();
    next.terminator = on;
    session.SetChoices(next);
}

void Form1::DrawShownThumbnail() {
    DrawThumbnail(ShownGrid(), pctSourceSmall->Target());
    if (!session.NightMoment()) return;
    Overlay line;
    line.width = lThumbWidth;
    line.height = lThumbHeight;
    const SubsolarPoint sun = SubsolarPointAt(*session.NightMoment());
    if (TerminatorMoment()) AddTerminatorToPlain(sun, line);
    AddSunToPlain(sun, line);
    QImage plain = pctSourceSmall->Image();
    PaintOverlay(plain, line);
    pctSourceSmall->PaintPicture(plain, plain.rect(), plain.rect());
}

bool Form1::PreviewHasLayers() const {
    return session.Choices().AnyLayer() || session.Target() || session.NightMoment();
}

double Form1::ClockMinute() const { return std::floor(wallClock() / MinuteSeconds) * MinuteSeconds; }

void Form1::SetNight(bool on) {
    mnuNight->setChecked(on);
    WindowChoices next = session.Choices();
    next.night = on;
    session.SetChoices(next);  // stored when it changes
    // The terminator is drawn only on a map with day and night.
    mnuTerminator->setEnabled(on);
    if (on == session.NightMoment().has_value()) return;
    if (on) {
        session.SetMoment(ClockMinute(), std::nullopt);
        ShadeMaps();
    } else {
        // Off and on again, day and night starts at the clock.
        session.SetMoment(std::nullopt, std::nullopt);
        m_nightGrid.reset();
        nightTimer->stop();
    }
    ShowMomentControls(on);
    // Before the window has loaded its grid there is nothing to redraw;
    // Load shades for the stored choice itself.
    if (lThumbWidth > 0 && lThumbHeight > 0) RedrawMaps();
    if (on) ArmNightTimer();
    RefreshIdleReadout();
}

void Form1::FollowClock() {
    if (!session.NightMoment()) return;
    if (session.ChosenMoment()) {
        // A chosen moment stays until Now; the groove tells how far it now
        // lies from the clock.
        RefreshIdleReadout();
        ArmNightTimer();
        return;
    }
    const double minute = ClockMinute();
    if (minute != *session.NightMoment()) {
        session.SetMoment(minute, std::nullopt);
        ShadeMaps();
        RedrawMaps();
        momentBar->ShowMoment(minute, true);
        RefreshIdleReadout();
    }
    ArmNightTimer();
}

void Form1::ArmNightTimer() {
    // Wakes just after the clock's next whole minute; at least a second
    // later, at most a minute, whatever the clock does meanwhile.
    const double toNext = ClockMinute() + MinuteSeconds - wallClock();
    nightTimer->start(int(std::clamp(std::ceil(toNext * 1000), 1000.0, 60000.0)));
}

void Form1::ShadeMaps() {
    if (!session.NightMoment()) return;
    if (!m_lightsRead) {
        // Read once; without the file (or with a damaged one) the night side
        // is only darkened, as quillon-render draws it.
        m_lightsRead = true;
        if (const BundledMap *lights = FindBundledMap("city-lights")) {
            if (LoadWorldGrid(MapPath(*lights), m_lights)) m_lights = WorldGrid();
        }
    }
    m_nightGrid = std::make_shared<const WorldGrid>(
        ShadeGrid(worldGrid, m_lights, SubsolarPointAt(*session.NightMoment())));
}

QString Form1::NightReadout(double moment) const {
    const QString at =
        tr("Day and night at %1 UTC").arg(Utc(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (FollowingClock()) return at;
    const auto minutes = std::int64_t((moment - ClockMinute()) / MinuteSeconds);
    if (minutes == 0) return at + tr(", now");
    const QString span = Span(minutes < 0 ? -minutes : minutes);
    return at + (minutes < 0 ? tr(", %1 ago").arg(span) : tr(", %1 from now").arg(span));
}

QStringList Form1::IdleSunLines() const {
    QStringList lines;
    if (!session.NightMoment()) return lines;
    const double moment = *session.NightMoment();
    const double utcDay = UtcDayStart(moment);
    const auto line = [&](const QString &name, LatLon p) {
        const SunDay day = SunDayAt(p.lat, p.lon, moment);
        return QStringLiteral("%1: %2").arg(name, QString::fromStdString(SunDayShortText(day, utcDay)));
    };
    const LatLon top{-session.Top().LatitudeDegrees(), session.Top().LongitudeDegrees()};
    lines << line(StationLocator(session).isEmpty() ? tr("Top point") : tr("Station"), top);
    if (session.Target()) {
        lines << line(tr("Target"), *session.Target());
    }
    return lines;
}

void Form1::TurnIdlePage() {
    // Only while the groove shows what it was last given as idle: a notice,
    // or the pointer on a map, keeps it.
    if (lblReadout->text() != m_idleShown) return;
    for (const QWidget *map : {pctNormal, pctNew, pctTwo}) {
        if (map->underMouse()) return;
    }
    ++m_idlePage;
    RefreshIdleReadout();
}

QString Form1::IdleReadout() const {
    const QStringList sun = IdleSunLines();
    const int page = sun.isEmpty() ? 0 : m_idlePage % int(sun.size() + 1);
    if (page > 0) {
        // Elided, if need be, so that it reads as far as it goes.
        const QFontMetrics metrics(lblReadout->font());
        const QString text =
            metrics.elidedText(sun[page - 1], Qt::ElideRight, lblReadout->contentsRect().width());
        m_idleShown = text;
        return text;
    }
    m_idleShown = IdleFirstPage();
    return m_idleShown;
}

QString Form1::IdleFirstPage() const {
    QString target = targetControls ? targetControls->Readout() : QString();
    // At the station, with nothing else to say, the groove names it.
    const std::optional<double> nightMoment = session.NightMoment();
    if (target.isEmpty() && !nightMoment) {
        const QString station = StationLocator(session);
        return station.isEmpty() ? QString() : tr("Station %1").arg(station);
    }
    if (!nightMoment) return target;
    const QDateTime moment = Utc(*nightMoment);
    if (target.isEmpty()) return NightReadout(*nightMoment);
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
