/*
 * Decodes the flags word of the party, shake and scroll commands and turns it into calls on the
 * one WorldLinkTable of the process. The party is six member graphic names, read and written one
 * member at a time through the links. Single-member operations check the member number first.
 * Whole-party operations compact, clear, save and restore that list, and the saved copy is kept in
 * the game state. Shake and scroll pass on decoded amplitudes, speeds and distances; scrolling
 * also sets the interpreter's wait flag, and locking sets the game state's view lock.
 */
#include "interpreter/commands/world_commands.h"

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
#include "messages/message_dictionary.h"

namespace {

// The player and the five followers, numbered 1 to 6.
constexpr int32_t kMembers = 6;

// When bit 8 of the flags is clear, the graphic is the command's first text. When it is set, the
// graphic is the string operand in argument 3; if that reads as <<ERROR>>, the operand's value is
// used as a string operand instead. Both results pass through NameOfText.
std::string CommandGraphic(Game_EventInterpreter& in, int32_t flags) {
    if ((flags & 0x100) == 0) return NameOfText(std::string(CommandText(*in.CurrentCommand, 0)));
    const int32_t operand = CommandArg(*in.CurrentCommand, 3);
    std::string text = in.GetOperandString(operand);
    if (text == "<<ERROR>>") text = in.GetOperandString(in.GetOperandValue(operand));
    return NameOfText(text);
}

// The member number of operations 0 to 2; false (after the message) outside 1 to 6.
bool ReadMember(Game_EventInterpreter& in, int32_t& member) {
    member = in.GetOperandValue(CommandArg(*in.CurrentCommand, 2));
    // A number below 1 and one above 6 each show their own error screen, and the calling operation
    // then does nothing.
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

// Whole-party operations, selected by bits 4 to 7 of the flags.
void PartyOperation(int32_t sub) {
    WorldLinkTable& world = WorldLinks();
    switch (sub) {
        case 0: {
            // Compacts the party: non-empty graphics move up in order and the rest become empty.
            // Example: empty, A, empty, B gives A, B and four empty members. When no member has a
            // graphic, nothing is written.
            std::array<std::string, kMembers> kept;
            size_t count = 0;
            for (int32_t m = 1; m <= kMembers; ++m) {
                std::string g = world.PartyGraphic(m);
                if (!g.empty()) kept[count++] = std::move(g);
            }
            if (count == 0) return;
            for (int32_t m = 1; m <= kMembers; ++m) world.SetPartyGraphic(m, kept[size_t(m - 1)]);
            return;
        }
        case 1:
            for (int32_t m = 1; m <= kMembers; ++m) world.SetPartyGraphic(m, "");
            return;
        case 2:
            world.GatherFollowers();
            return;
        case 3:
        case 4:
            // 3 keeps the formation; 4 lets the followers walk in the player's steps.
            world.SetKeepFormation(sub == 3);
            return;
        case 5:
        case 6:
            // 5 hides the party and 6 shows it again.
            world.SetPartyOpacity(sub == 5 ? 0 : 255);
            return;
        case 7: {
            // Saves all six graphics, empty ones included, replacing any earlier save.
            std::vector<std::string>& saved = Game().state.SavedPartyGraphics;
            saved.clear();
            for (int32_t m = 1; m <= kMembers; ++m) saved.push_back(world.PartyGraphic(m));
            return;
        }
        case 8: {
            // Restores from a copy of the save. Members past its end become empty, so restoring
            // with an empty save clears the party.
            const std::vector<std::string> saved = Game().state.SavedPartyGraphics;
            for (int32_t m = 1; m <= kMembers; ++m)
                world.SetPartyGraphic(m, size_t(m - 1) < saved.size() ? saved[size_t(m - 1)] : "");
            return;
        }
        case 9:
        case 10:
            // 9 turns the followers on and 10 turns them off.
            Game().state.FollowersOn = sub == 9 ? 1 : 0;
            return;
        default:
            return;
    }
}

}  // namespace

WorldLinkTable& WorldLinks() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static WorldLinkTable links;
    return links;
}

void ResetWorldLinks() {
    // Puts every link back to its default.
    WorldLinks() = WorldLinkTable{};
}

bool PartyCommand(Game_EventInterpreter& in) {
    WorldLinkTable& world = WorldLinks();
    // Runs before every operation, whatever the flags hold, and passes only the low byte of the
    // shadow number.
    world.ReloadFollowerShadows(Game().state.PlayerShadowNumber & 0xFF);
    const int32_t flags = CommandArg(*in.CurrentCommand, 1);
    // The low four bits select the operation; values above 4 do nothing.
    const int32_t operation = flags & 0xF;
    int32_t member = 0;
    switch (operation) {
        case 0:
            if (ReadMember(in, member)) world.SetPartyGraphic(member, "");
            break;
        case 1: {
            if (!ReadMember(in, member)) break;
            const std::string graphic = CommandGraphic(in, flags);
            // Inserts at the given member: the members from there on shift one place down and the
            // sixth graphic is lost. Example for member 2: 6 takes 5, 5 takes 4, 4 takes 3 and 3
            // takes 2, then 2 gets the new graphic.
            for (int32_t m = kMembers; m > member; --m)
                world.SetPartyGraphic(m, world.PartyGraphic(m - 1));
            world.SetPartyGraphic(member, graphic);
            break;
        }
        case 2:
            if (ReadMember(in, member)) world.SetPartyGraphic(member, CommandGraphic(in, flags));
            break;
        case 3: {
            const std::string graphic = CommandGraphic(in, flags);
            // Clears every member holding that graphic and leaves the gaps in place.
            for (int32_t m = 1; m <= kMembers; ++m)
                if (world.PartyGraphic(m) == graphic) world.SetPartyGraphic(m, "");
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
    // Bits 8 to 11 select the action: 0 or 1 start a shake on that axis, 2 stops it, and any other
    // value does nothing. The low bits give the amplitude and bits 4 to 7 the speed.
    const int32_t axis = (flags >> 8) & 0xF;
    WorldLinkTable& world = WorldLinks();
    if (axis == 2) {
        world.StopScreenShake();
    } else if (axis == 0 || axis == 1) {
        const int32_t frames = in.GetOperandValue(CommandArg(*in.CurrentCommand, 2));
        world.StartScreenShake(flags & 0xF, (flags >> 4) & 0xF, axis, frames);
    }
    return true;
}

bool ScrollViewCommand(Game_EventInterpreter& in) {
    const int32_t flags = CommandArg(*in.CurrentCommand, 1);
    const int32_t speed = (flags >> 4) & 0xF;
    WorldLinkTable& world = WorldLinks();
    switch (flags & 0xF) {
        case 0: {
            // When bit 9 is set, distances are in pixels of 4 quarter pixels each; otherwise they
            // are in tiles of ChipSize pixels. Example: with ChipSize 16, 3 tiles give 192 quarter
            // pixels.
            const int64_t unit = (flags & 0x200) != 0 ? 4 : int64_t{Game().globals.ChipSize} * 4;
            const int64_t dx =
                int64_t{in.GetOperandValue(CommandArg(*in.CurrentCommand, 2))} * unit;
            const int64_t dy =
                int64_t{in.GetOperandValue(CommandArg(*in.CurrentCommand, 3))} * unit;
            // Products are formed in 64 bits and held within ±INT32_MAX before they reach the
            // 32-bit link.
            auto clamp = [](int64_t v) {
                return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
            };
            world.StartMapScroll(clamp(dx), clamp(dy), speed);
            // Bit 8 makes the interpreter wait for the scroll.
            in.WaitingForScroll = (flags & 0x100) != 0 ? 1 : 0;
            break;
        }
        case 1:
            world.ScrollBackToPlayer(speed);
            in.WaitingForScroll = (flags & 0x100) != 0 ? 1 : 0;
            break;
        case 2:
        case 3:
            // 2 locks the view and 3 unlocks it.
            Game().state.ViewLocked = (flags & 0xF) == 2 ? 1 : 0;
            break;
        default:
            break;
    }
    return true;
}
