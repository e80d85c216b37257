#include "core/errors/unreadable_image.h"

#include <cstdio>

#include "core/datafile/message_format.h"
#include "core/errors/error_log.h"
#include "core/errors/module_failure_text.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/tiff_module.h"
#include "messages/message_dictionary.h"

void ReportUnreadableImage(const std::string& path, std::span<const uint8_t> bytes) {
    if (kit::IsTiffWithoutItsModule(bytes)) {
        const kit::ModuleName tiff = kit::ModuleName::kTiff;
        ReportUnshowableFile(
            path,
            FormatMessageText(LookupMessageText("TIFF ファイルで、%s"),
                              {WithoutModuleText(tiff, ShortModuleFailureText(
                                                           tiff, kit::TheTiffModuleFailure()))}));
        return;
    }
    ReportUnshowableFile(path, kit::DescribeUndecodableImage(bytes));
}

void ReportUnshowableFile(const std::string& path, const std::string& reason) {
    const std::string line = path + " cannot be shown: " + reason;
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    std::fflush(stderr);
    WriteErrorLog(line);
}
