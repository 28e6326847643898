#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mailstore/file_system.h"
#include "support/fixture.h"

namespace korvel::test {

// A temporary mail directory, removed with everything in it afterwards.
// Names and contents are raw bytes (UTF-8 names on Windows): made and
// removed by the system's own calls, so on POSIX systems names that are
// not valid UTF-8 come and go like any other.
class MailFixture {
public:
    MailFixture();
    ~MailFixture();
    MailFixture(const MailFixture&) = delete;
    MailFixture& operator=(const MailFixture&) = delete;
    bool IsValid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return JoinPath(path_, name); }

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
inline WriteMessage Writes(const std::string& bytes) {
    return [bytes](const MailFixture& mail, const std::string& name) { mail.Write(name, bytes); };
}

// A directory holding a message of its own, under a message's name.
bool MakeDirectoryWithAMessage(const std::string& path);

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::WriteMessage)
