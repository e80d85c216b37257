#include "runtime/wiring/runtime_wiring.h"

#include "core/errors/pending_saves.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/input/input_state.h"
#include "core/text/debug_font.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/live_variable_host.h"
#include "kit/gfx/device_events.h"
#include "kit/text/fonts.h"
#include "map/current_map/character_attributes.h"
#include "map/current_map/game_current_map.h"
#include "map/layers/backdrop_layer.h"
#include "map/player/game_player.h"
#include "map/scene/scene_feed.h"
#include "net/services/download_services.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/fonts/font_cache.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/pictures/picture_screenshots.h"
#include "presentation/services/device_reload.h"
#include "presentation/services/presentation_services.h"
#include "presentation/testplay/picture_details_view.h"
#include "presentation/testplay/variable_viewer.h"
#include "presentation/transition/screen_transition.h"
#include "presentation/windows/choice_window.h"
#include "presentation/windows/message_window.h"
#include "runtime/errors/error_box_on_top.h"
#include "save/services/save_services.h"
#include "sound/services/sound_services.h"

void WireSubsystems() {
    // The variable store reaches the current map's characters.
    ConnectCharacterAccess(&MapCharacterAttributes());
    // The images are made again after a device reset or a change of screen mode.
    kit::DeviceEvents().ReloadImages = ReloadImagesAfterDeviceChange;
    // A game that ends on running out of memory writes its pending saves first.
    PendingSaves().Write = [] { FlushSaveSlots(); };
    // The error screen's box and its wait.
    ConnectErrorBox();
}
