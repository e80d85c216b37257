// A picture drawn while each of its effects runs: one table over the effect codes, each taken
// in the middle of its run, with where the picture lands on the screen and the colour of its
// centre. The values were read off once and checked by hand against each effect's own step
// (an offset half-way to its target, a shake on its way out, a flash half faded, ...).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// A 20 x 20 grey square (128, 128, 128) as PNG bytes.
std::string GreySquare() {
    std::vector<uint32_t> pixels(20 * 20, 0xFF808080u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 20, 20, 20 * 4, true});
    return std::string(png.begin(), png.end());
}

// Where the picture lies on the screen: the box of pixels that differ from the background,
// and the colour at the box's centre.
struct Drawn {
    int left = -1, top = -1, right = -1, bottom = -1;
    uint32_t centre = 0;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "{" << d.left << ", " << d.top << ", " << d.right << ", " << d.bottom << ", 0x"
               << std::hex << d.centre << std::dec << "}";
}

Drawn FindPicture(const kit::HeadlessBackend& backend) {
    const uint32_t background = backend.LastFramePixel(0, 0) & 0xFFFFFF;
    Drawn d;
    for (int y = 0; y < backend.LastFrameHeight(); ++y) {
        for (int x = 0; x < backend.LastFrameWidth(); ++x) {
            if ((backend.LastFramePixel(x, y) & 0xFFFFFF) == background) continue;
            if (d.left < 0 || x < d.left) d.left = x;
            if (d.top < 0) d.top = y;
            if (x > d.right) d.right = x;
            d.bottom = y;
        }
    }
    if (d.left >= 0)
        d.centre =
            backend.LastFramePixel((d.left + d.right) / 2, (d.top + d.bottom) / 2) & 0xFFFFFF;
    return d;
}

struct EffectCase {
    const char* what;
    int32_t effect;
    int32_t p5, p6, p7;
    Drawn expected;
};

TEST(PictureEffectsDraw, EachEffectMidRun) {
    // Every effect runs over 20 frames (shakes: a period of 20); the frame is taken after 6
    // frames. Without an effect the square covers (100, 100) to (119, 119).
    const EffectCase cases[] = {
        {"no effect", -1, 0, 0, 0, {100, 100, 119, 119, 0x808080}},
        {"flash", 0, 255, 0, 0, {100, 100, 119, 119, 0xff8080}},
        {"tint", 1, 200, 0, 0, {100, 100, 119, 119, 0xc08080}},
        {"offset", 2, 40, -20, 0, {110, 95, 129, 114, 0x808080}},
        {"shake, an odd count of swings", 3, 10, 6, 3, {103, 102, 122, 121, 0x808080}},
        {"shake, an even count of swings", 3, 10, 6, 2, {97, 98, 116, 117, 0x808080}},
        {"zoom about a point", 4, 110, 110, 200, {98, 98, 121, 121, 0x808080}},
        {"zoom about a point off the diagonal", 4, 130, 100, 200, {93, 100, 117, 124, 0x808080}},
        {"colour cycle", 5, 255, 0, 0, {100, 100, 119, 119, 0xff8080}},
        {"colour cycle, a faint colour", 5, 40, 0, 0, {100, 100, 119, 119, 0xa68080}},
        {"colour cycle, one way", 6, 40, 0, 0, {100, 100, 119, 119, 0xa68080}},
        {"zoom pulse", 7, 50, 50, 0, {100, 100, 121, 121, 0x808080}},
        {"pivot", 11, 10, 10, 0, {103, 103, 122, 122, 0x808080}},
        {"zoom factor", 12, 200, 50, 0, {100, 100, 124, 116, 0x808080}},
        {"angle offset", 13, 900, 0, 0, {97, 97, 122, 122, 0x808080}},
        {"opacity offset", 14, -128, 0, 0, {100, 100, 119, 119, 0x707070}},
        {"colour pulse", 17, 0, 255, 0, {100, 100, 119, 119, 0x80c080}},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.what);
        json commands = json::array(
            {Cmd(CommandCode::kPicture, {0, 1, 0, 1, 1, 1, 255, 100, 100, 100, 0, 0, 6579300, 0, 1},
                 0, {"Picture/grey.png"})});
        if (c.effect >= 0)
            commands.push_back(
                Cmd(CommandCode::kEffect, {0 | c.effect << 4, 20, 1, 1, c.p5, c.p6, c.p7}));
        test_support::FrameDriverOptions options;
        options.files = {{"Data/Picture/grey.png", GreySquare()}};
        test_support::FrameDriver game(Game(json::array({RunOnce(commands)})), options);
        ASSERT_EQ(game.Run(6), 0);
        EXPECT_TRUE(game.Errors().empty());
        EXPECT_EQ(FindPicture(game.Backend()), c.expected);
    }
}

}  // namespace
