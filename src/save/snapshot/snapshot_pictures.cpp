#include "save/snapshot/snapshot_pictures.h"

#include "core/stream/save_stream.h"

// The picture records are not built yet: the live list is always empty, so a snapshot holds
// no pictures and a save writes an empty section. A save whose section holds pictures cannot be
// read until they exist; it counts as damaged.

void CopyLivePictures(SnapshotPictures& pictures) {
    pictures.count = 0;
}

void ClearSnapshotPictures(SnapshotPictures& pictures) {
    pictures.count = 0;
}

bool SavePicturesSection(const SnapshotPictures&, SaveStream& stream) {
    stream.WriteInt16(0);
    return true;
}

bool LoadPicturesSection(SnapshotPictures& pictures, SaveStream& stream) {
    int16_t count = 0;
    if (!stream.ReadInt16(count)) return false;
    if (count < 0) return false;
    if (count > 0) {
        stream.overrun = true;
        return false;
    }
    pictures.count = 0;
    return true;
}

bool LoadLivePicturesSection(SaveStream& stream) {
    SnapshotPictures none;
    return LoadPicturesSection(none, stream);
}
