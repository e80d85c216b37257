#pragma once

// The screen transition's state, part of the control record (SystemControl::Transition).
//
// Owner: the presentation's transition code (presentation/transition) is the only writer; the
// transition commands reach it through LoadTransitionMask, PrepareTransition and
// ExecuteTransition. Everyone else asks the questions below and writes nothing (tests may set
// fields to stage a case). Every start builds it afresh with the control record.

#include <cstdint>
#include <string>

#include "kit/gfx/owned_image.h"

struct ScreenTransitionState {
    // A transition pass runs; DrawTransition draws it over the frame.
    bool Running() const { return Active != 0; }
    // The whole-screen kind: the first pass draws only the fading capture (not the scene), and a
    // second pass of the same length follows.
    bool WholeScreen() const { return CoversWholeScreen != 0; }
    // A running transition holds the player and the interpreter: the transitions were set to
    // block, or it covers the whole screen.
    bool BlocksGame() const { return Running() && (Blocking != 0 || WholeScreen()); }

    uint8_t Active = 0;
    // Set by PrepareTransition: no frame is drawn until the pass starts.
    uint8_t DrawingSuspended = 0;
    // The transitions that the last mask choice set up block the game while they run.
    uint8_t Blocking = 0;
    // The kind of the next pass: 1 a plain fade, 0 through the mask image.
    uint8_t NextType = 1;
    // Ticks left of the pass; counts down to -10.
    int32_t Clock = 20;
    // Ticks a pass lasts.
    int32_t NextLength = 20;
    // The mask image of the next passes (-1 none, 0 not loaded).
    int32_t NextMask = -1;
    // The screen captured when the transition was prepared; the pass fades it out. Owned by the
    // record: replacing the record deletes it.
    kit::OwnedImage Capture;
    uint8_t CoversWholeScreen = 0;
    // The running pass: its kind (-1 none), its mask, its counter (one frame step below the
    // clock) and its length.
    int32_t ActiveType = -1;
    int32_t ActiveMask = -1;
    int32_t Counter = -1;
    int32_t Total = -1;
    // The path of the mask image last chosen, kept to load it again after a device restore.
    std::string MaskPath;
};
