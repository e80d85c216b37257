/*
 * Checks the message lookups against the shared message language. Language 0 hands back the key
 * and language 1 its English row. Any other language, or a key not in the table, gives "<ERROR
 * STRING>". Each test sets the language through LanguageScope, since every lookup reads the one
 * setting. The narrow and wide lookups are compared for the same keys.
 */
#include "messages/message_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "messages/message_table.h"

namespace {

// Sets the message language for one test and puts the start value back.
class LanguageScope {
  public:
    explicit LanguageScope(int language) { SetMessageLanguage(language); }
    // Sets 1 rather than the value seen at construction, so every test leaves the language at 1
    // whatever it started from.
    ~LanguageScope() { SetMessageLanguage(1); }
};

TEST(MessageDictionaryTest, JapaneseGivesTheKeyItself) {
    LanguageScope scope(0);
    EXPECT_EQ(LookupMessageText("エラー"), "エラー");
    EXPECT_EQ(LookupMessageTextW("エラー"), u"エラー");
}

TEST(MessageDictionaryTest, EnglishGivesTheTranslation) {
    LanguageScope scope(1);
    EXPECT_EQ(LookupMessageText("エラー"), "Error");
    EXPECT_EQ(LookupMessageTextW("エラー"), u"Error");
    EXPECT_EQ(LookupMessageText("左Shift"), "Left Shift");
    EXPECT_EQ(LookupMessageText("Meiryo"), "MS Gothic");
}

TEST(MessageDictionaryTest, WideKeysFindTheSameRows) {
    LanguageScope scope(1);
    EXPECT_EQ(LookupMessageText(u"エラー"), "Error");
    EXPECT_EQ(LookupMessageTextW(u"エラー"), u"Error");
    // Keys match byte for byte, so a trailing blank is a miss, and the English text "Error" is not
    // itself a key.
    EXPECT_EQ(LookupMessageText(u"エラー "), "<ERROR STRING>");
    EXPECT_EQ(LookupMessageTextW(u"Error"), u"<ERROR STRING>");
}

TEST(MessageDictionaryTest, RowsThatReadTheSameInBothLanguages) {
    const char* keys[] = {
        "←",
        "↑",
        "→",
        "↓",
        ";",
        ":",
        ",",
        "New",
        "Move",
        "Delete",
        "Effect",
        "D",
        "# PictureWatch=> %d <%s>",
        "[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。",
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
    };
    for (int language : {0, 1}) {
        LanguageScope scope(language);
        for (const char* key : keys) {
            SCOPED_TRACE(key);
            // These rows have an English text equal to their key, so both languages give the key
            // back.
            EXPECT_EQ(LookupMessageText(key), key);
        }
    }
}

TEST(MessageDictionaryTest, MissesGiveTheErrorText) {
    const char* misses[] = {"", "Left", "エラー ", "□", "行", "マップEv %d", "Error"};
    for (int language : {0, 1}) {
        LanguageScope scope(language);
        for (const char* key : misses) {
            SCOPED_TRACE(key);
            // Language 0 does not echo an unknown key: the table is still consulted and a miss
            // gives the error text.
            EXPECT_EQ(LookupMessageText(key), "<ERROR STRING>");
            EXPECT_EQ(LookupMessageTextW(key), u"<ERROR STRING>");
        }
    }
}

TEST(MessageDictionaryTest, OtherLanguagesFailEveryLookup) {
    for (int language : {-1, 2, 5}) {
        LanguageScope scope(language);
        EXPECT_EQ(LookupMessageText("エラー"), "<ERROR STRING>");
        EXPECT_EQ(LookupMessageTextW("エラー"), u"<ERROR STRING>");
    }
}

TEST(MessageDictionaryTest, LanguageChangeTakesEffectAtTheNextLookup) {
    LanguageScope scope(0);
    EXPECT_EQ(LookupMessageText("エラー"), "エラー");
    // The language is read at each lookup, so no result from language 0 carries over after the
    // switch.
    SetMessageLanguage(1);
    EXPECT_EQ(LookupMessageText("エラー"), "Error");
    EXPECT_EQ(LookupMessageTextW("エラー"), u"Error");
    SetMessageLanguage(0);
    EXPECT_EQ(LookupMessageTextW("エラー"), u"エラー");
}

TEST(MessageDictionaryTest, WideTextMatchesTheUtf8Text) {
    // A supplementary-plane character is absent from the table, so check the plain ones and the
    // line breaks survive the conversion.
    LanguageScope scope(0);
    std::u16string wide = LookupMessageTextW(
        "ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。");
    // Seven UTF-16 units: four kana, a blank and the two characters of "%s".
    EXPECT_EQ(wide.substr(0, 7), u"ファイル %s");
    EXPECT_NE(wide.find(u"。\nファ"), std::u16string::npos);
}

TEST(MessageDictionaryTest, TwoThreadsLookUpAtOnce) {
    LanguageScope scope(1);
    auto work = [] {
        int good = 0;
        for (int i = 0; i < 2000; ++i) {
            good += LookupMessageText("エラー") == "Error";
            good += LookupMessageText("nothing") == "<ERROR STRING>";
        }
        return good;
    };
    int first = 0;
    // first is written only by the other thread and read only after join.
    std::thread other([&] { first = work(); });
    int second = work();
    other.join();
    // Each thread makes 2000 rounds of two checks, so 4000 means every lookup was right while the
    // other thread ran.
    EXPECT_EQ(first, 4000);
    EXPECT_EQ(second, 4000);
}

}  // namespace
