#pragma once

// The window images of the system database (type 10): data 0 the key-wait cursor, data 1 the
// choice frame, data 2 the choice cursor; item 0 the file name below the data folder, item 1
// the number of animation frames. Playing the windows' sound effects.

#include <cstdint>
#include <string>

struct WindowSkinEntry {
    std::string name;  // empty when the database has no such entry
    int32_t frames = 1;
};

WindowSkinEntry ReadWindowSkinEntry(int32_t data);

// Plays sound effect `number` when it is 0 or more and its entry names a file.
void PlaySeIfSet(int32_t number);
