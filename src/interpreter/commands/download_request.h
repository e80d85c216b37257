#pragma once

// A download as the download command hands it to the download service.

#include <cstdint>
#include <string>

struct DownloadRequest {
    std::string url;
    // Relative to the program folder: a folder (ending with "/" or "\") that receives the file
    // under its own name, or the file itself.
    std::string path;
    // The body only serves the string variable `target`; no file is written.
    bool memory_only = false;
    // Above 0: a string variable that receives the body as a text. -2 or -5: the body is a zip
    // archive unpacked into the folder `path`. Anything else: the file only.
    int32_t target = 0;
    bool post = false;
    std::string post_text;
    // The received text is in the game's code page and is converted to UTF-8.
    bool from_code_page = true;
    // The running location, for the expansion of a received text.
    int32_t map_event_id = -1;
    int32_t common_event_id = -1;
    int32_t map_id = -1;
};
