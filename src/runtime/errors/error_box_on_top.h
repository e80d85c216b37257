#pragma once

// The error screen as the game on top of every subsystem shows it: the screen mask off and the
// pending saves written before the error is logged; after the box is shown, the debug window
// refreshed and the player's confirmation awaited, with F11 and F12 acting as hot keys.
void ConnectErrorBox();
