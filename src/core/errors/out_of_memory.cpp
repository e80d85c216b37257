#include "core/errors/out_of_memory.h"

#include "core/errors/error_screen.h"
#include "core/errors/pending_saves.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "messages/message_dictionary.h"

namespace {

struct OutOfMemoryMark {
    bool RanOut = false;
};

}  // namespace

PendingSavesReport& PendingSaves() {
    // Wiring between the libraries: it holds no game state.
    static PendingSavesReport report;
    return report;
}

void ResetPendingSaves() {
    PendingSaves() = PendingSavesReport{};
}

void EndGameOutOfMemory() {
    GameState& game = Game();
    game.Part<OutOfMemoryMark>().RanOut = true;
    ShowErrorScreen(true, LookupMessageText("メモリが不足したため、ゲームを続けられません"),
                    FormatProcessingLocation(), "");
    ShowUnshownErrors();
    // Written here too: the error screen writes them only when it shows.
    PendingSaves().Write();
    game.control.RunState = -1;
    game.control.CommandCounter = kCommandLimitPerFrame;
}

bool GameRanOutOfMemory() {
    return Game().Part<OutOfMemoryMark>().RanOut;
}
