/*
 * Tests the kit's file layer, which reads files through numbered handles or whole, searches
 * folders with wildcards, asks an optional archive provider before or after the real files, stamps
 * real files, and can hold folder listings so that lookups are answered without asking the disk
 * again. The fixture writes a small Data tree whose names mix cases, including a folder named
 * Sub.png. TearDown clears the archive provider and sets the priority back to archives first,
 * since both stay set across calls. Archives are faked by providers that answer Open and Find from
 * a map or a fixed entry, so a test can tell which source served a read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "kit/files/file_layer.h"
#include "kit/files/host_files.h"
#include "kit/files/path_resolver.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace {

class FileLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path().string();
        dir_.Write("Data/BasicData/Game.dat", "0123456789");
        dir_.Write("Data/BasicData/Empty.dat", "");
        dir_.Write("Data/Picture/b.png", "bb");
        dir_.Write("Data/Picture/A.PNG", "a");
        dir_.Write("Data/Picture/c.txt", "c");
        // A folder with a file's extension: it shows up in *.png searches as a folder, and sizes,
        // reads and stamps treat it as missing.
        std::filesystem::create_directories(dir_.path() / "Data/Picture/Sub.png");
    }
    // Provider and priority stay set after a test returns, so each is reset here for the next one.
    void TearDown() override {
        kit::SetArchiveProvider(nullptr);
        kit::SetArchivePriority(kit::ArchivePriority::kArchivesFirst);
    }
    std::string R(const std::string& relative) { return root_ + "/" + relative; }

    test_support::TempDir dir_;
    std::string root_;
};

TEST_F(FileLayerTest, ReadsSeeksAndReportsTheEnd) {
    // Backslashes and a case unlike the disk's still find Data/BasicData/Game.dat.
    kit::FileHandle f = kit::OpenFile(R("data\\basicdata\\GAME.DAT"));
    ASSERT_NE(f, kit::kNoFile);
    EXPECT_EQ(kit::FileSize(f), 10);
    char buf[16] = {};
    EXPECT_EQ(kit::ReadFile(f, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(kit::TellFile(f), 4);
    EXPECT_FALSE(kit::FileAtEnd(f));

    // Seeks from each origin; results outside the file are clamped to it.
    struct Step {
        int64_t offset;
        kit::SeekOrigin origin;
        int64_t position;
    } steps[] = {
        {2, kit::SeekOrigin::kCurrent, 6}, {-3, kit::SeekOrigin::kEnd, 7},
        {1, kit::SeekOrigin::kBegin, 1},   {-50, kit::SeekOrigin::kCurrent, 0},
        {50, kit::SeekOrigin::kBegin, 10}, {5, kit::SeekOrigin::kEnd, 10},
    };
    // Traced from position 4: +2 from current gives 6, -3 from the end of 10 gives 7, 1 from the
    // start gives 1, -50 from 1 clamps to 0, 50 clamps to 10, and 5 past the end stays 10;
    // SeekFile returns 0 even when it clamps.
    for (const Step& s : steps) {
        EXPECT_EQ(kit::SeekFile(f, s.offset, s.origin), 0);
        EXPECT_EQ(kit::TellFile(f), s.position);
    }
    EXPECT_TRUE(kit::FileAtEnd(f));
    // At the end a read gets 0 bytes, not the -1 that a closed handle gets below.
    EXPECT_EQ(kit::ReadFile(f, buf, 4), 0);

    kit::SeekFile(f, 8, kit::SeekOrigin::kBegin);
    EXPECT_EQ(kit::ReadFile(f, buf, 16), 2);  // short read at the end
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_TRUE(kit::FileAtEnd(f));

    EXPECT_TRUE(kit::CloseFile(f));
    // A handle closes once; the second close fails.
    EXPECT_FALSE(kit::CloseFile(f));
    // A closed handle fails every call.
    EXPECT_EQ(kit::ReadFile(f, buf, 1), -1);
    EXPECT_EQ(kit::SeekFile(f, 0, kit::SeekOrigin::kBegin), -1);
    EXPECT_EQ(kit::TellFile(f), -1);
    EXPECT_EQ(kit::FileSize(f), -1);
    EXPECT_TRUE(kit::FileAtEnd(f));
}

TEST_F(FileLayerTest, OpenFailsWithZero) {
    EXPECT_EQ(kit::OpenFile(R("Data/Missing.dat")), kit::kNoFile);
    EXPECT_EQ(kit::OpenFile(R("Data/BasicData")), kit::kNoFile);  // a folder
    EXPECT_EQ(kit::OpenFile(""), kit::kNoFile);
    EXPECT_EQ(kit::FileSizeOf(R("Data/Missing.dat")), -1);
    EXPECT_EQ(kit::FileSizeOf(R("data/basicdata/empty.dat")), 0);
    // ReadWholeFile tells a missing file (no value) from an empty one (an empty string), as
    // FileSizeOf does with -1 and 0.
    EXPECT_FALSE(kit::ReadWholeFile(R("Data/Missing.dat")).has_value());
    EXPECT_EQ(kit::ReadWholeFile(R("data/basicdata/empty.dat")), std::string());
    EXPECT_EQ(kit::ReadWholeFile(R("DATA/BASICDATA/GAME.DAT")), std::string("0123456789"));
}

// A whole file as bytes: the same contents as the text read, taken in pieces of 4 MB with a word
// asked before each, so that a stop ends the read of a big file early; a read it stops, like a
// file that is not there, gives nothing.
TEST_F(FileLayerTest, WholeFileBytesComeInPiecesThatCanBeStopped) {
    // 4 MB is 4194304 bytes; the big file is two such pieces and 7 bytes more, so a full read asks
    // three times.
    constexpr size_t kPiece = size_t(4) << 20;
    std::string big(2 * kPiece + 7, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 % 251);
    dir_.Write("Data/Sound/Big.ogg", big);
    // Static, so the lambda, which captures nothing, can count; keep_going says stop on the
    // stop_at-th question, and since asked starts at 1, stop_at 0 never stops.
    static int asked = 0;
    static int stop_at = 0;  // the question answered "stop"; 0 never
    const auto keep_going = [] { return ++asked != stop_at; };
    struct Case {
        std::string path;
        int stop_at;
        std::optional<std::string> content;
        int asked;
    } cases[] = {
        {"data/sound/BIG.ogg", 0, big, 3},          {"Data/Sound/Big.ogg", 1, std::nullopt, 1},
        {"Data/Sound/Big.ogg", 3, std::nullopt, 3}, {"Data/BasicData/Game.dat", 0, "0123456789", 1},
        {"Data/BasicData/Empty.dat", 0, "", 0},     {"Data/Missing.dat", 0, std::nullopt, 0},
    };
    // Worked through: the big file asks 3 times; stopped at question 1 it gives no value; stopped
    // at question 3, after two whole pieces, it still gives no value; the 10-byte file asks once,
    // and the empty and the missing file never ask.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " stopped at " + std::to_string(c.stop_at));
        // Both are reset for each case, as the statics outlive it.
        asked = 0;
        stop_at = c.stop_at;
        const std::optional<std::vector<uint8_t>> bytes =
            kit::ReadWholeFileBytes(R(c.path), keep_going);
        ASSERT_EQ(bytes.has_value(), c.content.has_value());
        if (bytes) {
            EXPECT_EQ(*bytes, std::vector<uint8_t>(c.content->begin(), c.content->end()));
        }
        EXPECT_EQ(asked, c.asked);
    }
    // Without a word to ask, the read goes to the end.
    EXPECT_EQ(kit::ReadWholeFileBytes(R("Data/Sound/Big.ogg"))->size(), big.size());
    EXPECT_EQ(kit::ReadWholeFile(R("Data/Sound/Big.ogg")), big);

    // A stream that gives less than each read asks for is read on to its end, nothing between.
    class Trickle : public test_support::MemoryStream {
      public:
        using MemoryStream::MemoryStream;
        // At most 1000 bytes per call, so the 4500-byte stream comes in reads of 1000, 1000, 1000,
        // 1000 and 500.
        int64_t Read(void* buffer, int64_t size) override {
            return MemoryStream::Read(buffer, std::min<int64_t>(size, 1000));
        }
    };
    class TrickleArchive : public kit::ArchiveProvider {
      public:
        explicit TrickleArchive(std::string bytes) : bytes_(std::move(bytes)) {}
        // Every path opens the same bytes, so Trickle.ogg, which is not on disk, is served from
        // them.
        std::unique_ptr<kit::ArchiveStream> Open(const std::string&) override {
            return std::make_unique<Trickle>(bytes_);
        }
        bool Find(const std::string&, std::vector<kit::FindEntry>*) override { return false; }

      private:
        std::string bytes_;
    };
    // The provider holds the first 4500 bytes of big; TearDown removes it.
    kit::SetArchiveProvider(std::make_shared<TrickleArchive>(big.substr(0, 4500)));
    EXPECT_EQ(kit::ReadWholeFileBytes(R("Data/Sound/Trickle.ogg")),
              std::vector<uint8_t>(big.begin(), big.begin() + 4500));
    EXPECT_EQ(kit::ReadWholeFile(R("Data/Sound/Trickle.ogg")), big.substr(0, 4500));
}

TEST_F(FileLayerTest, HandlesAreDistinctAndNeverZero) {
    int before = kit::OpenFileCount();
    kit::FileHandle a = kit::OpenFile(R("Data/Picture/b.png"));
    kit::FileHandle b = kit::OpenFile(R("Data/Picture/b.png"));
    EXPECT_NE(a, kit::kNoFile);
    EXPECT_NE(b, kit::kNoFile);
    EXPECT_NE(a, b);
    // OpenFileCount counts live handles: two opens raise it by 2, and two closes bring it back.
    EXPECT_EQ(kit::OpenFileCount(), before + 2);
    char c;
    kit::ReadFile(a, &c, 1);
    EXPECT_EQ(kit::TellFile(b), 0);  // positions are per handle
    kit::CloseFile(a);
    kit::CloseFile(b);
    EXPECT_EQ(kit::OpenFileCount(), before);
}

// Keeps the names in the order found, so a comparison checks order as well.
std::vector<std::string> Names(const std::vector<kit::FindEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

TEST_F(FileLayerTest, WildcardSearchOfARealFolder) {
    // The order is by name without regard to case (A, b, Sub), not by bytes, which would put Sub
    // before b; the folder Sub.png matches *.png too.
    EXPECT_EQ(Names(kit::FindAll(R("data\\PICTURE\\*.png"))),
              (std::vector<std::string>{"A.PNG", "b.png", "Sub.png"}));
    // With * the listing also has . and .., and they come first.
    EXPECT_EQ(Names(kit::FindAll(R("Data/Picture/*"))),
              (std::vector<std::string>{".", "..", "A.PNG", "b.png", "c.txt", "Sub.png"}));
    EXPECT_TRUE(kit::FindAll(R("Data/Picture/*.bmp")).empty());
    EXPECT_TRUE(kit::FindAll(R("Data/NoFolder/*")).empty());

    kit::FindEntry entry;
    // ? stands for one character: A.PNG and b.png match, while Sub.png and c.txt do not.
    kit::FindHandle h = kit::FindFirst(R("data/picture/?.png"), &entry);
    ASSERT_NE(h, kit::kNoFind);
    EXPECT_EQ(entry.name, "A.PNG");
    EXPECT_FALSE(entry.is_folder);
    EXPECT_EQ(entry.size, 1);
    ASSERT_TRUE(kit::FindNext(h, &entry));
    EXPECT_EQ(entry.name, "b.png");
    EXPECT_EQ(entry.size, 2);
    EXPECT_GT(entry.write_time, 0);
    EXPECT_FALSE(kit::FindNext(h, &entry));
    kit::FindClose(h);
    // Once closed, the search handle gives no more entries.
    EXPECT_FALSE(kit::FindNext(h, &entry));

    EXPECT_EQ(kit::FindFirst(R("Data/Picture/*.bmp"), &entry), kit::kNoFind);
    // sub.* finds the folder Sub.png despite the case and marks it as a folder.
    h = kit::FindFirst(R("Data/Picture/sub.*"), &entry);
    ASSERT_NE(h, kit::kNoFind);
    EXPECT_TRUE(entry.is_folder);
    kit::FindClose(h);
}

// An archive reader stand-in: files by exact absolute path.
class FakeArchive : public kit::ArchiveProvider {
  public:
    // Records every path asked, hit or miss, and gives nullptr for a path not in files.
    std::unique_ptr<kit::ArchiveStream> Open(const std::string& path) override {
        opened.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) return nullptr;
        return std::make_unique<test_support::MemoryStream>(it->second);
    }
    bool Find(const std::string& pattern, std::vector<kit::FindEntry>* out) override {
        // rfind from 0 tests folder as a prefix of the pattern, and an empty folder is a prefix of
        // every pattern; on a match one entry, Inside.dat, is added.
        if (pattern.rfind(folder, 0) != 0) return false;
        out->push_back({"Inside.dat", false, 3, 0, 0});
        return true;
    }

    // Keyed by exact absolute path: no case folding or separator change is done here.
    std::map<std::string, std::string> files;
    std::string folder;
    std::vector<std::string> opened;
};

TEST_F(FileLayerTest, ArchiveProviderIsAskedByPriority) {
    auto archive = std::make_shared<FakeArchive>();
    archive->files[R("Data/BasicData/Game.dat")] = "from archive";
    archive->files[R("Data/Only/InArchive.dat")] = "packed";
    kit::SetArchiveProvider(archive);

    struct Case {
        kit::ArchivePriority priority;
        std::string path;
        std::optional<std::string> content;
    } cases[] = {
        {kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Game.dat", "from archive"},
        {kit::ArchivePriority::kRealFilesFirst, "Data/BasicData/Game.dat", "0123456789"},
        {kit::ArchivePriority::kArchivesFirst, "Data/Only/InArchive.dat", "packed"},
        {kit::ArchivePriority::kRealFilesFirst, "Data/Only/InArchive.dat", "packed"},
        {kit::ArchivePriority::kArchivesFirst, "Data/Picture/b.png", "bb"},
        {kit::ArchivePriority::kRealFilesFirst, "Data/Nowhere.dat", std::nullopt},
    };
    // Worked through: Game.dat is in both places, so the priority picks the archive's or the
    // disk's bytes; InArchive.dat is only packed and is served either way; b.png is only on disk;
    // Nowhere.dat is in neither, giving no value and size -1. FileSizeOf agrees with the read each
    // time.
    for (const Case& c : cases) {
        kit::SetArchivePriority(c.priority);
        EXPECT_EQ(kit::ReadWholeFile(R(c.path)), c.content) << c.path;
        EXPECT_EQ(kit::FileSizeOf(R(c.path)),
                  c.content ? static_cast<int64_t>(c.content->size()) : -1)
            << c.path;
    }

    // Handles on archive files behave like real ones.
    kit::SetArchivePriority(kit::ArchivePriority::kArchivesFirst);
    kit::FileHandle f = kit::OpenFile(R("Data/Only/InArchive.dat"));
    ASSERT_NE(f, kit::kNoFile);
    // packed is 6 bytes: seeking -2 from the end lands at 4, so a read of 4 gets the last 2.
    kit::SeekFile(f, -2, kit::SeekOrigin::kEnd);
    char buf[4];
    EXPECT_EQ(kit::ReadFile(f, buf, 4), 2);
    EXPECT_TRUE(kit::FileAtEnd(f));
    kit::CloseFile(f);

    // The archive receives absolute paths as written, backslashes turned to "/".
    archive->opened.clear();
    kit::OpenFile("\\nowhere\\X.dat");
    ASSERT_EQ(archive->opened.size(), 1u);
    EXPECT_EQ(archive->opened[0], "/nowhere/X.dat");
}

// A stamp is that of the real file a read would open: none for a file an archive serves, a
// folder or a missing file.
TEST_F(FileLayerTest, StampsAreThoseOfTheRealFileAReadOpens) {
    auto archive = std::make_shared<FakeArchive>();
    archive->files[R("Data/BasicData/Game.dat")] = "from archive";
    archive->files[R("Data/Only/InArchive.dat")] = "packed";
    struct Case {
        bool with_archive;
        kit::ArchivePriority priority;
        std::string path;
        int64_t real_size;  // -1: no stamp
    } cases[] = {
        {false, kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Game.dat", 10},
        {false, kit::ArchivePriority::kArchivesFirst, "data/basicdata/GAME.DAT", 10},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Empty.dat", 0},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/Picture/Sub.png", -1},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/Nowhere.dat", -1},
        {true, kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Game.dat", -1},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/BasicData/Game.dat", 10},
        {true, kit::ArchivePriority::kArchivesFirst, "Data/Picture/b.png", 2},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/Only/InArchive.dat", -1},
    };
    // Worked through: with archives first, Game.dat is served by the archive, so the real file
    // beside it gets no stamp; with real files first it gets one of size 10; b.png, not packed,
    // keeps its real stamp even with archives first; and InArchive.dat, only packed, never has
    // one.
    for (const Case& c : cases) {
        kit::SetArchiveProvider(c.with_archive ? archive : nullptr);
        kit::SetArchivePriority(c.priority);
        const std::optional<kit::RealFileStamp> stamp = kit::StampOfRealFile(R(c.path));
        ASSERT_EQ(stamp.has_value(), c.real_size >= 0) << c.path;
        if (stamp) {
            EXPECT_EQ(stamp->size, c.real_size) << c.path;
        }
    }
    // From here on, stamps come from the disk alone.
    kit::SetArchiveProvider(nullptr);

    // A file moved over another is another file, whatever its bytes.
    const std::optional<kit::RealFileStamp> before =
        kit::StampOfRealFile(R("Data/BasicData/Game.dat"));
    dir_.Write("Data/BasicData/New.dat", "0123456789");
    std::filesystem::rename(dir_.path() / "Data/BasicData/New.dat",
                            dir_.path() / "Data/BasicData/Game.dat");
    const std::optional<kit::RealFileStamp> after =
        kit::StampOfRealFile(R("Data/BasicData/Game.dat"));
    ASSERT_TRUE(before && after);
    // Same size and same bytes, yet the stamps differ, so a stamp tells a file from another that
    // replaced it, not only its size; asked again with nothing changed, it is equal.
    EXPECT_NE(*before, *after);
    EXPECT_EQ(kit::StampOfRealFile(R("Data/BasicData/Game.dat")), after);
}

TEST_F(FileLayerTest, SearchAsksArchiveByPriority) {
    auto archive = std::make_shared<FakeArchive>();
    archive->folder = R("Data/Picture");
    kit::SetArchiveProvider(archive);
    kit::SetArchivePriority(kit::ArchivePriority::kArchivesFirst);
    // With archives first, the archive's answer for the folder hides the real files.
    EXPECT_EQ(Names(kit::FindAll(R("Data/Picture/*"))), (std::vector<std::string>{"Inside.dat"}));
    kit::SetArchivePriority(kit::ArchivePriority::kRealFilesFirst);
    EXPECT_EQ(Names(kit::FindAll(R("Data/Picture/*.png"))),
              (std::vector<std::string>{"A.PNG", "b.png", "Sub.png"}));
    // With real files first, the real listing answers *.png; *.dat matches nothing real, so the
    // archive's entry is returned.
    EXPECT_EQ(Names(kit::FindAll(R("Data/Picture/*.dat"))),
              (std::vector<std::string>{"Inside.dat"}));
}

// While folder listings are held, every question about a real file is answered as without the
// hold, archives included; only a name the held listing lacks is answered from it.
TEST_F(FileLayerTest, HeldListingsAnswerAsTheFileSystemDoes) {
    auto archive = std::make_shared<FakeArchive>();
    archive->files[R("Data/Picture/Packed.png")] = "packed";
    archive->files[R("Data/NoFolder/Packed.png")] = "deep";
    struct Case {
        bool with_archive;
        kit::ArchivePriority priority;
        std::string path;
        int64_t size;  // -1: missing
        bool real;     // a real file that has a stamp
    } cases[] = {
        {false, kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Game.dat", 10, true},
        {false, kit::ArchivePriority::kArchivesFirst, "DATA/basicdata/game.DAT", 10, true},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/Picture/a.png", 1, true},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/BasicData/Empty.dat", 0, true},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/Picture/Sub.png", -1, false},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/Picture/Missing.png", -1, false},
        {false, kit::ArchivePriority::kArchivesFirst, "Data/NoFolder/Missing.png", -1, false},
        {true, kit::ArchivePriority::kArchivesFirst, "Data/Picture/Packed.png", 6, false},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/Picture/Packed.png", 6, false},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/NoFolder/Packed.png", 4, false},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/Picture/b.png", 2, true},
        {true, kit::ArchivePriority::kRealFilesFirst, "Data/Picture/Missing.png", -1, false},
    };
    // Each case runs without and with a hold, twice each; with a hold, the second pass is answered
    // from listings the first pass read, and the answers must match.
    for (bool held : {false, true}) {
        std::optional<kit::HeldFolderListings> hold;
        // The optional lives in the loop body, so the hold ends before the next value of held.
        if (held) hold.emplace();
        for (int pass = 0; pass < 2; ++pass) {  // the second pass reads held listings
            // NoFolder/Packed.png shows that a folder missing on disk still lets the archive
            // answer, and Sub.png, a folder, counts as missing for size, existence, stamp and
            // read.
            for (const Case& c : cases) {
                kit::SetArchiveProvider(c.with_archive ? archive : nullptr);
                kit::SetArchivePriority(c.priority);
                const std::string where = c.path + (held ? " held" : "");
                EXPECT_EQ(kit::FileSizeOf(R(c.path)), c.size) << where;
                EXPECT_EQ(kit::FileExists(R(c.path)), c.size >= 0) << where;
                EXPECT_EQ(kit::StampOfRealFile(R(c.path)).has_value(), c.real) << where;
                const std::optional<std::string> bytes = kit::ReadWholeFile(R(c.path));
                EXPECT_EQ(bytes ? int64_t(bytes->size()) : -1, c.size) << where;
            }
        }
    }
}

// A file that appears between two held reads of its folder: the kit's own writes are seen at
// once; one written behind its back is seen once the hold has ended.
TEST_F(FileLayerTest, AFileThatAppearsIsFoundOnceTheHoldEnds) {
    const std::string late = R("Data/Picture/Late.png");
    const std::string written = R("Data/Picture/Written.png");
    {
        // The hold lasts until the closing brace.
        const kit::HeldFolderListings hold;
        EXPECT_FALSE(kit::FileExists(late));
        dir_.Write("Data/Picture/Late.png", "late");
        // The held listing answers: no call to the file system learns of the new file.
        EXPECT_FALSE(kit::FileExists(late));
        EXPECT_EQ(kit::OpenFile(late), kit::kNoFile);
        bool known_missing = false;
        // ResolvePath gives the path back unchanged and flags it as known to be missing.
        EXPECT_EQ(kit::ResolvePath(late, &known_missing), late);
        EXPECT_TRUE(known_missing);
        // A write through the kit is seen at once, under any case, and resolves to the spelling it
        // was written with.
        ASSERT_TRUE(kit::WriteWholeFile(written, "kit"));
        EXPECT_EQ(kit::FileSizeOf(written), 3);
        EXPECT_EQ(kit::FileSizeOf(R("data/picture/written.PNG")), 3);
        EXPECT_EQ(kit::ResolvePath(R("data/picture/written.PNG"), &known_missing), written);
        EXPECT_FALSE(known_missing);
    }
    // Once the hold is gone, the disk is asked again and the file is found, under any case.
    EXPECT_EQ(kit::FileSizeOf(late), 4);
    EXPECT_EQ(kit::FileSizeOf(R("DATA/PICTURE/LATE.PNG")), 4);
    // Behind the kit's back again, while the folder's listing from before is kept.
    dir_.Write("Data/Picture/Later.png", "later");
    {
        // A new hold trusts no listing read before it: the folder is listed again.
        const kit::HeldFolderListings hold;
        EXPECT_EQ(kit::FileSizeOf(R("data/picture/LATER.png")), 5);
        EXPECT_TRUE(kit::FileExists(R("Data/Picture/Later.png")));
        EXPECT_EQ(kit::ReadWholeFile(R("data/picture/late.png")), "late");
        // Starting at true shows that ResolvePath sets it to false, rather than merely leaving it
        // alone.
        bool known_missing = true;
        EXPECT_EQ(kit::ResolvePath(late, &known_missing), late);
        EXPECT_FALSE(known_missing);
    }
}

}  // namespace
