#include "app/hook_census.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "core/errors/error_box.h"
#include "core/errors/pending_saves.h"
#include "kit/gfx/device_events.h"
#include "kit/system/module_once.h"
#include "kit/system/notice.h"

namespace {

// The kit's report is named in the census as the code reaches it, without its namespace.
using kit::DeviceEvents;
using kit::ModuleEvents;
using kit::NoticeEvents;

// The entries of each table, one name per line. A table that gains an entry fails to compile
// below until its name is added here.
// clang-format off

#define HOOKS_OF_ERROR_BOX_REPORT(X) \
    X(Opening) \
    X(Draw) \
    X(Wait)

#define HOOKS_OF_PENDING_SAVES_REPORT(X) \
    X(Write)

#define HOOKS_OF_DEVICE_EVENTS_REPORT(X) \
    X(ReloadImages)

#define HOOKS_OF_MODULE_EVENTS_REPORT(X) \
    X(Unloadable)

#define HOOKS_OF_NOTICE_EVENTS_REPORT(X) \
    X(Say)

// clang-format on

// Every entry of a table is a std::function, and every std::function has one size, so a table's
// size tells how many entries it has.
template <typename Table>
constexpr size_t EntriesOf() {
    static_assert(sizeof(Table) % sizeof(std::function<void()>) == 0);
    return sizeof(Table) / sizeof(std::function<void()>);
}
constexpr size_t HookCount(std::initializer_list<int> ones) {
    return ones.size();
}
#define PELTA_COUNT_HOOK(entry) 1,
#define PELTA_CHECK_TABLE(Table, entries)                                       \
    static_assert(HookCount({entries(PELTA_COUNT_HOOK)}) == EntriesOf<Table>(), \
                  #Table " has an entry the census does not name");
PELTA_CHECK_TABLE(ErrorBoxReport, HOOKS_OF_ERROR_BOX_REPORT)
PELTA_CHECK_TABLE(PendingSavesReport, HOOKS_OF_PENDING_SAVES_REPORT)
PELTA_CHECK_TABLE(kit::DeviceEventsReport, HOOKS_OF_DEVICE_EVENTS_REPORT)
PELTA_CHECK_TABLE(kit::ModuleEventsReport, HOOKS_OF_MODULE_EVENTS_REPORT)
PELTA_CHECK_TABLE(kit::NoticeEventsReport, HOOKS_OF_NOTICE_EVENTS_REPORT)

// Whether a hook still holds its table's declared default (the no-op each entry starts as): the
// same callable type. An empty hook counts too: calling it would throw.
template <typename Result, typename... Args>
bool AtDefault(const std::function<Result(Args...)>& live,
               const std::function<Result(Args...)>& declared) {
    return !live || live.target_type() == declared.target_type();
}

using Visit = std::function<void(std::string_view entry, bool at_default)>;

// The defaults are those a table declares, as a freshly built table holds them. What a table's
// own reset adds beyond them (the core's working services over the kit, such as the error box
// drawn over the kit) counts as wired.
template <typename Table, typename Entries>
void WalkTable(const Table& live, const Visit& visit, Entries entries) {
    const Table declared{};
    entries([&](std::string_view entry, const auto& hook,
                const auto& default_hook) { visit(entry, AtDefault(hook, default_hook)); },
            live, declared);
}

struct TableWalker {
    const char* table;
    void (*walk)(const Visit& visit);
};

// One table: its name, the function that returns it, its type and its entries.
#define PELTA_VISIT_HOOK(entry) each(#entry, live.entry, declared.entry);
// clang-format off
#define PELTA_TABLE(name, Table, entries)                                          \
    {#name, [](const Visit& visit) {                                               \
         WalkTable(name(), visit,                                                  \
                   [](auto&& each, const Table& live, const Table& declared) {     \
                       entries(PELTA_VISIT_HOOK)                                   \
                   });                                                             \
     }}
// clang-format on

const TableWalker kTables[] = {
    PELTA_TABLE(ErrorBox, ErrorBoxReport, HOOKS_OF_ERROR_BOX_REPORT),
    PELTA_TABLE(PendingSaves, PendingSavesReport, HOOKS_OF_PENDING_SAVES_REPORT),
    PELTA_TABLE(DeviceEvents, kit::DeviceEventsReport, HOOKS_OF_DEVICE_EVENTS_REPORT),
    PELTA_TABLE(ModuleEvents, kit::ModuleEventsReport, HOOKS_OF_MODULE_EVENTS_REPORT),
    PELTA_TABLE(NoticeEvents, kit::NoticeEventsReport, HOOKS_OF_NOTICE_EVENTS_REPORT),
};

void WalkAll(const std::function<void(const std::string& name, bool at_default)>& visit) {
    for (const TableWalker& table : kTables)
        table.walk([&](std::string_view entry, bool at_default) {
            visit(std::string(table.table) + "." + std::string(entry), at_default);
        });
}

}  // namespace

std::vector<std::string> AllHookNames() {
    std::vector<std::string> names;
    WalkAll([&](const std::string& name, bool) { names.push_back(name); });
    return names;
}

std::vector<std::string> HooksAtDefault() {
    std::vector<std::string> names;
    WalkAll([&](const std::string& name, bool at_default) {
        if (at_default) names.push_back(name);
    });
    return names;
}

void ResetAllHookTables() {
    ResetErrorBox();
    ResetPendingSaves();
    kit::ResetDeviceEvents();
    kit::ResetModuleEvents();
    kit::ResetNoticeEvents();
}

WiringReport CheckWiring() {
    return {HooksAtDefault()};
}

void PrintWiringReport(const WiringReport& report, std::FILE* out) {
    for (const std::string& name : report.unwired)
        std::fprintf(out, "pelta: hook %s is not wired\n", name.c_str());
}
