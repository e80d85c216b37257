/*
 * Turns caller paths into the absolute "/"-separated form the file layer works with, and matches
 * names against wildcard patterns. AbsolutePath puts CurrentFolder in front of relative paths. It
 * then uses SplitPath to drop "." and empty parts and lets each ".." remove the part before it.
 * ParentPath and LastPathPart cut such paths apart. MatchWildcard compares with ASCII case folded
 * and steps over whole UTF-8 sequences for "?" and "*".
 */
#include "kit/files/path.h"

#include "kit/files/host_files.h"

namespace kit {

std::string ToSlashes(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::vector<std::string> SplitPath(const std::string& absolute) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos) j = absolute.size();
        // Empty parts are skipped, so "/a//b/" splits into {"a", "b"}.
        if (j > i) parts.push_back(absolute.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

namespace {

// Whether `path` is already as AbsolutePath gives it: "/" alone, or "/" before each of parts none
// of which is empty, "." or "..", with no backslash anywhere.
bool IsPlainAbsolute(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    if (path.find('\\') != std::string::npos) return false;
    size_t start = 1;
    for (;;) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - start;
        // An empty part comes from "//" or a trailing "/".
        if (length == 0) return false;
        if (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.')))
            return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
    // Most paths handed in are absolute already: they need no copy into parts and back.
    if (IsPlainAbsolute(path)) return path;
    std::string p = ToSlashes(path);
    if (p.empty() || p[0] != '/') {
        std::string base = CurrentFolder();
        if (base.empty() || base.back() != '/') base += '/';
        p = base + p;
    }
    std::vector<std::string> kept;
    for (const std::string& part : SplitPath(p)) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." at the root stays there: "/../a" gives "/a".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string& part : kept) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string ParentPath(const std::string& absolute) {
    size_t slash = absolute.find_last_of('/');
    // With no slash the parent is "."; "/a" gives "/".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return absolute.substr(0, slash);
}

std::string LastPathPart(const std::string& path) {
    std::string p = ToSlashes(path);
    size_t slash = p.find_last_of('/');
    // Backslashes count as separators here; "a\b" gives "b", and a trailing slash gives "".
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FoldCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Only ASCII letters fold; bytes of multi-byte UTF-8 sequences are all 0x80 or above and
        // pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

// Length of the UTF-8 sequence starting at `c` (1 for stray continuation bytes).
size_t Utf8Length(unsigned char c) {
    // Lead bytes 0xF8 to 0xFF and continuation bytes 0x80 to 0xBF both count as length 1.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

size_t StepUtf8(const std::string& text, size_t i) {
    size_t next = i + Utf8Length(static_cast<unsigned char>(text[i]));
    // A sequence cut short by the end of the text stops at the end.
    return next > text.size() ? text.size() : next;
}

}  // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name) {
    // "*.*" matches every name, even one without a dot.
    if (pattern == "*.*") return true;
    const std::string pat = FoldCase(pattern);
    const std::string text = FoldCase(name);
    // Greedy match with one backtrack point at the last "*": linear in practice, never
    // exponential.
    size_t p = 0, n = 0;
    size_t star = std::string::npos, mark = 0;
    while (n < text.size()) {
        if (p < pat.size() && pat[p] == '?') {
            n = StepUtf8(text, n);
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pat.size() && pat[p] == text[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // Backtrack: the last "*" takes one more character and matching resumes after it. For
            // "*b" against "ab", 'b' fails on 'a', the star takes "a", and then 'b' matches 'b'.
            p = star + 1;
            mark = StepUtf8(text, mark);
            n = mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

}  // namespace kit
