#pragma once

// What the rest of the runtime asks of the download subsystem: one HTTP or HTTPS download at a
// time on the download worker, into a file below the program folder, unpacked from a zip
// archive into a folder, or into a string variable; its progress as system values 43 to 48 and
// the last HTTP status as system value 51; and, at start-up, the merge of what earlier downloads
// left in the data folder's "_NetDownloadData" folder.

#include <cstdint>
#include <string>

#include "net/download/download_job.h"

// Moves the contents of the data folder's "_NetDownloadData" folder into the data folder and
// removes it (it stays when something in it could not be moved).
void MergeDownloadedData();

// A download as the download command (260) hands it over.
struct DownloadRequest {
    std::string url;
    // Relative to the program folder: a folder (ending with "/" or "\") that receives the file
    // under its own name, or the file itself.
    std::string path;
    // The body only serves the string variable `target`; no file is written.
    bool memory_only = false;
    // Above 0: a string variable that receives the body as a text. -2 or -5: the body is a zip
    // archive unpacked into the folder `path`. Anything else: the file only.
    int32_t target = 0;
    bool post = false;
    std::string post_text;
    // The received text is in the game's code page and is converted to UTF-8.
    bool from_code_page = true;
    // The running location, for the expansion of a received text.
    int32_t map_event_id = -1;
    int32_t common_event_id = -1;
    int32_t map_id = -1;
};

// Takes the request. False only while another download runs (nothing changes then). Requests
// that are refused (a path with ":" or "..", an address without a file name) are reported and
// ended at once, and still return true. `wait_flag`, when given, receives the job's number
// (never 0), which IsDownloadRunning answers for until the job has ended.
bool StartDownload(const DownloadRequest& request, int32_t* wait_flag = nullptr);
bool IsDownloadRunning(int32_t job_number);
// Once per frame: publishes the progress and finishes an ended download.
void PollDownload();
// Stops a running download at once and ends the job as failed; nothing when none runs.
void CancelDownload();

// What the tests and the player may change about every download.
struct DownloadSettings {
    // A PEM file of a certificate authority to trust besides the system's store.
    std::string ExtraCaFile;
    int64_t ConnectTimeoutMs = 15'000;
    int64_t IdleTimeoutSeconds = 30;
    DownloadLimits Limits;
};
DownloadSettings& GameDownloadSettings();
