#pragma once

// The images the demo shows as pictures: the title's background and logo, the panels behind
// the menus, the name entry, the slot window and the notes, and the menu cursor.

#include <filesystem>

namespace demo_art {

// Writes title_back.png, logo.png, panel.png, panel_solid.png, note.png and cursor.png into
// `folder`.
bool DrawPictures(const std::filesystem::path& folder);

}  // namespace demo_art
