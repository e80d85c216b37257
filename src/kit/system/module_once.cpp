#include "kit/system/module_once.h"

#include <new>
#include <thread>

#include "kit/system/thread_start.h"

namespace kit {
namespace {

// What a load that ran out of memory leaves (`in_linker`: the dynamic linker ran out too): made
// without asking for memory, in storage that is never taken down (a load begun ahead of need may
// end as the process does).
const ModuleFailure& OutOfMemoryFailure(bool in_linker) {
    alignas(ModuleFailure) static unsigned char storage[2][sizeof(ModuleFailure)];
    static const ModuleFailure* const failures[2] = {
        [] {
            ModuleFailure* made = new (storage[0]) ModuleFailure;
            made->trouble = ModuleTrouble::kOutOfMemory;
            return made;
        }(),
        [] {
            ModuleFailure* made = new (storage[1]) ModuleFailure;
            made->trouble = ModuleTrouble::kOutOfMemory;
            made->linker_out_of_memory = true;
            return made;
        }()};
    return *failures[in_linker ? 1 : 0];
}

}  // namespace

ModuleEventsReport& ModuleEvents() {
    static ModuleEventsReport report;
    return report;
}

void ResetModuleEvents() {
    ModuleEvents() = ModuleEventsReport{};
}

void ModuleOnce::BeginLoading() {
    try {
        std::thread thread;
        // Let go at once: the load ends by itself, and the process may end before it does.
        if (StartThread(thread, [this] { LoadOnce(); })) thread.detach();
    } catch (const std::bad_alloc&) {
        // No thread without memory: the first Table loads the module, or finds memory gone too.
    }
}

const void* ModuleOnce::Table() {
    LoadOnce();
    return table_;
}

const ModuleFailure& ModuleOnce::Failure() {
    LoadOnce();
    return *failure_;
}

void ModuleOnce::LoadOnce() {
    std::call_once(once_, [this] { LoadHere(); });
}

void ModuleOnce::LoadHere() {
    // A thread of the player's own must not end by an exception: memory that runs out anywhere in
    // the load (the module's bytes, the folders, the linker's words) gives the module up.
    ModuleFailure* failure = nullptr;
    try {
        failure = new ModuleFailure;
        table_ = load_(failure);
        if (table_ == nullptr && LinkerRanOutOfMemory()) {
            failure->trouble = ModuleTrouble::kOutOfMemory;
            failure->linker_out_of_memory = true;
        }
        failure_ = failure;
    } catch (const std::bad_alloc&) {
        delete failure;
        table_ = nullptr;
        failure_ = &OutOfMemoryFailure(LinkerRanOutOfMemory());
    }
    if (table_ != nullptr) return;
    try {
        ModuleEvents().Unloadable(name_, *failure_);
    } catch (const std::bad_alloc&) {
        // The report words its line without memory when it must; nothing more can be said here.
    }
}

}  // namespace kit
