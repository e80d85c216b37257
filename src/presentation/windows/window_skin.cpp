/*
 * Reads window skin entries and plays window sound effects from the system database. Both
 * functions check the data and item counts before reading. A missing entry yields the default
 * entry (empty name, one frame), or no sound, rather than an error.
 */
#include "presentation/windows/window_skin.h"

#include "data/database/database.h"
#include "sound/services/sound_services.h"

namespace {

constexpr int32_t kWindowImageType = 10;
constexpr int32_t kSoundEffectType = 3;

}  // namespace

WindowSkinEntry ReadWindowSkinEntry(int32_t data) {
    Database& db = SystemDB();
    WindowSkinEntry entry;
    // A game without the entry simply has no image (no error at every start).
    if (DbDataCount(db, kWindowImageType) <= data || DbItemCount(db, kWindowImageType) < 2)
        return entry;
    entry.name = DbGetString(db, kWindowImageType, data, 0);
    entry.frames = DbGetInt(db, kWindowImageType, data, 1);
    return entry;
}

void PlaySeIfSet(int32_t number) {
    if (number < 0) return;
    Database& db = SystemDB();
    if (DbDataCount(db, kSoundEffectType) <= number || DbItemCount(db, kSoundEffectType) < 1)
        return;
    if (DbGetString(db, kSoundEffectType, number, 0).empty()) return;
    PlaySound(kSoundSe, number, 0, 0, -1);
}
