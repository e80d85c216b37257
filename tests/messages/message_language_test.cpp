/*
 * Checks the index tables that give each language index its locale name and code page, and that a
 * stored code page index below one reads back as one.
 */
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
    // Indices 0 and 1 share the Japanese locale; 7 and above and negatives give an empty name and
    // code page 0.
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

TEST(MessageLanguageRulesTest, CodePageIndexBelowOneCountsAsOne) {
    SetCodePageIndex(0);
    EXPECT_EQ(CodePageIndex(), 1);
    SetCodePageIndex(-5);
    EXPECT_EQ(CodePageIndex(), 1);
    SetCodePageIndex(4);
    EXPECT_EQ(CodePageIndex(), 4);
    // Puts 1 back for later tests.
    SetCodePageIndex(1);
}

}  // namespace
