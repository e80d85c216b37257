#pragma once

// The screen transition's state, part of the control record (SystemControl::Transition).
//
// Owner: the presentation's transition code (presentation/transition) is the only writer; the
// transition commands reach it through LoadTransitionMask, PrepareTransition and
// ExecuteTransition. Everyone else asks the questions below and writes nothing (tests may set
// fields to stage a case). Every start builds it afresh with the control record.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/gfx/owned_image.h"

// A transition mask image. The next passes and the running pass can name the same image (a pass
// takes the mask chosen before it, and a new choice while it runs must not take the image from
// under it), so the two share its owner: the image is deleted when neither names it any more.
using SharedMaskImage = std::shared_ptr<const kit::OwnedImage>;

struct ScreenTransitionState {
    // A transition pass runs; DrawTransition draws it over the frame.
    bool Running() const { return Active != 0; }
    // The whole-screen kind: the first pass draws only the fading capture (not the scene), and a
    // second pass of the same length follows.
    bool WholeScreen() const { return CoversWholeScreen != 0; }
    // A running transition holds the player and the interpreter: the transitions were set to
    // block, or it covers the whole screen.
    bool BlocksGame() const { return Running() && (Blocking != 0 || WholeScreen()); }
    // The handles of the two masks for drawing; kit::kNoImage when there is none.
    int32_t NextMaskHandle() const { return NextMask ? NextMask->get() : kit::kNoImage; }
    int32_t ActiveMaskHandle() const { return ActiveMask ? ActiveMask->get() : kit::kNoImage; }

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
    // The mask image of the next passes; none for a plain fade or a mask that could not be
    // loaded.
    SharedMaskImage NextMask;
    // The screen captured when the transition was prepared; the pass fades it out. Owned by the
    // record: replacing the record deletes it.
    kit::OwnedImage Capture;
    uint8_t CoversWholeScreen = 0;
    // The running pass: its kind (-1 none), its mask, its counter (one frame step below the
    // clock) and its length.
    int32_t ActiveType = -1;
    SharedMaskImage ActiveMask;
    int32_t Counter = -1;
    int32_t Total = -1;
    // The path of the mask image last chosen, kept to load it again after a device restore.
    std::string MaskPath;
};
