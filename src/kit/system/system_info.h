#pragma once

// Questions about the machine: language, display, memory and disk.

#include <cstdint>
#include <string>

namespace kit {

// English name of the system's language ("Japanese", "English", ...), as the current backend
// reports it (the host's locale for a real window; a test setting when headless).
std::string SystemLanguageName();
// English name of the language of the host's locale: LC_ALL, then LC_MESSAGES, then LANG.
// "C", "POSIX" and an empty locale are English.
std::string HostLanguageName();
// English name of the language of a locale name such as "ja_JP.UTF-8" or "pt-BR". A language
// the kit does not know is returned as its code.
std::string LanguageNameFromLocale(const std::string& locale);

// Colour depth of the display, as the current backend reports it.
int DisplayColorDepth();
// The colour depth the kit reports for a display format: 16 for 15- and 16-bit formats, 24 only
// for packed 3-byte formats, 32 for everything else (32-bit formats whose alpha byte is unused are
// reported as 24 bits by some systems, which would wrongly force full screen).
int ColorDepthFromFormat(int bits_per_pixel, int bytes_per_pixel);

// Memory in bytes, -1 when unknown.
int64_t AvailablePhysicalMemory();  // what can be used without swapping
int64_t FreePhysicalMemory();       // not used at all
int64_t TotalPhysicalMemory();
int64_t ProcessResidentMemory();  // this process's working set

// Bytes available to this program on the file system holding `path` (any case, "\" or "/");
// -1 when it cannot be asked.
int64_t FreeDiskBytes(const std::string& path);

}  // namespace kit
