// Feeds arbitrary bytes to the pictures section of a save under each format version that
// changes its layout, as text saves and as code-page saves. Nothing may read outside the
// buffer or allocate for counts the bytes cannot hold; what was read must save again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int16_t kVersions[] = {104, 105, 107, 114, 115, 116, 117,
                                        118, 124, 129, 135, 137, 142};
    const int16_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const std::vector<uint8_t> bytes(data + 1, data + size);

    Game().ResetAll();
    SaveStream stream;
    stream.BeginRead(bytes, version, (data[0] & 0x80) == 0);
    PictureList list;
    LoadPictures(list, stream, false);
    list.FindPicture(0);
    SaveStream out;
    out.BeginMeasure();
    SavePictures(list, out);
    return 0;
}
