#include "mainwindow/form1.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <vector>

#include "assets.h"
#include "forms/describe.h"
#include "geometry/plain_view.h"
#include "geometry/rotated_view.h"
#include "geometry/rounding.h"
#include "geometry/sphere.h"
#include "layout/window_layout.h"
#include "places/coordinate_text.h"
#include "render/render_map.h"

namespace quillon {

namespace {

using forms::ColorRef;
using forms::PictureBox;

constexpr ColorRef White = 0x00FFFFFF;
constexpr ColorRef Black = 0x00000000;
constexpr ColorRef PendingBack = 0x00C0FFFF;  // pale yellow
constexpr ColorRef InvalidBack = 0x000000EE;  // red
constexpr ColorRef MarkerColor = 0x000000FF;
constexpr ColorRef DialLineColor = 0x00000040;
constexpr int DialLineWidth = 3;

// The dial: its centre is also the fixed first end of the needle.
constexpr float DialX = layout::DialCentre.x();
constexpr float DialY = layout::DialCentre.y();
constexpr double DialRadius = 38;

constexpr std::int64_t QuietMs = 500;  // the typing pause

// The progress bar is repainted at most once per display frame: a fast
// render finishes many columns between two frames and nobody sees more.
constexpr qint64 ProgressFrameMs = 16;

// The file name in the folder of path ("" folder: the current one).
std::string DataFileBeside(const std::string &path, const char *name) {
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

PictureBox *NewBox(QWidget *parent, PictureBox::Kind kind, ColorRef back, QRect place) {
    auto *box = new PictureBox(parent, kind, back);
    box->setGeometry(place);
    return box;
}

}  // namespace

Form1::Form1(std::string gridPath, Clock clock)
    : SkinnedForm(QString::fromLatin1(assets::mainBackground)),
      imgButtons(QString::fromLatin1(assets::windowButtons)),
      imgButtons2(QString::fromLatin1(assets::exportButtons)),
      atlasPath(DataFileBeside(gridPath, AtlasFileName)),
      m_gridPath(std::move(gridPath)),
      m_clock(std::move(clock)) {
    m_monotonic.start();
    if (!m_clock) m_clock = [this] { return std::int64_t(m_monotonic.elapsed()); };

    setWindowTitle(QStringLiteral("Quillon"));
    QIcon icon;
    icon.addFile(QString::fromLatin1(assets::icon16));
    icon.addFile(QString::fromLatin1(assets::icon32));
    setWindowIcon(icon);

    using Kind = PictureBox::Kind;
    pctNormal = NewBox(this, Kind::Persistent, White, layout::PlainMap);
    pctNormal->setCursor(Qt::CrossCursor);
    pctFrame = NewBox(this, Kind::ShowsPicture, Black, layout::PreviewFrame);
    pctNew = NewBox(pctFrame, Kind::Persistent, White, layout::PreviewNew);
    pctTwo = NewBox(pctFrame, Kind::ShowsPicture, White, layout::PreviewTwo);
    pctSourceSmall = NewBox(this, Kind::Persistent, White, layout::SourceSmall);
    pctSourceSmall->hide();

    // DejaVu Sans Bold at 12 pixels: at 13 the widest texts ("-188.8",
    // "-179.3": 46 pixels) leave no room for the caret inside the box's
    // 2-pixel inner margins, and the box scrolls them off centre.
    QFont boxFont(QStringLiteral("DejaVu Sans"));
    boxFont.setPixelSize(12);
    boxFont.setBold(true);
    auto newTextBox = [&](QRect place) {
        auto *box = new forms::TextBox(this);
        box->setGeometry(place);
        box->setFont(boxFont);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(6);
        box->setText(QStringLiteral("-188.8"));
        return box;
    };
    txtLat = newTextBox(layout::LatitudeBox);
    txtLon = newTextBox(layout::LongitudeBox);

    // The readout lies in the groove behind the progress bar, which covers
    // it while a render runs. White lettering like the window's captions,
    // 12 pixels as the boxes' text; regular, not bold, so that the longest
    // readout (a target's figures beside the moment, 480 pixels) fits the
    // groove whole.
    lblReadout = new QLabel(this);
    lblReadout->setGeometry(layout::Readout);
    QFont readoutFont(QStringLiteral("DejaVu Sans"));
    readoutFont.setPixelSize(12);
    lblReadout->setFont(readoutFont);
    lblReadout->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; background: transparent; }"));
    lblReadout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblReadout->setContentsMargins(4, 0, 4, 0);
    // Notices name maps and files from the settings or the user: shown as
    // they are, never read as markup.
    lblReadout->setTextFormat(Qt::PlainText);
    lblReadout->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The heading beside the dial, shown while it is turned or pointed at.
    lblHeading = new QLabel(this);
    lblHeading->setGeometry(int(DialX + DialRadius) + 4, int(DialY) - 9, 46, 18);
    QFont headingFont(QStringLiteral("DejaVu Sans"));
    headingFont.setPixelSize(10);
    headingFont.setBold(true);
    lblHeading->setFont(headingFont);
    lblHeading->setStyleSheet(lblReadout->styleSheet());
    lblHeading->setTextFormat(Qt::PlainText);
    lblHeading->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblHeading->hide();
    setMouseTracking(true);  // the heading shows while the pointer rests on the dial

    pctProgress = NewBox(this, Kind::ShowsPicture, Black, layout::ProgressBar);
    pctProgress->SetPicture(QImage(QString::fromLatin1(assets::progress)));
    pctProgress->hide();

    pctClose = new forms::SpriteButton(this, imgButtons, {0, 0, 20, 20}, {20, 0, 20, 20});
    pctClose->move(layout::CloseButton.topLeft());
    pctMinimize = new forms::SpriteButton(this, imgButtons, {0, 20, 20, 20}, {20, 20, 20, 20});
    pctMinimize->move(layout::MinimizeButton.topLeft());
    pct1000 = new forms::SpriteButton(this, imgButtons2, {0, 33, 113, 33}, {113, 33, 113, 33});
    pct1000->move(layout::Export1000Button.topLeft());
    pct1600 = new forms::SpriteButton(this, imgButtons2, {0, 0, 113, 33}, {113, 0, 113, 33});
    pct1600->move(layout::Export1600Button.topLeft());

    auto dialLine = [&](float x1, float y1, float x2, float y2) {
        return AddLine({x1, y1, x2, y2, DialLineColor, DialLineWidth});
    };
    dialArea = new QWidget(this);
    dialArea->setGeometry(int(DialX - DialRadius), int(DialY - DialRadius), int(2 * DialRadius) + 1,
                          int(2 * DialRadius) + 1);
    dialArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    Line1 = dialLine(DialX, DialY, 288, 640);
    Line2 = dialLine(304, 624, 320, 624);
    Line3 = dialLine(304, 632, 320, 632);

    // Tab order; hidden controls are skipped by Tab.
    const QWidget *order[] = {pctNormal, pctFrame,    pctSourceSmall, pctNew,      pctTwo,  txtLat,
                              txtLon,    pctProgress, pctClose,       pctMinimize, pct1000, pct1600};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget *>(order[i]), const_cast<QWidget *>(order[i + 1]));
    }

    DescribeControls();

    pctNormal->onMouseDown = [this](std::int16_t b, float x, float y) { pctNormal_MouseDown(b, x, y); };
    txtLat->onChange = [this] { txtLat_Change(); };
    txtLon->onChange = [this] { txtLon_Change(); };
    txtLat->onGotFocus = [this] { TextBox_GotFocus(txtLat); };
    txtLon->onGotFocus = [this] { TextBox_GotFocus(txtLon); };

    pctClose->action = [this] { close(); };
    pctMinimize->action = [this] { showMinimized(); };
    pct1000->action = [this] { ShowLargeMap(1000, 500); };
    pct1600->action = [this] { ShowLargeMap(1600, 800); };

    mnuPreview = new QMenu(this);
    AddLayerAndUnitSections();
    AddNightSection();
    AddMapSection();
    stationControls = new StationControls(session, *this);
    for (PictureBox *strip : {pctNew, pctTwo}) {
        strip->onMouseDown = [this, strip](std::int16_t b, float x, float y) {
            if (b == forms::RightButton) {
                ShowPreviewMenu(strip->mapToGlobal(QPointF(x, y)).toPoint());
            }
        };
    }
    // The stored choices, taken before anything listens: nothing to store
    // or redraw yet.
    session.SetChoices(LoadWindowChoices());
    SyncMenuChecks();
    mnuNight->setChecked(session.Choices().night);
    mnuTerminator->setChecked(session.Choices().terminator);
    mnuTerminator->setEnabled(session.Choices().night);

    // Before the readout's filters, so that the target's run after them.
    targetControls = new TargetControls(session, *this);
    ListenToSession();

    // The readout follows the pointer over the plain map and the strip.
    for (PictureBox *map : {pctNormal, pctNew, pctTwo}) {
        map->setMouseTracking(true);
        map->installEventFilter(this);
    }
    // The pointer can go from the dial straight onto a control beside it
    // without a move over the window itself: entering one hides the heading.
    for (QWidget *control : std::initializer_list<QWidget *>{txtLat, txtLon, pct1000, pct1600}) {
        control->installEventFilter(this);
    }
}

void Form1::DescribeControls() {
    using forms::Describe;
    Describe(*pctNormal, tr("Plain map"),
             tr("Click: the top point · Right-click: its antipode · Ctrl+click: the target"),
             tr("The world map. A click makes the point the top point, a right-click its "
                "antipode, a click with Ctrl held the target."));
    const QString rotatedTip = tr("Right-click for layers, target and maps");
    const QString rotated =
        tr("The world around the top point, which lies along the top edge. "
           "A click makes the point the target; the right button opens the "
           "menu of layers, target and maps.");
    for (PictureBox *strip : {pctFrame, pctNew, pctTwo}) {
        Describe(*strip, tr("Rotated map"), rotatedTip, rotated);
    }
    Describe(*txtLat, tr("Top point latitude"),
             tr("Latitude of the top point in degrees, north positive (−89 … 90)"));
    Describe(*txtLon, tr("Top point longitude"),
             tr("Longitude of the top point in degrees, east positive (−180 … 180)"));
    Describe(*dialArea, tr("Heading dial"),
             tr("Drag to turn the heading (Shift: whole 5°)\nDouble-click: north up\n"
                "After a press, Left and Right turn it by 1° (Shift: 10°)"));
    Describe(*pct1000, tr("Export 1000 × 500"),
             tr("The rotated map at 1000 × 500 pixels in a window of its own, to save"));
    Describe(*pct1600, tr("Export 1600 × 800"),
             tr("The rotated map at 1600 × 800 pixels in a window of its own, to save"));
    Describe(*pctClose, tr("Close"), tr("Close Quillon"));
    Describe(*pctMinimize, tr("Minimize"), tr("Minimize Quillon"));
    // Not controls: no tooltips (they take no mouse events), but named.
    lblReadout->setAccessibleName(tr("Readout"));
    lblReadout->setAccessibleDescription(
        tr("What lies under the pointer on a map; with the pointer off the maps, the target, the "
           "moment of day and night or the station"));
    lblHeading->setAccessibleName(tr("Heading"));
    pctProgress->setAccessibleName(tr("Progress"));
    pctSourceSmall->setAccessibleName(tr("Plain map"));
}

bool Form1::event(QEvent *event) {
    // The dial is painted on the window itself: its tooltip is the window's
    // while the pointer rests inside it, and none elsewhere.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (InDial(float(help->pos().x()), float(help->pos().y()))) {
            QToolTip::showText(help->globalPos(), dialArea->toolTip(), this, dialArea->geometry());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return SkinnedForm::event(event);
}

QAction *Form1::NewMenuAction(const QString &text, const QKeySequence &key, bool checkable) {
    auto *action = new QAction(text, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(checkable);
    addAction(action);  // the shortcut works with the menu closed
    return action;
}

void Form1::AddLayerAndUnitSections() {
    for (const LayerSwitch &layer : LayerSwitches()) {
        mnuLayers.push_back(NewMenuAction(tr(layer.menuText), layer.shortcut, true));
    }
    mnuRings = LayerAction(&WindowChoices::rings);
    mnuBearings = LayerAction(&WindowChoices::bearings);
    mnuGraticule = LayerAction(&WindowChoices::graticule);
    mnuCoast = LayerAction(&WindowChoices::coast);
    mnuBorders = LayerAction(&WindowChoices::borders);
    mnuNames = LayerAction(&WindowChoices::names);
    mnuCities = LayerAction(&WindowChoices::cities);
    mnuPrefixes = LayerAction(&WindowChoices::prefixes);
    mnuGrid = LayerAction(&WindowChoices::grid);
    mnuKilometres = NewMenuAction(tr("&Kilometres"), Qt::Key_K, true);
    mnuMiles = NewMenuAction(tr("&Miles"), Qt::Key_M, true);
    mnuNauticalMiles = NewMenuAction(tr("&Nautical miles"), Qt::Key_N, true);
    m_unitGroup = new QActionGroup(this);
    for (QAction *unit : {mnuKilometres, mnuMiles, mnuNauticalMiles}) m_unitGroup->addAction(unit);

    std::vector<QAction *> switches = mnuLayers;
    switches.insert(switches.end(), {mnuKilometres, mnuMiles, mnuNauticalMiles});
    for (QAction *action : switches) {
        connect(action, &QAction::triggered, this, [this] { ChoicesChanged(); });
    }
    previewMenuSections.Add([this](QMenu &menu) {
        for (QAction *layer : mnuLayers) menu.addAction(layer);
    });
    previewMenuSections.Add([this](QMenu &menu) {
        menu.addActions({mnuKilometres, mnuMiles, mnuNauticalMiles});
    });
}

void Form1::ListenToSession() {
    using Change = SessionModel::Change;
    // Every choice that changes is stored at once.
    for (Change c : {Change::Layers, Change::Map, Change::Night, Change::Terminator, Change::Station,
                     Change::TurnDisc}) {
        session.Listen(c, [this] { SaveWindowChoices(session.Choices()); });
    }
    session.Listen(Change::TopPoint, [this] { ShowTopPoint(); });
    session.Listen(Change::Heading, [this] {
        DrawOverlay();
        if (lblHeading->isVisible()) ShowHeadingNumber(true);
    });
    session.Listen(Change::Target, [this] { ShowTarget(); });
    session.Listen(Change::Layers, [this] { ShowPreview(); });
    session.Listen(Change::Terminator, [this] {
        if (session.NightMoment() && lThumbWidth > 0 && lThumbHeight > 0) RedrawMaps();
    });
}

void Form1::SyncMenuChecks() {
    const WindowChoices &choices = session.Choices();
    const std::span<const LayerSwitch> layers = LayerSwitches();
    for (std::size_t i = 0; i < layers.size(); ++i) mnuLayers[i]->setChecked(choices.*layers[i].on);
    mnuKilometres->setChecked(choices.units == Units::Km);
    mnuMiles->setChecked(choices.units == Units::Mi);
    mnuNauticalMiles->setChecked(choices.units == Units::Nmi);
}

QAction *Form1::LayerAction(bool WindowChoices::*on) const {
    const std::span<const LayerSwitch> layers = LayerSwitches();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].on == on) return mnuLayers[i];
    }
    return nullptr;
}

void Form1::ShowPreviewMenu(QPoint globalPos) {
    previewMenuSections.FillMenu(*mnuPreview);
    // The menu takes the pointer: the map under it no longer gets its moves.
    lblReadout->clear();
    mnuPreview->popup(globalPos);
}

void Form1::ChoicesChanged() {
    WindowChoices next = session.Choices();
    const std::span<const LayerSwitch> layers = LayerSwitches();
    for (std::size_t i = 0; i < layers.size(); ++i) next.*layers[i].on = mnuLayers[i]->isChecked();
    const Units units = mnuMiles->isChecked()           ? Units::Mi
                        : mnuNauticalMiles->isChecked() ? Units::Nmi
                                                        : Units::Km;
    if (units != next.units) {
        next.units = units;
        next.unitsChosen = true;
    }
    session.SetChoices(next);
}

Form1::~Form1() {
    // The target's filters read this window: they go before its controls,
    // which still send events while QWidget's destructor deletes them.
    delete targetControls;
    targetControls = nullptr;
    // A map still loading finishes first; its result is dropped.
    for (QThread *thread : m_loadThreads) {
        thread->disconnect(this);
        thread->wait();
        delete thread;
    }
}

GridError Form1::Load() {
    // 1. The splash, painted once: nothing else is painted until the main
    //    window shows.
    m_splash = std::make_unique<QSplashScreen>(QPixmap(QString::fromLatin1(assets::splash)));
    m_splash->setCursor(Qt::WaitCursor);
    m_splash->show();
    m_splash->repaint();

    // 2. - 4.
    iMouseMode = forms::MouseNone;
    iWaitDepth = 0;
    bUpdating = false;
    lThumbWidth = RoundToInt32(pctNormal->width());
    lThumbHeight = RoundToInt32(pctNormal->height());
    session.SetHeading(DegToRad(180));

    // 5. Sprite faces.
    pctMinimize->PaintNormal();
    pctClose->PaintNormal();
    pct1000->PaintNormal();
    pct1600->PaintNormal();

    // 6. - 7. The grid and its thumbnail.
    // Every size limit, the thumbnail's included, is checked on the file's
    // header before the cells are allocated.
    // The map chosen in an earlier run, or the default map.
    if (GridError error = LoadChosenMap()) return error;
    // Day and night as chosen in an earlier run.
    if (session.Choices().night) {
        session.SetMoment(ClockMinute(), std::nullopt);
        ShadeMaps();
        ArmNightTimer();
        ShowMomentControls(true);
    }
    pctSourceSmall->resize(lThumbWidth, lThumbHeight);
    DrawShownThumbnail();

    // 8. The north pole, longitude 0; or the station once one is kept.
    if (const auto &station = session.Choices().station) {
        session.SetHeading(DegToRad(station->heading));
        SetTopPoint(-station->lat, station->lon);
    } else {
        SetTopPoint(-90, 0);
    }

    // 9. - 10.
    m_splash->close();
    m_splash.reset();
    pctNormal->setFocus();
    return {};
}

void Form1::SetTopPoint(double lat, double lon) { session.SetTopPoint(TopPoint(lat, lon)); }

void Form1::ShowTopPoint() {
    const QRect thumb(0, 0, lThumbWidth, lThumbHeight);
    pctNormal->PaintPicture(pctSourceSmall->Image(), thumb, thumb);
    pctNormal->RefreshNow();

    bUpdating = true;
    // Rounding to a tenth (ties to even) is symmetric, so formatting -lat
    // is negating the rounded value.
    txtLat->setText(QString::fromStdString(FormatCoordinate(-session.Top().LatitudeDegrees())));
    txtLon->setText(QString::fromStdString(FormatCoordinate(session.Top().LongitudeDegrees())));
    bUpdating = false;

    RenderMap(pctNew, true, 0);
    m_previewRender = pctNew->Image();
    if (PreviewHasLayers()) ShowPreview();
    targetControls->DrawOnPlain();
    DrawOverlay();
}

void Form1::ShowTarget() {
    const QRect thumb(0, 0, lThumbWidth, lThumbHeight);
    pctNormal->PaintPicture(pctSourceSmall->Image(), thumb, thumb);
    targetControls->DrawOnPlain();
    DrawOverlay();
    ShowPreview();
    lblReadout->setText(IdleReadout());
}

void Form1::DrawOverlay() {
    // Marker at the top point as the rotated map is drawn for it (raised).
    const double dTopLat = session.dTopLat(), dTopLon = session.dTopLon();
    const double dHeading = session.dHeading();
    const PicturePoint marker = PlainMap().Marker(dTopLat, dTopLon);
    pctNormal->Circle(QPointF(marker.x, marker.y), 7, MarkerColor);

    // Needle 36 pixels long, arrow head strokes from 30 pixels at ±9°.
    Line1->X2 = float(Line1->X1 - std::sin(dHeading) * 36);
    Line1->Y2 = float(Line1->Y1 - std::cos(dHeading) * 36);
    Line2->X1 = float(Line1->X1 - std::sin(dHeading + Pi / 20) * 30);
    Line2->Y1 = float(Line1->Y1 - std::cos(dHeading + Pi / 20) * 30);
    Line2->X2 = Line1->X2;
    Line2->Y2 = Line1->Y2;
    Line3->X1 = float(Line1->X1 - std::sin(dHeading - Pi / 20) * 30);
    Line3->Y1 = float(Line1->Y1 - std::cos(dHeading - Pi / 20) * 30);
    Line3->X2 = Line1->X2;
    Line3->Y2 = Line1->Y2;
    RedrawLines();

    // Preview strip: the heading in whole degrees, made positive, as a
    // scroll of 0 … 499 pixels with wrap-around.
    const std::int32_t a = PlainMap().StripScroll(dHeading);
    pctNew->move(-a, 0);
    pctTwo->move(pctNew->width() - a, 0);
}

void Form1::RenderMap(forms::PictureBox *target, bool preview, double lonOffset) {
    setCursor(Qt::WaitCursor);
    pctProgress->resize(1, pctProgress->height());
    pctProgress->show();
    target->Cls();
    if (preview) pctTwo->SetPicture(QImage());
    repaint();

    const std::int32_t sw = target->width();
    QElapsedTimer frame;
    frame.start();
    auto progress = [&](std::int32_t x) {
        if (x != sw - 1 && frame.elapsed() < ProgressFrameMs) return;
        // (x × 506) / SW as a single-precision width.
        const float width = float(double(x * 506) / sw);
        pctProgress->resize(RoundToInt32(width), pctProgress->height());
        pctProgress->repaint();
        frame.restart();
    };
    // The core render writes target's image from worker threads while this
    // thread reports progress; nothing may paint target meanwhile (the
    // progress repaint touches only the bar, target is marked dirty only
    // afterwards), so no thread reads a half-written image.
    quillon::RenderMap(ShownGrid(), session.Top().Rotated(lonOffset), target->Target(), progress);
    target->update();

    if (preview) pctTwo->SetPicture(target->Image());
    pctProgress->hide();
    unsetCursor();
}

void Form1::pctNormal_MouseDown(std::int16_t button, float x, float y) {
    const PlainView view = PlainMap();
    if (button == forms::LeftButton) {
        SetTopPoint(view.Latitude(y), view.Longitude(x));
    } else if (button == forms::RightButton) {
        SetTopPoint(view.AntipodeLatitude(y), view.AntipodeLongitude(x));
    }
}

void Form1::SetBoxColors(ColorRef back, ColorRef fore) {
    txtLat->SetBackColor(back);
    txtLon->SetBackColor(back);
    txtLat->SetForeColor(fore);
    txtLon->SetForeColor(fore);
}

void Form1::txtLat_Change() {
    if (bUpdating) return;  // written by SetTopPoint
    SetBoxColors(PendingBack, Black);
    // False for an edit made while an earlier one waits: that wait now runs
    // until half a second after this edit and does the checking.
    if (!WaitForQuiet()) return;

    const std::string latText = txtLat->text().toStdString();
    const std::string lonText = txtLon->text().toStdString();
    double lat = 0;
    double lon = 0;
    const bool latRead = GetCoordinate(latText, lat);
    const bool lonRead = GetCoordinate(lonText, lon);
    const bool valid = latRead && lonRead && lat >= -89 && lat <= 90 && lon >= -180 && lon <= 180;
    if (!valid) {
        SetBoxColors(InvalidBack, White);
        return;
    }
    SetBoxColors(White, Black);
    SetTopPoint(-lat, lon);
}

bool Form1::WaitForQuiet() {
    m_lastEdit = m_clock();
    // The waits do not nest. A wait that started its own event loop inside
    // the running one would stay on the stack until half a second without
    // an edit, so sustained typing (a held key, an input tool) would grow
    // the stack by one event loop per edit until it overflows. Instead the
    // running wait is told of the edit and keeps waiting, now until half a
    // second after it; the nesting depth stays 1 however many edits arrive.
    if (iWaitDepth > 0) return false;

    ++iWaitDepth;
    // Sleeps in the event loop until an event arrives or the rest of the
    // half second is up; every event of the program is handled meanwhile,
    // later edits included (they move m_lastEdit).
    QTimer wake;
    wake.setSingleShot(true);
    std::int64_t waited = 0;
    do {
        wake.start(int(std::clamp<std::int64_t>(QuietMs - waited, 0, QuietMs)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        waited = m_clock() - m_lastEdit;
    } while (waited < QuietMs && !m_closed);
    --iWaitDepth;
    return !m_closed;
}

void Form1::TextBox_GotFocus(forms::TextBox *box) {
    m_dialFocused = false;
    box->setSelection(0, int(box->text().size()));
}

void Form1::FormMouseDown(std::int16_t button, float x, float y) {
    SkinnedForm::FormMouseDown(button, x, y);
    if (button == forms::LeftButton && y >= DragZoneHeight) DialPress(button, x, y);
}

void Form1::FormMouseMove(std::int16_t button, float x, float y) {
    SkinnedForm::FormMouseMove(button, x, y);
    if (button == forms::LeftButton && iMouseMode == forms::MouseDialDrag) DialMove(button, x, y);
    ShowHeadingNumber(iMouseMode == forms::MouseDialDrag || (iMouseMode == forms::MouseNone && InDial(x, y)));
}

void Form1::FormMouseUp(std::int16_t button, float x, float y) {
    SkinnedForm::FormMouseUp(button, x, y);
    ShowHeadingNumber(InDial(x, y));
}

bool Form1::InDial(float x, float y) {
    const double dx = double(x) - DialX;
    const double dy = double(y) - DialY;
    return std::sqrt(dx * dx + dy * dy) <= DialRadius;
}

void Form1::ShowHeadingNumber(bool show) {
    if (show) {
        double degrees = std::fmod(session.dHeading() * 180 / Pi, 360.0);
        if (degrees < 0) degrees += 360;
        int whole = RoundToInt32(degrees);
        if (whole == 360) whole = 0;
        lblHeading->setText(QStringLiteral("%1\u00B0").arg(whole));
    }
    lblHeading->setVisible(show);
}

void Form1::SetHeadingDegrees(double degrees) {
    while (degrees > 90) degrees -= 360;
    while (degrees <= -270) degrees += 360;
    session.SetHeading(DegToRad(degrees));
}

void Form1::mouseDoubleClickEvent(QMouseEvent *event) {
    SkinnedForm::mouseDoubleClickEvent(event);
    const QPointF p = event->position();
    if (event->button() != Qt::LeftButton || !InDial(float(p.x()), float(p.y()))) return;
    // North up; the rest of this press turns nothing.
    iMouseMode = forms::MouseNone;
    SetHeadingDegrees(0);
    ShowHeadingNumber(true);
}

void Form1::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (!m_dialFocused || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        SkinnedForm::keyPressEvent(event);
        return;
    }
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    SetHeadingDegrees(session.dHeading() * 180 / Pi + (key == Qt::Key_Left ? step : -step));
}

void Form1::DialPress(std::int16_t button, float x, float y) {
    if (!InDial(x, y)) return;
    iMouseMode = forms::MouseDialDrag;
    m_dialFocused = true;
    setFocus(Qt::MouseFocusReason);
    DialMove(button, x, y);
}

void Form1::DialMove(std::int16_t, float x, float y) {
    double dHeading = 0;
    if (x == DialX && y == DialY) {
        dHeading = 0;
    } else {
        const double dx = double(x) - DialX;
        const double dy = double(y) - DialY;
        const double r = std::sqrt(dx * dx + dy * dy);
        double a = ArcCos(dx / r);
        if (y >= DialY) a = -a;
        dHeading = a - HalfPi;
    }
    // With Shift held the heading snaps to whole 5°.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const double degrees = std::nearbyint(dHeading * 180 / Pi / 5) * 5;
        dHeading = DegToRad(degrees == -270 ? 90 : degrees);
    }
    session.SetHeading(dHeading);
    ShowHeadingNumber(true);
}

void Form1::closeEvent(QCloseEvent *event) {
    // A typing pause still waiting ends at once and checks nothing.
    m_closed = true;
    SkinnedForm::closeEvent(event);
}

int ShowStartFailure(const GridError &error, const std::function<int(QMessageBox &)> &show) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillon"), QString::fromStdString(error.message));
    box.setTextFormat(Qt::PlainText);
    return show(box);
}

}  // namespace quillon
