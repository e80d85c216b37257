/*
 * Decodes the two compression stages that archive files use: an LZ format built around an escape
 * byte, and a Huffman coding. A third layout codes only the head and tail of a file with Huffman
 * and keeps the middle raw. Callers size the destination from the matching unpacked-size helper,
 * and each decoder fails unless the size written in its stored header equals the destination size.
 * The Huffman path reads a bit-packed header of 256 symbol weights, builds a 511-node tree from
 * them, and then decodes through a 10-bit lookup table, walking bit by bit where the table stops.
 * No state is shared between calls; each decode builds its own tree and table on the stack.
 */
#include "core/archive/archive_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/archive/archive_format.h"

namespace {

// Little-endian: the bytes 01 00 00 00 read as 1.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The LZ header is the unpacked size (4 bytes), the compressed size counting this header (4
// bytes), and the escape byte.
constexpr size_t kLzHeaderSize = 9;

// Bits of the Huffman header, most significant bit of each byte first.
class MsbBitReader {
  public:
    explicit MsbBitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Reads `count` (0 to 64) bits; false when the stream runs out.
    bool Read(int count, uint64_t* value) {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) {
            // Running out partway leaves `value` untouched, so callers must check the result
            // before using it.
            if (bit_ >= bytes_.size() * 8) return false;
            const uint8_t byte = bytes_[bit_ / 8];
            v = (v << 1) | ((byte >> (7 - bit_ % 8)) & 1);
            ++bit_;
        }
        *value = v;
        return true;
    }
    // Rounds up, so a partly used last byte counts as used and the coded data starts on the next
    // whole byte.
    size_t BytesUsed() const { return (bit_ + 7) / 8; }

  private:
    std::span<const uint8_t> bytes_;
    size_t bit_ = 0;
};

struct HuffmanHeader {
    uint64_t unpacked_size = 0;
    std::array<uint16_t, 256> weights{};
    size_t data_start = 0;
};

bool ReadHuffmanHeader(std::span<const uint8_t> source, HuffmanHeader* header) {
    MsbBitReader bits(source);
    uint64_t width = 0, value = 0;
    // A 6-bit width W comes first, then W+1 bits of the number; W up to 63 gives up to 64 bits,
    // within Read's range.
    if (!bits.Read(6, &width) || !bits.Read(static_cast<int>(width) + 1, &header->unpacked_size))
        return false;
    if (!bits.Read(6, &width) || !bits.Read(static_cast<int>(width) + 1, &value)) return false;
    uint16_t previous = 0;
    for (int i = 0; i < 256; ++i) {
        uint64_t w = 0, sign = 0, d = 0;
        // Each weight is a 3-bit width w, a sign bit and then 2w+2 bits of magnitude; w=3, for
        // example, reads 8 bits.
        if (!bits.Read(3, &w) || !bits.Read(1, &sign) ||
            !bits.Read(static_cast<int>(w) * 2 + 2, &d))
            return false;
        uint16_t weight;
        if (i == 0) {
            weight = static_cast<uint16_t>(d);
        } else {
            // From the second symbol on, the magnitude is a difference from the previous weight,
            // with uint16_t wraparound: previous 5, sign set, d 7 gives 65534.
            weight = sign ? static_cast<uint16_t>(previous - static_cast<uint16_t>(d))
                          : static_cast<uint16_t>(previous + static_cast<uint16_t>(d));
        }
        header->weights[i] = weight;
        previous = weight;
    }
    header->data_start = bits.BytesUsed();
    return true;
}

// The decoding tree: nodes 0..255 are symbols, 256..510 the merged nodes; 510 is the root.
struct HuffmanTree {
    static constexpr int kNodes = 511;
    static constexpr int kRoot = 510;
    std::array<std::array<uint16_t, 2>, kNodes> child{};

    // Each of the 255 rounds merges the two lightest nodes that still lack a parent. Ties go to
    // the lower index because the comparisons are strict, so the same weights always build the
    // same tree.
    explicit HuffmanTree(const std::array<uint16_t, 256>& weights) {
        std::array<uint64_t, kNodes> weight{};
        std::array<bool, kNodes> has_parent{};
        for (int i = 0; i < 256; ++i) weight[i] = weights[i];
        for (int next = 256; next < kNodes; ++next) {
            int m = -1, o = -1;
            for (int i = 0; i < next; ++i) {
                if (has_parent[i]) continue;
                if (m < 0 || weight[i] < weight[m]) {
                    o = m;
                    m = i;
                } else if (o < 0 || weight[i] < weight[o]) {
                    o = i;
                }
            }
            // The sum is at most 256 × 65535, so the uint64_t weights cannot overflow.
            weight[next] = weight[m] + weight[o];
            has_parent[m] = has_parent[o] = true;
            // Bit 0 leads to the lightest of the pair and bit 1 to the second lightest.
            child[next] = {static_cast<uint16_t>(m), static_cast<uint16_t>(o)};
        }
    }
};

// For every value of the next kTableBits bits (first bit in the lowest place): the node reached
// from the root and the bits that took (fewer when a symbol came first).
constexpr int kTableBits = 10;

struct TableEntry {
    uint16_t node;
    uint8_t bits;
};

void BuildTable(const HuffmanTree& tree, std::array<TableEntry, 1 << kTableBits>* table) {
    for (uint32_t index = 0; index < (1u << kTableBits); ++index) {
        uint16_t node = HuffmanTree::kRoot;
        uint8_t used = 0;
        // With a leaf reached after 3 bits, every index sharing those 3 low bits stores that leaf
        // and bits=3. Otherwise the entry holds the internal node reached after all 10 bits.
        while (node >= 256 && used < kTableBits) {
            node = tree.child[node][(index >> used) & 1];
            ++used;
        }
        (*table)[index] = {node, used};
    }
}

}  // namespace

std::optional<uint64_t> ArchiveLzUnpackedSize(std::span<const uint8_t> source) {
    if (source.size() < kLzHeaderSize) return std::nullopt;
    return ReadU32(source.data());
}

bool DecodeArchiveLz(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    if (source.size() < kLzHeaderSize) return false;
    const uint64_t unpacked = ReadU32(source.data());
    const uint64_t compressed = ReadU32(source.data() + 4);
    if (unpacked != destination.size()) return false;
    // A compressed size below the header size, or past the source, is rejected; bytes after the
    // compressed size are ignored.
    if (compressed < kLzHeaderSize || compressed > source.size()) return false;
    const uint8_t escape = source[8];
    const uint8_t* in = source.data() + kLzHeaderSize;
    const uint8_t* const in_end = source.data() + compressed;
    uint8_t* const out_begin = destination.data();
    uint8_t* out = out_begin;
    uint8_t* const out_end = out_begin + destination.size();
    while (in < in_end) {
        if (*in != escape) {
            // A run of literals up to the next escape byte.
            const uint8_t* stop = static_cast<const uint8_t*>(
                std::memchr(in, escape, static_cast<size_t>(in_end - in)));
            if (stop == nullptr) stop = in_end;
            const size_t run = static_cast<size_t>(stop - in);
            if (run > static_cast<size_t>(out_end - out)) return false;
            std::memcpy(out, in, run);
            out += run;
            in = stop;
            continue;
        }
        if (in_end - in < 2) return false;
        uint8_t code = in[1];
        in += 2;
        // Escape followed by escape stands for one literal escape byte.
        if (code == escape) {
            if (out == out_end) return false;
            *out++ = escape;
            continue;
        }
        // Codes skip the escape value itself, so each code above it is shifted down by one.
        if (code > escape) --code;
        // Bits 3–7 give the low 5 length bits, bit 2 asks for one extension byte that supplies
        // bits 5–12, and bits 0–1 choose a 1- to 3-byte distance. With escape FF, FF 10 05 gives
        // length 2+4=6 and distance 5+1=6.
        uint64_t length = code >> 3;
        if (code & 4) {
            if (in == in_end) return false;
            length |= static_cast<uint64_t>(*in++) << 5;
        }
        length += 4;
        const int distance_bytes = (code & 3) + 1;
        if (distance_bytes == 4) return false;  // selector 3 names no distance form
        if (in_end - in < distance_bytes) return false;
        uint64_t distance = 0;
        for (int i = 0; i < distance_bytes; ++i)
            distance |= static_cast<uint64_t>(in[i]) << (8 * i);
        in += distance_bytes;
        distance += 1;
        // A match may reach back only into bytes already written, and may not run past the
        // destination.
        if (distance > static_cast<uint64_t>(out - out_begin)) return false;
        if (length > static_cast<uint64_t>(out_end - out)) return false;
        const uint8_t* from = out - distance;
        if (distance >= length) {
            std::memcpy(out, from, static_cast<size_t>(length));
            out += length;
        } else {
            // Overlapping: byte by byte, so a short distance repeats the pattern.
            for (uint64_t i = 0; i < length; ++i) *out++ = *from++;
        }
    }
    // A stream that ends before the destination is full fails.
    return out == out_end;
}

std::optional<uint64_t> ArchiveHuffmanUnpackedSize(std::span<const uint8_t> source) {
    HuffmanHeader header;
    if (!ReadHuffmanHeader(source, &header)) return std::nullopt;
    return header.unpacked_size;
}

bool DecodeArchiveHuffman(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    HuffmanHeader header;
    if (!ReadHuffmanHeader(source, &header)) return false;
    // The header's size must equal the destination size; an empty destination succeeds without
    // needing a tree.
    if (header.unpacked_size != destination.size()) return false;
    if (destination.empty()) return true;
    const HuffmanTree tree(header.weights);
    std::array<TableEntry, 1 << kTableBits> table;
    BuildTable(tree, &table);

    const uint8_t* data = source.data() + header.data_start;
    // data_start never exceeds the source size, because the bit reader fails before reading past
    // its end.
    const uint64_t total_bits = static_cast<uint64_t>(source.size() - header.data_start) * 8;
    uint64_t bit = 0;
    auto bit_at = [&](uint64_t b) { return (data[b >> 3] >> (b & 7)) & 1; };
    for (uint8_t& out : destination) {
        uint16_t node = HuffmanTree::kRoot;
        // Coded bits are taken lowest bit first within each byte. The table path runs only while
        // 24 bits remain, so reading p[0..2] stays inside the source.
        if (bit + 24 <= total_bits) {
            // At least three whole bytes from the byte holding `bit` on are in the stream.
            const uint8_t* p = data + (bit >> 3);
            const uint32_t window =
                (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16) >>
                (bit & 7);
            // After the shift at most 7 bits, so at least 17 valid bits remain, which is enough
            // for the 10-bit index.
            const TableEntry entry = table[window & ((1u << kTableBits) - 1)];
            node = entry.node;
            bit += entry.bits;
        }
        // Finishes a code the table left at an internal node, and decodes near the stream's end,
        // bit by bit with bounds checks.
        while (node >= 256) {
            if (bit >= total_bits) return false;
            node = tree.child[node][bit_at(bit)];
            ++bit;
        }
        out = static_cast<uint8_t>(node);
    }
    return true;
}

bool ArchiveHuffmanIsPartial(uint64_t target_size, uint8_t huffman_kb) {
    if (huffman_kb == archive_format::kHuffmanWholeFiles) return false;
    // With huffman_kb 4, the parts are 4096 bytes each, so only targets over 8192 bytes are
    // partial.
    return target_size > static_cast<uint64_t>(huffman_kb) * 2048;
}

std::optional<uint64_t> ArchiveHuffmanStoredSize(uint64_t target_size, uint64_t block_size,
                                                 uint8_t huffman_kb) {
    if (!ArchiveHuffmanIsPartial(target_size, huffman_kb)) return block_size;
    const uint64_t middle = target_size - static_cast<uint64_t>(huffman_kb) * 2048;
    // Fails when block_size plus the raw middle would exceed kNone.
    if (block_size > archive_format::kNone - middle) return std::nullopt;
    return block_size + middle;
}

bool DecodeArchiveHuffmanPartial(std::span<const uint8_t> stored, uint64_t block_size,
                                 uint8_t huffman_kb, std::span<uint8_t> target) {
    const uint64_t target_size = target.size();
    const std::optional<uint64_t> stored_size =
        ArchiveHuffmanStoredSize(target_size, block_size, huffman_kb);
    if (!stored_size || *stored_size != stored.size()) return false;
    // The checked stored size equals block_size plus the middle, so block_size never exceeds
    // stored.size().
    const std::span<const uint8_t> block = stored.first(static_cast<size_t>(block_size));
    if (!ArchiveHuffmanIsPartial(target_size, huffman_kb))
        return DecodeArchiveHuffman(block, target);
    const size_t part = static_cast<size_t>(huffman_kb) * 1024;
    if (!DecodeArchiveHuffman(block, target.first(2 * part))) return false;
    // The block holds the first and the last part; the raw middle follows the block.
    std::memmove(target.data() + target.size() - part, target.data() + part, part);
    const std::span<const uint8_t> middle = stored.subspan(static_cast<size_t>(block_size));
    std::memcpy(target.data() + part, middle.data(), middle.size());
    return true;
}
