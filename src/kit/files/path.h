#pragma once

// Path text helpers. Game data write paths with "\" or "/" in any mix; inside the kit every path
// uses "/" only.

#include <string>
#include <vector>

namespace kit {

// Every "\" becomes "/".
std::string ToSlashes(const std::string& path);

// Absolute form of a path: separators turned to "/", a relative path put below the current
// folder, "." parts and doubled separators dropped, ".." taking away the part before it (never
// above the root). No trailing "/" except for the root itself.
std::string AbsolutePath(const std::string& path);

// The parts of an absolute path between its separators ("/a/b" -> {"a", "b"}).
std::vector<std::string> SplitPath(const std::string& absolute);

// Folder part of a path without its trailing separator ("/a/b.txt" -> "/a"; "/a" -> "/").
std::string ParentPath(const std::string& absolute);
// Last part of a path ("/a/b.txt" -> "b.txt").
std::string LastPathPart(const std::string& path);

// ASCII-only lower-casing: how the kit compares names without regard to case.
std::string FoldCase(const std::string& text);

// Matches a name against a wildcard pattern without regard to case: "*" matches any run of
// characters, "?" exactly one (UTF-8) character; "*.*" matches every name.
bool MatchWildcard(const std::string& pattern, const std::string& name);

}  // namespace kit
