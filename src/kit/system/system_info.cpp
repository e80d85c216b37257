/*
 * Answers questions about the host. Language and colour depth come from the current backend or
 * from locale variables, memory figures from lines of /proc files, and free disk space from
 * statvfs on the nearest existing folder of a path. The memory and disk queries read afresh on
 * each call.
 */
#include "kit/system/system_info.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "kit/backend/backend.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"

namespace kit {

std::string SystemLanguageName() {
    return CurrentBackend().SystemLanguageName();
}

std::string LanguageNameFromLocale(const std::string& locale) {
    // Language code: the letters before "_", "-", "." or "@".
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // Only ASCII capitals are lowered. So "pt_BR.UTF-8" gives "pt" and then "Portuguese", and
        // "C" gives "c", which counts as English.
        code += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (code.empty() || code == "c" || code == "posix") return "English";
    static const std::pair<const char*, const char*> kNames[] = {
        {"ja", "Japanese"},   {"en", "English"},   {"ko", "Korean"},   {"zh", "Chinese"},
        {"de", "German"},     {"fr", "French"},    {"es", "Spanish"},  {"it", "Italian"},
        {"pt", "Portuguese"}, {"ru", "Russian"},   {"nl", "Dutch"},    {"pl", "Polish"},
        {"sv", "Swedish"},    {"fi", "Finnish"},   {"da", "Danish"},   {"nb", "Norwegian"},
        {"nn", "Norwegian"},  {"no", "Norwegian"}, {"cs", "Czech"},    {"hu", "Hungarian"},
        {"tr", "Turkish"},    {"el", "Greek"},     {"th", "Thai"},     {"vi", "Vietnamese"},
        {"id", "Indonesian"}, {"uk", "Ukrainian"}, {"ar", "Arabic"},   {"he", "Hebrew"},
        {"ro", "Romanian"},   {"bg", "Bulgarian"}, {"hr", "Croatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"},  {"ca", "Catalan"},   {"ms", "Malay"},    {"hi", "Hindi"},
    };
    for (const auto& [key, name] : kNames) {
        if (code == key) return name;
    }
    // An unknown code comes back lower-cased: "eo_XX" gives "eo".
    return code;
}

std::string HostLanguageName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // A variable set to an empty string is skipped as if unset, so LANG is used when LC_ALL
        // and LC_MESSAGES are empty.
        if (value != nullptr && value[0] != '\0') return LanguageNameFromLocale(value);
    }
    return "English";
}

int DisplayColorDepth() {
    return CurrentBackend().DisplayColorDepth();
}

int ColorDepthFromFormat(int bits_per_pixel, int bytes_per_pixel) {
    // Examples: (15, 2) gives 16, (24, 3) gives 24 and (32, 4) gives 32. The bit test comes first,
    // so bytes per pixel only matter for other depths.
    if (bits_per_pixel == 15 || bits_per_pixel == 16) return 16;
    if (bytes_per_pixel == 3) return 24;
    return 32;
}

namespace {

// A "Name:  value kB" line of a /proc file, in bytes; -1 when missing.
int64_t ProcKilobytes(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The colon is part of the compared prefix, so a name only matches its own line and not a
        // longer name that starts with it.
        if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
        std::istringstream fields(line.substr(name.size() + 1));
        int64_t kb = -1;
        // The first matching line decides: "MemTotal:  2048 kB" gives 2097152, and an unparsable
        // value gives -1.
        if (fields >> kb) return kb * 1024;
        return -1;
    }
    return -1;
}

}  // namespace

int64_t AvailablePhysicalMemory() {
    return ProcKilobytes("/proc/meminfo", "MemAvailable");
}

int64_t FreePhysicalMemory() {
    return ProcKilobytes("/proc/meminfo", "MemFree");
}

int64_t TotalPhysicalMemory() {
    return ProcKilobytes("/proc/meminfo", "MemTotal");
}

int64_t ProcessResidentMemory() {
    return ProcKilobytes("/proc/self/status", "VmRSS");
}

int64_t FreeDiskBytes(const std::string& path) {
    // A file about to be written does not exist yet: ask for the nearest folder that does.
    std::string target = ResolvePath(path);
    struct statvfs info;
    while (::statvfs(target.c_str(), &info) != 0) {
        if (target == "/") return -1;
        target = ParentPath(target);
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

}  // namespace kit
