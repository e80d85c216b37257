#pragma once

// Everything outside its own tables that the variable store and the text expansion reach: the
// databases, the system values and strings, the characters, the random generator, the current
// map, the game's settings, the picture texts and the error screen. One object implements it
// for the live game; tests give their own. Keeping these behind one interface lets the store be
// built and tested before (and independently of) the subsystems that own them.

#include <cstdint>
#include <string>
#include <string_view>

struct Database;
class CharacterAttributeAccess;
struct VariableStore;

// Database kinds as the databases name themselves.
enum class VariableDbKind : int { User = 0, Variable = 1, System = 2 };

class VariableHost {
  public:
    virtual ~VariableHost() = default;

    // --- game state outside the store
    virtual int32_t NextGameRandom() = 0;  // advances the game's random generator once
    virtual int32_t CurrentMapId() = 0;
    virtual int32_t DataVersion() = 0;
    virtual int32_t CommonEventCount() = 0;
    virtual bool TestPlay() = 0;
    virtual int32_t ScreenWidth() = 0;
    virtual std::string PictureText(int32_t picture) = 0;
    // Null when no map is loaded: every character attribute then names nothing.
    virtual CharacterAttributeAccess* Characters() = 0;

    // --- system values (9,000,000 + x) and system strings (9,900,000 + x)
    virtual int32_t GetSystemValue(VariableStore& store, int32_t x) = 0;
    virtual void SetSystemValue(VariableStore& store, int32_t x, int32_t value) = 0;
    virtual std::string GetSystemString(int32_t x) = 0;
    virtual void SetSystemString(VariableStore& store, const std::string& text, int32_t x) = 0;

    // --- databases
    virtual Database* LiveDatabase(VariableDbKind kind) = 0;
    virtual int32_t DbTypeCount(Database* db) = 0;
    virtual int32_t DbDataCount(Database* db, int32_t type) = 0;  // -1 for a missing type
    virtual int32_t DbItemCount(Database* db, int32_t type) = 0;
    virtual int32_t DbItemKind(Database* db, int32_t type, int32_t item) = 0;
    virtual void SetDbDataCount(Database* db, int32_t type, int32_t count) = 0;
    virtual int32_t DbGetInt(Database* db, int32_t type, int32_t data, int32_t item) = 0;
    virtual std::string DbGetString(Database* db, int32_t type, int32_t data, int32_t item) = 0;
    virtual bool DbSetInt(Database* db, int32_t type, int32_t data, int32_t item,
                          int32_t value) = 0;
    virtual bool DbSetString(Database* db, int32_t type, int32_t data, int32_t item,
                             const std::string& text) = 0;
    virtual std::string DbTypeName(Database* db, int32_t type) = 0;
    virtual std::string DbDataName(Database* db, int32_t type, int32_t data) = 0;

    // --- messages and errors
    virtual std::string LookupMessage(std::string_view japanese) = 0;
    virtual std::string ProcessingLocation() = 0;
    // Shows a run-time error (pending save slots are written first).
    virtual void ShowError(const std::string& line1, const std::string& line2,
                           const std::string& line3) = 0;
};

// A host in which nothing outside the store exists: databases have no types, system values read
// 0, random numbers are 1, errors are dropped. Stateless; used by stores built without a host.
VariableHost& NeutralVariableHost();
