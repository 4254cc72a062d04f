/*
 * Builds the matrix grid's table view from a one-character line editor, a header and a delegate,
 * both of which hand painting to the view's drawCell callback. The view keeps a persistent editor
 * open on the current editable cell, moves it and the focus in currentChanged, and refreshes it
 * from the model in dataChanged. Typed characters reach the grid as CellEdits through editCells,
 * or go straight to the model when that callback is unset. One event filter, on the viewport,
 * headers, corner button and editors, reports mouse moves, right and middle button releases and
 * context menus to callbacks in view coordinates.
 */
#include "editor/matrix/matrixgridview.h"

#include "db/latin2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>

namespace editor {

// --- OneCharEdit ---

OneCharEdit::OneCharEdit(QWidget *parent) : QLineEdit(parent)
{
    // No frame, so the editor fills its cell; drag and drop are off, so no text arrives by
    // dropping.
    setFrame(false);
    setDragEnabled(false);
    setAcceptDrops(false);
}

void OneCharEdit::take(const QString &text)
{
    // Empty text (a cleared cell) always passes. A character the Latin-2 key database cannot hold
    // beeps and leaves both the editor and the cell unchanged.
    if (!text.isEmpty() && !latin2::canEncode(text)) {
        QApplication::beep();
        return;
    }
    // The editor shows the character at once; when the model's change comes back, setEditorData
    // finds the same text and leaves it.
    setText(text);
    emit typed(text);
}

void OneCharEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        // Delete without Ctrl or Meta goes to the view's deleteCells callback instead of editing.
        // With Ctrl or Meta it falls through to the shortcut check below and is ignored.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            emit deletePressed();
            return;
        }
        break;
    case Qt::Key_Backspace:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            // Backspace clears the whole cell, since the cell holds at most one character.
            take(QString());
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // One character has nowhere to move to inside it: the grid moves to another cell.
        event->ignore();
        return;
    default:
        break;
    }
    // Shortcuts (copy, paste, undo) belong to the grid and the window, not to this editor.
    const bool shortcut = (event->modifiers() & Qt::MetaModifier) ||
                          ((event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier));
    const QString text = event->text();
    // Only the first character of the text is taken, and only a printable one; anything else is
    // ignored and goes on to the view.
    if (!shortcut && !text.isEmpty() && text.at(0).isPrint()) {
        take(text.left(1));
        return;
    }
    event->ignore();
}

void OneCharEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // A composed character (dead keys, input methods) counts like a typed one.
    if (!event->commitString().isEmpty())
        take(event->commitString().left(1));
    // The base class never receives the event, so text still being composed is not shown inside
    // the editor.
    event->accept();
}

namespace {

// A line editor would take copy, paste and undo for itself; here they go to the shortcuts.
class ShortcutPassFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An ignored ShortcutOverride lets a Ctrl or Meta key go to the window's shortcuts instead
        // of the line edit; returning true keeps the line edit from accepting it itself.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->modifiers() & Qt::MetaModifier) ||
                ((key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier))) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QColor gridLineColor(const QWidget &w)
{
    QStyleOptionViewItem option;
    option.initFrom(&w);
    // The style's table grid line color, the same one a QTableView uses for its own lines.
    return QColor::fromRgba(static_cast<QRgb>(w.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &w)));
}

} // namespace

// --- MatrixHeader ---

MatrixHeader::MatrixHeader(Qt::Orientation orientation, MatrixGridView &grid) : QHeaderView(orientation, &grid), m_grid(grid)
{
    // A click on a heading neither selects its row or column nor highlights it; the clicks reach
    // the view's event filter instead.
    setSectionsClickable(false);
    setHighlightSections(false);
    // Needed so that moves over the headings reach the mouseMove callback.
    setMouseTracking(true);
}

QSize MatrixHeader::sizeHint() const
{
    // Fixed: the heading row is 200 high and the heading column 200 wide, whatever the texts.
    return orientation() == Qt::Horizontal ? QSize(length(), MatrixGridView::kHeadingSize)
                                           : QSize(MatrixGridView::kHeadingSize, length());
}

void MatrixHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const bool horizontal = orientation() == Qt::Horizontal;
    // Header sections count from 0, while grid columns and rows count from 1: horizontal section 4
    // is grid cell (5, 0).
    const int col = horizontal ? logicalIndex + 1 : 0;
    const int row = horizontal ? 0 : logicalIndex + 1;
    if (m_grid.drawCell) {
        painter->save();
        // Inset by one pixel on the right and bottom, where the grid lines are drawn next. Painter
        // state is saved because drawCell may change it before the pen is set.
        m_grid.drawCell(*painter, col, row, rect.adjusted(0, 0, -1, -1), QStyle::State_None);
        painter->restore();
    }
    painter->setPen(gridLineColor(m_grid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

// --- MatrixDelegate ---

MatrixDelegate::MatrixDelegate(MatrixGridView &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

void MatrixDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // No save and restore: a data cell changes only the pen, which the view sets itself
    // before it draws anything else.
    if (m_grid.drawCell)
        m_grid.drawCell(*painter, MatrixModel::gridCol(index), MatrixModel::gridRow(index), option.rect, option.state);
}

QWidget *MatrixDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new OneCharEdit(parent);
    editor->setObjectName(QStringLiteral("InplaceEditor"));
    editor->setFont(m_grid.font());
    const int col = MatrixModel::gridCol(index), row = MatrixModel::gridRow(index);
    QPalette palette = editor->palette();
    // The editor's background matches the cell's color from cellColor, or white without that
    // callback; its text is always black.
    palette.setColor(QPalette::Base, m_grid.cellColor ? m_grid.cellColor(col, row) : QColor(Qt::white));
    palette.setColor(QPalette::Text, Qt::black);
    editor->setPalette(palette);
    // The filter is parented to the editor, so it is deleted together with it.
    editor->installEventFilter(new ShortcutPassFilter(editor));
    // A persistent index follows the cell if rows or columns move while the editor lives; once the
    // cell is gone, the lambda does nothing.
    const QPersistentModelIndex cell(index);
    MatrixGridView *grid = &m_grid;
    connect(editor, &OneCharEdit::typed, grid, [grid, cell](const QString &text) {
        if (!cell.isValid())
            return;
        const CellEdits edit{{MatrixModel::gridCol(cell), MatrixModel::gridRow(cell), text}};
        if (grid->editCells)
            grid->editCells(edit);
        else if (grid->matrixModel())
            grid->matrixModel()->setCells(edit);
    });
    // Without deleteCells, Delete clears just this cell. It goes the same way as typing, but the
    // editor's text is left for the model's refresh to update.
    connect(editor, &OneCharEdit::deletePressed, grid, [grid, editor] {
        if (grid->deleteCells)
            grid->deleteCells();
        else
            emit editor->typed(QString());
    });
    // Mouse events over the editor then reach the view's event filter, like those over the cells.
    m_grid.watch(editor);
    return editor;
}

void MatrixDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (edit->text() != text)
        edit->setText(text);
}

// Values are written when typed, through the typed connection, so closing the editor commits
// nothing further.
void MatrixDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void MatrixDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers the cell rectangle exactly.
    editor->setGeometry(option.rect);
}

// --- MatrixGridView ---

MatrixGridView::MatrixGridView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new MatrixHeader(Qt::Horizontal, *this));
    setVerticalHeader(new MatrixHeader(Qt::Vertical, *this));
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // A minimum of 1 lets sections be made very narrow without Qt raising them to its default
        // minimum.
        header->setMinimumSectionSize(1);
    }
    horizontalHeader()->setDefaultSectionSize(kTaxonColWidth);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    setItemDelegate(new MatrixDelegate(*this));
    // No editing on demand: the current cell's editor is always open (currentChanged).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One rectangular block at a time, the shape that cellsToText and pasteEdits work on.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // Disabled, so a click on the corner does not select the whole table; the button stays a child
    // and eventFilter paints it.
    setCornerButtonEnabled(false);
    setTabKeyNavigation(true);

    // The corner between the headings is the view's own corner button; it is painted as the
    // grid's corner cell.
    m_corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    viewport()->setMouseTracking(true);
    for (QWidget *w : {viewport(), static_cast<QWidget *>(horizontalHeader()), static_cast<QWidget *>(verticalHeader()), m_corner})
        if (w)
            watch(w);
}

void MatrixGridView::watch(QWidget *w)
{
    w->setMouseTracking(true);
    w->installEventFilter(this);
}

void MatrixGridView::setMatrixModel(MatrixModel *model)
{
    m_model = model;
    setModel(model);
}

void MatrixGridView::MouseToCell(int x, int y, int &col, int &row) const
{
    // Gives (-1, -1) outside every part. The corner is checked first, then the headers, then the
    // viewport, so overlapping geometry resolves in that order.
    col = row = -1;
    const QPoint p(x, y);
    const QHeaderView *top = horizontalHeader();
    const QHeaderView *left = verticalHeader();
    if (m_corner && m_corner->isVisible() && m_corner->geometry().contains(p)) {
        col = row = 0;
    } else if (top->isVisible() && top->geometry().contains(p)) {
        // logicalIndexAt takes header-local coordinates, so the header's position in the view is
        // subtracted; a point past the last section gives -1 and leaves (-1, -1).
        const int section = top->logicalIndexAt(p.x() - top->x());
        if (section >= 0) {
            col = section + 1;
            row = 0;
        }
    } else if (left->isVisible() && left->geometry().contains(p)) {
        const int section = left->logicalIndexAt(p.y() - left->y());
        if (section >= 0) {
            col = 0;
            row = section + 1;
        }
    } else if (viewport()->geometry().contains(p)) {
        const int c = columnAt(p.x() - viewport()->x());
        const int r = rowAt(p.y() - viewport()->y());
        if (c >= 0 && r >= 0) {
            col = c + 1;
            row = r + 1;
        }
    }
}

QRect MatrixGridView::CellRect(int col, int row) const
{
    const QHeaderView *top = horizontalHeader();
    const QHeaderView *left = verticalHeader();
    int x = 0, w = 0, y = 0, h = 0;
    if (col == 0) {
        x = left->x();
        w = left->width();
    } else {
        // sectionViewportPosition follows scrolling, so a cell scrolled out of sight gets
        // coordinates outside the viewport.
        x = viewport()->x() + top->sectionViewportPosition(col - 1);
        w = top->sectionSize(col - 1);
    }
    if (row == 0) {
        y = top->y();
        h = top->height();
    } else {
        y = viewport()->y() + left->sectionViewportPosition(row - 1);
        h = left->sectionSize(row - 1);
    }
    return QRect(x, y, w, h);
}

int MatrixGridView::Col() const
{
    // -1 for both column and row when there is no current cell.
    return currentIndex().isValid() ? MatrixModel::gridCol(currentIndex()) : -1;
}

int MatrixGridView::Row() const
{
    return currentIndex().isValid() ? MatrixModel::gridRow(currentIndex()) : -1;
}

void MatrixGridView::setCurrentCell(int col, int row)
{
    // Has no effect until setMatrixModel has supplied a model.
    if (m_model)
        setCurrentIndex(m_model->indexOfCell(col, row));
}

void MatrixGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Only the persistent editor is taken; any other index widget stays.
    QWidget *old = previous.isValid() && isPersistentEditorOpen(previous) ? indexWidget(previous) : nullptr;
    const bool hadFocus = old && old->hasFocus();
    // The focus goes to the grid before the old editor goes: a focused widget that is
    // hidden hands the focus on along the tab chain, out of the grid.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    QTableView::currentChanged(current, previous);
    // Closed only after the base class has moved the current index and the focus is safe in the
    // grid.
    if (old)
        closePersistentEditor(previous);
    // Cells the model's flags mark as not editable get no editor.
    if (current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
        openPersistentEditor(current);
        // The new editor takes the focus only if the old one had it or the grid has it, so moving
        // the current cell from code does not pull the focus from elsewhere.
        if (hadFocus || hasFocus())
            if (QWidget *editor = indexWidget(current))
                editor->setFocus(Qt::OtherFocusReason);
    }
}

void MatrixGridView::focusInEvent(QFocusEvent *event)
{
    // Focus arriving at the grid passes on to the open editor, so typing goes straight into the
    // current cell.
    QTableView::focusInEvent(event);
    const QModelIndex current = currentIndex();
    if (current.isValid() && isPersistentEditorOpen(current))
        if (QWidget *editor = indexWidget(current))
            editor->setFocus(event->reason());
}

void MatrixGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    const QModelIndex current = currentIndex();
    // Only when the current cell lies inside the changed range does its editor reload, for example
    // after an undo or a paste; setEditorData skips identical text.
    if (current.isValid() && current.row() >= topLeft.row() && current.row() <= bottomRight.row() &&
        current.column() >= topLeft.column() && current.column() <= bottomRight.column())
        if (QWidget *editor = indexWidget(current))
            itemDelegateForIndex(current)->setEditorData(editor, current);
}

int MatrixGridView::ColWidths(int col) const
{
    // Column 0 is the heading column, whose width is the vertical header's width; row 0 likewise
    // takes the horizontal header's height.
    return col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
}

int MatrixGridView::RowHeights(int row) const
{
    return row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
}

bool MatrixGridView::eventFilter(QObject *watched, QEvent *event)
{
    // The corner button's own painting is replaced by the corner cell, drawn like the header
    // sections; returning true skips the button's paint.
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        const QRect rect = m_corner->rect();
        if (drawCell)
            drawCell(painter, 0, 0, rect.adjusted(0, 0, -1, -1), QStyle::State_None);
        painter.setPen(gridLineColor(*this));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        return true;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    // Only widgets inside the view pass, that is, those registered through watch, including the
    // editors.
    if (w && isAncestorOf(w)) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *me = static_cast<QMouseEvent *>(event);
            // Positions are mapped into the view's coordinates, the ones MouseToCell and CellRect
            // use.
            const QPoint p = w->mapTo(this, me->position().toPoint());
            if (mouseMove)
                mouseMove(me->modifiers(), p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The right and the middle button act on release only and leave the current
            // cell where it is (nor does the middle button paste into the editor).
            const auto *me = static_cast<QMouseEvent *>(event);
            // Swallowing the press keeps QTableView from moving the current cell or the selection,
            // and keeps the editor from pasting on the middle button.
            if (me->button() == Qt::RightButton || me->button() == Qt::MiddleButton)
                return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton || me->button() == Qt::MiddleButton) {
                const QPoint p = w->mapTo(this, me->position().toPoint());
                if (mouseUp)
                    mouseUp(me->button(), me->modifiers(), p.x(), p.y());
                return true;
            }
            break;
        }
        case QEvent::ContextMenu: {
            const auto *ce = static_cast<QContextMenuEvent *>(event);
            bool handled = false;
            // contextPopup sets handled to consume the event; otherwise it goes on to the default
            // handling.
            if (contextPopup)
                contextPopup(w->mapTo(this, ce->pos()), handled);
            if (handled)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace editor
