#pragma once

// The C runtime's generator that the scrambling is defined by. Each scrambling call owns its
// own instance, so no pass of one file can disturb another.

#include "core/random/ms_crt_random.h"

using MsRandom = MsCrtRandom;
