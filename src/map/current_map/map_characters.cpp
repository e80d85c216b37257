#include "map/current_map/map_characters.h"

#include "core/game_state.h"

Game_Event::Game_Event(const MapEventData& definition) : Definition(definition) {
    Id = definition.Id;
    Erased = 0;
    PassThrough = 1;
    MoveTo(definition.X, definition.Y, 0);
    if (!definition.Pages.empty()) {
        // Until event pages are applied by their own module, the first page gives the look
        // and the movement settings, so that the event stands and collides as drawn.
        const EventPageData& page = definition.Pages.front();
        const MoveRoute& route = page.Route;
        if (route.IsShiftedHalfTileUp()) {
            Y = 2 * definition.Y - 1;
            RealY = TargetRealY();
        }
        if (route.IsShiftedHalfTileLeft()) {
            X = 2 * definition.X - 1;
            RealX = TargetRealX();
        }
        SetCharacterGraphic(page.GraphicFile);
        TileGraphic = page.TileGraphic;
        Direction = PageDirection = page.Direction;
        Pattern = page.Pattern;
        Opacity = page.Opacity;
        BlendMode = page.BlendMode;
        PassThrough = route.IsPassThrough() ? 1 : 0;
        TallFootprint = route.HasTallFootprint() ? 1 : 0;
        AlwaysOnTop = route.IsAlwaysOnTop() ? 1 : 0;
        DirectionFix = route.HasDirectionFix() ? 1 : 0;
        WalkingAnimation = route.HasWalkingAnimation() ? 1 : 0;
        SteppingAnimation = route.HasSteppingAnimation() ? 1 : 0;
        MoveType = route.MoveType;
        Speed = route.Speed;
        AnimationSpeed = route.AnimationSpeed;
        Frequency = route.Frequency;
        AttributeBytes = page.ExtraBytes;
    }
}

Game_Player::Game_Player() {
    Id = -2;
    IsPlayer = 1;
    SlideAlways = 1;
}

Game_Player& Player() {
    return Game().Part<Game_Player>();
}
