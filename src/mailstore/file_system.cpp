#include "file_system.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "file_name_text.h"
#include "whole_file_read.h"

// The parts of the file layer that are the same on every system: name
// patterns and the reading of lines. The rest lives in one unit per system.

namespace korvel {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr std::size_t kFirstReadSize = 512;

}  // namespace

bool MatchesMessagePattern(const std::string& name) {
    constexpr std::string_view kSuffix = ".msg";
    return name.size() >= kSuffix.size() &&
           EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - kSuffix.size()),
                                   kSuffix);
}

bool TextReader::Fill() {
    if (ended_) return false;
    // The first read is small: callers mostly want a few short lines from
    // the start of the file.
    const std::size_t want = filled_ ? buffer_.size() : kFirstReadSize;
    filled_ = true;
    pos_ = 0;
    if (inMemory_) {
        end_ = std::min(want, memory_.size());
        std::copy_n(memory_.data(), end_, buffer_.data());
        memory_.remove_prefix(end_);
    } else {
        end_ = ReadFromFile(buffer_.data(), want);
    }
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

TextReader::TextReader(std::string_view bytes, LineEnds ends)
    : ends_(ends), memory_(bytes), inMemory_(true) {}

std::string TextReader::ReadLine(std::size_t keep) {
    std::string line;
    ReadLineInto(line, keep);
    return line;
}

void TextReader::ReadLineInto(std::string& line, std::size_t keep) {
    line.clear();
    while (true) {
        if (pos_ == end_ && !Fill()) return;
        const char* begin = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
        const char* p = begin;
        while (p != stop && !IsLineEnd(*p) && *p != kEndOfText) ++p;
        const auto length = static_cast<std::size_t>(p - begin);
        if (line.size() < keep) line.append(begin, std::min(length, keep - line.size()));
        pos_ += length;
        if (p == stop) continue;
        if (*p == kEndOfText) {
            // Nothing after this byte is readable text.
            ended_ = true;
            pos_ = end_ = 0;
            return;
        }
        ++pos_;
        if (*p == '\n') return;  // a line end of its own; a CR after it starts the next
        // A CR: an LF straight after it belongs to the same line end.
        if (pos_ == end_ && !Fill()) return;
        if (buffer_[pos_] == '\n') ++pos_;
        return;
    }
}

WholeFile ReadInChunks(std::size_t expected, std::size_t maxBytes,
                       const std::function<std::size_t(char* data, std::size_t size)>& readSome) {
    WholeFile result;
    std::string& bytes = result.bytes;
    // Read straight into the result, with room for one byte more than the
    // file is said to have: a read that fills it shows that there is more.
    bytes.resize(std::min(expected, maxBytes) + 1);
    std::size_t size = 0;
    while (true) {
        if (size == bytes.size())
            bytes.resize(std::min(std::max<std::size_t>(2 * size, 4096), maxBytes + 1));
        const std::size_t n = readSome(bytes.data() + size, bytes.size() - size);
        if (n == 0) break;
        size += n;
        if (size > maxBytes) {
            bytes.resize(maxBytes);
            result.tooLarge = true;
            return result;
        }
    }
    bytes.resize(size);
    return result;
}

// --- Writing a file in pieces ----------------------------------------------

FileReplacement::~FileReplacement() { Abandon(); }
FileReplacement::FileReplacement(FileReplacement&& other) noexcept = default;
FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Abandon();
        state_ = std::move(other.state_);
    }
    return *this;
}

}  // namespace korvel
