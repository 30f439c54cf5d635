#pragma once

// The round map and the night side on the command line: the disc's size, the
// moment of --night, and writing a picture whose background is transparent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "cli/overlay_cli.h"
#include "geometry/round_view.h"

namespace quillon::cli {

// "N" or "NxN" with 1 <= N <= MaxSide, decimal digits only: the diameter of a
// round map. "NxM" with N != M is a UsageError.
std::int32_t ParseDiscSize(std::string_view option, std::string_view text);

// A moment as typed after --night: ISO 8601, "2026-06-21T12:00Z",
// "2026-06-21T14:00+02:00", seconds and milliseconds optional; a time without
// a zone is UTC; a date alone is its midnight UTC; "now" is the current time.
// POSIX seconds. Anything else is a UsageError naming option.
double ParseMoment(std::string_view option, std::string_view text);

// The moment as ISO 8601 in UTC to the second, "2026-06-21T12:00:00Z".
std::string MomentText(double posixSeconds);

// args with an option that may stand alone (a bare "--night", followed by
// nothing or by another option) given its value for the parser:
// "--night" → "--night=now". "--night VALUE" and "--night=VALUE" stay, VALUE
// starting with "-" too ("--night -0044-03-15T12:00Z"): another option is a
// "-" followed by a letter, or "--" and anything.
QStringList WithDefaultValue(QStringList args, const QString &option, const QString &value);

// Writes image (a map picture, 0xAABBGGRR pixels, alpha in the top byte) as
// SaveImage does, keeping the transparency where the format has it: PNG as
// RGBA, the others (BMP, JPEG, …) as RGB with transparent pixels black;
// quality as SaveImage's.
void SaveImageWithAlpha(QImage image, const std::string &path, const QByteArray &format, int quality = -1);

// The layers of request over the N × N round map of view (rings as circles,
// bearings as radii: overlay/round_overlay.h), with the lines and labels of
// more (the target, built for the same disc), to be painted by
// PaintRoundOverlay over the whole disc or band by band. Coastlines and
// borders come from the atlas file; when it cannot be used a note says so on
// stderr and the rest is built. Empty when there is nothing to draw.
Overlay RoundOverlayOf(const RoundView &view, std::int32_t n, const OverlayRequest &request,
                       const Overlay &more, const char *tool);

// Paints overlay (RoundOverlayOf) over image, a round map picture in
// MapImageFormat whose top byte is the opacity (0 outside the disc), or a
// band of one whose row 0 is the disc's row bandTop. Painted with the alpha
// channel, so that antialiased edges outside the disc stay partly
// transparent; band by band the pixels are those painted whole. Nothing is
// changed for an empty overlay.
void PaintRoundOverlay(QImage &image, const Overlay &overlay, int bandTop = 0);

// What --night draws over the size.width × size.height rotated map of view:
// the sun's symbol at the subsolar point of its moment, and the terminator
// line when request asks for it (--overlay terminator); empty without
// --night.
Overlay TerminatorOverlay(const RotatedView &view, Size size, const OverlayRequest &request,
                          std::optional<double> night);

// The same over the N × N round map of view, added to overlay (the overlay
// of that disc, its size set here when there is a night).
void AddRoundTerminator(const RoundView &view, std::int32_t n, const OverlayRequest &request,
                        std::optional<double> night, Overlay &overlay);

}  // namespace quillon::cli
