/*
 * Feeds the message table to Qt views. The rows are only ever replaced as a whole, between
 * beginResetModel and endResetModel, so attached views drop their old indexes and read afresh. A
 * read goes from data through Row to the stored rows, and a field is turned into display text only
 * for the cell asked for.
 */
#include "ui/message_list_model.h"

#include <stdexcept>

#include "qtglue/text_codec.h"
#include "ui/texts.h"

namespace korvel {

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

void MessageListModel::Clear() {
    // A table that is already empty sends no reset to the views.
    if (rows_.Empty() && !trailingEmptyRow_) return;
    beginResetModel();
    rows_ = MessageRows();
    trailingEmptyRow_ = false;
    endResetModel();
}

void MessageListModel::SetRows(MessageRows rows, bool trailingEmptyRow) {
    beginResetModel();
    rows_ = std::move(rows);
    trailingEmptyRow_ = trailingEmptyRow;
    endResetModel();
}

MessageRow MessageListModel::Row(int row) const {
    if (row < 0 || row >= rowCount()) throw std::out_of_range("no such message row");
    const auto index = static_cast<std::size_t>(row);
    // The only index past the stored rows is the trailing empty one: with 3 stored rows and the
    // flag set, rowCount is 4 and row 3 gives an empty MessageRow.
    return index < rows_.Size() ? rows_.Row(index) : MessageRow{};
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.Size() + (trailingEmptyRow_ ? 1 : 0));
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid and out-of-range indexes first, so Row below does not throw into a view.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const MessageRow row = Row(index.row());
    switch (index.column()) {
        case NumberColumn:
            return RowNumberText(row.Number);
        case FromColumn:
            return RowFieldText(row.From);
        case SubjectColumn:
            return RowFieldText(row.Subject);
        case DateColumn:
            return RowFieldText(row.Date);
        default:
            return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= ColumnCount) return {};
    return QString::fromLatin1(kColumnCaptions[section]);
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace korvel
