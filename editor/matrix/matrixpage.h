#pragma once
// The matrix page "Határozóadatok felvitele": the character matrix of the selected group in
// the grid SuperGrid1, with its loading, its saving and the popup fills. Handlers take grid
// coordinates: column 0 and row 0 are the headings.

#include "editor/matrix/matrixmodel.h"
#include "editor/questions/treerows.h"

#include <QFont>
#include <QStaticText>
#include <QStyle>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QUndoStack;
class QPushButton;
class QVBoxLayout;

namespace editor {

class MatrixGridView;
class PageContext;

class MatrixPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 60;

    explicit MatrixPage(PageContext &context, QWidget *parent = nullptr);
    ~MatrixPage() override;

    // Where the grid's rows come from: the question tree in pre-order, top node excluded.
    // Unset, the page reads the selected group's tree from the database itself.
    std::function<TreeRows()> treeRowsSource;

    // Rebuilds the grid from the question tree, the taxon table and the stored values.
    void LoadMatrixDataFromDB();
    // Writes the changed answer cells to ATTRS behind the progress window.
    void SaveMatrixdataToDatabase();

    MatrixModel &model() const { return *m_model; }
    const MatrixGrid &grid() const { return m_model->grid(); }

    // Every edit of grid cells (typing, fills, paste, clearing, imports) comes through here
    // as one change and one undo step.
    void applyEdits(const CellEdits &edits);
    // The grid's changes since the last load or save. Its clean state is the stored matrix:
    // MatrixModified follows it.
    QUndoStack &undoStack() const { return *m_undoStack; }

    // The selected range in grid coordinates: the bounding rectangle of the selection, or
    // the current cell when nothing is selected; empty when there is neither.
    QRect selectedCells() const;
    // Copy: the selected range as tab-separated text onto the clipboard.
    void CopyCells();
    // Paste: the clipboard's block at the current cell, as one edit; a value that does not
    // fit a cell refuses the whole paste with a message.
    void PasteCells();
    // Clears the selected answer cells as one edit.
    void ClearCells();
    static QString pasteTooLongMessage(const QString &value, const QString &taxon, const QString &question);
    static QString pasteBadCharMessage(const QString &value, const QString &taxon, const QString &question);

    // What the status bar's first panel shows (the taxon under the pointer).
    const QString &statusText() const { return m_statusText; }

    // The colours of the cells.
    static QColor cornerColor() { return QColor(0xF0, 0xF0, 0xF0); }
    static QColor questionColor(int row) { return row % 2 ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xE8, 0xE8, 0xE8); }
    static QColor creamColor() { return QColor(0xFF, 0xF7, 0xE7); }
    static QColor innerRowColor() { return QColor(0x00, 0x80, 0x80); }
    QColor dataCellColor(int col, int row) const;

    static QString reloadQuestion();
    static QString overwriteQuestion();

    MatrixGridView *SuperGrid1 = nullptr;
    QWidget *ButtonPanel = nullptr;          // the panel right of the grid
    QVBoxLayout *ButtonColumn = nullptr;     // its buttons, from the top
    QPushButton *btnLoadMatrixFromDB = nullptr;
    QPushButton *BtnsaveMatrixToDB = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Fajkitltse1 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr;
    QAction *Jellemzkitltsemindenfajra1 = nullptr;
    QAction *N8 = nullptr, *N9 = nullptr, *N10 = nullptr, *N11 = nullptr;
    QAction *Mgsem1 = nullptr;
    // Editing items, also reached by their shortcuts while the page has the focus.
    QAction *UndoAction = nullptr;   // Ctrl+Z
    QAction *RedoAction = nullptr;   // Ctrl+Y, Ctrl+Shift+Z
    QAction *CopyAction = nullptr;   // Ctrl+C
    QAction *PasteAction = nullptr;  // Ctrl+V
    QAction *ClearAction = nullptr;  // Delete

    // The cell under the pointer when the popup menu last opened; -1 after a right or
    // middle click outside the data cells.
    int mycol = -1;
    int myrow = -1;

    void SuperGrid1DrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect, QStyle::State State) const;
    void SuperGrid1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void SuperGrid1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SuperGrid1ContextPopup(QPoint MousePos, bool &Handled);

public slots:
    void btnLoadMatrixFromDBClick();
    void BtnsaveMatrixToDBClick();
    void N1Click(QAction *Sender);
    void N8Click(QAction *Sender);

signals:
    // The status bar's first panel should show this text.
    void statusTextChanged(const QString &text);

private:
    void buildPopupMenu();
    void prepareFonts();
    CellEdits fill(int col, int row, bool alongColumn, const QString &value);

    PageContext &m_context;
    MatrixModel *m_model = nullptr;
    QUndoStack *m_undoStack = nullptr;
    QString m_statusText;

    // Painting a screenful of cells must stay well within a frame: the fonts and their
    // measures are made once, and each one-character value is laid out once.
    QFont m_font, m_struckFont, m_turnedFont, m_turnedStruckFont;
    int m_ascent = 0, m_lineHeight = 0, m_turnedAscent = 0, m_turnedHWidth = 0;
    mutable std::array<QStaticText, 128> m_glyphs;
};

} // namespace editor
