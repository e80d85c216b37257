/*
 * The gamebuild command line. It checks the arguments, parses the JSON description and hands it to
 * WriteGame together with the description's own folder and the target folder. It exits with 0 on
 * success or help, 2 on a wrong argument count and 1 on any other failure, each failure with a
 * message on stderr.
 */
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "game_description.h"

namespace {

constexpr const char* kUsage =
    "usage: gamebuild <description.json> <target folder>\n"
    "Writes the game folder that the JSON description describes into the target folder.\n";

}  // namespace

int main(int argc, char** argv) {
    // Help is recognized only as the sole argument; it goes to stdout with exit code 0.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path source(argv[1]);
    const std::filesystem::path target(argv[2]);
    std::error_code error_code;
    // The error_code overloads keep a failing status check from throwing. A target that does not
    // exist passes this check.
    if (std::filesystem::exists(target, error_code) &&
        !std::filesystem::is_directory(target, error_code)) {
        std::fprintf(stderr, "gamebuild: %s exists and is not a folder\n", argv[2]);
        return 1;
    }
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "gamebuild: cannot open %s\n", argv[1]);
        return 1;
    }
    nlohmann::json description;
    try {
        // Only parse errors are caught here; they name the file and the parser's message.
        description = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& error) {
        std::fprintf(stderr, "gamebuild: %s is not valid JSON: %s\n", argv[1], error.what());
        return 1;
    }
    try {
        // A bare file name gives an empty parent path.
        gamebuild::WriteGame(description, source.parent_path(), target);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gamebuild: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
