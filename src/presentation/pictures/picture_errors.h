#pragma once

// The picture messages shared by the shows and the moves.

#include "presentation/pictures/picture.h"

// False, after the pattern error on the error screen, when the picture has cells and its
// pattern lies beyond them.
bool CheckPatternFits(const Picture& picture);
