#pragma once

// What the message and choice windows share with the interpreter, part of the control record
// (SystemControl::Windows).
//
// Owners: the message and choice commands of the interpreter write the request (the texts, the
// choice setup, the waiters and the marks); the presentation's windows (presentation/windows)
// write the window side (open, shown, complete, the choice result) and release the waiters. The
// system values and strings read it. Every start builds it afresh with the control record.

#include <array>
#include <cstdint>
#include <string>

class InterpreterView;

struct WindowControl {
    // A message or choice window is open: the player takes no direction or action input.
    bool AnyOpen() const { return WindowOpen != 0; }

    // Sets the fields that the control record's reset returns to their first values.
    void Reset();

    uint8_t WindowOpen = 0;
    // The text the message window shows or is about to show.
    std::string MessageText;
    // The choices being shown.
    std::string ChoiceText;
    // -1: no interpreter waits for the message window.
    int32_t MessageWaiterState = -1;
    InterpreterView* MessageWaiter = nullptr;
    // The choice command's first operand: the low 4 bits, bits 4..7 less 2 (-1: no cancel
    // result) and bits 8..11.
    int32_t ChoiceCount = 0;
    int32_t ChoiceCancelSetting = 0;
    int32_t ChoiceOptionBits = 0;
    // -1: no interpreter waits for the choice window; else the indent of the waiting command.
    int32_t ChoiceWaiterState = -1;
    InterpreterView* ChoiceWaiter = nullptr;
    // The message command set up choices that follow the message in the same window.
    uint8_t ChoicesFollowMessage = 0;
    // The choice window closed while ChoicesFollowMessage was set: the message closes too.
    uint8_t ChoicesClosedAfterMessage = 0;
    // 1 while a message window is shown (system value 12).
    int32_t MessageShown = 0;
    // Set by the message window in a frame in which its text is fully shown; choices that
    // follow the message wait for it.
    uint8_t MessageComplete = 0;
    // Set and cleared by the message, choice and force-close commands and the two windows.
    uint8_t MessageContinueMark = 0;
    // The frames the message window waits before it opens, copied from the message wait by
    // the message command.
    int32_t MessageOpenDelay = 0;
    // The choice window's cursor, -1 while no choices are shown (system value 20).
    int32_t ChoiceResult = -1;
    // 1 closes the choice window at its next update.
    uint8_t ChoiceCloseRequest = 0;
    std::string LastMessageText;
    std::array<std::string, 10> LastChoices;
};
