#include "kit/system/thread_start.h"

#include <cstdio>

namespace kit {

void ReportNoThread(const char* instead) {
    std::fprintf(stderr, "pelta: no thread could be made; %s\n", instead);
}

}  // namespace kit
