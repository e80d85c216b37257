#pragma once

// The images the demo shows as pictures: the title's background and logo, the panel behind
// the menus and the name entry, and the menu cursor.

#include <filesystem>

namespace demo_art {

// Writes title_back.png, logo.png, panel.png and cursor.png into `folder`.
bool DrawPictures(const std::filesystem::path& folder);

}  // namespace demo_art
