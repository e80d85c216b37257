#include "messages/message_language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LanguageTablesTest, CodePageOfEveryIndex) {
    struct Case {
        int index;
        std::string_view locale;
        int code_page;
    };
    const Case cases[] = {
        {0, "jpn_jpn.932", 932},
        {1, "jpn_jpn.932", 932},
        {2, "KOR_KOR.949", 949},
        {3, "cht_hkg.950", 950},
        {4, "chs_chn.936", 936},
        {5, "ENU_USA.1252", 1252},
        {6, "DEU_DEU.1252", 1252},
        {7, "", 0},
        {8, "", 0},
        {9, "", 0},
        {10, "", 0},
        {127, "", 0},
        {-1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LocaleNameOfIndex(c.index), c.locale);
        EXPECT_EQ(CodePageOfIndex(c.index), c.code_page);
    }
}

TEST(MessageLanguageRulesTest, SystemLanguageName) {
    EXPECT_EQ(LanguageForSystem("Japanese"), 0);
    EXPECT_EQ(LanguageForSystem("japanese"), 1);  // the comparison is case-sensitive
    EXPECT_EQ(LanguageForSystem("Japanese "), 1);
    EXPECT_EQ(LanguageForSystem("English"), 1);
    EXPECT_EQ(LanguageForSystem(""), 1);
}

TEST(MessageLanguageRulesTest, GameSettings) {
    struct Case {
        int code_page_setting;
        int language_setting;
        int code_page_index;
        int language;
    };
    const Case cases[] = {
        {-128, 0, 1, 0}, {-1, 1, 1, 1},    {0, 0, 1, 0}, {0, 1, 1, 1}, {0, 5, 1, 5},
        {1, 0, 1, 0},    {1, 1, 1, 1},     {2, 0, 2, 1}, {3, 0, 3, 1}, {4, 0, 4, 1},
        {5, 0, 5, 1},    {6, 0, 6, 1},     {7, 0, 7, 1}, {8, 0, 8, 1}, {9, 0, 9, 1},
        {10, 0, 10, 1},  {127, 0, 127, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code_page_setting << "/" << c.language_setting);
        GameLanguageChoice choice =
            LanguageFromGameSettings(c.code_page_setting, c.language_setting);
        EXPECT_EQ(choice.code_page_index, c.code_page_index);
        EXPECT_EQ(choice.message_language, c.language);

        ApplyGameLanguageSettings(c.code_page_setting, c.language_setting);
        EXPECT_EQ(CodePageIndex(), c.code_page_index);
        EXPECT_EQ(MessageLanguage(), c.language);
    }
    SetCodePageIndex(1);
    SetMessageLanguage(1);
}

TEST(MessageLanguageRulesTest, CodePageIndexBelowOneCountsAsOne) {
    SetCodePageIndex(0);
    EXPECT_EQ(CodePageIndex(), 1);
    SetCodePageIndex(-5);
    EXPECT_EQ(CodePageIndex(), 1);
    SetCodePageIndex(4);
    EXPECT_EQ(CodePageIndex(), 4);
    SetCodePageIndex(1);
}

TEST(MessageLanguageRulesTest, Reinitialisation) {
    struct Case {
        int language;
        std::string_view system;
        int expected;
    };
    const Case cases[] = {
        {0, "", 0},        {1, "", 1},         {0, "Japanese", 0}, {1, "Japanese", 1},
        {0, "English", 1}, {0, "japanese", 1}, {5, "", 5},         {5, "German", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.system);
        EXPECT_EQ(LanguageAfterReinitialisation(c.language, c.system), c.expected);
    }
}

TEST(MessageLanguageRulesTest, SystemValueWrite) {
    struct Case {
        int value;
        int setting;
        int language_override;
        int language;
    };
    const Case cases[] = {
        {-1, 0, -1, 0}, {-1, 1, -1, 1}, {-1, 7, -1, 7}, {0, 1, 0, 0}, {1, 0, 1, 1},
        {5, 0, 1, 1},   {-7, 1, 0, 0},  {-2, 1, 0, 0},  {2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.setting);
        LanguageOverrideChoice choice = LanguageForSystemValue(c.value, c.setting);
        EXPECT_EQ(choice.language_override, c.language_override);
        EXPECT_EQ(choice.message_language, c.language);
    }
}

TEST(MessageLanguageRulesTest, LoadingASavedGame) {
    struct Case {
        int stored;
        int before;
        int after;
    };
    const Case cases[] = {
        {-1, 0, 0}, {-1, 1, 1}, {-1, 4, 4}, {0, 1, 0}, {-2, 1, 0}, {1, 0, 1}, {9, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << "/" << c.before);
        EXPECT_EQ(LanguageAfterLoad(c.stored, c.before), c.after);
    }
}

}  // namespace
