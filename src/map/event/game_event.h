#pragma once

// A map event while its map is the current map: a character that carries a copy of its
// definition from the map file, chooses one of its pages by the page conditions, takes its
// look, movement and commands from that page, starts by the page's start type, runs a parallel
// page in an interpreter of its own and can be erased with a fade.

#include <cstdint>
#include <vector>

#include "data/map/map_data.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/character/game_character.h"

// Start types of an event page.
enum EventStart : int32_t {
    kStartActionKey = 0,
    kStartAutoRun = 1,
    kStartParallel = 2,
    kStartPlayerTouch = 3,
    kStartEventTouch = 4,
};

class Game_Event : public Game_Character {
  public:
    Game_Event() = default;
    // Takes the definition over: the map's copy of it is not kept beside the event's.
    explicit Game_Event(MapEventData definition, int32_t map_number = -1);
    Game_Event(const Game_Event&) = default;
    Game_Event(Game_Event&&) = default;
    Game_Event& operator=(const Game_Event&) = default;
    Game_Event& operator=(Game_Event&&) = default;
    ~Game_Event() override = default;

    // Chooses the page by the conditions; an appearance-only refresh keeps the active page's
    // commands and start type.
    void RefreshEventPage(bool appearance_only) override;

    void RequestEventStart();
    void ClearEventStart() { StartRequested = 0; }
    // Starts an erase fade of n ticks (0 makes the event transparent at once).
    void StartEventErase(int32_t n);
    bool IsSteppableEvent() const;
    void CheckEventAutoStart();
    // An event-touch event moving onto half-tile (x, y) touches the player there.
    void TriggerEventTouch(int32_t x, int32_t y);
    // The active page of the definition, null while no page is active. The definition never
    // changes while the event lives, so the page is read there, never copied.
    const EventPageData* ActivePageData() const;
    // The commands of the active page, an empty list while no page is active: read from the
    // definition, so a map of many events holds each list once.
    const std::vector<EventCommand>& ActiveCommands() const;
    // Horizontal and vertical contact ranges of the active page (half tiles).
    int32_t ContactRangeH() const;
    int32_t ContactRangeV() const;

    // A step in any of the eight directions that checks event touch first (blocked, or with a
    // contact range).
    bool EventMove(int32_t d, bool turn_first);
    bool EventMoveRandom();
    bool EventMoveTowardPlayer();
    bool EventMoveForward();
    void MoveTypeRandom();
    void MoveTypeApproach();

    void UpdateEvent();
    bool IsErasing() const { return EraseFadeTotal != -1; }

    // ---- fields
    int32_t MapNumber = -1;
    std::vector<Game_EventInterpreter> ParallelInterpreters;
    int32_t ActivePage = -1;
    int32_t DisplayedPage = -1;
    int32_t EventStartType = 0;
    uint8_t StartRequested = 0;
    MapEventData Definition;
    int32_t EraseFadeRemaining = -1;
    int32_t EraseFadeTotal = -1;
    int32_t EraseFadeOpacity = -1;

  private:
    int32_t SelectPage() const;
    void ClearAppearance();
    void ApplyPageAppearance(const EventPageData& page);
};
