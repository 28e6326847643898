#pragma once

// The scan against hostile mail directories: the cases of every system in
// HostileScanTest, each system's own in a class derived from it
// (hostile_scan_test_posix.cpp, hostile_scan_test_windows.cpp), and what
// the cases share.

#include <QMetaType>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "mailstore/message_summary.h"
#include "support/mail_fixture.h"

class HostileScanTest : public QObject {
    Q_OBJECT

private slots:
    // A message name that is not a regular file stops the scan with an I/O
    // error at once: nothing waits on a FIFO, follows a loop or reads a
    // device, and the rows read before it stay.
    void specialEntryStopsScan_data();
    void specialEntryStopsScan();

    // Contents and names that are no proper message still give a row: the
    // fields that exist, cut to 50 characters, the number from the name as
    // its bytes stand.
    void oddMessage_data();
    void oddMessage();
};

namespace korvel::test {

inline constexpr char kBadName[] = "0009.msg";
// The messages written before the bad entry: 0001.msg to 0006.msg.
inline constexpr int kGoodMessages = 6;

std::string Sender(int i);

// The rows a scan that stops at `badName` leaves: the good messages listed
// before it, in number order, then one empty row.
std::vector<TMessageSummary> RowsBefore(const std::vector<std::string>& listed,
                                        const std::string& badName);

struct ScanResult {
    std::vector<TMessageSummary> rows;
    std::string pathText;
    std::string error;  // empty when the scan completed
    // The scanned directory stayed the current one: a second scan, of an
    // empty path, listed it again.
    bool stayedCurrent = false;
};

// Scans `directory`, starting from an empty start directory of its own,
// then scans an empty path, after `betweenScans` when given.
ScanResult Scan(const std::string& directory, const std::function<void()>& betweenScans = {});

// Checks a scan that must stop at `badName` with `error`.
void CheckStoppedAt(const MailFixture& mail, const std::vector<std::string>& listed,
                    const ScanResult& result, const std::string& error,
                    const std::string& badName = kBadName);

// 0001.msg to `count`.msg (at most 9999), each with its own sender, in the
// layout RowsBefore expects.
void WriteNumberedMessages(const MailFixture& mail, int count);

// Rows of specialEntryStopsScan: "make", "error".
void AddPlatformSpecialEntryRows();
// Rows of oddMessage: "name", "write", "from", "subject", "date".
void AddPlatformOddMessageRows();

// Watches the entry at `path`, should it be a FIFO, and frees a reader
// blocked on it after a generous while. The call it returns stops watching
// and tells whether a reader had to be freed.
std::function<bool()> WatchForBlockedReader(const std::string& path);

}  // namespace korvel::test

Q_DECLARE_METATYPE(std::string)
