#pragma once

// The names in a folder, read with the system's own calls. The C++ library's directory iterator
// ends the process when memory runs out while it steps to the next entry (its step cannot pass
// the failure on); here the lack reaches the caller as std::bad_alloc, which the game's start
// and frames end the game with, like any other.

#include <optional>
#include <string>
#include <vector>

namespace kit {

// The names of the entries of `folder` ("." and ".." left out), in the order the system gives
// them; nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> ReadFolderNames(const std::string& folder);

}  // namespace kit
