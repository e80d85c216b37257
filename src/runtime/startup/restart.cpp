#include "runtime/startup/restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/datafile/message_format.h"
#include "messages/message_dictionary.h"

std::string RestartProgram(char** argv, const std::string& program_folder) {
    // The reason is read before the message is looked up, which may set errno again.
    if (!program_folder.empty() && chdir(program_folder.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        return FormatMessageText(LookupMessageText("%s に移動できません: %s"),
                                 {program_folder, reason});
    }
    // The running executable itself, whatever name or path it was started by.
    execv("/proc/self/exe", argv);
    const std::string reason = std::strerror(errno);
    return FormatMessageText(LookupMessageText("プログラムを起動し直せません: %s"), {reason});
}
