// "CommonEvent.dat" and extra common-event files: any bytes must read or be refused cleanly.
// The first byte chooses the text form; the rest is a count and records, as in both files.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/data_stream.h"
#include "data/common/common_event.h"
#include "kit/backend/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A fresh backend, so that the version messages of all runs do not pile up.
    kit::UseHeadlessBackend();
    DataStream stream(std::vector<uint8_t>(data + 1, data + size));
    stream.text_is_utf8 = (data[0] & 1) != 0;
    CommonEventList list;
    try {
        const int32_t count = stream.ReadInt32();
        for (int32_t i = 0; i < count; ++i) {
            if (list.Events.size() <= size_t(i)) list.Events.emplace_back();
            ReadCommonEvent(stream, list.Events[size_t(i)]);
        }
    } catch (const DataStreamError&) {
    }
    return 0;
}
