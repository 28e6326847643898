#pragma once

// Message rows as values, for tests to build and compare: tables built as
// the scan builds them, rows read from one message file, and the list order
// of two numbers.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mailstore/file_system.h"
#include "mailstore/list_order.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_summary.h"

namespace korvel::test {

// Every row of `rows` as a value of its own, in table order.
inline std::vector<TMessageSummary> Summaries(const MessageRows& rows) {
    std::vector<TMessageSummary> summaries;
    summaries.reserve(rows.Size());
    for (std::size_t i = 0; i < rows.Size(); ++i) summaries.push_back(rows.Row(i).ToSummary());
    return summaries;
}

// The rows as a failing check shows them: "[file name|number|sender] " each.
inline std::string Describe(const std::vector<TMessageSummary>& rows) {
    std::string out;
    for (const auto& r : rows) out += "[" + r.FileName + "|" + r.Number + "|" + r.From + "] ";
    return out;
}

// A table of `summaries` in their order, filled as a scan fills one
// (MessageRowSlots): each number must be the start of its file name.
inline MessageRows RowsOf(const std::vector<TMessageSummary>& summaries) {
    std::size_t nameBytes = 0;
    for (const TMessageSummary& summary : summaries) {
        if (!summary.FileName.starts_with(summary.Number))
            throw std::invalid_argument("a row's number is the start of its file name");
        nameBytes += summary.FileName.size();
    }
    MessageRowSlots filling(summaries.size(), nameBytes);
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const TMessageSummary& s = summaries[i];
        filling.Put(i, s.FileName, s.Number.size(), s.From, s.Subject, s.Date);
        order.push_back(static_cast<std::uint32_t>(i));
    }
    return filling.Take(order);
}

// The number the list shows for the file name `fileName`.
inline std::string MessageNumber(std::string_view fileName) {
    return std::string(fileName.substr(0, MessageNumberLength(fileName)));
}

// The row of the message file `entryName` in `directory`, read as a scan
// reads it: its number from the name, the header fields from the file.
// Throws IoError when the file cannot be opened or read.
inline TMessageSummary ReadRow(const DirectoryHandle& directory, const std::string& entryName,
                               bool listedAsRegularFile = false) {
    MessageHeader header;
    korvel::ReadMessageSummary(directory, entryName, listedAsRegularFile, header);
    return {MessageNumber(entryName), std::move(header.From), std::move(header.Subject),
            std::move(header.Date), entryName};
}

// The sort key of `number`: comparing keys byte-wise gives the list order.
inline std::string SortKey(const NumberOrder& order, std::string_view number) {
    std::string key;
    order.AppendKey(key, number);
    return key;
}

// Whether `a` comes before `b` in the list.
inline bool Less(const NumberOrder& order, std::string_view a, std::string_view b) {
    return SortKey(order, a) < SortKey(order, b);
}

}  // namespace korvel::test
