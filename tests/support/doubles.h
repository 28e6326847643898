#pragma once

// In-memory stand-ins for what the windows give the mail directory core: the
// path box and the message list.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "mailstore/message_rows.h"
#include "support/rows.h"

namespace korvel::test {

class MemoryPathText final : public PathText {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    std::string text;
};

// The rows as values, one summary per row, for tests to compare.
class MemoryMessageList final : public MessageList {
public:
    void Clear() override { rows.clear(); }
    void SetRows(MessageRows table, bool trailingEmptyRow) override {
        rows = Summaries(table);
        if (trailingEmptyRow) rows.emplace_back();
    }
    std::vector<TMessageSummary> rows;
};

// Keeps the table as it comes, as the main window's list does: for
// benchmarks, which must not time a conversion the program never makes.
class TableMessageList final : public MessageList {
public:
    void Clear() override {
        rows = MessageRows();
        trailingEmptyRow = false;
    }
    void SetRows(MessageRows table, bool trailing) override {
        rows = std::move(table);
        trailingEmptyRow = trailing;
    }
    MessageRows rows;
    bool trailingEmptyRow = false;
};

}  // namespace korvel::test
