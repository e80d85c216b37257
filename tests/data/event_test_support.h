#pragma once

// Shared pieces of the event-data tests: a headless backend that records message boxes, and
// streams over bytes that gamebuild wrote.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream/data_stream.h"
#include "kit/backend/headless_backend.h"
#include "support/temp_dir.h"

namespace event_test {

inline DataStream StreamOf(const std::string& bytes, bool utf8 = true) {
    DataStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    stream.text_is_utf8 = utf8;
    return stream;
}

// A fresh headless backend per test, so each test sees only its own message boxes, and a
// temporary data folder.
class DataFileTest : public ::testing::Test {
  protected:
    DataFileTest() : backend_(kit::UseHeadlessBackend()) {}

    const std::vector<kit::MessageBoxRecord>& boxes() const { return backend_.MessageBoxes(); }
    std::string folder() const { return dir_.path().string() + "/"; }
    void WriteFile(const std::string& relative, const std::string& bytes) const {
        dir_.Write(relative, bytes);
    }

    kit::HeadlessBackend& backend_;
    test_support::TempDir dir_;
};

}  // namespace event_test
