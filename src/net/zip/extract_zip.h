#pragma once

// Unpacking a downloaded zip archive into a folder. Entries are streamed (one buffer serves every
// entry) and each file is written beside its final name and renamed into place only when all of
// it arrived, so a damaged entry never leaves half a file under its name.
//
// Nothing is written outside the folder: an entry whose name is absolute, names a drive, climbs
// with "..", or is a symbolic link is refused and the rest of the archive is still unpacked. An
// archive that would unpack to more than the bounds below stops the unpacking with TooLarge.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {
class ZipReader;
}

struct ZipLimits {
    uint64_t total_bytes = uint64_t(1) << 30;  // all entries together
    // One entry may not expand more than this many times its packed size, once it is larger
    // than ratio_floor_bytes (small files of one repeated byte compress far better than that).
    uint64_t max_ratio = 200;
    uint64_t ratio_floor_bytes = uint64_t(1) << 20;
};

enum class ZipExtractResult {
    Done,        // every entry was looked at (some may have been refused or failed)
    CannotOpen,  // not an archive
    TooLarge,    // a bound was passed; what was unpacked before stays
    Cancelled,
};

struct ZipExtractOptions {
    ZipLimits limits;
    // The code page of entry names that the archive does not mark as UTF-8 and that are not
    // valid UTF-8 (archives made on systems that write names in their own code page).
    int name_code_page = 932;
    const std::atomic<bool>* cancel = nullptr;
};

// `folder` is an absolute folder path ("/" or "\" separated, with or without a trailing one).
ZipExtractResult ExtractZipToFolder(const std::string& zip_path, const std::string& folder,
                                    const ZipExtractOptions& options = {});
// The same over an archive already opened (fuzzing and tests read archives from memory).
ZipExtractResult ExtractZipEntries(kit::ZipReader& reader, const std::string& folder,
                                   const ZipExtractOptions& options = {});

// Creates every missing folder along `path` ("/" or "\" separated); the text after the last
// separator is a file name and is not created. False at the first folder that cannot be made.
bool CreatePathDirectories(std::string_view path);

// The entry name as a relative path below the unpacking folder ("/" separated, "." parts
// dropped), or empty when the name is refused: empty, absolute, a drive or device form (any ":"),
// or a ".." part; "\" counts as a separator in all of these.
std::string SafeZipEntryPath(std::string_view name);
