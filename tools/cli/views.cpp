/*
 * Reads disc sizes and moments from the command line, and builds and paints the overlays of the
 * map views. For a round map, RoundOverlayOf gathers the lines and labels, AddRoundTerminator may
 * add the sun and the night's edge to the same overlay, and PaintRoundOverlay blends the result
 * into a picture whose top byte is opacity. SaveImageWithAlpha then keeps or drops that byte
 * according to the format.
 */
#include "cli/views.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <QDateTime>
#include <QString>

#include "cli/cli.h"
#include "cli/moment.h"
#include "overlay/atlas.h"
#include "overlay/round_overlay.h"
#include "overlay/sun_symbol.h"
#include "overlay/terminator_overlay.h"
#include "paint/overlay_painter.h"

namespace quillon::cli {

std::int32_t ParseDiscSize(std::string_view option, std::string_view text) {
    const auto bad = [&]() {
        UsageError(std::string(option) + " '" + std::string(text) +
                   "' is not a disc size N or NxN with 1 <= N <= " + std::to_string(MaxSide));
    };
    const auto side = [&](std::string_view digits) -> std::int32_t {
        std::uint32_t v = 0;
        const char *end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        // The whole text must be digits: "800x" fails on its empty second side, and "8x8x8" fails
        // because the second side, "8x8", stops at its x. A number too large for 32 bits is caught
        // through ec.
        if (digits.empty() || ec != std::errc() || ptr != end || v < 1 || v > std::uint32_t(MaxSide)) {
            bad();
        }
        return std::int32_t(v);
    };
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) return side(text);
    const std::int32_t w = side(text.substr(0, cross));
    const std::int32_t h = side(text.substr(cross + 1));
    if (w != h) {
        UsageError(std::string(option) + " '" + std::string(text) +
                   "': a round map is square, give N or NxN");
    }
    return w;
}

double ParseMoment(std::string_view option, std::string_view text) {
    if (text == "now") return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const std::optional<double> moment = ReadMoment(text);
    if (!moment) {
        UsageError(std::string(option) + " '" + std::string(text) +
                   "' is not a moment like 2026-06-21T12:00Z (ISO 8601) or now");
    }
    return *moment;
}

// Rounds down to the whole second, also before 1970: -0.5 becomes -1 and gives 23:59:59 of the day
// before, where a plain cast would give 0.
std::string MomentText(double posixSeconds) {
    const QDateTime moment =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(posixSeconds)), Qt::UTC);
    return moment.toString(Qt::ISODate).toStdString();
}

// Lets an option that takes a value be given without one. With the value "now", a bare "--opt"
// followed by "-o" becomes "--opt=now", while "--opt" followed by "x" is left alone. The search
// starts at 1 to pass over the program's name and stops at "--", after which arguments are not
// options.
QStringList WithDefaultValue(QStringList args, const QString &option, const QString &value) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--")) break;
        if (args[i] != option) continue;
        // A minus sign followed by a digit is not an option, so a negative number such as "-5"
        // still counts as the value.
        const auto isOption = [](const QString &arg) {
            return arg.startsWith(QLatin1String("--")) ||
                   (arg.size() >= 2 && arg[0] == QLatin1Char('-') && arg[1].isLetter());
        };
        const bool alone = i + 1 == args.size() || isOption(args[i + 1]);
        if (alone) args[i] = option + QLatin1Char('=') + value;
    }
    return args;
}

void SaveImageWithAlpha(QImage image, const std::string &path, const QByteArray &format, int quality) {
    if (format != "png") {
        // A BMP has no alpha: transparent pixels (0x00000000) are black.
        image.reinterpretAsFormat(QImage::Format_RGBX8888);
        SaveImage(image, path, format, quality);
        return;
    }
    // Only the label of the format changes, not the bytes, so the image must already hold 32-bit
    // pixels in RGBA order.
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
    SaveImageAsIs(image, path, format);
}

Overlay RoundOverlayOf(const RoundView &view, std::int32_t n, const OverlayRequest &request,
                       const Overlay &more, const char *tool) {
    Overlay overlay;
    if (request.options.Any()) {
        Atlas atlas;
        // The atlas is read only for coasts or borders. If it fails to load, a note is printed and
        // the other requested layers are still built.
        if (request.options.coast || request.options.borders) {
            const std::string problem = LoadAtlas(request.atlasPath, atlas);
            if (!problem.empty()) std::fprintf(stderr, "%s: note: %s\n", tool, problem.c_str());
        }
        overlay = BuildRoundOverlay(view, n, request.options, &atlas);
    }
    // Only the lines and labels of more are taken. Its size is ignored, so it must have been made
    // for the same n.
    overlay.lines.insert(overlay.lines.end(), more.lines.begin(), more.lines.end());
    overlay.labels.insert(overlay.labels.end(), more.labels.begin(), more.labels.end());
    if (overlay.Empty()) return Overlay{};
    overlay.width = overlay.height = n;
    return overlay;
}

void PaintRoundOverlay(QImage &image, const Overlay &overlay, int bandTop) {
    // Leaving early also spares the pixels the trip through premultiplied form, which can round
    // the colours of partly transparent ones.
    if (overlay.Empty() || image.isNull()) return;
    // The same pixels, their top byte read as opacity; painted premultiplied
    // and put back, pixel by pixel, so that any band gives the pixels of the
    // whole.
    const QImage pixels(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                        QImage::Format_RGBA8888);
    // The wrapper above owns no memory and must not outlive image. This conversion makes a
    // separate copy, so painting does not touch the caller's pixels until the rows are copied
    // back.
    QImage painted = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (painted.isNull()) throw std::bad_alloc();
    PaintOverlay(painted, overlay, bandTop);
    const QImage straight = painted.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) throw std::bad_alloc();
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    // Copying row by row allows the two images to differ in bytes per line, and it keeps the
    // caller's buffer and format label as they were.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), straight.constScanLine(y), rowBytes);
    }
}

Overlay TerminatorOverlay(const RotatedView &view, Size size, const OverlayRequest &request,
                          std::optional<double> night) {
    Overlay overlay;
    // This tests whether a moment was given, not its value, so moment 0, the start of 1970, still
    // draws. The sun is added for every given moment, the terminator only on request.
    if (!night) return overlay;
    overlay.width = size.width;
    overlay.height = size.height;
    const SubsolarPoint sun = SubsolarPointAt(*night);
    if (request.terminator) AddTerminatorToRotated(view, sun, overlay);
    AddSunToRotated(view, sun, overlay);
    return overlay;
}

void AddRoundTerminator(const RoundView &view, std::int32_t n, const OverlayRequest &request,
                        std::optional<double> night, Overlay &overlay) {
    if (!night) return;
    // The overlay may come from RoundOverlayOf with nothing in it and no size, so the size is set
    // here before the sun is added.
    overlay.width = overlay.height = n;
    const SubsolarPoint sun = SubsolarPointAt(*night);
    if (request.terminator) AddTerminatorToRound(view, sun, overlay);
    AddSunToRound(view, sun, overlay);
}

}  // namespace quillon::cli
