#include "core/errors/unreadable_image.h"

#include <cstdio>

#include "core/errors/error_log.h"
#include "kit/gfx/image_codec.h"

void ReportUnreadableImage(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string line = path + " cannot be shown: " + kit::DescribeUndecodableImage(bytes);
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    std::fflush(stderr);
    WriteErrorLog(line);
}
