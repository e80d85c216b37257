/*
 * Checks the message table itself: its row count, unique and byte-exact keys, and that each
 * English text keeps its key's printf conversions and the tokens callers edit. It also checks that
 * every text is valid UTF-8 and that lookups find every row in both languages. Conversions reduces
 * a format text to its list of conversions so two texts can be compared, and EnglishOf finds a row
 * by scanning the table. Tests that call SetMessageLanguage end at language 1.
 */
#include "messages/message_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kit/system/code_page.h"
#include "messages/message_dictionary.h"

namespace {

// The printf conversions of a format text, each as its length modifier and conversion letter
// ("d", "I64d", "s"); flags, width and precision are dropped, "%%" is no conversion. An unknown
// conversion is kept whole so that it shows up in a comparison.
std::vector<std::string> Conversions(std::string_view format) {
    std::vector<std::string> result;
    size_t i = 0;
    // Each pass starts at a '%' and leaves i past the conversion it read, so the next find starts
    // after it.
    while ((i = format.find('%', i)) != std::string_view::npos) {
        size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            ++i;
            continue;
        }
        // Flags, then width, then precision are skipped in that order; e.g. "%.2i" skips ".2" and
        // records "i".
        while (i < format.size() &&
               std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        while (i < format.size() &&
               (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*'))
            ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() &&
                   (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*'))
                ++i;
        }
        std::string conversion;
        // Longer modifiers come before their prefixes ("hh" before "h", "ll" before "l"), since
        // the first match wins.
        for (std::string_view length : {"I64", "I32", "hh", "ll", "h", "l", "L", "z", "j", "t"}) {
            if (format.substr(i).starts_with(length)) {
                conversion = length;
                i += length.size();
                break;
            }
        }
        if (i < format.size() &&
            std::string_view("diouxXeEfFgGaAcsp").find(format[i]) != std::string_view::npos) {
            conversion += format[i++];
        } else {
            // Keeps from the '%' through the unexpected character: "%q" gives "?%q", which a
            // comparison then shows.
            conversion = "?" + std::string(format.substr(start, i - start + 1));
        }
        result.push_back(conversion);
    }
    return result;
}

std::string ReplaceAllCrLf(std::string text) {
    // Removes each "\r\n" pair, so any '\n' left afterwards had no '\r' before it.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
    return text;
}

TEST(PlaceholderParserTest, ReadsTheFormsTheTableUses) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Conversions("■V%d-%.2i:%5d(%s)"), (V{"d", "i", "d", "s"}));
    EXPECT_EQ(Conversions("=%I64d.%I64dms"), (V{"I64d", "I64d"}));
    // The blank in "% s" is a flag, and "%%" is no conversion.
    EXPECT_EQ(Conversions("Zoom %d%% [% s]"), (V{"d", "s"}));
    // The full-width percent sign is a different byte sequence, so it is not a conversion.
    EXPECT_EQ(Conversions("100％ no placeholder"), V{});
    EXPECT_EQ(Conversions("%q"), V{"?%q"});
}

TEST(MessageTableTest, HoldsEveryMessageOnceInTableOrder) {
    std::span<const MessagePair> table = MessageTable();
    ASSERT_EQ(table.size(), 453u);
    std::set<std::string_view> keys;
    for (const MessagePair& pair : table) {
        // insert reports false for a key already in the set, which marks a repeat.
        EXPECT_TRUE(keys.insert(pair.japanese).second) << "repeated key: " << pair.japanese;
    }
    EXPECT_EQ(table.front().japanese, "Main 初期化開始\n");
    EXPECT_EQ(table[5].japanese, "エラー");
    EXPECT_EQ(table.back().japanese, "メモリが不足したため、ゲームを続けられません");
}

// A fingerprint of every key in order: any change of a byte (a lost trailing blank, "\r\n" turned
// into "\n", a half-width space for a full-width one) or of the order shows up here.
TEST(MessageTableTest, KeysAreByteExact) {
    uint64_t hash = 0xcbf29ce484222325ull;
    int with_crlf = 0, with_bare_lf = 0, with_ideographic_space = 0, with_trailing_blank = 0;
    for (const MessagePair& pair : MessageTable()) {
        for (char c : pair.japanese) {
            // Folds each byte in with xor and multiply, the 64-bit FNV-1a step.
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
        // A zero byte after each key makes the key boundaries count, so moving a byte from one key
        // to the next changes the hash.
        hash = (hash ^ 0) * 0x100000001b3ull;
        std::string text(pair.japanese);
        with_crlf += text.find("\r\n") != std::string::npos;
        // A key with both "\r\n" and a bare '\n' counts in both tallies.
        with_bare_lf += ReplaceAllCrLf(text).find('\n') != std::string::npos;
        // The trailing-blank tally below checks only the ASCII blank, not this ideographic space.
        with_ideographic_space += text.find("\u3000") != std::string::npos;
        with_trailing_blank += text.ends_with(' ');
    }
    EXPECT_EQ(with_crlf, 30);
    EXPECT_EQ(with_bare_lf, 16);
    EXPECT_EQ(with_ideographic_space, 18);
    EXPECT_EQ(with_trailing_blank, 7);
    EXPECT_EQ(hash, 0x637eb0a9705adccdull);
}

TEST(MessageTableTest, EnglishKeepsThePlaceholdersOfItsKey) {
    for (const MessagePair& pair : MessageTable()) {
        SCOPED_TRACE(pair.japanese);
        std::vector<std::string> key = Conversions(pair.japanese);
        // A '?' entry means the key holds a conversion the parser does not know.
        for (const std::string& conversion : key) EXPECT_NE(conversion[0], '?');
        // Same conversions in the same order, so arguments passed for the key also fit the
        // English.
        EXPECT_EQ(Conversions(pair.english), key) << pair.english;
    }
}

TEST(MessageTableTest, EveryTextIsValidUtf8AndNotEmpty) {
    for (const MessagePair& pair : MessageTable()) {
        SCOPED_TRACE(pair.japanese);
        EXPECT_FALSE(pair.english.empty());
        for (std::string_view text : {pair.japanese, pair.english}) {
            // The round trip must give back the same bytes, and the converted text must hold no
            // U+FFFD replacement character.
            EXPECT_EQ(kit::Utf16ToUtf8(kit::Utf8ToUtf16(text)), text);
            EXPECT_EQ(kit::Utf8ToUtf16(text).find(u'\uFFFD'), std::u16string::npos);
        }
    }
}

TEST(MessageTableTest, EveryKeyIsFoundInBothLanguages) {
    for (int language : {0, 1}) {
        SetMessageLanguage(language);
        for (const MessagePair& pair : MessageTable()) {
            SCOPED_TRACE(pair.japanese);
            // Language 0 expects the key itself, language 1 the row's English.
            std::string_view expected = language == 0 ? pair.japanese : pair.english;
            EXPECT_EQ(LookupMessageText(pair.japanese), expected);
            EXPECT_EQ(LookupMessageTextW(pair.japanese), kit::Utf8ToUtf16(expected));
        }
    }
    // Ends at language 1 for the tests that follow.
    SetMessageLanguage(1);
}

TEST(MessageTableTest, EnglishTextsFixedByTheirCallers) {
    struct Case {
        std::string_view key;
        std::string_view english;
    };
    const Case cases[] = {
        {"□ ", "|"},
        {"■ ", "/"},
        {"★", "*"},
        {"Meiryo", "MS Gothic"},
        {"Delay Reset", "Reset Delay"},
        {"左Shift", "Left Shift"},
        {"右Shift", "Right Shift"},
        {"左Ctrl", "Left Ctrl"},
        {"右Ctrl", "Right Ctrl"},
        {"左Alt", "Left Alt"},
        {"右Alt", "Right Alt"},
        {"エラー", "Error"},
        {"←", "←"},
        {"↓", "↓"},
        {"ｺﾓﾝ%d/", "Common%d/"},
        {"%d行]", "%dline]"},
        {"初期化失敗", "Initialization failed"},
        {"リプレイデータが終了しました", "Replay Completed"},
        {"%s が見つかりません", "Cannot find  %s"},
        // The places come in the key's order: type, then data number.
        {"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています",
         "[%s] Error: reading type %d, data number %d, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Reads the row straight from the table, not through a lookup, so the language setting
        // plays no part.
        auto row = std::find_if(MessageTable().begin(), MessageTable().end(),
                                [&](const MessagePair& pair) { return pair.japanese == c.key; });
        ASSERT_NE(row, MessageTable().end());
        EXPECT_EQ(row->english, c.english);
    }
}

std::string_view EnglishOf(std::string_view key) {
    for (const MessagePair& pair : MessageTable()) {
        if (pair.japanese == key) return pair.english;
    }
    // An empty view when no row has the key, which then fails the comparison that uses it.
    return {};
}

// Game.ini is read back by its key names, so the English template may differ from the Japanese
// one only in its comment.
TEST(MessageTableTest, GameIniTemplateKeepsItsKeysInEnglish) {
    const std::string japanese =
        "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # "
        "0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\n"
        "ScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\n"
        "ClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
    // The English is the Japanese with only the comment replaced, so any other difference fails.
    std::string english = japanese;
    const std::string comment = "# 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり";
    english.replace(english.find(comment), comment.size(),
                    "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON");
    EXPECT_EQ(EnglishOf(japanese), english);

    // Both languages must give their own template from the same key.
    SetMessageLanguage(0);
    EXPECT_EQ(LookupMessageText(japanese), japanese);
    SetMessageLanguage(1);
    EXPECT_EQ(LookupMessageText(japanese), english);
}

// Callers replace or cut out parts of these texts, so the English must hold the same parts.
TEST(MessageTableTest, EnglishKeepsTheTokensCallersWorkOn) {
    struct Case {
        std::string_view key;
        std::vector<std::string_view> tokens;
    };
    const Case cases[] = {
        {"<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更",
         {"<TITLE>", "<TITLE_PLUS>", "<SOFT>"}},
        {"# ValWatch=>  %d = %s", {"%d = %s"}},
        {"# PictureWatch=> %d <%s>", {"# PictureWatch=> "}},
    };
    for (const Case& c : cases) {
        std::string_view english = EnglishOf(c.key);
        for (std::string_view token : c.tokens) {
            EXPECT_NE(english.find(token), std::string_view::npos) << c.key << " / " << token;
        }
    }
}

}  // namespace
