#pragma once

// Connects the core's start-up and frame loop to the subsystems above it (the hook table of
// core/startup/subsystem_hooks.h), the current map to the system database and the interpreter,
// and plugs the archive reader into the file layer. Called once before RunGame.
void WireSubsystems();
