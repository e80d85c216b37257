#pragma once

// The common-event precompiler rewrites every common event's command list in place so that the
// commonest commands run fast: runs of comments are jumped over, loop and label jumps get their
// target lines, simple conditions, variable operations and database cell operations get the
// storage of their operands as cached pointers, and many of them receive an optimised command
// code that the dispatch runs inline. Map events are never precompiled. A command that does not
// meet every condition keeps its plain code and runs through its ordinary handler.
//
// Cached pointers point into the live variable store (normal and spare variables, common self
// variables), into the user and system databases, and into the commands' own arguments for
// literals. They are taken again whenever the common events are loaded or grow; cells of the
// variable database are never cached, because its rows move when data are inserted or removed.

#include <cstdint>

struct CommonEventList;
struct VariableStore;

// Rewrites every command list of `list` for the store `store` (the live store of the game).
// `test_play` keeps debug texts running and turns the whole pass off when a "ValWatch:" debug
// text appears anywhere.
void PrecompileCommonEvents(CommonEventList& list, VariableStore& store, bool test_play);
// The same on the game's common events and live store, unless precompiling is switched off.
void PrecompileCommonEvents(VariableStore& store);

// Whether the game's common events are precompiled when they are loaded: always in the player;
// tests that compare a precompiled run with a plain one switch it off. Kept with the game state.
struct CommonEventPrecompiling {
    bool On = true;
};
CommonEventPrecompiling& CommonEventPrecompiler();

// The int storage behind a variable number for common event `common_event` (negative: none), or
// null when it has none that may be cached.
int32_t* ResolveVariablePointer(VariableStore& store, int32_t id, int32_t common_event);
