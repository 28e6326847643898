#pragma once

// The file layer's test: the cases of every system in TestFileSystem, each
// system's own cases in a class derived from it (tst_file_system_posix.cpp,
// tst_file_system_windows.cpp), and the rows each system adds to the shared
// tables.

#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorTexts_data();
    void errorTexts();

    void readsLines_data();
    void readsLines();
    void keepLimitsHeldBytesButConsumesLine();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();

    void resolvesNamesIgnoringCase_data();
    void resolvesNamesIgnoringCase();
    void enumeratesMessageEntries();
    void enumerationOfMissingDirectoryIsEmpty();

    void entersDirectoriesAsTheWorkingDirectory();
    void entersThePathsOfThisSystem_data();
    void entersThePathsOfThisSystem();

    void writesAtomically();
    void replacesFileFoundIgnoringCase();
    void writesAFileInPieces();
    void refusesToReplaceWhatIsNotAFile_data();
    void refusesToReplaceWhatIsNotAFile();

    void deletesOnlyFilesInDirectory_data();
    void deletesOnlyFilesInDirectory();

    void readsWholeFile();

protected:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string dir_;
};

namespace korvel::test {

// Rows of refusesWhatIsNotARegularFile: "make", "name", "code".
void AddPlatformUnreadableRows();
// Rows of resolvesNamesIgnoringCase: "onDisk", "asked", "found".
void AddPlatformNameRows();
// Makes entries of this system's own kinds in `dir` for
// enumeratesMessageEntries; returns their names and whether a listing
// reports each as a regular file.
std::vector<std::pair<std::string, bool>> MakePlatformMessageEntries(const std::string& dir);
// Rows of entersThePathsOfThisSystem: "typed", "entered".
void AddPlatformPathRows();
// Rows of refusesToReplaceWhatIsNotAFile: "make", "code".
void AddPlatformUnwritableRows();
// Rows of deletesOnlyFilesInDirectory: "name", "make", "code", "gone".
void AddPlatformDeleteRows();

}  // namespace korvel::test
