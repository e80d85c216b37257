#include "kit/system/say_without_memory.h"

#include <unistd.h>

namespace kit {

void SayWithoutMemory(std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        // Nothing else can be said when standard error refuses it.
        if (written <= 0) return;
        line.remove_prefix(size_t(written));
    }
}

}  // namespace kit
