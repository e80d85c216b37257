#pragma once

// While one lives, the system refuses every new thread of this process, as it does when memory
// or the process's share of threads has run out: the default stack of a new thread is made
// larger than any address space, so that no thread started without a stack size of its own can
// be mapped. Threads that run already are not touched.

#include <pthread.h>

#include <cstddef>

namespace test_support {

class NoNewThreads {
  public:
    NoNewThreads() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 47);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

  private:
    pthread_attr_t saved_;
};

}  // namespace test_support
