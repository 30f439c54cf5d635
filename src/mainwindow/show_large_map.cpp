// The main window's export: Form1::ShowLargeMap loads the large-image window
// (src/export), which knows nothing of the main window, and renders into it.
#include <QFileInfo>
#include <QRect>

#include "export/form_large.h"
#include "export/page_print.h"
#include "layout/label_cover.h"
#include "mainwindow/form1.h"
#include "mapdata/bundled_maps.h"
#include "overlay/readout.h"
#include "overlay/round_overlay.h"
#include "overlay/sun_symbol.h"
#include "overlay/terminator_overlay.h"
#include "paint/image_target.h"
#include "paint/overlay_painter.h"
#include "render/render_round.h"

namespace quillon {

void Form1::ShowLargeMap(std::int32_t width, std::int32_t height) {
    // 1. A newly loaded window (the constructor runs its load step), owned
    //    by this one, with Picture1 the size of the export.
    FormLarge formLarge(this, imgButtons);
    formLarge.Picture1->resize(width, height);

    // 2. The full-size render, turned by the heading; the busy pointer and
    //    the progress bar show on this window.
    const double dHeading = session.dHeading();
    RenderMap(formLarge.Picture1, false, dHeading);
    const RotatedView view = session.Top().Rotated(dHeading);

    // The layers that are on, over the render: what is shown is what is
    // saved. With every layer off Picture1 stays exactly the render.
    Overlay layers = Layers(view, width, height);
    PlaceLabels(layers, PaintedLabels(), {layout::ExportButtonCover(width, height)});
    if (!layers.Empty()) {
        QImage withLayers = formLarge.Picture1->Image();
        PaintOverlay(withLayers, layers);
        formLarge.Picture1->PaintPicture(withLayers, withLayers.rect(), withLayers.rect());
    }
    // With day and night on, the title band tells the moment the export
    // was shaded for while the pointer is off the map, as the groove does.
    // Around the station, the band names it first.
    const std::optional<double> sun = session.NightMoment();
    QString idle = sun ? NightReadout(*sun) : QString();
    const QString station = StationLocator(session);
    if (!station.isEmpty()) {
        const QString name = tr("Station %1").arg(station);
        idle = idle.isEmpty() ? name : name + QStringLiteral(" \u00B7 ") + idle;
    }
    if (!idle.isEmpty()) formLarge.SetIdleReadout(idle);
    const Units units = session.Choices().units;
    formLarge.describe = [this, view, width, height](int x, int y) {
        return QString::fromStdString(RotatedReadout(view, x, y, width, height));
    };

    // The round map, drawn when first asked for: a disc as high as the
    // export, around the same top point as given, north up, or with "Turn
    // with the dial" turned by the same heading (straight up then shows the
    // direction of the rectangle's middle column).
    const RoundView round = session.Top().Round(RoundHeading());
    // The grid of the rectangle and the moment of its terminator, kept: day
    // and night may move on meanwhile.
    std::shared_ptr<const WorldGrid> night = m_nightGrid;
    const std::optional<double> terminator = TerminatorMoment();
    formLarge.makeRound = [this, night, round, height, terminator, sun] {
        return RoundLargeMap(night ? *night : worldGrid, round, height, terminator, sun);
    };
    formLarge.describeRound = [round, height, units](int x, int y) {
        // Each pixel of the disc shows one pixel of an 8N × 2N rotated map.
        RoundPixel pixel{};
        if (!RoundView::PixelOf(x, y, height, pixel)) return QString();
        return QString::fromStdString(DescribePixel(round.Rotated(), pixel.step, pixel.ring,
                                                    RoundView::DirectionCount(height),
                                                    RoundView::RingCount(height), units));
    };

    // Print… and Save PDF… of the map shown, with what the page tells of it.
    const WindowChoices &choices = session.Choices();
    WindowPageSubject page;
    page.latDeg = -session.Top().LatitudeDegrees();
    page.lonDeg = session.Top().LongitudeDegrees();
    page.units = units;
    const BundledMap *bundled =
        choices.map.isEmpty() ? &DefaultBundledMap() : FindBundledMap(choices.map.toStdString());
    page.mapCredit = choices.imageFile || !bundled ? QFileInfo(choices.map).fileName()
                                                   : QString::fromUtf8(bundled->source);
    page.atlasUsed = choices.Overlay().coast || choices.Overlay().borders;
    AddPageActions(formLarge, page);

    // 3. The preview: pixel for pixel at 1000 × 500, smoothly reduced for a
    //    larger export (five eighths at 1600 × 800).
    const QRect whole(0, 0, width, height);
    const QRect preview(0, 0, 1000, 500);
    formLarge.pctPreview->PaintPicture(formLarge.Picture1->Image(), preview, whole,
                                       whole.size() != preview.size());

    // 4. Modal over this window until its close button closes it; leaving
    //    this scope unloads it, so the next export loads a new one.
    formLarge.ShowModal();
}

QImage Form1::RoundLargeMap(const WorldGrid &grid, const RoundView &view, std::int32_t n,
                            std::optional<double> terminator, std::optional<double> sun) {
    setCursor(Qt::WaitCursor);
    QImage disc(n, n, QImage::Format_RGBA8888);
    if (disc.isNull()) {
        unsetCursor();
        return disc;
    }
    // The map image format's pixels with the alpha byte kept: 0 outside.
    disc.reinterpretAsFormat(MapImageFormat);
    RenderRound(grid, view, ImageTarget(disc), 0);
    disc.reinterpretAsFormat(QImage::Format_RGBA8888);

    const OverlayOptions options = session.Choices().Overlay();
    Overlay layers;
    if (options.Any()) layers = BuildRoundOverlay(view, n, options, LayerAtlas(options));
    layers.width = layers.height = n;
    AddLayerNames(RoundProjection(view, n), options, layers);
    if (terminator) AddTerminatorToRound(view, SubsolarPointAt(*terminator), layers);
    targetControls->AddToRound(view, layers);
    if (sun) AddSunToRound(view, SubsolarPointAt(*sun), layers);
    PlaceLabels(layers, PaintedLabels(), DiscPlacer(layout::ExportButtonCover(n, n, true)));
    if (!layers.Empty()) {
        // Painted with the alpha channel, so that the outside stays clear.
        disc = disc.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        PaintOverlay(disc, layers);
        disc = disc.convertToFormat(QImage::Format_RGBA8888);
    }
    unsetCursor();
    return disc;
}

}  // namespace quillon
