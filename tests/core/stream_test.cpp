/*
 * Tests the two byte streams. DataStream reads little-endian bytes, int32s and length-prefixed
 * texts, either from a buffer of its own or by viewing the caller's bytes. It throws
 * DataStreamError for any item past the end and leaves position where it was, and it checks record
 * counts against the file's size before a caller allocates. SaveStream writes in two passes: a
 * measuring pass that only advances position, then a storing pass whose buffer is sized from it.
 * Its readers return bool and set overrun instead of throwing. Code-page conversion is pinned to
 * Japanese for the tests that need it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "messages/message_language.h"

namespace {

// Copies characters as bytes. Literals with embedded NULs are wrapped in std::string with an
// explicit length so those NULs survive.
std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Keeps the code-page index at Japanese for one test and puts the old one back.
class JapaneseCodePage {
  public:
    // The destructor restores the saved index when the test's scope ends, even after a failed
    // ASSERT returns early.
    JapaneseCodePage() : saved_(CodePageIndex()) { SetCodePageIndex(1); }
    ~JapaneseCodePage() { SetCodePageIndex(saved_); }

  private:
    int saved_;
};

TEST(DataStream, ReadsLittleEndianItems) {
    // After the first byte, 01 02 03 04 read little-endian give 0x04030201, and four 0xff bytes
    // give -1. last_size records each item's byte count.
    DataStream stream(Bytes(std::string("\x07\x01\x02\x03\x04\xff\xff\xff\xff", 9)));
    EXPECT_EQ(stream.ReadByte(), 7);
    EXPECT_EQ(stream.last_size, 1);
    EXPECT_EQ(stream.ReadInt32(), 0x04030201);
    EXPECT_EQ(stream.last_size, 4);
    EXPECT_EQ(stream.ReadInt32(), -1);
    EXPECT_TRUE(stream.AtEnd());
}

TEST(DataStream, TextsCountTheirNul) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        std::string expected;
    };
    // Each length prefix counts the stored bytes, closing NUL included: length 4 over abc and a
    // NUL gives abc. The text stops at its first NUL, and a last counted byte that is not a NUL is
    // dropped, so length 2 over ab yields a.
    const Case cases[] = {
        {"length 1 is empty", std::string("\x01\0\0\0\0", 5), true, ""},
        {"utf8 text",
         std::string("\x04\0\0\0"
                     "abc\0",
                     8),
         true, "abc"},
        {"code page text converted", std::string("\x03\0\0\0\x82\xa0\0", 7), false, "\xe3\x81\x82"},
        {"text ends at an inner NUL",
         std::string("\x05\0\0\0"
                     "a\0bc\0",
                     9),
         true, "a"},
        {"missing closing NUL",
         std::string("\x02\0\0\0"
                     "ab",
                     6),
         true, "a"},
        {"length 0", std::string("\0\0\0\0", 4), true, ""},
    };
    JapaneseCodePage japanese;
    for (const Case& c : cases) {
        // A stream of its own buffer and one viewing the bytes, through both text readers: a
        // UTF-8 view points into the bytes, a converted one at the text it was converted into.
        const std::vector<uint8_t> bytes = Bytes(c.bytes);
        for (const bool viewing : {false, true}) {
            for (const bool as_view : {false, true}) {
                // Every case runs four ways: owning or viewing stream, read through ReadText or
                // ReadTextView.
                DataStream stream = viewing ? DataStream::Viewing(bytes) : DataStream(bytes);
                stream.text_is_utf8 = c.utf8;
                std::string converted;
                if (as_view) {
                    const std::string_view text = stream.ReadTextView(converted);
                    EXPECT_EQ(text, c.expected) << c.name;
                    // A UTF-8 view must point into the stream's bytes just after the 4-byte
                    // length, with no copy. A converted view points into converted, which must
                    // outlive it.
                    if (!text.empty()) {
                        const char* base =
                            c.utf8 ? reinterpret_cast<const char*>(stream.Bytes().data() + 4)
                                   : converted.data();
                        EXPECT_EQ(text.data(), base) << c.name;
                    }
                } else {
                    EXPECT_EQ(stream.ReadText(), c.expected) << c.name;
                }
                // Whatever the content, the whole item is passed: position reaches the end and
                // last_size is the byte count after the length.
                EXPECT_EQ(stream.position, c.bytes.size()) << c.name;
                EXPECT_EQ(stream.last_size, static_cast<int>(c.bytes.size()) - 4) << c.name;
                // A viewing stream must not copy: its Bytes() must be the caller's vector's data.
                if (viewing) {
                    EXPECT_EQ(stream.Bytes().data(), bytes.data()) << c.name;
                }
            }
        }
    }
}

TEST(DataStream, RefusesItemsPastTheEndAndKeepsThePosition) {
    struct Case {
        const char* name;
        std::string bytes;
        int item;  // 0 byte, 1 int32, 2 text
    };
    // Each input is too short for its item. The text cases hold a length past the remaining bytes,
    // -1, a length near INT32_MAX, and a length cut to two bytes.
    const Case cases[] = {
        {"byte of nothing", "", 0},
        {"int32 of three bytes", "abc", 1},
        {"text length past the end",
         std::string("\x05\0\0\0"
                     "abcd",
                     8),
         2},
        {"negative text length",
         std::string("\xff\xff\xff\xff"
                     "ab",
                     6),
         2},
        {"huge text length", std::string("\xff\xff\xff\x7f", 4), 2},
        {"text length cut off", std::string("\x01\0", 2), 2},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Bytes(c.bytes);
        for (const bool viewing : {false, true}) {
            DataStream stream = viewing ? DataStream::Viewing(bytes) : DataStream(bytes);
            stream.text_is_utf8 = true;
            std::string converted;
            // The text item is tried through ReadTextView and then again through ReadText below.
            // The second attempt starts from 0 only because a failed read leaves position there.
            if (c.item == 2) {
                EXPECT_THROW(stream.ReadTextView(converted), DataStreamError) << c.name;
                EXPECT_EQ(stream.position, 0u) << c.name;
            }
            switch (c.item) {
                case 0:
                    EXPECT_THROW(stream.ReadByte(), DataStreamError) << c.name;
                    break;
                case 1:
                    EXPECT_THROW(stream.ReadInt32(), DataStreamError) << c.name;
                    break;
                default:
                    EXPECT_THROW(stream.ReadText(), DataStreamError) << c.name;
                    break;
            }
            // position stays 0 after each failure, so a caller that catches the error still knows
            // where the bad item began.
            EXPECT_EQ(stream.position, 0u) << c.name;
        }
    }
}

// Records of lists sized before they are read take their smallest bytes from the whole file, over
// any number of calls and sizes: exactly the file's bytes leave room for none more, an empty list
// still fits, and a count past them, or a negative one, takes nothing. A stream over the first
// piece of a larger file counts the whole file.
TEST(DataStream, TakesRecordsUpToTheFilesBytes) {
    // Counts are charged against the file across calls. 30*4 = 120 leaves 40 bytes; 14*3 = 42
    // would pass 160 and throws, while 13*3 = 39 reaches 159. The one byte left fits 1*1 but not
    // 1*4.
    DataStream stream(std::vector<uint8_t>(160, 0));
    EXPECT_NO_THROW(stream.TakeRecords(30, 4));  // 120
    EXPECT_THROW(stream.TakeRecords(14, 3), DataStreamError);
    EXPECT_NO_THROW(stream.TakeRecords(13, 3));  // 159
    EXPECT_NO_THROW(stream.TakeRecords(0, 4));
    EXPECT_THROW(stream.TakeRecords(1, 4), DataStreamError);
    EXPECT_THROW(stream.TakeRecords(-1, 1), DataStreamError);
    EXPECT_NO_THROW(stream.TakeRecords(1, 1));  // 160
    EXPECT_THROW(stream.TakeRecords(1, 1), DataStreamError);

    DataStream fresh(std::vector<uint8_t>(160, 0));
    // On a fresh 160-byte stream, 41*4 = 164 is too many and 40*4 = 160 fits exactly. INT64_MAX
    // times 4 throws like any other count past the bytes.
    EXPECT_THROW(fresh.TakeRecords(41, 4), DataStreamError);
    EXPECT_THROW(fresh.TakeRecords(-1, 4), DataStreamError);
    EXPECT_THROW(fresh.TakeRecords(INT64_MAX, 4), DataStreamError);
    EXPECT_NO_THROW(fresh.TakeRecords(40, 4));

    const std::vector<uint8_t> piece(64, 0);
    // The stream holds 64 bytes but counts a 1600-byte file, so 533*3 = 1599 fits. Only one byte
    // is then left, which 1*1 can take and 1*3 cannot.
    DataStream start = DataStream::ViewingStart(piece, 1600);
    EXPECT_NO_THROW(start.TakeRecords(533, 3));  // 1,599
    EXPECT_THROW(start.TakeRecords(1, 3), DataStreamError);
    EXPECT_NO_THROW(start.TakeRecords(1, 1));
}

TEST(DataStream, TextEndingExactlyAtTheEndIsRead) {
    // Length 3 covers ab and its NUL and ends the buffer exactly, so the next ReadByte throws.
    DataStream stream(
        Bytes(std::string("\x03\0\0\0"
                          "ab\0",
                          7)));
    stream.text_is_utf8 = true;
    EXPECT_EQ(stream.ReadText(), "ab");
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_THROW(stream.ReadByte(), DataStreamError);
}

TEST(DataStream, LimitedTextsAreCutAtACharacterBoundary) {
    // Length 8 covers ab, a three-byte UTF-8 sequence, cd and a NUL. The ascii case shows a limit
    // of 4 keeps three characters, so ab plus the whole sequence (5 bytes) does not fit, and the
    // cut falls before the sequence, never inside it.
    DataStream stream(
        Bytes(std::string("\x08\0\0\0"
                          "ab\xe3\x81\x82"
                          "cd\0",
                          12)));
    stream.text_is_utf8 = true;
    EXPECT_EQ(stream.ReadTextLimited(4),
              "ab");  // "ab" + 1 byte of the kana would not do
    EXPECT_EQ(stream.position,
              12u);  // the whole item is passed
    DataStream ascii(
        Bytes(std::string("\x06\0\0\0"
                          "abcde\0",
                          10)));
    ascii.text_is_utf8 = true;
    EXPECT_EQ(ascii.ReadTextLimited(4), "abc");
}

TEST(DataStream, RequireItemsChecksCountsBeforeAllocation) {
    // 8 bytes: 2*4 fits and 3*4 = 12 throws. A count near 2^47 times 1 << 20 is past 64 bits and
    // must also throw.
    DataStream stream(Bytes("12345678"));
    EXPECT_NO_THROW(stream.RequireItems(2, 4));
    EXPECT_NO_THROW(stream.RequireItems(0, 4));
    EXPECT_THROW(stream.RequireItems(3, 4), DataStreamError);
    EXPECT_THROW(stream.RequireItems(-1, 4), DataStreamError);
    EXPECT_THROW(stream.RequireItems(INT64_C(0x7fffffffffff), 1 << 20), DataStreamError);
}

TEST(DataStream, RunsReadWhatSingleReadsRead) {
    const std::vector<uint8_t> ints = Bytes(std::string("\x01\0\0\0\xfe\xff\xff\xff\x07", 9));
    DataStream stream(ints);
    int32_t values[2] = {};
    // The array fixes the run's length at two int32s: 01 00 00 00 is 1 and fe ff ff ff is -2.
    stream.ReadInt32Run(values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(stream.position, 8u);
    // A run that does not fit whole reads nothing.
    stream.position = 4;
    // From position 4 only five bytes remain, fewer than the eight this run needs.
    EXPECT_THROW(stream.ReadInt32Run(values), DataStreamError);
    EXPECT_EQ(stream.position, 4u);
    EXPECT_EQ(values[0], 1);

    const std::vector<uint8_t> texts =
        Bytes(std::string("\x03\0\0\0ab\0"
                          "\0\0\0\0"
                          "\x04\0\0\0c\0d\0"
                          "\x09\0\0\0e",
                          24));
    // Four stored texts: length 3 ab NUL, length 0, length 4 c NUL d NUL, and a length 9 that runs
    // past the last byte. Three texts end at 4+3 + 4 + 4+4 = 19.
    DataStream text_stream = DataStream::Viewing(texts);
    std::string_view views[3];
    text_stream.ReadStoredTextViews(views);
    EXPECT_EQ(views[0], "ab");
    EXPECT_EQ(views[1], "");
    EXPECT_EQ(views[2], "c");  // the text ends at its first NUL
    EXPECT_EQ(views[0].data(), reinterpret_cast<const char*>(texts.data() + 4));
    EXPECT_EQ(text_stream.position, 19u);
    // The texts before one that runs past the end are read; the position stays before it.
    text_stream.position = 0;
    std::string_view four[4];
    // Asking for four fills the first three before the fourth throws, and position stays at 19,
    // where the failing length begins.
    EXPECT_THROW(text_stream.ReadStoredTextViews(four), DataStreamError);
    EXPECT_EQ(four[2], "c");
    EXPECT_EQ(text_stream.position, 19u);
}

TEST(DataStream, AMovedStreamReadsOnFromWhereItWas) {
    const std::vector<uint8_t> bytes = Bytes(std::string("\x01\x02\0\0\0\x03", 6));
    for (const bool viewing : {false, true}) {
        DataStream first = viewing ? DataStream::Viewing(bytes) : DataStream(bytes);
        EXPECT_EQ(first.ReadByte(), 1) << viewing;
        // A move keeps the read position: one byte was read before it, and the int32 02 00 00 00
        // is read after it.
        DataStream second(std::move(first));
        EXPECT_EQ(second.ReadInt32(), 2) << viewing;
        // Over a stream that holds bytes of its own, as a loader reuses one stream.
        DataStream third(Bytes("xyz"));
        third = std::move(second);
        EXPECT_EQ(third.ReadByte(), 3) << viewing;
        EXPECT_TRUE(third.AtEnd()) << viewing;
        // After the moves, a viewing stream still points at the caller's bytes while an owning one
        // has its own, so the data pointers match only when viewing.
        EXPECT_EQ(third.Bytes().size(), bytes.size()) << viewing;
        EXPECT_EQ(third.Bytes().data() == bytes.data(), viewing) << viewing;
    }
}

// Writes one of each SaveStream item. kSampleBody is the exact byte image of these calls, so the
// two must change together.
void WriteSample(SaveStream& stream) {
    stream.WriteByte(0xAB);
    stream.WriteInt16(-2);
    stream.WriteInt32(0x12345678);
    stream.WriteText16("hi");
    stream.WriteText32("");
    stream.WriteTexts({"a", "bc"});
    stream.WriteInts({1, -1});
}

// In write order: the byte; -2 as an int16; the int32; a 16-bit length 3 with hi and a NUL; a
// 32-bit length 1 holding only the NUL of the empty text; then each list as a 32-bit count
// followed by its items. 46 bytes in all.
const std::string kSampleBody = std::string(
    "\xab"
    "\xfe\xff"
    "\x78\x56\x34\x12"
    "\x03\x00"
    "hi\0"
    "\x01\0\0\0"
    "\0"
    "\x02\0\0\0"
    "\x02\0\0\0"
    "a\0"
    "\x03\0\0\0"
    "bc\0"
    "\x02\0\0\0"
    "\x01\0\0\0"
    "\xff\xff\xff\xff",
    46);

TEST(SaveStream, TwoPassesMeasureThenStore) {
    SaveStream stream;
    // The measuring pass leaves buffer empty and only advances position. BeginStore then sizes
    // buffer from that position, and an identical second pass fills it.
    stream.BeginMeasure();
    WriteSample(stream);
    EXPECT_TRUE(stream.buffer.empty());  // the measuring pass stores nothing
    EXPECT_EQ(stream.position, kSampleBody.size());
    stream.BeginStore();
    EXPECT_EQ(stream.buffer.size(), kSampleBody.size());
    WriteSample(stream);
    EXPECT_EQ(std::string(stream.buffer.begin(), stream.buffer.end()), kSampleBody);
}

TEST(SaveStream, EveryWriterAdvancesByItsFullSizeWhileMeasuring) {
    struct Case {
        const char* name;
        void (*write)(SaveStream&);
        size_t size;
    };
    // Sizes include the length prefix and the closing NUL: text16 of abc is 2+3+1 = 6 and text32
    // is 4+4 = 8. A list adds a 4-byte count before its items.
    const Case cases[] = {
        {"byte", [](SaveStream& s) { s.WriteByte(1); }, 1},
        {"int16", [](SaveStream& s) { s.WriteInt16(1); }, 2},
        {"int32", [](SaveStream& s) { s.WriteInt32(1); }, 4},
        {"text16", [](SaveStream& s) { s.WriteText16("abc"); }, 6},
        {"text32", [](SaveStream& s) { s.WriteText32("abc"); }, 8},
        {"texts",
         [](SaveStream& s) {
             s.WriteTexts({"x", ""});
         },
         4 + 6 + 5},
        {"ints",
         [](SaveStream& s) {
             s.WriteInts({1, 2, 3});
         },
         16},
    };
    for (const Case& c : cases) {
        SaveStream stream;
        stream.BeginMeasure();
        c.write(stream);
        EXPECT_EQ(stream.position, c.size) << c.name;
        EXPECT_TRUE(stream.buffer.empty()) << c.name;
    }
}

TEST(SaveStream, ReadsBackWhatWasWritten) {
    SaveStream stream;
    // A true last argument takes texts as UTF-8, as the code-page test below shows.
    stream.BeginRead(Bytes(kSampleBody), 140, true);
    uint8_t byte = 0;
    int16_t int16 = 0;
    int32_t int32 = 0;
    std::string text16 = "x", text32 = "x";
    std::vector<std::string> texts;
    std::vector<int32_t> ints;
    ASSERT_TRUE(stream.ReadByte(byte));
    ASSERT_TRUE(stream.ReadInt16(int16));
    ASSERT_TRUE(stream.ReadInt32(int32));
    ASSERT_TRUE(stream.ReadText16(text16));
    // After a text16, last_size is its stored length: 3, for hi plus its NUL.
    EXPECT_EQ(stream.last_size, 3);
    ASSERT_TRUE(stream.ReadText32(text32));
    ASSERT_TRUE(stream.ReadTexts(texts));
    ASSERT_TRUE(stream.ReadInts(ints));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(int16, -2);
    EXPECT_EQ(int32, 0x12345678);
    EXPECT_EQ(text16, "hi");
    EXPECT_EQ(text32, "");
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, -1}));
    // Reading the whole sample must land exactly on end without overrun.
    EXPECT_EQ(stream.position, stream.end);
    EXPECT_FALSE(stream.overrun);
}

TEST(SaveStream, ReadEndingExactlyAtTheEndSucceedsOneMoreOverruns) {
    SaveStream stream;
    stream.BeginRead(Bytes("abcdefgh"), 140, true);
    int32_t value = 0;
    ASSERT_TRUE(stream.ReadInt32(value));
    ASSERT_TRUE(stream.ReadInt32(value));
    EXPECT_FALSE(stream.overrun);
    uint8_t byte = 0;
    // A ninth byte does not exist, so ReadByte returns false, sets overrun and leaves position at
    // 8.
    EXPECT_FALSE(stream.ReadByte(byte));
    EXPECT_TRUE(stream.overrun);
    EXPECT_EQ(stream.position, 8u);
}

TEST(SaveStream, OverrunLeavesThePositionBeforeTheItem) {
    struct Case {
        const char* name;
        std::string bytes;
        bool (*read)(SaveStream&);
    };
    // A text32 of length 4 with three bytes left, a text16 of length 9, 0xffff as a negative
    // 16-bit length, 0x7fffffff int32s in 8 bytes, and three texts in the five bytes after the
    // count.
    const Case cases[] = {
        {"int16 of one byte", "a",
         [](SaveStream& s) {
             int16_t v;
             return s.ReadInt16(v);
         }},
        {"int32 of three bytes", "abc",
         [](SaveStream& s) {
             int32_t v;
             return s.ReadInt32(v);
         }},
        {"text32 past the end",
         std::string("\x04\0\0\0"
                     "ab\0",
                     7),
         [](SaveStream& s) {
             std::string t;
             return s.ReadText32(t);
         }},
        {"text16 past the end",
         std::string("\x09\0"
                     "ab\0",
                     5),
         [](SaveStream& s) {
             std::string t;
             return s.ReadText16(t);
         }},
        {"negative text length",
         std::string("\xff\xff"
                     "ab",
                     4),
         [](SaveStream& s) {
             std::string t;
             return s.ReadText16(t);
         }},
        {"list count that cannot fit", std::string("\xff\xff\xff\x7f\0\0\0\0", 8),
         [](SaveStream& s) {
             std::vector<int32_t> v;
             return s.ReadInts(v);
         }},
        {"text list count that cannot fit", std::string("\x03\0\0\0\x01\0\0\0\0", 9),
         [](SaveStream& s) {
             std::vector<std::string> v;
             return s.ReadTexts(v);
         }},
    };
    for (const Case& c : cases) {
        SaveStream stream;
        stream.BeginRead(Bytes(c.bytes), 140, true);
        EXPECT_FALSE(c.read(stream)) << c.name;
        EXPECT_TRUE(stream.overrun) << c.name;
        // List reads too return position to 0, before their count, not to where the items stopped.
        EXPECT_EQ(stream.position, 0u) << c.name;
    }
}

// A stored text: its int32 length, then that many bytes.
std::string StoredText32(std::string_view bytes) {
    // The length bytes go least significant first, the layout the readers expect. bytes is sized
    // explicitly, so embedded NULs are kept.
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    std::string stored = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    return stored + std::string(bytes);
}

// Every stored length up to 40 bytes, with no NUL or the first NUL at every place, read in runs
// where the text is followed by another and where it ends the body: the view ends at the first
// NUL before the last stored byte, and the whole item is passed.
TEST(SaveStream, TextViewRunsEndEachTextAtItsFirstNul) {
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t nul = 0; nul <= length; ++nul) {
            std::string bytes(length, 'a');
            for (size_t i = 0; i < length; ++i) bytes[i] = char('A' + i % 26);
            if (nul < length) bytes[nul] = '\0';  // nul == length: no NUL at all
            // The view stops at the first NUL but never includes the last stored byte. Length 5
            // with no NUL gives 4 characters, length 5 with the NUL at 2 gives 2, and length 0
            // gives an empty view.
            const std::string_view expected =
                std::string_view(bytes).substr(0, std::min(nul, length > 0 ? length - 1 : 0));
            // xy with its NUL goes before or after the text under test, so the text is read both
            // mid-body and at the very end.
            const std::string other = StoredText32(std::string("xy\0", 3));
            struct Run {
                std::string body;
                size_t index;  // of the text under test
            };
            const Run runs[] = {{StoredText32(bytes) + other, 0}, {other + StoredText32(bytes), 1}};
            for (const Run& run : runs) {
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " NUL at " << nul << " text " << run.index);
                SaveStream stream;
                stream.BeginRead(Bytes(run.body), 142, true);
                std::string_view texts[2];
                ASSERT_TRUE(stream.ReadStoredText32Views(texts));
                EXPECT_EQ(texts[run.index], expected);
                EXPECT_EQ(texts[1 - run.index], "xy");
                EXPECT_EQ(stream.position, stream.end);
                EXPECT_FALSE(stream.overrun);
            }
        }
    }
}

// A run stops at the first text that does not fit: the texts before it are read and the position
// is left before it.
TEST(SaveStream, TextViewRunsStopBeforeTheTextThatOverruns) {
    const std::string first = StoredText32(std::string("a\0", 2));
    struct Case {
        const char* name;
        std::string body;
        size_t position;  // where the failing text starts
    };
    // first is 4 + 2 = 6 bytes. A failure after it leaves position at 6 with texts[0] already a; a
    // failure on the first text leaves position 0 and both views still old.
    const Case cases[] = {
        {"length of three bytes", first + std::string("\x01\0\0", 3), first.size()},
        {"negative length", first + "\xff\xff\xff\xff" + "abc", first.size()},
        {"text past the end", first + std::string("\x05\0\0\0ab", 6), first.size()},
        {"first text past the end", std::string("\x09\0\0\0ab", 6) + first, 0},
        {"empty body", "", 0},
    };
    for (const Case& c : cases) {
        SaveStream stream;
        stream.BeginRead(Bytes(c.body), 142, true);
        std::string_view texts[2] = {"old", "old"};
        EXPECT_FALSE(stream.ReadStoredText32Views(texts)) << c.name;
        EXPECT_TRUE(stream.overrun) << c.name;
        EXPECT_EQ(stream.position, c.position) << c.name;
        EXPECT_EQ(texts[0], c.position > 0 ? "a" : "old") << c.name;
    }
}

TEST(SaveStream, ListsGrowToTheCountAndKeepTheirTail) {
    SaveStream stream;
    stream.BeginRead(Bytes(std::string("\x01\0\0\0\x07\0\0\0"
                                       "\0\0\0\0",
                                       12)),
                     140, true);
    // Count 1 with value 7 overwrites only the first of three elements; the list is not shrunk to
    // the count.
    std::vector<int32_t> longer = {1, 2, 3};
    ASSERT_TRUE(stream.ReadInts(longer));
    EXPECT_EQ(longer, (std::vector<int32_t>{7, 2, 3}));
    std::vector<int32_t> shorter = {5};
    ASSERT_TRUE(stream.ReadInts(shorter));  // count 0 leaves the list alone
    EXPECT_EQ(shorter, (std::vector<int32_t>{5}));
}

TEST(SaveStream, CodePageSaveTextsAreConvertedKeepingDisplayCodes) {
    JapaneseCodePage japanese;
    // Code-page characters surround the bytes 01 02 01. A false last argument converts the
    // characters to UTF-8 while those three bytes pass through unchanged.
    std::string stored = std::string("\x82\xa0\x01\x02\x01\x82\xa2", 7);
    SaveStream writer;
    writer.BeginMeasure();
    writer.WriteText32(stored);
    writer.BeginStore();
    writer.WriteText32(stored);

    SaveStream reader;
    reader.BeginRead(writer.buffer, 110, false);
    std::string text;
    ASSERT_TRUE(reader.ReadText32(text));
    EXPECT_EQ(text, "\xe3\x81\x82\x01\x02\x01\xe3\x81\x84");

    SaveStream utf8_reader;
    utf8_reader.BeginRead(writer.buffer, 140, true);
    ASSERT_TRUE(utf8_reader.ReadText32(text));
    EXPECT_EQ(text, stored);  // a UTF-8 save's texts are taken as they are
}

TEST(SaveStream, CodePageTextMayGrowFourfold) {
    JapaneseCodePage japanese;
    // Each half-width katakana byte becomes three UTF-8 bytes.
    std::string stored(100, '\xb1');
    SaveStream writer;
    writer.BeginMeasure();
    writer.WriteText16(stored);
    writer.BeginStore();
    writer.WriteText16(stored);
    SaveStream reader;
    reader.BeginRead(writer.buffer, 110, false);
    std::string text;
    ASSERT_TRUE(reader.ReadText16(text));
    // 100 stored bytes become 300 text bytes.
    EXPECT_EQ(text.size(), 300u);
    EXPECT_LE(text.size(), stored.size() * 4 + 2);
}

TEST(SaveStream, StoringPassThatWritesMoreThanMeasuredStaysInBounds) {
    SaveStream stream;
    stream.BeginMeasure();
    stream.WriteInt32(1);
    stream.BeginStore();
    // Only one int32 was measured but two are stored: buffer grows to 8 bytes and end follows it.
    stream.WriteInt32(1);
    stream.WriteInt32(2);
    EXPECT_EQ(stream.buffer.size(), 8u);
    EXPECT_EQ(stream.end, 8u);
}

}  // namespace
