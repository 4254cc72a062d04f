#pragma once
// The matrix grid control: a table view over the matrix model whose heading row and heading
// column are its two headers, with the corner between them. Every cell, headings included,
// is painted by one function in grid coordinates (column 0 and row 0 are the headings);
// pointer events of the whole control reach the page in the control's own coordinates.
// The current cell always shows its one-character editor.

#include "editor/matrix/matrixmodel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace editor {

// Takes one character per cell: a key replaces the text at once, Delete and Backspace clear
// it; the arrows, Home and End move to other cells instead of inside one character.
// Characters the key database cannot store are refused.
class OneCharEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit OneCharEdit(QWidget *parent = nullptr);

signals:
    // The user gave the cell a new text.
    void typed(const QString &text);
    // The Delete key: the grid clears its selected cells.
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void take(const QString &text);
};

class MatrixGridView;

// Paints a heading row or column through the grid's paint function and keeps its fixed size.
class MatrixHeader : public QHeaderView {
    Q_OBJECT
public:
    MatrixHeader(Qt::Orientation orientation, MatrixGridView &grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    MatrixGridView &m_grid;
};

class MatrixDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MatrixDelegate(MatrixGridView &grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Cells change only by what the user types (OneCharEdit::typed); leaving a cell writes nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MatrixGridView &m_grid;
};

class MatrixGridView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kHeadingSize = 200;   // heading row height, heading column width
    static constexpr int kTaxonColWidth = 20;
    static constexpr int kRowHeight = 24;

    explicit MatrixGridView(QWidget *parent = nullptr);

    void setMatrixModel(MatrixModel *model);
    MatrixModel *matrixModel() const { return m_model; }

    // Set by the page.
    // Paints cell (col, row) into rect; state carries QStyle::State_Selected for selected cells.
    std::function<void(QPainter &, int col, int row, const QRect &rect, QStyle::State state)> drawCell;
    // The fill colour of a data cell, which its editor takes over.
    std::function<QColor(int col, int row)> cellColor;
    // A cell edit the user made; the page applies it.
    std::function<void(const CellEdits &)> editCells;
    // The Delete key in a cell: clear the selected cells (unset: the current cell only).
    std::function<void()> deleteCells;
    // Pointer events over any part of the control, in its own coordinates.
    std::function<void(Qt::KeyboardModifiers, int x, int y)> mouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> mouseUp;
    std::function<void(QPoint pos, bool &handled)> contextPopup;

    // The cell at a point of the control (its own coordinates); -1, -1 outside the cells.
    void MouseToCell(int x, int y, int &col, int &row) const;
    // The rectangle of a cell in the control's coordinates (empty when not shown).
    QRect CellRect(int col, int row) const;
    // The current cell in grid coordinates; -1, -1 when there is none.
    int Col() const;
    int Row() const;
    void setCurrentCell(int col, int row);
    int ColWidths(int col) const;
    int RowHeights(int row) const;

    // The corner above the heading column, left of the heading row.
    QWidget *headingCorner() const { return m_corner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The current cell's editor stays open (also while the focus is elsewhere) and takes
    // the focus whenever the grid has it.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    // The current cell's open editor shows what an undo, a paste or a fill wrote there.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = {}) override;

private:
    friend class MatrixDelegate;
    void watch(QWidget *w);
    MatrixModel *m_model = nullptr;
    QWidget *m_corner = nullptr;
};

} // namespace editor
