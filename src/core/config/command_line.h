#pragma once

// The player's command line: blank-separated tokens, of which "Test_Of_Main" selects test play,
// "-f" names the data folder with the token after it, and "Use_Debug_Window" opens the debug
// window.

#include <string>
#include <string_view>
#include <vector>

// Splits a command line into at most 50 blank-separated tokens of at most 255 bytes each (a
// longer token is cut there, and the rest of it is the next token).
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Joins program arguments (without the program name) into one command line, the form a
// restart hands on.
std::string JoinArguments(const std::vector<std::string>& arguments);

struct CommandLineOptions {
    bool test_play = false;
    bool data_folder_given = false;
    std::string data_folder_name;   // the token after "-f" with a "/" appended
    int debug_window_requests = 0;  // times "Use_Debug_Window" was given
};

// Examines the first 40 tokens, stopping at the first empty one. The token after "-f" is the
// data folder and is not examined itself. Matching is exact and case-sensitive.
CommandLineOptions ExamineCommandLine(const std::vector<std::string>& tokens);
