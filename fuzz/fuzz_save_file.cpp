// Feeds arbitrary bytes to the save-file reader as a whole file: the head and its keys, the
// scrambled body, the title and version, all seven sections into a snapshot, and the trailer
// and check value. Nothing may read outside the buffer or allocate for counts the bytes cannot
// hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "kit/backend/headless_backend.h"
#include "save/format/save_file.h"
#include "save/snapshot/save_snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        kit::UseHeadlessBackend();
        return true;
    }();
    (void)quiet;
    const std::vector<uint8_t> bytes(data, data + size);
    Game().ResetAll();
    SaveStream stream;
    OpenedSave opened;
    SaveHeaderCheck check = OpenSaveFile(bytes, stream, "", opened);
    // Any title is taken as the game's own, so that the sections are reached.
    // (The title is copied first: the second open reads the title into `opened` again.)
    if (check == SaveHeaderCheck::AnotherGame) {
        const std::string title = opened.title;
        check = OpenSaveFile(bytes, stream, title, opened);
    }
    if (check != SaveHeaderCheck::Accepted) return 0;
    SaveSnapshot snapshot;
    DeserialiseState(snapshot, stream);
    CheckSaveTrailer(stream, opened);
    // Whatever was read must be usable.
    snapshot.Variables.ReadVariable(2'000'000);
    snapshot.Variables.ReadStringVariable(3'000'000);
    snapshot.Map.IsTilePassable(1, 1, 2, 1, false);
    return 0;
}
