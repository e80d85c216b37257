// The icons of message text: from the icon list file when the data folder has one, otherwise
// from the files "icon???.png" and "icon????.png" found in its "BasicData" folder.

#include <cstdlib>

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "messages/message_dictionary.h"
#include "presentation/fonts/font_cache.h"

namespace {

const char kIconFolder[] = "BasicData\\";

// A decimal number as the C library reads it: an optional sign, then digits up to the first
// other character; 0 when there are none.
int32_t LeadingNumber(const std::string& text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    int32_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10 + (text[pos] - '0');
    return negative ? -value : value;
}

std::string Format(std::string_view pattern, const std::string& text) {
    std::string result(pattern);
    const size_t at = result.find("%s");
    if (at != std::string::npos) result.replace(at, 2, text);
    return result;
}

// An icon image of the data folder without caching and without a message for a missing file;
// a file that exists but cannot be read as an image is reported. -1 when there is none.
int32_t LoadIconImage(const std::string& name) {
    if (name.empty()) return -1;
    const std::string path = Game().globals.DataFolderPath + name;
    if (!kit::FileExists(path)) return -1;
    const int handle = kit::Gfx().LoadImage(path);
    if (handle == kit::kNoImage) {
        ShowErrorScreen(
            true,
            Format(LookupMessageText("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"),
                   name),
            "", FormatProcessingLocation());
        return -1;
    }
    return handle;
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> ParseIconList(const std::string& text) {
    std::vector<std::pair<std::string, int32_t>> pairs;
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r') clean.push_back(c);
    size_t start = 0;
    while (start < clean.size()) {
        size_t end = clean.find('\n', start);
        if (end == std::string::npos) end = clean.size();
        const std::string line = clean.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const int32_t number = line.size() > 4 ? LeadingNumber(line.substr(4, 4)) : 0;
        pairs.emplace_back(kIconFolder + line, number);
    }
    return pairs;
}

int32_t IconNumberOfFileName(const std::string& name, int digits) {
    if (name.size() < 4 + size_t(digits)) return -1;
    return LeadingNumber(name.substr(4, size_t(digits)));
}

void LoadIconList() {
    ClearFontCache();
    FontCache& cache = FontCacheState();
    kit::Graphics& gfx = kit::Gfx();
    cache.IconHandles.clear();
    cache.IconWidths.assign(kIconTableSize, 0);
    cache.IconHeights.assign(kIconTableSize, 0);

    const std::string folder = Game().globals.DataFolderPath + kIconFolder;
    std::vector<std::pair<std::string, int32_t>> pairs;
    if (auto list = kit::ReadWholeFile(folder + "EncodedIconList.xxxxx")) {
        pairs = ParseIconList(*list);
    } else {
        // The search names the folder by its full path; the process's current directory stays.
        for (const kit::FindEntry& entry : kit::FindAll(folder + "icon???.png"))
            if (!entry.is_folder)
                pairs.emplace_back(kIconFolder + entry.name, IconNumberOfFileName(entry.name, 3));
        for (const kit::FindEntry& entry : kit::FindAll(folder + "icon????.png")) {
            const int32_t number = IconNumberOfFileName(entry.name, 4);
            if (!entry.is_folder && number > 999)
                pairs.emplace_back(kIconFolder + entry.name, number);
        }
    }

    for (const auto& [name, number] : pairs) {
        if (number < 0 || number > kMaxIconNumber) continue;
        const int32_t handle = LoadIconImage(name);
        if (handle == -1) continue;
        if (cache.IconHandles.size() < size_t(number) + 1)
            cache.IconHandles.resize(size_t(number) + 1);
        // A later file of the same number takes its place; the earlier image is released.
        cache.IconHandles[size_t(number)].Reset(handle);
        int width = 0, height = 0;
        gfx.GetImageSize(handle, &width, &height);
        cache.IconWidths[number] = width;
        cache.IconHeights[number] = height;
    }
}
