#pragma once

// Form1: Quillon's main window.
//
// A borderless 542 × 680 window painted by its artwork: the plain map
// (pctNormal) on which a click chooses the top point, the rotated preview
// strip (pctFrame holding pctNew and pctTwo side by side), the two coordinate
// boxes, the heading dial (Line1 … Line3 over the dial face), the export
// buttons and the title band with its close and minimize buttons.
//
// What the window shows (the top point, the heading, the target, the
// choices, the moment of day and night) lies in its SessionModel, session:
// the feature parts of the window read and change it there and follow its
// changes, and do not reach into each other. The window itself keeps the
// world grid, the mouse mode and the typing pause depth. Closing it ends the
// program.
//
// The window is one class whose feature parts are defined in files of their
// own, each section below naming its file: form1.cpp (start-up, the top
// point, the boxes, the dial), map_layers.cpp (the layers and the readout),
// day_night.cpp, map_choice.cpp and show_large_map.cpp (the export). The
// target with "Go to…" (target_controls.h) and the station (station.h) are
// classes of their own, which work through the model.
//
// Notation: screen latitude is -90° at the north pole and +90° at the south
// pole (the negated geographic latitude that txtLat shows); dTopLat, dTopLon
// and dHeading (the model's) are radians; the heading counts
// counter-clockwise from straight up.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/picture_box.h"
#include "forms/skinned_form.h"
#include "forms/sprite_button.h"
#include "forms/text_box.h"
#include "geometry/map_projection.h"
#include "geometry/plain_view.h"
#include "geometry/round_view.h"
#include "mainwindow/menu_sections.h"
#include "mainwindow/session_model.h"
#include "mainwindow/station.h"
#include "mainwindow/target_controls.h"
#include "mainwindow/window_choices.h"
#include "mapdata/bundled_maps.h"
#include "mapdata/world_grid.h"
#include "overlay/atlas.h"
#include "overlay/name_layers.h"
#include "overlay/overlay.h"
#include "paths/install_paths.h"

class QAction;
class QActionGroup;
class QLabel;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMessageBox;
class QSplashScreen;
class QThread;
class QTimer;

namespace quillon {

class MomentBar;

class Form1 : public forms::SkinnedForm {
    Q_DECLARE_TR_FUNCTIONS(Form1)

public:
    // A monotonic clock in milliseconds; the typing pause is measured on it.
    using Clock = std::function<std::int64_t()>;

    // The window and its controls, not yet loaded. The program passes
    // nothing: the grid is DefaultGridPath() and the clock the system's
    // monotonic clock. Tests pass their own grid file and clock.
    explicit Form1(std::string gridPath = DefaultGridPath(), Clock clock = {});
    ~Form1() override;

    // The start-up sequence: shows the splash window, resets the state,
    // paints the sprite buttons, reads the grid, draws the thumbnail and sets
    // the first top point (the north pole, longitude 0), then closes the
    // splash. The caller shows the window afterwards.
    //
    // When the data file cannot be used, returns its one-line error with the
    // splash still showing and the window not ready; the program then reports
    // it and ends. A missing file is no error: the maps are black.
    GridError Load();

    // What the window shows; see the header comment. Made before the
    // controls, listened to once they stand.
    SessionModel session;

    // Sets the top point to screen latitude lat and longitude lon, degrees,
    // taken as they come (no range test), in session; the window then
    // restores the plain map, rewrites both boxes (one decimal, ties to
    // even), renders the preview and draws the overlay (ShowTopPoint).
    void SetTopPoint(double lat, double lon);

    // Brings the marks that depend on the top point or the heading up to
    // date: the marker circle on the plain map, the dial needle and arrow
    // head, and the preview strip scrolled by the heading (wrapping around).
    void DrawOverlay();

    // Renders the rotated map of the current top point into target (its size
    // is the map's size) with the busy pointer and the progress bar showing.
    // In preview mode pctTwo is emptied first and given a copy of the result
    // at the end. lonOffset (radians) turns every column. The map is drawn
    // for the top point's raised latitude (dTopLat: TopPoint raised it to
    // the northern limit of -88° when it lay further north).
    void RenderMap(forms::PictureBox *target, bool preview, double lonOffset);

    // Exports the rotated map at width × height pixels: loads a new
    // large-image window, renders into its hidden full-size picture with the
    // heading as longitude offset, puts a 1000 × 500 preview on it and shows
    // it modally over this window. Returns once that window has been closed.
    void ShowLargeMap(std::int32_t width, std::int32_t height);

    // The top latitude box's (and the top longitude box's) change handler:
    // once half a second has passed without further edits, checks both boxes
    // and either colours them invalid or sets the typed top point. Of a run
    // of edits less than half a second apart, only the first one's handler
    // waits and checks; the others return at once.
    void txtLat_Change();
    void txtLon_Change() { txtLat_Change(); }

    // Handles every other event until half a second has passed since the
    // latest edit, sleeping in the event loop meanwhile. At most one wait
    // runs at a time: called while one runs (an edit during the pause), it
    // only moves that wait's end to half a second from now and returns false
    // at once. Returns true when the running wait ends, false once the
    // window has been closed.
    bool WaitForQuiet();

    // Controls, as laid out by the constructor.
    forms::PictureBox *pctNormal;       // plain map, marker; cross-hair pointer
    forms::PictureBox *pctFrame;        // clips the preview strip
    forms::PictureBox *pctNew;          // rotated preview, render target
    forms::PictureBox *pctTwo;          // its copy, right of pctNew
    forms::PictureBox *pctSourceSmall;  // hidden clean thumbnail
    forms::TextBox *txtLat;             // top latitude, geographic (north positive)
    forms::TextBox *txtLon;             // top longitude, east positive
    forms::PictureBox *pctProgress;     // progress bar, shown during a render
    forms::SpriteSheet imgButtons;      // close and minimize cells
    forms::SpriteSheet imgButtons2;     // export button cells
    forms::SpriteButton *pctClose;
    forms::SpriteButton *pctMinimize;
    forms::SpriteButton *pct1000;
    forms::SpriteButton *pct1600;
    // The dial's square, for screen readers and the dial's tooltip: it
    // paints nothing and takes no mouse events (the window turns the dial).
    QWidget *dialArea;
    forms::LineShape *Line1;  // needle, from the dial centre
    forms::LineShape *Line2;  // arrow head strokes
    forms::LineShape *Line3;

    // The context menu of the rotated preview (its right button), filled
    // from previewMenuSections each time it opens. The window's own sections
    // are the layers, the units and the maps; others are added with
    // previewMenuSections.Add in the constructor, each with its actions
    // added to this window (QWidget::addAction) so that their shortcuts work
    // while the menu is closed. Shortcuts taken: R, B, G, C, O (layers),
    // K, M, N (units), D, T (day and night, terminator), Ctrl+Left,
    // Ctrl+Right, Ctrl+Shift+Left, Ctrl+Shift+Right, Ctrl+N (the moment),
    // Ctrl+1 … Ctrl+9 (bundled maps), Ctrl+O (own image).
    MenuSections previewMenuSections;
    QMenu *mnuPreview;
    // Opens the preview's menu at globalPos (screen pixels), without waiting.
    void ShowPreviewMenu(QPoint globalPos);

    // Layer toggles and units, checkable; triggering one changes the
    // session's choices, which are stored and the maps redrawn. Defined in
    // form1.cpp. mnuLayers holds a toggle for each of LayerSwitches(), in
    // its order; each is named too.
    std::vector<QAction *> mnuLayers;
    // The toggle of the layer switch on, or nullptr.
    QAction *LayerAction(bool WindowChoices::*on) const;
    QAction *mnuRings;
    QAction *mnuBearings;
    QAction *mnuGraticule;
    QAction *mnuCoast;
    QAction *mnuBorders;
    QAction *mnuNames;
    QAction *mnuCities;
    QAction *mnuPrefixes;
    QAction *mnuGrid;
    QAction *mnuKilometres;
    QAction *mnuMiles;
    QAction *mnuNauticalMiles;

    // The target, its paths and readout, and "Go to…" (target_controls.h).
    TargetControls *targetControls = nullptr;

    // The readout in the bottom groove, under the progress bar: what lies
    // under the pointer while it is over a map, or a one-line notice.
    QLabel *lblReadout;
    // The heading as a number beside the dial ("37°"), shown while the dial
    // is dragged and while the pointer rests on it.
    QLabel *lblHeading;
    // Shows text in the readout groove until the pointer next moves over a
    // map or leaves one.
    void ShowNotice(const QString &text);

    // ---- The map choice (map_choice.cpp).
    // The maps. The bundled maps' grid files lie beside the grid file the
    // window was made with (the data folder), which is the default map's.
    std::string MapPath(const BundledMap &map) const;
    // Loads a bundled map, or an image file of the user's own (path), off
    // the user-interface thread with the progress bar running; returns at
    // once. Once loaded it replaces the grid of the plain map and of every
    // render, the maps are redrawn for the same top point and the choice is
    // stored. A map that cannot be used is named in a message box (shown by
    // showMessage) and the current map stays. Of loads started one after
    // another only the last one counts.
    void ChooseBundledMap(const BundledMap &map);
    void ChooseMapImage(const QString &path);
    // Whether a chosen map is still being loaded.
    bool MapLoading() const { return m_loadsRunning > 0; }
    // Asks for an image file to open as the map; "" when cancelled. A file
    // dialog unless replaced (tests do).
    std::function<QString()> askMapImage;
    // How a message box of this window is shown: exec() unless replaced.
    std::function<int(QMessageBox &)> showMessage;

    QAction *mnuOpenMap;             // "Open map image…"
    std::vector<QAction *> mnuMaps;  // one per bundled map, in BundledMaps() order

    // The coastlines and borders, read from this file the first time a
    // layer needs them: world-atlas.dat beside the grid file.
    std::string atlasPath;

    // ---- The layers and the readout (map_layers.cpp).
    // The layers that are on, for an SW × SH rotated map of view (its
    // raised top latitude); empty when every layer is off. A missing or
    // damaged atlas leaves out the coasts and borders and puts its message
    // in the readout groove.
    Overlay Layers(const RotatedView &view, std::int32_t width, std::int32_t height);

    // ---- Day and night (day_night.cpp).
    // Day and night ("Day and night" in the preview's menu, key D, kept
    // with the other choices): while mnuNight is checked the plain map, the
    // preview and the exports are drawn from the grid shaded for the moment
    // of wallClock taken down to its whole minute, with the city lights
    // (city-lights.dat beside the grid file; without it the night is only
    // dark), and nightTimer brings them to the clock's next minute once a
    // minute. The readout groove tells the moment used while the pointer is
    // off the maps. Unchecked, every map is the grid's own, as always.
    using WallClock = std::function<double()>;  // POSIX seconds, UTC
    WallClock wallClock;
    QAction *mnuNight;
    QTimer *nightTimer;
    // The moment the maps are shaded for (POSIX seconds, a whole minute);
    // none while day and night is off.
    std::optional<double> NightMoment() const { return session.NightMoment(); }
    // The grid the maps are drawn from: the shaded one while day and night
    // is on, worldGrid otherwise.
    const WorldGrid &ShownGrid() const { return m_nightGrid ? *m_nightGrid : worldGrid; }
    // Turns day and night on or off, stores the choice and redraws the maps.
    void SetNight(bool on);
    // nightTimer's tick: takes the clock's minute and, when it differs from
    // the one shown, shades and redraws the maps for it; then waits for the
    // next minute. With a chosen moment it only brings the groove's "… from
    // now" up to date.
    void FollowClock();
    // What the groove shows while the pointer is off the maps: the target's
    // figures, the moment of the shading, both, or "". With day and night on
    // the groove turns every idlePageTimer tick (4 s) to the next of its
    // pages: that line, then sunrise, sunset and civil twilight at the top
    // point (or the station) and at the target for the shown moment's day
    // (IdleSunLines), and back; a notice shown meanwhile stays until the
    // pointer comes to a map.
    QString IdleReadout() const;
    // Shows IdleReadout in the groove unless the pointer is over a map.
    void RefreshIdleReadout();
    // "Station: Sunrise 07:58, sunset 15:51, dawn 07:18, dusk 16:31 UTC",
    // "Top point: …", "Target: …" (dawn and dusk civil): one line for each
    // place, empty while day and night is off.
    QStringList IdleSunLines() const;
    QTimer *idlePageTimer;
    // idlePageTimer's tick: the groove's next idle page, unless the pointer
    // is on a map or the groove shows something else (a notice).
    void TurnIdlePage();
    // "Day and night at 2026-12-16 09:47 UTC" for a moment (POSIX seconds)
    // of the clock; for a chosen one, how far it lies from the clock's
    // minute: "Day and night at 2026-12-17 10:47 UTC, 1 day 1 hour from now".
    QString NightReadout(double moment) const;

    // The moment of day and night (while it is on): the clock's minute, as
    // above, or a moment chosen in momentBar (the title band) or with the
    // keys of the preview's menu, which the maps keep until Now.
    MomentBar *momentBar;
    QAction *mnuHourBack;  // Ctrl+Left
    QAction *mnuHourOn;    // Ctrl+Right
    QAction *mnuDayBack;   // Ctrl+Shift+Left
    QAction *mnuDayOn;     // Ctrl+Shift+Right
    QAction *mnuNow;       // Ctrl+N
    // Whether the maps follow the clock (not a chosen moment).
    bool FollowingClock() const { return session.FollowingClock(); }
    // Shows the moment seconds from the one shown, taken down to its whole
    // minute; the clock no longer moves it.
    void StepMoment(double seconds);
    // Shows moment t (POSIX seconds), taken down to its whole minute.
    void ChooseMoment(double t);
    // Follows the clock again.
    void FollowNow();

    // The terminator ("Terminator" beside "Day and night" in the menu, key
    // T, kept with the other choices, off at first): while day and night is
    // on, the line between day and night for the moment of the shading is
    // drawn on the plain map, the preview and the exports, under the target.
    // Greyed while day and night is off; unchecked, every map is as before.
    QAction *mnuTerminator;
    // Turns the terminator on or off, stores the choice and redraws the maps.
    void SetTerminator(bool on);
    // The moment the terminator is drawn for: the shading's while both are
    // on, none otherwise.
    std::optional<double> TerminatorMoment() const { return session.TerminatorMoment(); }

    // ---- The export (show_large_map.cpp).
    // The round map of the large-image window: the N × N disc of view (its
    // raised top latitude) drawn by the core's round renderer, transparent
    // outside (Format_RGBA8888, 0), with the layers that are on and the
    // target painted over it, their antialiased edges outside the disc partly
    // transparent.
    // terminator, when given, is the moment whose terminator is drawn too;
    // sun, the moment whose sun symbol is drawn over everything.
    QImage RoundLargeMap(const WorldGrid &grid, const RoundView &view, std::int32_t n,
                         std::optional<double> terminator = {}, std::optional<double> sun = {});

    // State.
    std::int32_t iWaitDepth = 0;  // running WaitForQuiet calls: 0 or 1
    bool bUpdating = false;       // set while SetTopPoint writes the boxes
    std::int32_t lThumbWidth = 0;
    std::int32_t lThumbHeight = 0;

    // The station and the round map's turn (station.h).
    StationControls *stationControls = nullptr;
    // The heading the export window's round map is turned by.
    double RoundHeading() const { return session.RoundHeading(); }

    WorldGrid worldGrid;

    // DescribePixel of the rotated map (view, SW × SH) for the readouts,
    // saying "drawn from 88.0° N" when the top point was raised for it.
    // Defined in map_layers.cpp.
    std::string RotatedReadout(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t sw,
                               std::int32_t sh) const;

    // The plain map's pixels and the globe: lThumbWidth × lThumbHeight.
    PlainView PlainMap() const noexcept { return PlainView(lThumbWidth, lThumbHeight); }

    // A menu action of this window (text, shortcut key, checkable or not),
    // added to the window so that its key works while the menu is closed.
    QAction *NewMenuAction(const QString &text, const QKeySequence &key, bool checkable);

protected:
    void FormMouseDown(std::int16_t button, float x, float y) override;
    void FormMouseMove(std::int16_t button, float x, float y) override;
    void FormMouseUp(std::int16_t button, float x, float y) override;
    // A double-click on the dial turns it to north up (heading 0).
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // With the dial last pressed, Left and Right turn it by 1° (with Shift
    // 10°) counter-clockwise and clockwise.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Shows the dial's tooltip while the pointer rests on the dial.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pctNormal_MouseDown(std::int16_t button, float x, float y);
    void TextBox_GotFocus(forms::TextBox *box);
    void SetBoxColors(forms::ColorRef back, forms::ColorRef fore);
    // Gives every control its tooltip, accessible name and description.
    void DescribeControls();
    bool m_dialFocused = false;  // the dial was pressed last: the arrow keys turn it
    static bool InDial(float x, float y);
    void ShowHeadingNumber(bool show);
    // Sets the heading, degrees, taken into the dial's range (-270°, 90°].
    void SetHeadingDegrees(double degrees);
    void DialPress(std::int16_t button, float x, float y);
    void DialMove(std::int16_t button, float x, float y);
    void AddLayerAndUnitSections();
    // Takes the checked states of the menu's actions into the session's
    // choices.
    void ChoicesChanged();
    // Follows the session: what the window redraws for each change.
    void ListenToSession();
    // The top point's change: restores the plain map from the thumbnail,
    // rewrites both boxes, renders the preview and draws the overlay.
    void ShowTopPoint();
    // The target's change: the plain map and the preview drawn again with
    // it, the groove's idle text brought up to date.
    void ShowTarget();
    // Puts the last preview render, with the layers that are on drawn over
    // it, into pctNew and pctTwo.
    void ShowPreview();
    void SyncMenuChecks();

    void AddMapSection();
    // Reads the stored map choice into worldGrid at start-up, or the
    // default map when there is none or it cannot be used (then with a
    // notice, and the default stored). The default map's error is returned.
    GridError LoadChosenMap();
    // Runs load on a thread of its own; once it has loaded, chosen puts the
    // map into the session's choices and the grid is shown, on this thread.
    void StartMapLoad(std::function<GridError(WorldGrid &, std::atomic<double> &)> load,
                      std::function<void(WindowChoices &)> chosen);
    void MapLoaded(WorldGrid &grid);
    void TickLoadProgress();
    // Redraws the plain map and the preview from worldGrid for the same top
    // point.
    void RedrawMaps();
    void ShowMessageBox(const QString &text);
    // The atlas when options draw coasts or borders and it can be read
    // (read once), else nullptr; its problem goes to the readout groove.
    const Atlas *LayerAtlas(const OverlayOptions &options);
    // What the name layers of options draw: the atlas's countries, the
    // bundled cities, cty.dat's prefixes, read once for each choice of them.
    const NameSources &LayerNames(const OverlayOptions &options);
    // The name layers of options over map, added to overlay.
    void AddLayerNames(const MapProjection &map, const OverlayOptions &options, Overlay &overlay);

    // The readout for the pointer at (x, y) of pctNormal or of the strip.
    QString PlainReadout(float x, float y) const;
    QString PreviewReadout(float x, float y) const;

    QImage m_previewRender;  // the preview as rendered, no layers

    void AddNightSection();
    // Shades worldGrid for the session's moment into m_nightGrid.
    void ShadeMaps();
    // Draws the plain map of the shown grid into pctSourceSmall, with the
    // terminator when it is on.
    void DrawShownThumbnail();
    // Whether the preview has anything drawn over its render.
    bool PreviewHasLayers() const;
    // The clock's moment down to its whole minute.
    double ClockMinute() const;
    // Starts nightTimer for the clock's next minute.
    void ArmNightTimer();
    // Shades and redraws the maps for moment, shows it in the bar and the
    // groove; chosen is the moment chosen by the user, none while following
    // the clock.
    void ShowNightMoment(double moment, std::optional<double> chosen);
    void AddMomentActions();
    // Shows or hides the moment's bar, keys and the groove's idle pages.
    void ShowMomentControls(bool on);
    int m_idlePage = 0;           // the groove's page while idle (IdleReadout)
    mutable QString m_idleShown;  // the idle text the groove was last given
    // The groove's first idle page: the target's figures and the moment.
    QString IdleFirstPage() const;
    std::shared_ptr<const WorldGrid> m_nightGrid;  // kept by an export that uses it
    WorldGrid m_lights;
    bool m_lightsRead = false;
    std::int64_t m_loadGeneration = 0;  // of the latest map load started
    int m_loadsRunning = 0;
    std::vector<QThread *> m_loadThreads;
    std::shared_ptr<std::atomic<double>> m_loadProgress;  // 0 … 1, or < 0: unknown
    QTimer *m_loadTicker;
    int m_loadTicks = 0;
    QActionGroup *m_mapGroup;
    QAction *m_ownImage;  // shows the user's own image as the chosen map
    Atlas m_atlas;
    NameSources m_names;
    int m_namesRead = -1;      // the choice of name layers m_names holds, -1 none
    bool m_atlasRead = false;  // tried once, whether it worked or not
    std::string m_atlasError;
    QActionGroup *m_unitGroup;

    std::string m_gridPath;
    QElapsedTimer m_monotonic;
    Clock m_clock;
    std::int64_t m_lastEdit = 0;  // clock time of the latest WaitForQuiet call
    std::unique_ptr<QSplashScreen> m_splash;
    bool m_closed = false;
};

// The message box of a grid the program cannot start with (error names the
// file and the fault), its text shown as it is, never read as markup; show
// shows it (QMessageBox::exec in the program, which has no window yet).
// Returns what show returns.
int ShowStartFailure(const GridError &error, const std::function<int(QMessageBox &)> &show);

}  // namespace quillon
