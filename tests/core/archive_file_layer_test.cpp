// Files read through the kit's file layer with the archive reader plugged in: packed folders
// give the same bytes as the loose files, lookups follow the archive priority, and the limits
// of open files and open archives hold.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "archive_writer.h"
#include "core/archive/archive_reader.h"
#include "kit/files/file_layer.h"
#include "kit/files/path_resolver.h"
#include "support/temp_dir.h"

namespace {

using gamebuild::ArchiveCompression;
using gamebuild::ArchiveFile;
using gamebuild::ArchiveOptions;

// Mixes a fixed phrase with single random characters, the same for a given seed; the phrase gives
// the LZ coder repeats to find.
std::string Sample(size_t size, int seed) {
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) out += random() % 2 ? "map chip " : std::string(1, char(random()));
    out.resize(size);
    return out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Archive paths such as "whole0/" or "split0/Data/" do not exist yet, so their folders are
    // made first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class ArchiveFileLayerTest : public ::testing::Test {
  protected:
    // The reader is plugged into the kit's file layer before any file is read. The extension and
    // key text match what Options() packs with. Flag 0 puts archives before real files, as
    // ShortestPrefixAndPriority shows.
    void SetUp() override {
        reader_ = InstallArchiveReader();
        reader_->SetArchiveFileExtension("zorv");
        reader_->SetArchiveKeyText("layer key");
        reader_->SetArchivePriorityFlag(0);
        // Clears the folder listings the kit keeps, so no listing from an earlier test hides the
        // archives this one writes.
        kit::ForgetAllFolderListings();
    }
    void TearDown() override {
        UninstallArchiveReader();
        // A test that changes the priority flag would otherwise leave the kit's priority set for
        // the next test.
        kit::SetArchivePriority(kit::ArchivePriority::kArchivesFirst);
    }

    // Gives the absolute path of `relative` inside this test's temporary folder.
    std::string P(const std::string& relative) const { return (dir_.path() / relative).string(); }

    // Writes the loose tree under `loose/Data` and returns the files.
    std::vector<ArchiveFile> WriteLoose(ArchiveCompression compression) {
        // Two top folders, one with a nested subfolder, so both a whole-folder archive and
        // per-folder archives hold a path at depth two or more.
        std::vector<ArchiveFile> files = {
            {"BasicData/Game.dat", {}, compression},
            {"Picture/Title.png", {}, compression},
            {"Picture/Face/Hero.png", {}, compression},
        };
        int seed = 1;
        for (auto& file : files) {
            // Sizes are 3500, 4000 and 4500 bytes, each from its own seed, so no two files are
            // alike.
            const std::string bytes = Sample(3000 + 500 * seed, seed);
            file.bytes.assign(bytes.begin(), bytes.end());
            dir_.Write("loose/Data/" + file.path, bytes);
            ++seed;
        }
        return files;
    }

    ArchiveOptions Options() const {
        ArchiveOptions options;
        // This is the same key text SetUp gives the reader, so packed and read keys agree.
        options.key_text = "layer key";
        options.huffman_kb = 1;
        return options;
    }

    test_support::TempDir dir_;
    std::shared_ptr<ArchiveReader> reader_;
};

}  // namespace

TEST_F(ArchiveFileLayerTest, PackedFoldersReadLikeLooseFiles) {
    int round = 0;
    for (auto compression : {ArchiveCompression::kStored, ArchiveCompression::kLz,
                             ArchiveCompression::kHuffman, ArchiveCompression::kLzHuffman}) {
        // Archives stay open in the reader's table: every round packs into new folders.
        const std::string whole = "whole" + std::to_string(round) + "/";
        const std::string split = "split" + std::to_string(round) + "/";
        ++round;
        // Each round rewrites the same loose tree with the same seeds; only the compression of the
        // packed copies changes.
        const auto files = WriteLoose(compression);
        // The whole data folder as one archive, and each subfolder as its own archive.
        WriteBytes(P(whole + "Data.zorv"),
                   gamebuild::PackFolder(P("loose/Data"), Options(), compression));
        // Each subfolder's archive sits inside Data and is named after the folder it stands in
        // for.
        for (const char* folder : {"BasicData", "Picture"}) {
            WriteBytes(P(split + "Data/" + folder + ".zorv"),
                       gamebuild::PackFolder(P(std::string("loose/Data/") + folder), Options(),
                                             compression));
        }
        for (const auto& file : files) {
            const auto loose = kit::ReadWholeFile(P("loose/Data/" + file.path));
            ASSERT_TRUE(loose);
            EXPECT_EQ(kit::ReadWholeFile(P(whole + "Data/" + file.path)), loose) << file.path;
            EXPECT_EQ(kit::ReadWholeFile(P(split + "Data/" + file.path)), loose) << file.path;
            EXPECT_EQ(kit::FileSizeOf(P(whole + "Data/" + file.path)),
                      static_cast<int64_t>(loose->size()));
            // As bytes too, whether the archive hands its decoded file over or it is read.
            EXPECT_EQ(kit::ReadWholeFileBytes(P(whole + "Data/" + file.path)), file.bytes)
                << file.path;
        }
        // By name in another case and with backslashes.
        EXPECT_EQ(kit::ReadWholeFile(P(whole + "data\\PICTURE\\face/hero.PNG")),
                  kit::ReadWholeFile(P("loose/Data/Picture/Face/Hero.png")));
        // Case is ignored in every part of the path, including the folder names of the split
        // archive.
        EXPECT_EQ(kit::ReadWholeFile(P(split + "DATA/picture/TITLE.png")),
                  kit::ReadWholeFile(P("loose/Data/Picture/Title.png")));
        // A name absent from the archive, with no loose file there either, does not exist.
        EXPECT_FALSE(kit::FileExists(P(whole + "Data/Picture/Missing.png")));
    }
}

TEST_F(ArchiveFileLayerTest, HandleReadsSeeksAndEnds) {
    const auto files = WriteLoose(ArchiveCompression::kStored);
    WriteBytes(P("whole/Data.zorv"),
               gamebuild::PackFolder(P("loose/Data"), Options(), ArchiveCompression::kStored));
    // Game.dat, 3500 bytes, stored uncompressed.
    const auto& plain = files[0].bytes;
    const kit::FileHandle handle = kit::OpenFile(P("whole/Data/BasicData/Game.dat"));
    ASSERT_NE(handle, kit::kNoFile);
    EXPECT_EQ(kit::FileSize(handle), static_cast<int64_t>(plain.size()));
    // Seek returns 0 on success. Ten bytes before the end leaves only those ten to read, so a
    // request for 20 returns 10 and the handle is then at its end.
    ASSERT_EQ(kit::SeekFile(handle, -10, kit::SeekOrigin::kEnd), 0);
    std::vector<uint8_t> tail(20);
    EXPECT_EQ(kit::ReadFile(handle, tail.data(), 20), 10);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, plain.end() - 10));
    EXPECT_TRUE(kit::FileAtEnd(handle));
    EXPECT_EQ(kit::ReadFile(handle, tail.data(), 20), 0);
    ASSERT_EQ(kit::SeekFile(handle, 5, kit::SeekOrigin::kBegin), 0);
    EXPECT_FALSE(kit::FileAtEnd(handle));
    EXPECT_EQ(kit::ReadFile(handle, tail.data(), 3), 3);
    EXPECT_EQ(tail[0], plain[5]);
    EXPECT_EQ(kit::TellFile(handle), 8);
    // From position 8, moving back 100 still succeeds and stops at the start rather than failing.
    EXPECT_EQ(kit::SeekFile(handle, -100, kit::SeekOrigin::kCurrent), 0);
    EXPECT_EQ(kit::TellFile(handle), 0);
    // The reader counts the handles it has open; closing the only one brings the count back to 0.
    EXPECT_EQ(reader_->OpenFileCount(), 1);
    EXPECT_TRUE(kit::CloseFile(handle));
    EXPECT_EQ(reader_->OpenFileCount(), 0);
}

TEST_F(ArchiveFileLayerTest, ShortestPrefixAndPriority) {
    dir_.Write("game/Data/Picture/a.png", "real file");
    // The same name is in three places: as a loose file, in Data.zorv and in Data/Picture.zorv,
    // each with different content.
    WriteBytes(P("game/Data.zorv"),
               gamebuild::BuildArchive({{"Picture/a.png", {'w', 'h', 'o', 'l', 'e'}}}, Options()));
    WriteBytes(P("game/Data/Picture.zorv"),
               gamebuild::BuildArchive({{"a.png", {'s', 'u', 'b'}}}, Options()));
    // With flag 0, the archive for the shortest prefix, game/Data, wins over both the deeper
    // archive and the real file.
    EXPECT_EQ(kit::ReadWholeFile(P("game/data/picture/a.png")), "whole");
    reader_->SetArchivePriorityFlag(1);
    EXPECT_EQ(kit::ReadWholeFile(P("game/data/picture/a.png")), "real file");
    reader_->SetArchivePriorityFlag(0);
    // With archives switched off, the real file is read whatever the priority flag.
    reader_->SetUseArchives(false);
    EXPECT_EQ(kit::ReadWholeFile(P("game/Data/Picture/a.png")), "real file");
    reader_->SetUseArchives(true);
    // A file missing from the archive falls through to the real file.
    dir_.Write("game/Data/Picture/only_real.png", "only real");
    EXPECT_EQ(kit::ReadWholeFile(P("game/Data/Picture/only_real.png")), "only real");
}

TEST_F(ArchiveFileLayerTest, ExtensionSetting) {
    WriteBytes(P("game/Data.DXA"), gamebuild::BuildArchive({{"x.txt", {'d'}}}, Options()));
    WriteBytes(P("game/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'z'}}}, Options()));
    // With the extension set to "zorv", Data.DXA is ignored.
    EXPECT_EQ(kit::ReadWholeFile(P("game/Data/x.txt")), "z");
    // An empty extension and one of 63 characters both drop "zorv" for DXA, whose archive then
    // answers.
    for (const std::string& reset : {std::string(), std::string(63, 'e')}) {
        reader_->SetArchiveFileExtension(reset);
        EXPECT_EQ(kit::ReadWholeFile(P("game/Data/x.txt")), "d") << reset.size();
    }
    // 62 characters are accepted. No archive has that extension and no loose x.txt exists, so the
    // file is not found.
    reader_->SetArchiveFileExtension(std::string(62, 'e'));
    EXPECT_FALSE(kit::FileExists(P("game/Data/x.txt")));
}

TEST_F(ArchiveFileLayerTest, KeyTextIsCutTo63Bytes) {
    const std::string key63(63, 'k');
    ArchiveOptions options = Options();
    options.key_text = key63;
    WriteBytes(P("game/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'o', 'k'}}}, options));
    // A 64-byte key text is cut to its first 63, which the archive was built with.
    reader_->SetArchiveKeyText(key63 + "X");
    EXPECT_EQ(kit::ReadWholeFile(P("game/Data/x.txt")), "ok");
    // No key text set: the default key string.
    options.key_text = "";
    WriteBytes(P("other/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'d', 'f'}}}, options));
    // Unset key text and an empty one give the same key, the default key string.
    reader_->SetArchiveKeyText(std::nullopt);
    EXPECT_EQ(kit::ReadWholeFile(P("other/Data/x.txt")), "df");
}

TEST_F(ArchiveFileLayerTest, PreloadAndRelease) {
    const auto files = WriteLoose(ArchiveCompression::kLzHuffman);
    const std::string archive = P("game/Data.zorv");
    WriteBytes(archive,
               gamebuild::PackFolder(P("loose/Data"), Options(), ArchiveCompression::kLzHuffman));
    // Returns 0 when the archive is loaded, and -1 for a path with no file.
    EXPECT_EQ(reader_->PreloadArchive(archive), 0);
    EXPECT_EQ(reader_->PreloadArchive(P("game/missing.zorv")), -1);
    std::filesystem::remove(archive);  // everything now comes from memory
    for (const auto& file : files) {
        EXPECT_EQ(kit::ReadWholeFile(P("game/Data/" + file.path)),
                  std::string(file.bytes.begin(), file.bytes.end()))
            << file.path;
    }
    // The preloaded archive is the only one open. Releasing it closes it, and with its file
    // deleted the name no longer resolves.
    EXPECT_EQ(reader_->OpenArchiveCount(), 1u);
    reader_->ReleasePreloadedArchive(archive);
    EXPECT_EQ(reader_->OpenArchiveCount(), 0u);
    EXPECT_FALSE(kit::FileExists(P("game/Data/" + files[0].path)));
}

TEST_F(ArchiveFileLayerTest, SearchInsideAnArchive) {
    gamebuild::ArchiveFile title{"Picture/Title.png", {1, 2, 3}};
    // This is one day of 100 ns ticks past the first constant. FindAll reports the time in seconds
    // from that constant, so it reads back as 86400.
    title.write_time = 116444736000000000ull + 10000000ull * 86400;  // 1970-01-02
    WriteBytes(P("game/Data.zorv"), gamebuild::BuildArchive({title,
                                                             {"Picture/Face/Hero.png", {1}},
                                                             {"Picture/notes.txt", {1}},
                                                             {"BasicData/Game.dat", {1}}},
                                                            Options()));
    // The pattern ignores case, and Hero.png, inside Face, is not a direct child of Picture.
    const auto pngs = kit::FindAll(P("game/Data/picture/*.PNG"));
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pngs[0].name, "Title.png");
    EXPECT_EQ(pngs[0].size, 3);
    EXPECT_FALSE(pngs[0].is_folder);
    EXPECT_EQ(pngs[0].write_time, 86400);

    std::vector<std::string> names;
    for (const auto& entry : kit::FindAll(P("game/Data/Picture/*"))) names.push_back(entry.name);
    // Entries come in the order the files were given, with a folder where its first file appears,
    // then "." and "..". The archive's top folder lists "." without "..".
    EXPECT_EQ(names, (std::vector<std::string>{"Title.png", "Face", "notes.txt", ".", ".."}));
    names.clear();
    for (const auto& entry : kit::FindAll(P("game/Data/*"))) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Picture", "BasicData", "."}));
    names.clear();
    // Exactly five characters must come before the dot: Face has four and no dot, and the dot
    // entries do not match.
    for (const auto& entry : kit::FindAll(P("game/Data/Picture/?????.*")))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Title.png", "notes.txt"}));
}

TEST_F(ArchiveFileLayerTest, NamesInCodePage932) {
    ArchiveOptions options = Options();
    // Names go into the archive in code page 932, and the reader must match them against the paths
    // asked for here.
    options.code_page = 932;
    WriteBytes(P("game/Data.zorv"),
               gamebuild::BuildArchive({{"画像/勇者a.png", {'j', 'p'}}}, options));
    // ASCII case is ignored alongside the wide characters.
    EXPECT_EQ(kit::ReadWholeFile(P("game/Data/画像/勇者A.PNG")), "jp");
    const auto found = kit::FindAll(P("game/Data/画像/勇者?.png"));
    ASSERT_EQ(found.size(), 1u);
    // '?' matches the one character 'a', and the name comes back as written.
    EXPECT_EQ(found[0].name, "勇者a.png");
}

TEST_F(ArchiveFileLayerTest, OpenFileLimit) {
    WriteBytes(P("game/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'x'}}}, Options()));
    std::vector<std::string> log;
    reader_->SetLog([&](std::string_view line) { log.emplace_back(line); });
    // Allows two open files at most and leaves the archive limit as it is.
    reader_->SetLimitsForTest(ArchiveReader::kMaxArchives, 2);
    const auto a = kit::OpenFile(P("game/Data/x.txt"));
    const auto b = kit::OpenFile(P("game/Data/x.txt"));
    EXPECT_NE(a, kit::kNoFile);
    EXPECT_NE(b, kit::kNoFile);
    // The third open is refused and logs the reader's message once.
    EXPECT_EQ(kit::OpenFile(P("game/Data/x.txt")), kit::kNoFile);
    EXPECT_EQ(log, std::vector<std::string>{std::string(ArchiveReader::kTooManyFilesMessage)});
    kit::CloseFile(a);
    // Closing one handle frees its place for a new open.
    const auto c = kit::OpenFile(P("game/Data/x.txt"));
    EXPECT_NE(c, kit::kNoFile);
    kit::CloseFile(b);
    kit::CloseFile(c);
}

TEST_F(ArchiveFileLayerTest, ArchiveTableLimitClosesIdleArchives) {
    WriteBytes(P("one/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'1'}}}, Options()));
    WriteBytes(P("two/Data.zorv"), gamebuild::BuildArchive({{"x.txt", {'2'}}}, Options()));
    // Allows one archive at a time and leaves the open-file limit as it is.
    reader_->SetLimitsForTest(1, ArchiveReader::kMaxOpenFiles);
    const auto busy = kit::OpenFile(P("one/Data/x.txt"));
    ASSERT_NE(busy, kit::kNoFile);
    // The table is full and its only archive is in use: the second archive cannot be opened.
    EXPECT_FALSE(kit::FileExists(P("two/Data/x.txt")));
    kit::CloseFile(busy);
    // With its file closed, archive one is idle and is closed to make room, so the table still
    // holds one archive.
    EXPECT_EQ(kit::ReadWholeFile(P("two/Data/x.txt")), "2");
    EXPECT_EQ(reader_->OpenArchiveCount(), 1u);
    // Archive one is opened again after it was closed to make room for archive two.
    EXPECT_EQ(kit::ReadWholeFile(P("one/Data/x.txt")), "1");
}
