#include "pictures/tga_image.h"

#include <cstdlib>
#include <cstring>

#include <vector>

#include "pictures/picture_shrink.h"
#include "pictures/picture_texture.h"
#include "system/file_input.h"

namespace vitrelle {
namespace {

// Identification length 0, no colour map, type 2 (uncompressed true-colour),
// empty colour-map specification, x and y origin 0.
const uint8_t kFixedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Where the bytes come from: a file or memory. Remaining() is what the source
// really holds, so a header cannot make the loader allocate more than that.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(void* destination, size_t count) = 0;
    virtual uint64_t Remaining() const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(void* destination, size_t count) override {
        const size_t n = count < size_ - offset_ ? count : size_ - offset_;
        if (n > 0) std::memcpy(destination, data_ + offset_, n);
        offset_ += n;
        return n;
    }
    uint64_t Remaining() const override { return size_ - offset_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(system::InputFile& file) : file_(file) {}
    size_t Read(void* destination, size_t count) override {
        const size_t n = file_.Read(destination, count);
        consumed_ += n;
        return n;
    }
    uint64_t Remaining() const override { return file_.Size() > consumed_ ? file_.Size() - consumed_ : 0; }

private:
    system::InputFile& file_;
    uint64_t consumed_ = 0;
};

// The header: on success the record holds the size and depth, and
// *blockSize the pixel bytes, which the source is known to hold.
bool ReadHeader(ByteSource& source, TgaImage& record, unsigned maxSide, uint64_t* blockSize) {
    uint8_t header[12];
    if (source.Read(header, sizeof(header)) != sizeof(header)) return false;
    if (std::memcmp(header, kFixedHeader, sizeof(header)) != 0) return false;

    uint8_t info[6];
    if (source.Read(info, sizeof(info)) != sizeof(info)) return false;
    record.width = unsigned(info[0]) + 256u * info[1];
    record.height = unsigned(info[2]) + 256u * info[3];
    if (record.width == 0 || record.height == 0) return false;
    // A side the GL cannot take would leave the texture without an image.
    if (record.width > maxSide || record.height > maxSide) return false;
    const unsigned depth = info[4];  // info[5], the descriptor, is not examined
    if (depth != 24 && depth != 32) return false;
    record.bitsPerPixel = depth;

    *blockSize = uint64_t(record.width) * record.height * (depth / 8);  // at most ~1.7e10
    // Refuse a header that claims more pixels than the source holds before
    // allocating: a forged 65535 x 65535 header must not ask for gigabytes.
    return *blockSize <= source.Remaining() && *blockSize <= SIZE_MAX;
}

void SwapRedAndBlue(unsigned char* pixels, uint64_t size, unsigned bytesPerPixel) {
    for (uint64_t i = 0; i < size; i += bytesPerPixel) {
        const unsigned char blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
}

bool Decode(ByteSource& source, TgaImage& record, unsigned maxSide) {
    uint64_t blockSize = 0;
    if (!ReadHeader(source, record, maxSide, &blockSize)) return false;
    record.pixels = static_cast<unsigned char*>(std::malloc(size_t(blockSize)));
    if (record.pixels == nullptr) return false;
    if (source.Read(record.pixels, size_t(blockSize)) != blockSize) {
        FreeTgaPixels(record);
        return false;
    }
    SwapRedAndBlue(record.pixels, blockSize, record.bitsPerPixel / 8);
    return true;
}

// Row by row into a shrinker: the file's rows stay in file order.
bool DecodeShrunk(ByteSource& source, TgaImage& record, unsigned maxSourceSide, unsigned maxSide) {
    uint64_t blockSize = 0;
    if (!ReadHeader(source, record, maxSourceSide, &blockSize)) return false;
    const unsigned channels = record.bitsPerPixel / 8;
    std::vector<unsigned char> row(size_t(record.width) * channels);
    PictureShrinker shrinker;
    if (!shrinker.Begin(record, record.width, record.height, channels, maxSide, false)) return false;
    for (unsigned y = 0, rows = unsigned(blockSize / row.size()); y < rows; ++y) {
        if (source.Read(row.data(), row.size()) != row.size()) break;
        SwapRedAndBlue(row.data(), row.size(), channels);
        shrinker.AddRow(row.data());
    }
    return shrinker.Finish();
}

// Into a new texture, left bound: RGB or RGBA by bitsPerPixel.
void Upload(TgaImage& record) {
    record.textureName = NewPictureTexture();
    UploadPictureTexture(record.width, record.height, record.bitsPerPixel / 8, record.pixels);
}

}  // namespace

// GL_MAX_TEXTURE_SIZE, asked once: every context of the process comes from
// one driver. 0 (nothing fits) until a context answers.
unsigned MaxTextureSide() {
    static GLint side = 0;
    if (side <= 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? unsigned(side) : 0u;
}

void FreeTgaPixels(TgaImage& record) {
    std::free(record.pixels);
    record.pixels = nullptr;
}

bool DecodeTgaFromMemory(TgaImage& record, const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    return Decode(source, record, kTgaMaxSide);
}

bool DecodeTgaFile(TgaImage& record, const char* path) {
    system::InputFile file;
    if (!file.Open(path)) return false;
    FileSource source(file);
    return Decode(source, record, kTgaMaxSide);
}

bool LoadTgaFromMemory(TgaImage& record, const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    if (!Decode(source, record, MaxTextureSide())) return false;
    Upload(record);
    FreeTgaPixels(record);
    return true;
}

bool LoadTga(TgaImage& record, const char* path) {
    system::InputFile file;
    if (!file.Open(path)) return false;
    FileSource source(file);
    if (!Decode(source, record, MaxTextureSide())) return false;
    file.Close();
    Upload(record);
    FreeTgaPixels(record);
    return true;
}

bool DecodeTgaFileShrunk(TgaImage& record, const char* path, unsigned maxSourceSide, unsigned maxSide) {
    system::InputFile file;
    if (!file.Open(path)) return false;
    FileSource source(file);
    return DecodeShrunk(source, record, maxSourceSide, maxSide);
}

}  // namespace vitrelle
