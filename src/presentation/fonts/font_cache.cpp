/*
 * Keeps the font handles that text drawing asks for, made on demand and cached by slot, edge
 * width, anti-alias index and size. ChooseDefaultFonts reads the settings: slot faces, candidate
 * default faces with a fallback, and the smoothing mode. SettledFontCache settles the default face
 * lazily, on first use by GetFont or SetFontFace. CachedFontHandle only reads entries, and
 * SetFontFace records a game override and empties the cache. The cache is also emptied when the
 * thickness changes or after more than 100 creations.
 */
#include "presentation/fonts/font_cache.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "data/settings/game_settings.h"
#include "kit/text/fonts.h"

namespace {

// Each handle list is reset to this many zero entries, covering sizes 0..199 without growing.
constexpr int kHandleEntriesAfterClear = 200;

// Each slot takes 20 lists, two per edge width 0..9 and one per anti-alias index; slot 1, edge 3
// and index 1 give list 27.
int32_t VectorNumber(int32_t slot, int32_t edge_width, int32_t index) {
    return slot * 20 + edge_width * 2 + index;
}

struct ModeTypes {
    int32_t no_edge;
    int32_t edge;
    int32_t index;
};

ModeTypes TypesOfMode(const FontCache& cache, int32_t mode) {
    if (mode == 0) return {kit::kFontPlain, kit::kFontPlainEdge, 0};
    if (mode == 1) return {kit::kFontAntiAliased, kit::kFontAntiAliasedEdge, 1};
    // Other modes follow the smoothing setting chosen by ChooseDefaultFonts.
    return {cache.FontTypeNoEdge, cache.FontTypeEdge, cache.AntiAliasIndex != 0 ? 1 : 0};
}

// Font slots and edge widths that outside text can ask for are kept inside the table.
int32_t SafeSlot(int32_t slot) {
    return std::clamp(slot, 0, kFontSlotCount - 1);
}
int32_t SafeEdge(int32_t edge_width) {
    return std::clamp(edge_width, 0, 9);
}

std::vector<std::string>& OverrideFaces() {
    std::vector<std::string>& faces = Game().state.FontFaces;
    if (faces.size() < kFontSlotCount) faces.resize(kFontSlotCount);
    return faces;
}

std::vector<int32_t>& OverrideStates() {
    std::vector<int32_t>& states = Game().state.FontList;
    if (states.size() < kFontSlotCount) states.resize(kFontSlotCount);
    return states;
}

}  // namespace

FontCache::FontCache() : FontHandles(kFontHandleVectors) {}

FontCache& FontCacheState() {
    return Game().Part<FontCache>();
}

FontCache& SettledFontCache() {
    FontCache& cache = FontCacheState();
    // An empty fallback means the default face is settled already, or was never asked for.
    if (cache.DefaultFaceFallback.empty()) return cache;
    kit::FontSystem& fonts = kit::Fonts();
    const std::vector<std::string>& tested = cache.DefaultFaceCandidates;
    // The first installed candidate wins; when none is installed, the fallback is taken without a
    // check.
    auto installed = std::find_if(tested.begin(), tested.end(), [&](const std::string& face) {
        return fonts.IsFaceInstalled(face);
    });
    cache.DefaultFace = installed != tested.end() ? *installed : cache.DefaultFaceFallback;
    cache.DefaultFaceCandidates.clear();
    cache.DefaultFaceFallback.clear();
    // Left empty by ChooseDefaultFonts for the default face, unless the game set a face since.
    if (cache.KeyInputFontFace.empty()) cache.KeyInputFontFace = cache.DefaultFace;
    for (std::string& face : cache.SlotFaces)
        if (face.empty()) face = cache.DefaultFace;
    return cache;
}

void ClearFontCache() {
    FontCache& cache = FontCacheState();
    kit::FontSystem& fonts = kit::Fonts();
    for (std::vector<int32_t>& handles : cache.FontHandles) {
        // Only positive handles are deleted; 0 marks an empty entry.
        for (int32_t handle : handles)
            if (handle > 0) fonts.DeleteFont(handle);
        handles.assign(kHandleEntriesAfterClear, 0);
    }
    cache.FontHandles.resize(kFontHandleVectors, std::vector<int32_t>(kHandleEntriesAfterClear, 0));
    cache.CreatedFontCount = 0;
}

void ChooseDefaultFonts() {
    FontCache& cache = FontCacheState();
    const GameSettingsRecord& settings = GameSettings();
    for (int slot = 0; slot < 4; ++slot)
        cache.SlotFaces[slot] = settings.Text(kFontFaceSlot0 + slot);

    int value = settings.Byte(kCodePageSetting);
    // A negative setting counts as 1, and other values count by their last two digits, so 102
    // reads as 2.
    value = value < 0 ? 1 : value % 100;
    struct Row {
        std::vector<std::string> tested;
        std::string fallback;
    };
    Row row;
    // Values 0 and 1 share one row; a value with no row (8 and above) keeps the default face
    // chosen before.
    if (value <= 1) {
        row = {{"Yu Gothic UI", "Meiryo"}, "MS Gothic"};
    } else if (value == 2) {
        row = {{"Malgun Gothic", "Batang", "Gulim"}, "Malgun Gothic"};
    } else if (value == 3) {
        row = {{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體"}, "Microsoft JhengHei"};
    } else if (value == 4) {
        row = {{"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体",
                "SimSun-ExtB", "中易宋体"},
               "Microsoft YaHei"};
    } else if (value == 5) {
        row = {{"Tahoma", "Segoe UI", "Times New Roman", "MS Serif", "System"}, "Arial"};
    } else if (value == 6 || value == 7) {
        row = {{"Segoe UI", "Times New Roman", "MS Serif"}, "Arial"};
    }
    cache.FontCodePage = 65001;
    if (!row.fallback.empty()) {
        // The empty slots and the key-input face take the default face once it is chosen.
        cache.DefaultFaceCandidates = std::move(row.tested);
        cache.DefaultFaceFallback = std::move(row.fallback);
        cache.KeyInputFontFace.clear();
    } else {
        // The default face chosen before stays (chosen now if it was still waiting).
        SettledFontCache();
        cache.KeyInputFontFace = cache.DefaultFace;
        for (std::string& face : cache.SlotFaces)
            if (face.empty()) face = cache.DefaultFace;
    }
    std::fill(std::begin(cache.SlotCharSets), std::end(cache.SlotCharSets), 7);
    ClearFontCache();

    cache.FontScalePercent = 100;
    // Smoothing 2 leaves the anti-alias index as it was and doubles the scale; any other value
    // leaves the types unchanged.
    switch (settings.Byte(kFontSmoothingSetting)) {
        case 0:
            cache.FontTypeNoEdge = kit::kFontAntiAliased;
            cache.FontTypeEdge = kit::kFontAntiAliasedEdge;
            cache.AntiAliasIndex = 1;
            break;
        case 1:
            cache.FontTypeNoEdge = kit::kFontPlain;
            cache.FontTypeEdge = kit::kFontPlainEdge;
            cache.AntiAliasIndex = 0;
            break;
        case 2:
            cache.FontTypeNoEdge = kit::kFontPlain;
            cache.FontTypeEdge = kit::kFontPlainEdge;
            cache.FontScalePercent = 200;
            break;
        default:
            break;
    }
}

void GetFont(int32_t slot, int32_t size, int32_t thickness, int32_t edge_width, int32_t mode) {
    FontCache& cache = SettledFontCache();
    slot = SafeSlot(slot);
    edge_width = SafeEdge(edge_width);
    // Sizes outside the kit's range make no font and leave the entry as it was.
    if (size < kit::kMinFontSize || size > kit::kMaxFontSize) return;
    // The thickness is no part of the key: fonts of another thickness are made afresh.
    if (thickness != cache.CachedThickness) {
        // When no thickness has been cached yet (-1), nothing is cleared.
        if (cache.CachedThickness != -1) ClearFontCache();
        cache.CachedThickness = thickness;
    }
    const ModeTypes types = TypesOfMode(cache, mode);
    // After more than 100 creations the whole cache is emptied, and the count starts again.
    if (cache.CreatedFontCount > 100) ClearFontCache();
    if (cache.FontHandles.size() < kFontHandleVectors) cache.FontHandles.resize(kFontHandleVectors);

    auto entry = [&]() -> int32_t& {
        std::vector<int32_t>& handles =
            cache.FontHandles[VectorNumber(slot, edge_width, types.index)];
        // The list grows so that the size itself is a valid index; size 250 grows it to 251
        // entries.
        if (handles.size() < size_t(size) + 1) handles.resize(size_t(size) + 1, 0);
        return handles[size];
    };
    if (entry() != 0) return;

    auto face_of_slot = [&]() -> const std::string& {
        // Slots 0..3 use their own faces, and all higher slots share the key-input face.
        return slot < 4 ? cache.SlotFaces[slot] : cache.KeyInputFontFace;
    };
    auto create = [&]() {
        kit::FontSpec spec;
        spec.face = face_of_slot();
        spec.size = size;
        spec.thickness = thickness;
        // Any edge width from 1 up picks the edged type, and the width is also the edge size.
        spec.type = edge_width >= 1 ? types.edge : types.no_edge;
        spec.edge_size = edge_width;
        return kit::Fonts().CreateFont(spec);
    };
    int32_t handle = create();
    // A failed creation is retried once after emptying the cache, then once more on the default
    // face after the failing face is reported.
    if (handle <= 0) {
        ClearFontCache();
        handle = create();
        if (handle <= 0) {
            ShowErrorScreen(true, face_of_slot(), "This font was not generable.", "");
            // The failing face is replaced for good, so later fonts of this slot use the default
            // face.
            if (slot < 4)
                cache.SlotFaces[slot] = cache.DefaultFace;
            else
                cache.KeyInputFontFace = cache.DefaultFace;
            handle = create();
        }
    }
    entry() = handle;
    cache.CreatedFontCount += 1;
}

int32_t CachedFontHandle(int32_t slot, int32_t size, int32_t edge_width, int32_t mode) {
    const FontCache& cache = FontCacheState();
    slot = SafeSlot(slot);
    edge_width = SafeEdge(edge_width);
    if (size < 0) return 0;
    const ModeTypes types = TypesOfMode(cache, mode);
    const size_t number = size_t(VectorNumber(slot, edge_width, types.index));
    if (number >= cache.FontHandles.size()) return 0;
    const std::vector<int32_t>& handles = cache.FontHandles[number];
    return size_t(size) < handles.size() ? handles[size] : 0;
}

bool SetFontFace(int32_t slot, const std::string& face) {
    FontCache& cache = SettledFontCache();
    // Slots outside the table are ignored but still report success.
    if (slot < 0 || slot >= kFontSlotCount) return true;
    OverrideFaces()[slot] = face;
    std::vector<int32_t>& states = OverrideStates();
    // An installed face is used and marked 1; an empty or missing face is marked -1 and falls back
    // to the slot's setting, or to the default face when that setting is empty.
    if (!face.empty() && kit::Fonts().IsFaceInstalled(face)) {
        states[slot] = 1;
        if (slot < 4)
            cache.SlotFaces[slot] = face;
        else
            cache.KeyInputFontFace = face;
    } else {
        states[slot] = -1;
        if (slot < 4) {
            const std::string& setting = GameSettings().Text(kFontFaceSlot0 + slot);
            cache.SlotFaces[slot] = setting.empty() ? cache.DefaultFace : setting;
        } else {
            cache.KeyInputFontFace = cache.DefaultFace;
        }
    }
    // An empty face then marks the slot 0 instead of -1, while the fallback face stays set.
    if (face.empty()) states[slot] = 0;
    // Every cached handle was made from the old faces, so all are dropped.
    ClearFontCache();
    return true;
}
