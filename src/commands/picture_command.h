#pragma once

// Command 150: shows, moves and erases pictures over a range of numbers, or clears their
// delayed commands. The handler reads the command's arguments into one request
// (presentation/pictures/picture_request.h), which the picture list carries out.

class Game_EventInterpreter;

bool PictureCommand(Game_EventInterpreter& interpreter);  // 150
