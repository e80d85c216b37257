/*
 * Implements the variable host over the running game. Every answer is read at call time from
 * Game(), the event world, the live world, the databases or the message dictionary, so the single
 * host returned by LiveVariableHost holds no state of its own. The only stored value is the
 * character access pointer: ConnectCharacterAccess sets it, and both the host's Characters() and
 * LiveCharacterAccess read it. Database calls forward to the free database functions after a null
 * check and give fixed fallback values for a null database.
 */
#include "interpreter/variables/live_variable_host.h"

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "core/random/game_random.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/variables/live_world.h"
#include "interpreter/variables/system_values.h"
#include "messages/message_dictionary.h"

namespace {

// A function-local static starts null and is shared by the host and LiveCharacterAccess, so a
// connection made before or after the host is first used is seen by both.
CharacterAttributeAccess*& ConnectedCharacters() {
    static CharacterAttributeAccess* characters = nullptr;
    return characters;
}

class LiveHost final : public VariableHost {
  public:
    int32_t NextGameRandom() override { return GameRandom(kGameRandomNext); }
    int32_t CurrentMapId() override { return TheEventWorld().CurrentMapNumber(); }
    int32_t DataVersion() override { return Game().globals.DataVersion; }
    int32_t CommonEventCount() override {
        return static_cast<int32_t>(Game().Part<CommonEventList>().Events.size());
    }
    bool TestPlay() override { return Game().globals.TestPlayFlag != 0; }
    int32_t ScreenWidth() override { return Game().globals.ScreenWidth; }
    std::string PictureText(int32_t picture) override {
        return TheLiveWorld().PictureText(picture);
    }
    CharacterAttributeAccess* Characters() override { return ConnectedCharacters(); }

    // The global scope operator calls the free function; an unqualified name here would find this
    // override and call itself.
    int32_t GetSystemValue(VariableStore& store, int32_t x) override {
        return ::GetSystemValue(store, x);
    }
    void SetSystemValue(VariableStore& store, int32_t x, int32_t value) override {
        ::SetSystemValue(store, x, value);
    }
    std::string GetSystemString(int32_t x) override { return ::GetSystemString(x); }
    void SetSystemString(VariableStore& store, const std::string& text, int32_t x) override {
        ::SetSystemString(store, text, x);
    }

    // Any kind other than User and Variable selects the system database.
    Database* LiveDatabase(VariableDbKind kind) override {
        switch (kind) {
            case VariableDbKind::User:
                return &UserDB();
            case VariableDbKind::Variable:
                return &VariableDB();
            default:
                return &SystemDB();
        }
    }
    int32_t DbTypeCount(Database* db) override { return db ? ::DbTypeCount(*db) : 0; }
    // A negative type number answers -1 without reaching the database, the same as a null database
    // does.
    int32_t DbDataCount(Database* db, int32_t t) override {
        return db && t >= 0 ? ::DbDataCount(*db, t) : -1;
    }
    int32_t DbItemCount(Database* db, int32_t t) override { return db ? ::DbItemCount(*db, t) : 0; }
    int32_t DbItemKind(Database* db, int32_t t, int32_t i) override {
        return db && t >= 0 && i >= 0 ? ::DbItemKind(*db, t, i) : -1;
    }
    void SetDbDataCount(Database* db, int32_t t, int32_t count) override {
        if (db && t >= 0) ::SetDbDataCount(*db, t, count);
    }
    int32_t DbGetInt(Database* db, int32_t t, int32_t d, int32_t i) override {
        return db ? ::DbGetInt(*db, t, d, i) : 0;
    }
    std::string DbGetString(Database* db, int32_t t, int32_t d, int32_t i) override {
        return db ? ::DbGetString(*db, t, d, i) : "<<ERROR>>";
    }
    bool DbSetInt(Database* db, int32_t t, int32_t d, int32_t i, int32_t v) override {
        return db && ::DbSetInt(*db, t, d, i, v);
    }
    bool DbSetString(Database* db, int32_t t, int32_t d, int32_t i,
                     const std::string& text) override {
        return db && ::DbSetString(*db, t, d, i, text);
    }
    std::string DbTypeName(Database* db, int32_t t) override {
        // For a null database the names come through the message dictionary, unlike the neutral
        // host, which returns the key itself.
        return db ? ::DbTypeName(*db, t) : LookupMessageText("×NoData");
    }
    std::string DbDataName(Database* db, int32_t t, int32_t d) override {
        return db ? ::DbDataName(*db, t, d, 0) : LookupMessageText("×NoData");
    }

    std::string LookupMessage(std::string_view japanese) override {
        return LookupMessageText(japanese);
    }
    std::string ProcessingLocation() override { return FormatProcessingLocation(); }
    void ShowError(const std::string& line1, const std::string& line2,
                   const std::string& line3) override {
        ShowErrorScreen(true, line1, line2, line3);
    }
};

}  // namespace

void ConnectCharacterAccess(CharacterAttributeAccess* characters) {
    ConnectedCharacters() = characters;
}

// One host, created on first call, serves every caller; it reads the game state on each call
// rather than holding copies.
VariableHost& LiveVariableHost() {
    static LiveHost host;
    return host;
}

CharacterAttributeAccess* LiveCharacterAccess() {
    return ConnectedCharacters();
}
