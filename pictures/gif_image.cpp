// GIF pictures through giflib for the square decoder: the first frame, its
// own rectangle, through its colour map (its own or the file's), with the
// transparent colour of its graphic control block as alpha 0. Nothing after
// the first frame is read. A plain frame comes a row at a time; an
// interlaced one comes in four passes and is held whole, one byte a pixel,
// before it is shrunk.
#include <gif_lib.h>

#include <vector>

#include "pictures/picture_decode.h"
#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {
namespace {

struct Reader {
    PictureInput input;
    size_t offset = 0;
};

int ReadGif(GifFileType* gif, GifByteType* destination, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    return count <= 0 ? 0 : int(ReadPictureInput(reader->input, &reader->offset, destination, size_t(count)));
}

PictureFailure FromGifError(int error) {
    return error == D_GIF_ERR_NOT_ENOUGH_MEM ? PictureFailure::TooLarge : PictureFailure::Damaged;
}

// Skips the extensions before the first frame, keeping the transparent
// colour of the last graphic control block; true at the frame's descriptor.
bool FindFirstFrame(GifFileType* gif, int* transparent) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (type != EXTENSION_RECORD_TYPE) return false;  // the trailer: no frame at all
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control;
            *transparent = DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK ? control.TransparentColor : -1;
        }
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
}

// One row of colour indices to RGB(A); indices past the map are black.
void ToColours(const GifPixelType* indices, unsigned width, const ColorMapObject& map, int transparent,
               unsigned channels, uint8_t* row) {
    for (unsigned x = 0; x < width; ++x, row += channels) {
        const int index = indices[x];
        if (index < map.ColorCount) {
            row[0] = map.Colors[index].Red;
            row[1] = map.Colors[index].Green;
            row[2] = map.Colors[index].Blue;
        } else {
            row[0] = row[1] = row[2] = 0;
        }
        if (channels == 4) row[3] = index == transparent ? 0 : 255;
    }
}

PictureFailure Decode(GifFileType* gif, unsigned maxSide, SquarePicture* out) {
    int transparent = -1;
    if (!FindFirstFrame(gif, &transparent)) return FromGifError(gif->Error);
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0) return PictureFailure::Damaged;
    const unsigned width = unsigned(frame.Width), height = unsigned(frame.Height);
    if (uint64_t(width) * height > kSquareMaxPixels) return PictureFailure::TooLarge;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return PictureFailure::Damaged;
    const unsigned channels = transparent >= 0 ? 4 : 3;

    SquareShrinker square;
    if (!square.Begin(width, height, channels, CentredSquare(width, height), maxSide, out))
        return PictureFailure::TooLarge;
    std::vector<uint8_t> row(size_t(width) * channels);
    if (!frame.Interlace) {
        std::vector<GifPixelType> indices(width);
        while (!square.Finish()) {
            if (DGifGetLine(gif, indices.data(), int(width)) == GIF_ERROR) return FromGifError(gif->Error);
            ToColours(indices.data(), width, *map, transparent, channels, row.data());
            square.AddRow(row.data());
        }
    } else {
        // Rows 0, 8, 16, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3, ....
        std::vector<GifPixelType> indices(size_t(width) * height);
        static const unsigned kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (unsigned y = kFirst[pass]; y < height; y += kStep[pass])
                if (DGifGetLine(gif, indices.data() + size_t(y) * width, int(width)) == GIF_ERROR)
                    return FromGifError(gif->Error);
        for (unsigned y = 0; y < height && !square.Finish(); ++y) {
            ToColours(indices.data() + size_t(y) * width, width, *map, transparent, channels, row.data());
            square.AddRow(row.data());
        }
    }
    OrientSquare(out, 1, true);  // the top row came first
    return PictureFailure::None;
}

}  // namespace

PictureFailure DecodeGifSquare(const PictureInput& input, unsigned maxSide, SquarePicture* out) {
    Reader reader{input};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &ReadGif, &error);
    if (gif == nullptr) return FromGifError(error);
    // Its buffers go with the file whatever happened, an exception included.
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    return Decode(gif, maxSide, out);
}

}  // namespace vitrelle
