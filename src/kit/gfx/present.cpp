#include "kit/gfx/present.h"

#include "kit/backend/backend.h"

namespace kit {

void PresentFrame(const uint32_t* pixels, int width, int height, int stride_bytes) {
    CurrentBackend().Present(FrameView{pixels, width, height, stride_bytes});
}

bool ShowFrameAgain() {
    return CurrentBackend().ShowLastFrameAgain();
}

}  // namespace kit
