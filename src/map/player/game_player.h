#pragma once

// The character the player steers: direction input in four or eight directions, event starts
// by the action key and by touch, the view that follows it, its own and forced routes, and five
// followers that repeat its steps.

#include <array>
#include <cstdint>
#include <vector>

#include "map/character/game_character.h"

class SaveStream;

// One byte per start type (action key, auto-run, parallel, player touch, event touch): 1 where
// that start type may start.
using StartTypeTable = std::array<uint8_t, 5>;

class Game_Player : public Game_Character {
  public:
    static constexpr int kFollowerCount = 5;

    Game_Player();

    // inputPass: direction input and, at the end, the action key (whose result is returned);
    // updatePass: the per-frame update.
    bool UpdatePlayer(bool input_pass, bool update_pass);

    // A step that first checks touch starts at the half tile it would reach.
    bool PlayerMove(int32_t d, bool turn_first);

    void TriggerEventsHere(const StartTypeTable& table);
    bool TriggerEventsInFront(const StartTypeTable& table);
    void TriggerEventsByTouch(int32_t x, int32_t y, int32_t direction);

    void RecordPlayerStep(int32_t d);
    void RecordPlayerPixelMove(int32_t dx, int32_t dy);
    void GatherFollowers();
    void UpdateFollowers();
    void PlacePlayerAndCenter(int32_t x, int32_t y);
    // The view follows the player's move from the real position (rx0, ry0).
    void FollowView(int32_t rx0, int32_t ry0);

    bool SavePlayer(SaveStream& stream) const;
    bool LoadPlayer(SaveStream& stream);

    uint8_t MovedSinceTouchCheck = 0;
    uint8_t KeepFormation = 0;
    int32_t FormationStep = 0;
    std::vector<Game_Character> Followers;
    // The player's steps and pixel moves, newest first, for the followers to repeat.
    std::vector<int32_t> StepHistory;
    std::vector<int32_t> PixelHistoryX;
    std::vector<int32_t> PixelHistoryY;

  protected:
    void RecordStepForFollowers(int32_t d) override { RecordPlayerStep(d); }
    void FollowViewAfterPixelMove() override {
        FollowView(RealX - PixelMovedX * 4, RealY - PixelMovedY * 4);
    }

  private:
    bool MayTakeInput() const;
    void StepByInput();
    void WrapOnLoopingMap();
};

// The player of the running game.
Game_Player& Player();
