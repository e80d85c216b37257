#include "runtime/wiring/runtime_wiring.h"

#include "commands/command_table.h"
#include "core/errors/module_failure_text.h"
#include "core/errors/notice_line.h"
#include "core/errors/out_of_memory.h"
#include "core/errors/pending_saves.h"
#include "interpreter/dispatch/handler_table.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/live_world.h"
#include "kit/gfx/device_events.h"
#include "kit/system/module_once.h"
#include "kit/system/notice.h"
#include "map/current_map/character_attributes.h"
#include "presentation/services/device_reload.h"
#include "runtime/errors/error_box_on_top.h"
#include "runtime/wiring/game_event_world.h"
#include "runtime/wiring/game_live_world.h"
#include "save/services/save_services.h"

namespace {

// A module the dynamic linker would not load for want of memory may have left the linker's lock
// held for good: the next library the player or its libraries load or look up (the sound
// output's, at the start) would wait forever. The game ends as for memory gone elsewhere.
void SayModuleUnloadableOrEnd(kit::ModuleName module, const kit::ModuleFailure& failure) {
    SayModuleUnloadable(module, failure);
    if (failure.linker_out_of_memory) EndProcessOutOfMemory();
}

}  // namespace

void WireSubsystems() {
    // The interpreter's dispatch runs the commands that act on the world from the commands'
    // table.
    UseCommandTable(WorldCommandTable());
    // The variable store reaches the current map's characters.
    ConnectCharacterAccess(&MapCharacterAttributes());
    // The system values and strings act on the map's view, the fonts, the mouse, the pictures
    // and the download.
    ConnectLiveWorld(&GameLiveWorld());
    // The interpreters act in the running game: its map, screen and downloads.
    ConnectEventWorld(&GameEventWorld());
    // The images are made again after a device reset or a change of screen mode.
    kit::DeviceEvents().ReloadImages = ReloadImagesAfterDeviceChange;
    // A game that ends on running out of memory writes its pending saves first.
    PendingSaves().Write = [] { FlushSaveSlots(); };
    // A module that could not be loaded is said on the error output in the message language;
    // one the dynamic linker ran out of memory on ends the game.
    kit::ModuleEvents().Unloadable = SayModuleUnloadableOrEnd;
    // So are the kit's own lines: a thread's work given up, a thread that could not be made.
    kit::NoticeEvents().Say = SayKitNotice;
    // The error screen's box and its wait.
    ConnectErrorBox();
}
