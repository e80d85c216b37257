#include "interpreter/interpreter/interpreter_links.h"

#include "interpreter/debug/debug_watch.h"

// Builds the default watch links from the debug watch functions; ResetLinks restores them.
InterpreterLinks DefaultInterpreterLinks() {
    InterpreterLinks links;
    links.WatchNumberStore = WatchNumberStore;
    links.WatchTextStore = WatchTextStore;
    return links;
}

void ResetLinks() {
    Links() = DefaultInterpreterLinks();
}
