#include "kit/backend/software_rasterizer.h"

namespace kit {

bool IsSoftwareRasterizer(std::string_view gl_renderer) {
    // Each names itself first ("llvmpipe (LLVM 15.0.6, 256 bits)", "SWR (LLVM ...)"), except
    // the oldest, which some versions prefix with "Mesa X11" or "Mesa DRI".
    for (std::string_view name : {"llvmpipe", "softpipe", "SWR "})
        if (gl_renderer.starts_with(name)) return true;
    return gl_renderer.find("Software Rasterizer") != std::string_view::npos;
}

}  // namespace kit
