/*
 * Fills the effect command's link table with handlers that act on the current map: per-character
 * effects, the map zoom and the mask switch. ApplyCharacterEffect looks the character up by
 * reference and hands the effect's numbers to that character's own setters, one case per effect
 * number. SetCharactersMasked sets MaskEnabled over a reference range in three parts: the party
 * references, -1 standing for the running map event, and the map events by id.
 */
#include "map/world/effect_wiring.h"

#include <cstdint>

#include "core/game_state.h"
#include "interpreter/commands/effect_command.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"

namespace {

void ApplyCharacterEffect(const CharacterEffect& e) {
    Game_Character* c = FindCharacter(e.character);
    // An unknown reference does nothing, and so does any effect number without a case.
    if (c == nullptr) return;
    switch (e.effect) {
        case 0:
            c->SetCharacterFlash(e.a, e.frames);
            return;
        case 1:
            c->SetCharacterShake(e.a, e.b, e.c, e.frames);
            return;
        case 2:
        case 3:
            // Effects 2 and 3 share one call and differ only in the second argument, 0 for effect
            // 2 and 1 for effect 3.
            c->SetCharacterLoopAnimation(e.a, e.effect - 2, e.frames);
            return;
        case 4:
            c->SetCharacterFade(e.a, e.frames);
            return;
        case 5:
            c->ForcedCell = e.a;
            return;
        case 6:
            c->Height = e.a;
            return;
        case 7:
            c->PixelMove(e.a, e.b);
            return;
        case 8:
            c->WalkInPlace = e.a;
            return;
        case 50:
        case 51:
            // The page's own look first, so that it cannot undo the new graphic later.
            if (e.character >= 0) c->RefreshEventPage(true);
            if (e.effect == 50)
                c->SetCharacterGraphic(e.text);
            else
                c->SetExtraGraphic(e.text, e.a);
            // Raising this flag makes SpriteOf in map_facts.cpp reload the scene's sprite graphics
            // before it next returns a sprite.
            Game().control.GraphicsChanged = 1;
            return;
        default:
            return;
    }
}

void SetCharactersMasked(int32_t first, int32_t last, int32_t running_map_event, bool on) {
    const uint8_t flag = on ? 1 : 0;
    for (int32_t ref = kFirstFollowerRef - 4; ref <= kPlayerRef; ++ref)
        if (ref >= first && ref <= last)
            if (Game_Character* c = FindCharacter(ref)) c->MaskEnabled = flag;
    // Reference -1 inside the range masks the running map event, and only while one runs (a
    // non-negative id).
    if (first <= -1 && last >= -1 && running_map_event >= 0)
        if (Game_Event* e = FindMapEvent(running_map_event)) e->MaskEnabled = flag;
    for (Game_Event& e : CurrentMap().MapEvents)
        if (e.Id >= 0 && e.Id >= first && e.Id <= last) e.MaskEnabled = flag;
}

}  // namespace

void WireEffectCommandMap() {
    EffectLinkTable& links = EffectLinks();
    links.ApplyCharacterEffect = ApplyCharacterEffect;
    links.StartMapZoom = [](int32_t x, int32_t y, int32_t percent, int32_t frames) {
        CurrentMap().StartMapZoom(x, y, percent, frames);
    };
    links.SetCharactersMasked = SetCharactersMasked;
}
