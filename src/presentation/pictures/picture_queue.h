#pragma once

// A picture's delayed commands. A request with a delay waits in the record's QueuedArgs (and
// its text in QueuedTexts) as the numbers a save keeps; the per-frame step counts the delay down
// and runs the request when it is due. This is the one place where a request and its saved
// numbers turn into each other.

#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_request.h"

// Appends a show, move or erase request to the picture's delayed commands.
void QueuePictureRequest(Picture& picture, const PictureRequest& request);

// Counts every waiting command down by one frame's ticks and runs the commands that are due,
// in the order they were queued; an entry of an unknown kind or length is dropped unrun.
void RunDuePictureRequests(Picture& picture);
