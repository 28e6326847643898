#pragma once

// The scan and the settings commands' test: the cases of every system in
// TestMailDirectory, each system's own cases in a class derived from it
// (tst_mail_directory_posix.cpp, tst_mail_directory_windows.cpp), and what
// each system adds to the shared cases.

#include <QObject>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "support/doubles.h"
#include "support/fixture.h"

class TestMailDirectory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanSortsRowsByNumber();
    void scanListsEveryMatchingEntry();
    void scanStopsAtUnreadableEntry_data();
    void scanStopsAtUnreadableEntry();
    void scanOfMissingDirectoryListsPreviousOne();
    void scanOfEmptyPathListsStartDirectory();
    void equalNumbersKeepListingOrder();
    void rowsTakeTheOrderOfTheirKeys_data();
    void rowsTakeTheOrderOfTheirKeys();
    void scansTheSampleMailDirectory();
    void numberOrderIsCaseSensitiveAndAscending();
    void orderedWeightsCompareAsTheirValues();

    void firstRunWritesDefaultSettings();
    void startupReadsFirstLineAndScans_data();
    void startupReadsFirstLineAndScans();
    void startupScanErrorWritesNothing();
    void startupLeavesUnreadableSettingsAlone_data();
    void startupLeavesUnreadableSettingsAlone();
    void saveWritesPathInStartDirectory();
    void saveWithEmptyPathFails();
    void loadStaysInStartDirectory_data();
    void loadStaysInStartDirectory();
    void loadWithoutSettingsFile();

protected:
    // The directory `relative` ('/' between its parts) below the test's
    // directory, made, as the system writes its path.
    std::string Make(const std::string& relative) {
        std::string path = Native(root_ + "/" + relative);
        korvel::test::MakeDirectory(path);
        return path;
    }

    // `path` with the system's own separator.
    static std::string Native(std::string path) {
        const char separator = korvel::JoinPath("a", "b")[1];
        std::replace(path.begin(), path.end(), '/', separator);
        return path;
    }

    // The directory the commands of `md` now take an empty path against, as
    // the program shows it: a scan of an empty path lists it and puts its
    // path into the path box.
    std::string ScanOfEmptyPath(korvel::MailDirectory& md) {
        path_.SetText("");
        md.ScanMailDirectory();
        return path_.Text();
    }

    std::unique_ptr<QTemporaryDir> tmp_;
    std::string root_;
    korvel::test::MemoryPathText path_;
    korvel::test::MemoryMessageList list_;
};

namespace korvel::test {

inline QByteArrayList Numbers(const MemoryMessageList& list) {
    QByteArrayList numbers;
    for (const auto& row : list.rows) numbers << Q(row.Number);
    return numbers;
}

// Makes a message from "Own" in `mail`, named as only this system names
// files, whose number sorts after every digit and every ASCII letter;
// returns its file name and its number.
std::pair<QByteArray, QByteArray> MakeMessageOfThisSystem(const std::string& mail);

// Paths of this system that lead to no directory, besides a missing one and
// a file ({root}: the test's directory).
std::vector<std::string> PathsLeadingNowhere(const std::string& root);

// Compares two texts as the user's locale orders them: below, at or above
// zero.
int CompareAsTheUserLocale(const std::wstring& a, const std::wstring& b);

// Rows of scanStopsAtUnreadableEntry: "make", "code", "text".
void AddPlatformUnreadableRows();
// Rows of startupLeavesUnreadableSettingsAlone: "settings", "dropRights",
// "error".
void AddPlatformSettingsRows();

// A directory name beyond ASCII, as this system spells it.
std::string NameBeyondAscii();

}  // namespace korvel::test
