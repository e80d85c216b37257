#include <gtest/gtest.h>

#include "kit/backend/software_rasterizer.h"

namespace {

// Renderer strings as the drivers give them: the software rasterizers, whose window costs the
// processor more than SDL's own copy, and graphics cards, which keep the accelerated renderer.
TEST(SoftwareRasterizer, TellsTheProcessorsRasterizersFromGraphicsCards) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 Software Rasterizer", true},
        {"SWR (LLVM 11.0.1, 256 bits)", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"Mesa Intel(R) Xe Graphics (TGL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (LLVM 15.0.6)", false},
        {"SWRAST-LIKE GPU", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::IsSoftwareRasterizer(c.renderer), c.software) << c.renderer;
}

}  // namespace
