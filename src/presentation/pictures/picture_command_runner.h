#pragma once

// Carries out a picture command (150) that the interpreter read: the range form of its
// operation on the live picture list.

#include "interpreter/commands/picture_command.h"

void RunPictureCommand(const PictureCommandRequest& request);
