#pragma once

// The table of every command handler this library defines, which the start-up hands down to the
// interpreter's dispatch (interpreter/dispatch/handler_table.h: UseCommandTable).

#include "interpreter/dispatch/handler_table.h"

const CommandTable& WorldCommandTable();
