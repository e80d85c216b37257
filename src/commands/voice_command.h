#pragma once

class Game_EventInterpreter;

// 141: the synthesised voice of older editors, no longer available. It reports so on the error
// screen and does nothing else.
bool VoiceCommand(Game_EventInterpreter& interpreter);
