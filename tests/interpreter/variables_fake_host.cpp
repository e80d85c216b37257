/*
 * Backs the fake host with plain tables. An item's code picks both its kind and its cell: codes
 * 1000 to 1999 are integers stored at cell code % 1000, codes 2000 to 2999 are texts at cell code
 * - 2000, and DbItemKind reports code / 1000. A Database pointer is only a FakeDb address, cast
 * back by AsFake. Getters check ranges and answer 0, -1, "<<ERROR>>" or "×NoData", logging some
 * misses in db_errors, while the setters index with at() and throw on bad indices. The constructor
 * builds the fixed world the tests take their expected numbers from.
 */
#include "interpreter/variables_fake_host.h"

#include <algorithm>
#include <utility>

namespace testing_world {

int FakeType::IntCount() const {
    return static_cast<int>(std::count_if(item_codes.begin(), item_codes.end(),
                                          [](int c) { return c >= 1000 && c <= 1999; }));
}

int FakeType::TextCount() const {
    return static_cast<int>(std::count_if(item_codes.begin(), item_codes.end(),
                                          [](int c) { return c >= 2000 && c <= 2999; }));
}

// Existing rows keep their leading values and are padded or cut to the current item counts; new
// rows start with zero ints and empty texts, so call this again after changing item_codes.
void FakeType::SetRows(int rows) {
    ints.resize(rows);
    strings.resize(rows);
    data_names.resize(rows);
    for (auto& r : ints) r.resize(IntCount(), 0);
    for (auto& r : strings) r.resize(TextCount());
}

// Forwards to the const overload so the lookup is written once; *this is non-const here, so
// casting the result back is allowed.
FakeCharacter& FakeCharacters::Get(CharacterRef who) {
    return const_cast<FakeCharacter&>(std::as_const(*this).Get(who));
}

// Map events are looked up by id and followers by number minus one, both through at(), which
// throws std::out_of_range for a missing one; every kind other than MapEvent and Player is treated
// as a follower.
const FakeCharacter& FakeCharacters::Get(CharacterRef who) const {
    switch (who.kind) {
        case CharacterKind::MapEvent:
            return map_events.at(who.number);
        case CharacterKind::Player:
            return player;
        default:
            return followers.at(who.number - 1);
    }
}

void FakeCharacters::PixelMove(CharacterRef w, int32_t dx, int32_t dy) {
    // Logs the requested deltas, then adds them to the stored offsets that later reads return.
    calls.push_back("pixel " + std::to_string(dx) + " " + std::to_string(dy));
    Get(w).pixel_x += dx;
    Get(w).pixel_y += dy;
}

// Only valid for pointers made by FakeDb::Handle.
FakeDb& AsFake(Database* db) {
    return *reinterpret_cast<FakeDb*>(db);
}

FakeHost::FakeHost() {
    user_db.kind = VariableDbKind::User;
    variable_db.kind = VariableDbKind::Variable;
    system_db.kind = VariableDbKind::System;
    // User database: type 0 with an int, a text and an int item, three rows; type 1 one text.
    FakeType user0{"Monsters", {1000, 2000, 1001}, {}, {}, {}};
    user0.SetRows(3);
    user0.data_names = {"Slime", "Bat", "Ghost"};
    // Codes 1000 and 1001 sit at cells 0 and 1, so Bat's first int is 11 and its item 2 reads 12.
    user0.ints[1] = {11, 12};
    user0.strings[1] = {"bat text"};
    FakeType user1{"Words", {2000}, {}, {}, {}};
    user1.SetRows(2);
    user_db.types = {user0, user1};
    // Variable database: type 0 with an int and a text item, five rows.
    FakeType var0{"Flags", {1000, 2000}, {}, {}, {}};
    var0.SetRows(5);
    variable_db.types = {var0};
    // System database: 24 types; types 14 and 15 give set sizes 10 and 5.
    system_db.types.resize(24);
    // Each system type gets one int and one text item and no rows before the chosen types are
    // given rows.
    for (auto& t : system_db.types) {
        t.item_codes = {1000, 2000};
        t.SetRows(0);
    }
    system_db.types[0].name = "SystemType0";
    system_db.types[0].SetRows(2);
    system_db.types[14].SetRows(10);
    system_db.types[15].SetRows(5);

    // Fields in FakeCharacter order: half-tile x and y, height, shadow, direction,
    // eight_directions, pixel x and y, graphic; the tests rely on event 3's pixel y of 2 and the
    // player's pixel x of 3.
    characters.map_events[3] = FakeCharacter{7, -3, 4, 9, 4, false, 1, 2, "ev3.png"};
    characters.map_events[0] = FakeCharacter{};
    characters.player = FakeCharacter{10, 12, 0, 1, 2, false, 3, 0, "hero.png"};
    characters.followers = {FakeCharacter{20, 22, 0, 0, 2, false, 0, 0, "f1.png"},
                            FakeCharacter{30, 32, 0, 0, 2, false, 0, 0, "f2.png"}};
}

bool FakeHost::HasErrorContaining(const std::string& key) const {
    return std::any_of(errors.begin(), errors.end(), [&](const RecordedError& e) {
        return e.line1.find(key) != std::string::npos || e.line2.find(key) != std::string::npos ||
               e.line3.find(key) != std::string::npos;
    });
}

int32_t FakeHost::NextGameRandom() {
    ++random_calls;
    // Park–Miller minimal standard generator: state times 16807 modulo 2^31 - 1, computed in 64
    // bits so the product cannot overflow; from state 1 the first value is 16807, and a state of 0
    // would stay 0.
    random_state = static_cast<uint32_t>((uint64_t{random_state} * 16807) % 2147483647);
    return static_cast<int32_t>(random_state);
}

std::string FakeHost::PictureText(int32_t picture) {
    // Only picture 4 has text; every other number gives the not-found marker.
    return picture == 4 ? "picture four" : "<<NotFound>>";
}

int32_t FakeHost::GetSystemValue(VariableStore&, int32_t x) {
    auto it = system_values.find(x);
    // An unset system value reads -1, not 0.
    return it == system_values.end() ? -1 : it->second;
}

std::string FakeHost::GetSystemString(int32_t x) {
    auto it = system_strings.find(x);
    return it == system_strings.end() ? std::string() : it->second;
}

Database* FakeHost::LiveDatabase(VariableDbKind kind) {
    switch (kind) {
        case VariableDbKind::User:
            return user_db.Handle();
        case VariableDbKind::Variable:
            return variable_db.Handle();
        // Any kind other than User and Variable gets the system database.
        default:
            return system_db.Handle();
    }
}

int32_t FakeHost::DbTypeCount(Database* db) {
    return db ? static_cast<int32_t>(AsFake(db).types.size()) : 0;
}

int32_t FakeHost::DbDataCount(Database* db, int32_t type) {
    // The row count comes from ints, which SetRows keeps the same length as strings and
    // data_names.
    if (!db || type < 0 || type >= DbTypeCount(db)) return -1;
    return static_cast<int32_t>(AsFake(db).types[type].ints.size());
}

int32_t FakeHost::DbItemCount(Database* db, int32_t type) {
    if (!db || type < 0 || type >= DbTypeCount(db)) return 0;
    return static_cast<int32_t>(AsFake(db).types[type].item_codes.size());
}

int32_t FakeHost::DbItemKind(Database* db, int32_t type, int32_t item) {
    // The range check goes through DbItemCount, which returns 0 for a null database or a bad type,
    // so those calls also give -1.
    if (item < 0 || item >= DbItemCount(db, type)) return -1;
    return AsFake(db).types[type].item_codes[item] / 1000;
}

void FakeHost::SetDbDataCount(Database* db, int32_t type, int32_t count) {
    // Only the upper bound is checked, and a miss is logged rather than thrown.
    if (type >= DbTypeCount(db)) {
        db_errors.push_back("no type " + std::to_string(type));
        return;
    }
    AsFake(db).types[type].SetRows(count);
}

int32_t FakeHost::DbGetInt(Database* db, int32_t t, int32_t d, int32_t i) {
    FakeDb& fake = AsFake(db);
    if (t < 0 || t >= DbTypeCount(db)) {
        db_errors.push_back("read type " + std::to_string(t));
        return 0;
    }
    FakeType& type = fake.types[t];
    // A missing row is silent for the variable database, so reads past its end log nothing, and
    // logged for the others.
    if (d < 0 || d >= static_cast<int32_t>(type.ints.size())) {
        if (fake.kind != VariableDbKind::Variable)
            db_errors.push_back("read data " + std::to_string(d));
        return 0;
    }
    if (i < 0 || i >= static_cast<int32_t>(type.item_codes.size())) {
        db_errors.push_back("read item " + std::to_string(i));
        return 0;
    }
    const int32_t code = type.item_codes[i];
    // The cell comes from the code, not the item's position; a text item reads as 0.
    return code >= 1000 && code <= 1999 ? type.ints[d][code % 1000] : 0;
}

std::string FakeHost::DbGetString(Database* db, int32_t t, int32_t d, int32_t i) {
    FakeDb& fake = AsFake(db);
    if (t < 0 || t >= DbTypeCount(db)) return "<<ERROR>>";
    FakeType& type = fake.types[t];
    if (i < 0 || i >= static_cast<int32_t>(type.item_codes.size())) return "<<ERROR>>";
    const int32_t code = type.item_codes[i];
    const bool text = code >= 2000 && code <= 2999;
    // Unlike DbGetInt, the item is checked before the row, so a missing row of a text item in the
    // variable database reads as empty rather than as an error.
    if (d < 0 || d >= static_cast<int32_t>(type.ints.size())) {
        return fake.kind == VariableDbKind::Variable && text ? "" : "<<ERROR>>";
    }
    return text ? type.strings[d][code - 2000] : "<<ERROR>>";
}

bool FakeHost::DbSetInt(Database* db, int32_t t, int32_t d, int32_t i, int32_t v) {
    // at() throws std::out_of_range for a bad type, item, row or cell; false means the item is not
    // an integer item and nothing was written.
    FakeType& type = AsFake(db).types.at(t);
    const int32_t code = type.item_codes.at(i);
    if (code < 1000 || code > 1999) return false;
    type.ints.at(d).at(code % 1000) = v;
    return true;
}

bool FakeHost::DbSetString(Database* db, int32_t t, int32_t d, int32_t i, const std::string& text) {
    FakeType& type = AsFake(db).types.at(t);
    const int32_t code = type.item_codes.at(i);
    if (code < 2000 || code > 2999) return false;
    type.strings.at(d).at(code - 2000) = text;
    return true;
}

std::string FakeHost::DbTypeName(Database* db, int32_t type) {
    if (type < 0 || type >= DbTypeCount(db)) return "×NoData";
    return AsFake(db).types[type].name;
}

std::string FakeHost::DbDataName(Database* db, int32_t type, int32_t data) {
    if (type < 0 || type >= DbTypeCount(db)) return "×NoData";
    const auto& names = AsFake(db).types[type].data_names;
    // A row beyond data_names gives the same marker as a bad type.
    if (data < 0 || data >= static_cast<int32_t>(names.size())) return "×NoData";
    return names[data];
}

}  // namespace testing_world
