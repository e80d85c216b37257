#pragma once

// What the interpreter offers the subsystems above it (presentation, sound, saves, downloads):
// the variable store and its address space, and the message-text codes with their
// ControlToken form.

#include "core/text/control_token.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/system_values.h"
#include "interpreter/variables/variable_store.h"
