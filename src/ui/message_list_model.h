#pragma once

#include <QAbstractTableModel>

#include "mailstore/message_list.h"
#include "mailstore/message_rows.h"
#include "mailstore/message_summary.h"

namespace korvel {

// The rows of the main window's message list: the table as the scan
// delivers it, already in list order. Texts stay bytes in the table until a
// view asks for them, so a list of 100,000 messages costs little more than
// its bytes.
class MessageListModel final : public QAbstractTableModel, public MessageList {
    Q_OBJECT

public:
    enum Column { NumberColumn, FromColumn, SubjectColumn, DateColumn, ColumnCount };

    explicit MessageListModel(QObject* parent = nullptr);

    // MessageList
    void Clear() override;
    void SetRows(MessageRows rows, bool trailingEmptyRow) override;

    // The texts of `row` where the table holds them (all empty for the row
    // of an entry that could not be read); valid until the rows change.
    // Throws std::out_of_range for a row that is not there.
    MessageRow Row(int row) const;
    // The same as a value of its own.
    TMessageSummary Summary(int row) const { return Row(row).ToSummary(); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    MessageRows rows_;
    bool trailingEmptyRow_ = false;
};

}  // namespace korvel
