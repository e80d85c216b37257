#pragma once

// Connects the start-up's archive hooks to an archive reader plugged into the kit's file layer:
// the reader's settings, the preload within the memory budget and the release. (The key file
// and the probe need no reader; the start-up calls them directly.) The player's wiring calls
// this once before RunGame.

#include <memory>

class ArchiveReader;
struct SubsystemHooks;

// Installs a reader into the file layer and points the hooks at it. Returns the reader.
std::shared_ptr<ArchiveReader> ConnectArchiveHooks(SubsystemHooks& hooks);
