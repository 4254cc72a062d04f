/*
 * Holds a table's rows in memory as QVariant rows, read in one pass by fb::Query::fetchAll from
 * the text selectText builds, and tracks a current row over them. Every replacement of rows goes
 * through replaceRows between aboutToRefresh and refreshed, which TableViewModel turns into a
 * model reset. The fetch runs before that, so a failed query leaves rows, columns and signals
 * untouched.
 */
#include "db/tableview.h"

namespace db {

TableView::TableView(fb::Database &db, fb::Transaction &tra, QString table, QStringList columns, QString keyColumn,
                     QObject *parent)
    : QObject(parent), m_db(db), m_tra(tra), m_table(std::move(table)), m_columns(std::move(columns)),
      m_key(std::move(keyColumn))
{
}

QString TableView::selectText() const
{
    // Example: columns {"A","B"} on T, filtered with "x=5" and ordered by "A", give "select A,B
    // from T where x=5 order by A"; a blank filter is skipped even while filtered is on.
    QString text = QStringLiteral("select %1 from %2").arg(m_columns.isEmpty() ? QStringLiteral("*") : m_columns.join(u','), m_table);
    if (m_filtered && !m_filter.trimmed().isEmpty())
        text += QStringLiteral(" where ") + m_filter;
    if (!m_orderBy.isEmpty())
        text += QStringLiteral(" order by ") + m_orderBy;
    return text;
}

TableView::Fetched TableView::fetch() const
{
    fb::Query q(m_db, m_tra);
    q.setSql(selectText());
    Fetched f;
    f.rows = q.fetchAll();
    // For "*" or no column list the names come from the result, so m_columns holds the real names
    // after the first fetch.
    f.columns = m_columns.isEmpty() || m_columns.contains(QStringLiteral("*")) ? q.fieldNames() : m_columns;
    return f;
}

void TableView::replaceRows(Fetched fetched, bool open)
{
    emit aboutToRefresh();
    m_rows = std::move(fetched.rows);
    m_columns = std::move(fetched.columns);
    m_open = open;
    // Closing drops the current row here without a signal; close() emits currentChanged itself.
    if (!open)
        m_current = -1;
    emit refreshed();
}

void TableView::open()
{
    if (m_open)
        return;
    // Reset first so that first() sees a change from -1 and emits currentChanged(0) when there are
    // rows.
    m_current = -1;
    replaceRows(fetch(), true);
    first();
}

void TableView::close()
{
    const bool hadCurrent = m_current != -1;
    replaceRows({{}, m_columns}, false);
    if (hadCurrent)
        emit currentChanged(-1);
}

void TableView::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    const QVariant key = m_key.isEmpty() ? QVariant() : field(m_key);
    const int old = m_current;
    replaceRows(fetch(), true);
    if (key.isValid() && locate(m_key, key))
        return;
    // With no key, or the keyed row gone, the old position is clamped into the new range, e.g. row
    // 7 of a result now 5 rows long becomes 4; the reset to -1 makes setCurrent emit even when the
    // index is unchanged.
    m_current = -1;
    setCurrent(m_rows.empty() ? -1 : std::clamp(old, 0, rowCount() - 1));
}

int TableView::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableView::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const auto &r = m_rows[static_cast<size_t>(row)];
    return column < static_cast<int>(r.size()) ? r[static_cast<size_t>(column)] : QVariant();
}

QVariant TableView::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

void TableView::setCurrent(int row)
{
    // A row below -1 or past the end falls back to the first row, or to -1 when there are none.
    if (row < -1 || row >= rowCount())
        row = rowCount() ? 0 : -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentChanged(row);
}

QVariant TableView::field(const QString &column) const
{
    return value(m_current, column);
}

bool TableView::locate(const QString &column, const QVariant &value)
{
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    const QString wanted = value.toString();
    for (int r = 0; r < rowCount(); ++r) {
        // Compared as text, so an integer 5 matches the string "5".
        if (this->value(r, c).toString() == wanted) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

TableViewModel::TableViewModel(TableView &view, QStringList columns, QStringList captions, QObject *parent)
    : QAbstractTableModel(parent), m_view(view), m_columns(std::move(columns)), m_captions(std::move(captions))
{
    connect(&m_view, &TableView::aboutToRefresh, this, &TableViewModel::beginResetModel);
    connect(&m_view, &TableView::refreshed, this, &TableViewModel::endResetModel);
}

int TableViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_view.rowCount();
}

int TableViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TableViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Columns are looked up in the view by name; a name the view lacks gives an invalid value.
    return m_view.value(index.row(), m_columns.value(index.column()));
}

QVariant TableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

} // namespace db
