/*
 * Carries out the archive part of the start-up: reading the key file, probing the data folder or
 * its archive, checking each archive inside a data folder, choosing the key for the probed format,
 * handing extension and key to the ArchiveReader, and preloading archives into memory.
 * SetUpArchiveKeyAndProbe returns an outcome whose key and extension are what
 * ConfigureArchiveReader takes. Failures come back as a filled-in dictionary message.
 */
#include "core/archive/archive_startup.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/archive/archive_key_constants.h"
#include "core/archive/archive_key_file.h"
#include "core/archive/archive_probe.h"
#include "core/archive/archive_reader.h"
#include "core/datafile/message_format.h"
#include "kit/files/file_layer.h"
#include "kit/files/path_resolver.h"
#include "messages/message_dictionary.h"

namespace {

constexpr const char* kFolderMissing =
    "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s";
constexpr const char* kDataUnreadable =
    "以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s";
constexpr const char* kDataTooOld =
    "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんで"
    "した。起動を中止します。\r\n\r\n %s";
constexpr const char* kMixedFormats =
    "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデー"
    "タを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s";
constexpr const char* kFormatTooOld =
    "以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起"
    "動を中断します。\r\n\r\n %s";
// Names the program's executable where the dictionary text says "Pelta.exe".
constexpr const char* kUnknownVersion =
    "以下の暗号化データは、現在の Pelta.exe では\r\n動作させられない未知のバージョンのため読み込"
    "めません。\r\n起動を中断します。\r\n\r\n %s";
constexpr std::string_view kExecutablePlace = "Pelta.exe";

constexpr int64_t kMaxPreloadSize = 134'217'728;
constexpr int64_t kMaxPreloadBudget = 3'145'728'000;

std::string Message(const char* key, std::initializer_list<MessageArg> args) {
    return FormatMessageText(LookupMessageText(key), args);
}

// Probe results from 10 to 2007 inclusive count as archive formats; the folder scan skips any file
// whose result lies outside this range and is not a failure result.
bool IsArchiveFormat(int result) {
    return result >= 10 && result <= 2007;
}

// The path is resolved to its spelling on disk before stat; -1 means missing or not a regular
// file, which the preload treats differently from a size of 0.
int64_t DiskSize(const std::string& path) {
    struct stat st;
    if (::stat(kit::ResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Only one trailing "/" is removed, so "Data/" with the extension ".DXA" gives "Data.DXA".
std::string WithoutFinalSlash(std::string name) {
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

}  // namespace

std::string BuiltinArchiveKey(int format) {
    switch (format) {
        case kProbeFormat10:
            return std::string(archive_keys::kFormat10Key);
        case kProbeFormat11:
            return std::string(archive_keys::kFormat11Key);
        // Linear congruential sequence: each step multiplies and adds modulo 2^32, and the shifted
        // state modulo 255 plus 1 gives one character from 1 to 255, so the key never holds a NUL
        // byte.
        case kProbeFormat12: {
            std::string key;
            uint32_t state = archive_keys::kFormat12Seed;
            for (size_t i = 0; i < archive_keys::kFormat12Length; ++i) {
                state =
                    state * archive_keys::kFormat12Multiplier + archive_keys::kFormat12Increment;
                key += static_cast<char>(1 + (state >> archive_keys::kFormat12Shift) % 255);
            }
            return key;
        }
        default:
            return "";
    }
}

std::string StartupArchiveKey(int format, bool scanned, const std::string& first_key,
                              const std::string& folder_key,
                              const std::function<std::string()>& further_request) {
    switch (format) {
        case kProbeFormat10:
            // The data folder's key is only used when the folder was scanned and its key file gave
            // a non-empty key.
            return scanned && !folder_key.empty() ? folder_key : BuiltinArchiveKey(format);
        case kProbeFormat11:
        case kProbeFormat12:
            return BuiltinArchiveKey(format);
        case kProbeKeyFileFormat:
            // further_request runs only when the program folder gave no key, so the data folder's
            // key file is read only then.
            return first_key.empty() && further_request ? further_request() : first_key;
        default:
            return first_key;
    }
}

ArchiveStartupOutcome SetUpArchiveKeyAndProbe(const ArchiveStartupFolders& folders,
                                              std::string archive_extension) {
    ArchiveStartupOutcome outcome;
    // Captures outcome and archive_extension by reference and returns a copy, so a failure carries
    // the extension as the key file left it.
    auto fail = [&](std::string message) {
        outcome.ok = false;
        outcome.message = std::move(message);
        outcome.archive_extension = archive_extension;
        return outcome;
    };
    // LoadArchiveKey may change archive_extension, so data_path must be built after this call.
    const std::string first_key =
        LoadArchiveKey(ArchiveKeyPlace::kProgramFolder, folders.program_folder,
                       folders.data_folder_name, &archive_extension);
    const std::string data_path =
        folders.program_folder + WithoutFinalSlash(folders.data_folder_name) + archive_extension;
    int result = ProbeArchiveFile(data_path);
    // data_missing lets the caller tell an empty program folder from a broken one; the message
    // names the folder, not the archive path.
    if (result == kProbeMissing) {
        outcome.data_missing = true;
        return fail(Message(kFolderMissing, {folders.DataFolderPath()}));
    }
    if (result == kProbeUnknownFormat) return fail(Message(kDataUnreadable, {data_path}));

    bool scanned = false;
    std::string folder_key;
    std::string failing_path = data_path;
    // The first archive format found becomes the common one; a later file of another format, e.g.
    // 11 then 12, fails with both paths named.
    if (result == kProbeFolder) {
        scanned = true;
        folder_key = LoadArchiveKey(ArchiveKeyPlace::kDataFolder, folders.program_folder,
                                    folders.data_folder_name, &archive_extension);
        int common = kProbeFolder;
        std::string first_file;
        for (const kit::FindEntry& entry :
             kit::FindAll(folders.DataFolderPath() + "*" + archive_extension)) {
            if (entry.is_folder) continue;
            const std::string path = folders.DataFolderPath() + entry.name;
            const int probe = ProbeArchiveFile(path);
            if (probe == kProbeUnknownFormat) {
                // The caller's executable name replaces the fixed executable name once, if the
                // translated text still contains it.
                std::string text = Message(kUnknownVersion, {path});
                const size_t at = text.find(kExecutablePlace);
                if (at != std::string::npos)
                    text.replace(at, kExecutablePlace.size(), folders.executable_name);
                return fail(std::move(text));
            }
            if (probe == kProbeOtherVersion) return fail(Message(kFormatTooOld, {path}));
            if (!IsArchiveFormat(probe)) continue;
            if (common == kProbeFolder) {
                common = probe;
                first_file = path;
            } else if (probe != common) {
                return fail(Message(kMixedFormats, {first_file, path}));
            }
        }
        // A folder holding no archive keeps kProbeFolder, which passes the check below.
        result = common;
    }
    // failing_path is data_path here, also after a folder scan.
    if (result == kProbeNotArchive || result == kProbeOtherVersion) {
        return fail(Message(kDataTooOld, {failing_path}));
    }
    outcome.ok = true;
    outcome.format = result;
    outcome.key = StartupArchiveKey(result, scanned, first_key, folder_key, [&] {
        return LoadArchiveKey(ArchiveKeyPlace::kDataFolder, folders.program_folder,
                              folders.data_folder_name, &archive_extension);
    });
    // Copied after the key choice, because the data-folder key read inside the lambda may change
    // the extension again.
    outcome.archive_extension = archive_extension;
    return outcome;
}

void ConfigureArchiveReader(ArchiveReader& reader, const std::string& archive_extension,
                            const std::string& key) {
    std::string extension = archive_extension;
    // Only one leading dot is stripped: ".DXA" becomes "DXA".
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    reader.SetArchiveFileExtension(extension);
    reader.SetArchiveKeyText(std::string_view(key));
    reader.SetArchivePriorityFlag(0);
}

void WipeArchiveKeyBuffer(std::string* key_buffer, const std::function<int()>& rand) {
    // Any key length becomes exactly 64 bytes, each rand() % 255, so from 0 to 254.
    key_buffer->resize(64);
    for (char& c : *key_buffer) c = static_cast<char>(rand() % 255);
    for (int i = 0; i < 4624; ++i) rand();
}

std::vector<std::string> PreloadArchivesWithinBudget(ArchiveReader& reader,
                                                     const ArchiveStartupFolders& folders,
                                                     int64_t available_memory,
                                                     const std::function<void()>& between) {
    std::vector<std::string> preloaded;
    // Integer steps: 1,005 bytes available gives 1,005 / 10 * 6 = 600; a negative value counts as
    // 0, and the result is capped at kMaxPreloadBudget.
    int64_t budget =
        std::min<int64_t>(std::max<int64_t>(available_memory, 0) / 10 * 6, kMaxPreloadBudget);
    // The whole data folder as one archive; the default extension whatever the key file chose.
    const std::string whole =
        folders.program_folder + WithoutFinalSlash(folders.data_folder_name) + ".zorv";
    const int64_t whole_size = DiskSize(whole);
    // When the whole-folder archive exists at all, the folder's own archives are never considered,
    // even if this one is empty, too large or fails to preload.
    if (whole_size >= 0) {
        if (whole_size > 0 && whole_size < kMaxPreloadSize && whole_size < budget &&
            reader.PreloadArchive(whole) == 0) {
            preloaded.push_back(whole);
        }
        return preloaded;
    }
    for (const kit::FindEntry& entry : kit::FindAll(folders.DataFolderPath() + "*.zorv")) {
        if (entry.is_folder) continue;
        const std::string path = folders.DataFolderPath() + entry.name;
        const int64_t size = DiskSize(path);
        // Limits are strict: a file of exactly 128 MiB, or exactly the remaining budget, is
        // skipped; skipped files do not run between.
        if (size <= 0 || size >= kMaxPreloadSize || size >= budget) continue;
        // The budget shrinks before the preload, so a failed preload still uses up its share.
        budget -= size;
        if (reader.PreloadArchive(path) == 0) preloaded.push_back(path);
        if (between) between();
    }
    return preloaded;
}
