// SVG pictures through librsvg and cairo: the document is drawn straight
// into the square, at the square's side, its shape scaled so that the
// square is its centre (never at the size it declares, however large).
// The handle is made from the bytes alone, without a base file: librsvg
// then loads no referenced file (images, XInclude, external entities) and
// takes data: URLs only; its XML parser keeps its limits on entity
// expansion (no RSVG_HANDLE_FLAG_UNLIMITED). Documents whose prolog
// declares an external entity are refused before librsvg sees them. A
// gzip-compressed document (.svgz) is inflated here, to at most
// kSvgMaxBytes, never by librsvg, which knows no limit.
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "pictures/square_decoders.h"

namespace vitrelle {
namespace {

// A document longer than this many times its height (or the reverse) is
// drawn as if it were this long: its middle is all the square shows anyway.
constexpr double kSvgMaxAspect = 64;

// Everything the libraries hand out, released in one place.
struct SvgWork {
    RsvgHandle* handle = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cairo = nullptr;
    GError* error = nullptr;
    ~SvgWork() {
        if (cairo != nullptr) cairo_destroy(cairo);
        if (surface != nullptr) cairo_surface_destroy(surface);
        if (handle != nullptr) g_object_unref(handle);
        if (error != nullptr) g_error_free(error);
    }
};

// The document's width and height in any unit, for its shape: its size in
// pixels, else its viewBox; 1 x 1 without either. False for a document
// that declares a size of nothing (a width or height of 0): it shows nothing.
bool DocumentShape(RsvgHandle* handle, double* width, double* height) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height)) {
        if (!(*width > 0 && *height > 0)) return false;
        if (std::isfinite(*width) && std::isfinite(*height)) return true;
    }
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength lengthWidth, lengthHeight;
    RsvgRectangle viewBox{0, 0, 0, 0};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight, &hasViewBox,
                                         &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0 && std::isfinite(viewBox.width) &&
        std::isfinite(viewBox.height)) {
        *width = viewBox.width;
        *height = viewBox.height;
        return true;
    }
    *width = *height = 1;
    return true;
}

// The prolog: what may come before the root element.
bool Skip(const uint8_t*& p, const uint8_t* end, const char* text) {
    const size_t n = std::strlen(text);
    if (size_t(end - p) < n || std::memcmp(p, text, n) != 0) return false;
    p += n;
    return true;
}

bool SkipPast(const uint8_t*& p, const uint8_t* end, const char* text) {
    const size_t n = std::strlen(text);
    for (; size_t(end - p) >= n; ++p)
        if (std::memcmp(p, text, n) == 0) {
            p += n;
            return true;
        }
    return false;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A document type declaration from "<!DOCTYPE" to its ">": quoted strings
// and the internal subset (its declarations, comments and quoted values)
// skipped whole. Sets *externalEntity for an ENTITY declared SYSTEM or PUBLIC.
bool SkipDoctype(const uint8_t*& p, const uint8_t* end, bool* externalEntity) {
    bool inSubset = false, inEntity = false;
    while (p < end) {
        const uint8_t c = *p;
        if (c == '"' || c == '\'') {
            const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p + 1, c, size_t(end - p - 1)));
            if (close == nullptr) return false;
            p = close + 1;
        } else if (inSubset && Skip(p, end, "<!--")) {
            if (!SkipPast(p, end, "-->")) return false;
        } else if (inSubset && Skip(p, end, "<!ENTITY")) {
            inEntity = true;
        } else if (inEntity && (Skip(p, end, "SYSTEM") || Skip(p, end, "PUBLIC"))) {
            *externalEntity = true;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
            ++p;
        } else if (c == ']' && inSubset) {
            inSubset = false;
            ++p;
        } else if (c == '>') {
            ++p;
            if (!inSubset) return true;
            inEntity = false;
        } else {
            ++p;
        }
    }
    return false;
}

}  // namespace

bool MayBeXml(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    Skip(p, end, "\xEF\xBB\xBF");
    while (p < end && IsSpace(*p)) ++p;
    // White space alone: the "<" may come later.
    return size > 0 && (p == end || *p == '<');
}

SvgSniff SniffSvg(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + std::min(size, kSvgSniffBytes);
    Skip(p, end, "\xEF\xBB\xBF");
    bool externalEntity = false;
    for (;;) {
        while (p < end && IsSpace(*p)) ++p;
        if (Skip(p, end, "<?")) {
            if (!SkipPast(p, end, "?>")) return SvgSniff::NotSvg;
        } else if (Skip(p, end, "<!--")) {
            if (!SkipPast(p, end, "-->")) return SvgSniff::NotSvg;
        } else if (Skip(p, end, "<!DOCTYPE")) {
            if (!SkipDoctype(p, end, &externalEntity)) return SvgSniff::NotSvg;
        } else if (Skip(p, end, "<svg:svg") || Skip(p, end, "<svg")) {
            if (p < end && !IsSpace(*p) && *p != '>' && *p != '/') return SvgSniff::NotSvg;
            return externalEntity ? SvgSniff::ExternalEntity : SvgSniff::Svg;
        } else {
            return SvgSniff::NotSvg;
        }
    }
}

PictureFailure DecodeSvgSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    const SvgSniff sniff = SniffSvg(data, size);
    if (sniff == SvgSniff::NotSvg) return PictureFailure::NotAPicture;
    if (sniff == SvgSniff::ExternalEntity || maxSide == 0) return PictureFailure::Damaged;
    SvgWork w;
    w.handle = rsvg_handle_new_from_data(data, size, &w.error);
    if (w.handle == nullptr) return PictureFailure::Damaged;
    double width = 1, height = 1;
    if (!DocumentShape(w.handle, &width, &height)) return PictureFailure::Damaged;
    const double aspect = std::min(std::max(width / height, 1 / kSvgMaxAspect), kSvgMaxAspect);

    const unsigned side = maxSide;
    w.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(side), int(side));
    if (cairo_surface_status(w.surface) != CAIRO_STATUS_SUCCESS) return PictureFailure::TooLarge;
    w.cairo = cairo_create(w.surface);
    if (cairo_status(w.cairo) != CAIRO_STATUS_SUCCESS) return PictureFailure::TooLarge;
    // The document's shape, its shorter side the square's, centred on it.
    const double viewWidth = aspect > 1 ? side * aspect : side, viewHeight = aspect < 1 ? side / aspect : side;
    const RsvgRectangle viewport = {(side - viewWidth) / 2, (side - viewHeight) / 2, viewWidth, viewHeight};
    if (!rsvg_handle_render_document(w.handle, w.cairo, &viewport, &w.error)) return PictureFailure::Damaged;
    cairo_surface_flush(w.surface);
    const uint8_t* pixels = cairo_image_surface_get_data(w.surface);
    const int stride = cairo_image_surface_get_stride(w.surface);
    if (pixels == nullptr || stride < int(side) * 4) return PictureFailure::Damaged;

    // Cairo's premultiplied native-endian ARGB, top row first, to straight
    // RGBA, bottom row first.
    out->pixels.resize(size_t(side) * side * 4);
    for (unsigned y = 0; y < side; ++y) {
        const uint32_t* source = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
        uint8_t* row = out->pixels.data() + size_t(side - 1 - y) * side * 4;
        for (unsigned x = 0; x < side; ++x, row += 4) {
            const uint32_t p = source[x];
            const unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            row[0] = uint8_t(a == 0 ? 0 : std::min(255u, (r * 255 + a / 2) / a));
            row[1] = uint8_t(a == 0 ? 0 : std::min(255u, (g * 255 + a / 2) / a));
            row[2] = uint8_t(a == 0 ? 0 : std::min(255u, (b * 255 + a / 2) / a));
            row[3] = uint8_t(a);
        }
    }
    out->side = side;
    out->channels = 4;
    return PictureFailure::None;
}

bool LooksLikeGzip(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 8;  // deflate
}

PictureFailure DecodeSvgzSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return PictureFailure::TooLarge;
    // One byte past the limit tells a document that is too long.
    std::string text(std::min(kSvgMaxBytes + 1, size_t(1) << 20), '\0');
    z.next_in = const_cast<Bytef*>(data);
    size_t used = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (used == text.size()) {
            if (text.size() > kSvgMaxBytes) break;
            text.resize(std::min(text.size() * 2, kSvgMaxBytes + 1));
        }
        const size_t consumed = size_t(z.next_in - data);
        z.avail_in = uInt(std::min<size_t>(size - consumed, 1u << 30));
        z.next_out = reinterpret_cast<Bytef*>(&text[used]);
        z.avail_out = uInt(text.size() - used);
        status = inflate(&z, Z_NO_FLUSH);
        used = text.size() - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_out > 0) break;  // the input ran out
    }
    inflateEnd(&z);
    const uint8_t* inflated = reinterpret_cast<const uint8_t*>(text.data());
    if (SniffSvg(inflated, used) == SvgSniff::NotSvg) return PictureFailure::NotAPicture;
    if (used > kSvgMaxBytes) return PictureFailure::TooLarge;
    if (status != Z_STREAM_END) return PictureFailure::Damaged;
    return DecodeSvgSquare(inflated, used, maxSide, out);
}

}  // namespace vitrelle
