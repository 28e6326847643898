#include "mail_directory.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "errors.h"
#include "file_system.h"

namespace korvel {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEmptyPathMessage[] = "Type the path that you would like saved";

// The settings file's first line. Editors on this system end lines with a
// bare LF, so any line end ends it.
std::string ReadSettingsLine(const std::string& path) {
    TextReader reader(path, LineEnds::Any);
    return reader.ReadLine();
}

// The settings file in `directory`, under whatever letter case it has there.
std::string SettingsPath(const std::string& directory) {
    const auto name = ResolveEntryName(directory, kSettingsFileName);
    return JoinPath(directory, name.value_or(kSettingsFileName));
}

// The rows read so far with their sort keys, put in list order by one stable
// sort. Sorting once gives the same order as re-sorting after every row:
// equal numbers keep the order in which they were listed either way.
class RowCollector {
public:
    explicit RowCollector(const NumberOrder& order) : order_(order) {}

    void Add(TMessageSummary summary) {
        std::string key = order_.Key(summary.Number);
        entries_.push_back({KeyPrefix(key), rowCount_});
        keys_.push_back(std::move(key));
        if (rowCount_ % kChunkRows == 0) {
            chunks_.emplace_back();
            chunks_.back().reserve(kChunkRows);
        }
        chunks_.back().push_back(std::move(summary));
        ++rowCount_;
    }

    std::vector<TMessageSummary> TakeSorted() {
        // Most comparisons are settled by the first eight key bytes, held
        // next to the row index in one compact array.
        std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            return keys_[a.row] < keys_[b.row];
        });
        std::vector<TMessageSummary> sorted;
        sorted.reserve(rowCount_);
        // The rows are picked in an order unrelated to where they lie; asking
        // for the rows a few steps ahead hides most of the memory latency.
        constexpr std::size_t kLookAhead = 8;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
#if defined(__GNUC__)
            if (i + kLookAhead < entries_.size())
                __builtin_prefetch(&Row(entries_[i + kLookAhead].row));
#endif
            sorted.push_back(std::move(Row(entries_[i].row)));
        }
        chunks_.clear();
        keys_.clear();
        entries_.clear();
        rowCount_ = 0;
        return sorted;
    }

private:
    struct Entry {
        std::uint64_t prefix;
        std::size_t row;
    };

    TMessageSummary& Row(std::size_t row) { return chunks_[row / kChunkRows][row % kChunkRows]; }

    // The first eight bytes of a key as a number that orders like them.
    static std::uint64_t KeyPrefix(const std::string& key) {
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        }
        return prefix;
    }

    // Rows are kept in fixed-size chunks so that collecting them never moves
    // the rows already read.
    static constexpr std::size_t kChunkRows = 1024;

    const NumberOrder& order_;
    std::vector<Entry> entries_;
    std::vector<std::string> keys_;
    std::vector<std::vector<TMessageSummary>> chunks_;
    std::size_t rowCount_ = 0;
};

}  // namespace

MailDirectory::MailDirectory(PathText& path, MessageList& list) : path_(path), list_(list) {}

void MailDirectory::ReadStartupSettings() {
    startDirectory_ = CurrentDirectory();
    const auto settingsName = ResolveEntryName(startDirectory_, kSettingsFileName);
    if (!settingsName) {
        // The first start here: the default settings file and path.
        WriteFileSafely(JoinPath(startDirectory_, kSettingsFileName),
                        std::string(kDefaultMailDirectory) + kLineEnd);
        path_.SetText(kDefaultMailDirectory);
        return;
    }
    std::string line;
    try {
        line = ReadSettingsLine(JoinPath(startDirectory_, *settingsName));
    } catch (const IoError&) {
        // A settings file that is there but cannot be read is never
        // replaced: the saved path may still be in it. Start as on a first
        // start and tell why.
        path_.SetText(kDefaultMailDirectory);
        throw;
    }
    path_.SetText(line);
    ScanMailDirectory();
}

void MailDirectory::ScanMailDirectory() {
    list_.Clear();
    ChangeDirectory(path_.Text());
    // From here on the listed directory is held open: showing and deleting
    // find its files through it, wherever its path goes meanwhile.
    listed_ = DirectoryHandle::Open(std::string());
    const std::string listedPath = CurrentDirectory();

    RowCollector rows(order_);
    try {
        ForEachMessageEntry(listed_, [&](const std::string& entryName, bool regular) {
            rows.Add(ReadMessageSummary(listed_, entryName, regular));
        });
    } catch (const IoError&) {
        // The rows read so far stay, followed by the empty row of the entry
        // that failed; the path text keeps what was typed.
        list_.SetRows(rows.TakeSorted(), true);
        throw;
    }
    list_.SetRows(rows.TakeSorted(), false);
    path_.SetText(listedPath);
}

void MailDirectory::SaveMailDirectory() {
    const std::string text = path_.Text();
    if (text.empty()) throw GeneralError(kEmptyPathMessage);
    // The writer itself replaces the settings file under whatever letter
    // case it has.
    WriteFileSafely(JoinPath(startDirectory_, kSettingsFileName), text + kLineEnd);
}

void MailDirectory::LoadMailDirectory() {
    path_.SetText(ReadSettingsLine(SettingsPath(startDirectory_)));
}

void MailDirectory::DeleteMessageFile(const std::string& fileName) {
    RemoveRegularFile(listed_, fileName);
}

}  // namespace korvel
