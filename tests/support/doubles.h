#pragma once

// In-memory stand-ins for what the windows give the mail directory core: the
// path box and the message list.

#include <string>
#include <utility>
#include <vector>

#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"

namespace korvel::test {

class MemoryPathText final : public PathText {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    std::string text;
};

class MemoryMessageList final : public MessageList {
public:
    void Clear() override { rows.clear(); }
    void SetRows(std::vector<TMessageSummary> newRows, bool trailingEmptyRow) override {
        rows = std::move(newRows);
        if (trailingEmptyRow) rows.emplace_back();
    }
    std::vector<TMessageSummary> rows;
};

}  // namespace korvel::test
