#include "interpreter/variables/system_value_links.h"

SystemValueLinks& SystemValueHooks() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static SystemValueLinks links;
    return links;
}

void ResetSystemValueHooks() {
    SystemValueHooks() = SystemValueLinks{};
}
