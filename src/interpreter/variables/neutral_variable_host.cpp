/*
 * Provides a variable host for a store with no game around it: every method ignores its arguments
 * and returns a fixed value, and every write does nothing. NeutralVariableHost hands out the one
 * instance.
 */
#include "interpreter/variables/variable_host.h"

namespace {

// Nothing exists outside the store: every answer is the neutral one of the place asked for.
class NeutralHost final : public VariableHost {
  public:
    int32_t NextGameRandom() override { return 1; }
    int32_t CurrentMapId() override { return -1; }
    int32_t DataVersion() override { return 0; }
    int32_t CommonEventCount() override { return 0; }
    bool TestPlay() override { return false; }
    int32_t ScreenWidth() override { return 640; }
    std::string PictureText(int32_t) override { return "<<NotFound>>"; }
    // Characters() is always null here, so attribute access finds no characters.
    CharacterAttributeAccess* Characters() override { return nullptr; }
    int32_t GetSystemValue(VariableStore&, int32_t) override { return 0; }
    void SetSystemValue(VariableStore&, int32_t, int32_t) override {}
    std::string GetSystemString(int32_t) override { return {}; }
    void SetSystemString(VariableStore&, const std::string&, int32_t) override {}
    // No database exists, so the count, kind and value answers match what the live host gives for
    // a null database.
    Database* LiveDatabase(VariableDbKind) override { return nullptr; }
    int32_t DbTypeCount(Database*) override { return 0; }
    int32_t DbDataCount(Database*, int32_t) override { return -1; }
    int32_t DbItemCount(Database*, int32_t) override { return 0; }
    int32_t DbItemKind(Database*, int32_t, int32_t) override { return -1; }
    void SetDbDataCount(Database*, int32_t, int32_t) override {}
    int32_t DbGetInt(Database*, int32_t, int32_t, int32_t) override { return 0; }
    std::string DbGetString(Database*, int32_t, int32_t, int32_t) override { return "<<ERROR>>"; }
    bool DbSetInt(Database*, int32_t, int32_t, int32_t, int32_t) override { return false; }
    bool DbSetString(Database*, int32_t, int32_t, int32_t, const std::string&) override {
        return false;
    }
    // Names return the dictionary key itself rather than a looked-up message.
    std::string DbTypeName(Database*, int32_t) override { return "×NoData"; }
    std::string DbDataName(Database*, int32_t, int32_t) override { return "×NoData"; }
    // With no dictionary, a message key is its own text.
    std::string LookupMessage(std::string_view japanese) override { return std::string(japanese); }
    std::string ProcessingLocation() override { return {}; }
    void ShowError(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace

VariableHost& NeutralVariableHost() {
    // Stateless, so sharing one instance keeps no game state between games.
    static NeutralHost host;
    return host;
}
