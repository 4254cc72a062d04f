/*
 * Implements the item model over the matrix grid. load rebuilds the grid inside one model reset.
 * setCells is the single write path: it records each changed cell's old text for undo and signals
 * the change. The read overrides map model indexes to grid coordinates by adding one. setData goes
 * through setCells, so an edit from the view is reported the same way as one from the page. flags
 * makes cells of inner rows inert, so a view can neither select nor edit them.
 */
#include "editor/matrix/matrixmodel.h"

#include <algorithm>

namespace editor {

MatrixModel::MatrixModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Starts empty, so the model has no rows or columns until the first load.
    m_grid.clear();
}

void MatrixModel::load(const std::function<void(MatrixGrid &)> &fill)
{
    beginResetModel();
    // The old grid goes first: a large matrix should not be held twice.
    m_grid.clear();
    try {
        fill(m_grid);
    } catch (...) {
        m_grid.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

CellEdits MatrixModel::setCells(const CellEdits &edits)
{
    CellEdits undo;
    int left = 0, right = 0, top = 0, bottom = 0;
    for (const CellEdit &e : edits) {
        // Skipped cells enter neither the undo list nor the bounding rectangle below.
        if (!m_grid.isDataCell(e.col, e.row) || !m_grid.isAnswerRow(e.row))
            continue;
        QString old = m_grid.cell(e.col, e.row);
        // A false return counts as no change: the cell gets no undo entry and does not widen the
        // reported rectangle.
        if (!m_grid.setCell(e.col, e.row, e.text))
            continue;
        // The first changed cell seeds the bounds. For example, changes at (3,5) and then (1,7)
        // give left 1, right 3, top 5, bottom 7, so one dataChanged covers (1,5)–(3,7), unchanged
        // cells in between included.
        if (undo.empty()) {
            left = right = e.col;
            top = bottom = e.row;
        } else {
            left = std::min(left, e.col);
            right = std::max(right, e.col);
            top = std::min(top, e.row);
            bottom = std::max(bottom, e.row);
        }
        // old was read before setCell, so the undo entry holds the text the cell had before this
        // call.
        undo.push_back({e.col, e.row, std::move(old)});
    }
    if (!undo.empty()) {
        emit dataChanged(indexOfCell(left, top), indexOfCell(right, bottom), {Qt::DisplayRole, Qt::EditRole});
        emit cellsChanged();
    }
    return undo;
}

CellEdits MatrixModel::cellsIn(const QRect &gridRect) const
{
    CellEdits out;
    // Clips the request to the data area. With 4 data columns and 3 data rows, a rectangle
    // (0,0,10,10) becomes (1,1,4,3), which drops the heading row and column.
    const QRect r = gridRect.intersected(QRect(1, 1, m_grid.dataCols(), m_grid.dataRows()));
    if (r.isEmpty())
        return out;
    out.reserve(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()));
    for (int row = r.top(); row <= r.bottom(); ++row)
        for (int col = r.left(); col <= r.right(); ++col)
            out.push_back({col, row, m_grid.cell(col, row)});
    return out;
}

int MatrixModel::rowCount(const QModelIndex &parent) const
{
    // Only the top level has rows; any valid parent has none, which keeps the model a flat table.
    return parent.isValid() ? 0 : m_grid.dataRows();
}

int MatrixModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.dataCols();
}

QVariant MatrixModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_grid.cell(gridCol(index), gridRow(index));
}

bool MatrixModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !checkIndex(index) || role != Qt::EditRole)
        return false;
    const int col = gridCol(index), row = gridRow(index);
    // Inner rows refuse the edit. Otherwise the result is true even when setCells passed the cell
    // over or found it unchanged.
    if (!m_grid.isAnswerRow(row))
        return false;
    setCells({{col, row, value.toString()}});
    return true;
}

Qt::ItemFlags MatrixModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    // Cells of inner rows can neither become current nor be selected.
    if (!m_grid.isAnswerRow(gridRow(index)))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_grid.dataCols() ? QVariant(m_grid.colHeading(section + 1)) : QVariant();
    return section < m_grid.dataRows() ? QVariant(m_grid.rowHeading(section + 1)) : QVariant();
}

} // namespace editor
