#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/command_line.h"

namespace {

TEST(CommandLine, SplitsOnBlanksWithinLimits) {
    EXPECT_TRUE(SplitCommandLine("").empty());
    EXPECT_EQ(SplitCommandLine("  a  b\tc "), (std::vector<std::string>{"a", "b", "c"}));
    // Tokens are at most 255 bytes; at most 50 are split off.
    std::vector<std::string> long_token = SplitCommandLine(std::string(300, 'x'));
    ASSERT_EQ(long_token.size(), 2u);
    EXPECT_EQ(long_token[0].size(), 255u);
    std::string many;
    for (int i = 0; i < 60; ++i) many += "t ";
    EXPECT_EQ(SplitCommandLine(many).size(), 50u);
}

TEST(CommandLine, ExaminesTheOptions) {
    struct Case {
        std::vector<std::string> tokens;
        bool test_play;
        bool folder_given;
        std::string folder;
        int debug_requests;
    };
    std::vector<std::string> forty_one(40, "x");
    forty_one.push_back("Use_Debug_Window");
    std::vector<std::string> test_play_beyond(40, "y");
    test_play_beyond.push_back("Test_Of_Main");
    const Case cases[] = {
        {{}, false, false, "", 0},
        {{"Test_Of_Main"}, true, false, "", 0},
        {{"-f", "Game2"}, false, true, "Game2/", 0},
        // The token after "-f" is not examined itself.
        {{"-f", "Test_Of_Main"}, false, true, "Test_Of_Main/", 0},
        // "-f" as the last token makes the folder "/".
        {{"Test_Of_Main", "-f"}, true, true, "/", 0},
        // Matching is exact and case-sensitive.
        {{"test_of_main", "Use_debug_window"}, false, false, "", 0},
        {{"Use_Debug_Window", "Use_Debug_Window"}, false, false, "", 2},
        // Tokens beyond the fortieth are ignored.
        {forty_one, false, false, "", 0},
        {test_play_beyond, false, false, "", 0},
        // Examination stops at the first empty token.
        {{"", "Test_Of_Main"}, false, false, "", 0},
    };
    for (const Case& c : cases) {
        CommandLineOptions o = ExamineCommandLine(c.tokens);
        EXPECT_EQ(o.test_play, c.test_play);
        EXPECT_EQ(o.data_folder_given, c.folder_given);
        EXPECT_EQ(o.data_folder_name, c.folder);
        EXPECT_EQ(o.debug_window_requests, c.debug_requests);
    }
}

}  // namespace
