/*
 * Finds a place from typed text or a click on a map, keeps it as the target and turns it into
 * drawn paths and readout text. WindowPlaces() holds the one place book, which the dialog searches
 * and SetCtyPath() causes to be read again. The dialog, the clicks and the clear action all end in
 * the session's SetTarget(), whose change listener runs Store(). The drawing and readout methods
 * ask the session for the target on each call and keep no copy.
 */
#include "mainwindow/target_controls.h"

#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

#include "forms/describe.h"
#include "geometry/angles.h"
#include "mainwindow/beam_dialog.h"
#include "mainwindow/form1.h"
#include "overlay/atlas.h"
#include "overlay/number_text.h"
#include "overlay/readout.h"
#include "overlay/target_overlay.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "places/place_book.h"
#include "places/place_text.h"

namespace quillon {

namespace {

// Where the target is kept among the window's choices.
const QString TargetKey = QStringLiteral("target/set");
const QString CtyPathKey = QStringLiteral("places/ctyPath");
const QString TargetLatKey = QStringLiteral("target/latitude");
const QString TargetLonKey = QStringLiteral("target/longitude");

// The dialog: its size, and the piece of the main window's artwork it shows
// (the title band and the panel under it).
constexpr int GoToWidth = 360;
constexpr int GoToHeight = 128;
// Shared by the layout's top margin, the painted band and the drag test, which must agree on where
// the title ends.
constexpr int GoToTitleHeight = 29;

// Sized in pixels, not points, because the dialog it fills has a fixed size in pixels.
QFont WindowFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Every name of a place: the countries of the atlas beside the grid, ISO
// 3166-1 names and codes, the bundled cities and cty.dat's call signs, read
// once for each atlas.
}  // namespace

// The setting is read afresh on each call, so a newly chosen path takes effect at the next lookup.
// A missing or empty setting gives DefaultCtyPath.
std::string WindowCtyPath() {
    const QString path = QSettings().value(CtyPathKey).toString();
    return path.isEmpty() ? std::string(DefaultCtyPath) : path.toStdString();
}

// Keeps one book, for the last pair of atlas and country file paths; a change in either reads
// everything again, so asking for atlases A, B and A in turn loads three times. The reference
// returned is to that single book, which emplace() replaces, so callers should use it at once and
// not hold it across a call that may change a path.
const PlaceBook &WindowPlaces(const std::string &atlasPath) {
    static std::string readFrom, ctyFrom;
    static std::optional<PlaceBook> book;
    const std::string ctyPath = WindowCtyPath();
    if (!book || readFrom != atlasPath || ctyFrom != ctyPath) {
        readFrom = atlasPath;
        ctyFrom = ctyPath;
        std::vector<NamedPlace> places;
        Atlas atlas;
        // LoadAtlas() returns its problem as text, empty on success. When it fails, the book is
        // still built, only without the atlas's countries.
        if (LoadAtlas(atlasPath, atlas).empty()) {
            for (const AtlasCountry &c : atlas.countries) {
                places.push_back({c.name, {c.label.lat, c.label.lon}});
            }
        }
        std::string problems;
        book.emplace(
            LoadPlaceBook(std::move(places), DefaultIsoCountriesPath, DefaultCityPath(), ctyPath, problems));
    }
    return *book;
}

namespace {

const PlaceBook &Places(const std::string &atlasPath) { return WindowPlaces(atlasPath); }

}  // namespace

// ---- Go to… -------------------------------------------------------------------

GoToDialog::GoToDialog(Form1 &form) : QDialog(&form, Qt::Dialog | Qt::FramelessWindowHint), m_form(form) {
    setWindowTitle(tr("Go to"));
    setFixedSize(GoToWidth, GoToHeight);
    setFont(WindowFont());
    txtPlace = new QLineEdit(this);
    txtPlace->setPlaceholderText(QStringLiteral("51.5, -0.12 · IO91wm · Tokyo · USA · JA1ABC"));
    forms::Describe(*txtPlace, tr("Place"),
                    tr("Degrees, a locator, a country, a city, a call sign or a prefix"));
    // Completion as the user types: countries, cities and prefixes whose
    // names begin with the text.
    auto *completer = new QCompleter(new QStringListModel(this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The model is refilled with matches at each edit, so the popup shows the whole of it. A
    // filtering mode would sift the names a second time.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    txtPlace->setCompleter(completer);
    connect(txtPlace, &QLineEdit::textEdited, this, [this, completer](const QString &text) {
        QStringList names;
        // Text is left without completions only when it reads as degrees, is not a name and has
        // more than two characters. One or two characters are still looked up, even if they are
        // digits.
        if (ReadPlace(text.toStdString()).kind == PlaceKind::Degrees && !IsNameText(text.toStdString()) &&
            text.size() > 2) {
            // Numbers complete to nothing.
        } else {
            for (const std::string &name : Places(m_form.atlasPath).Complete(text.toStdString())) {
                names.append(QString::fromStdString(name));
            }
        }
        // Runs for an empty list too, so that names offered for earlier text do not stay in the
        // popup.
        static_cast<QStringListModel *>(completer->model())->setStringList(names);
    });
    lblMessage = new QLabel(this);
    lblMessage->setWordWrap(true);
    // The message quotes what was typed: shown as it is, never read as markup.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setStyleSheet(QStringLiteral("QLabel { color: #ffd27a; }"));
    cmdTopPoint = new QPushButton(tr("Top point"), this);
    cmdTarget = new QPushButton(tr("Target"), this);
    cmdTopPoint->setDefault(true);
    // Without auto-default, moving the focus to the other button does not make it the default in
    // place of "Top point".
    for (QPushButton *button : {cmdTopPoint, cmdTarget}) button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdTopPoint);
    buttons->addWidget(cmdTarget);
    auto *column = new QVBoxLayout(this);
    // The painted title is not a widget, so the margin has to hold the layout clear of it: 29 + 6
    // = 35 pixels at the top and 8 below leave 85 of the 128 for the line, the message and the
    // buttons.
    column->setContentsMargins(12, GoToTitleHeight + 6, 12, 8);
    column->setSpacing(4);
    column->addWidget(txtPlace);
    column->addWidget(lblMessage, 1);
    column->addLayout(buttons);

    connect(cmdTopPoint, &QPushButton::clicked, this, [this] {
        if (const PlaceReading place = Place()) {
            // Closes the dialog before the map changes. It is deleted on close, but Qt defers that
            // to the event loop, so m_form can still be used in the lines that follow.
            accept();
            // The program's top point is in screen latitude, north negative.
            m_form.SetTopPoint(-place.position->lat, place.position->lon);
            // The groove says what was understood, in the tools' words, until
            // the pointer next moves over a map; a reading longer than the
            // groove ends in an ellipsis.
            const QFontMetrics metrics(m_form.lblReadout->font());
            m_form.ShowNotice(metrics.elidedText(QString::fromStdString(place.understood), Qt::ElideRight,
                                                 m_form.lblReadout->contentsRect().width()));
        }
    });
    connect(cmdTarget, &QPushButton::clicked, this, [this] {
        if (const PlaceReading place = Place()) {
            accept();
            // Goes straight to the session and not through TargetControls; the target is still
            // stored, because Store() listens for the change.
            m_form.session.SetTarget(*place.position);
        }
    });
}

// Tries the text as a position first, then in the place book, then as the start of a name, and
// stops at the first reading that succeeds. On failure the error goes to lblMessage and the empty
// reading tells the button's handler to leave the dialog open.
PlaceReading GoToDialog::Place() {
    const std::string text = txtPlace->text().toStdString();
    // Degrees and longer locators need none of the files.
    PlaceReading r = ReadPlace(text);
    // The book is also asked about one or two characters that did read as something other than
    // degrees: so short a text may be a country code or a prefix, and the book's answer replaces
    // the first reading.
    if (!r || (r.kind != PlaceKind::Degrees && text.size() <= 2)) r = Places(m_form.atlasPath).Read(text);
    // A name not found whole is the first of its completions ("Toky" is
    // Tokyo), as the popup offers it.
    if (!r && IsNameText(text)) {
        const std::vector<std::string> first = Places(m_form.atlasPath).Complete(text, 1);
        if (!first.empty()) {
            PlaceReading completed = Places(m_form.atlasPath).Read(first.front());
            // r is replaced only by a reading that succeeded, so otherwise the error for the text
            // as typed is the one shown.
            if (completed) r = std::move(completed);
        }
    }
    if (!r) {
        QString why = QString::fromStdString(r.error);
        // The error becomes a sentence: "no such place" would be shown as "No such place."
        if (!why.isEmpty()) why[0] = why[0].toUpper();
        lblMessage->setText(why + QLatin1Char('.'));
        txtPlace->setFocus();
        // With the whole line selected, the next key typed replaces the rejected text.
        txtPlace->selectAll();
    }
    return r;
}

void GoToDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The main window's own artwork: a stretch of its title band clear of
    // the title and the buttons, and the wood of its frame below.
    const QImage &skin = m_form.Background();
    // The fill comes first because the artwork drawn next covers only the title band. Its colour
    // is one pixel of the frame, at x 4 and y 300, so the image has to reach that row; brown
    // stands in when there is no image.
    painter.fillRect(rect(), skin.isNull() ? QColor(58, 36, 22) : QColor(skin.pixel(4, 300)));
    painter.drawImage(QRect(0, 0, width(), GoToTitleHeight), skin, QRect(120, 0, width(), GoToTitleHeight));
    painter.setPen(QColor(240, 240, 240));
    painter.setFont(WindowFont());
    painter.drawText(QRect(12, 0, width() - 24, GoToTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Go to"));
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    // A one-pixel outline is drawn one pixel beyond the rectangle's size. Taking 1 off puts the
    // right and bottom edges at 359 and 127, the last column and row of the dialog.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Dragged by its title band, like the windows.
void GoToDialog::mousePressEvent(QMouseEvent *event) {
    // A press anywhere else sets the flag to false, which also ends an earlier drag, as there is
    // no release handler.
    m_dragging = event->button() == Qt::LeftButton && event->position().y() < GoToTitleHeight;
    m_dragFrom = event->position();
}

void GoToDialog::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        // m_dragFrom is in the dialog's own coordinates and stays fixed during a drag. Pressed at
        // (50, 10) and moved to (57, 12), the dialog shifts by (7, 2), which puts the pointer back
        // at (50, 10) inside it; updating m_dragFrom here would make it drift.
        move(pos() + (event->position() - m_dragFrom).toPoint());
    }
}

// ---- The target -----------------------------------------------------------------

TargetControls::TargetControls(SessionModel &session, Form1 &form)
    : QObject(&form), m_session(session), m_form(form) {
    QSettings settings;
    if (settings.value(TargetKey, false).toBool()) {
        bool latRead = false, lonRead = false;
        const double lat = settings.value(TargetLatKey).toDouble(&latRead);
        const double lon = settings.value(TargetLonKey).toDouble(&lonRead);
        // Both numbers must have been read and lie in range, or the program starts without a
        // target. The comparisons are false for NaN, so that is refused too.
        if (latRead && lonRead && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) {
            m_session.SetTarget(LatLon{lat, lon});
        }
    }
    // Registered after the stored target is taken in, so that restoring it does not write it
    // straight back.
    m_session.Listen(SessionModel::Change::Target, [this] { Store(); });

    mnuGoTo = form.NewMenuAction(tr("&Go to…"), QKeySequence(Qt::CTRL | Qt::Key_L), false);
    mnuClearTarget = form.NewMenuAction(tr("C&lear target"), Qt::Key_Escape, false);
    mnuBeamHeadings = form.NewMenuAction(tr("&Beam headings…"), QKeySequence(), false);
    mnuCountryFile = form.NewMenuAction(tr("Country file (cty.dat)…"), QKeySequence(), false);
    connect(mnuCountryFile, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(&m_form, tr("Country file for call signs"),
                                                          QString::fromStdString(WindowCtyPath()),
                                                          tr("Country files (*.dat);;All files (*)"));
        if (!path.isEmpty()) SetCtyPath(path);
    });
    connect(mnuGoTo, &QAction::triggered, this, [this] { ShowGoTo(); });
    connect(mnuBeamHeadings, &QAction::triggered, this, [this] { ShowBeamHeadings(); });
    connect(mnuClearTarget, &QAction::triggered, this, [this] { ClearTarget(); });
    form.previewMenuSections.Add([this](QMenu &menu) {
        mnuClearTarget->setEnabled(m_session.Target().has_value());
        menu.addActions({mnuGoTo, mnuClearTarget, mnuBeamHeadings, mnuCountryFile});
    });

    for (QWidget *map : {static_cast<QWidget *>(form.pctNormal), static_cast<QWidget *>(form.pctNew),
                         static_cast<QWidget *>(form.pctTwo)}) {
        // One filter serves all three maps; eventFilter() tells them apart by the watched object.
        map->installEventFilter(this);
    }
}

void TargetControls::SetTarget(LatLon target) { m_session.SetTarget(target); }

void TargetControls::ClearTarget() {
    if (m_session.Target()) m_session.SetTarget(std::nullopt);
}

// Run by the session's change listener. Clearing removes the coordinates as well as setting the
// flag to false, so no old position is left behind in the settings.
void TargetControls::Store() const {
    const std::optional<LatLon> &target = m_session.Target();
    QSettings settings;
    settings.setValue(TargetKey, target.has_value());
    if (target) {
        settings.setValue(TargetLatKey, target->lat);
        settings.setValue(TargetLonKey, target->lon);
    } else {
        settings.remove(TargetLatKey);
        settings.remove(TargetLonKey);
    }
}

void TargetControls::AddToRotated(const RotatedView &view, Overlay &overlay) const {
    if (const std::optional<LatLon> &target = m_session.Target()) AddTargetToRotated(view, *target, overlay);
}

void TargetControls::AddToRound(const RoundView &view, Overlay &overlay) const {
    if (const std::optional<LatLon> &target = m_session.Target()) AddTargetToRound(view, *target, overlay);
}

void TargetControls::DrawOnPlain() {
    const std::optional<LatLon> &target = m_session.Target();
    // The thumbnail can be without a size, and then there is nothing to draw on.
    if (!target || m_form.lThumbWidth < 1 || m_form.lThumbHeight < 1) return;
    Overlay overlay;
    overlay.width = m_form.lThumbWidth;
    overlay.height = m_form.lThumbHeight;
    AddTargetToPlain(TopPointOf(m_session.Top().Rotated()), *target, overlay);
    // The overlay is painted on a separate QImage, then the whole picture is put back. The paths
    // become part of the map's picture, so a second call without restoring the thumbnail would
    // draw over the first.
    QImage plain = m_form.pctNormal->Image();
    PaintOverlay(plain, overlay);
    m_form.pctNormal->PaintPicture(plain, plain.rect(), plain.rect());
}

QString TargetControls::Readout() const {
    const std::optional<LatLon> &target = m_session.Target();
    if (!target) return {};
    const Units units = m_session.Choices().units;
    const GreatCircle gc = Solve(TopPointOf(m_session.Top().Rotated()), *target);
    const auto distance = [units](double sigma) {
        return FixedText(ArcLength(sigma, units), 0, true, false) + " " + UnitName(units);
    };
    const auto bearing = [](double b) {
        // Rounding can reach a full turn, which is shown as zero: 359.7 becomes 360 and then "0°",
        // while 359.4 stays "359°".
        const double whole = std::nearbyint(b);
        return FixedText(whole >= 360 ? 0 : whole, 0, false, false) + "\u00B0";
    };
    const QString place = QString::fromStdString(DescribePoint(target->lat, target->lon));
    // There is no single bearing when the target is at the top point or opposite it. sigma is the
    // angle between them in radians, near 0 in the first case and near pi in the second, so
    // comparing with 1 separates them without regard to rounding.
    if (!gc.shortBearing) {
        return tr("Target %1 · %2")
            .arg(place, gc.sigma < 1 ? tr("at the top point") : tr("antipode: every bearing"));
    }
    // The two paths make up one full circle, so the long one is 2 pi less the short: a sigma of pi
    // / 2 gives a quarter of the circle and three quarters. longBearing is dereferenced on the
    // strength of the test of shortBearing above.
    return tr("Target %1 · %2 %3 · long %4 %5")
        .arg(place, QString::fromStdString(bearing(*gc.shortBearing)),
             QString::fromStdString(distance(gc.sigma)), QString::fromStdString(bearing(*gc.longBearing)),
             QString::fromStdString(distance(2 * ExactPi - gc.sigma)));
}

QString TargetControls::SetCtyPath(const QString &path) {
    // Must be stored before the book is asked for, because WindowPlaces() takes the path from the
    // settings and reloads when it differs from the last. The path stays stored even if the file
    // has a problem.
    QSettings().setValue(CtyPathKey, path);
    const std::string problem = WindowPlaces(m_form.atlasPath).CtyProblem();
    if (!problem.empty()) {
        QMessageBox::warning(&m_form, tr("Country file"), QString::fromStdString(problem));
    }
    return QString::fromStdString(problem);
}

void TargetControls::ShowBeamHeadings() {
    if (m_beams) {
        // A dialog that is already open may have been filled for an earlier top point, so it is
        // filled again before it is brought forward.
        m_beams->Fill();
        m_beams->raise();
        m_beams->activateWindow();
        return;
    }
    m_beams = new BeamDialog(m_form);
    m_beams->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close. Resetting the pointer makes the next call build a new
    // one and lets beamDialog() return nullptr.
    connect(m_beams, &QObject::destroyed, this, [this] { m_beams = nullptr; });
    m_beams->show();
}

void TargetControls::ShowGoTo() {
    if (m_goTo) {
        m_goTo->raise();
        m_goTo->activateWindow();
        return;
    }
    m_goTo = new GoToDialog(m_form);
    m_goTo->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_goTo, &QObject::destroyed, this, [this] { m_goTo = nullptr; });
    // Centred across the window and 180 pixels down from its top: in a window 1000 wide, x is
    // (1000 - 360) / 2 = 320. mapToGlobal() is needed because a dialog is placed in screen
    // coordinates.
    m_goTo->move(m_form.mapToGlobal(QPoint((m_form.width() - GoToWidth) / 2, 180)));
    // open() blocks the window but returns at once, so the focus can be set on the next line.
    m_goTo->open();
    m_goTo->txtPlace->setFocus();
}

bool TargetControls::eventFilter(QObject *watched, QEvent *event) {
    const bool plain = watched == m_form.pctNormal;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = mouse->position();
        if (mouse->button() == Qt::LeftButton && plain && (mouse->modifiers() & Qt::ControlModifier)) {
            // Ctrl+click: the target, not the top point.
            const PlainView view = m_form.PlainMap();
            // The plain view gives screen latitude, hence the minus sign. Positions are continuous
            // here, so the clamp lets in the far edge itself, the full width or height, which
            // WrapLongitude() then brings into range.
            SetTarget({-view.Latitude(std::clamp<double>(at.y(), 0, m_form.lThumbHeight)),
                       WrapLongitude(view.Longitude(std::clamp<double>(at.x(), 0, m_form.lThumbWidth)))});
            // The event ends here; passed on, the same click would also reach the map's own
            // handling.
            return true;
        }
        if (mouse->button() == Qt::LeftButton && !plain) {
            // Both copies of the strip show the unscrolled render.
            auto *strip = static_cast<QWidget *>(watched);
            const std::int32_t w = strip->width(), h = strip->height();
            // This map is read by whole pixels, so the last valid index is one less than the size:
            // in a strip 800 wide, an x of 800 is read as 799.
            const std::int32_t x = std::clamp(std::int32_t(at.x()), 0, w - 1);
            const std::int32_t y = std::clamp(std::int32_t(at.y()), 0, h - 1);
            const PixelReading p = ReadPixel(m_session.Top().Rotated(), x, y, w, h);
            // ReadPixel() works from the rotated top point and its latitude is used as it is,
            // without the change of sign the plain map needs.
            SetTarget({p.lat, WrapLongitude(p.lon)});
            return true;
        }
    } else if (event->type() == QEvent::Leave ||
               (event->type() == QEvent::MouseMove && m_form.lblReadout->text().isEmpty())) {
        // The window has cleared the groove: the pointer is off the maps.
        // The target's figures, and the moment of day and night when on.
        const QString idle = m_form.IdleReadout();
        if (!idle.isEmpty()) m_form.lblReadout->setText(idle);
    }
    // Clicks not taken above, such as right clicks and plain clicks on pctNormal, go on to the map
    // unchanged.
    return QObject::eventFilter(watched, event);
}

}  // namespace quillon
