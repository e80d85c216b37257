#pragma once

// The archive steps of the start-up: find the key, probe the data folder or its archive, check
// the archives inside a data folder, choose the key string for the archive format, configure
// the reader, and preload archives within a memory budget. The start-up calls these in its own
// order and shows the failure message in a box captioned "Error!".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ArchiveReader;

struct ArchiveStartupFolders {
    std::string program_folder;    // with a final "/"
    std::string data_folder_name;  // relative to it, with a final "/"
    std::string executable_name = "pelta";
    std::string DataFolderPath() const { return program_folder + data_folder_name; }
};

struct ArchiveStartupOutcome {
    bool ok = false;
    // The format the key was chosen for: 10, 11, 12, 1000, or 0 for a plain data folder.
    int format = 0;
    std::string key;                // the key string for the reader
    std::string archive_extension;  // with its dot; the key file may have changed it
    std::string message;            // when !ok: the text of the box, in the message language
    // When !ok: neither the data folder nor its archive is there (no game in the folder).
    bool data_missing = false;
};

// Caption of the start-up's archive failure boxes (shown without a dictionary lookup).
inline constexpr const char* kArchiveErrorCaption = "Error!";

// The key string the runtime builds for archives of probe result 10, 11 or 12 (empty for any
// other result).
std::string BuiltinArchiveKey(int format);

// The key choice of the start-up for a probe result: format 10 takes the data folder's key file
// key when the folder was scanned and it gave one, else the built-in key; 11 and 12 their
// built-in keys; 1000 the first key, or `further_request` when that is empty; anything else the
// first key.
std::string StartupArchiveKey(int format, bool scanned, const std::string& first_key,
                              const std::string& folder_key,
                              const std::function<std::string()>& further_request);

// Key file and probe, with every failure message of the start-up. `archive_extension` is the
// extension in force before the key file is read (with its dot).
ArchiveStartupOutcome SetUpArchiveKeyAndProbe(const ArchiveStartupFolders& folders,
                                              std::string archive_extension);

// Hands the reader the extension (the leading dot removed), the key (at most 63 bytes are
// kept) and archive priority 0.
void ConfigureArchiveReader(ArchiveReader& reader, const std::string& archive_extension,
                            const std::string& key);

// Overwrites a key buffer with values of the C runtime generator (`rand`: value modulo 255),
// then draws and discards 4,624 further values.
void WipeArchiveKeyBuffer(std::string* key_buffer, const std::function<int()>& rand);

// Preloads the whole data folder's archive ("<data folder>.zorv" next to the program), or else
// every "*.zorv" of the data folder in search order, each below 128 MiB and within the budget:
// 60 % of `available_memory`, at most 3,145,728,000 bytes. `between` runs after each archive of
// the folder (the start-up lets the window process its messages there). Returns the paths the
// reader accepted, for the release at shut-down.
std::vector<std::string> PreloadArchivesWithinBudget(ArchiveReader& reader,
                                                     const ArchiveStartupFolders& folders,
                                                     int64_t available_memory,
                                                     const std::function<void()>& between);
