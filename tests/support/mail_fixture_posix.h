#pragma once

// Mail directory helpers that only POSIX systems have: links and FIFOs.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/fixture_posix.h"
#include "support/mail_fixture.h"

namespace korvel::test {

// A symbolic link that leads back to itself through a second link, `via`,
// beside it.
MakeEntry LinkLoopThrough(const std::string& via);

// Frees a reader blocked on the FIFO at `path` should one still wait there
// after a generous while, so that an operation that blocks on it fails the
// test instead of hanging it. Harmless on any other entry: Stop() reports
// only an operation still waiting after that while.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    // Returns true when it had to free a blocked reader.
    bool Stop();

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace korvel::test
