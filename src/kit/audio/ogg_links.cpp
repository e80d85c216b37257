#include "kit/audio/ogg_links.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <unordered_set>

#include "kit/audio/decoder.h"

namespace kit {

std::vector<size_t> OggLinkStarts(const uint8_t* data, size_t size) {
    constexpr size_t kPiece = 64 * 1024;
    std::vector<size_t> starts{0};
    std::unordered_set<uint32_t> present;  // the streams the present link began
    bool laid_end_to_end = size > 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    size_t fed = 0;
    size_t offset = 0;
    bool in_data = false;
    ogg_page page;
    while (laid_end_to_end) {
        const long step = ogg_sync_pageseek(&sync, &page);
        if (step == 0) {
            if (fed == size) break;
            const size_t piece = std::min(kPiece, size - fed);
            char* buffer = ogg_sync_buffer(&sync, long(piece));
            if (buffer == nullptr) {
                laid_end_to_end = false;
                break;
            }
            std::copy(data + fed, data + fed + piece, buffer);
            ogg_sync_wrote(&sync, long(piece));
            fed += piece;
            continue;
        }
        if (step < 0) {
            offset += size_t(-step);
            continue;
        }
        const uint32_t stream = uint32_t(ogg_page_serialno(&page));
        if (ogg_page_bos(&page) != 0) {
            if (in_data) {
                if (OpenGivenUp()) laid_end_to_end = false;
                starts.push_back(offset);
                present.clear();
            }
            if (!present.insert(stream).second) laid_end_to_end = false;
            in_data = false;
        } else {
            if (present.count(stream) == 0) laid_end_to_end = false;
            in_data = true;
        }
        offset += size_t(step);
    }
    ogg_sync_clear(&sync);
    if (!laid_end_to_end) starts.clear();
    return starts;
}

}  // namespace kit
