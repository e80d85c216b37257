#pragma once

// Connects the map settings the current map reads from the system database.

void WireGameData();
