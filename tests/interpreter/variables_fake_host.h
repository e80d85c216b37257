/*
 * Declares the fake world. FakeType holds one database type as an item code list plus per-row
 * tables, FakeDb groups types and hands out its own address as a Database handle, FakeCharacters
 * serves the character attribute interface from a map and vectors, and FakeHost answers every
 * VariableHost call from public fields the tests set directly. Side effects the store triggers are
 * appended to plain vectors, calls for characters and errors and db_errors for the host, so a test
 * can compare them in order.
 */
#pragma once

// A small game world for the variable store and text tests: three databases, system values and
// strings in plain tables, a few characters, a fixed random sequence and an error recorder.

#include <map>
#include <string>
#include <vector>

#include "interpreter/variables/character_attribute_access.h"
#include "interpreter/variables/variable_host.h"
#include "interpreter/variables/variable_store.h"

namespace testing_world {

struct FakeType {
    std::string name;
    // A code's thousands digit is its kind and its remainder its cell, so two int items need codes
    // 1000 and 1001.
    std::vector<int32_t> item_codes;
    std::vector<std::vector<int32_t>> ints;         // [row][int cell]
    std::vector<std::vector<std::string>> strings;  // [row][text cell]
    std::vector<std::string> data_names;

    // Both count item codes in the int or text range; SetRows sizes every row by them.
    int IntCount() const;
    int TextCount() const;
    void SetRows(int rows);
};

struct FakeDb {
    VariableDbKind kind = VariableDbKind::User;
    std::vector<FakeType> types;
    // The handle is this object's address, so it stays valid only while the FakeDb lives in place;
    // a copy has its own handle.
    Database* Handle() { return reinterpret_cast<Database*>(this); }
};

struct FakeCharacter {
    int32_t half_x = 0, half_y = 0, height = 0, shadow = 0, direction = 2;
    bool eight_directions = false;
    int32_t pixel_x = 0, pixel_y = 0;
    std::string graphic;
};

class FakeCharacters : public CharacterAttributeAccess {
  public:
    // Keyed by event id; HasMapEvent checks presence here and Get throws for an absent id.
    std::map<int32_t, FakeCharacter> map_events;
    FakeCharacter player;
    std::vector<FakeCharacter> followers;  // followers[0] is follower 1
    std::vector<std::string> calls;        // refreshes, pixel moves, reloads

    FakeCharacter& Get(CharacterRef who);
    const FakeCharacter& Get(CharacterRef who) const;

    bool HasMapEvent(int32_t id) const override { return map_events.count(id) != 0; }
    int FollowerCount() const override { return static_cast<int>(followers.size()); }
    int32_t HalfTileX(CharacterRef w) const override { return Get(w).half_x; }
    int32_t HalfTileY(CharacterRef w) const override { return Get(w).half_y; }
    void SetHalfTileX(CharacterRef w, int32_t v) override { Get(w).half_x = v; }
    void SetHalfTileY(CharacterRef w, int32_t v) override { Get(w).half_y = v; }
    int32_t Height(CharacterRef w) const override { return Get(w).height; }
    void SetHeight(CharacterRef w, int32_t v) override { Get(w).height = v; }
    int32_t ShadowNumber(CharacterRef w) const override { return Get(w).shadow; }
    void SetShadowNumber(CharacterRef w, int32_t v) override { Get(w).shadow = v; }
    int32_t Direction(CharacterRef w) const override { return Get(w).direction; }
    void SetDirection(CharacterRef w, int32_t v) override { Get(w).direction = v; }
    bool MovesInEightDirections(CharacterRef w) const override { return Get(w).eight_directions; }
    int32_t PixelOffsetX(CharacterRef w) const override { return Get(w).pixel_x; }
    int32_t PixelOffsetY(CharacterRef w) const override { return Get(w).pixel_y; }
    void PixelMove(CharacterRef w, int32_t dx, int32_t dy) override;
    std::string GraphicFile(CharacterRef w) const override { return Get(w).graphic; }
    void SetCharacterGraphic(CharacterRef w, const std::string& f) override { Get(w).graphic = f; }
    void RefreshEventPageAppearance(int32_t id) override {
        calls.push_back("refresh " + std::to_string(id));
    }
    void RequestGraphicsReload() override { calls.push_back("reload"); }
};

struct RecordedError {
    std::string line1, line2, line3;
};

// Every field is public so a test can change the world between calls, as the init test does with
// system_db.
class FakeHost : public VariableHost {
  public:
    FakeHost();

    FakeDb user_db, variable_db, system_db;
    std::map<int32_t, int32_t> system_values;
    std::map<int32_t, std::string> system_strings;
    FakeCharacters characters;
    // When false, Characters() returns null.
    bool has_map = true;
    int32_t current_map = 2;
    int32_t data_version = 320;
    int32_t common_events = 3;
    bool test_play = false;
    int32_t screen_width = 640;
    // Seed for NextGameRandom; random_calls counts the draws.
    uint32_t random_state = 1;
    int random_calls = 0;
    std::vector<RecordedError> errors;
    std::vector<std::string> db_errors;  // range errors the databases reported

    // Errors whose three lines contain `key` anywhere.
    bool HasErrorContaining(const std::string& key) const;

    int32_t NextGameRandom() override;
    int32_t CurrentMapId() override { return current_map; }
    int32_t DataVersion() override { return data_version; }
    int32_t CommonEventCount() override { return common_events; }
    bool TestPlay() override { return test_play; }
    int32_t ScreenWidth() override { return screen_width; }
    std::string PictureText(int32_t picture) override;
    CharacterAttributeAccess* Characters() override { return has_map ? &characters : nullptr; }
    int32_t GetSystemValue(VariableStore&, int32_t x) override;
    void SetSystemValue(VariableStore&, int32_t x, int32_t value) override {
        system_values[x] = value;
    }
    std::string GetSystemString(int32_t x) override;
    void SetSystemString(VariableStore&, const std::string& text, int32_t x) override {
        system_strings[x] = text;
    }
    Database* LiveDatabase(VariableDbKind kind) override;
    int32_t DbTypeCount(Database* db) override;
    int32_t DbDataCount(Database* db, int32_t type) override;
    int32_t DbItemCount(Database* db, int32_t type) override;
    int32_t DbItemKind(Database* db, int32_t type, int32_t item) override;
    void SetDbDataCount(Database* db, int32_t type, int32_t count) override;
    int32_t DbGetInt(Database* db, int32_t t, int32_t d, int32_t i) override;
    std::string DbGetString(Database* db, int32_t t, int32_t d, int32_t i) override;
    bool DbSetInt(Database* db, int32_t t, int32_t d, int32_t i, int32_t v) override;
    bool DbSetString(Database* db, int32_t t, int32_t d, int32_t i,
                     const std::string& text) override;
    std::string DbTypeName(Database* db, int32_t type) override;
    std::string DbDataName(Database* db, int32_t type, int32_t data) override;
    // Returns the message unchanged, so recorded errors hold the untranslated text that
    // HasErrorContaining searches.
    std::string LookupMessage(std::string_view japanese) override { return std::string(japanese); }
    std::string ProcessingLocation() override { return "LOCATION"; }
    void ShowError(const std::string& l1, const std::string& l2, const std::string& l3) override {
        errors.push_back({l1, l2, l3});
    }
};

FakeDb& AsFake(Database* db);

}  // namespace testing_world
