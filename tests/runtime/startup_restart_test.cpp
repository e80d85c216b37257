// A restart that cannot be made says why in the message language, as the player's other lines do.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "messages/message_language.h"
#include "runtime/startup/restart.h"

namespace {

TEST(Restart, AGameFolderThatCannotBeEnteredIsSaidInTheMessageLanguage) {
    const int language = MessageLanguage();
    const std::string folder = "/no such folder/game";
    const std::string reason = std::strerror(ENOENT);
    struct Case {
        int language;
        std::string said;
    } cases[] = {
        {0, folder + " に移動できません: " + reason},
        {1, "cannot enter " + folder + ": " + reason},
    };
    char program[] = "pelta";
    char* argv[] = {program, nullptr};
    for (const Case& c : cases) {
        SetMessageLanguage(c.language);
        // The folder is entered first: the program is never started again here.
        EXPECT_EQ(RestartProgram(argv, folder), c.said) << c.language;
    }
    SetMessageLanguage(language);
}

}  // namespace
