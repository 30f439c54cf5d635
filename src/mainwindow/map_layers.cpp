// The main window's layers and readout: the overlay drawn over the rotated
// preview, and the line in the bottom groove that says what lies under the
// pointer.
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include "geometry/rotated_view.h"
#include "layout/label_cover.h"
#include "mainwindow/form1.h"
#include "mainwindow/target_controls.h"
#include "overlay/readout.h"
#include "overlay/sun_symbol.h"
#include "overlay/terminator_overlay.h"
#include "paint/overlay_painter.h"
#include "paths/install_paths.h"
#include "places/cty.h"
#include "places/gazetteer.h"

namespace quillon {

Overlay Form1::Layers(const RotatedView &view, std::int32_t width, std::int32_t height) {
    const OverlayOptions options = session.Choices().Overlay();
    Overlay overlay;  // the sun, the terminator and the target alone, or nothing
    if (options.Any()) overlay = BuildOverlay(view, width, height, options, LayerAtlas(options));
    overlay.width = width;
    overlay.height = height;
    AddLayerNames(RotatedProjection(view, width, height), options, overlay);
    if (const std::optional<double> moment = TerminatorMoment()) {
        AddTerminatorToRotated(view, SubsolarPointAt(*moment), overlay);
    }
    targetControls->AddToRotated(view, overlay);
    if (const std::optional<double> moment = session.NightMoment()) {
        AddSunToRotated(view, SubsolarPointAt(*moment), overlay);
    }
    return overlay;
}

const Atlas *Form1::LayerAtlas(const OverlayOptions &options) {
    if (!options.coast && !options.borders) return nullptr;
    if (!m_atlasRead) {
        m_atlasRead = true;
        m_atlasError = LoadAtlas(atlasPath, m_atlas);
    }
    if (m_atlasError.empty()) return &m_atlas;
    ShowNotice(QString::fromStdString(m_atlasError));
    return nullptr;
}

const NameSources &Form1::LayerNames(const OverlayOptions &options) {
    const int choice = (options.names ? 1 : 0) | (options.cities ? 2 : 0) | (options.prefixes ? 4 : 0);
    if (m_namesRead != choice) {
        m_namesRead = choice;
        Atlas atlas;
        if (options.names) LoadAtlas(atlasPath, atlas);
        std::vector<City> cities;
        if (options.cities) {
            std::string text;
            if (ReadSmallFile(DefaultCityPath(), MaxCityBytes, text).empty()) ReadCities(text, cities);
        }
        CtyFile cty;
        if (options.prefixes) LoadCty(WindowCtyPath(), cty);
        m_names = PrepareNameSources(options.names ? &atlas : nullptr, options.cities ? &cities : nullptr,
                                     options.prefixes ? &cty : nullptr);
    }
    return m_names;
}

void Form1::AddLayerNames(const MapProjection &map, const OverlayOptions &options, Overlay &overlay) {
    if (options.AnyNames()) AddNameLayers(map, options, LayerNames(options), overlay);
}

void Form1::ShowPreview() {
    // Drawn on the unscrolled render, so the layers slide with the strip.
    QImage shown = m_previewRender;
    const RotatedView view = session.Top().Rotated();
    Overlay layers = Layers(view, shown.width(), shown.height());
    // The strip wraps, and the frame cuts it where the heading scrolls it.
    PlaceLabels(layers, PaintedLabels(),
                layout::PreviewCover(PlainMap().StripScroll(session.dHeading()), shown.height()));
    PaintOverlay(shown, layers);
    pctNew->PaintPicture(shown, shown.rect(), shown.rect());
    pctTwo->SetPicture(shown);
}

void Form1::ShowNotice(const QString &text) { lblReadout->setText(text); }

QString Form1::PlainReadout(float x, float y) const {
    const PlainView view = PlainMap();
    // The point a click there would choose: geographic latitude, north up.
    const double lat = -view.Latitude(std::clamp<double>(y, 0, lThumbHeight - 1));
    const double lon = view.Longitude(std::clamp<double>(x, 0, lThumbWidth - 1));
    return QString::fromStdString(DescribePoint(lat, lon));
}

QString Form1::PreviewReadout(float x, float y) const {
    // Both copies of the strip show the unscrolled render, so a pixel of
    // either is that pixel of the map as rendered, longitude offset 0.
    const std::int32_t w = pctNew->width();
    const std::int32_t h = pctNew->height();
    const std::int32_t px = std::clamp(std::int32_t(x), 0, w - 1);
    const std::int32_t py = std::clamp(std::int32_t(y), 0, h - 1);
    return QString::fromStdString(RotatedReadout(session.Top().Rotated(), px, py, w, h));
}

std::string Form1::RotatedReadout(const RotatedView &view, std::int32_t x, std::int32_t y, std::int32_t sw,
                                  std::int32_t sh) const {
    std::string text = DescribePixel(view, x, y, sw, sh, session.Choices().units);
    if (session.Top().GivenLatitude() < view.topLat) text += " \u00B7 " + RaisedTopNote();
    return text;
}

bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Enter && iMouseMode != forms::MouseDialDrag) ShowHeadingNumber(false);
    if (watched != pctNormal && watched != pctNew && watched != pctTwo) {
        return SkinnedForm::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        const bool plain = watched == pctNormal;
        const QRectF inside(static_cast<QWidget *>(watched)->rect());
        // While a press holds the capture the pointer may be off the map.
        if (!inside.contains(at)) {
            lblReadout->clear();
        } else {
            lblReadout->setText(plain ? PlainReadout(float(at.x()), float(at.y()))
                                      : PreviewReadout(float(at.x()), float(at.y())));
        }
    } else if (event->type() == QEvent::Leave) {
        // Off the map, the idle pages start again at the first.
        m_idlePage = 0;
        lblReadout->clear();
    }
    return SkinnedForm::eventFilter(watched, event);
}

}  // namespace quillon
