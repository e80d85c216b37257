#pragma once

// Where the faces that games name come from. A game names Windows faces ("MS Gothic",
// "Meiryo", "Tahoma", ...) or faces it ships itself. A name is looked up, in this order:
//   1. the game's private font files registered for this process (every family name that the
//      file's name table gives, in any language, matched without regard to ASCII case);
//   2. the faces installed on the system (fontconfig), by exact family name;
//   3. a table from the Windows faces to installed faces of similar design.
// A face found by none of them is "not installed"; fonts asked of it still draw, in the
// default face (a Japanese face from Debian's font packages), so no text disappears.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// One face of a font file: the file and the face's index inside it (collections hold several).
struct FaceSource {
    std::string path;
    int index = 0;
    bool operator==(const FaceSource&) const = default;
    bool operator<(const FaceSource& other) const {
        return path != other.path ? path < other.path : index < other.index;
    }
};

// Reads the system's font configuration and its list of installed fonts, which the first font
// lookup needs. It takes a while, so the player calls this at start-up on a thread of its own
// that gives way to the game's; a lookup made meanwhile waits for it. Safe from any thread.
void PrepareFontConfig();

// The body of that thread: it gives way to the game's thread, then reads the configuration by
// `read` (PrepareFontConfig; a stand-in in tests). Memory that runs out in the read gives it up,
// said on standard error; it is read again when the first font is made, on the game's thread,
// whose lack of memory ends the game with its message.
void ReadFontConfigAhead(void (*read)() = PrepareFontConfig);

// The installed families the Windows faces are drawn with, best first.
std::vector<std::string> SubstituteFamilies(const std::string& windows_face);
// Families tried, in order, for a character that the chosen face lacks, and for a face that
// is not installed.
const std::vector<std::string>& DefaultFamilies();

// The bytes of a font file. Font files run to megabytes, of which a game touches a few glyphs:
// the file is mapped into memory read-only, so only the pages FreeType reads are loaded (read
// whole into memory where it cannot be mapped).
class FontFileBytes {
  public:
    // Nothing when the file cannot be read or is empty.
    static std::shared_ptr<const FontFileBytes> Open(const std::string& path);
    ~FontFileBytes();
    FontFileBytes(const FontFileBytes&) = delete;
    FontFileBytes& operator=(const FontFileBytes&) = delete;

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    FontFileBytes() = default;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> read_;
};

class FaceRegistry {
  public:
    FaceRegistry();
    ~FaceRegistry();
    FaceRegistry(const FaceRegistry&) = delete;
    FaceRegistry& operator=(const FaceRegistry&) = delete;

    // Registers every face of a font file (TrueType, OpenType, collections, Windows .fnt) for
    // this process only. False when the file cannot be read or holds no face.
    bool RegisterPrivateFont(const std::string& path);
    // Forgets a registered file; false when it was not registered.
    bool RemovePrivateFont(const std::string& path);
    // Family names of the registered faces (for tests and diagnostics).
    std::vector<std::string> PrivateFamilies() const;

    bool IsFaceInstalled(const std::string& face);
    // The face a font of `face` is drawn with: the face itself when installed, else the default
    // face. Empty only when the system has no usable font at all.
    std::optional<FaceSource> Resolve(const std::string& face);
    // The faces of DefaultFamilies() that are installed, in order.
    const std::vector<FaceSource>& FallbackFaces();
    // Some installed face that has a glyph for `code_point`, if any (asked of fontconfig once
    // per character and remembered).
    std::optional<FaceSource> FaceForCharacter(char32_t code_point);

    // The bytes of a font file, mapped once and shared by every font made from it.
    std::shared_ptr<const FontFileBytes> FileBytes(const std::string& path);

  private:
    struct PrivateFace {
        FaceSource source;
        std::vector<std::string> families;
    };
    std::optional<FaceSource> FindPrivate(const std::string& face) const;
    std::optional<FaceSource> FindInstalled(const std::string& family);
    std::optional<FaceSource> FindExact(const std::string& face);

    std::vector<PrivateFace> private_faces_;
    std::map<std::string, std::optional<FaceSource>> installed_cache_;
    std::map<char32_t, std::optional<FaceSource>> character_cache_;
    std::optional<std::vector<FaceSource>> fallback_faces_;
    std::map<std::string, std::shared_ptr<const FontFileBytes>> file_bytes_;
};

// Family names of a font file's faces as its name table gives them, decoded to UTF-8 (for
// registration, and for tests).
std::vector<std::vector<std::string>> ReadFamilyNames(const uint8_t* data, size_t size);
std::vector<std::vector<std::string>> ReadFamilyNames(const std::vector<uint8_t>& bytes);

}  // namespace kit
