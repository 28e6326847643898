#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "mailstore/message_list.h"
#include "mailstore/message_summary.h"

namespace korvel {

// The rows of the main window's message list: the summaries as the scan
// delivers them, already in list order. Texts stay bytes until a view asks
// for them, so a list of 100,000 messages costs little more than its bytes.
class MessageListModel final : public QAbstractTableModel, public MessageList {
    Q_OBJECT

public:
    enum Column { NumberColumn, FromColumn, SubjectColumn, DateColumn, ColumnCount };

    explicit MessageListModel(QObject* parent = nullptr);

    // MessageList
    void Clear() override;
    void SetRows(std::vector<TMessageSummary> rows, bool trailingEmptyRow) override;

    const TMessageSummary& Summary(int row) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TMessageSummary> rows_;
};

}  // namespace korvel
