#pragma once

// Connects the core's start-up and frame loop to the subsystems above it.
void WireSubsystems();
