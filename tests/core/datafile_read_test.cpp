// Reading data files whole or a first piece at a time: what a stream over a piece throws, what
// the reads give for files of every size (one of a game's sizes is read whole at once, one larger
// than any game's is never read past its first piece), files that end before the size they had,
// and when a parse runs again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/datafile/file_bytes.h"
#include "core/stream/data_stream.h"
#include "kit/files/file_layer.h"
#include "support/data_file_reads.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Bytes that tell one place from another.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 37 + i / 251) & 0xFF);
    return bytes;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

enum class Outcome { kRead, kNeedsMore, kDamaged };

template <class Read>
Outcome Try(Read&& read) {
    try {
        read();
        return Outcome::kRead;
    } catch (const DataStreamNeedsMore&) {
        return Outcome::kNeedsMore;
    } catch (const DataStreamError&) {
        return Outcome::kDamaged;
    }
}

// A piece of 40 bytes of a file of 100: an item that ends inside the piece is read, one that
// ends inside the file asks for more, one that ends past the file is damage. The position stays
// where it was when nothing is read.
TEST(DataStreamOverAPiece, ItemsPastThePieceAskForMoreAndPastTheFileAreDamage) {
    std::vector<uint8_t> bytes = Pattern(40);
    Put32(bytes, 20, 5);   // a text of 5 bytes at 20: ends at 29
    Put32(bytes, 30, 50);  // a text of 50 bytes at 30: ends at 84, past the piece
    Put32(bytes, 36, 70);  // a text of 70 bytes at 36: ends at 110, past the file
    struct Case {
        const char* what;
        size_t position;
        std::function<void(DataStream&)> read;
        Outcome outcome;
    } cases[] = {
        {"byte, last of the piece", 39, [](DataStream& s) { s.ReadByte(); }, Outcome::kRead},
        {"byte past the piece", 40, [](DataStream& s) { s.ReadByte(); }, Outcome::kNeedsMore},
        {"byte past the file", 100, [](DataStream& s) { s.ReadByte(); }, Outcome::kDamaged},
        {"int32 across the piece's end", 38, [](DataStream& s) { s.ReadInt32(); },
         Outcome::kNeedsMore},
        {"int32 across the file's end", 98, [](DataStream& s) { s.ReadInt32(); },
         Outcome::kDamaged},
        {"text inside the piece", 20, [](DataStream& s) { s.ReadText(); }, Outcome::kRead},
        {"text past the piece", 30, [](DataStream& s) { s.ReadText(); }, Outcome::kNeedsMore},
        {"text past the file", 36, [](DataStream& s) { s.ReadText(); }, Outcome::kDamaged},
        {"int32 run across the piece", 24,
         [](DataStream& s) {
             std::vector<int32_t> values(5);
             s.ReadInt32Run(values);
         },
         Outcome::kNeedsMore},
        {"int32 run across the file", 24,
         [](DataStream& s) {
             std::vector<int32_t> values(20);
             s.ReadInt32Run(values);
         },
         Outcome::kDamaged},
        {"count that fits the piece", 10, [](DataStream& s) { s.RequireItems(7, 4); },
         Outcome::kRead},
        {"count that fits the file only", 10, [](DataStream& s) { s.RequireItems(8, 4); },
         Outcome::kNeedsMore},
        {"count that fits the file exactly", 10, [](DataStream& s) { s.RequireItems(45, 2); },
         Outcome::kNeedsMore},
        {"count one past the file", 10, [](DataStream& s) { s.RequireItems(46, 2); },
         Outcome::kDamaged},
        {"negative count", 10, [](DataStream& s) { s.RequireItems(-1, 1); }, Outcome::kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataStream stream = DataStream::ViewingStart(bytes, 100);
        stream.text_is_utf8 = true;
        stream.position = c.position;
        EXPECT_EQ(Try([&] { c.read(stream); }), c.outcome);
        if (c.outcome != Outcome::kRead) {
            EXPECT_EQ(stream.position, c.position);
        }
    }
    DataStream stream = DataStream::ViewingStart(bytes, 100);
    EXPECT_EQ(stream.WholeSize(), 100u);
    EXPECT_EQ(stream.ByteAt(39), bytes[39]);
    EXPECT_EQ(Try([&] { stream.ByteAt(40); }), Outcome::kNeedsMore);
    EXPECT_EQ(Try([&] { stream.ByteAt(99); }), Outcome::kNeedsMore);
    EXPECT_EQ(stream.ByteAt(100), -1);
    stream.position = 40;
    EXPECT_FALSE(stream.AtEnd());
    stream.position = 100;
    EXPECT_TRUE(stream.AtEnd());
    // A stream over a whole file never asks for more.
    DataStream whole = DataStream::ViewingStart(bytes, 10);
    EXPECT_EQ(whole.WholeSize(), 40u);
    whole.position = 40;
    EXPECT_EQ(Try([&] { whole.ReadByte(); }), Outcome::kDamaged);
    EXPECT_EQ(whole.ByteAt(40), -1);
}

class DataFileReadTest : public ::testing::Test {
  protected:
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return dir_.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A file of `size` bytes, holes but for `head` at its start.
    fs::path Sparse(const std::string& name, uint64_t size, const std::vector<uint8_t>& head) {
        const fs::path path = Write(name, head);
        fs::resize_file(path, size);
        return path;
    }
    test_support::TempDir dir_;
};

// Files up to the size read at once are read whole by the first read; larger ones give the
// piece and their size, and are read whole when asked; one larger than any game's gives its
// piece as all there is. With the size read at once lowered to the piece, files of a few MiB take
// the piece's path.
TEST_F(DataFileReadTest, TheFirstReadTakesAGamesFileWholeAndALargerOneByAPiece) {
    const std::vector<uint8_t> pattern = Pattern(kDataFileFirstPieceBytes + 3001);
    constexpr uint64_t kAtOnce = kDataFileReadAtOnceBytes;
    constexpr uint64_t kPiece = kDataFileFirstPieceBytes;
    // Ten times the user database of 100,000 rows of twelve cells that bench_data_load loads:
    // a game's file even that large is read at once.
    constexpr uint64_t kTenBigDatabases = uint64_t(9'162'416) * 10;
    struct Case {
        const char* what;
        uint64_t at_once;
        uint64_t size;
        size_t first_bytes;
        uint64_t whole_size;
        bool read_whole;  // ReadWhole is cheap enough to try
    } cases[] = {
        {"empty", kAtOnce, 0, 0, 0, true},
        {"small", kAtOnce, 301, 301, 301, true},
        {"a piece and more", kAtOnce, kPiece + 3001, kPiece + 3001, kPiece + 3001, true},
        {"ten times a big game's user database", kAtOnce, kTenBigDatabases, kTenBigDatabases,
         kTenBigDatabases, false},
        {"the most read at once", kAtOnce, kAtOnce, kAtOnce, kAtOnce, false},
        {"a byte past what is read at once", kAtOnce, kAtOnce + 1, kPiece, kAtOnce + 1, false},
        {"the largest a game may have", kAtOnce, kLargestDataFileBytes, kPiece,
         kLargestDataFileBytes, false},
        {"a byte larger than any game's", kAtOnce, kLargestDataFileBytes + 1, kPiece, kPiece, true},
        {"4 GiB of holes", kAtOnce, uint64_t(4) << 30, kPiece, kPiece, true},
        {"the piece exactly, by pieces", kPiece, kPiece, kPiece, kPiece, true},
        {"a byte past the piece, by pieces", kPiece, kPiece + 1, kPiece, kPiece + 1, true},
        {"a piece and more, by pieces", kPiece, kPiece + 3001, kPiece, kPiece + 3001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size read at once is left as the loaders have it unless the case lowers it.
        std::optional<test_support::ReadByPieceAbove> by_piece;
        if (c.at_once != kDataFileReadAtOnceBytes) by_piece.emplace(c.at_once);
        const size_t written = size_t(std::min<uint64_t>(c.size, pattern.size()));
        const std::vector<uint8_t> head(pattern.begin(), pattern.begin() + ptrdiff_t(written));
        const fs::path path = Sparse("Data.dat", c.size, head);
        std::optional<DataFileRead> read = ReadDataFileStart(path.string());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->bytes.size(), c.first_bytes);
        EXPECT_EQ(read->whole_size, c.whole_size);
        EXPECT_EQ(read->Whole(), c.first_bytes == c.whole_size);
        EXPECT_TRUE(std::equal(read->bytes.begin(),
                               read->bytes.begin() + ptrdiff_t(std::min(written, c.first_bytes)),
                               pattern.begin()));
        EXPECT_EQ(read->Stream().WholeSize(), c.whole_size);
        if (!c.read_whole) continue;
        read->ReadWhole();
        EXPECT_TRUE(read->Whole());
        EXPECT_EQ(read->bytes.size(), std::min<uint64_t>(c.whole_size, c.size));
        EXPECT_TRUE(
            std::equal(read->bytes.begin(),
                       read->bytes.begin() + ptrdiff_t(std::min(written, read->bytes.size())),
                       pattern.begin()));
        std::optional<FileBuffer> whole = ReadDataFileWhole(path.string());
        ASSERT_TRUE(whole.has_value());
        EXPECT_TRUE(std::ranges::equal(*whole, read->bytes));
    }
    EXPECT_FALSE(ReadDataFileStart((dir_.path() / "Missing.dat").string()).has_value());
    EXPECT_FALSE(ReadDataFileStart(dir_.path().string()).has_value());
    EXPECT_FALSE(ReadDataFileStart("").has_value());
    EXPECT_FALSE(ReadDataFileWhole((dir_.path() / "Missing.dat").string()).has_value());
}

// A file in an archive that says it holds `claimed` bytes and gives `given`: a file that ends
// before its size, as one cut short between the moment its size is taken and its read.
class ShortArchive : public kit::ArchiveProvider {
  public:
    ShortArchive(std::string path, int64_t claimed, std::vector<uint8_t> given)
        : path_(std::move(path)), claimed_(claimed), given_(std::move(given)) {}
    std::unique_ptr<kit::ArchiveStream> Open(const std::string& path) override {
        if (path != path_) return nullptr;
        return std::make_unique<Stream>(claimed_, given_);
    }
    bool Find(const std::string&, std::vector<kit::FindEntry>*) override { return false; }

  private:
    class Stream : public kit::ArchiveStream {
      public:
        Stream(int64_t claimed, const std::vector<uint8_t>& given)
            : claimed_(claimed), given_(given) {}
        int64_t Read(void* buffer, int64_t size) override {
            const int64_t left = int64_t(given_.size()) - at_;
            const int64_t count = std::min(size, left);
            std::copy_n(given_.begin() + at_, count, static_cast<uint8_t*>(buffer));
            at_ += count;
            return count;
        }
        bool Seek(int64_t offset, kit::SeekOrigin) override {
            at_ = std::clamp<int64_t>(offset, 0, int64_t(given_.size()));
            return true;
        }
        int64_t Tell() const override { return at_; }
        bool AtEnd() const override { return at_ >= int64_t(given_.size()); }
        int64_t Size() const override { return claimed_; }

      private:
        int64_t claimed_;
        const std::vector<uint8_t>& given_;
        int64_t at_ = 0;
    };
    std::string path_;
    int64_t claimed_;
    std::vector<uint8_t> given_;
};

// The file is taken at the bytes it gave, never at the size it claimed: the size a loader may
// read is what was read, and no byte past them is kept.
TEST_F(DataFileReadTest, AFileThatEndsBeforeItsSizeIsTakenAtTheBytesItGave) {
    struct Case {
        const char* what;
        int64_t claimed;
        size_t given;
    } cases[] = {
        {"within the piece", 5000, 1003},
        {"a file of a piece and more cut inside the piece", int64_t(kDataFileFirstPieceBytes) * 3,
         kDataFileFirstPieceBytes - 7},
        {"a file of three pieces cut after the first", int64_t(kDataFileFirstPieceBytes) * 3,
         kDataFileFirstPieceBytes * 2 + 5},
        {"nothing given", 64, 0},
    };
    const std::string path = (dir_.path() / "Packed/Cut.dat").string();
    for (const uint64_t at_once : {kDataFileReadAtOnceBytes, uint64_t(kDataFileFirstPieceBytes)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(at_once);
            std::optional<test_support::ReadByPieceAbove> by_piece;
            if (at_once != kDataFileReadAtOnceBytes) by_piece.emplace(at_once);
            const std::vector<uint8_t> given = Pattern(c.given);
            kit::SetArchiveProvider(std::make_shared<ShortArchive>(path, c.claimed, given));
            std::optional<DataFileRead> read = ReadDataFileStart(path);
            ASSERT_TRUE(read.has_value());
            // The first read asks for the whole file, or for its piece when it is read by pieces.
            const size_t first = uint64_t(c.claimed) <= at_once
                                     ? size_t(c.claimed)
                                     : std::min(size_t(c.claimed), kDataFileFirstPieceBytes);
            ASSERT_EQ(read->bytes.size(), std::min(c.given, first));
            EXPECT_TRUE(std::equal(read->bytes.begin(), read->bytes.end(), given.begin()));
            EXPECT_EQ(read->whole_size, c.given < first ? c.given : size_t(c.claimed));
            read->ReadWhole();
            EXPECT_EQ(read->whole_size, c.given);
            EXPECT_TRUE(std::ranges::equal(read->bytes, given));
            std::optional<FileBuffer> whole = ReadDataFileWhole(path);
            ASSERT_TRUE(whole.has_value());
            EXPECT_TRUE(std::ranges::equal(*whole, given));
            std::optional<FileBuffer> bytes = ReadDataFileBytes(path);
            ASSERT_TRUE(bytes.has_value());
            EXPECT_TRUE(std::ranges::equal(*bytes, given));
        }
    }
    kit::SetArchiveProvider(nullptr);
}

// The parse runs once over a file read whole, as every file of a game's sizes is, and its bytes
// are read once. Over a piece it runs again over the whole file only when it asked for more, and
// a parse that judged the piece damaged leaves the file unread.
TEST_F(DataFileReadTest, AParseRunsAgainOverTheWholeFileOnlyWhenItAskedForMore) {
    const std::vector<uint8_t> pattern = Pattern(kDataFileFirstPieceBytes * 2 + 11);
    const std::string path = (dir_.path() / "Counted/Data.dat").string();
    constexpr uint64_t kAtOnce = kDataFileReadAtOnceBytes;
    constexpr uint64_t kPiece = kDataFileFirstPieceBytes;
    struct Case {
        const char* what;
        uint64_t at_once;
        size_t read_at;  // the byte the parse reads
        int runs;
        bool result;
        size_t bytes_after;
        int opens;
        uint64_t bytes_read;
    } cases[] = {
        {"past the piece of a file read at once", kAtOnce, kPiece + 9, 1, true, pattern.size(), 1,
         pattern.size()},
        {"past the file read at once", kAtOnce, pattern.size(), 1, false, pattern.size(), 1,
         pattern.size()},
        {"inside the piece", kPiece, 100, 1, true, kPiece, 1, kPiece},
        {"past the piece", kPiece, kPiece + 9, 2, true, pattern.size(), 2, kPiece + pattern.size()},
        {"past the file", kPiece, pattern.size(), 1, false, kPiece, 1, kPiece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test_support::ReadByPieceAbove> by_piece;
        if (c.at_once != kDataFileReadAtOnceBytes) by_piece.emplace(c.at_once);
        const auto files = std::make_shared<test_support::CountingFiles>();
        files->Add(path, pattern);
        kit::SetArchiveProvider(files);
        std::optional<DataFileRead> read = ReadDataFileStart(path);
        ASSERT_TRUE(read.has_value());
        int runs = 0;
        const bool result = ParseDataFile(*read, [&] {
            ++runs;
            DataStream stream = read->Stream();
            stream.position = c.read_at;
            try {
                return stream.ReadByte() == pattern[c.read_at];
            } catch (const DataStreamError&) {
                return false;
            }
        });
        kit::SetArchiveProvider(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(read->bytes.size(), c.bytes_after);
        EXPECT_EQ(files->CountsOf(path).opens, c.opens);
        EXPECT_EQ(files->CountsOf(path).bytes_read, c.bytes_read);
    }
    // Over a file read whole, a read past its end is damage, and the parse runs once.
    std::optional<DataFileRead> small = ReadDataFileStart(Write("Small.dat", Pattern(30)).string());
    ASSERT_TRUE(small.has_value());
    int runs = 0;
    EXPECT_THROW(ParseDataFile(*small,
                               [&] {
                                   ++runs;
                                   DataStream stream = small->Stream();
                                   stream.position = 30;
                                   return stream.ReadByte();
                               }),
                 DataStreamError);
    EXPECT_EQ(runs, 1);
}

}  // namespace
