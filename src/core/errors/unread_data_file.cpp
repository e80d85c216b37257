#include "core/errors/unread_data_file.h"

#include <cstdio>

#include "core/datafile/message_format.h"
#include "core/errors/error_log.h"
#include "messages/message_dictionary.h"

void ReportUnreadDataFile(const char* japanese, const std::string& path) {
    const std::string line = FormatMessageText(LookupMessageText(japanese), {path});
    // The error output is unbuffered: the line is out before the game goes on.
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    WriteErrorLog(line);
}
