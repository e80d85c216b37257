// Unpacking downloaded zip archives: folders, names in "/" and "\" forms and in the game's code
// page, entries that would leave the folder, links, damaged data and archives over the bounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/zip/zip_reader.h"
#include "net/zip/extract_zip.h"
#include "support/temp_dir.h"
#include "zip_fixture.h"

namespace {

namespace fs = std::filesystem;
using net_test::ReadBytes;
using net_test::WriteZip;
using net_test::ZipEntrySpec;

class ZipExtract : public ::testing::Test {
  protected:
    // Each call overwrites in.zip. EXPECT_TRUE is used because ASSERT cannot be used in a function
    // that returns a value.
    std::string Zip(const std::vector<ZipEntrySpec>& entries) {
        const std::string path = (dir.path() / "in.zip").string();
        EXPECT_TRUE(WriteZip(path, entries));
        return path;
    }
    std::string Out() const { return (dir.path() / "out").string(); }
    std::string Read(const std::string& relative) const {
        return ReadBytes((dir.path() / "out" / relative).string());
    }
    // Every name below the output folder, "/" separated, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (!fs::exists(dir.path() / "out")) return names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "out")) {
            names.push_back(fs::relative(entry.path(), dir.path() / "out").generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TempDir dir;
};

TEST(ZipEntryNames, OnlyNamesThatStayBelowTheFolderAreKept) {
    // Backslashes become slashes, and "." and empty steps are dropped. Names that merely contain
    // dots, such as "..a.txt", are kept. Every case with a ".." step gives an empty name,
    // including "dir/..", as do rooted paths, UNC paths and drive letters anywhere in the name, as
    // in "dir/C:a".
    const std::pair<const char*, const char*> cases[] = {
        {"a.txt", "a.txt"},
        {"dir/sub/a.txt", "dir/sub/a.txt"},
        {"dir\\sub\\a.txt", "dir/sub/a.txt"},
        {"./a.txt", "a.txt"},
        {"dir//a.txt", "dir/a.txt"},
        {"..a.txt", "..a.txt"},
        {"a..b/c", "a..b/c"},
        {"", ""},
        {"../a.txt", ""},
        {"dir/../../a.txt", ""},
        {"dir/..", ""},
        {"..\\a.txt", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"\\\\server\\share\\a", ""},
        {"C:/a.txt", ""},
        {"c:a.txt", ""},
        {"dir/C:a", ""},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(SafeZipEntryPath(name), path) << name;
}

TEST_F(ZipExtract, UnpacksFilesAndFoldersInBothSeparatorForms) {
    const std::string zip = Zip({{"top.txt", "top"},
                                 {"empty/", ""},
                                 {"dir/sub/file.txt", "deep"},
                                 {"win\\style\\file.txt", "back"},
                                 {"stored.bin", std::string("\0\1\2", 3), false, true}});
    // The output folder is given with a trailing slash here and without one in other tests; both
    // forms are accepted.
    EXPECT_EQ(ExtractZipToFolder(zip, Out() + "/"), ZipExtractResult::Done);
    EXPECT_EQ(Read("top.txt"), "top");
    EXPECT_EQ(Read("dir/sub/file.txt"), "deep");
    EXPECT_EQ(Read("win/style/file.txt"), "back");
    EXPECT_EQ(Read("stored.bin"), std::string("\0\1\2", 3));
    // A "/"-ended entry with no data becomes an empty folder.
    EXPECT_TRUE(fs::is_directory(dir.path() / "out" / "empty"));
}

TEST_F(ZipExtract, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    dir.Write("out/top.txt", "old contents that are longer");
    // The old file is longer than the new contents, so a stale tail would show. The only name left
    // afterwards is top.txt, so no temporary remains.
    EXPECT_EQ(ExtractZipToFolder(Zip({{"top.txt", "new"}}), Out()), ZipExtractResult::Done);
    EXPECT_EQ(Names(), std::vector<std::string>{"top.txt"});
    EXPECT_EQ(Read("top.txt"), "new");
}

TEST_F(ZipExtract, HostileEntriesAreRefusedAndTheGoodOnesArrive) {
    const std::string zip = Zip(net_test::HostileEntries());
    EXPECT_EQ(ExtractZipToFolder(zip, Out() + "/"), ZipExtractResult::Done);
    EXPECT_EQ(Names(), (std::vector<std::string>{"good", "good/one.txt", "two.txt"}));
    EXPECT_FALSE(fs::exists(dir.path() / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape2.txt"));
    // An absolute entry name is not written at its absolute path.
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
}

TEST_F(ZipExtract, EntriesThroughALinkOutOfTheFolderAreRefused) {
    test_support::TempDir outside;
    fs::create_directories(Out());
    fs::create_directory_symlink(outside.path(), dir.path() / "out" / "link");
    const std::string zip =
        Zip({{"link/a.txt", "x"}, {"LINK/new/b.txt", "x"}, {"link/dir/", ""}, {"ok.txt", "ok"}});
    EXPECT_EQ(ExtractZipToFolder(zip, Out()), ZipExtractResult::Done);
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_EQ(Read("ok.txt"), "ok");
}

TEST_F(ZipExtract, NamesInTheGamesCodePageBecomeUtf8) {
    // "表" in code page 932 ends with the byte of "\": a file, not a folder.
    const std::string zip = Zip({{"\x95\x5c", "file"}, {"\x83\x66\x81\x5b\x83\x5e/a.txt", "in"}});
    EXPECT_EQ(ExtractZipToFolder(zip, Out()), ZipExtractResult::Done);
    // The checks read UTF-8 names, so the converted names are what lands on disk.
    EXPECT_EQ(Read("表"), "file");
    EXPECT_EQ(Read("データ/a.txt"), "in");
}

TEST_F(ZipExtract, AnEmptyArchiveChangesNothing) {
    fs::create_directories(dir.path() / "out");
    // An empty archive still counts as Done.
    EXPECT_EQ(ExtractZipToFolder(Zip({}), Out()), ZipExtractResult::Done);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ZipExtract, SomethingElseThanAnArchiveCannotBeOpened) {
    dir.Write("in.zip", "this is no zip archive");
    EXPECT_EQ(ExtractZipToFolder((dir.path() / "in.zip").string(), Out()),
              ZipExtractResult::CannotOpen);
    // A file that is not an archive gives CannotOpen before any output folder is made.
    EXPECT_TRUE(Names().empty());
}

TEST_F(ZipExtract, ADamagedEntryIsNotDeliveredAndTheOthersAre) {
    const std::string zip =
        Zip({{"bad.txt", std::string(4000, 'q'), false, true}, {"good.txt", "good"}});
    std::string bytes = ReadBytes(zip);
    // Flip a byte in the middle of the stored data: its checksum no longer matches.
    const size_t at = bytes.find(std::string(100, 'q'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'X';
    std::ofstream(zip, std::ios::binary) << bytes;
    EXPECT_EQ(ExtractZipToFolder(zip, Out()), ZipExtractResult::Done);
    // The damaged entry leaves no partial file, while the next entry still arrives and the whole
    // still counts as Done.
    EXPECT_EQ(Names(), std::vector<std::string>{"good.txt"});
}

TEST_F(ZipExtract, ArchivesOverTheBoundsStop) {
    ZipExtractOptions small;
    // With a 1000-byte total, "a" (600) fits and "b" would bring it to 1200, so unpacking stops at
    // "b".
    small.limits.total_bytes = 1000;
    EXPECT_EQ(ExtractZipToFolder(Zip({{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}),
                                 Out(), small),
              ZipExtractResult::TooLarge);
    // What came before the bound stays.
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});

    // Two megabytes of one byte pack far tighter than 1 : 200.
    EXPECT_EQ(ExtractZipToFolder(Zip({{"bomb", std::string(2 << 20, '\0')}}), Out()),
              ZipExtractResult::TooLarge);
    // 2 << 20 is 2,097,152 zero bytes. Nothing of this entry is left behind; "a" from the first
    // archive is still in the shared output folder.
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "bomb"));
    // Small files that pack as well are fine.
    EXPECT_EQ(ExtractZipToFolder(Zip({{"blank", std::string(100000, '\0')}}), Out()),
              ZipExtractResult::Done);
    // 100,000 zero bytes pack tightly too, yet they unpack whole under the default bounds.
    EXPECT_EQ(Read("blank").size(), 100000u);
}

// Archives with 64-bit size fields (written by zip -fz, and by any archiver for archives over
// 4 GiB or 65,535 entries) state 0xFFFFFFFF in the 32-bit fields and the sizes in an extra field.
// The fixture was made by Info-ZIP's zip -fz.
TEST_F(ZipExtract, SizesInSixtyFourBitFieldsAreRead) {
    // The data folder comes from the build as PELTA_TEST_DATA_DIR. The reader's first entry
    // reports 6 bytes, the length of "hello\n", read from the 64-bit fields.
    const std::string zip = std::string(PELTA_TEST_DATA_DIR) + "/zip64_fields.zip";
    std::unique_ptr<kit::ZipReader> reader = kit::ZipReader::OpenFile(zip);
    ASSERT_TRUE(reader);
    kit::ZipEntryInfo info;
    ASSERT_EQ(reader->Current(info), kit::ZipStep::Ok);
    EXPECT_EQ(info.name, "a.txt");
    EXPECT_EQ(info.uncompressed_size, 6u);

    ASSERT_EQ(ExtractZipToFolder(zip, Out()), ZipExtractResult::Done);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "maps", "maps/numbers.txt"}));
    EXPECT_EQ(Read("a.txt"), "hello\n");
    std::string numbers;
    // 9 two-byte lines, 90 three-byte, 900 four-byte and 2001 five-byte lines give 18 + 270 + 3600
    // + 10005 = 13,893 bytes.
    for (int i = 1; i <= 3000; ++i) numbers += std::to_string(i) + "\n";
    EXPECT_EQ(Read("maps/numbers.txt"), numbers);
}

// The bounds count the bytes actually unpacked: an archive that states a small size in its 64-bit
// fields (which minizip itself does not read) cannot unpack more behind it.
TEST_F(ZipExtract, BoundsCountTheBytesUnpackedNotTheStatedSize) {
    std::string bytes = ReadBytes(std::string(PELTA_TEST_DATA_DIR) + "/zip64_fields.zip");
    // numbers.txt states 13,893 bytes in its local and central 64-bit fields: say 100 instead.
    const std::string stated("\x45\x36\0\0\0\0\0\0", 8), small("\x64\0\0\0\0\0\0\0", 8);
    int patched = 0;
    // Each replacement has the same length and never re-forms the searched bytes, so searching on
    // from the same offset moves forward. The loop must find exactly the local and the central
    // copy.
    for (size_t at = bytes.find(stated); at != std::string::npos; at = bytes.find(stated, at)) {
        bytes.replace(at, 8, small);
        ++patched;
    }
    ASSERT_EQ(patched, 2);
    const std::string zip = (dir.path() / "lying.zip").string();
    std::ofstream(zip, std::ios::binary) << bytes;

    ZipExtractOptions small_bound;
    small_bound.limits.total_bytes = 1000;
    // The bound is 1000 against the 13,893 bytes really unpacked, even though 100 is stated. Only
    // a.txt and the maps folder, made before the stop, remain.
    EXPECT_EQ(ExtractZipToFolder(zip, Out(), small_bound), ZipExtractResult::TooLarge);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "maps"}));

    // Within the bounds, the entry that is not the size it states is not delivered.
    EXPECT_EQ(ExtractZipToFolder(zip, Out()), ZipExtractResult::Done);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "maps"}));
}

TEST_F(ZipExtract, CancelStopsTheUnpacking) {
    // Already set before the call, so unpacking stops before the first entry and writes nothing.
    std::atomic<bool> cancel{true};
    ZipExtractOptions options;
    options.cancel = &cancel;
    EXPECT_EQ(ExtractZipToFolder(Zip({{"a", "a"}}), Out(), options), ZipExtractResult::Cancelled);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ZipExtract, CreatePathDirectoriesMakesTheFoldersBeforeTheLastName) {
    // The backslash also counts as a separator, so the folders a, b and c are made. The last name,
    // file.txt, is not created.
    EXPECT_TRUE(CreatePathDirectories(Out() + "/a/b\\c/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "out" / "a" / "b" / "c"));
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "a" / "b" / "c" / "file.txt"));
    dir.Write("blocked", "a file where a folder should be");
    // A file where a folder is needed makes the call fail.
    EXPECT_FALSE(CreatePathDirectories((dir.path() / "blocked" / "x" / "y").string()));
}

TEST(ZipReaderMemory, ReadsAnArchiveHeldInMemory) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "m.zip").string();
    // The third field marks "l" as a link entry.
    ASSERT_TRUE(WriteZip(path, {{"a.txt", "alpha"}, {"l", "target", true}}));
    const std::string bytes = ReadBytes(path);
    auto reader = kit::ZipReader::OpenMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(reader);
    kit::ZipEntryInfo info;
    ASSERT_EQ(reader->Current(info), kit::ZipStep::Ok);
    EXPECT_EQ(info.name, "a.txt");
    EXPECT_FALSE(info.is_symlink);
    ASSERT_TRUE(reader->OpenEntry());
    char buffer[16];
    // The 5 bytes of "alpha" arrive in one read, and the next read gives 0 at the entry's end.
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 5);
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(reader->CloseEntry());
    // Next moves to the link entry, and Current is called again to see it; after the last entry,
    // Next gives End.
    ASSERT_EQ(reader->Next(), kit::ZipStep::Ok);
    ASSERT_EQ(reader->Current(info), kit::ZipStep::Ok);
    EXPECT_TRUE(info.is_symlink);
    EXPECT_EQ(reader->Next(), kit::ZipStep::End);
}

}  // namespace
