#pragma once

// The picture list that a save snapshot holds, and the pictures section of a save file. The
// picture records and their section belong to the screen presentation; this file is the one
// place where the save subsystem reaches them.

#include <cstdint>

class SaveStream;

struct SnapshotPictures {
    int32_t count = 0;
};

// Copies the live picture list into `pictures`.
void CopyLivePictures(SnapshotPictures& pictures);
void ClearSnapshotPictures(SnapshotPictures& pictures);
bool SavePicturesSection(const SnapshotPictures& pictures, SaveStream& stream);
// Into a snapshot (no images loaded) or into the live list (`live`: images loaded again).
bool LoadPicturesSection(SnapshotPictures& pictures, SaveStream& stream);
bool LoadLivePicturesSection(SaveStream& stream);
