#include "runtime/startup/restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string RestartProgram(char** argv, const std::string& program_folder) {
    if (!program_folder.empty() && chdir(program_folder.c_str()) != 0)
        return "cannot enter " + program_folder + ": " + std::strerror(errno);
    // The running executable itself, whatever name or path it was started by.
    execv("/proc/self/exe", argv);
    return std::string("cannot start the program again: ") + std::strerror(errno);
}
