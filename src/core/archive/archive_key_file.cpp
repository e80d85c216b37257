/*
 * Reads archive key files. It finds the file among fixed base names and extensions in the program
 * or data folder and reads its raw bytes from disk. It unscrambles them with the C runtime
 * generator seeded from one byte of the file, then picks out the key bytes at a stride set by
 * their count. DecodeArchiveKeyFile takes the bytes by value and unscrambles that copy in place.
 * In the data folder, a count of 0 falls back to the older container. A data folder with no key
 * file of its own can defer to the program folder's.
 */
#include "core/archive/archive_key_file.h"

#include <sys/stat.h>

#include "core/archive/archive_probe.h"
#include "core/datafile/file_bytes.h"
#include "core/random/ms_crt_random.h"
#include "core/stream/data_stream.h"
#include "kit/files/path_resolver.h"

namespace ak = archive_keys;

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(kit::ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(kit::ResolvePath(path).c_str(), &st) == 0;
}

// Strips one trailing slash or backslash so callers can append a single "/" or an extension
// without doubling it.
std::string WithoutFinalSlash(std::string name) {
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

std::optional<std::vector<uint8_t>> ReadFromDisk(const std::string& path) {
    return ReadDiskFileBytes(kit::ResolvePath(path));
}

}  // namespace

std::optional<ArchiveKeyFileContents> DecodeArchiveKeyFile(std::vector<uint8_t> bytes,
                                                           const ak::KeyFileLayout& layout) {
    // The seed byte must exist: a file too short to hold it gives no result at all.
    if (layout.seed_offset >= bytes.size()) return std::nullopt;
    MsCrtRandom random(bytes[layout.seed_offset]);
    // Unscramble from byte 20 up to and including the marker, or to the end of the file.
    const size_t end = std::min(layout.region_end + 1, bytes.size());
    for (size_t i = ak::kScrambleStart; i < end; ++i) {
        // One generator step per byte in order, so each byte's mask depends on its distance from
        // byte 20; the cast keeps the low 8 bits of the shifted output.
        bytes[i] ^= static_cast<uint8_t>(random.Next() >> layout.shift);
    }
    DataStream stream(std::move(bytes));
    // Any read past the end throws DataStreamError, which the catch below turns into no result.
    try {
        ArchiveKeyFileContents contents;
        stream.position = layout.count_offset;
        contents.count = stream.ReadByte();
        if (contents.count > static_cast<int>(ak::kMaxKeyLength)) return std::nullopt;
        if (layout.extension_offset >= 0) {
            stream.position = static_cast<size_t>(layout.extension_offset);
            contents.extension_index = stream.ReadByte();
        }
        if (contents.count > 0) {
            // Example: with stride constant 224 and 7 key bytes the stride is 32, so the key lies
            // at 24, 56, 88, ... 216; integer division means a count above 224 would give stride
            // 0, which the 127 limit above rules out.
            const size_t stride = layout.stride_constant / static_cast<size_t>(contents.count);
            for (int i = 0; i < contents.count; ++i) {
                stream.position = layout.key_start + static_cast<size_t>(i) * stride;
                contents.key += static_cast<char>(stream.ReadByte());
            }
        }
        // The marker is checked on the unscrambled byte; a file that ends before region_end has no
        // marker, yet its key is still returned with marker_matches false.
        contents.marker_matches = stream.Bytes().size() > layout.region_end &&
                                  stream.Bytes()[layout.region_end] == layout.marker;
        return contents;
    } catch (const DataStreamError&) {
        return std::nullopt;
    }
}

std::string ReadLegacyKeyFile(const std::string& program_folder,
                              const std::string& data_folder_name) {
    // The name is joined straight onto data_folder_name, which carries its own final "/".
    const auto bytes = ReadFromDisk(program_folder + data_folder_name + "GameFile." + "data");
    if (!bytes) return "";
    const auto contents = DecodeArchiveKeyFile(*bytes, ak::kLegacyKeyFile);
    // The legacy container counts only when its marker matches; otherwise it yields an empty key.
    if (!contents || !contents->marker_matches) return "";
    return contents->key;
}

std::string LoadArchiveKey(ArchiveKeyPlace place, const std::string& program_folder,
                           const std::string& data_folder_name, std::string* archive_extension) {
    const bool data_folder = place == ArchiveKeyPlace::kDataFolder;
    const std::string folder =
        data_folder ? program_folder + WithoutFinalSlash(data_folder_name) + "/" : program_folder;
    // The first existing candidate that is no archive is the key file; else the last one.
    std::string path;
    bool found_by_search = false;
    // Base names form the outer loop, so an earlier base name with any extension beats a later
    // one. Only a regular file that probes as not an archive is taken, so an archive named like a
    // key file is skipped.
    for (const char* base : kArchiveKeyFileBaseNames) {
        for (const char* extension : kArchiveExtensions) {
            const std::string candidate = folder + base + extension;
            if (IsFile(candidate) && ProbeArchiveFile(candidate) == kProbeNotArchive) {
                path = candidate;
                found_by_search = true;
                break;
            }
        }
        if (found_by_search) break;
    }
    // With no candidate found, the fixed last name is read anyway; if it is missing, the function
    // returns an empty key here.
    if (!found_by_search) path = folder + "BasicData2" + ".resource";

    const auto bytes = ReadFromDisk(path);
    if (!bytes) return "";
    // A file too short for its key bytes, or with a count above 127, gives no key.
    const auto contents = DecodeArchiveKeyFile(*bytes, ak::kKeyFile);
    std::string key;
    // In the data folder, a count of 0 sends the lookup to the legacy container, and this branch
    // does not require the marker to match.
    if (contents && data_folder && contents->count == 0) {
        key = ReadLegacyKeyFile(program_folder, data_folder_name);
    } else if (contents && contents->marker_matches) {
        // Only indices 0 to 7 select an extension; any other value leaves *archive_extension as
        // the caller set it.
        if (contents->extension_index >= 0 && contents->extension_index < 8 && archive_extension) {
            *archive_extension = kArchiveExtensions[contents->extension_index];
        }
        key = contents->key;
    }
    // The data folder had no key file of its own (only the last candidate, which is no key
    // file by the search's rule): with the data archive beside the program, that one's key
    // file counts.
    if (data_folder && !found_by_search && archive_extension &&
        Exists(program_folder + WithoutFinalSlash(data_folder_name) + *archive_extension)) {
        // The recursive call uses kProgramFolder, so it recurses at most once; its result replaces
        // any key read above.
        return LoadArchiveKey(ArchiveKeyPlace::kProgramFolder, program_folder, data_folder_name,
                              archive_extension);
    }
    return key;
}
