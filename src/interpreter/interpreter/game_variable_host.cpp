/*
 * Provides the variable store's one process-wide host, GameHost, which answers from the game's
 * global records (random generator, current map, data version, common-event count, test-play flag,
 * screen width). Message lookups, the processing location and errors go on to the message
 * dictionary and the error screen. The system values, databases, characters and pictures answer as
 * an empty game: null pointers, zero or -1 counts, failed writes, fixed placeholder texts and sets
 * that do nothing.
 */
#include "interpreter/interpreter/game_variable_host.h"

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/random/game_random.h"
#include "core/startup/subsystem_hooks.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "messages/message_dictionary.h"

namespace {

class GameHost final : public VariableHost {
  public:
    int32_t NextGameRandom() override { return GameRandom(kGameRandomNext); }
    int32_t CurrentMapId() override { return Hooks().CurrentMapNumber(); }
    int32_t DataVersion() override { return Game().globals.DataVersion; }
    int32_t CommonEventCount() override { return int32_t(GameCommonEvents().Events.size()); }
    // Only a flag of exactly 1 counts as test play.
    bool TestPlay() override { return Game().globals.TestPlayFlag == 1; }
    int32_t ScreenWidth() override { return Game().globals.ScreenWidth; }
    std::string PictureText(int32_t) override { return "<<NotFound>>"; }
    CharacterAttributeAccess* Characters() override { return nullptr; }
    int32_t GetSystemValue(VariableStore&, int32_t) override { return 0; }
    void SetSystemValue(VariableStore&, int32_t, int32_t) override {}
    std::string GetSystemString(int32_t) override { return {}; }
    void SetSystemString(VariableStore&, const std::string&, int32_t) override {}
    Database* LiveDatabase(DbKind) override { return nullptr; }
    int32_t DbTypeCount(Database*) override { return 0; }
    int32_t DbDataCount(Database*, int32_t) override { return -1; }
    int32_t DbItemCount(Database*, int32_t) override { return 0; }
    int32_t DbItemKind(Database*, int32_t, int32_t) override { return -1; }
    void SetDbDataCount(Database*, int32_t, int32_t) override {}
    int32_t DbGetInt(Database*, int32_t, int32_t, int32_t) override { return 0; }
    std::string DbGetString(Database*, int32_t, int32_t, int32_t) override { return "<<ERROR>>"; }
    // Both database writes return false, so callers see that nothing was stored.
    bool DbSetInt(Database*, int32_t, int32_t, int32_t, int32_t) override { return false; }
    bool DbSetString(Database*, int32_t, int32_t, int32_t, const std::string&) override {
        return false;
    }
    std::string DbTypeName(Database*, int32_t) override { return "×NoData"; }
    std::string DbDataName(Database*, int32_t, int32_t) override { return "×NoData"; }
    std::string LookupMessage(std::string_view japanese) override {
        return LookupMessageText(japanese);
    }
    std::string ProcessingLocation() override { return FormatProcessingLocation(); }
    void ShowError(const std::string& line1, const std::string& line2,
                   const std::string& line3) override {
        // Errors go to the error screen with its first argument true, as the interpreter's own
        // errors do.
        ShowErrorScreen(true, line1, line2, line3);
    }
};

}  // namespace

VariableHost& GameVariableHost() {
    // Stateless: every answer comes from the game's records.
    static GameHost host;
    // A function-local static, built on first call and shared by every caller.
    return host;
}
