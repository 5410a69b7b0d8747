#include "pictures/jpeg_image.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "pictures/picture_decode.h"

namespace vitrelle {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

// The library's default error handler ends the process: this one jumps back
// to Decode instead, and treats warnings (corrupt data) as errors too.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void OnMessage(j_common_ptr info, int level) {
    if (level < 0) OnError(info);  // a warning: the data is damaged
}

void Quiet(j_common_ptr) {}

// Progressive files may hold many scans, each a pass over the whole picture.
void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kJpegMaxScans) OnError(info);
}

// Input from a hostile-file reader, a chunk at a time. Running out of bytes
// is an error here (the library would otherwise warn and invent an end).
struct FileSource {
    jpeg_source_mgr base;
    platform::InputFile* file;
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

// Everything Decode allocates, released by the caller whatever happened: the
// longjmp leaves Decode's own frame without running destructors.
struct Work {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    FileSource source;
    PictureInput input;
    PictureShrinker* shrinker = nullptr;
    TgaImage* record = nullptr;
    unsigned maxSourceSide = 0;
    unsigned maxSide = 0;
    bool created = false;
};

bool Decode(Work& w) {
    if (setjmp(w.error.jump)) return false;
    jpeg_create_decompress(&w.info);
    w.created = true;
    w.info.mem->max_memory_to_use = kJpegMaxMemory;
    w.progress.progress_monitor = &OnProgress;
    w.info.progress = &w.progress;
    if (w.input.file != nullptr) {
        w.source.base.init_source = &InitSource;
        w.source.base.fill_input_buffer = &FillInput;
        w.source.base.skip_input_data = &SkipInput;
        w.source.base.resync_to_restart = &jpeg_resync_to_restart;
        w.source.base.term_source = &TermSource;
        w.source.base.bytes_in_buffer = 0;
        w.source.base.next_input_byte = nullptr;
        w.source.file = w.input.file;
        w.source.buffer = static_cast<JOCTET*>(
            (*w.info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&w.info), JPOOL_PERMANENT, kReadChunk));
        w.info.src = &w.source.base;
    } else {
        if (w.input.size == 0) return false;
        jpeg_mem_src(&w.info, w.input.data, static_cast<unsigned long>(w.input.size));
    }
    if (jpeg_read_header(&w.info, TRUE) != JPEG_HEADER_OK) return false;
    const unsigned width = w.info.image_width, height = w.info.image_height;
    if (width == 0 || height == 0 || width > w.maxSourceSide || height > w.maxSourceSide) return false;

    // The library's own scaling first, N/8 with the smallest N that still
    // gives maxSide (or 1/8); the shrinker does the rest, so every kind of
    // picture ends at the same size.
    const unsigned longer = width > height ? width : height;
    unsigned eighths = 1;
    while (eighths < 8 && (uint64_t(longer) * eighths + 7) / 8 < w.maxSide) ++eighths;
    w.info.scale_num = eighths;
    w.info.scale_denom = 8;
    w.info.out_color_space = JCS_RGB;
    w.info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&w.info);
    if (w.info.output_components != 3) return false;
    if (!w.shrinker->Begin(*w.record, w.info.output_width, w.info.output_height, 3, w.maxSide, true)) return false;
    JSAMPARRAY row = (*w.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&w.info), JPOOL_IMAGE,
                                                 w.info.output_width * 3, 1);
    while (w.info.output_scanline < w.info.output_height) {
        if (jpeg_read_scanlines(&w.info, row, 1) != 1) return false;
        w.shrinker->AddRow(row[0]);
    }
    jpeg_finish_decompress(&w.info);
    return true;
}

bool DecodeInto(const PictureInput& input, PictureShrinker& shrinker, TgaImage& record, unsigned maxSourceSide,
                unsigned maxSide) {
    Work w{};
    w.input = input;
    w.shrinker = &shrinker;
    w.record = &record;
    w.maxSourceSide = maxSourceSide;
    w.maxSide = maxSide;
    w.info.err = jpeg_std_error(&w.error.base);
    w.error.base.error_exit = &OnError;
    w.error.base.emit_message = &OnMessage;
    w.error.base.output_message = &Quiet;
    const bool ok = Decode(w);
    if (w.created) jpeg_destroy_decompress(&w.info);
    return ok;
}

}  // namespace

bool DecodeJpegFile(TgaImage& record, const char* path, unsigned maxSourceSide, unsigned maxSide) {
    return DecodeShrunkFile(&DecodeInto, path, record, maxSourceSide, maxSide);
}

bool DecodeJpegFromMemory(TgaImage& record, const uint8_t* data, size_t size, unsigned maxSourceSide,
                          unsigned maxSide) {
    return DecodeShrunk(&DecodeInto, PictureInput{nullptr, data, size}, record, maxSourceSide, maxSide);
}

}  // namespace vitrelle
