#pragma once

// What a SystemState read from a save brings about above the core, which only reads the data:
// the texts of a save before format 125 name display codes in their old form and are converted;
// the mouse cursor shows or hides as a save from format 109 on says; and a save from format 137
// on holds screen filters, which draw through the effect screen. Run after every read of a
// SystemState section from a save.

struct SystemState;

void ApplyLoadedSystemState(SystemState& state, int format_version);
