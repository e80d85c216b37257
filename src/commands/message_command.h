#pragma once

// 101: shows a message. The interpreter hands the expanded text (and the choices of a 102
// right after it) to the message window and waits (interpreter/commands/message_commands.h);
// the message window's text renderer then keeps the running command's place, so an error in
// the text (an image code naming a missing file) names the command that showed it.

class Game_EventInterpreter;

bool ShowMessageCommand(Game_EventInterpreter& interpreter);
