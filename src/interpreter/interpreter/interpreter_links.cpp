#include "interpreter/interpreter/interpreter_links.h"

#include "interpreter/debug/debug_watch.h"
#include "interpreter/services/map_events.h"

InterpreterLinks DefaultInterpreterLinks() {
    InterpreterLinks links;
    links.RequestEventRefresh = RequestEventRefresh;
    links.WatchNumberStore = WatchNumberStore;
    links.WatchTextStore = WatchTextStore;
    return links;
}

void ResetLinks() {
    Links() = DefaultInterpreterLinks();
}
