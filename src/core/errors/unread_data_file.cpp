#include "core/errors/unread_data_file.h"

#include <cstdio>

#include "core/errors/error_log.h"

void ReportUnreadDataFile(const std::string& path, const std::string& what) {
    const std::string line = path + " " + what;
    // The error output is unbuffered: the line is out before the game goes on.
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    WriteErrorLog(line);
}
