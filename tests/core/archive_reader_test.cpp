// The archive reader on archives that gamebuild writes in every form, and on damaged archives.

#include <gtest/gtest.h>

#include <random>

#include "archive_writer.h"
#include "core/archive/archive.h"
#include "core/archive/archive_format.h"

namespace {

using gamebuild::ArchiveCompression;
using gamebuild::ArchiveFile;
using gamebuild::ArchiveOptions;

// Makes deterministic sample bytes: about a third of the steps add one random byte, and the rest
// add a repeated phrase. LZ and Huffman therefore have something to compress, while the random
// bytes keep the data from being uniform. The fixed seed makes each run identical, and the final
// resize trims the last phrase to the exact size.
std::vector<uint8_t> Sample(size_t size, int seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        if (random() % 3 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
        } else {
            for (char c : std::string_view("tile chip event "))
                out.push_back(static_cast<uint8_t>(c));
        }
    }
    out.resize(size);
    return out;
}

// The set covers an empty file, names deep inside folders, sizes 2048 and 2049 on either side of 2
// KB, and files of several kilobytes. Every file uses the one compression it is given.
std::vector<ArchiveFile> SampleFiles(ArchiveCompression compression) {
    std::vector<ArchiveFile> files = {
        {"BasicData/Game.dat", Sample(5000, 1), compression},
        {"BasicData/Empty.dat", {}, compression},
        {"Picture/Deep/Er/a.png", Sample(2048, 2), compression},
        {"Picture/Deep/Er/b.png", Sample(2049, 3), compression},
        {"abcd", Sample(7, 4), compression},  // a 4-byte name: two units
        {"MapData/Map000.mps", Sample(40000, 5), compression},
        {"Big.bin", Sample(9000, 6), compression},
    };
    return files;
}

// A null result means Archive::Open refused the bytes, and the tests below use null to check for
// refusal.
std::shared_ptr<Archive> OpenBytes(std::vector<uint8_t> bytes, std::string_view key) {
    return Archive::Open(MakeArchiveMemorySource(std::move(bytes)), key);
}

// Gives nullopt both when the lookup fails and when ReadWholeFile itself fails, so callers cannot
// tell the two apart.
std::optional<std::vector<uint8_t>> ReadFile(Archive& archive, std::string_view path) {
    auto entry = archive.FindFile(path);
    if (!entry) return std::nullopt;
    return archive.ReadWholeFile(*entry);
}

// One archive variant to build. huffman_kb is 255 in the forms named whole, and 1 or 2 in the
// partial ones.
struct Form {
    const char* name;
    ArchiveCompression compression;
    bool keyed;
    bool block_stored;
    uint8_t huffman_kb;
    std::string key;
};

}  // namespace

TEST(ArchiveReaderTest, ReadsEveryFormBack) {
    const std::vector<Form> forms = {
        {"stored, keyed", ArchiveCompression::kStored, true, false, 255, "key of the test"},
        {"stored, no key", ArchiveCompression::kStored, false, true, 255, ""},
        {"LZ, keyed", ArchiveCompression::kLz, true, false, 255, "abc"},
        {"LZ, block stored", ArchiveCompression::kLz, true, true, 255, "abcdefgh"},
        {"Huffman whole", ArchiveCompression::kHuffman, true, false, 255, "k"},
        {"Huffman partial", ArchiveCompression::kHuffman, true, false, 1, "k2"},
        {"both, partial", ArchiveCompression::kLzHuffman, true, false, 1, "k3"},
        {"both, whole, no key", ArchiveCompression::kLzHuffman, false, false, 255, ""},
        {"Huffman partial 2 KB", ArchiveCompression::kHuffman, true, true, 2, "k4"},
    };
    for (const Form& form : forms) {
        ArchiveOptions options;
        options.keyed = form.keyed;
        options.key_text = form.key;
        options.header_block_stored = form.block_stored;
        options.huffman_kb = form.huffman_kb;
        // A new set of files is made for each form, because the compression is stored in every
        // file record.
        const auto files = SampleFiles(form.compression);
        // The reader is given the key string as the runtime holds it (the default when empty).
        auto archive = OpenBytes(gamebuild::BuildArchive(files, options),
                                 form.key.empty() ? "QKMWTZPJ" : form.key);
        ASSERT_NE(archive, nullptr) << form.name;
        // Every file must read back byte for byte, including the empty one, which must come back
        // as an empty vector rather than nullopt.
        for (const ArchiveFile& file : files) {
            EXPECT_EQ(ReadFile(*archive, file.path), file.bytes) << form.name << " " << file.path;
        }
        // Names without regard to case, either separator, "." and ".." inside the archive.
        EXPECT_EQ(ReadFile(*archive, "basicdata\\GAME.DAT"), files[0].bytes) << form.name;
        EXPECT_EQ(ReadFile(*archive, "/Picture/./Deep/../Deep/Er/A.PNG"), files[2].bytes)
            << form.name;
    }
}

// A file the archive decodes whole into memory is handed over as it is, before any read (a
// big sound is then never held twice); a stored file, read from the archive as asked, and a
// stream already read from are read as usual.
TEST(ArchiveReaderTest, DecodedFilesAreHandedOverWholeBeforeAnyRead) {
    // Runs the same checks for each compression, including stored, where nothing is decoded into
    // memory.
    for (const auto compression : {ArchiveCompression::kStored, ArchiveCompression::kLz,
                                   ArchiveCompression::kHuffman, ArchiveCompression::kLzHuffman}) {
        SCOPED_TRACE(int(compression));
        const std::vector<ArchiveFile> files = SampleFiles(compression);
        ArchiveOptions options;
        options.key_text = "hand over";
        auto archive = OpenBytes(gamebuild::BuildArchive(files, options), "hand over");
        ASSERT_NE(archive, nullptr);
        // Uses the 40000-byte map file, the largest in the set.
        const std::optional<ArchiveEntry> entry = archive->FindFile(files[5].path);
        ASSERT_TRUE(entry);
        // Every compression except stored is decoded whole, so only those streams are expected to
        // hand their bytes over.
        const bool decoded = compression != ArchiveCompression::kStored;
        std::unique_ptr<kit::ArchiveStream> fresh = archive->OpenStream(*entry);
        ASSERT_NE(fresh, nullptr);
        // A stream not yet read from gives the whole file when decoded, and nullopt when stored.
        EXPECT_EQ(fresh->TakeWhole(), decoded ? std::optional(files[5].bytes) : std::nullopt);
        std::unique_ptr<kit::ArchiveStream> begun = archive->OpenStream(*entry);
        uint8_t first = 0;
        // Reading a single byte first means that TakeWhole must then refuse, even for decoded
        // files.
        ASSERT_EQ(begun->Read(&first, 1), 1);
        EXPECT_EQ(first, files[5].bytes[0]);
        EXPECT_EQ(begun->TakeWhole(), std::nullopt);
    }
}

TEST(ArchiveReaderTest, LookupsThatFail) {
    auto archive = OpenBytes(gamebuild::BuildArchive(SampleFiles(ArchiveCompression::kStored), {}),
                             "QKMWTZPJ");
    ASSERT_NE(archive, nullptr);
    // These paths escape the root with "..", name a folder as a file, are a prefix of or longer
    // than a real name, go below a file, name a folder that does not exist, or are empty.
    for (std::string_view path :
         {"..\\abcd", "../abcd", "Picture/../../abcd", "BasicData", "BasicData/", "abc", "abcde",
          "BasicData/Game.dat/x", "Picture/Deep/a.png", ""}) {
        EXPECT_FALSE(archive->FindFile(path)) << path;
    }
    EXPECT_TRUE(archive->FindFile("abcd"));
    // FindDirectory succeeds on a real folder path and fails on a path that leaves the root.
    EXPECT_TRUE(archive->FindDirectory("Picture/Deep"));
    EXPECT_FALSE(archive->FindDirectory(".."));
}

// Opening with a wrong key may itself fail, which the test accepts. If the archive opens, every
// non-empty file must read differently from what was written, or fail to read.
TEST(ArchiveReaderTest, WrongKeyGivesOtherBytesNotACrash) {
    ArchiveOptions options;
    options.key_text = "right key";
    options.header_block_stored = true;
    const auto files = SampleFiles(ArchiveCompression::kStored);
    auto bytes = gamebuild::BuildArchive(files, options);
    auto archive = OpenBytes(bytes, "wrong key");
    if (archive) {
        for (const ArchiveFile& file : files) {
            auto read = ReadFile(*archive, file.path);
            // Empty files are skipped, because empty bytes are equal whatever the key.
            if (read && !file.bytes.empty()) {
                EXPECT_NE(*read, file.bytes);
            }
        }
    }
}

// After UnkeyArchiveTree the tree is held without its keying, yet every file must still read back
// correctly, both stored and compressed.
TEST(ArchiveReaderTest, PreloadedTreeIsUnkeyedInPlace) {
    for (auto compression : {ArchiveCompression::kStored, ArchiveCompression::kLzHuffman}) {
        ArchiveOptions options;
        options.key_text = "preload";
        // A Huffman size of 1 KB makes the compressed form a partial one.
        options.huffman_kb = 1;
        const auto files = SampleFiles(compression);
        auto archive = OpenBytes(gamebuild::BuildArchive(files, options), "preload");
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(archive->UnkeyArchiveTree());
        for (const ArchiveFile& file : files) {
            EXPECT_EQ(ReadFile(*archive, file.path), file.bytes) << file.path;
        }
    }
}

TEST(ArchiveReaderTest, StoredDataStartsAtKeyPositionSizeModSeven) {
    // One stored file; its first byte must be keyed with key[S mod 7] of its file key.
    ArchiveOptions options;
    options.key_text = "position";
    options.header_block_stored = true;
    const std::vector<uint8_t> plain(10, 0);  // S = 10: the run starts at key position 3
    auto bytes = gamebuild::BuildArchive({{"z.bin", plain, ArchiveCompression::kStored}}, options);
    // The file key is built from the key text followed by the name in upper case, as the writer is
    // expected to form it.
    const ArchiveKey key = MakeArchiveKey("positionZ.BIN");
    // The file's data must start right after the 64-byte header. Tracing it: byte i is keyed with
    // key[(10 + i) % 7], so i = 0 uses key[3] and i = 4 wraps round to key[0].
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(bytes[64 + i], key[(10 + i) % 7]) << i;
    auto archive = OpenBytes(bytes, "position");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadFile(*archive, "z.bin"), plain);
}

TEST(ArchiveReaderTest, FourByteNameHasTwoUnits) {
    ArchiveOptions options;
    // Without a key and with the header block stored, the name table can be inspected directly in
    // the raw bytes.
    options.keyed = false;
    options.header_block_stored = true;
    auto bytes = gamebuild::BuildArchive({{"abcd", {1}, ArchiveCompression::kStored}}, options);
    auto archive = OpenBytes(bytes, "");
    ASSERT_NE(archive, nullptr);
    auto entry = archive->FindFile("ABCD");
    ASSERT_TRUE(entry);
    // The lookup ignores case, but the entry keeps the name as it was written.
    EXPECT_EQ(entry->name, "abcd");
    // The name table: the root's empty record (12 bytes), then L = 2, parity, "ABCD\0\0\0\0",
    // "abcd\0\0\0\0".
    const size_t block = 64 + 1;
    // L counts 4-byte units: the name "ABCD" fills one unit, and a second unit of zeros follows
    // it.
    EXPECT_EQ(bytes[block + 12], 2);
    EXPECT_EQ(bytes[block + 13], 0);
    // The parity is the sum of the upper-case bytes, 65 + 66 + 67 + 68 = 266, stored little-endian
    // as 10 and 1.
    EXPECT_EQ(bytes[block + 14] | bytes[block + 15] << 8, 'A' + 'B' + 'C' + 'D');
    EXPECT_EQ(std::string(bytes.begin() + block + 16, bytes.begin() + block + 24),
              std::string("ABCD\0\0\0\0", 8));
}

TEST(ArchiveReaderTest, DamagedArchivesFailWithoutReadingOutside) {
    ArchiveOptions options;
    options.key_text = "damage";
    const auto files = SampleFiles(ArchiveCompression::kLzHuffman);
    const auto good = gamebuild::BuildArchive(files, options);
    ASSERT_NE(OpenBytes(good, "damage"), nullptr);

    // Works on a copy, so that each case damages the good archive in only one place.
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks the header, the size, or an offset that the header block or directory table
    // depends on. Open must return null instead of reading past the bytes.
    const std::vector<Case> refused = {
        {"wrong magic", patched(0, {'D', 'Y'})},
        {"other version", patched(2, {6, 0})},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
        {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"block offset past the end", patched(16, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0})},
        {"block size bigger than the tables", patched(4, {0xFF, 0xFF, 0x0F, 0})},
        {"header block cut", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"directory table outside", patched(32, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0})},
        {"empty", {}},
    };
    for (const Case& c : refused) EXPECT_EQ(OpenBytes(c.bytes, "damage"), nullptr) << c.what;
}

TEST(ArchiveReaderTest, DamagedEntriesFailTheirOpenOnly) {
    ArchiveOptions options;
    options.keyed = false;
    options.header_block_stored = true;
    std::vector<ArchiveFile> files = {{"a.bin", Sample(100, 1), ArchiveCompression::kStored},
                                      {"b.bin", Sample(3000, 2), ArchiveCompression::kLz},
                                      {"c.bin", Sample(3000, 3), ArchiveCompression::kHuffman}};
    const auto good = gamebuild::BuildArchive(files, options);
    // The header block offset is read from bytes 16–18 and the file table offset from bytes 24–25,
    // lowest byte first, which is enough for an archive this small.
    const uint64_t block = good[16] | good[17] << 8 | good[18] << 16;
    const uint64_t file_table = good[24] | good[25] << 8;
    // Entries: root at 0, then a.bin, b.bin, c.bin.
    auto entry_field = [&](int index, int field) {
        return static_cast<size_t>(block + file_table + 72 * index + 8 * field);
    };
    // Overwrites 8 bytes at `at` with `value`, little-endian.
    auto with = [&](size_t at, uint64_t value) {
        auto bytes = good;
        for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* file;
    };
    // As the case names show, field 0 is the name offset, 5 the data offset, 6 the size, 7 the LZ
    // size and 8 the Huffman size.
    const std::vector<Case> cases = {
        {"data offset past the end", with(entry_field(1, 5), 1u << 30), "a.bin"},
        {"size past the end", with(entry_field(1, 6), good.size()), "a.bin"},
        {"huge size", with(entry_field(1, 6), ~0ull - 5), "a.bin"},
        {"LZ size past the end", with(entry_field(2, 7), good.size()), "b.bin"},
        {"LZ size too small for the size", with(entry_field(2, 7), 12), "b.bin"},
        {"unpacked size of an LZ file wrong", with(entry_field(2, 6), 2999), "b.bin"},
        {"Huffman size past the end", with(entry_field(3, 8), good.size()), "c.bin"},
        {"Huffman size cut", with(entry_field(3, 8), 30), "c.bin"},
        {"huge Huffman target", with(entry_field(3, 6), 1ull << 40), "c.bin"},
    };
    for (const Case& c : cases) {
        auto archive = OpenBytes(c.bytes, "");
        // The header and tables are intact, so the archive still opens. The damage shows up only
        // when that one entry is read.
        ASSERT_NE(archive, nullptr) << c.what;
        auto entry = archive->FindFile(c.file);
        ASSERT_TRUE(entry) << c.what;
        EXPECT_EQ(archive->ReadWholeFile(*entry), std::nullopt) << c.what;
        archive->UnkeyArchiveTree();  // must skip the damaged entry without touching outside
    }
    // A name offset outside the block: the entry is not found, nothing else breaks.
    auto archive = OpenBytes(with(entry_field(1, 0), 1u << 20), "");
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(archive->FindFile("a.bin"));
    EXPECT_TRUE(archive->FindFile("b.bin"));
}
