#pragma once

#include "message_rows.h"

namespace korvel {

// Where the scan puts its rows. The main window's list model implements it.
class MessageList {
public:
    virtual ~MessageList() = default;

    // Removes every row (and the selection).
    virtual void Clear() = 0;

    // Replaces the rows by `rows`, already in list order. When
    // `trailingEmptyRow` is set, one row with four empty texts follows them:
    // the row of an entry that could not be read. No row is selected
    // afterwards.
    virtual void SetRows(MessageRows rows, bool trailingEmptyRow) = 0;
};

}  // namespace korvel
