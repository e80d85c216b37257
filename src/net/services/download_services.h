#pragma once

// What the rest of the runtime asks of the download subsystem. Until downloads arrive no
// download ever runs; moving earlier downloads into the data folder works already.

#include <string>

// Moves the contents of the data folder's "_NetDownloadData" folder into the data folder and
// removes it.
void MergeDownloadedData();
void PollDownload();
void CancelDownload();
