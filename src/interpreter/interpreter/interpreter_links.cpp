#include "interpreter/interpreter/interpreter_links.h"

#include "core/startup/subsystem_hooks.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/interpreter_records.h"

InterpreterLinks DefaultInterpreterLinks() {
    InterpreterLinks links;
    links.RefreshAllEventPages = [] { RestartCommonEventTriggers(); };
    links.RequestEventRefresh = [] { Hooks().RequestEventRefresh(); };
    links.WatchNumberStore = WatchNumberStore;
    links.WatchTextStore = WatchTextStore;
    return links;
}

void ResetLinks() {
    Links() = DefaultInterpreterLinks();
}
