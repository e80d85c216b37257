#include "runtime/startup/restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/datafile/message_format.h"
#include "messages/message_dictionary.h"

std::string RestartProgram(char** argv, const std::string& program_folder) {
    if (!program_folder.empty() && chdir(program_folder.c_str()) != 0)
        return FormatMessageText(LookupMessageText("%s に移動できません: %s"),
                                 {program_folder, std::strerror(errno)});
    // The running executable itself, whatever name or path it was started by.
    execv("/proc/self/exe", argv);
    return FormatMessageText(LookupMessageText("プログラムを起動し直せません: %s"),
                             {std::strerror(errno)});
}
