#include "save/snapshot/snapshot_pictures.h"

#include "save/services/save_links.h"

// The picture records belong to the screen presentation, which is not built yet: the live list
// is always empty, so a snapshot holds no pictures, and the section goes through the links.

void CopyLivePictures(SnapshotPictures& pictures) {
    pictures.count = 0;
}

void ClearSnapshotPictures(SnapshotPictures& pictures) {
    pictures.count = 0;
}

bool SavePicturesSection(const SnapshotPictures&, SaveStream& stream) {
    return SaveLinks().SavePicturesSection(stream);
}

bool LoadPicturesSection(SnapshotPictures& pictures, SaveStream& stream) {
    pictures.count = 0;
    return SaveLinks().LoadPicturesSection(stream, false);
}

bool LoadLivePicturesSection(SaveStream& stream) {
    return SaveLinks().LoadPicturesSection(stream, true);
}
