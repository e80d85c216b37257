/*
 * Treats the party as six numbered slots: PartyMember maps slot 1 to the player and slots 2 to 6
 * to existing followers. Every graphic read or write goes through it, so a slot without a follower
 * reads as empty and ignores writes. PartyCommand first resets every follower's shadow, then
 * dispatches on the low nibble of argument 1; slot numbers come from ReadMember and graphic names
 * from CommandGraphic. The shake and scroll handlers decode nibbles of argument 1 and hand them to
 * the current map.
 */
#include "commands/world_commands.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"

namespace {

// The slot count used by the party loops and by the upper limit in ReadMember.
constexpr int32_t kMembers = 6;

// Member 1 is the player, 2 to 6 the followers; null for a follower the party lacks.
Game_Character* PartyMember(int32_t member) {
    Game_Player& player = Player();
    if (member == 1) return &player;
    // For a member below 2 this wraps to a huge size_t, but the member >= 2 test is evaluated
    // first, so such members get null.
    const size_t follower = size_t(member - 2);
    return member >= 2 && follower < player.Followers.size() ? &player.Followers[follower]
                                                             : nullptr;
}

template <typename Each>
void ForEachMember(Each each) {
    for (int32_t m = 1; m <= 6; ++m)
        if (Game_Character* c = PartyMember(m)) each(*c);
}

// Member 1..6's graphic file; empty for a follower the party lacks.
std::string PartyGraphic(int32_t member) {
    const Game_Character* c = PartyMember(member);
    return c ? c->GraphicFile : std::string();
}

// Sets the member's graphic and asks for the sprites to be loaded again.
void SetPartyGraphic(int32_t member, const std::string& file) {
    if (Game_Character* c = PartyMember(member)) c->SetCharacterGraphic(file);
}

// Every follower loads its shadow again, with the player's shadow number.
void ReloadFollowerShadows(int32_t shadow) {
    for (Game_Character& f : Player().Followers) {
        f.LoadedShadow = -1;
        // Gives an empty attribute array one byte, so that index 0 can be written.
        if (f.AttributeBytes.empty()) f.AttributeBytes.resize(1);
        f.AttributeBytes[0] = static_cast<uint8_t>(shadow);
    }
}

// The followers keep their formation (true) or walk in the player's steps; either way the
// formation starts from its first step.
void SetKeepFormation(bool keep) {
    Game_Player& player = Player();
    player.KeepFormation = keep ? 1 : 0;
    player.FormationStep = 0;
}

void SetPartyOpacity(int32_t opacity) {
    ForEachMember([&](Game_Character& c) { c.Opacity = static_cast<int16_t>(opacity); });
}

// Scrolls from the view's position to the one that centres the player (as a placed player is
// centred, held inside a map that does not loop).
void ScrollBackToPlayer(int32_t speed) {
    Game_CurrentMap& map = CurrentMap();
    const int32_t from_x = map.MapScrollX;
    const int32_t from_y = map.MapScrollY;
    // The centred position is the one a placed player gets; the view stays where it is until
    // the scroll moves it there.
    map.CenterViewOn(Player().X, Player().Y);
    // The offset from the old view to the centred one, taken in 64 bits. For example, a view at
    // 100 whose centred position is 340 gives dx = 240.
    const int64_t dx = int64_t{map.MapScrollX} - from_x;
    const int64_t dy = int64_t{map.MapScrollY} - from_y;
    // The old view is put back, so the scroll started next moves it by dx and dy from where it
    // was.
    map.MapScrollX = from_x;
    map.MapScrollY = from_y;
    map.StartMapScroll(static_cast<int32_t>(std::clamp<int64_t>(dx, -INT32_MAX, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(dy, -INT32_MAX, INT32_MAX)), speed);
}

std::string CommandGraphic(Game_EventInterpreter& in, int32_t flags) {
    // When bit 8 of the flags is clear, the name is taken from the command's first text argument.
    if ((flags & 0x100) == 0) return NameOfText(std::string(CommandText(*in.CurrentCommand, 0)));
    const int32_t operand = CommandArg(*in.CurrentCommand, 3);
    std::string text = in.GetOperandString(operand);
    // When argument 3 gives the error string, the operand's value is read and used again as an
    // operand for the string.
    if (text == "<<ERROR>>") text = in.GetOperandString(in.GetOperandValue(operand));
    return NameOfText(text);
}

// The member number of operations 0 to 2; false (after the message) outside 1 to 6.
bool ReadMember(Game_EventInterpreter& in, int32_t& member) {
    // Read from argument 2 as an operand. A value outside 1 to 6 shows a non-fatal error, and the
    // caller then skips the operation.
    member = in.GetOperandValue(CommandArg(*in.CurrentCommand, 2));
    if (member < 1) {
        ShowErrorScreen(false,
                        LookupMessageText("キャラ操作エラー：「0」人目以下の値が指定されました"),
                        LookupMessageText("この指定は「1」人目以上でなければなりません"),
                        FormatProcessingLocation());
        return false;
    }
    if (member > kMembers) {
        ShowErrorScreen(false,
                        LookupMessageText("キャラ操作エラー：「7」人目以上の値が指定されました"),
                        LookupMessageText("この指定は「6」人目以下でなければなりません"),
                        FormatProcessingLocation());
        return false;
    }
    return true;
}

void PartyOperation(int32_t sub) {
    switch (sub) {
        case 0: {
            std::array<std::string, kMembers> kept;
            size_t count = 0;
            for (int32_t m = 1; m <= kMembers; ++m) {
                std::string g = PartyGraphic(m);
                // Non-empty graphics are packed to the front in their order: "a", "", "b" becomes
                // "a", "b", and the remaining slots are cleared.
                if (!g.empty()) kept[count++] = std::move(g);
            }
            // With no graphic anywhere, nothing is written.
            if (count == 0) return;
            for (int32_t m = 1; m <= kMembers; ++m) SetPartyGraphic(m, kept[size_t(m - 1)]);
            return;
        }
        case 1:
            for (int32_t m = 1; m <= kMembers; ++m) SetPartyGraphic(m, "");
            return;
        case 2:
            Player().GatherFollowers();
            return;
        case 3:
        case 4:
            SetKeepFormation(sub == 3);
            return;
        case 5:
        case 6:
            SetPartyOpacity(sub == 5 ? 0 : 255);
            return;
        case 7: {
            // Stores exactly six entries, empty strings for missing followers, replacing any
            // earlier save.
            std::vector<std::string>& saved = Game().state.SavedPartyGraphics;
            saved.clear();
            for (int32_t m = 1; m <= kMembers; ++m) saved.push_back(PartyGraphic(m));
            return;
        }
        case 8: {
            // Works on a copy of the saved list; slots beyond its length are cleared.
            const std::vector<std::string> saved = Game().state.SavedPartyGraphics;
            for (int32_t m = 1; m <= kMembers; ++m)
                SetPartyGraphic(m, size_t(m - 1) < saved.size() ? saved[size_t(m - 1)] : "");
            return;
        }
        case 9:
        case 10:
            Game().state.FollowersOn = sub == 9 ? 1 : 0;
            return;
        default:
            return;
    }
}

}  // namespace

bool PartyCommand(Game_EventInterpreter& in) {
    // Runs before every party operation, including invalid ones, using the low byte of the
    // player's shadow number.
    ReloadFollowerShadows(Game().state.PlayerShadowNumber & 0xFF);
    const int32_t flags = CommandArg(*in.CurrentCommand, 1);
    const int32_t operation = flags & 0xF;
    int32_t member = 0;
    switch (operation) {
        case 0:
            if (ReadMember(in, member)) SetPartyGraphic(member, "");
            break;
        case 1: {
            if (!ReadMember(in, member)) break;
            const std::string graphic = CommandGraphic(in, flags);
            // Inserting at member 2 shifts slots down: 6 takes 5, 5 takes 4, 4 takes 3 and 3 takes
            // 2, so the old slot 6 graphic is dropped.
            for (int32_t m = kMembers; m > member; --m) SetPartyGraphic(m, PartyGraphic(m - 1));
            SetPartyGraphic(member, graphic);
            break;
        }
        case 2:
            if (ReadMember(in, member)) SetPartyGraphic(member, CommandGraphic(in, flags));
            break;
        case 3: {
            const std::string graphic = CommandGraphic(in, flags);
            // Every slot whose graphic matches the name is cleared, not only the first one.
            for (int32_t m = 1; m <= kMembers; ++m)
                if (PartyGraphic(m) == graphic) SetPartyGraphic(m, "");
            break;
        }
        case 4:
            PartyOperation((flags >> 4) & 0xF);
            break;
        default:
            break;
    }
    return true;
}

bool ShakeScreenCommand(Game_EventInterpreter& in) {
    const int32_t flags = CommandArg(*in.CurrentCommand, 1);
    // Bits 8 to 11 choose the action: 2 stops the shake, 0 and 1 start one, and any other value
    // does nothing.
    const int32_t axis = (flags >> 8) & 0xF;
    if (axis == 2) {
        CurrentMap().StopScreenShake();
    } else if (axis == 0 || axis == 1) {
        const int32_t frames = in.GetOperandValue(CommandArg(*in.CurrentCommand, 2));
        // The two low nibbles go to the map unchanged, together with the frame count read from
        // argument 2 as an operand.
        CurrentMap().StartScreenShake(flags & 0xF, (flags >> 4) & 0xF, axis, frames);
    }
    return true;
}

bool ScrollViewCommand(Game_EventInterpreter& in) {
    const int32_t flags = CommandArg(*in.CurrentCommand, 1);
    const int32_t speed = (flags >> 4) & 0xF;
    switch (flags & 0xF) {
        case 0: {
            // With bit 9 set, each unit is 4. Otherwise each unit is ChipSize × 4, so with a chip
            // size of 16, a dx of 3 scrolls 192.
            const int64_t unit = (flags & 0x200) != 0 ? 4 : int64_t{Game().globals.ChipSize} * 4;
            const int64_t dx =
                int64_t{in.GetOperandValue(CommandArg(*in.CurrentCommand, 2))} * unit;
            const int64_t dy =
                int64_t{in.GetOperandValue(CommandArg(*in.CurrentCommand, 3))} * unit;
            auto clamp = [](int64_t v) {
                // Held at ±INT32_MAX, so even the most negative product stays negatable.
                return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
            };
            CurrentMap().StartMapScroll(clamp(dx), clamp(dy), speed);
            // Bit 8 makes the interpreter wait for the scroll to finish.
            in.WaitingForScroll = (flags & 0x100) != 0 ? 1 : 0;
            break;
        }
        case 1:
            ScrollBackToPlayer(speed);
            in.WaitingForScroll = (flags & 0x100) != 0 ? 1 : 0;
            break;
        case 2:
        case 3:
            // Operation 2 locks the view and operation 3 unlocks it.
            Game().state.ViewLocked = (flags & 0xF) == 2 ? 1 : 0;
            break;
        default:
            break;
    }
    return true;
}
