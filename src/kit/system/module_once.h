#pragma once

// Each of the runtime's modules (kit/system/module_loader.h) is loaded at most once per process:
// by the first thread that needs it, or ahead of need by a thread of its own. A thread that comes
// while the load is under way waits for it to end. What came of it is kept for the rest of the
// process: the module's table of functions, or why there is none. A module that could not be
// loaded is not tried again, and its failure is reported upward once (ModuleEvents), for the
// player to say in its own words. Memory that runs out during the load gives the module up: it
// counts as missing, with the failure kOutOfMemory, and the thread goes on.

#include <functional>
#include <mutex>
#include <utility>

#include "kit/system/module_failure.h"
#include "kit/system/module_loader.h"

namespace kit {

// The runtime's modules.
enum class ModuleName { kMidi, kMovie, kTiff, kHttp };

// The report upward of a module that could not be loaded. Called once per module, on the thread
// that loaded it, before any thread is handed the missing module. The kit says nothing itself:
// by default nothing is said. Whatever it does, it does without throwing, memory gone or not.
struct ModuleEventsReport {
    std::function<void(ModuleName module, const ModuleFailure& failure)> Unloadable =
        [](ModuleName, const ModuleFailure&) {};
};

ModuleEventsReport& ModuleEvents();
// Puts the report back to its default.
void ResetModuleEvents();

// One module's load, once. Made as a constant (constinit), so that it is there before any thread
// asks and is never taken down under a load that runs at the process's end.
class ModuleOnce {
  public:
    // Loads the module: its table, or null with `*failure` saying why. May throw std::bad_alloc.
    using Load = const void* (*)(ModuleFailure* failure);

    constexpr ModuleOnce(ModuleName name, Load load) : name_(name), load_(load) {}
    ModuleOnce(const ModuleOnce&) = delete;
    ModuleOnce& operator=(const ModuleOnce&) = delete;

    // Begins the load on a thread of its own, so that the first Table waits for no more than
    // what is left of it. Nothing when no thread can be made (the first Table loads it then) or
    // the load has begun.
    void BeginLoading();
    // The module's table: loaded here by the first caller, waited for while another thread loads
    // it. Null when it could not be loaded.
    const void* Table();
    // Why Table is null (trouble kNone when it is not); loads the module as Table does.
    const ModuleFailure& Failure();

  private:
    void LoadOnce();
    void LoadHere();

    const ModuleName name_;
    const Load load_;
    std::once_flag once_;
    const void* table_ = nullptr;
    // Made by the load and kept for the process; null only while no load has ended.
    const ModuleFailure* failure_ = nullptr;
};

// A ModuleOnce::Load's ending: the table of a module that loaded, or null with its failure.
template <typename Functions>
const void* TableOrFailure(LoadedModule<Functions>&& loaded, ModuleFailure* failure) {
    *failure = std::move(loaded.failure);
    return loaded.functions;
}

}  // namespace kit
