// Round trips between the game writer's item writer and the runtime's two streams: each side is
// written on its own, so a disagreement on an item form fails here.

#include "data_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "messages/message_language.h"

namespace {

// Sets the runtime's code page index for one scope and puts back the index it found when it is
// destroyed. A case that stops on a failed ASSERT therefore still leaves the global setting as it
// was for the next case and test.
class CodePageIndexGuard {
  public:
    explicit CodePageIndexGuard(int index) : saved_(CodePageIndex()) { SetCodePageIndex(index); }
    ~CodePageIndexGuard() { SetCodePageIndex(saved_); }

  private:
    int saved_;
};

// Traced: 0x7F is one byte, -2 is FE FF and 0x01020304 is 04 03 02 01. Text32("ab") is the length
// 3, counting the NUL, in four bytes, then a b NUL. Text16("") is length 1 in two bytes and a lone
// NUL, and Ints({5}) is count 1 then 5. That makes 1+2+4+7+3+8 = 25 bytes. The length is passed
// because the literal holds NULs that would otherwise end it early.
TEST(DataWriter, WritesItemsLittleEndianWithNulCountingLengths) {
    gamebuild::DataWriter out;
    out.Byte(0x7F);
    out.Int16(-2);
    out.Int32(0x01020304);
    out.Text32("ab");
    out.Text16("");
    out.Ints({5});
    EXPECT_EQ(out.bytes(), std::string("\x7f"
                                       "\xfe\xff"
                                       "\x04\x03\x02\x01"
                                       "\x03\0\0\0ab\0"
                                       "\x01\0\0"
                                       "\x01\0\0\0\x05\0\0\0",
                                       25));
}

struct TextCase {
    const char* name;
    int code_page_index;  // of the runtime
    int code_page;        // of the writer (0: UTF-8)
    std::string utf8;
};

// In each row the runtime's index and the writer's code page go together, so the reader decodes
// with the code page the writer encoded with.
const TextCase kTextCases[] = {
    {"utf8 ascii", 1, 0, "Hero"},
    {"utf8 japanese", 1, 0, "\xe5\x8b\x87\xe8\x80\x85"},
    {"empty", 1, 932, ""},
    {"cp932 kana and backslash", 1, 932, "\xe3\x81\x82\\\xef\xbd\x9e"},
    {"cp932 nec row", 1, 932, "\xe2\x91\xa0"},
    {"cp949", 2, 949, "\xea\xb0\x80\xeb\x82\x98"},
    {"cp950", 3, 950, "\xe4\xb8\x80\xe4\xba\x8c"},
    {"cp936", 4, 936, "\xe5\x95\x8a\xe2\x82\xac"},
    {"cp1252", 5, 1252, "caf\xc3\xa9 \xe2\x82\xac"},
};

// The Int32(99) after the text checks that the reader took exactly the text's bytes: a length read
// one off would shift the 99 or leave bytes before AtEnd.
TEST(DataWriter, TextsRoundTripThroughTheDataStream) {
    for (const TextCase& c : kTextCases) {
        CodePageIndexGuard guard(c.code_page_index);
        gamebuild::DataWriter out(c.code_page);
        out.Text32(c.utf8);
        out.Int32(99);
        DataStream stream(out.ToVector());
        // Only writer output in UTF-8 is read as UTF-8; other texts are decoded with the code page
        // the guard set.
        stream.text_is_utf8 = c.code_page == gamebuild::kUtf8Texts;
        EXPECT_EQ(stream.ReadText(), c.utf8) << c.name;
        EXPECT_EQ(stream.ReadInt32(), 99) << c.name;
        EXPECT_TRUE(stream.AtEnd()) << c.name;
    }
}

TEST(DataWriter, SaveItemsRoundTripThroughTheSaveStream) {
    for (const TextCase& c : kTextCases) {
        CodePageIndexGuard guard(c.code_page_index);
        gamebuild::DataWriter out(c.code_page);
        out.Byte(200);
        out.Int16(-300);
        out.Text16(c.utf8);
        out.Text32(c.utf8);
        out.Texts({c.utf8, "x"});
        out.Ints({-1, 0, 2147483647});

        SaveStream stream;
        // The last argument says whether texts are UTF-8, chosen the same way as in the
        // data-stream test.
        stream.BeginRead(out.ToVector(), 140, c.code_page == gamebuild::kUtf8Texts);
        uint8_t byte = 0;
        int16_t int16 = 0;
        std::string text16, text32;
        std::vector<std::string> texts;
        std::vector<int32_t> ints;
        ASSERT_TRUE(stream.ReadByte(byte)) << c.name;
        ASSERT_TRUE(stream.ReadInt16(int16)) << c.name;
        ASSERT_TRUE(stream.ReadText16(text16)) << c.name;
        ASSERT_TRUE(stream.ReadText32(text32)) << c.name;
        ASSERT_TRUE(stream.ReadTexts(texts)) << c.name;
        ASSERT_TRUE(stream.ReadInts(ints)) << c.name;
        EXPECT_EQ(byte, 200) << c.name;
        EXPECT_EQ(int16, -300) << c.name;
        EXPECT_EQ(text16, c.utf8) << c.name;
        EXPECT_EQ(text32, c.utf8) << c.name;
        EXPECT_EQ(texts, (std::vector<std::string>{c.utf8, "x"})) << c.name;
        EXPECT_EQ(ints, (std::vector<int32_t>{-1, 0, 2147483647})) << c.name;
        // Position at end with no overrun shows the six reads consumed every written byte and no
        // more.
        EXPECT_EQ(stream.position, stream.end) << c.name;
        EXPECT_FALSE(stream.overrun) << c.name;
    }
}

// The lambda keeps the measuring pass and the storing pass identical. Only the buffer after the
// store pass is compared, byte for byte, with the writer's output, and the list includes an empty
// text.
TEST(DataWriter, SaveStreamWritesWhatTheWriterWrites) {
    gamebuild::DataWriter out;
    out.Byte(1);
    out.Int16(2);
    out.Int32(3);
    out.Text16("sixteen");
    out.Text32("thirty-two");
    out.Texts({"a", ""});
    out.Ints({7, 8});

    SaveStream stream;
    auto write = [&stream] {
        stream.WriteByte(1);
        stream.WriteInt16(2);
        stream.WriteInt32(3);
        stream.WriteText16("sixteen");
        stream.WriteText32("thirty-two");
        stream.WriteTexts({"a", ""});
        stream.WriteInts({7, 8});
    };
    stream.BeginMeasure();
    write();
    stream.BeginStore();
    write();
    EXPECT_EQ(std::string(stream.buffer.begin(), stream.buffer.end()), out.bytes());
}

// The two streams refuse the same broken input each in its own way: DataStream throws
// DataStreamError, while SaveStream returns false and sets overrun.
TEST(DataWriter, TruncatedWriterOutputIsRefusedByTheStreams) {
    gamebuild::DataWriter out;
    out.Text32("abcdef");
    std::vector<uint8_t> bytes = out.ToVector();
    bytes.pop_back();  // lose the NUL: the length now runs one byte past the end

    DataStream data(bytes);
    data.text_is_utf8 = true;
    EXPECT_THROW(data.ReadText(), DataStreamError);

    SaveStream save;
    save.BeginRead(bytes, 140, true);
    std::string text;
    EXPECT_FALSE(save.ReadText32(text));
    EXPECT_TRUE(save.overrun);
}

// A text the chosen code page cannot hold, bytes that are not UTF-8 and an unknown code page all
// throw before any byte is written.
TEST(DataWriter, RefusesTextsThatWouldLoseCharacters) {
    struct Case {
        const char* name;
        int code_page;
        std::string utf8;
    };
    const Case cases[] = {
        {"hangul in 932", 932, "\xea\xb0\x80"},
        {"kana in 1252", 1252, "\xe3\x81\x82"},
        {"invalid utf8", 932, "a\xff"},
        {"unknown code page", 12345, "a"},
    };
    for (const Case& c : cases) {
        gamebuild::DataWriter out(c.code_page);
        EXPECT_THROW(out.Text32(c.utf8), std::runtime_error) << c.name;
        EXPECT_EQ(out.size(), 0u) << c.name;  // nothing half-written
    }
    gamebuild::DataWriter out;
    // Text16's length counts the NUL in 16 bits. 0x7FFE letters give 0x7FFF, the largest value it
    // takes here, while 0x7FFF letters would need 0x8000 and are refused.
    EXPECT_THROW(out.Text16(std::string(0x7FFF, 'a')), std::runtime_error);
    EXPECT_NO_THROW(out.Text16(std::string(0x7FFE, 'a')));
}

// PatchInt32 overwrites four bytes at an offset in the same little-endian order and leaves the
// bytes after them alone. Offset 2 of this 5-byte buffer would reach byte 5, one past the end, so
// it throws out_of_range.
TEST(DataWriter, PatchesCountsWrittenEarlier) {
    gamebuild::DataWriter out;
    out.Int32(0);
    out.Byte(9);
    out.PatchInt32(0, 0x0A0B0C0D);
    EXPECT_EQ(out.bytes(), std::string("\x0d\x0c\x0b\x0a\x09", 5));
    EXPECT_THROW(out.PatchInt32(2, 1), std::out_of_range);
}

}  // namespace
