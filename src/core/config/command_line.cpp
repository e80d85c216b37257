/*
 * Turns a command line into tokens and reads the start-up options out of them. JoinArguments
 * builds the line that SplitCommandLine later splits, so an argument holding a blank comes back as
 * two tokens.
 */
#include "core/config/command_line.h"

#include <algorithm>

namespace {
constexpr size_t kMaxTokens = 50;
constexpr size_t kMaxTokenBytes = 255;
constexpr size_t kExaminedTokens = 40;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    // After 50 tokens the rest of the line is ignored.
    while (tokens.size() < kMaxTokens) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string token;
        // The cut at 255 bytes starts the next token; a 300-byte word gives tokens of 255 and 45
        // bytes.
        while (i < line.size() && !IsBlank(line[i]) && token.size() < kMaxTokenBytes)
            token += line[i++];
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

CommandLineOptions ExamineCommandLine(const std::vector<std::string>& tokens) {
    CommandLineOptions options;
    const size_t limit = std::min(tokens.size(), kExaminedTokens);
    for (size_t i = 0; i < limit; ++i) {
        const std::string& token = tokens[i];
        // SplitCommandLine never yields an empty token, so this stop matters only for token lists
        // built elsewhere.
        if (token.empty()) break;
        if (token == "Test_Of_Main") {
            options.test_play = true;
        } else if (token == "-f") {
            options.data_folder_given = true;
            // A "-f" as the last token gives the name "/"; the ++i below skips the folder token so
            // it is never read as an option.
            options.data_folder_name = (i + 1 < tokens.size() ? tokens[i + 1] : std::string());
            options.data_folder_name += '/';
            ++i;
        } else if (token == "Use_Debug_Window") {
            ++options.debug_window_requests;
        }
    }
    return options;
}
