#pragma once

// The delete command's test: the cases of every system in
// TestDeleteMessage, each system's own cases in a class derived from it
// (tst_delete_message_posix.cpp, tst_delete_message_windows.cpp), and the
// rows each system adds to the shared tables.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

class TestDeleteMessage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void removesOnlyTheConfirmedFile_data();
    void removesOnlyTheConfirmedFile();
    void refusesAnythingElse_data();
    void refusesAnythingElse();
    void nothingListedNothingDeleted();
    void secondDeleteReportsFileNotFound();

protected:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string root_;  // holds the listed directory "mail" and things beside it
    std::string mail_;
};

namespace korvel::test {

// What a row does to the mail directory and the temporary root before the
// deletion.
using Prepare = std::function<void(const std::string& mail, const std::string& root)>;

// Every entry below `root` (names relative to it, directories marked with a
// trailing slash), sorted: the whole tree, so a removal anywhere shows.
QStringList Tree(const std::string& root, const QString& prefix = {});

// Deletes `fileName` from the directory a scan of `directory` listed and
// returns the error text, or an empty string when there was none.
QString DeleteError(const std::string& directory, const std::string& fileName);

// Rows of removesOnlyTheConfirmedFile: "fileName", "prepare", "gone".
void AddPlatformRemovalRows();
// Rows of refusesAnythingElse: "fileName", "prepare", "error", "dropRights".
void AddPlatformRefusalRows();

}  // namespace korvel::test
