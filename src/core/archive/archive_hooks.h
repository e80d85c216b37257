#pragma once

// Connects the start-up's archive hooks to an archive reader plugged into the kit's file layer:
// the key file, the probe, the reader's settings, preload and release. The start-up (or the
// player's wiring) calls this once before RunGame.

#include <memory>

class ArchiveReader;
struct SubsystemHooks;

// Installs a reader into the file layer and points the hooks at it. Returns the reader.
std::shared_ptr<ArchiveReader> ConnectArchiveHooks(SubsystemHooks& hooks);
