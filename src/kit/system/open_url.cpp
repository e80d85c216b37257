#include "kit/system/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>
#include <vector>

extern char** environ;

namespace kit {

namespace {

bool HasWebScheme(const std::string& url) {
    std::string scheme = url.substr(0, url.find("://") + 3);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http://" || scheme == "https://") && url.size() > scheme.size();
}

}  // namespace

bool OpenUrlWithDesktop(const std::string& url) {
    if (!HasWebScheme(url)) return false;
    std::string program = "xdg-open";
    std::string argument = url;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // The opener usually returns at once; reaping it off the game thread keeps no zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace kit
