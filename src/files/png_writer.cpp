#include "files/png_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include <zlib.h>

namespace quillon::files {

namespace {

// Pixel bytes of a piece: large enough that the pieces' own sync flushes and
// fresh starts cost little, small enough that a batch of them stays a few
// MiB.
constexpr std::size_t PieceBytes = std::size_t{1} << 20;

// The window deflate may look back into, and the dictionary a piece is
// primed with.
constexpr std::size_t WindowBytes = std::size_t{1} << 15;

void PutBig32(unsigned char *p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Writes the row raw (n bytes, the row above it prior, bpp bytes a pixel)
// filtered by type to out.
void FilterRow(int type, const unsigned char *raw, const unsigned char *prior, std::size_t n, std::size_t bpp,
               unsigned char *out) {
    switch (type) {
    case 0: std::memcpy(out, raw, n); break;
    case 1:
        std::memcpy(out, raw, std::min(bpp, n));
        for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<unsigned char>(raw[i] - raw[i - bpp]);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(raw[i] - prior[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < std::min(bpp, n); ++i) {
            out[i] = static_cast<unsigned char>(raw[i] - (prior[i] >> 1));
        }
        for (std::size_t i = bpp; i < n; ++i) {
            out[i] = static_cast<unsigned char>(raw[i] - ((raw[i - bpp] + prior[i]) >> 1));
        }
        break;
    default:
        for (std::size_t i = 0; i < std::min(bpp, n); ++i) {
            out[i] = static_cast<unsigned char>(raw[i] - prior[i]);
        }
        for (std::size_t i = bpp; i < n; ++i) {
            out[i] = static_cast<unsigned char>(raw[i] - Paeth(raw[i - bpp], prior[i], prior[i - bpp]));
        }
        break;
    }
}

// |v| of the byte d read as a signed value.
inline std::uint32_t Magnitude(int d) {
    const std::uint32_t u = std::uint32_t(d) & 0xFF;
    return u < 128 ? u : 256 - u;
}

// The filter whose output, its bytes read as signed values, has the smallest
// sum of absolute values for the row raw under prior (the usual measure of
// how well a row will compress, as libpng chooses), found in one pass over
// the row, written without branches so that the compiler can vectorise it.
int BestFilter(const unsigned char *raw, const unsigned char *prior, std::size_t n, std::size_t bpp) {
    std::uint64_t sums[5] = {};
    const std::size_t head = std::min(bpp, n);
    for (std::size_t i = 0; i < head; ++i) {  // no left neighbour: a = c = 0
        const int x = raw[i], b = prior[i];
        sums[0] += Magnitude(x);
        sums[1] += Magnitude(x);
        sums[2] += Magnitude(x - b);
        sums[3] += Magnitude(x - (b >> 1));
        sums[4] += Magnitude(x - b);
    }
    // In runs of 1 Mi bytes, whose 32-bit sums (at most 128 a byte) cannot
    // overflow.
    for (std::size_t start = head; start < n; start += std::size_t{1} << 20) {
        const std::size_t end = std::min(n, start + (std::size_t{1} << 20));
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        for (std::size_t i = start; i < end; ++i) {
            const int x = raw[i], b = prior[i], a = raw[i - bpp], c = prior[i - bpp];
            const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            s0 += Magnitude(x);
            s1 += Magnitude(x - a);
            s2 += Magnitude(x - b);
            s3 += Magnitude(x - ((a + b) >> 1));
            s4 += Magnitude(x - paeth);
        }
        sums[0] += s0, sums[1] += s1, sums[2] += s2, sums[3] += s3, sums[4] += s4;
    }
    return int(std::min_element(sums, sums + 5) - sums);
}

// The pieces of a batch, one for each core, at most 8: each costs about
// 6 MiB (its rows, filtered and compressed, in two batches).
std::size_t WorkerCount() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8); }

struct Piece {
    std::vector<unsigned char> raw;  // rows × rowBytes pixel bytes
    std::int32_t rows = 0;
    std::vector<unsigned char> filtered;  // rows × (1 + rowBytes): filter byte and row
    std::vector<unsigned char> out;       // the piece's deflate stream: its first outBytes
    std::size_t outBytes = 0;
    uLong adler = 0;
};

// Runs work(i) for i = 0 … n - 1, each on a thread of its own but the first,
// which runs here; the first exception is passed on once all are done.
template <class Work>
void RunAll(std::size_t n, const Work &work) {
    std::vector<std::future<void>> others;
    others.reserve(n);
    for (std::size_t i = 1; i < n; ++i) {
        others.push_back(std::async(std::launch::async, [&work, i] { work(i); }));
    }
    std::exception_ptr first;
    try {
        if (n > 0) work(0);
    } catch (...) {
        first = std::current_exception();
    }
    for (auto &f : others) {
        try {
            f.get();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace

struct PngWriter::State {
    const ByteWriter *write = nullptr;
    std::int32_t width = 0, height = 0;
    bool alpha = false;
    std::vector<QRgb> palette;  // not empty: indexed rows, one byte a pixel
    int dpmX = 0, dpmY = 0;
    std::size_t bpp = 3;
    std::size_t rowBytes = 0;
    std::int32_t pieceRows = 1;

    // Rows go into batch while the batch before, in working, is filtered,
    // compressed and written in the background (pending), so that the
    // caller draws the next band meanwhile.
    std::vector<Piece> batch, working;
    std::size_t filling = 0;  // the piece of batch rows go into
    std::int32_t rowsAdded = 0;
    // Touched only by the batch being written, one batch after another.
    std::vector<unsigned char> prior;       // the last row of the batch before
    std::vector<unsigned char> dictionary;  // its last filtered bytes
    uLong adler = 1;                        // Adler-32 of the data so far
    bool begun = false;
    bool headerWritten = false;  // the zlib header
    std::atomic<bool> failed = false;
    // Declared last, so that it is waited for before anything above goes.
    std::future<void> pending;

    bool Write(const void *data, std::size_t size) {
        if (failed) return false;
        if (size != 0 && !(*write)(static_cast<const char *>(data), size)) failed = true;
        return !failed;
    }

    // A chunk of type holding the bytes of parts, in order.
    bool Chunk(const char *type, std::initializer_list<std::pair<const unsigned char *, std::size_t>> parts) {
        std::size_t length = 0;
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
        for (const auto &[data, size] : parts) {
            length += size;
            if (size) crc = crc32_z(crc, data, size);
        }
        unsigned char head[8];
        PutBig32(head, std::uint32_t(length));
        std::memcpy(head + 4, type, 4);
        unsigned char tail[4];
        PutBig32(tail, std::uint32_t(crc));
        if (!Write(head, 8)) return false;
        for (const auto &[data, size] : parts) {
            if (!Write(data, size)) return false;
        }
        return Write(tail, 4);
    }

    bool Begin() {
        begun = true;
        static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (!Write(signature, 8)) return false;
        unsigned char ihdr[13];
        PutBig32(ihdr, std::uint32_t(width));
        PutBig32(ihdr + 4, std::uint32_t(height));
        ihdr[8] = 8;                                     // bits a sample
        ihdr[9] = !palette.empty() ? 3 : alpha ? 6 : 2;  // indexed, RGBA or RGB
        ihdr[10] = ihdr[11] = ihdr[12] = 0;              // deflate, adaptive filters, no interlace
        if (!Chunk("IHDR", {{ihdr, sizeof ihdr}})) return false;
        if (!palette.empty()) {
            // PLTE, and tRNS up to the last colour that is not opaque.
            std::vector<unsigned char> plte, trns;
            std::size_t opaqueFrom = 0;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const QRgb c = palette[i];
                plte.insert(plte.end(),
                            {static_cast<unsigned char>(qRed(c)), static_cast<unsigned char>(qGreen(c)),
                             static_cast<unsigned char>(qBlue(c))});
                trns.push_back(static_cast<unsigned char>(qAlpha(c)));
                if (qAlpha(c) != 255) opaqueFrom = i + 1;
            }
            if (!Chunk("PLTE", {{plte.data(), plte.size()}})) return false;
            if (opaqueFrom != 0 && !Chunk("tRNS", {{trns.data(), opaqueFrom}})) return false;
        }
        if (dpmX > 0 || dpmY > 0) {
            unsigned char phys[9];
            PutBig32(phys, std::uint32_t(dpmX));
            PutBig32(phys + 4, std::uint32_t(dpmY));
            phys[8] = 1;  // per metre
            if (!Chunk("pHYs", {{phys, sizeof phys}})) return false;
        }
        return true;
    }

    void Filter(Piece &piece, const unsigned char *above) const {
        const std::size_t line = rowBytes + 1;
        piece.filtered.resize(std::size_t(piece.rows) * line);
        for (std::int32_t y = 0; y < piece.rows; ++y) {
            const unsigned char *row = piece.raw.data() + std::size_t(y) * rowBytes;
            const unsigned char *prev = y == 0 ? above : row - rowBytes;
            unsigned char *out = piece.filtered.data() + std::size_t(y) * line;
            const int type = BestFilter(row, prev, rowBytes, bpp);
            out[0] = static_cast<unsigned char>(type);
            FilterRow(type, row, prev, rowBytes, bpp, out + 1);
        }
    }

    // Compresses piece as raw deflate primed with dict (dictBytes long),
    // ended by a sync flush, or finished when it is the picture's last.
    static void Compress(Piece &piece, const unsigned char *dict, std::size_t dictBytes, bool last) {
        piece.adler = adler32_z(0, nullptr, 0);
        piece.adler = adler32_z(piece.adler, piece.filtered.data(), piece.filtered.size());
        z_stream z{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
            throw std::bad_alloc();
        }
        struct End {
            z_stream *z;
            ~End() { deflateEnd(z); }
        } end{&z};
        if (dictBytes != 0) deflateSetDictionary(&z, dict, uInt(dictBytes));
        // Kept from piece to piece: grown, never shrunk (nor filled anew).
        const std::size_t bound = deflateBound(&z, uLong(piece.filtered.size())) + 16;
        if (piece.out.size() < bound) piece.out.resize(bound);
        z.next_in = piece.filtered.data();
        z.avail_in = uInt(piece.filtered.size());
        std::size_t done = 0;
        for (;;) {
            z.next_out = piece.out.data() + done;
            z.avail_out = uInt(piece.out.size() - done);
            const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            done = piece.out.size() - z.avail_out;
            if (status == Z_STREAM_END || (!last && z.avail_out != 0 && z.avail_in == 0)) break;
            if (status != Z_OK && status != Z_BUF_ERROR) throw std::bad_alloc();
            piece.out.resize(piece.out.size() * 2);
        }
        piece.outBytes = done;
    }

    // Waits for the batch being written; passes on its exception.
    void Wait() {
        if (pending.valid()) pending.get();
    }

    // Hands the first n pieces of batch over to be written in the
    // background, and batch the pieces written before; false when a write
    // has failed.
    bool Flush(std::size_t n) {
        Wait();
        if (failed) return false;
        std::swap(batch, working);
        if (batch.size() != working.size()) batch.resize(working.size());
        for (Piece &piece : batch) {
            piece.raw.resize(std::size_t(pieceRows) * rowBytes);
            piece.rows = 0;
        }
        filling = 0;
        const bool last = rowsAdded == height;
        pending = std::async(std::launch::async, [this, n, last] { Process(n, last); });
        return true;
    }

    // Filters, compresses and writes the first n pieces of working; last:
    // they end the picture.
    void Process(std::size_t n, bool last) {
        if (!begun && !Begin()) return;
        RunAll(n, [&](std::size_t i) {
            const unsigned char *above =
                i == 0 ? prior.data()
                       : working[i - 1].raw.data() + std::size_t(working[i - 1].rows - 1) * rowBytes;
            Filter(working[i], above);
        });
        RunAll(n, [&](std::size_t i) {
            const unsigned char *dict = dictionary.data();
            std::size_t dictBytes = dictionary.size();
            if (i > 0) {
                const std::vector<unsigned char> &before = working[i - 1].filtered;
                dictBytes = std::min(WindowBytes, before.size());
                dict = before.data() + before.size() - dictBytes;
            }
            Compress(working[i], dict, dictBytes, last && i + 1 == n);
        });
        const Piece &end = working[n - 1];
        std::memcpy(prior.data(), end.raw.data() + std::size_t(end.rows - 1) * rowBytes, rowBytes);
        const std::size_t keep = std::min(WindowBytes, end.filtered.size());
        dictionary.assign(end.filtered.end() - std::ptrdiff_t(keep), end.filtered.end());

        for (std::size_t i = 0; i < n; ++i) {
            Piece &piece = working[i];
            // The zlib header (deflate, 32 KiB window, no dictionary, the
            // fastest compression) comes before the first piece; the Adler-32
            // of the whole after the last.
            static const unsigned char zlibHeader[2] = {0x78, 0x01};
            const bool first = !headerWritten;
            unsigned char trailer[4];
            const bool final = last && i + 1 == n;
            adler = adler32_combine(adler, piece.adler, z_off_t(piece.filtered.size()));
            if (final) PutBig32(trailer, std::uint32_t(adler));
            if (!Chunk("IDAT", {{zlibHeader, first ? 2u : 0u},
                                {piece.out.data(), piece.outBytes},
                                {trailer, final ? 4u : 0u}})) {
                return;
            }
            headerWritten = true;
        }
        if (last) Chunk("IEND", {});
    }
};

PngWriter::PngWriter(const ByteWriter &write, std::int32_t width, std::int32_t height, bool alpha,
                     int dotsPerMeterX, int dotsPerMeterY)
    : m_state(std::make_unique<State>()) {
    State &s = *m_state;
    s.write = &write;
    s.width = width;
    s.height = height;
    s.alpha = alpha;
    s.dpmX = dotsPerMeterX;
    s.dpmY = dotsPerMeterY;
    s.bpp = alpha ? 4 : 3;
    s.rowBytes = std::size_t(width) * s.bpp;
    s.pieceRows = std::int32_t(std::clamp<std::size_t>(PieceBytes / s.rowBytes, 1, std::size_t(height)));
    const std::size_t threads = WorkerCount();
    const std::size_t pieces =
        (std::size_t(height) + std::size_t(s.pieceRows) - 1) / std::size_t(s.pieceRows);
    s.batch.resize(std::min(threads, pieces));
    for (Piece &piece : s.batch) piece.raw.resize(std::size_t(s.pieceRows) * s.rowBytes);
    s.prior.assign(s.rowBytes, 0);
}

PngWriter::PngWriter(const ByteWriter &write, std::int32_t width, std::int32_t height,
                     const QList<QRgb> &palette, int dotsPerMeterX, int dotsPerMeterY)
    : PngWriter(write, width, height, false, dotsPerMeterX, dotsPerMeterY) {
    State &s = *m_state;
    s.palette.assign(palette.begin(), palette.end());
    s.bpp = 1;
    s.rowBytes = std::size_t(width);
    s.pieceRows = std::int32_t(std::clamp<std::size_t>(PieceBytes / s.rowBytes, 1, std::size_t(height)));
    const std::size_t pieces =
        (std::size_t(height) + std::size_t(s.pieceRows) - 1) / std::size_t(s.pieceRows);
    s.batch.resize(std::min(WorkerCount(), pieces));
    for (Piece &piece : s.batch) piece.raw.resize(std::size_t(s.pieceRows) * s.rowBytes);
    s.prior.assign(s.rowBytes, 0);
}

PngWriter::~PngWriter() {
    // A batch still being written (the caller gave up, or threw) is waited
    // for; what it failed with no longer matters.
    try {
        m_state->Wait();
    } catch (...) {
    }
}

QImage::Format PngWriter::RowFormat() const {
    if (!m_state->palette.empty()) return QImage::Format_Indexed8;
    return m_state->alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
}

bool PngWriter::Add(const QImage &rows) {
    State &s = *m_state;
    if (s.failed) return false;
    if (rows.width() != s.width || rows.format() != RowFormat() || rows.height() > s.height - s.rowsAdded) {
        return false;
    }
    for (int y = 0; y < rows.height(); ++y) {
        Piece &piece = s.batch[s.filling];
        const unsigned char *src = rows.constScanLine(y);
        unsigned char *dst = piece.raw.data() + std::size_t(piece.rows) * s.rowBytes;
        if (s.alpha || !s.palette.empty()) {
            std::memcpy(dst, src, s.rowBytes);
        } else {
            for (std::int32_t x = 0; x < s.width; ++x) {  // R G B X -> R G B
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
            }
        }
        ++piece.rows;
        ++s.rowsAdded;
        const bool done = s.rowsAdded == s.height;
        if (piece.rows == s.pieceRows || done) {
            if (s.filling + 1 == s.batch.size() || done) {
                if (!s.Flush(s.filling + 1)) return false;
            } else {
                ++s.filling;
            }
        }
    }
    return true;
}

bool PngWriter::Finish() {
    m_state->Wait();
    return !m_state->failed && m_state->rowsAdded == m_state->height;
}

bool WritePngImage(const QImage &image, const ByteWriter &write) {
    if (image.isNull()) return false;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() >= 1 && image.colorCount() <= 256) {
        // Indexed stays indexed, with its own colour table.
        PngWriter writer(write, image.width(), image.height(), image.colorTable(), image.dotsPerMeterX(),
                         image.dotsPerMeterY());
        return writer.Add(image) && writer.Finish();
    }
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (rows.isNull()) throw std::bad_alloc();
    PngWriter writer(write, rows.width(), rows.height(), alpha, image.dotsPerMeterX(), image.dotsPerMeterY());
    return writer.Add(rows) && writer.Finish();
}

}  // namespace quillon::files
