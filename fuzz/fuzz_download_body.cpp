// A downloaded body as the worker receives it, in pieces of any size: the announced length, the
// text kept for a string variable (to its first zero byte, within its bound) and the progress.
// The request texts an event gives (the address's file name, the POST data) go through their
// parsers too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/download/body_sink.h"
#include "net/download/download_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FileNameFromUrl(text);
    ParsePostText(text);
    if (size < 4) return 0;

    DownloadTransfer transfer;
    transfer.memory_only = (data[0] & 1) != 0;
    transfer.keep_text = true;
    transfer.limits.text_bytes = 64;
    transfer.limits.file_bytes = 256;
    BodySink sink(transfer, nullptr);
    const long status = (data[1] & 1) != 0 ? 200 : 404;
    const int64_t length = data[2] == 0 ? -1 : int64_t(data[2]) * 2;
    if (!sink.OnResponse(status, length)) return 0;
    size_t at = 4;
    while (at < size) {
        const size_t piece = std::min<size_t>(size - at, 1 + data[at] % 32);
        if (!sink.OnData(reinterpret_cast<const char*>(data) + at, piece)) break;
        at += piece;
    }
    const std::string& kept = transfer.body_text;
    if (kept.size() > transfer.limits.text_bytes || kept.find('\0') != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
