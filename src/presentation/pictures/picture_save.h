#pragma once

// The pictures section of a save file: a 16-bit record count, then every record in list order
// in the current layout (format version 142). Older saves are read group by group as their
// version allows; the fields of a skipped group keep their defaults.

#include "core/stream/save_stream.h"
#include "presentation/pictures/picture.h"

// Writes one record.
bool SavePicture(const Picture& picture, SaveStream& stream);
// Reads one record of the stream's format version. With `reload_images` the image, the text
// layout and the filters are restored too, and pictures a save cannot restore (no name, or a
// screenshot) are dropped; a picture whose divisions make 10,000 cells or more is reported and
// loaded as 1 x 1. False when the stream ran out (the fields read so far stay).
bool LoadPicture(Picture& picture, SaveStream& stream, bool reload_images);

bool SavePictures(const PictureList& list, SaveStream& stream);
// Reads the section into `list` (the caller cleared it), removes the records saved as erased
// and rebuilds the index. False when the count is missing or negative (the list unchanged) or
// when a record ran out of data.
bool LoadPictures(PictureList& list, SaveStream& stream, bool reload_images);
