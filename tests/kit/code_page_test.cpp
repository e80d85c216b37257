/*
 * Tests for the kit's code-page conversions: the tables of 932, 949, 950, 936 and 1252, UTF-8 in
 * both directions, what a refused or broken sequence becomes, lead bytes, and which code page a
 * locale picks. The decode and encode suites feed one row each to CodePageToUtf16 or
 * Utf16ToCodePage and compare whole strings, so a lost or extra unit fails as surely as a wrong
 * one. The refusal tests build texts around each kRefusals row and check that only the refused
 * bytes change. Tests that use kSystemCodePage first set LC_ALL, which is shared by the whole
 * process, and put it back before they end.
 */
#include "kit/system/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// One decode row; `name` becomes the test's suffix through the naming lambda, so it must be unique
// and made of letters, digits and underscores only. `bytes` holding a NUL needs the length
// constructor, as in cp932_nul_kept.
struct DecodeCase {
    const char* name;
    int code_page;
    std::string bytes;
    std::u16string expected;
};

class CodePageDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CodePageDecode, DecodesToUtf16) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(kit::CodePageToUtf16(c.code_page, c.bytes), c.expected);
}

// Code page 932 follows the Windows table, not strict Shift_JIS: 0x5C is the backslash, 0x7E
// the tilde, 0x8160 the full-width tilde, and the NEC and IBM extension rows are mapped.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodePageDecode,
    ::testing::Values(
        DecodeCase{"cp932_ascii_backslash_tilde", 932, "a\\~", u"a\\~"},
        DecodeCase{"cp932_kana_kanji", 932, "\x82\xa0\x88\x9f", u"\u3042\u4e9c"},
        DecodeCase{"cp932_half_width_kana", 932, "\xb1", u"\uff71"},
        DecodeCase{"cp932_wave_dash", 932, "\x81\x60", u"\uff5e"},
        DecodeCase{"cp932_minus_and_signs", 932, "\x81\x7c\x81\x91\x81\x92\x81\xca",
                   u"\uff0d\uffe0\uffe1\uffe2"},
        DecodeCase{"cp932_full_width_backslash", 932, "\x81\x5f", u"\uff3c"},
        DecodeCase{"cp932_nec_row13", 932, "\x87\x40\x87\x54", u"\u2460\u2160"},
        DecodeCase{"cp932_nec_selected_ibm", 932, "\xed\x40", u"\u7e8a"},
        DecodeCase{"cp932_ibm_extension", 932, "\xfa\x40\xfa\x5b", u"\u2170\u2235"},
        DecodeCase{"cp932_user_defined", 932, "\xf0\x40", u"\ue000"},
        DecodeCase{"cp932_truncated_lead", 932, "ab\x82", u"ab\ufffd"},
        DecodeCase{"cp932_lead_before_ascii", 932, "\x82 x", u"\ufffd x"},
        DecodeCase{"cp932_unassigned_pair", 932, "\x85\x40z", u"\ufffdz"},
        DecodeCase{"cp932_invalid_single", 932,
                   "a\x80"
                   "b",
                   u"a\ufffdb"},
        DecodeCase{"cp932_nul_kept", 932, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        DecodeCase{"cp949_hangul", 949, "\xb0\xa1\x81\x41", u"\uac00\uac02"},
        DecodeCase{"cp949_truncated", 949, "\xb0", u"\ufffd"},
        DecodeCase{"cp950_big5", 950, "\xa4\x40\xa1\x45\xf9\xfe", u"\u4e00\u2027\u2593"},
        DecodeCase{"cp936_gbk_and_euro", 936, "\x80\xb0\xa1\x81\x40", u"\u20ac\u554a\u4e02"},
        DecodeCase{"cp1252_specials", 1252, "\x80\x9f\xe9", u"\u20ac\u0178\u00e9"},
        DecodeCase{"cp1252_undefined_pass_through", 1252, "\x81\x8d\x8f\x90\x9d",
                   u"\u0081\u008d\u008f\u0090\u009d"},
        DecodeCase{"utf8_code_page", 65001, "\xe3\x81\x82\xff", u"\u3042\ufffd"},
        DecodeCase{"empty", 932, "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// One encode row, named as DecodeCase is; `expected` is compared byte for byte, so a character the
// code page lacks must appear as the one '?' the conversion writes.
struct EncodeCase {
    const char* name;
    int code_page;
    std::u16string text;
    std::string expected;
};

class CodePageEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(CodePageEncode, EncodesFromUtf16) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(kit::Utf16ToCodePage(c.code_page, c.text), c.expected);
}

// Where the 932 table has two codes for one character, the one Windows writes is chosen.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodePageEncode,
    ::testing::Values(EncodeCase{"cp932_kana", 932, u"\u3042a",
                                 "\x82\xa0"
                                 "a"},
                      EncodeCase{"cp932_wave_dash_both_forms", 932, u"\uff5e\u301c",
                                 "\x81\x60\x81\x60"},
                      EncodeCase{"cp932_roman_numeral_prefers_nec", 932, u"\u2160", "\x87\x54"},
                      EncodeCase{"cp932_small_roman_prefers_ibm", 932, u"\u2170", "\xfa\x40"},
                      EncodeCase{"cp932_because_prefers_jis", 932, u"\u2235", "\x81\xe6"},
                      EncodeCase{"cp932_not_sign_prefers_jis", 932, u"\uffe2", "\x81\xca"},
                      EncodeCase{"cp932_unmappable", 932, u"a\u00e9b", "a?b"},
                      EncodeCase{"cp932_astral_is_one_default_char", 932, u"a\U0001F600b", "a?b"},
                      EncodeCase{"cp932_lone_surrogates", 932,
                                 u"a\xd800"
                                 "b\xdc00",
                                 "a?b?"},
                      EncodeCase{"cp949", 949, u"\uac00", "\xb0\xa1"},
                      EncodeCase{"cp950", 950, u"\u4e00", "\xa4\x40"},
                      EncodeCase{"cp936", 936, u"\u554a\u20ac", "\xb0\xa1\x80"},
                      EncodeCase{"cp1252", 1252, u"\u20ac\u00e9\u3042", "\x80\xe9?"},
                      EncodeCase{"cp1252_undefined_pass_through", 1252, u"\u0081", "\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken sequence costs one U+FFFD per maximal bad run and never swallows the byte after it:
// "\xe3\x81" then "a" gives U+FFFD then 'a', while "\xed\xa0\x80" gives three U+FFFD, because the
// encoded surrogate leaves each of its three bytes refused alone.
TEST(CodePage, Utf8DecodingReplacesEachBrokenSequenceOnce) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xc3\xa9", u"a\u00e9"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xc3", u"\ufffd"},  // truncated at the end
        {"\xe3\x81"
         "a",
         u"\ufffd"
         "a"},                                              // truncated before ASCII
        {"\xc0\xaf", u"\ufffd\ufffd"},                      // overlong lead, stray continuation
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},            // encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
        {"\xff"
         "z",
         u"\ufffdz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
    }
}

// An unpaired surrogate becomes EF BF BD, the UTF-8 of U+FFFD; the explicit std::u16string keeps
// the lone 0xD800 unit and the 'b' after it as one string.
TEST(CodePage, Utf16ToUtf8ReplacesUnpairedSurrogates) {
    EXPECT_EQ(kit::Utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(kit::Utf16ToUtf8(std::u16string(u"a\xd800"
                                              "b")),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(kit::Utf16ToUtf8(std::u16string(1, u'\xdc00')), "\xef\xbf\xbd");
}

// Each repeat is 3 bytes and 2 units, so the text is 15000 bytes; the third check also runs it 932
// to UTF-8 and back.
TEST(CodePage, LongTextsConvertWhole) {
    std::string sjis;
    std::u16string wide;
    for (int i = 0; i < 5000; ++i) {
        sjis +=
            "\x82\xa0"
            "x";
        wide += u"\u3042x";
    }
    EXPECT_EQ(kit::CodePageToUtf16(932, sjis), wide);
    EXPECT_EQ(kit::Utf16ToCodePage(932, wide), sjis);
    EXPECT_EQ(kit::Utf8ToCodePage(932, kit::CodePageToUtf8(932, sjis)), sjis);
}

// Sets LC_ALL for one scope and puts back what it was.
class LocaleForScope {
  public:
    // The value is copied into saved_ before setenv, as the pointer getenv returns may be
    // overwritten by a later setenv.
    explicit LocaleForScope(const char* locale) {
        const char* saved = std::getenv("LC_ALL");
        if (saved != nullptr) saved_ = saved;
        setenv("LC_ALL", locale, 1);
    }
    // An LC_ALL that was unset is unset again, not set to an empty string, so later tests see the
    // environment they started with.
    ~LocaleForScope() {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

  private:
    // Empty when LC_ALL was not set at all, which keeps that case apart from LC_ALL set to "".
    std::optional<std::string> saved_;
};

// A sequence each code page refuses, what it becomes, and a valid character of the code page
// with what it reads as. The system's code page is tried under a Korean locale.
struct Refusal {
    const char* what;
    int code_page;
    // The bytes the code page refuses; `replaced` is what they read as.
    std::string refused;
    std::u16string replaced;
    // A valid character placed next to the refused bytes, to show it still decodes; `valid_read`
    // is its UTF-16.
    std::string valid;
    std::u16string valid_read;
};

// The row with kSystemCodePage expects 949's behaviour, so it is only right while the test using
// it holds LC_ALL at a Korean locale.
const Refusal kRefusals[] = {
    {"932 unassigned pair", 932, "\x81\xad", u"\ufffd", "\x82\xa0", u"\u3042"},
    // glibc's converter takes this pair before it says it refuses it.
    {"949 pair the converter takes", 949, "\xa2\xe8", u"\ufffd", "\xb0\xa1", u"\uac00"},
    {"949 user-defined pair", 949, "\xc9\xa1", u"\ufffd", "\xb0\xa1", u"\uac00"},
    {"950 unassigned pair", 950, "\x81\x40", u"\ufffd", "\xa4\x40", u"\u4e00"},
    {"936 unassigned pair", 936, "\xa1\x40", u"\ufffd", "\xb0\xa1", u"\u554a"},
    {"system (Korean) pair the converter takes", kit::kSystemCodePage, "\xa2\xe8", u"\ufffd",
     "\xb0\xa1", u"\uac00"},
    // Code page 1252 refuses only its five undefined bytes, which pass through.
    {"1252 undefined byte", 1252, "\x81", u"\u0081", "\xe9", u"\u00e9"},
};

TEST(CodePage, ARefusedSequenceBecomesOneCharacterAndNothingAfterItIsLost) {
    LocaleForScope korean("ko_KR.UTF-8");
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        // Only a two-byte refusal has a lead byte to cut off; 1252's single byte skips the
        // cut-in-half cases.
        const bool has_pairs = r.refused.size() == 2;
        const std::string lead = r.refused.substr(0, 1);
        struct Case {
            const char* where;
            std::string bytes;
            std::u16string expected;
        };
        // For the 932 row, "in the middle" is "ab", 81 AD, 82 A0, "yz", which must read as u"ab",
        // U+FFFD, U+3042, u"yz": one replacement, and the valid pair right after it intact.
        std::vector<Case> cases = {
            {"alone", r.refused, r.replaced},
            {"at the start", r.refused + "xyz", r.replaced + u"xyz"},
            {"in the middle", "ab" + r.refused + r.valid + "yz",
             u"ab" + r.replaced + r.valid_read + u"yz"},
            {"at the end", "abc" + r.refused, u"abc" + r.replaced},
            {"twice in a row", r.refused + r.refused, r.replaced + r.replaced},
            {"before a valid character", r.refused + r.valid + r.refused,
             r.replaced + r.valid_read + r.replaced},
        };
        if (has_pairs) {
            // A lead byte without its trail byte is refused alone; what follows it is kept.
            cases.push_back({"cut in half at the end", "abc" + lead, u"abc\ufffd"});
            cases.push_back({"cut in half before a space", "ab" + lead + " xy", u"ab\ufffd xy"});
            // The newline after the lone lead byte is not taken as its trail byte: it reads as
            // U+FFFD, then "\n", then the valid character.
            cases.push_back({"cut in half before a valid character", lead + "\n" + r.valid,
                             u"\ufffd\n" + r.valid_read});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.where);
            EXPECT_EQ(kit::CodePageToUtf16(r.code_page, c.bytes), c.expected);
        }
        // Through UTF-8 the same: one U+FFFD (or the passed-through byte) and the rest.
        EXPECT_EQ(kit::CodePageToUtf8(r.code_page, "abc" + r.refused),
                  "abc" + kit::Utf16ToUtf8(r.replaced));
    }
}

TEST(CodePage, LongTextsWithRefusedSequencesLoseNothingAroundThem) {
    // Long texts are converted in pieces: a valid or refused pair may straddle any byte, and a
    // refused sequence far into a text keeps everything before and after it.
    LocaleForScope korean("ko_KR.UTF-8");
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        // Offsets 0 to 7 shift where every pair starts, one byte per run, so pairs land across
        // different byte positions of the long text.
        for (size_t offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE(offset);
            std::string bytes(offset, 'a');
            std::u16string expected(offset, u'a');
            // The refused sequence follows i = 699, 1399, 2099 and 2799, four times per text; for
            // 932 that makes 3000 × 3 + 4 × 2 + offset bytes.
            for (int i = 0; i < 3000; ++i) {
                bytes += r.valid + "x";
                expected += r.valid_read + u"x";
                if (i % 700 == 699) {
                    bytes += r.refused;
                    expected += r.replaced;
                }
            }
            EXPECT_EQ(kit::CodePageToUtf16(r.code_page, bytes), expected);
        }
    }
}

// Only the language part decides: ja gives 932, ko 949, zh_TW and zh_HK 950, other zh 936, and
// anything else, including C, POSIX and the empty name, 1252.
TEST(CodePage, SystemCodePageFollowsTheLocaleLanguage) {
    struct Case {
        const char* locale;
        int code_page;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", 932}, {"ja", 932},           {"ko_KR.UTF-8", 949},
        {"zh_TW.UTF-8", 950}, {"zh_HK", 950},        {"zh_CN.GB18030", 936},
        {"zh_SG", 936},       {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252},
        {"C", 1252},          {"POSIX", 1252},       {"", 1252},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::CodePageOfPosixLocale(c.locale), c.code_page) << c.locale;
    }
}

// SystemCodePage is asked again after each setenv and must change from 932 to 1252, so it cannot
// answer from a value kept since the first call; an EXPECT that fails does not return, so LC_ALL
// is always restored.
TEST(CodePage, CodePageZeroIsTheSystemDefault) {
    const char* saved = std::getenv("LC_ALL");
    std::string saved_value = saved ? saved : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(kit::SystemCodePage(), 932);
    EXPECT_EQ(kit::CodePageToUtf16(kit::kSystemCodePage, "\x81\x60"), u"\uff5e");
    EXPECT_TRUE(kit::IsLeadByte(kit::kSystemCodePage, 0x81));
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(kit::SystemCodePage(), 1252);
    EXPECT_EQ(kit::CodePageToUtf16(kit::kSystemCodePage, "\x80"), u"\u20ac");
    if (saved) {
        setenv("LC_ALL", saved_value.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

// 0xA0 and 0xB1 are single bytes in 932; 1252 has no lead bytes, and 65001 reports none even for
// 0xE3, which begins a three-byte UTF-8 character.
TEST(CodePage, LeadBytes) {
    EXPECT_TRUE(kit::IsLeadByte(932, 0x81));
    EXPECT_TRUE(kit::IsLeadByte(932, 0xFC));
    EXPECT_FALSE(kit::IsLeadByte(932, 0xA0));
    EXPECT_FALSE(kit::IsLeadByte(932, 0xB1));  // half-width kana stand alone
    EXPECT_TRUE(kit::IsLeadByte(949, 0xB0));
    EXPECT_FALSE(kit::IsLeadByte(1252, 0x81));
    EXPECT_FALSE(kit::IsLeadByte(65001, 0xE3));
}

// An unknown code page reads as 1252 does: 0x80 becomes U+20AC and the ASCII before it is kept.
TEST(CodePage, UnknownCodePageFallsBackWithoutLosingText) {
    EXPECT_EQ(kit::CodePageToUtf16(99999, "abc\x80"), u"abc\u20ac");
}

}  // namespace
