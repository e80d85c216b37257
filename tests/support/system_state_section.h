#pragma once

// The bytes of a SystemState's save section in the newest form, as a save writes them.

#include <cstdint>
#include <vector>

#include "core/stream/save_stream.h"
#include "core/system/system_state.h"

namespace test_support {

inline std::vector<uint8_t> SystemStateSection(const SystemState& state) {
    SaveStream out;
    out.BeginMeasure();
    state.SaveSystemState(out);
    out.BeginStore();
    state.SaveSystemState(out);
    return out.buffer;
}

}  // namespace test_support
