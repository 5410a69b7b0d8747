// Reads the items of the meta box (iinf, iloc, iprp with ipco and ipma,
// idat) and, for each, the size it decodes to: a grid's or an overlay's
// canvas, the HEVC sequence parameter sets of an hvc1 item (in its hvcC box
// and among its NAL units) and the AV1 sequence headers of an av01 item
// (in its av1C box and in its data).
// Anything damaged ends that part's reading quietly: the decoder reports it.
#include "pictures/heif_coded_size.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// An HEVC sequence parameter set's NAL unit type.
constexpr unsigned kHevcSps = 33;
// An AV1 sequence header's OBU type.
constexpr unsigned kAv1SequenceHeader = 1;

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
unsigned BigEndian16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

// Reads bits first to last, most significant first; past the end it fails
// and reads zeros.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}
    uint64_t Bits(unsigned n) {
        uint64_t value = 0;
        for (unsigned i = 0; i < n; ++i) value = value << 1 | Bit();
        return value;
    }
    void Skip(unsigned n) { Bits(n); }
    // An unsigned Exp-Golomb code (HEVC's ue(v)).
    uint64_t ExpGolomb() {
        unsigned zeros = 0;
        while (Bit() == 0) {
            if (failed_ || ++zeros > 31) return Fail();
        }
        return (uint64_t(1) << zeros) - 1 + Bits(zeros);
    }
    // AV1's uvlc(): the same code, but 32 or more zeros mean the largest value.
    void SkipUvlc() {
        unsigned zeros = 0;
        while (Bit() == 0 && !failed_) {
            if (++zeros >= 32) return;
        }
        Skip(zeros);
    }
    bool Failed() const { return failed_; }

private:
    unsigned Bit() {
        if (at_ >= bits_) {
            failed_ = true;
            return 0;
        }
        const unsigned bit = (data_[at_ / 8] >> (7 - at_ % 8)) & 1u;
        ++at_;
        return bit;
    }
    uint64_t Fail() {
        failed_ = true;
        return 0;
    }

    const uint8_t* data_;
    size_t bits_;
    size_t at_ = 0;
    bool failed_ = false;
};

uint64_t Pixels(uint64_t width, uint64_t height, const BitReader& bits) {
    return bits.Failed() ? 0 : width * height;
}

// An HEVC SPS NAL unit (its 2-byte header first): its payload without the
// emulation prevention bytes, then the fields up to the picture's size.
uint64_t HevcSpsPixels(const uint8_t* nal, size_t size) {
    if (size < 3) return 0;
    std::vector<uint8_t> rbsp;
    rbsp.reserve(size);
    unsigned zeros = 0;
    for (size_t i = 2; i < size; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    BitReader bits(rbsp.data(), rbsp.size());
    bits.Skip(4);  // sps_video_parameter_set_id
    const unsigned subLayers = unsigned(bits.Bits(3));
    bits.Skip(1);  // sps_temporal_id_nesting_flag
    if (subLayers > 6) return 0;
    // profile_tier_level: the general profile and level, then each sub-layer's.
    bits.Skip(88 + 8);
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (unsigned i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.Bits(1) != 0;
        levelPresent[i] = bits.Bits(1) != 0;
    }
    if (subLayers > 0)
        for (unsigned i = subLayers; i < 8; ++i) bits.Skip(2);
    for (unsigned i = 0; i < subLayers; ++i) {
        if (profilePresent[i]) bits.Skip(88);
        if (levelPresent[i]) bits.Skip(8);
    }
    bits.ExpGolomb();  // sps_seq_parameter_set_id
    if (bits.ExpGolomb() == 3) bits.Skip(1);  // chroma_format_idc, separate_colour_plane_flag
    const uint64_t width = bits.ExpGolomb();
    const uint64_t height = bits.ExpGolomb();
    return Pixels(width, height, bits);
}

// HEVCDecoderConfigurationRecord: 22 bytes, then arrays of NAL units.
uint64_t HevcConfigPixels(const uint8_t* p, size_t size) {
    if (size < 23) return 0;
    uint64_t largest = 0;
    const unsigned arrays = p[22];
    size_t at = 23;
    for (unsigned a = 0; a < arrays && at + 3 <= size; ++a) {
        const unsigned count = BigEndian16(p + at + 1);
        at += 3;
        for (unsigned n = 0; n < count && at + 2 <= size; ++n) {
            const size_t length = BigEndian16(p + at);
            at += 2;
            if (length > size - at) return largest;
            if (length >= 1 && ((p[at] >> 1) & 0x3Fu) == kHevcSps)
                largest = std::max(largest, HevcSpsPixels(p + at, length));
            at += length;
        }
    }
    return largest;
}

// An AV1 sequence header OBU's payload, up to max_frame_width_minus_1 and
// max_frame_height_minus_1.
uint64_t Av1SequenceHeaderPixels(const uint8_t* p, size_t size) {
    BitReader bits(p, size);
    bits.Skip(3 + 1);  // seq_profile, still_picture
    const bool reduced = bits.Bits(1) != 0;
    if (reduced) {
        bits.Skip(5);  // seq_level_idx[0]
    } else {
        bool decoderModel = false;
        unsigned bufferDelayBits = 0;
        if (bits.Bits(1) != 0) {  // timing_info_present_flag
            bits.Skip(32 + 32);   // num_units_in_display_tick, time_scale
            if (bits.Bits(1) != 0) bits.SkipUvlc();  // num_ticks_per_picture_minus_1
            decoderModel = bits.Bits(1) != 0;
            if (decoderModel) {
                bufferDelayBits = unsigned(bits.Bits(5)) + 1;
                bits.Skip(32 + 5 + 5);
            }
        }
        const bool displayDelay = bits.Bits(1) != 0;
        const unsigned points = unsigned(bits.Bits(5)) + 1;
        for (unsigned i = 0; i < points && !bits.Failed(); ++i) {
            bits.Skip(12);  // operating_point_idc
            if (bits.Bits(5) > 7) bits.Skip(1);  // seq_level_idx, seq_tier
            if (decoderModel && bits.Bits(1) != 0) bits.Skip(2 * bufferDelayBits + 1);
            if (displayDelay && bits.Bits(1) != 0) bits.Skip(4);
        }
    }
    const unsigned widthBits = unsigned(bits.Bits(4)) + 1;
    const unsigned heightBits = unsigned(bits.Bits(4)) + 1;
    const uint64_t width = bits.Bits(widthBits) + 1;
    const uint64_t height = bits.Bits(heightBits) + 1;
    return Pixels(width, height, bits);
}

// Whole OBUs, one after another: the sequence headers among them.
uint64_t Av1ObusPixels(const uint8_t* p, size_t size) {
    uint64_t largest = 0;
    size_t at = 0;
    while (at < size) {
        const unsigned header = p[at];
        const unsigned type = (header >> 3) & 0xFu;
        at += (header & 0x4u) != 0 ? 2 : 1;  // obu_extension_flag
        uint64_t length = size > at ? size - at : 0;
        if ((header & 0x2u) != 0) {  // obu_has_size_field: leb128
            length = 0;
            for (unsigned i = 0;; ++i) {
                if (at >= size || i == 8) return largest;
                length |= uint64_t(p[at] & 0x7Fu) << (7 * i);
                if ((p[at++] & 0x80u) == 0) break;
            }
        }
        if (at > size || length > size - at) return largest;
        if (type == kAv1SequenceHeader) largest = std::max(largest, Av1SequenceHeaderPixels(p + at, size_t(length)));
        at += size_t(length);
    }
    return largest;
}

// AV1CodecConfigurationRecord: 4 bytes, then whole OBUs.
uint64_t Av1ConfigPixels(const uint8_t* p, size_t size) { return size < 4 ? 0 : Av1ObusPixels(p + 4, size - 4); }

// Big-endian fields read in turn; past the end it fails and reads zeros.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Read(unsigned bytes) {
        if (bytes > size_ - at_) {
            at_ = size_;
            failed_ = true;
            return 0;
        }
        uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) value = value << 8 | data_[at_++];
        return value;
    }
    const uint8_t* Here() const { return data_ + at_; }
    size_t Left() const { return size_ - at_; }
    bool Failed() const { return failed_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool failed_ = false;
};

struct Bytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Box {
    char type[4] = {};
    Bytes payload;
    size_t header = 8;
    bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
};

// The boxes that follow one another in bytes, until the end or a damaged one.
class Boxes {
public:
    explicit Boxes(Bytes bytes) : bytes_(bytes) {}
    bool Next(Box* box) {
        const size_t left = bytes_.size - at_;
        if (left < 8) return false;
        const uint8_t* p = bytes_.data + at_;
        uint64_t size = BigEndian32(p);
        size_t header = 8;
        if (size == 1) {
            if (left < 16) return false;
            size = uint64_t(BigEndian32(p + 8)) << 32 | BigEndian32(p + 12);
            header = 16;
        } else if (size == 0) {
            size = left;
        }
        if (size < header || size > left) return false;
        std::memcpy(box->type, p + 4, 4);
        box->payload = {p + header, size_t(size) - header};
        box->header = header;
        at_ += size_t(size);
        return true;
    }

private:
    Bytes bytes_;
    size_t at_ = 0;
};

// The first box of that type; an empty one when there is none.
Box FirstBox(Bytes bytes, const char* type) {
    Boxes boxes(bytes);
    Box box;
    while (boxes.Next(&box))
        if (box.Is(type)) return box;
    return {};
}

// A full box's payload after its version and flags.
Bytes AfterVersion(Bytes payload) {
    return payload.size < 4 ? Bytes{} : Bytes{payload.data + 4, payload.size - 4};
}

// One extent of an item's data.
struct Extent {
    uint64_t offset = 0;
    uint64_t length = 0;  // 0: to the end
};

// What the meta box says of one item.
struct Item {
    uint32_t id = 0;
    char type[4] = {};
    bool located = false;
    unsigned construction = 0;  // 0: in the file, 1: in idat
    std::vector<Extent> extents;       // the first kMaxExtents of them
    uint64_t dataLength = 0;           // of all its extents, as the decoder reads them
    std::vector<unsigned> properties;  // 1-based indexes into ipco
};

struct Meta {
    std::vector<Item> items;
    std::vector<Box> properties;
    Bytes idat;
    Item* Find(uint32_t id) {
        for (Item& item : items)
            if (item.id == id) return &item;
        return nullptr;
    }
};

// The item table caps what a hostile file can make this walk do.
constexpr size_t kMaxItems = 20000;
// Extents kept of one item, and read in the whole location table (where
// offsets and lengths of no bytes make an extent cost nothing to write).
constexpr size_t kMaxExtents = 64;
constexpr uint64_t kMaxLocationEntries = uint64_t(1) << 20;

void ReadItemInfo(Bytes payload, Meta* meta) {
    if (payload.size < 4) return;
    const unsigned version = payload.data[0];
    Cursor entries(payload.data + 4, payload.size - 4);
    entries.Read(version == 0 ? 2 : 4);
    if (entries.Failed()) return;
    Boxes boxes({entries.Here(), entries.Left()});
    Box box;
    while (boxes.Next(&box) && meta->items.size() < kMaxItems) {
        if (!box.Is("infe") || box.payload.size < 4 || box.payload.data[0] < 2) continue;
        Cursor infe(box.payload.data + 4, box.payload.size - 4);
        Item item;
        item.id = uint32_t(infe.Read(box.payload.data[0] == 2 ? 2 : 4));
        infe.Read(2);  // item_protection_index
        if (infe.Left() < 4 || infe.Failed()) continue;
        std::memcpy(item.type, infe.Here(), 4);
        meta->items.push_back(item);
    }
}

// sourceSizes: of the file and of idat, which construction methods 0 and 1
// read from.
void ReadItemLocations(Bytes payload, const uint64_t sourceSizes[2], Meta* meta) {
    if (payload.size < 4) return;
    const unsigned version = payload.data[0];
    Cursor c(payload.data + 4, payload.size - 4);
    const unsigned sizes = unsigned(c.Read(1));
    const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 0xFu;
    const unsigned moreSizes = unsigned(c.Read(1));
    const unsigned baseSize = moreSizes >> 4;
    const unsigned indexSize = version == 1 || version == 2 ? moreSizes & 0xFu : 0;
    const uint64_t count = c.Read(version < 2 ? 2 : 4);
    uint64_t entries = 0;
    for (uint64_t i = 0; i < count && i < kMaxItems && !c.Failed(); ++i) {
        const uint32_t id = uint32_t(c.Read(version < 2 ? 2 : 4));
        const unsigned construction = version == 1 || version == 2 ? unsigned(c.Read(2)) & 0xFu : 0;
        c.Read(2);  // data_reference_index
        const uint64_t base = c.Read(baseSize);
        const unsigned extents = unsigned(c.Read(2));
        // libheif takes an item's first entry and reads all its extents, one
        // after another.
        Item* item = meta->Find(id);
        const bool first = item != nullptr && !item->located;
        if (first) {
            item->located = true;
            item->construction = construction;
        }
        for (unsigned e = 0; e < extents && !c.Failed(); ++e) {
            if (++entries > kMaxLocationEntries) return;
            c.Read(indexSize);
            const uint64_t offset = c.Read(offsetSize);
            const uint64_t length = c.Read(lengthSize);
            if (!first || c.Failed()) continue;
            // An extent past the end fails before any is read; those inside
            // are gathered.
            const uint64_t source = construction < 2 ? sourceSizes[construction] : 0;
            if (base <= source && offset <= source - base && length <= source - base - offset)
                item->dataLength = length > UINT64_MAX - item->dataLength ? UINT64_MAX : item->dataLength + length;
            if (item->extents.size() < kMaxExtents && offset <= UINT64_MAX - base)
                item->extents.push_back({base + offset, length});
        }
    }
}

// Only the properties that say what a stream decodes to are kept.
bool SizesStream(const Box& property) { return property.Is("hvcC") || property.Is("av1C"); }

void ReadProperties(Bytes payload, Meta* meta) {
    // libheif reads the first ipco, and every ipma.
    Boxes properties(FirstBox(payload, "ipco").payload);
    Box property;
    while (properties.Next(&property) && meta->properties.size() < kMaxItems) meta->properties.push_back(property);
    Boxes boxes(payload);
    Box box;
    while (boxes.Next(&box)) {
        if (!box.Is("ipma") || box.payload.size < 4) continue;
        const unsigned version = box.payload.data[0];
        const bool wide = (box.payload.data[3] & 1u) != 0;
        Cursor c(box.payload.data + 4, box.payload.size - 4);
        const uint64_t entries = c.Read(4);
        for (uint64_t i = 0; i < entries && i < kMaxItems && !c.Failed(); ++i) {
            Item* item = meta->Find(uint32_t(c.Read(version < 1 ? 2 : 4)));
            const unsigned associations = unsigned(c.Read(1));
            for (unsigned a = 0; a < associations && !c.Failed(); ++a) {
                const unsigned index = unsigned(c.Read(wide ? 2 : 1)) & (wide ? 0x7FFFu : 0x7Fu);
                if (item == nullptr || index == 0 || index > meta->properties.size() ||
                    !SizesStream(meta->properties[index - 1]))
                    continue;
                std::vector<unsigned>& kept = item->properties;
                if (kept.size() < 64 && std::find(kept.begin(), kept.end(), index) == kept.end()) kept.push_back(index);
            }
        }
    }
}

// An item's data as the decoder reads it, its extents one after another
// (copied into *joined when there are several).
Bytes ItemData(const Item& item, Bytes file, Bytes idat, std::vector<uint8_t>* joined) {
    if (!item.located || item.construction > 1 || item.extents.empty()) return {};
    const Bytes from = item.construction == 0 ? file : idat;
    auto extentBytes = [&](const Extent& extent) -> Bytes {
        if (extent.offset > from.size) return {};
        const uint64_t left = from.size - extent.offset;
        return {from.data + extent.offset, size_t(extent.length == 0 || extent.length > left ? left : extent.length)};
    };
    if (item.extents.size() == 1) return extentBytes(item.extents[0]);
    joined->clear();
    for (const Extent& extent : item.extents) {
        const Bytes part = extentBytes(extent);
        if (joined->size() + part.size > from.size) break;  // overlapping extents: enough read
        joined->insert(joined->end(), part.data, part.data + part.size);
    }
    return {joined->data(), joined->size()};
}

// A grid's or an overlay's canvas: after version and flags (and an
// overlay's four fill values), width and height of 16 bits, or of 32 when
// the flags' lowest bit is set.
uint64_t CanvasPixels(Bytes data, bool overlay) {
    if (data.size < 2) return 0;
    const unsigned field = (data.data[1] & 1u) != 0 ? 4 : 2;
    Cursor c(data.data + 2, data.size - 2);
    c.Read(overlay ? 8 : 2);  // the fill values, or rows and columns less one
    const uint64_t width = c.Read(field);
    const uint64_t height = c.Read(field);
    return c.Failed() ? 0 : width * height;
}

// The sequence parameter sets among an HEVC item's NAL units, each after a
// length of lengthSize bytes (a set after a slice still takes effect).
uint64_t HevcDataPixels(Bytes data, unsigned lengthSize) {
    uint64_t largest = 0;
    Cursor c(data.data, data.size);
    while (c.Left() > 0) {
        const uint64_t length = c.Read(lengthSize);
        if (c.Failed() || length == 0 || length > c.Left()) break;
        const unsigned type = (c.Here()[0] >> 1) & 0x3Fu;
        if (type == kHevcSps) largest = std::max(largest, HevcSpsPixels(c.Here(), size_t(length)));
        c = Cursor(c.Here() + length, c.Left() - size_t(length));
    }
    return largest;
}

uint64_t ItemPixels(const Item& item, const Meta& meta, Bytes file, uint64_t fileSize) {
    // Data longer than what holds it is only ever a hostile file's: the
    // decoder would gather it all into memory before finding it damaged.
    if (item.dataLength > (item.construction == 0 ? fileSize : meta.idat.size)) return UINT64_MAX;
    std::vector<uint8_t> joined;
    const Bytes data = ItemData(item, file, meta.idat, &joined);
    const std::string type(item.type, 4);
    if (type == "grid") return CanvasPixels(data, false);
    if (type == "iovl") return CanvasPixels(data, true);
    const bool hevc = type == "hvc1";
    if (!hevc && type != "av01") return 0;
    uint64_t largest = 0;
    unsigned lengthSize = 4;
    for (unsigned index : item.properties) {
        if (index == 0 || index > meta.properties.size()) continue;
        const Box& property = meta.properties[index - 1];
        if (hevc && property.Is("hvcC")) {
            largest = std::max(largest, HevcConfigPixels(property.payload.data, property.payload.size));
            if (property.payload.size > 21) lengthSize = (property.payload.data[21] & 3u) + 1;
        } else if (!hevc && property.Is("av1C")) {
            largest = std::max(largest, Av1ConfigPixels(property.payload.data, property.payload.size));
        }
    }
    return std::max(largest, hevc ? HevcDataPixels(data, lengthSize) : Av1ObusPixels(data.data, data.size));
}

uint64_t MetaPixels(Bytes meta, Bytes file, uint64_t fileSize) {
    // libheif reads the first box of each kind and ignores the rest.
    const Bytes iinf = FirstBox(meta, "iinf").payload, iloc = FirstBox(meta, "iloc").payload;
    const Bytes iprp = FirstBox(meta, "iprp").payload;
    // libheif bounds what an item reads from idat by the box's whole size,
    // header included: up to that many bytes past its end are read as well.
    const Box idatBox = FirstBox(meta, "idat");
    Bytes idat = idatBox.payload;
    if (idat.data != nullptr) {
        const size_t inFile = size_t(file.data + file.size - idat.data);
        idat.size = std::min(idat.size + idatBox.header, inFile);
    }
    Meta m;
    // iinf names the items that iloc and ipma then describe.
    ReadItemInfo(iinf, &m);
    const uint64_t sourceSizes[2] = {fileSize, idat.size};
    ReadItemLocations(iloc, sourceSizes, &m);
    ReadProperties(iprp, &m);
    m.idat = idat;
    uint64_t largest = 0;
    for (const Item& item : m.items) largest = std::max(largest, ItemPixels(item, m, file, fileSize));
    return largest;
}

}  // namespace

uint64_t LargestDecodedPixels(const uint8_t* data, size_t size, uint64_t fileSize) {
    if (data == nullptr) return 0;
    const Bytes file{data, size};
    Boxes boxes(file);
    Box box;
    while (boxes.Next(&box))
        if (box.Is("meta")) return MetaPixels(AfterVersion(box.payload), file, fileSize > size ? fileSize : size);
    return 0;
}

}  // namespace vitrelle
