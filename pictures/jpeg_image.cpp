// JPEG pictures through libjpeg(-turbo) for the square decoder: RGB and
// grey, and CMYK and YCCK turned to RGB, scaled by the library while it
// decodes. Any corrupt-data warning refuses the file, as does a progressive
// file of more than kMaxScans scans.
//
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pictures/picture_decode.h"
#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

constexpr int kMaxScans = 100;
// Memory for the coefficient buffer of a multi-scan file: what one of
// kSquareMaxPixels needs with all three colour components at full
// resolution (2 bytes a coefficient), and room for the rest of the decoder.
// One picture is decoded at a time.
constexpr long kMaxMemory = long(kSquareMaxPixels) * 3 * 2 + (64L << 20);

// The library's default error handler ends the process: this one jumps back
// to DecodeSquare instead, and treats warnings (corrupt data) as errors too.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool overLimit;  // the error was a limit (memory, scans), not damage
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    const int code = manager->base.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG ||
        code == JERR_WIDTH_OVERFLOW)
        manager->overLimit = true;
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level < 0) OnError(info);  // a warning: the data is damaged
}

void Quiet(j_common_ptr) {}

// Progressive files may hold many scans, each a pass over the whole picture.
void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        reinterpret_cast<ErrorManager*>(info->err)->overLimit = true;
        OnError(info);
    }
}

// Input from a hostile-file reader, a chunk at a time. Running out of bytes
// is an error here (the library would otherwise warn and invent an end).
struct FileSource {
    jpeg_source_mgr base;
    system::InputFile* file;
    JOCTET* buffer;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    const size_t got = source->file->Read(source->buffer, kReadChunk);
    if (got == 0) OnError(reinterpret_cast<j_common_ptr>(info));
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    while (count > 0) {
        if (source->base.bytes_in_buffer == 0) FillInput(info);
        const size_t step = size_t(count) < source->base.bytes_in_buffer ? size_t(count) : source->base.bytes_in_buffer;
        source->base.next_input_byte += step;
        source->base.bytes_in_buffer -= step;
        count -= long(step);
    }
}

// Everything DecodeSquare allocates, released by the caller whatever
// happened: the longjmp leaves DecodeSquare's own frame without running
// destructors.
struct Work {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    FileSource source;
    PictureInput input;
    unsigned maxSide = 0;
    bool created = false;
    SquarePicture* out = nullptr;
    SquareShrinker square;
    std::vector<uint8_t> rgbRow;
};

// Creates the decompressor and points it at the input; false for an empty
// block in memory.
bool Start(Work& w) {
    jpeg_create_decompress(&w.info);
    w.created = true;
    w.info.mem->max_memory_to_use = kMaxMemory;
    w.progress.progress_monitor = &OnProgress;
    w.info.progress = &w.progress;
    if (w.input.file != nullptr) {
        w.source.base.init_source = &InitSource;
        w.source.base.fill_input_buffer = &FillInput;
        w.source.base.skip_input_data = &SkipInput;
        w.source.base.resync_to_restart = &jpeg_resync_to_restart;
        w.source.base.term_source = &TermSource;
        // The bytes already read from the file are the first buffer.
        w.source.base.bytes_in_buffer = w.input.headSize;
        w.source.base.next_input_byte = w.input.head;
        w.source.file = w.input.file;
        w.source.buffer = static_cast<JOCTET*>(
            (*w.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&w.info), JPOOL_PERMANENT, kReadChunk));
        w.info.src = &w.source.base;
    } else {
        if (w.input.size == 0) return false;
        jpeg_mem_src(&w.info, w.input.data, static_cast<unsigned long>(w.input.size));
    }
    return true;
}

// The EXIF orientation (1-8) from the saved APP1 markers; 1 when there is none.
int ExifOrientation(const jpeg_decompress_struct& info) {
    static const JOCTET kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < sizeof(kExifHeader) ||
            std::memcmp(marker->data, kExifHeader, sizeof(kExifHeader)) != 0)
            continue;
        ExifData* exif = exif_data_new_from_data(marker->data, marker->data_length);
        if (exif == nullptr) return 1;
        int orientation = 1;
        ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
            orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        exif_data_unref(exif);
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

// CMYK samples to RGB. Adobe's files (the ones with its marker, which is
// nearly all of them) hold the samples inverted.
void CmykToRgb(const uint8_t* cmyk, uint8_t* rgb, unsigned pixels, bool inverted) {
    for (unsigned i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = uint8_t((ink * k + 127) / 255);
        }
    }
}

// No side limit but the pixel count; only the columns and rows of the
// centred square decoded and kept, and the EXIF orientation applied to the
// small square at the end.
bool DecodeSquare(Work& w) {
    if (setjmp(w.error.jump)) return false;
    if (!Start(w)) return false;
    jpeg_save_markers(&w.info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&w.info, TRUE) != JPEG_HEADER_OK) return false;
    const unsigned width = w.info.image_width, height = w.info.image_height;
    if (width == 0 || height == 0) return false;
    // The first scan's header is in: a file whose first scan holds fewer
    // components than the picture, or that is progressive, comes in several
    // scans, and the library keeps every coefficient of the picture until
    // the last one.
    const bool multiScan = w.info.progressive_mode || w.info.comps_in_scan < w.info.num_components;
    if (uint64_t(width) * height > (multiScan ? kSquareMaxPixels : kSequentialJpegMaxPixels)) {
        w.error.overLimit = true;
        return false;
    }
    const bool cmyk = w.info.jpeg_color_space == JCS_CMYK || w.info.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && w.info.saw_Adobe_marker;
    const int orientation = ExifOrientation(w.info);

    // The library's scaling by the square's side: N/8 with the smallest N
    // that still gives maxSide (or 1/8).
    const unsigned shorter = width < height ? width : height;
    unsigned eighths = 1;
    while (eighths < 8 && (uint64_t(shorter) * eighths + 7) / 8 < w.maxSide) ++eighths;
    w.info.scale_num = eighths;
    w.info.scale_denom = 8;
    w.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    w.info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&w.info);
    const unsigned components = unsigned(w.info.output_components);
    if (components != (cmyk ? 4u : 3u)) return false;

    // Only the square's columns (widened by the library to whole blocks).
    SquareWindow window = CentredSquare(w.info.output_width, w.info.output_height);
    JDIMENSION left = window.left, columns = window.side;
    if (columns < w.info.output_width) jpeg_crop_scanline(&w.info, &left, &columns);
    window.left -= left;
    if (!w.square.Begin(w.info.output_width, w.info.output_height, 3, window, w.maxSide, w.out)) {
        w.error.overLimit = true;
        return false;
    }
    JSAMPARRAY row = (*w.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&w.info), JPOOL_IMAGE,
                                                 w.info.output_width * components, 1);
    if (cmyk) w.rgbRow.resize(size_t(w.info.output_width) * 3);
    while (!w.square.Finish()) {
        if (jpeg_read_scanlines(&w.info, row, 1) != 1) return false;
        if (cmyk) {
            CmykToRgb(row[0], w.rgbRow.data(), w.info.output_width, inverted);
            w.square.AddRow(w.rgbRow.data());
        } else {
            w.square.AddRow(row[0]);
        }
    }
    // The rows below the square are never decoded: the caller destroys the
    // decompressor without finishing it.
    OrientSquare(w.out, orientation, true);
    return true;
}

}  // namespace

PictureFailure DecodeJpegSquare(const PictureInput& input, unsigned maxSide, SquarePicture* out) {
    Work w{};
    w.input = input;
    w.info.err = jpeg_std_error(&w.error.base);
    w.error.base.error_exit = &OnError;
    w.error.base.emit_message = &OnMessage;
    w.error.base.output_message = &Quiet;
    w.error.overLimit = false;
    w.maxSide = maxSide;
    w.out = out;
    const bool ok = DecodeSquare(w);
    if (w.created) jpeg_destroy_decompress(&w.info);
    if (ok) return PictureFailure::None;
    return w.error.overLimit ? PictureFailure::TooLarge : PictureFailure::Damaged;
}

}  // namespace vitrelle
