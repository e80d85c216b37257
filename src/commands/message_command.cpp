/*
 * Hands 101 to the interpreter's message handoff; the renderer takes the command's place only
 * after a successful handoff.
 */
#include "commands/message_command.h"

#include "interpreter/commands/message_commands.h"
#include "presentation/windows/message_window.h"

bool ShowMessageCommand(Game_EventInterpreter& in) {
    if (!HandMessageToWindow(in)) return false;
    TheMessageWindow().Renderer.SetTextErrorOrigin();
    return true;
}
