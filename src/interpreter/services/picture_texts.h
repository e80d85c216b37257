#pragma once

// The text of a live picture, as message text and the string command read it. Defined by the
// presentation library (presentation/pictures/picture_range.cpp), which sits above this one.

#include <cstdint>
#include <string>

// A string picture's text or an image picture's file name; "<<NotFound>>" for a number no
// picture has.
std::string LivePictureText(int32_t number);
