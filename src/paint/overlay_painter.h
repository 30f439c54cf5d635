#pragma once

// Paints an overlay (overlay/overlay.h) with QPainter: antialiased lines and
// labels, each with a thin halo of the opposite shade, so that they read on
// dark sea and light land alike.

#include <QPainter>

#include "overlay/overlay.h"

namespace quillon {

// Paints overlay onto painter's device, whose row 0 is row bandTop of the
// map the overlay was built for: a whole map with bandTop 0, or a horizontal
// band of it. Painting a map band by band gives exactly the picture painted
// whole (every line and label is drawn into every band it touches, at whole-
// pixel offsets). The painter's state is saved and restored.
void PaintOverlay(QPainter &painter, const Overlay &overlay, int bandTop = 0);

// Paints overlay over image (a map image of the overlay's size, or a band of
// it starting at row bandTop). Does nothing for an empty overlay, so that the
// pixels stay exactly as they are.
void PaintOverlay(QImage &image, const Overlay &overlay, int bandTop = 0);

}  // namespace quillon
