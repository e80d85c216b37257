// "CommonEvent.dat" and extra common-event files: any bytes must read or be refused cleanly.
// The first byte chooses the text form; the rest is a count and records, as in both files, read
// by the reader of extra common-event files.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/common/common_event.h"
#include "kit/backend/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A fresh backend, so that the version messages of all runs do not pile up.
    kit::UseHeadlessBackend();
    // The magic number of an extra common-event file of the form chosen: UTF-8 or the code page.
    std::vector<uint8_t> file = {(data[0] & 1) != 0 ? uint8_t(0x6D) : uint8_t(0x6C), 0x38, 0x0C,
                                 0x03};
    file.insert(file.end(), data + 1, data + size);
    CommonEventList list;
    ReadExtraCommonEvents(list, file, 0);
    return 0;
}
