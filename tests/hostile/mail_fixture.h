#pragma once

#include <string>
#include <vector>

namespace korvel::hostile {

// A temporary mail directory, removed with everything in it afterwards.
// Names and contents are raw bytes.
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

// A message in the game client's layout.
std::string MessageText(const std::string& from, const std::string& subject,
                        const std::string& body = "Hello.\r\n");

// Entry names of `directory` that end in ".msg" (any case), in the order the
// file system lists them.
std::vector<std::string> ListedMessageNames(const std::string& directory);

}  // namespace korvel::hostile
