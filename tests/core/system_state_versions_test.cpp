// Saves written by older versions of the format hold fewer SystemState fields: each field that a
// version added is read only from saves of that version on. The writer always writes the newest
// form, so the older forms are made here by cutting the newest one after the fields that the
// older version had; the fields a version added are a run of numbers at the section's end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "support/system_state_section.h"

namespace {

// The numbers added one version after another, in the order they are stored.
struct AddedField {
    int16_t version;
    int32_t SystemState::*field;
};
const AddedField kAdded[] = {
    {121, &SystemState::SpriteYOffset},        {122, &SystemState::StringInputFontType},
    {124, &SystemState::RouteStepWhileMoving}, {126, &SystemState::RubyFontSize},
    {128, &SystemState::TileListMode},         {129, &SystemState::CrispPictureScaling},
    {129, &SystemState::FontWeight},           {130, &SystemState::SmoothZoomedMap},
    {131, &SystemState::MapTilesNotSaved},
};
constexpr size_t kAddedCount = sizeof(kAdded) / sizeof(kAdded[0]);

// A value no field holds by default: the field's version and its place.
int32_t Marker(size_t i) {
    return 7000 + kAdded[i].version * 10 + int32_t(i);
}

TEST(SystemStateVersions, EachAddedFieldIsReadFromItsVersionOn) {
    Game().ResetAll();
    SystemState saved;
    for (size_t i = 0; i < kAddedCount; ++i) saved.*kAdded[i].field = Marker(i);
    const std::vector<uint8_t> newest = test_support::SystemStateSection(saved);
    // Where the run of added numbers begins in the newest form.
    std::vector<uint8_t> run(kAddedCount * 4);
    for (size_t i = 0; i < kAddedCount; ++i) {
        const int32_t value = Marker(i);
        std::memcpy(run.data() + i * 4, &value, 4);  // stored little-endian, as on this machine
    }
    const auto at = std::search(newest.begin(), newest.end(), run.begin(), run.end());
    ASSERT_NE(at, newest.end());
    const size_t start = size_t(at - newest.begin());

    for (int16_t version = 119; version <= 131; ++version) {
        SCOPED_TRACE(version);
        size_t kept = 0;
        while (kept < kAddedCount && kAdded[kept].version <= version) ++kept;
        std::vector<uint8_t> older(newest.begin(), newest.begin() + ptrdiff_t(start + kept * 4));
        SaveStream in;
        in.BeginRead(older, version, true);
        SystemState loaded;
        const SystemState fresh;
        ASSERT_TRUE(loaded.LoadSystemState(in));
        EXPECT_EQ(in.position, older.size()) << "the whole older section is read";
        for (size_t i = 0; i < kAddedCount; ++i) {
            const int32_t expected = i < kept ? Marker(i) : fresh.*kAdded[i].field;
            EXPECT_EQ(loaded.*kAdded[i].field, expected)
                << "field of version " << kAdded[i].version;
        }
    }
    Game().ResetAll();
}

}  // namespace
