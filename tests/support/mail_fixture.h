#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"

namespace korvel::test {

// A temporary mail directory, removed with everything in it afterwards.
// Names and contents are raw bytes: made and removed by the C library, so
// names that are not valid UTF-8 come and go like any other.
class MailFixture {
public:
    MailFixture();
    ~MailFixture();
    MailFixture(const MailFixture&) = delete;
    MailFixture& operator=(const MailFixture&) = delete;
    bool IsValid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const;
    // A file of `size` bytes that starts with `head`; the rest is a hole
    // (reads as NUL bytes) and takes no room on disk.
    void WriteSparse(const std::string& name, const std::string& head, long long size) const;

private:
    std::string path_;
};

// Entry names of `directory` that end in ".msg" (any case), in the order the
// file system lists them.
std::vector<std::string> ListedMessageNames(const std::string& directory);

// Writes a message file `name` into a mail directory: what a table's row
// puts where the test looks.
using WriteMessage = std::function<void(const MailFixture& mail, const std::string& name)>;

// A message file holding `bytes`.
inline WriteMessage Writes(std::string bytes) {
    return [bytes](const MailFixture& mail, const std::string& name) { mail.Write(name, bytes); };
}

// A directory holding a message of its own, under a message's name.
bool MakeDirectoryWithAMessage(const std::string& path);

// A symbolic link that leads back to itself through a second link, `via`,
// beside it.
MakeEntry LinkLoopThrough(std::string via);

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

Q_DECLARE_METATYPE(korvel::test::WriteMessage)
