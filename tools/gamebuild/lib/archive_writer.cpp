/*
 * Writes DX archives. BuildArchive arranges files into a folder tree and stores each file's bytes,
 * optionally LZ-coded by EncodeLz and Huffman-coded by EncodeHuffman. It XORs those bytes with a
 * 7-byte key made from the key text and path names. It then builds a header block of name records,
 * 72-byte file entries and 32-byte folder records, codes and keys that block, and fills a 64-byte
 * header pointing at it. PackFolder feeds it a folder's files, and PackFoldersFromDescription
 * drives both the key file and the archive writers from JSON settings.
 */
#include "archive_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

#include "archive_key_writer.h"
#include "core/archive/archive_key_constants.h"
#include "scramble_writer.h"

namespace gamebuild {

namespace {

// All ones marks a size whose coding stage was not applied, and the root's missing parent.
constexpr uint64_t kAllOnes = ~uint64_t{0};
constexpr std::string_view kDefaultKey = "QKMWTZPJ";

// Little-endian writers into bytes that already exist; Append64 grows the vector instead.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reflected CRC-32 over every second character starting at `first`; ArchiveKeyOf runs it once on
// even and once on odd positions.
uint32_t Crc32(const std::string& text, size_t first) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = first; i < text.size(); i += 2) {
        crc ^= static_cast<uint8_t>(text[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The key byte follows the absolute position modulo 7, so a run started at position p continues
// the cycle as if from byte p.
void XorRun(std::vector<uint8_t>& bytes, size_t begin, size_t end, const std::vector<uint8_t>& key,
            uint64_t position) {
    for (size_t i = begin; i < end; ++i, ++position) bytes[i] ^= key[position % 7];
}

// ASCII-only uppercasing; bytes outside a..z, including multibyte characters, pass unchanged.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

// Only the listed code pages are converted; any other code page keeps the UTF-8 bytes.
std::string ToArchiveCode(const std::string& utf8, uint32_t code_page) {
    switch (code_page) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 1252:
            return EncodeForCodePage(utf8, static_cast<int>(code_page));
        default:
            return utf8;
    }
}

// --- Huffman -------------------------------------------------------------------------------

// Bits written most significant first (the stream's header).
class HeaderBits {
  public:
    // Appends the low `count` bits of value, most significant first, filling each byte from its
    // top bit. used_ carries over between calls, so fields pack with no padding between them.
    void Put(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

// The bits needed for value, at least 1 so that zero takes one bit; 5 needs 3 and 256 needs 9.
int BitsFor(uint64_t value) {
    int n = 1;
    while (n < 64 && (value >> n) != 0) ++n;
    return n;
}

// Width code w of a weight field: the smallest w with value < 2^(2w+2).
int WidthCode(uint32_t value) {
    // For example, 10 is not below 4 but is below 16, so w is 1 and the field takes 4 bits.
    // Weights stay below 2^16, so w never exceeds 7 and fits its 3-bit code.
    int w = 0;
    while (value >= (1u << (2 * w + 2))) ++w;
    return w;
}

// Each symbol's code as a sequence of 0/1 child numbers from the root down.
struct Codes {
    std::array<std::vector<uint8_t>, 256> bits;  // path from the root: child numbers
};

Codes BuildCodes(const std::array<uint16_t, 256>& weights) {
    // Nodes 0..255 are symbols; each merge joins the two lightest free nodes, the lighter (the
    // lower number among equals) as child 0.
    struct Node {
        uint64_t weight;
        int parent = -1;
        int side = 0;
    };
    std::vector<Node> nodes;
    for (int i = 0; i < 256; ++i) nodes.push_back({weights[i]});
    // 256 leaves take 255 merges to reach 511 nodes, so every symbol gets a code, even one of
    // weight 0.
    while (nodes.size() < 511) {
        std::vector<int> free;
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
            if (nodes[i].parent < 0) free.push_back(i);
        }
        // stable_sort keeps lower node numbers first among equal weights, so the same weights
        // always give the same tree.
        std::stable_sort(free.begin(), free.end(),
                         [&](int a, int b) { return nodes[a].weight < nodes[b].weight; });
        const int first = free[0], second = free[1];
        const int joined = static_cast<int>(nodes.size());
        nodes.push_back({nodes[first].weight + nodes[second].weight});
        nodes[first].parent = joined;
        nodes[first].side = 0;
        nodes[second].parent = joined;
        nodes[second].side = 1;
    }
    Codes codes;
    // Walks from each leaf up to the root, then reverses to get root-to-leaf order.
    for (int symbol = 0; symbol < 256; ++symbol) {
        std::vector<uint8_t> path;
        for (int n = symbol; nodes[n].parent >= 0; n = nodes[n].parent) {
            path.push_back(static_cast<uint8_t>(nodes[n].side));
        }
        std::reverse(path.begin(), path.end());
        codes.bits[symbol] = std::move(path);
    }
    return codes;
}

// The header is a 6-bit bit-length minus one followed by the plain size in that many bits, then
// the same for size_field, then 256 weight fields. The first weight is absolute; each later one is
// the difference from its predecessor plus a sign bit.
std::vector<uint8_t> HuffmanWithSizeField(const std::vector<uint8_t>& plain,
                                          const std::array<uint16_t, 256>& weights,
                                          uint64_t size_field) {
    HeaderBits header;
    // For example, 1000 bytes: BitsFor gives 10, so 9 goes in 6 bits, then 1000 in 10 bits.
    header.Put(BitsFor(plain.size()) - 1, 6);
    header.Put(plain.size(), BitsFor(plain.size()));
    header.Put(BitsFor(size_field) - 1, 6);
    header.Put(size_field, BitsFor(size_field));
    uint16_t previous = 0;
    for (int i = 0; i < 256; ++i) {
        const uint16_t weight = weights[i];
        uint32_t field;
        int sign = 0;
        if (i == 0) {
            field = weight;
        } else if (weight >= previous) {
            field = weight - previous;
        } else {
            field = previous - weight;
            sign = 1;
        }
        const int w = WidthCode(field);
        header.Put(w, 3);
        header.Put(sign, 1);
        header.Put(field, 2 * w + 2);
        previous = weight;
    }
    // The coded data starts at the next whole byte after the header. Its code bits fill each byte
    // from the least significant bit, the opposite of the header.
    std::vector<uint8_t> out = std::move(header.bytes());
    const Codes codes = BuildCodes(weights);
    uint8_t current = 0;
    int filled = 0;
    for (uint8_t byte : plain) {
        for (uint8_t bit : codes.bits[byte]) {
            current |= static_cast<uint8_t>(bit << filled);
            if (++filled == 8) {
                out.push_back(current);
                current = 0;
                filled = 0;
            }
        }
    }
    // Flushes the last partial byte, whose unused upper bits stay zero.
    if (filled > 0) out.push_back(current);
    return out;
}

// --- Folder tree ---------------------------------------------------------------------------

struct TreeNode {
    std::string name;  // in the archive's character code
    bool is_directory = false;
    // Set only for a file node; it points into the caller's files vector.
    const ArchiveFile* file = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
    TreeNode* parent = nullptr;
    // entry_offset is the node's 72-byte entry in the file table; record_offset is a folder's
    // 32-byte record in the folder table.
    uint64_t entry_offset = 0;
    uint64_t record_offset = 0;
};

// Splits on either slash and drops empty parts, so "a//b/" and "\a\b" both give a, b.
std::vector<std::string> SplitInner(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A name record holds a unit count of 4-byte units, the 16-bit sum of the uppercased bytes, then
// the uppercased name and the name, each zero-padded to units·4 bytes. The count is size/4 + 1, so
// at least one zero always follows the name. For example, "abc" gives 1 unit: "ABC\0" then
// "abc\0".
void AppendNameRecord(std::vector<uint8_t>& table, const std::string& name) {
    const size_t units = name.size() / 4 + 1;
    const std::string upper = Upper(name);
    uint16_t parity = 0;
    for (unsigned char c : upper) parity = static_cast<uint16_t>(parity + c);
    table.push_back(static_cast<uint8_t>(units));
    table.push_back(static_cast<uint8_t>(units >> 8));
    table.push_back(static_cast<uint8_t>(parity));
    table.push_back(static_cast<uint8_t>(parity >> 8));
    for (const std::string* text : {&upper, &name}) {
        std::string padded = *text;
        padded.resize(units * 4, '\0');
        table.insert(table.end(), padded.begin(), padded.end());
    }
}

// The bytes a file occupies in the data area, before keying.
std::vector<uint8_t> StoreFile(const ArchiveFile& file, uint8_t huffman_kb, uint64_t* lz_size,
                               uint64_t* huffman_size) {
    *lz_size = kAllOnes;
    *huffman_size = kAllOnes;
    // Empty files and kStored return the raw bytes, leaving both sizes all ones.
    if (file.bytes.empty() || file.compression == ArchiveCompression::kStored) return file.bytes;
    std::vector<uint8_t> target = file.bytes;
    // LZ runs first for kLz and kLzHuffman; kHuffman skips it and codes the raw bytes directly.
    if (file.compression == ArchiveCompression::kLz ||
        file.compression == ArchiveCompression::kLzHuffman) {
        target = EncodeLz(file.bytes);
        *lz_size = target.size();
        if (file.compression == ArchiveCompression::kLz) return target;
    }
    // huffman_kb 255, or a target no longer than two parts, codes everything. For example,
    // huffman_kb 4 and a 10000-byte target code the first and last 4096 bytes and append the
    // middle 1808 uncoded.
    const uint64_t part = static_cast<uint64_t>(huffman_kb) * 1024;
    if (huffman_kb == 255 || target.size() <= 2 * part) {
        std::vector<uint8_t> block = EncodeHuffman(target);
        *huffman_size = block.size();
        return block;
    }
    // Only the first and the last part are coded; the middle follows the block as it is.
    std::vector<uint8_t> ends(target.begin(), target.begin() + static_cast<ptrdiff_t>(part));
    ends.insert(ends.end(), target.end() - static_cast<ptrdiff_t>(part), target.end());
    // huffman_size counts only the coded ends, not the uncoded middle appended after them.
    std::vector<uint8_t> stored = EncodeHuffman(ends);
    *huffman_size = stored.size();
    stored.insert(stored.end(), target.begin() + static_cast<ptrdiff_t>(part),
                  target.end() - static_cast<ptrdiff_t>(part));
    return stored;
}

}  // namespace

// The CRC of the even-position characters gives four key bytes, and that of the odd positions
// gives its low three. Text under 4 characters gets kDefaultKey appended first.
std::vector<uint8_t> ArchiveKeyOf(std::string_view text) {
    std::string full(text);
    if (full.size() < 4) full += kDefaultKey;
    const uint32_t even = Crc32(full, 0), odd = Crc32(full, 1);
    return {static_cast<uint8_t>(even),       static_cast<uint8_t>(even >> 8),
            static_cast<uint8_t>(even >> 16), static_cast<uint8_t>(even >> 24),
            static_cast<uint8_t>(odd),        static_cast<uint8_t>(odd >> 8),
            static_cast<uint8_t>(odd >> 16)};
}

// Weights are the byte counts, scaled so the largest becomes 0xFFFF once any count exceeds 0xFFFF.
// Scaling keeps a present byte at weight 1 or more, and absent bytes stay 0.
std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& plain) {
    std::array<uint64_t, 256> counts{};
    for (uint8_t byte : plain) ++counts[byte];
    const uint64_t most = *std::max_element(counts.begin(), counts.end());
    std::array<uint16_t, 256> weights{};
    for (int i = 0; i < 256; ++i) {
        if (counts[i] == 0) continue;
        weights[i] = most <= 0xFFFF
                         ? static_cast<uint16_t>(counts[i])
                         : static_cast<uint16_t>(std::max<uint64_t>(1, counts[i] * 0xFFFF / most));
    }
    // The header names the block's own size; its width changes the header, so settle it.
    uint64_t size_field = 0;
    std::vector<uint8_t> out;
    // Each round writes the block with the previous round's size as size_field, stopping once the
    // size written equals the block's own size. If four rounds do not settle, the last output is
    // returned.
    for (int round = 0; round < 4; ++round) {
        out = HuffmanWithSizeField(plain, weights, size_field);
        if (out.size() == size_field) break;
        size_field = out.size();
    }
    return out;
}

// The output is a 9-byte header (plain size, total output size, escape byte) followed by tokens.
// Any byte other than the escape is a literal. The escape is followed either by a second escape,
// meaning a literal escape byte, or by a match code.
std::vector<uint8_t> EncodeLz(const std::vector<uint8_t>& plain) {
    // The escape byte is the byte that occurs least, so that literal escapes cost least.
    std::array<uint64_t, 256> counts{};
    for (uint8_t byte : plain) ++counts[byte];
    // min_element picks the first minimum, so among unused byte values the lowest one.
    const uint8_t escape =
        static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());

    std::vector<uint8_t> out(9, 0);
    constexpr size_t kMinMatch = 4;
    // A maximum of 8195 keeps length_field at most 8191, so length_field >> 5 fits one extra byte.
    constexpr size_t kMaxMatch = 8195;
    // Matches reach back at most one window; the chains live in a ring of the window's size.
    constexpr size_t kWindow = 1u << 20;
    constexpr int kChainDepth = 16;
    constexpr size_t kHashSize = 1u << 16;
    std::vector<int64_t> head(kHashSize, -1);
    // Slots are indexed by position modulo the window and are reused after kWindow positions; the
    // distance check below cuts off candidates older than that.
    std::vector<int64_t> previous(std::min(kWindow, plain.size()), -1);
    // A multiplicative hash of the four bytes at i, keeping the top 16 bits as an index into head;
    // callers make sure four bytes remain.
    auto hash_at = [&](size_t i) {
        const uint32_t v = static_cast<uint32_t>(plain[i]) | plain[i + 1] << 8 |
                           plain[i + 2] << 16 | static_cast<uint32_t>(plain[i + 3]) << 24;
        return (v * 2654435761u) >> 16;
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > plain.size()) return;
        const uint32_t h = hash_at(i);
        previous[i % kWindow] = head[h];
        head[h] = static_cast<int64_t>(i);
    };
    size_t i = 0;
    while (i < plain.size()) {
        size_t best_length = 0, best_distance = 0;
        if (i + kMinMatch <= plain.size()) {
            // Follows at most 16 links back from the newest earlier position with the same hash
            // and keeps the longest match; a hash collision only yields a short or zero length.
            int64_t candidate = head[hash_at(i)];
            for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
                const size_t c = static_cast<size_t>(candidate);
                if (i - c >= kWindow) break;
                size_t length = 0;
                const size_t limit = std::min(kMaxMatch, plain.size() - i);
                while (length < limit && plain[c + length] == plain[i + length]) ++length;
                if (length > best_length) {
                    best_length = length;
                    best_distance = i - c;
                }
                candidate = previous[c % kWindow];
            }
        }
        if (best_length >= kMinMatch) {
            const uint32_t length_field = static_cast<uint32_t>(best_length - kMinMatch);
            const uint32_t distance_field = static_cast<uint32_t>(best_distance - 1);
            // The number of distance bytes minus one: 1 byte below 0x100, 2 below 0x10000,
            // otherwise 3.
            const int selector = distance_field < 0x100 ? 0 : distance_field < 0x10000 ? 1 : 2;
            // The low 5 bits of the length field go in bits 3..7, bit 2 says an extra length byte
            // follows, and the selector sits in bits 0..1. Codes at or above the escape are bumped
            // by one so a code never equals the escape. For example, escape 5, length 10 and
            // distance 300 give code 6<<3|1 = 49, which is bumped to 50.
            uint32_t code = (length_field & 31) << 3 | (length_field > 31 ? 4 : 0) |
                            static_cast<uint32_t>(selector);
            if (code >= escape) ++code;
            out.push_back(escape);
            out.push_back(static_cast<uint8_t>(code));
            if (length_field > 31) out.push_back(static_cast<uint8_t>(length_field >> 5));
            for (int b = 0; b <= selector; ++b)
                out.push_back(static_cast<uint8_t>(distance_field >> (8 * b)));
            // Every position in the match enters the chains, so later matches can start inside it.
            for (size_t k = 0; k < best_length; ++k) insert(i + k);
            i += best_length;
        } else {
            out.push_back(plain[i]);
            // A literal equal to the escape is written twice.
            if (plain[i] == escape) out.push_back(escape);
            insert(i);
            ++i;
        }
    }
    // The sizes are filled in only after encoding, when the output length is known.
    Put32(out, 0, static_cast<uint32_t>(plain.size()));
    Put32(out, 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    return out;
}

// Throws on a path with no name parts, or on a file named twice. Names compare uppercased, so
// "a.txt" and "A.TXT" in one folder clash, but a folder and a file may share a name because the
// kind must match too.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFile>& files,
                                  const ArchiveOptions& options) {
    // The folder tree, children in the order the files name them.
    TreeNode root;
    root.is_directory = true;
    for (const ArchiveFile& file : files) {
        const std::vector<std::string> parts = SplitInner(file.path);
        if (parts.empty()) throw std::runtime_error("archive file without a name");
        TreeNode* node = &root;
        for (size_t k = 0; k < parts.size(); ++k) {
            const std::string name = ToArchiveCode(parts[k], options.code_page);
            const bool last = k + 1 == parts.size();
            TreeNode* next = nullptr;
            for (auto& child : node->children) {
                if (Upper(child->name) == Upper(name) && child->is_directory != last)
                    next = child.get();
            }
            if (next == nullptr) {
                auto child = std::make_unique<TreeNode>();
                child->name = name;
                child->is_directory = !last;
                child->parent = node;
                if (last) child->file = &file;
                next = child.get();
                node->children.push_back(std::move(child));
            } else if (last) {
                throw std::runtime_error("archive file named twice: " + file.path);
            }
            node = next;
        }
    }
    // Breadth first: the root's entry and record come first; each folder's entries are
    // contiguous in the file table.
    std::vector<TreeNode*> folders{&root};
    // folders grows while it is walked, which gives breadth-first order with the root at index 0.
    for (size_t k = 0; k < folders.size(); ++k) {
        for (auto& child : folders[k]->children) {
            if (child->is_directory) folders.push_back(child.get());
        }
    }
    // Entry offsets start at 72 because the root's own entry fills the first 72 bytes; each entry
    // is nine 8-byte fields.
    uint64_t next_entry = 72;
    for (size_t k = 0; k < folders.size(); ++k) {
        // Folder k's record starts at k·32 bytes, four 8-byte fields each.
        folders[k]->record_offset = k * 32;
    }
    // Offsets go to each folder's children in breadth-first order, the same order add_entry is
    // called below, so the offsets match the bytes.
    for (TreeNode* folder : folders) {
        for (auto& child : folder->children) {
            child->entry_offset = next_entry;
            next_entry += 72;
        }
    }

    // Empty key text falls back to kDefaultKey, and longer text is cut to 63 bytes.
    std::string key_text = options.key_text.empty() ? std::string(kDefaultKey) : options.key_text;
    if (key_text.size() > 63) key_text.resize(63);

    // The first 64 bytes are the header, filled in at the end; data offsets are counted from byte
    // 64.
    std::vector<uint8_t> archive(64, 0);
    std::vector<uint8_t> names;
    std::vector<uint8_t> entries;
    std::vector<uint8_t> records;
    // Each entry holds the name record offset, 0x10 for a folder or 0x20 for a file, creation
    // time, write time twice, data offset (the record offset for folders), original size, LZ size
    // and Huffman size.
    auto add_entry = [&](const TreeNode& node, uint64_t data_offset, uint64_t size,
                         uint64_t lz_size, uint64_t huffman_size) {
        const uint64_t name_offset = names.size();
        AppendNameRecord(names, node.name);
        Append64(entries, name_offset);
        Append64(entries, node.is_directory ? 0x10 : 0x20);
        const uint64_t created = node.file ? node.file->creation_time : 0;
        const uint64_t written = node.file ? node.file->write_time : 0;
        Append64(entries, created);
        Append64(entries, written);
        Append64(entries, written);
        Append64(entries, data_offset);
        Append64(entries, size);
        Append64(entries, lz_size);
        Append64(entries, huffman_size);
    };
    // The root's entry comes first and points at record 0.
    add_entry(root, 0, 0, kAllOnes, kAllOnes);
    for (TreeNode* folder : folders) {
        for (auto& child : folder->children) {
            if (child->is_directory) {
                add_entry(*child, child->record_offset, 0, kAllOnes, kAllOnes);
                continue;
            }
            uint64_t lz_size, huffman_size;
            std::vector<uint8_t> stored =
                StoreFile(*child->file, options.huffman_kb, &lz_size, &huffman_size);
            const uint64_t size = child->file->bytes.size();
            // Empty files are never keyed.
            if (options.keyed && size > 0) {
                // The file's key: key string, its name, then its folders' names upward.
                std::string text = key_text + Upper(child->name);
                // For example, key text K and file b.txt in folder a give K + "B.TXT" + "A"; the
                // root's name is not added because the walk stops there.
                for (TreeNode* up = folder; up->parent != nullptr; up = up->parent)
                    text += Upper(up->name);
                // The key position starts at the file's original size, so equal key text with
                // different sizes starts at different points of the 7-byte cycle.
                XorRun(stored, 0, stored.size(), ArchiveKeyOf(text), size);
            }
            // The data offset is relative to byte 64, where file data begins.
            add_entry(*child, archive.size() - 64, size, lz_size, huffman_size);
            archive.insert(archive.end(), stored.begin(), stored.end());
        }
    }
    for (TreeNode* folder : folders) {
        // Each record holds the folder's own entry offset (0 for the root), its parent's record
        // offset (all ones for the root), its child count and its first child's entry offset.
        Append64(records, folder == &root ? 0 : folder->entry_offset);
        Append64(records, folder->parent ? folder->parent->record_offset : kAllOnes);
        Append64(records, folder->children.size());
        Append64(records, folder->children.empty() ? 0 : folder->children.front()->entry_offset);
    }

    // The block is names, then the file table, then the folder table; their offsets within the
    // block go into the header.
    std::vector<uint8_t> block = names;
    const uint64_t file_table = block.size();
    block.insert(block.end(), entries.begin(), entries.end());
    const uint64_t directory_table = block.size();
    block.insert(block.end(), records.begin(), records.end());
    const uint64_t block_size = block.size();
    std::vector<uint8_t> stored_block =
        options.header_block_stored ? block : EncodeHuffman(EncodeLz(block));
    if (options.keyed) XorRun(stored_block, 0, stored_block.size(), ArchiveKeyOf(key_text), 0);
    const uint64_t block_offset = archive.size();
    archive.insert(archive.end(), stored_block.begin(), stored_block.end());

    // The header holds the magic, version, the block's uncoded size, the data start (64), the
    // block offset and both table offsets within the block.
    archive[0] = 'D';
    archive[1] = 'X';
    Put16(archive, 2, options.version);
    Put32(archive, 4, static_cast<uint32_t>(block_size));
    Put64(archive, 8, 64);
    Put64(archive, 16, block_offset);
    Put64(archive, 24, file_table);
    Put64(archive, 32, directory_table);
    Put32(archive, 40, options.code_page);
    // The format mark goes in the top 16 bits; bit 0 is set when not keyed, and bit 1 when the
    // block is stored.
    const uint32_t flags = static_cast<uint32_t>(options.format_mark) << 16 |
                           (options.keyed ? 0u : 1u) | (options.header_block_stored ? 2u : 0u);
    Put32(archive, 44, flags);
    archive[48] = options.huffman_kb;
    return archive;
}

// Every regular file below the folder, with forward-slash relative paths in sorted order, so the
// same folder gives the same archive; all files use one compression.
std::vector<uint8_t> PackFolder(const std::filesystem::path& folder, const ArchiveOptions& options,
                                ArchiveCompression compression) {
    if (!std::filesystem::is_directory(folder)) {
        throw std::runtime_error("cannot pack " + folder.string() + ": no such folder");
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) paths.push_back(item.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<ArchiveFile> files;
    for (const auto& path : paths) {
        ArchiveFile file;
        file.path = std::filesystem::relative(path, folder).generic_string();
        std::ifstream in(path, std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file.compression = compression;
        files.push_back(std::move(file));
    }
    return BuildArchive(files, options);
}

// Format 12's key is computed: a linear congruential sequence from kFormat12Seed, each step giving
// a byte from 1 to 255, so no key byte is zero.
std::string BuiltinArchiveKey(int format) {
    switch (format) {
        case 10:
            return std::string(archive_keys::kFormat10Key);
        case 11:
            return std::string(archive_keys::kFormat11Key);
        case 12: {
            std::string key;
            uint32_t state = archive_keys::kFormat12Seed;
            while (key.size() < archive_keys::kFormat12Length) {
                state =
                    state * archive_keys::kFormat12Multiplier + archive_keys::kFormat12Increment;
                key += static_cast<char>(1 + (state >> archive_keys::kFormat12Shift) % 255);
            }
            return key;
        }
        default:
            throw std::runtime_error("no built-in key for archive format " +
                                     std::to_string(format));
    }
}

namespace {

ArchiveCompression CompressionNamed(const std::string& name) {
    if (name == "stored") return ArchiveCompression::kStored;
    if (name == "lz") return ArchiveCompression::kLz;
    if (name == "huffman") return ArchiveCompression::kHuffman;
    if (name == "lz_huffman") return ArchiveCompression::kLzHuffman;
    throw std::runtime_error("unknown archive compression \"" + name + "\"");
}

// Creates the parent folders first; a failed write throws.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// archive_key_file writes a key file into the target or the data folder. "archives" sets the
// format, keying and compression. "whole" packs the entire data folder into a file named after it
// plus the extension, and each name under "folders" packs that subfolder beside itself. Packed
// folders are deleted once all are written, unless keep_folders is true.
void PackFoldersFromDescription(const nlohmann::json& description,
                                const std::filesystem::path& target,
                                const std::filesystem::path& data_folder) {
    if (description.contains("archive_key_file")) {
        const nlohmann::json& spec = description.at("archive_key_file");
        ArchiveKeyFileOptions options;
        options.key = spec.value("key", "");
        options.extension_index = spec.value("extension_index", 0);
        const std::filesystem::path place =
            spec.value("in_data_folder", false) ? data_folder : target;
        WriteFileBytes(place / spec.value("name", "Game.zorv"), BuildArchiveKeyFile(options));
    }
    if (!description.contains("archives")) return;
    const nlohmann::json& spec = description.at("archives");
    const int format = spec.value("format", 10);
    ArchiveOptions options;
    options.format_mark = FormatMarkOf(format);
    options.keyed = spec.value("keyed", true);
    // Only format 1000 takes its key from the description; FormatMarkOf has already thrown for an
    // unknown format.
    options.key_text = format == 1000 ? spec.value("key", "") : BuiltinArchiveKey(format);
    options.header_block_stored = spec.value("header_block_stored", false);
    options.huffman_kb = static_cast<uint8_t>(spec.value("huffman_kb", 255));
    const ArchiveCompression compression = CompressionNamed(spec.value("compression", "lz"));
    const std::string extension = spec.value("extension", ".zorv");
    std::vector<std::filesystem::path> packed;
    if (spec.value("whole", false)) {
        WriteFileBytes(data_folder.string() + extension,
                       PackFolder(data_folder, options, compression));
        packed.push_back(data_folder);
    }
    for (const auto& name : spec.value("folders", nlohmann::json::array())) {
        const std::filesystem::path folder = data_folder / name.get<std::string>();
        WriteFileBytes(folder.string() + extension, PackFolder(folder, options, compression));
        packed.push_back(folder);
    }
    if (!spec.value("keep_folders", false)) {
        for (const auto& folder : packed) std::filesystem::remove_all(folder);
    }
}

// Gives the mark stored in the header flags; format 1000 keeps its own number.
uint16_t FormatMarkOf(int format) {
    switch (format) {
        case 10:
            return 0;
        case 11:
            return 300;
        case 12:
            return 314;
        case 1000:
            return 1000;
        default:
            throw std::runtime_error("unknown archive format " + std::to_string(format));
    }
}

}  // namespace gamebuild
