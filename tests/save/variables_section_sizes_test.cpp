// The variables' section of each save format version stores its texts its own way: 16-bit
// lengths before 111, and display codes of the older two-byte form before 125. A section of each
// version, laid out here as that version stores it (one string variable and one common-event text,
// each holding an old display code), is read whole, takes a known number of bytes and gives the
// texts as that version's load leaves them; a text read the wrong way at a version shows as a
// different size or text at the versions around it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "interpreter/variables/variable_save.h"
#include "interpreter/variables/variable_store.h"
#include "support/version_table.h"

namespace {

// A text with the old two-byte colour code, and the same text with its current code.
const std::string kOldCode = std::string("\x01\x01", 2) + "x";
const std::string kCurrentCode = std::string("\x01\x02\x01", 3) + "x";

void Int32(std::vector<uint8_t>& bytes, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(bits >> (8 * i)));
}

void Text(std::vector<uint8_t>& bytes, int16_t version, const std::string& text) {
    const int32_t length = int32_t(text.size() + 1);
    if (version < 111) {
        bytes.push_back(uint8_t(length));
        bytes.push_back(uint8_t(length >> 8));
    } else {
        Int32(bytes, length);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

std::vector<uint8_t> SectionOfVersion(int16_t version) {
    std::vector<uint8_t> bytes;
    Int32(bytes, 0);  // the random state
    Int32(bytes, 0);  // map self-variable tables
    Int32(bytes, 0);  // number sets
    Int32(bytes, 1);  // string variables
    Text(bytes, version, kOldCode);
    Int32(bytes, 0);  // common-event self numbers
    Int32(bytes, 1);  // common-event self texts: one event with one text
    bytes.push_back(1);
    Text(bytes, version, kOldCode);
    return bytes;
}

// From each version on where it changes; it holds until the next entry.
struct SizeFrom {
    int16_t version;
    size_t bytes;
    const std::string* text;
};
const SizeFrom kSizes[] = {
    {90, 37, &kCurrentCode},
    {111, 41, &kCurrentCode},
    {125, 41, &kOldCode},
};

TEST(VariablesSectionSizes, EachVersionReadsItsTextsItsOwnWay) {
    Game().ResetAll();
    for (int16_t version = test_support::kOldestSaveVersion;
         version <= test_support::kNewestSaveVersion; ++version) {
        SCOPED_TRACE(version);
        const SizeFrom& expected = test_support::EntryAtVersion(kSizes, version);
        SaveStream in;
        in.BeginRead(SectionOfVersion(version), version, true);
        VariableStore loaded;
        EXPECT_TRUE(LoadVariables(loaded, in, false));
        EXPECT_EQ(in.position, expected.bytes);
        ASSERT_EQ(loaded.StringVariables.size(), 1u);
        EXPECT_EQ(loaded.StringVariables[0], *expected.text);
        ASSERT_EQ(loaded.CommonSelfStrings.size(), 1u);
        ASSERT_EQ(loaded.CommonSelfStrings[0].size(), 1u);
        EXPECT_EQ(loaded.CommonSelfStrings[0][0], *expected.text);
    }
    Game().ResetAll();
}

}  // namespace
