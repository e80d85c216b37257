#include <cstdio>
#include <exception>
#include <fstream>

#include "game_description.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gamebuild <description.json> <target folder>\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) {
            std::fprintf(stderr, "gamebuild: cannot open %s\n", argv[1]);
            return 1;
        }
        nlohmann::json description = nlohmann::json::parse(in);
        std::filesystem::path source(argv[1]);
        gamebuild::WriteGame(description, source.parent_path(), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gamebuild: %s\n", error.what());
        return 1;
    }
    return 0;
}
