#include "mail_directory.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "errors.h"
#include "file_system.h"

namespace korvel {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEmptyPathMessage[] = "Type the path that you would like saved";

// The settings file in `directory`, under whatever letter case it has there.
std::string SettingsPath(const std::string& directory) {
    const auto name = ResolveEntryName(directory, kSettingsFileName);
    return JoinPath(directory, name.value_or(kSettingsFileName));
}

std::string ReadSettingsLine(const std::string& directory) {
    TextReader reader(SettingsPath(directory));
    return reader.ReadLine();
}

// The rows read so far with their sort keys, put in list order by one stable
// sort. Sorting once gives the same order as re-sorting after every row:
// equal numbers keep the order in which they were listed either way.
class RowCollector {
public:
    explicit RowCollector(const NumberOrder& order) : order_(order) {}

    void Add(TMessageSummary summary) {
        keys_.push_back(order_.Key(summary.Number));
        rows_.push_back(std::move(summary));
    }

    std::vector<TMessageSummary> TakeSorted() {
        std::vector<std::size_t> index(rows_.size());
        std::iota(index.begin(), index.end(), std::size_t{0});
        std::stable_sort(index.begin(), index.end(),
                         [this](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
        std::vector<TMessageSummary> sorted;
        sorted.reserve(rows_.size());
        for (std::size_t i : index) sorted.push_back(std::move(rows_[i]));
        rows_.clear();
        keys_.clear();
        return sorted;
    }

private:
    const NumberOrder& order_;
    std::vector<std::string> keys_;
    std::vector<TMessageSummary> rows_;
};

}  // namespace

MailDirectory::MailDirectory(PathText& path, MessageList& list) : path_(path), list_(list) {}

void MailDirectory::ReadStartupSettings() {
    startDirectory_ = CurrentDirectory();
    std::string line;
    try {
        line = ReadSettingsLine(startDirectory_);
    } catch (const IoError&) {
        // No usable settings file: start over with the default one. Only a
        // failure to read the settings file gets here; a failing scan below
        // is reported like any other and writes nothing.
        WriteFileAtomically(SettingsPath(startDirectory_),
                            std::string(kDefaultMailDirectory) + kLineEnd);
        path_.SetText(kDefaultMailDirectory);
        return;
    }
    path_.SetText(line);
    ScanMailDirectory();
}

void MailDirectory::ScanMailDirectory() {
    list_.Clear();
    ChangeDirectory(path_.Text());
    const std::string listed = CurrentDirectory();

    RowCollector rows(order_);
    try {
        ForEachMessageEntry(std::string(), [&](const std::string& entryName) {
            rows.Add(ReadMessageSummary(entryName));
        });
    } catch (const IoError&) {
        // The rows read so far stay, followed by the empty row of the entry
        // that failed; the path text keeps what was typed.
        listedDirectory_ = listed;
        list_.SetRows(rows.TakeSorted(), true);
        throw;
    }
    listedDirectory_ = listed;
    list_.SetRows(rows.TakeSorted(), false);
    path_.SetText(listed);
}

void MailDirectory::SaveMailDirectory() {
    const std::string text = path_.Text();
    if (text.empty()) throw GeneralError(kEmptyPathMessage);
    WriteFileAtomically(SettingsPath(startDirectory_), text + kLineEnd);
}

void MailDirectory::LoadMailDirectory() { path_.SetText(ReadSettingsLine(startDirectory_)); }

}  // namespace korvel
