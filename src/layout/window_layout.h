#pragma once

// Where the controls of the two windows lie, in pixels, origin at the top left
// of the window (pctNew and pctTwo: of pctFrame). The windows place their
// controls here, the artwork generator draws the backgrounds around them, and
// the artwork test checks the pictures against them.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "geometry/plain_view.h"

namespace quillon::layout {

// The main window, Form1.
inline constexpr QSize MainWindow{542, 680};
inline constexpr QRect PlainMap{21, 49, PlainMapWidth, PlainMapHeight};       // pctNormal
inline constexpr QRect PreviewFrame{21, 310, PlainMapWidth, PlainMapHeight};  // pctFrame
// The two copies of the rotated preview inside pctFrame, at heading Pi.
inline constexpr QRect PreviewNew{-PlainMapWidth / 2, 0, PlainMapWidth, PlainMapHeight};
inline constexpr QRect PreviewTwo{PlainMapWidth / 2, 0, PlainMapWidth, PlainMapHeight};
// pctSourceSmall, hidden, resized to the thumbnail at start-up.
inline constexpr QRect SourceSmall{472, 152, 184, 68};
inline constexpr QRect LatitudeBox{152, 584, 50, 16};   // txtLat
inline constexpr QRect LongitudeBox{152, 613, 50, 16};  // txtLon
inline constexpr QRect ProgressBar{18, 657, 506, 12};   // pctProgress
// The readout over the same groove, as wide and a pixel taller above and
// below, so that 12-pixel lettering (14 pixels from ascent to descent) is not
// clipped; its background is transparent, the groove shows through.
inline constexpr QRect Readout{18, 656, 506, 14};            // lblReadout
inline constexpr QRect CloseButton{512, 5, 20, 20};          // pctClose
inline constexpr QRect MinimizeButton{488, 5, 20, 20};       // pctMinimize
inline constexpr QRect Export1000Button{368, 574, 113, 33};  // pct1000
inline constexpr QRect Export1600Button{368, 614, 113, 33};  // pct1600
// The moment of day and night, in the title band left of the window buttons,
// shown only while day and night is on.
inline constexpr QRect MomentBar{180, 5, 300, 20};
// The dial's centre, the fixed end of the needle.
inline constexpr QPoint DialCentre{276, 610};

// The large-image window, FormLarge.
inline constexpr QSize LargeWindow{1042, 580};
inline constexpr QRect LargePreview{21, 57, 1000, 500};    // pctPreview
inline constexpr QRect LargeCloseButton{1013, 5, 20, 20};  // pctClose
inline constexpr QRect SaveButton{28, 64, 113, 33};        // pctSave
inline constexpr QRect RoundButton{147, 64, 113, 33};      // pctRound, right of pctSave

}  // namespace quillon::layout
