#include "interpreter/interpreter/interpreter_links.h"

#include "core/startup/subsystem_hooks.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/interpreter_records.h"

namespace {

InterpreterLinks MakeDefaultLinks() {
    InterpreterLinks links;
    links.RefreshAllEventPages = [] { RestartCommonEventTriggers(); };
    links.RequestEventRefresh = [] { Hooks().RequestEventRefresh(); };
    links.WatchNumberStore = WatchNumberStore;
    links.WatchTextStore = WatchTextStore;
    return links;
}

}  // namespace

InterpreterLinks& Links() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static InterpreterLinks links = MakeDefaultLinks();
    return links;
}

void ResetLinks() {
    Links() = MakeDefaultLinks();
}
