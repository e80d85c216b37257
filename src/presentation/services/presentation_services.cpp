#include "presentation/services/presentation_services.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"

// Pictures and the kept screen captures: presentation/pictures.

// The message and choice windows: presentation/windows.
// ChooseDefaultFonts, ClearFontCache and LoadIconList: presentation/fonts/font_cache.cpp.

// Screen tone, flash and the effect counters: presentation/effects.
// Screen filters and the effect screen: presentation/effects.

// Transitions, the held screen and mouse confinement: presentation/transition.

// The screen mask: presentation/effects/screen_mask.cpp.
