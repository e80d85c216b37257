// Keys, LZ and Huffman decoding of archives, checked against gamebuild's own encoders and
// against hand-made streams for the cases an encoder never writes.

#include "core/archive/archive_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "archive_writer.h"
#include "core/archive/archive_key.h"

namespace {

// Turns text into its bytes, for expected outputs written as strings.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The same seed always gives the same bytes, so a size that fails can be rerun exactly as it was.
std::vector<uint8_t> SampleData(size_t size, int seed) {
    // Text-like data with repeats, so both encoders have something to do.
    std::mt19937 random(seed);
    // Seven entries, matched by the modulo 7 where a word is picked; a new word needs both
    // changed.
    static const char* words[] = {"map", "event", "picture", "sound", "Data/", "\x00\x01", "zzzz"};
    std::vector<uint8_t> out;
    while (out.size() < size) {
        // About one pick in five adds a single random byte, which breaks the repeats so the data
        // is not all matches.
        if (random() % 5 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
        } else {
            std::string_view w = words[random() % 7];
            out.insert(out.end(), w.begin(), w.end());
        }
    }
    // The last word can run past `size`; the cut makes the length exact.
    out.resize(size);
    return out;
}

// Sizes the output from the header's unpacked size, or to zero when the header cannot be read.
// `ok` is true only when that size was read and the stream decoded into exactly it. The bytes are
// returned either way, so callers must look at `ok` first.
std::vector<uint8_t> DecodeLz(const std::vector<uint8_t>& stream, bool* ok) {
    const auto size = ArchiveLzUnpackedSize(stream);
    std::vector<uint8_t> out(size ? *size : 0);
    *ok = size && DecodeArchiveLz(stream, out);
    return out;
}

}  // namespace

TEST(ArchiveKeyTest, DefaultKeyStringGivesTheKnownKey) {
    const ArchiveKey expected{0xec, 0x60, 0x0b, 0x9f, 0x45, 0x25, 0xff};
    EXPECT_EQ(MakeArchiveKey("QKMWTZPJ"), expected);
    // Texts shorter than 4 bytes get the default key string appended.
    EXPECT_EQ(MakeArchiveKey(""), expected);
    // "abc" is three bytes, so the default string is appended, and it keys like the spelled-out
    // concatenation.
    EXPECT_EQ(MakeArchiveKey("abc"), MakeArchiveKey("abcQKMWTZPJ"));
    // "abcd" reaches four bytes, so nothing is appended and the two texts key differently.
    EXPECT_NE(MakeArchiveKey("abcd"), MakeArchiveKey("abcdQKMWTZPJ"));
}

TEST(ArchiveKeyTest, AgreesWithTheWritersOwnKey) {
    // Empty, short, exactly four bytes and long texts cover each side of the length rule against
    // gamebuild's own key.
    for (std::string_view text : {"", "ab", "abcd", "Pelta key string with some length!"}) {
        const ArchiveKey key = MakeArchiveKey(text);
        EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()), gamebuild::ArchiveKeyOf(text))
            << text;
    }
    // The digits 1 to 9 are the customary CRC-32 check input, and 0xCBF43926 is that standard's
    // check value for them.
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ComputeCrc32(check, sizeof check), 0xCBF43926u);
}

TEST(ArchiveKeyTest, XorStartsAtThePositionModuloSeven) {
    // Powers of two make every key byte distinct, so each output byte shows which index was used;
    // the zero input makes XOR leave the key byte itself. Position 1000003 is 4 modulo 7, so its
    // first byte must be 16.
    const ArchiveKey key{1, 2, 4, 8, 16, 32, 64};
    for (uint64_t position : {0ull, 3ull, 7ull, 10ull, 1000003ull}) {
        std::vector<uint8_t> bytes(9, 0);
        XorArchiveData(bytes.data(), bytes.size(), key, position);
        for (size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(bytes[i], key[(position + i) % 7]) << position << " " << i;
        }
    }
}

TEST(ArchiveLzTest, HandMadeStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        bool ok;
        std::vector<uint8_t> plain;
    };
    // Escape byte 0xFF. Header: unpacked size, compressed size (with the 9 header bytes), escape.
    auto stream = [](uint32_t unpacked, std::vector<uint8_t> body) {
        // Only the low byte of each little-endian 32-bit size is set, so these streams stay under
        // 256 bytes.
        std::vector<uint8_t> s{static_cast<uint8_t>(unpacked),
                               0,
                               0,
                               0,
                               static_cast<uint8_t>(body.size() + 9),
                               0,
                               0,
                               0,
                               0xFF};
        s.insert(s.end(), body.begin(), body.end());
        return s;
    };
    // Code byte c' = length field << 3 | extension bit | distance selector (c' < escape).
    const std::vector<Case> cases = {
        {"distance 1, length 10 repeats the last byte", stream(11, {'a', 0xFF, (6 << 3) | 0, 0}),
         true, std::vector<uint8_t>(11, 'a')},
        {"escape twice is one literal escape", stream(2, {0xFF, 0xFF, 'b'}), true, {0xFF, 'b'}},
        {"distance 3 repeats a pattern", stream(9, {'x', 'y', 'z', 0xFF, (2 << 3), 2}), true,
         Bytes("xyzxyzxyz")},
        {"two distance bytes", stream(8, {'p', 'q', 'r', 's', 0xFF, (0 << 3) | 1, 3, 0}), true,
         Bytes("pqrspqrs")},
        {"length extension byte", stream(1 + 4 + 32, {'k', 0xFF, (0 << 3) | 4 | 0, 1, 0}), true,
         std::vector<uint8_t>(37, 'k')},
        {"match reaching before the start", stream(5, {'a', 0xFF, 0, 1}), false, {}},
        {"match longer than the declared size", stream(4, {'a', 0xFF, 0, 0}), false, {}},
        {"stream ends inside a match", stream(5, {'a', 0xFF, 0}), false, {}},
        {"stream ends after the escape", stream(2, {'a', 0xFF}), false, {}},
        {"distance selector 3", stream(6, {'a', 'b', 0xFF, 3, 0, 0, 0, 0}), false, {}},
        {"output shorter than declared", stream(3, {'a', 'b'}), false, {}},
    };
    // A refused stream's output is not compared: only `ok` is checked for it.
    for (const Case& c : cases) {
        bool ok = false;
        const auto out = DecodeLz(c.stream, &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.plain) << c.what;
        }
    }
    // A compressed size beyond the bytes given.
    auto cut = stream(11, {'a', 0xFF, (6 << 3) | 0, 0});
    // Dropping the last byte leaves 12 bytes, while the header still declares 13.
    cut.pop_back();
    bool ok = true;
    DecodeLz(cut, &ok);
    EXPECT_FALSE(ok);
}

TEST(ArchiveLzTest, EscapeBelowTheCodeIsSkipped) {
    // With escape 0x10, the code c' = 0x30 (length field 6) is written as 0x31.
    std::vector<uint8_t> s{11, 0, 0, 0, 13, 0, 0, 0, 0x10, 'a', 0x10, 0x31, 0};
    bool ok = false;
    EXPECT_EQ(DecodeLz(s, &ok), std::vector<uint8_t>(11, 'a'));
    EXPECT_TRUE(ok);
}

TEST(ArchiveLzTest, RoundTripsTheWritersStreams) {
    // Sizes run from empty to past 65536 bytes, so matches must reach back across long output;
    // each size is also its seed.
    for (size_t size : {0u, 1u, 4u, 100u, 70000u, 300000u}) {
        const auto plain = SampleData(size, static_cast<int>(size));
        bool ok = false;
        EXPECT_EQ(DecodeLz(gamebuild::EncodeLz(plain), &ok), plain) << size;
        EXPECT_TRUE(ok) << size;
    }
    std::vector<uint8_t> run(20000, 7);  // long matches with the extension byte
    bool ok = false;
    EXPECT_EQ(DecodeLz(gamebuild::EncodeLz(run), &ok), run);
}

TEST(ArchiveHuffmanTest, RoundTripsTheWritersStreams) {
    for (size_t size : {0u, 1u, 2u, 1000u, 200000u}) {
        const auto plain = SampleData(size, static_cast<int>(size) + 1);
        const auto stream = gamebuild::EncodeHuffman(plain);
        // The declared size must be read right before decoding; an ASSERT stops the loop rather
        // than decode into a buffer of the wrong size.
        ASSERT_EQ(ArchiveHuffmanUnpackedSize(stream), size);
        std::vector<uint8_t> out(size);
        EXPECT_TRUE(DecodeArchiveHuffman(stream, out)) << size;
        EXPECT_EQ(out, plain) << size;
    }
    // One symbol only, and every symbol once: extreme trees.
    for (const auto& plain : {std::vector<uint8_t>(5000, 42), [] {
                                  std::vector<uint8_t> all(256);
                                  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
                                  return all;
                              }()}) {
        std::vector<uint8_t> out(plain.size());
        EXPECT_TRUE(DecodeArchiveHuffman(gamebuild::EncodeHuffman(plain), out));
        EXPECT_EQ(out, plain);
    }
}

TEST(ArchiveHuffmanTest, StreamThatRunsOutFails) {
    const auto plain = SampleData(5000, 3);
    auto stream = gamebuild::EncodeHuffman(plain);
    std::vector<uint8_t> out(plain.size());
    // Cuts run from one byte short down to nothing. Each is decoded into a buffer of the full
    // size, so only the missing bytes can make it fail.
    for (size_t cut : {stream.size() - 1, stream.size() / 2, size_t{40}, size_t{3}, size_t{0}}) {
        std::vector<uint8_t> shorter(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(DecodeArchiveHuffman(shorter, out)) << cut;
    }
    // A destination of another size than the stream declares.
    std::vector<uint8_t> wrong(plain.size() + 1);
    EXPECT_FALSE(DecodeArchiveHuffman(stream, wrong));
}

TEST(ArchiveHuffmanTest, PartialRuleBoundary) {
    // H = 1: a target of exactly 2048 bytes is coded whole; one byte more codes only its ends.
    EXPECT_FALSE(ArchiveHuffmanIsPartial(2048, 1));
    EXPECT_TRUE(ArchiveHuffmanIsPartial(2049, 1));
    // With H of 255, even a 1 GiB target is not partial.
    EXPECT_FALSE(ArchiveHuffmanIsPartial(1u << 30, 255));
    for (size_t size : {2048u, 2049u, 3000u, 10000u}) {
        const auto plain = SampleData(size, static_cast<int>(size));
        std::vector<uint8_t> stored, block;
        if (size <= 2048) {
            block = gamebuild::EncodeHuffman(plain);
            stored = block;
        } else {
            // Over 2048 bytes, only the first and last 1024 are Huffman coded, as one block. The
            // middle follows the block raw, and `block.size()` tells the decoder where it starts.
            std::vector<uint8_t> ends(plain.begin(), plain.begin() + 1024);
            ends.insert(ends.end(), plain.end() - 1024, plain.end());
            block = gamebuild::EncodeHuffman(ends);
            stored = block;
            stored.insert(stored.end(), plain.begin() + 1024, plain.end() - 1024);
        }
        std::vector<uint8_t> out(size);
        EXPECT_TRUE(DecodeArchiveHuffmanPartial(stored, block.size(), 1, out)) << size;
        EXPECT_EQ(out, plain) << size;
        // The raw middle cut short: refused.
        if (size > 2048) {
            // This leaves the raw middle one byte short.
            stored.pop_back();
            EXPECT_FALSE(DecodeArchiveHuffmanPartial(stored, block.size(), 1, out)) << size;
        }
    }
}
