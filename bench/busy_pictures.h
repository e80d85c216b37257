#pragma once

// The pictures of the pictures benchmark's busy frame (sizes from 16 to 640 pixels, most small;
// every third turned and zoomed; opacities 100 to 255; blend indexes 0 to 4 in turn; one in
// fifteen a string picture), 300 of them unless asked for another count, for benchmarks that
// draw that frame with more on it.

#include <algorithm>
#include <filesystem>
#include <string>

#include "busy_map.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"

namespace bench_support {

inline int BusyPictureSize(int i) {
    constexpr int kSizes[] = {16, 24, 32, 48, 64, 96, 128, 256, 640};
    const int k = i % 50;
    if (k < 20) return kSizes[k % 3];
    if (k < 35) return kSizes[3 + k % 2];
    if (k < 45) return kSizes[5 + k % 2];
    if (k < 49) return kSizes[7];
    return kSizes[8];
}

inline void WriteBusyPictureImages(const std::filesystem::path& dir) {
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256, 640})
        WritePng(dir / ("Picture/P" + std::to_string(size) + ".png"), size, size,
                 [size](int x, int y) {
                     const int dx = x - size / 2, dy = y - size / 2;
                     const int d = (dx * dx + dy * dy) * 255 / (size * size / 2 + 1);
                     const uint32_t a = uint32_t(std::max(0, 255 - d / 2));
                     return (a << 24) | uint32_t((x * 5 % 256) << 16 | (y * 3 % 256) << 8 | 90);
                 });
}

// Shows picture `i` as the busy frame places it: at a spot, opacity and blend of its number,
// turned and zoomed when `turned`, a string picture (revealed at once) when `string`, else an
// image picture of its busy size.
inline void ShowBusyPicture(PictureList& list, int i, int width, int height, bool turned,
                            bool string) {
    PictureRequest a;
    a.first = a.last = i;
    a.x = (i * 97) % width;
    a.y = (i * 61) % height;
    a.opacity = i % 4 == 0 ? 255 : 100 + (i * 37) % 155;
    a.blend = PictureBlend(i % 5);
    a.origin = 1;
    if (turned) {
        a.angle = (i * 131) % 3600;
        a.zoom_x = a.zoom_y = 80 + (i * 7) % 70;
    }
    if (string) {
        a.form = PictureRequest::Form::kText;
        a.name = "Score " + std::to_string(i * 1234) + "\nHP 120/150";
        RunPictureRequest(list, a);
        list.Pictures.back().Text.InstantReveal = true;
        list.Pictures.back().Text.PreparedText.clear();
        // Restarted whole now, as a show restarts its text.
        list.Pictures.back().Text.MeasureText(nullptr, nullptr);
    } else {
        a.name = "Picture/P" + std::to_string(BusyPictureSize(i)) + ".png";
        RunPictureRequest(list, a);
    }
}

inline void ShowBusyPictures(int width, int height, int count = 300) {
    PictureList& list = LivePictures();
    for (int i = 0; i < count; ++i)
        ShowBusyPicture(list, i, width, height, i % 3 == 0, i % 15 == 7);
}

}  // namespace bench_support
