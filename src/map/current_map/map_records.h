#pragma once

// The map's records that every start and every return to the title builds afresh: the player
// and the current map, by the character rules of the game's settings.

// Derives the character rules from the game's settings, then replaces the player and the
// current map by fresh ones.
void ReplaceMapRecords();

// Derives the character rules from the game's settings again and has the player, its followers
// and the current map's events take them over.
void SyncAllCharacterSettings();
