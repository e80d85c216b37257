#pragma once

// Helpers shared by the tests of the settings and database readers: an error-screen recorder,
// a fresh headless backend for message boxes, and game folders written by gamebuild.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database_writer.h"
#include "kit/backend/headless_backend.h"
#include "messages/message_dictionary.h"
#include "support/error_screen_recorder.h"
#include "support/temp_dir.h"

namespace data_test {

using test_support::ErrorScreenRecorder;

// A test that sees message boxes and error-screen reports, in Japanese code page 932 settings.
class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend_ = &kit::UseHeadlessBackend();
        SetCodePageIndex(1);
        SetMessageLanguage(0);
    }
    const std::vector<kit::MessageBoxRecord>& Boxes() const { return backend_->MessageBoxes(); }
    // The data folder with a trailing "/", as the loaders take it.
    std::string DataFolder() const { return dir_.path().string() + "/"; }

    test_support::TempDir dir_;
    ErrorScreenRecorder errors_;
    kit::HeadlessBackend* backend_ = nullptr;
};

// A type with the given items ("int"/"text" kinds) and rows of cells in item order.
inline gamebuild::DbTypeSpec MakeType(const std::string& name,
                                      const std::vector<std::string>& kinds,
                                      const std::vector<std::vector<std::string>>& rows) {
    gamebuild::DbTypeSpec type;
    type.name = name;
    int32_t next_int = 1000;
    int32_t next_text = 2000;
    for (size_t i = 0; i < kinds.size(); ++i) {
        type.item_codes.push_back(kinds[i] == "int" ? next_int++ : next_text++);
        type.item_names.push_back(name + "-item" + std::to_string(i));
        type.item_defaults.push_back(kinds[i] == "int" ? static_cast<int32_t>(100 + i) : 0);
        type.setting_texts.push_back("setting" + std::to_string(i));
        type.setting_text_lists.push_back({"a", "b"});
        type.setting_int_lists.push_back({static_cast<int32_t>(i), 7});
    }
    type.setting_bytes.assign(kinds.size(), 3);
    for (size_t r = 0; r < rows.size(); ++r) {
        type.data_names.push_back(name + "-row" + std::to_string(r));
        gamebuild::DbRowSpec row;
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == "int") {
                row.ints.push_back(std::stoi(rows[r][i]));
            } else {
                row.texts.push_back(rows[r][i]);
            }
        }
        type.rows.push_back(row);
    }
    return type;
}

}  // namespace data_test
