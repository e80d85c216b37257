/*
 * Builds a TitleOverlayData snapshot by reading each owning subsystem in turn: the image cache,
 * the live pictures, the loaded sounds, the current map, the active parallel common events and the
 * main interpreter's chain. The result is a plain value passed to LayOutTitleOverlay, so the
 * layout code never reaches into the subsystems.
 */
#include "runtime/title/title_overlay.h"

#include <algorithm>
#include <utility>

#include "core/imagecache/graph_cache.h"
#include "core/imagecache/image_cache.h"
#include "core/system/interpreter_view.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/game_current_map.h"
#include "presentation/pictures/picture.h"
#include "presentation/services/presentation_services.h"
#include "sound/manager/sound_manager.h"

namespace {

// Walks from the given interpreter down through each running child and adds one entry per level,
// so the chain comes out outermost first. A level whose child runs is marked as waiting.
void AddInterpreterChain(const InterpreterView* it, std::vector<OverlayInterpreter>& chain) {
    for (; it != nullptr; it = it->RunningChild()) {
        OverlayInterpreter entry;
        entry.map_event = it->MapEventId();
        entry.common_event = it->CommonEventId();
        entry.line = it->CurrentLine();
        entry.waits_for_child = it->RunningChild() != nullptr;
        chain.push_back(entry);
    }
}

}  // namespace

TitleOverlayData GatherTitleOverlayData() {
    TitleOverlayData data;
    const ImageCache& images = GetImageCache();
    data.image_cache_count = static_cast<int32_t>(images.Entries.size());
    for (const ImageCacheEntry& entry : images.Entries)
        data.image_cache_names.push_back(entry.Name);
    for (const Picture& picture : LivePictures().Pictures)
        data.picture_numbers.push_back(picture.Number);
    data.picture_count = static_cast<int32_t>(data.picture_numbers.size());
    data.sound_count = CountLoadedSounds();
    data.sound_names = LoadedSoundNames();
    data.map_number = CurrentMap().MapId;
    for (const CommonEventTrigger& trigger : Interpreters().CommonEventTriggers) {
        // Only active triggers whose first interpreter is running are listed, each as its common
        // event number and that interpreter's current line.
        if (!trigger.IsActive() || !trigger.Interpreter.front().IsInterpreterRunning()) continue;
        data.running_common_events.push_back(
            {trigger.CommonEventId, trigger.Interpreter.front().CurrentLine()});
    }
    const Game_EventInterpreter& main = MainInterpreter();
    if (main.IsInterpreterRunning()) AddInterpreterChain(&main, data.interpreter_chain);
    // The sprite images in the order they were loaded.
    std::vector<std::pair<int32_t, std::string>> sprites;
    // The pairs put the index first, so std::sort orders them by index, and the names are then
    // moved out in that order.
    for (const auto& [name, index] : GetGraphCache().Names) sprites.emplace_back(index, name);
    std::sort(sprites.begin(), sprites.end());
    for (auto& [index, name] : sprites) data.sprite_names.push_back(std::move(name));
    return data;
}
