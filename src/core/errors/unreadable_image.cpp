#include "core/errors/unreadable_image.h"

#include <cstdio>

#include "core/errors/error_log.h"
#include "kit/gfx/image_codec.h"

void ReportUnreadableImage(const std::string& path, std::span<const uint8_t> bytes) {
    ReportUnshowableFile(path, kit::DescribeUndecodableImage(bytes));
}

void ReportUnshowableFile(const std::string& path, const std::string& reason) {
    const std::string line = path + " cannot be shown: " + reason;
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    std::fflush(stderr);
    WriteErrorLog(line);
}
