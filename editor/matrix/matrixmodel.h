#pragma once
// The matrix grid as an item model: the data cells of the grid are its items, the taxon
// names and question texts its headings. Model row r is grid row r + 1 and model column c
// grid column c + 1; the methods below that speak of col and row use grid coordinates.
//
// Every change of cells goes through setCells, which reports one change per call, however
// many cells it sets, and returns what undoes it.

#include "editor/matrix/matrixgrid.h"

#include <QAbstractTableModel>
#include <QRect>

#include <functional>

namespace editor {

// One cell and a text for it, in grid coordinates (col, row from 1).
struct CellEdit {
    int col = 0;
    int row = 0;
    QString text;
    bool operator==(const CellEdit &) const = default;
};
using CellEdits = std::vector<CellEdit>;

class MatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MatrixModel(QObject *parent = nullptr);

    const MatrixGrid &grid() const { return m_grid; }

    // Rebuilds the grid by fill (layout, then values) as one reset. When fill throws, the
    // grid is left without rows and columns: half a matrix would let a save blank out the
    // values it did not read.
    void load(const std::function<void(MatrixGrid &)> &fill);

    // Sets the cells and returns the edits that undo it: the cells that changed, in the
    // order given, each with the text it held. Cells outside the data area and cells of
    // inner rows are passed over. One dataChanged over the changed cells' bounding
    // rectangle and one cellsChanged follow, and only when a cell changed.
    CellEdits setCells(const CellEdits &edits);
    // Texts of the data cells in a rectangle of grid coordinates, row by row (for copying).
    CellEdits cellsIn(const QRect &gridRect) const;

    // Grid coordinates of a model index and back.
    static int gridCol(const QModelIndex &index) { return index.column() + 1; }
    static int gridRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex indexOfCell(int col, int row) const { return index(row - 1, col - 1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Cells changed their text (an edit, a fill, a paste, an import); not sent by a load.
    void cellsChanged();

private:
    MatrixGrid m_grid;
};

} // namespace editor
