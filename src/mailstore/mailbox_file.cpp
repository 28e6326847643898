#include "mailbox_file.h"

#include <algorithm>
#include <vector>

#include "mailbox_file_system.h"

namespace korvel {

namespace {

// What is written or read at once.
constexpr std::size_t kPiece = 64 * 1024;
// As much of a line as is kept to be looked at: a header field's first
// kilobytes; the rest of a longer line is read past.
constexpr std::size_t kKeptLine = 4096;

constexpr std::string_view kJournalStart = "korvel-cli adds from ";

// ASCII letters alone, whatever the locale says.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(start[i])) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsSeparatorLine(std::string_view line) { return line.starts_with("From "); }

// Reads the header of messages line by line and tells each one's
// Message-ID.
class IdScan {
public:
    explicit IdScan(const std::function<void(std::string_view)>& visit) : visit_(visit) {}
    // `header`: the lines start in a message's header (a lone message, no
    // mbox separator line).
    void StartHeader() {
        inHeader_ = true;
        id_.clear();
        collecting_ = false;
    }
    void Line(std::string_view line) {
        if (IsSeparatorLine(line)) {
            End();
            StartHeader();
            return;
        }
        if (!inHeader_) return;
        if (Trimmed(line).empty()) {
            End();
            return;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            if (collecting_) id_ += Trimmed(line);
            return;
        }
        collecting_ = StartsWithIgnoringCase(line, "Message-ID:");
        if (collecting_) id_ = Trimmed(line.substr(11));
    }
    bool InHeader() const { return inHeader_; }
    void End() {
        if (inHeader_ && !id_.empty()) visit_(id_);
        inHeader_ = false;
        collecting_ = false;
        id_.clear();
    }

private:
    const std::function<void(std::string_view)>& visit_;
    bool inHeader_ = false;
    bool collecting_ = false;
    std::string id_;
};

// Lines (LF ends a line, and is left out) taken from pieces of a file one
// after another, each handed over at most kKeptLine bytes long: a line
// whole in its piece where it lies, one that runs on into the next piece
// kept up to that length until it ends.
class KeptLines {
public:
    // Takes `rest` up to just past its first line end and hands over the
    // line; false, with `rest` kept in full, when it holds no line end.
    template <typename Line>
    bool Take(std::string_view& rest, Line&& line) {
        const std::size_t end = rest.find('\n');
        const std::string_view part = rest.substr(0, end);
        if (!carried_ && end != std::string_view::npos) {
            line(part.substr(0, kKeptLine));
            rest.remove_prefix(end + 1);
            return true;
        }
        if (!cut_) {
            const std::size_t room = kKeptLine - current_.size();
            current_.append(part.substr(0, room));
            cut_ = part.size() > room;
        }
        carried_ = true;
        if (end == std::string_view::npos) return false;
        line(std::string_view(current_));
        current_.clear();
        carried_ = false;
        cut_ = false;
        rest.remove_prefix(end + 1);
        return true;
    }
    // Whether a line begun in an earlier piece has not ended yet.
    bool Carried() const { return carried_; }
    // The file has ended: a line it left unended is handed over.
    template <typename Line>
    void End(Line&& line) {
        if (carried_) line(std::string_view(current_));
    }

private:
    std::string current_;  // the kept start of a line begun in an earlier piece
    bool carried_ = false;
    bool cut_ = false;  // that line is longer than what is kept
};

// Calls `line` with each line of the bytes `read` gives from the start,
// each at most kKeptLine bytes long.
template <typename Read, typename Line>
void ForEachLine(Read&& read, Line&& line) {
    std::vector<char> piece(kPiece);
    KeptLines lines;
    while (true) {
        const std::size_t n = read(piece.data(), piece.size());
        if (n == 0) break;
        std::string_view rest(piece.data(), n);
        while (!rest.empty() && lines.Take(rest, line)) {
        }
    }
    lines.End(line);
}

}  // namespace

std::string JournalText(std::uint64_t size) {
    return std::string(kJournalStart) + std::to_string(size) + "\n";
}

std::optional<std::uint64_t> JournalSize(std::string_view text) {
    if (!text.starts_with(kJournalStart)) return std::nullopt;
    text.remove_prefix(kJournalStart.size());
    std::uint64_t size = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        if (size > (UINT64_MAX - 9) / 10) return std::nullopt;
        size = size * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    }
    if (digits == 0 || text.substr(digits) != "\n") return std::nullopt;
    return size;
}

// --- Adding to an mbox -------------------------------------------------------

MailboxAppend::MailboxAppend(const DirectoryHandle& directory, const std::string& name)
    : file_(std::make_unique<MailboxHandle>(directory, name)) {
    if (const std::optional<std::string> journal = file_->ReadJournal()) {
        // A run was killed while it added: what it added goes. A journal
        // that names no size was killed while it was written, before the
        // first byte was added (the journal is on the disk first): there
        // is nothing to cut, and it goes all the same.
        const std::optional<std::uint64_t> kept = JournalSize(*journal);
        if (kept && file_->Size() > *kept) {
            if (!OnlyOwnMailFrom(*kept)) throw MailboxTornByOthers();
            file_->CutTo(*kept);
            file_->Sync();
        }
        file_->RemoveJournal();
    }
    start_ = file_->Size();
}

MailboxAppend::~MailboxAppend() {
    if (adding_) CutBack();
}

bool MailboxAppend::OnlyOwnMailFrom(std::uint64_t offset) {
    bool own = true;
    bool seenSeparator = false;
    std::uint64_t at = offset;
    ForEachLine(
        [&](char* data, std::size_t size) {
            const std::size_t n = file_->ReadAt(at, data, size);
            at += n;
            return n;
        },
        [&](std::string_view line) {
            if (IsSeparatorLine(line)) {
                seenSeparator = true;
                // This program's separator lines name its own addresses.
                if (line.find("@meridian.invalid ") == std::string_view::npos) own = false;
            } else if (!seenSeparator && !line.empty()) {
                own = false;
            }
        });
    return own;
}

void MailboxAppend::ForEachMessageId(const std::function<void(std::string_view)>& visit,
                                     std::size_t block) {
    constexpr std::string_view kFrom = "From ";
    IdScan scan(visit);
    const auto line = [&scan](std::string_view text) { scan.Line(text); };
    std::vector<char> piece(std::max<std::size_t>(block, 1));
    KeptLines lines;
    std::uint64_t at = 0;
    // What is there when adding starts: nothing this run adds.
    while (at < start_) {
        const std::size_t n =
            file_->ReadAt(at, piece.data(), std::min<std::uint64_t>(piece.size(), start_ - at));
        if (n == 0) break;
        at += n;
        std::string_view rest(piece.data(), n);
        while (!rest.empty()) {
            // In a body only a separator line counts: the lines up to the
            // next one are passed over at once. A line that runs on into the
            // next block is read as any other.
            if (!lines.Carried() && !scan.InHeader() && !rest.starts_with(kFrom)) {
                const std::size_t next = rest.find("\nFrom ");
                if (next != std::string_view::npos) {
                    rest.remove_prefix(next + 1);
                    continue;
                }
                const std::size_t last = rest.rfind('\n');
                if (last != std::string_view::npos) {
                    rest.remove_prefix(last + 1);
                    continue;
                }
            }
            if (!lines.Take(rest, line)) break;
        }
    }
    lines.End(line);
    scan.End();
}

void MailboxAppend::Append(std::string_view entry) {
    if (!adding_) {
        file_->WriteJournal(start_);
        adding_ = true;
        undo_ = file_->CutBackOnInterrupt(start_);
        // A message starts on a line of its own after a blank line.
        if (start_ > 0) {
            std::string tail(2, '\0');
            const std::uint64_t from = start_ >= 2 ? start_ - 2 : 0;
            tail.resize(file_->ReadAt(from, tail.data(), start_ - from));
            if (!tail.ends_with('\n'))
                pending_.assign(2, '\n');
            else if (tail.size() == 2 && tail != "\n\n")
                pending_.assign(1, '\n');
        }
    }
    pending_.append(entry);
    if (pending_.size() >= kPiece) Write();
}

void MailboxAppend::Write() {
    try {
        file_->WriteAtEnd(pending_);
        pending_.clear();
    } catch (const IoError&) {
        CutBack();
        throw;
    }
}

void MailboxAppend::Commit() {
    if (!adding_) return;
    Write();
    try {
        file_->Sync();
        file_->RemoveJournal();
    } catch (const IoError&) {
        CutBack();
        throw;
    }
    adding_ = false;
    undo_.Forget();
}

void MailboxAppend::CutBack() noexcept {
    pending_.clear();
    adding_ = false;
    try {
        file_->CutTo(start_);
        file_->Sync();
        file_->RemoveJournal();
    } catch (const IoError&) {
        // The journal stays: the next opening cuts the file back.
    }
    undo_.Forget();
}

}  // namespace korvel
