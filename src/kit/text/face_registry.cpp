/*
 * Finds font files for the face names a game asks for, many of them Windows names.
 * FaceRegistry::FindExact looks among private fonts registered from files, then among installed
 * families through fontconfig, then among the families of the substitution table. Resolve adds a
 * default list and, last of all, the sans-serif face that covers 'A'. Installed and per-character
 * lookups are cached in the registry, misses included, and file contents are shared through
 * FontFileBytes, which maps a file or reads it whole. fontconfig's configuration is built once per
 * process on first use, which PrepareFontConfig and ReadFontConfigAhead can trigger early.
 */
#include "kit/text/face_registry.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "kit/system/background_priority.h"
#include "kit/system/code_page.h"
#include "kit/system/notice.h"

namespace kit {

namespace {

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool SameFamily(const std::string& a, const std::string& b) {
    // An empty first name never matches, so an empty request cannot match an empty family. Only
    // ASCII letters are folded, so full-width or CJK names must match byte for byte.
    return !a.empty() && AsciiLower(a) == AsciiLower(b);
}

// One row of the table: a Windows face name and the installed families to try for it, in order of
// preference.
struct Substitution {
    const char* windows_face;
    std::vector<std::string> families;
};

// Japanese monospaced and proportional Gothic and Mincho, then the Western faces. Faces that
// Debian does not ship in a similar design map onto the nearest generic family.
const std::vector<std::string> kGothic = {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP",
                                          "TakaoGothic"};
// FindExact tries each list front to back, so the first installed family wins. Several lists end
// with a family from another list, which is tried only when all before it are missing.
const std::vector<std::string> kPGothic = {"IPAPGothic", "VL PGothic", "Noto Sans CJK JP",
                                           "TakaoPGothic", "IPAGothic"};
const std::vector<std::string> kMincho = {"IPAMincho", "Noto Serif CJK JP", "TakaoMincho",
                                          "IPAGothic"};
const std::vector<std::string> kPMincho = {"IPAPMincho", "Noto Serif CJK JP", "TakaoPMincho",
                                           "IPAMincho", "IPAPGothic"};
const std::vector<std::string> kSans = {"DejaVu Sans", "Liberation Sans", "Noto Sans"};
const std::vector<std::string> kSerif = {"DejaVu Serif", "Liberation Serif", "Noto Serif"};
const std::vector<std::string> kMono = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"};
const std::vector<std::string> kKorean = {"Noto Sans CJK KR", "NanumGothic", "UnDotum",
                                          "Baekmuk Gulim"};
const std::vector<std::string> kKoreanSerif = {"Noto Serif CJK KR", "NanumMyeongjo", "UnBatang",
                                               "Baekmuk Batang"};
const std::vector<std::string> kTraditional = {"Noto Sans CJK TC", "AR PL UMing TW",
                                               "WenQuanYi Zen Hei"};
const std::vector<std::string> kSimplified = {"Noto Sans CJK SC", "WenQuanYi Zen Hei",
                                              "AR PL UMing CN"};
const std::vector<std::string> kSimplifiedSerif = {"Noto Serif CJK SC", "AR PL UMing CN",
                                                   "WenQuanYi Zen Hei"};

// Lookup is a linear scan in row order using SameFamily, so "ms gothic" finds the "MS Gothic" row.
// The table is built on the first call and never changes.
const std::vector<Substitution>& SubstitutionTable() {
    static const std::vector<Substitution> table = {
        {"MS Gothic", kGothic},
        {"ＭＳ ゴシック", kGothic},
        {"MS UI Gothic", kPGothic},
        {"MS PGothic", kPGothic},
        {"ＭＳ Ｐゴシック", kPGothic},
        {"Meiryo", kPGothic},
        {"メイリオ", kPGothic},
        {"Meiryo UI", kPGothic},
        {"Yu Gothic", kPGothic},
        {"Yu Gothic UI", kPGothic},
        {"Yu Gothic Medium", kPGothic},
        {"游ゴシック", kPGothic},
        {"BIZ UDGothic", kGothic},
        {"BIZ UDPGothic", kPGothic},
        {"MS Mincho", kMincho},
        {"ＭＳ 明朝", kMincho},
        {"MS PMincho", kPMincho},
        {"ＭＳ Ｐ明朝", kPMincho},
        {"Yu Mincho", kPMincho},
        {"游明朝", kPMincho},
        {"BIZ UDMincho", kMincho},
        {"Tahoma", kSans},
        {"Arial", kSans},
        {"Segoe UI", kSans},
        {"Verdana", kSans},
        {"Calibri", kSans},
        {"Microsoft Sans Serif", kSans},
        {"MS Sans Serif", kSans},
        {"System", kSans},
        {"Times New Roman", kSerif},
        {"MS Serif", kSerif},
        {"Georgia", kSerif},
        {"Courier New", kMono},
        {"Consolas", kMono},
        {"Terminal", kMono},
        {"Malgun Gothic", kKorean},
        {"Gulim", kKorean},
        {"Dotum", kKorean},
        {"Batang", kKoreanSerif},
        {"Microsoft JhengHei", kTraditional},
        {"微軟正黑體", kTraditional},
        {"PMingLiu", kTraditional},
        {"新細明體", kTraditional},
        {"MingLiU", kTraditional},
        {"Microsoft YaHei", kSimplified},
        {"黑体", kSimplified},
        {"SimHei", kSimplified},
        {"KaiTi", kSimplifiedSerif},
        {"楷体", kSimplifiedSerif},
        {"SimSun", kSimplifiedSerif},
        {"宋体", kSimplifiedSerif},
        {"SimSun-ExtB", kSimplifiedSerif},
        {"中易宋体", kSimplifiedSerif},
        {"NSimSun", kSimplifiedSerif},
    };
    return table;
}

// Decodes one entry of a name table: the Windows and Unicode platforms store UTF-16BE; the
// Macintosh Roman entries are kept when they are plain ASCII.
std::optional<std::string> DecodeName(const FT_SfntName& name) {
    if (name.platform_id == TT_PLATFORM_MICROSOFT ||
        name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        std::u16string wide;
        // Bytes are taken in big-endian pairs, so 0x00 0x41 gives U+0041; an odd trailing byte is
        // dropped.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
            wide.push_back(static_cast<char16_t>((name.string[i] << 8) | name.string[i + 1]));
        return Utf16ToUtf8(wide);
    }
    if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        std::string text(reinterpret_cast<const char*>(name.string), name.string_len);
        // ASCII is the same in Mac Roman and UTF-8, so only entries with no byte at or above 0x80
        // can be returned unchanged.
        if (std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return text;
    }
    return std::nullopt;
}

FcConfig* FontConfig() {
    // fontconfig keeps its own process-wide state; it is built once and read afterwards.
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

}  // namespace

void PrepareFontConfig() {
    // Only builds fontconfig's configuration now, so that the first lookup does not pay for it.
    FontConfig();
}

void ReadFontConfigAhead(void (*read)()) {
    GiveWayToTheGameThread();
    try {
        // `read` runs on the calling thread; an out-of-memory failure becomes a notice and the
        // function returns normally.
        read();
    } catch (const std::bad_alloc&) {
        // An exception leaving the thread would abort the process.
        SayNotice(MakeNotice(NoticeKind::kFontConfigurationOutOfMemory));
    }
}

std::vector<std::string> SubstituteFamilies(const std::string& windows_face) {
    for (const Substitution& row : SubstitutionTable())
        if (SameFamily(row.windows_face, windows_face)) return row.families;
    return {};
}

const std::vector<std::string>& DefaultFamilies() {
    // FallbackFaces tries these in this order, so the Japanese faces come before DejaVu Sans.
    static const std::vector<std::string> families = {"IPAGothic", "IPAPGothic", "VL Gothic",
                                                      "Noto Sans CJK JP", "DejaVu Sans"};
    return families;
}

std::vector<std::vector<std::string>> ReadFamilyNames(const std::vector<uint8_t>& bytes) {
    return ReadFamilyNames(bytes.data(), bytes.size());
}

std::vector<std::vector<std::string>> ReadFamilyNames(const uint8_t* data, size_t size) {
    std::vector<std::vector<std::string>> result;
    FT_Library library = nullptr;
    // Each call makes its own FreeType library and releases it at the end, so the function keeps
    // no state. When the library cannot be made, the result is empty.
    if (FT_Init_FreeType(&library) != 0) return result;
    FT_Face face = nullptr;
    // Face index -1 only asks FreeType whether the data is a font and how many faces it holds;
    // that probe face is closed at once.
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), -1, &face) == 0) {
        const FT_Long count = face->num_faces;
        FT_Done_Face(face);
        // At most 64 faces are read; a face that fails to open is skipped and adds no entry.
        for (FT_Long index = 0; index < count && index < 64; ++index) {
            if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0)
                continue;
            std::vector<std::string> names;
            auto add = [&names](const std::string& name) {
                // Empty names and repeats are dropped, so a face whose family and full name are
                // both "IPAGothic" lists it once, with FreeType's family name first.
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            };
            if (face->family_name) add(face->family_name);
            const FT_UInt name_count = FT_Get_Sfnt_Name_Count(face);
            for (FT_UInt i = 0; i < name_count; ++i) {
                FT_SfntName name;
                if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
                // Family, full name and typographic family: games name any of them.
                if (name.name_id != TT_NAME_ID_FONT_FAMILY &&
                    name.name_id != TT_NAME_ID_FULL_NAME &&
                    name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
                    continue;
                if (auto decoded = DecodeName(name)) add(*decoded);
            }
            // Each face that opened adds one entry, even when it yielded no names.
            result.push_back(std::move(names));
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    return result;
}

FaceRegistry::FaceRegistry() = default;
FaceRegistry::~FaceRegistry() = default;

bool FaceRegistry::RegisterPrivateFont(const std::string& path) {
    std::shared_ptr<const FontFileBytes> bytes = FileBytes(path);
    if (!bytes) return false;
    std::vector<std::vector<std::string>> faces = ReadFamilyNames(bytes->data(), bytes->size());
    // A file with no readable face is dropped from the byte cache too, so nothing is kept for it.
    if (faces.empty()) {
        file_bytes_.erase(path);
        return false;
    }
    // Earlier entries for the same path are removed first, so registering a file twice leaves one
    // set of its faces.
    RemovePrivateFont(path);
    for (size_t index = 0; index < faces.size(); ++index)
        private_faces_.push_back({{path, static_cast<int>(index)}, std::move(faces[index])});
    // After any change to the private fonts, installed lookups start again with an empty cache.
    installed_cache_.clear();
    return true;
}

bool FaceRegistry::RemovePrivateFont(const std::string& path) {
    const size_t before = private_faces_.size();
    std::erase_if(private_faces_,
                  [&](const PrivateFace& face) { return face.source.path == path; });
    installed_cache_.clear();
    // True only when at least one face of that path had been registered.
    return private_faces_.size() != before;
}

std::vector<std::string> FaceRegistry::PrivateFamilies() const {
    std::vector<std::string> families;
    for (const PrivateFace& face : private_faces_)
        families.insert(families.end(), face.families.begin(), face.families.end());
    return families;
}

std::optional<FaceSource> FaceRegistry::FindPrivate(const std::string& face) const {
    for (const PrivateFace& candidate : private_faces_)
        for (const std::string& family : candidate.families)
            if (SameFamily(family, face)) return candidate.source;
    return std::nullopt;
}

std::optional<FaceSource> FaceRegistry::FindInstalled(const std::string& family) {
    auto cached = installed_cache_.find(family);
    // A cached miss is returned too, so an absent family asks fontconfig only once until the cache
    // is cleared.
    if (cached != installed_cache_.end()) return cached->second;
    std::optional<FaceSource> found;
    FcConfig* config = FontConfig();
    FcPattern* pattern = FcPatternCreate();
    if (config && pattern) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            // fontconfig always answers with something; only a face of that very family counts.
            bool same = false;
            FcChar8* name = nullptr;
            // A matched font may carry several family names; any of them equal to the request,
            // ignoring ASCII case, counts.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (SameFamily(reinterpret_cast<const char*>(name), family)) same = true;
            FcChar8* file = nullptr;
            int index = 0;
            if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                // FC_INDEX picks the face inside a collection file; when it is absent the index
                // stays 0.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                found = FaceSource{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(match);
        }
    }
    if (pattern) FcPatternDestroy(pattern);
    // The result, found or not, is remembered under the exact spelling requested.
    installed_cache_[family] = found;
    return found;
}

std::optional<FaceSource> FaceRegistry::FindExact(const std::string& face) {
    if (face.empty()) return std::nullopt;
    // Private fonts come first, so a registered file overrides an installed face of the same name.
    // Next comes the requested name itself, then its substitutes: "MS Gothic" tries IPAGothic,
    // then VL Gothic, and so on.
    if (auto found = FindPrivate(face)) return found;
    if (auto found = FindInstalled(face)) return found;
    for (const std::string& family : SubstituteFamilies(face))
        if (auto found = FindInstalled(family)) return found;
    return std::nullopt;
}

bool FaceRegistry::IsFaceInstalled(const std::string& face) {
    return FindExact(face).has_value();
}

std::optional<FaceSource> FaceRegistry::Resolve(const std::string& face) {
    if (auto found = FindExact(face)) return found;
    const std::vector<FaceSource>& fallbacks = FallbackFaces();
    // Only the first default face stands in for an unknown name.
    if (!fallbacks.empty()) return fallbacks.front();
    // No face of the default list: whatever fontconfig gives for a plain sans-serif.
    return FaceForCharacter(U'A');
}

const std::vector<FaceSource>& FaceRegistry::FallbackFaces() {
    // Built once on first use and kept; registering private fonts does not rebuild it.
    if (!fallback_faces_) {
        fallback_faces_.emplace();
        for (const std::string& family : DefaultFamilies())
            if (auto found = FindInstalled(family)) {
                // Two default families can resolve to the same file and index, and that face is
                // listed once.
                if (std::find(fallback_faces_->begin(), fallback_faces_->end(), *found) ==
                    fallback_faces_->end())
                    fallback_faces_->push_back(*found);
            }
    }
    return *fallback_faces_;
}

std::optional<FaceSource> FaceRegistry::FaceForCharacter(char32_t code_point) {
    auto cached = character_cache_.find(code_point);
    if (cached != character_cache_.end()) return cached->second;
    std::optional<FaceSource> found;
    FcConfig* config = FontConfig();
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (config && pattern && wanted) {
        FcCharSetAddChar(wanted, code_point);
        // Sans-serif plus the wanted character ranks the fonts, and FcFontSort with trimming off
        // returns all of them, nearest first.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        if (set) {
            for (int i = 0; i < set->nfont && !found; ++i) {
                FcCharSet* chars = nullptr;
                FcChar8* file = nullptr;
                int index = 0;
                // The sort only ranks fonts, so each font's own character set is checked, and the
                // first that really covers the code point is taken.
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                    !FcCharSetHasChar(chars, code_point))
                    continue;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                found = FaceSource{reinterpret_cast<const char*>(file), index};
            }
            FcFontSetDestroy(set);
        }
    }
    if (wanted) FcCharSetDestroy(wanted);
    if (pattern) FcPatternDestroy(pattern);
    // Misses are cached per code point as well.
    character_cache_[code_point] = found;
    return found;
}

std::shared_ptr<const FontFileBytes> FaceRegistry::FileBytes(const std::string& path) {
    auto cached = file_bytes_.find(path);
    if (cached != file_bytes_.end()) return cached->second;
    std::shared_ptr<const FontFileBytes> bytes = FontFileBytes::Open(path);
    // A failed open is not cached, so a later call tries the file again.
    if (!bytes) return nullptr;
    file_bytes_[path] = bytes;
    return bytes;
}

std::shared_ptr<const FontFileBytes> FontFileBytes::Open(const std::string& path) {
    std::shared_ptr<FontFileBytes> bytes(new FontFileBytes());
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Only a regular, non-empty file is accepted; mmap of zero bytes would fail anyway.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
        // The mapping stays valid after the descriptor is closed, so no file handle is held.
        close(fd);
        bytes->data_ = static_cast<const uint8_t*>(mapped);
        bytes->size_ = size;
        bytes->mapped_ = true;
        return bytes;
    }
    // Where mapping fails, the whole file is read into read_. A read error, or an early end before
    // size bytes, gives nullptr.
    bytes->read_.resize(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, bytes->read_.data() + done, size - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    if (done != size) return nullptr;
    bytes->data_ = bytes->read_.data();
    bytes->size_ = size;
    return bytes;
}

FontFileBytes::~FontFileBytes() {
    // Only a mapping is unmapped; read_ frees itself.
    if (mapped_) munmap(const_cast<uint8_t*>(data_), size_);
}

}  // namespace kit
