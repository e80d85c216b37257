#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace test_support {

// Ends the test program, saying what hung, unless dismissed within `seconds`: a hang fails the
// test at once instead of at CTest's timeout. Give it a bound far past what the work it guards
// takes, so a busy machine never trips it.
class Watchdog {
  public:
    Watchdog(int seconds, const char* what)
        : thread_([this, seconds, what] {
              std::unique_lock<std::mutex> hold(lock_);
              if (!done_changed_.wait_for(hold, std::chrono::seconds(seconds),
                                          [this] { return done_; })) {
                  // On the standard output, with the test's own report: the test may have
                  // taken standard error for what it checks.
                  std::printf("%s did not end within %d s\n", what, seconds);
                  std::fflush(stdout);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex lock_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace test_support
