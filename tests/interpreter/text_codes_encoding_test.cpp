// Encoding of display codes into ControlTokens: the exact bytes each code becomes, its clamps
// and its error reports.

#include <gtest/gtest.h>

#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter/variables_fake_host.h"

namespace {

using testing_world::FakeHost;

// Checks that ExpandMessageText turns each display code into its exact control-token bytes, with
// the clamps it applies and the errors it reports to FakeHost. Each row of the table is run by a
// parameterised test against a store where variable 3 of set 0 holds 7. Further tests cover the
// value-codes-only mode, the letter-spacing report that appears only in test play, the wording of
// the colour error and the literal backslash token. The last test checks the packing of numbers
// into two and three bytes, none of them zero, a lead byte or a line break.
struct EncodingRow {
    const char* text;
    std::string bytes;
    const char* error = "";  // a piece of the reported error, "" when none
};

// Each int is cast to char, so values above 127, such as 220, become that single byte.
std::string B(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Rows that read \v[3] get 7 from the store. In \c[\v[3]], for example, the last number byte is
// 0x15, which is 7 plus 14.
const EncodingRow kEncodings[] = {
    {"\\c[\\v[3]]", B({1, 6, 2, 0x0E, 0x0E, 0x15, 1})},
    {"\\c[20000]", B({1, 6, 2, 0x10, 0x2A, 0x1D, 1}), "9999以下までしか受け付けません"},
    {"\\c[-4]", B({1, 6, 2, 0x0E, 0x0E, 0x0E, 1})},
    {"\\f[1]", B({1, 5, 3, 0x0E, 0x10, 1})},
    {"\\f[5000]", B({1, 5, 3, 0x1D, 0x35, 1})},
    {"\\m[99999]", B({1, 5, 4, 0x18, 0x0E, 1})},  // the screen width, 640
    {"\\m[0]", B({1, 5, 4, 0x0E, 0x0F, 1})},
    {"\\E", B({1, 2, 5})},
    {"\\N", B({1, 2, 6})},
    {"\\-[-100]", B({1, 3, 7, 0x14})},
    {"\\-[500]", B({1, 3, 7, 220})},
    {"\\r[漢字,かんじ]", B({1, 2, 9}) + "漢字,かんじ]"},
    {"\\<", B({1, 2, 11})},
    {"\\sp[0]", B({1, 6, 12, 0x1D, 0x4D, 0x4D, 1})},
    {"\\sp[70000]", B({1, 6, 12, 0x1C, 0x37, 0x2E, 1})},
    {"\\.", B({1, 2, 14})},
    {"\\!", B({1, 2, 15})},
    {"\\^", B({1, 2, 16})},
    {"\\font[2]", B({1, 4, 17, 0x10, 1})},
    {"\\font[7]", B({1, 4, 17, 0x15, 1}), "0～3の範囲を超えています"},
    // The byte is the value plus 14, cut to a byte, at the ends of the value's range too (a
    // number past the range is read as its end).
    {"\\font[2147483647]", B({1, 4, 17, 0x0D, 1}), "0～3の範囲を超えています"},
    {"\\font[9999999997]", B({1, 4, 17, 0x0D, 1}), "0～3の範囲を超えています"},
    {"\\font[-2147483648]", B({1, 4, 17, 0x0E, 1}), "0～3の範囲を超えています"},
    {"\\font[-15]", B({1, 4, 17, 0xFF, 1}), "0～3の範囲を超えています"},
    {"\\space[-1000]", B({1, 4, 18, 0x0E, 0x0E})},
    {"\\space[5]", B({1, 4, 18, 0x1D, 0x3B})},
    {"<L>", B({1, 2, 19})},
    {"<C>", B({1, 2, 20})},
    {"<R>", B({1, 2, 21})},
    {"<X>", "<X>"},
    {"\\i[5]", B({1, 5, 22, 0x0E, 0x0E, 0x13})},
    {"\\img[<CUT/X1>a.png]", B({1, 2, 23}) + "<CUT/X1>a.png]"},
    {"\\mx[-6000]", B({1, 5, 24, 0x0E, 0x0E, 1})},
    {"\\mx[0]", B({1, 5, 24, 0x5C, 0x16, 1})},
    {"\\my[7000]", B({1, 5, 25, 0xAA, 0x1E, 1})},
    {"\\A+", B({1, 2, 26})},
    {"\\A-", B({1, 2, 27})},
    {"\\ax[1]", B({1, 5, 29, 0x5C, 0x17, 1})},
    {"\\ay[-1]", B({1, 5, 30, 0x5C, 0x15, 1})},
    {"\\iS[10000]", B({1, 5, 31, 0x10, 0x2A, 0x1D})},
    {"\\>", B({1, 2, 32})},
    {"\\cE[-1]", B({1, 5, 33, 0x0E, 0x0E, 0x0E})},
    {"\\cE[4]", B({1, 5, 33, 0x0E, 0x0E, 0x13})},
    {"\\imgS[b.png]", B({1, 2, 34}) + "b.png]"},
    {"\\wE[9]", B({1, 5, 35, 0x0E, 0x13, 1})},
    {"\\cS[0]", B({1, 5, 36, 0x0E, 0x0E, 0x0F})},
    {"\\isize[5000]", B({1, 5, 37, 0x0E, 0x1D, 0x35})},
    {"\\bx[0]", B({1, 5, 38, 0x5C, 0x16, 1})},
    {"\\f+[2]", B({1, 5, 39, 0x5C, 0x18, 1})},
    {"\\sh+", B({1, 2, 40})},
    {"\\sh-", B({1, 2, 41})},
    // Backslashes, carriage returns and letters that begin no escape.
    {"\\\\v[1]", B({1, 2, 1}) + "v[1]"},
    {"\\x", B({1, 2, 1}) + "x"},
    {"\\a", "\\a"},
    {"\\", "\\"},
    {"a\rb", "ab"},
    // A missing "]" replaces the first two characters and reads the number after "[".
    {"\\c[5", B({1, 6, 2, 0x0E, 0x0E, 0x13, 1}) + "[5", "エラー：\\cの「]」が見つかりません"},
    {"x\\v[3", "x7[3", "エラー：\\v[の「]」が見つかりません"},
    {"\\v2[3", "02[3", "エラー：\\v?の「]」が見つかりません"},
    {"\\udb[1:2", "\\udb[1:2", "エラー：\\?dbの「]」が見つかりません"},
};

// The fixture carries one EncodingRow per instance, so a failing row is reported on its own.
class Encoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(Encoding, ExactBytes) {
    const EncodingRow& row = GetParam();
    FakeHost host;
    VariableStore store(&host);
    // This value must match what the rows expect, e.g. "x\v[3" gives "x7[3".
    store.NumberSets[0][3] = 7;
    EXPECT_EQ(ExpandMessageText(store, row.text, -1, -1, 2), row.bytes);
    // An empty error piece means the row must report nothing.
    if (row.error[0] == '\0') {
        // front() is only evaluated when the expectation fails, so the list is non-empty whenever
        // it is read.
        EXPECT_TRUE(host.errors.empty()) << host.errors.front().line1;
    } else {
        // A faulty row must report exactly once, even when it both clamps and lacks its "]".
        EXPECT_EQ(host.errors.size(), 1u);
        EXPECT_TRUE(host.HasErrorContaining(row.error)) << row.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Encoding, ::testing::ValuesIn(kEncodings));

TEST(Encoding, ValueCodesOnlyLeavesDisplayCodesAlone) {
    FakeHost host;
    VariableStore store(&host);
    store.NumberSets[0][1] = 4;
    ExpandOptions only_values;
    only_values.value_codes_only = true;
    // In this mode the doubled backslash is left as two backslashes rather than becoming a token.
    // The \v[1] behind it is then not read as an escape.
    EXPECT_EQ(ExpandMessageText(store, "\\\\v[1]", -1, -1, 2, only_values), "\\\\v[1]");
    // Only the value code is replaced, even when nested inside \c[...]. The display codes, the
    // carriage return and <L> pass through unchanged.
    EXPECT_EQ(ExpandMessageText(store, "\\c[\\v[1]]\\x\r<L>\\pic[4]", -1, -1, 2, only_values),
              "\\c[4]\\x\r<L>\\pic[4]");
}

TEST(Encoding, LetterSpacingIsReportedOnlyInTestPlay) {
    FakeHost host;
    VariableStore store(&host);
    // Outside test play the out-of-range spacing is clamped silently.
    ExpandMessageText(store, "\\-[101]", -1, -1, 2);
    EXPECT_TRUE(host.errors.empty());
    host.test_play = true;
    // In test play the byte is still clamped to 220, and one error is added that names the value
    // read.
    EXPECT_EQ(ExpandMessageText(store, "\\-[101]", -1, -1, 2), B({1, 3, 7, 220}));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].line2, "101");
    EXPECT_EQ(host.errors[0].line3, "LOCATION");
}

TEST(Encoding, ColourErrorNamesTheNumber) {
    FakeHost host;
    VariableStore store(&host);
    ExpandMessageText(store, "\\c[12345]", -1, -1, 2);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].line2, "指定色 > 12345");
}

// The literal backslash that the text commands and names compare against is the token the
// expansion writes for "\\", and reads back as one "\".
TEST(Encoding, LiteralBackslashIsTheTokenTheExpansionWrites) {
    // A text command that compares against kLiteralBackslash matches what the expansion writes for
    // "\\".
    EXPECT_EQ(std::string(control_token::kLiteralBackslash),
              control_token::SimpleToken(control_token::kBackslash));
    FakeHost host;
    VariableStore store(&host);
    EXPECT_EQ(ExpandMessageText(store, "a\\\\b", -1, -1, 2),
              "a" + std::string(control_token::kLiteralBackslash) + "b");
    EXPECT_EQ(UnescapeBackslashTokens("a" + std::string(control_token::kLiteralBackslash) + "b"),
              "a\\b");
}

TEST(TokenNumbers, PackAndUnpack) {
    // The values straddle 63/64 and 4095, and reach past 10000, to exercise every byte of both
    // forms.
    for (int32_t v : {0, 1, 63, 64, 4095, 5000, 9999, 10000, 65535}) {
        std::string two, three;
        control_token::AppendTwoByte(two, v);
        control_token::AppendThreeByte(three, v);
        // The two-byte form is only checked for round-tripping up to 10000, so larger values test
        // only the three-byte form.
        if (v <= 10000) {
            EXPECT_EQ(control_token::ReadTwoByte(two[0], two[1]), v);
        }
        EXPECT_EQ(control_token::ReadThreeByte(three[0], three[1], three[2]), v);
        const std::string packed = v <= 10000 ? two + three : three;
        // No packed byte may be zero, a token's lead byte or a line feed, nor a carriage return,
        // which the expansion drops.
        for (char c : packed) {
            EXPECT_NE(c, '\0');
            EXPECT_NE(c, '\x01');
            EXPECT_NE(c, '\n');
            EXPECT_NE(c, '\r');
        }
    }
}

}  // namespace
