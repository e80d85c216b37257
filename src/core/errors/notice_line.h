#pragma once

// The lines said on the error output where memory may be gone, in the message language: the
// kit's notices (kit/system/notice.h: a thread's work given up for want of memory, a thread that
// could not be made, a sound font that cannot be loaded) and the like lines of the floors above
// it. Each is put together from the dictionary's own texts in a buffer on the stack and written
// at once, so it asks for no memory once the dictionary is built (PrepareOutOfMemoryExit builds
// it at the start); where it cannot be read, the line is said in English.

#include <string_view>

#include "kit/system/notice.h"

// The player's words for the kit's `notice`: "pelta: " and its line. Wired as the kit's
// NoticeEvents().Say.
void SayKitNotice(const kit::Notice& notice);

// "pelta: " and the text of the dictionary's `key` (which has no places to fill); `english`
// where the dictionary cannot be read.
void SayLineWithoutMemory(std::string_view key, std::string_view english);
