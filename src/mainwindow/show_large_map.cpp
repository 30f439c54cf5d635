// The main window's export: Form1::ShowLargeMap loads the large-image window
// (src/export), which knows nothing of the main window, and renders into it.
#include <QRect>

#include "export/form_large.h"
#include "mainwindow/form1.h"
#include "overlay/readout.h"
#include "paint/overlay_painter.h"

namespace quillon {

void Form1::ShowLargeMap(std::int32_t width, std::int32_t height) {
    // 1. A newly loaded window (the constructor runs its load step), owned
    //    by this one, with Picture1 the size of the export.
    FormLarge formLarge(this, imgButtons);
    formLarge.Picture1->resize(width, height);

    // 2. The full-size render, turned by the heading; the busy pointer and
    //    the progress bar show on this window.
    RenderMap(formLarge.Picture1, false, dHeading);
    const RotatedView view{dTopLat, dTopLon, dHeading};

    // The layers that are on, over the render: what is shown is what is
    // saved. With every layer off Picture1 stays exactly the render.
    const Overlay layers = Layers(view, width, height);
    if (!layers.Empty()) {
        QImage withLayers = formLarge.Picture1->Image();
        PaintOverlay(withLayers, layers);
        formLarge.Picture1->PaintPicture(withLayers, withLayers.rect(), withLayers.rect());
    }
    const Units units = choices.units;
    formLarge.describe = [view, width, height, units](int x, int y) {
        return QString::fromStdString(DescribePixel(view, x, y, width, height, units));
    };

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

}  // namespace quillon
