#pragma once

// A seam in writing files: while a WriteFault lives, write(2) calls on
// regular files are counted, and the `failAt`-th of them (counting from 1)
// fails with `err` without writing anything. Calls on pipes, terminals and
// sockets pass untouched, so the test's own output is never counted.
//
// The program carries nothing for it: linking this into a test executable
// puts a write(2) of its own in front of the C library's.

namespace korvel::test {

class WriteFault {
public:
    WriteFault(int failAt, int err);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // The writes to regular files counted so far.
    int Calls() const;
};

}  // namespace korvel::test
