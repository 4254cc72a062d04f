/*
 * The matrix page owns the model, the undo stack and the grid control. It routes the grid's
 * callbacks to its own handlers and offers load and save buttons plus a context menu of fills,
 * undo, redo, copy, paste and clear. Every cell change (typing, paste, clear, menu fill) goes
 * through applyEdits, which writes via the model and pushes the returned undo edits as one
 * command. The context's modified flag follows the model's cellsChanged and the undo stack's clean
 * state, and is reset after a load or a save. A right or middle click stores the cell under the
 * pointer in mycol and myrow, and the menu's fill items then read them.
 */
#include "editor/matrix/matrixpage.h"

#include "common/gui/helpviewer.h"
#include "common/gui/waitcursor.h"
#include "db/utree_dm.h"
#include "editor/matrix/cellclipboard.h"
#include "editor/matrix/matrixgridview.h"
#include "editor/matrix/matrixundo.h"
#include "editor/matrix/matrixstore.h"
#include "editor/matrix/questionrows.h"
#include "editor/shell/pagecontext.h"
#include "editor/shell/utree_progressbar.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

namespace {

// Shows the progress window for the lifetime of a long action; an error on the way hides it.
class ProgressShown {
public:
    explicit ProgressShown(TProgressForm &form) : m_form(form)
    {
        m_form.show();
        // Painted before the work blocks the window; the user's input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~ProgressShown() { m_form.hide(); }
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;

private:
    TProgressForm &m_form;
};

// Only the 52 ASCII letters qualify. Accented letters and digits do not start an alternatives
// hint.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

MatrixPage::MatrixPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet2"));
    help::setHelpContext(this, kHelpContext);

    m_model = new MatrixModel(this);
    // Any cell change marks the matrix modified. A load emits no cellsChanged, so loading alone
    // never does.
    connect(m_model, &MatrixModel::cellsChanged, this, [this] { m_context.setMatrixModified(true); });
    m_undoStack = new QUndoStack(this);
    // Undoing back to the stored matrix leaves nothing to save; redoing away from it does.
    connect(m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { m_context.setMatrixModified(!clean); });

    SuperGrid1 = new MatrixGridView(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    // The font is set before prepareFonts, which copies the grid's font into every derived font
    // and metric.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    SuperGrid1->setFont(font);
    prepareFonts();
    help::setHelpContext(SuperGrid1, kHelpContext);
    SuperGrid1->setMatrixModel(m_model);
    // Each callback forwards to a page member, so the grid itself knows nothing of the page.
    SuperGrid1->drawCell = [this](QPainter &canvas, int col, int row, const QRect &rect, QStyle::State state) {
        SuperGrid1DrawCell(canvas, col, row, rect, state);
    };
    SuperGrid1->cellColor = [this](int col, int row) { return dataCellColor(col, row); };
    SuperGrid1->editCells = [this](const CellEdits &edits) { applyEdits(edits); };
    SuperGrid1->deleteCells = [this] { ClearCells(); };
    SuperGrid1->mouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) { SuperGrid1MouseMove(shift, x, y); };
    SuperGrid1->mouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        SuperGrid1MouseUp(button, shift, x, y);
    };
    SuperGrid1->contextPopup = [this](QPoint pos, bool &handled) { SuperGrid1ContextPopup(pos, handled); };

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonColumn = new QVBoxLayout(ButtonPanel);
    ButtonColumn->setContentsMargins(8, 8, 8, 8);
    btnLoadMatrixFromDB = new QPushButton(QStringLiteral("Betöltés adatbázisból"), ButtonPanel);
    btnLoadMatrixFromDB->setObjectName(QStringLiteral("btnLoadMatrixFromDB"));
    BtnsaveMatrixToDB = new QPushButton(QStringLiteral("Rögzítés adatbázisba"), ButtonPanel);
    BtnsaveMatrixToDB->setObjectName(QStringLiteral("BtnsaveMatrixToDB"));
    ButtonColumn->addWidget(btnLoadMatrixFromDB);
    ButtonColumn->addWidget(BtnsaveMatrixToDB);
    ButtonColumn->addStretch(1);
    connect(btnLoadMatrixFromDB, &QPushButton::clicked, this, &MatrixPage::btnLoadMatrixFromDBClick);
    connect(BtnsaveMatrixToDB, &QPushButton::clicked, this, &MatrixPage::BtnsaveMatrixToDBClick);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SuperGrid1, 1);
    layout->addWidget(ButtonPanel);

    // Must follow the creation of m_undoStack, because the menu's undo and redo items connect to
    // it.
    buildPopupMenu();
}

MatrixPage::~MatrixPage()
{
    // The stack goes with the page's children and reports itself clean on the way; by then
    // neither the page nor its context may be there to hear it.
    m_undoStack->disconnect();
}

void MatrixPage::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QString &caption) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto separator = [this](const char *name) { PopupMenu1->addSeparator()->setObjectName(QString::fromLatin1(name)); };
    // The two headings only name their group of items; choosing one closes the menu.
    Fajkitltse1 = item("Fajkitltse1", QStringLiteral("Faj jellemzőinek kitöltése"));
    separator("N6");
    // N1 to N4 fill the clicked cell's whole column with their caption, trimmed first, so " -"
    // writes "-".
    N1 = item("N1", QStringLiteral("+"));
    N2 = item("N2", QStringLiteral(" -")); // a lone "-" would read as a separator
    N3 = item("N3", QStringLiteral("?"));
    N4 = item("N4", QStringLiteral("*"));
    separator("N5");
    Jellemzkitltsemindenfajra1 = item("Jellemzkitltsemindenfajra1", QStringLiteral("Jellemző kitöltése minden fajra"));
    separator("N7");
    // N8 to N11 do the same along the clicked cell's row.
    N8 = item("N8", QStringLiteral("+"));
    N9 = item("N9", QStringLiteral(" -"));
    N10 = item("N10", QStringLiteral("?"));
    N11 = item("N11", QStringLiteral("*"));
    separator("N13");
    UndoAction = item("UndoAction", QStringLiteral("Visszavonás"));
    RedoAction = item("RedoAction", QStringLiteral("Mégis"));
    CopyAction = item("CopyAction", QStringLiteral("Másolás"));
    PasteAction = item("PasteAction", QStringLiteral("Beillesztés"));
    ClearAction = item("ClearAction", QStringLiteral("Törlés"));
    separator("N12");
    Mgsem1 = item("Mgsem1", QStringLiteral("Mégsem"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Delete reaches the cell editor, which hands it on (MatrixGridView::deleteCells); the
    // key is shown in the menu only.
    ClearAction->setShortcut(QKeySequence(Qt::Key_Delete));
    // Added to the page with a with-children context, so these shortcuts work while the focus is
    // anywhere inside the page, the cell editor included.
    for (QAction *a : {UndoAction, RedoAction, CopyAction, PasteAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    ClearAction->setShortcutContext(Qt::WidgetShortcut);
    // Disabled at first: canUndoChanged and canRedoChanged fire only on a change, and a fresh
    // stack starts with nothing to undo or redo.
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    connect(m_undoStack, &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);
    connect(UndoAction, &QAction::triggered, m_undoStack, &QUndoStack::undo);
    connect(RedoAction, &QAction::triggered, m_undoStack, &QUndoStack::redo);
    connect(CopyAction, &QAction::triggered, this, &MatrixPage::CopyCells);
    connect(PasteAction, &QAction::triggered, this, &MatrixPage::PasteCells);
    connect(ClearAction, &QAction::triggered, this, &MatrixPage::ClearCells);
    // The lambda captures the action, so one handler serves four items and reads the value from
    // the caption.
    for (QAction *a : {N1, N2, N3, N4})
        connect(a, &QAction::triggered, this, [this, a] { N1Click(a); });
    for (QAction *a : {N8, N9, N10, N11})
        connect(a, &QAction::triggered, this, [this, a] { N8Click(a); });
}

QString MatrixPage::reloadQuestion()
{
    return QStringLiteral("Az adatok módosultak! Felülírja rögzítés nélkül? (A legutóbbi módosítások így el fognak veszni!)");
}

QString MatrixPage::overwriteQuestion()
{
    return QStringLiteral("A már kitöltött mezőket felülírja?");
}

void MatrixPage::LoadMatrixDataFromDB()
{
    WaitCursor wait;
    TDM &dm = m_context.dm();
    const qint64 group = m_context.groupId();
    // The corner heading keeps at most the first 255 characters of the group name.
    const QString corner = m_context.groupName().left(255);
    // Everything is read inside the load: whatever fails leaves an empty grid, never the
    // previous group's matrix under the new group's id.
    m_model->load([&](MatrixGrid &g) {
        // A set treeRowsSource supplies the question rows in place of the database query.
        const TreeRows rows = treeRowsSource ? treeRowsSource() : readQuestionRows(dm.DB_Zuderirav, dm.Trans_readonly, group);
        g.setLayout(group, corner, rows, taxonColumns(dm.t_ro_taxon));
        readStoredValues(g, dm.DB_Zuderirav, dm.Trans_readonly, group);
    });
    // The commands name cells of the grid that was; a new grid starts a new history.
    m_undoStack->clear();
    dm.t_ro_taxon.first();
    const MatrixGrid &g = grid();
    // A current cell is set only when there are more than three grid rows, at least one data
    // column and an answer row at grid row 2; otherwise none is chosen.
    if (g.RowCount() > 3 && g.ColCount() > 1 && g.isAnswerRow(2))
        SuperGrid1->setCurrentCell(1, 2);
    // Set explicitly, because the load reports no cell change of its own.
    m_context.setMatrixModified(false);
}

void MatrixPage::SaveMatrixdataToDatabase()
{
    const MatrixGrid &g = grid();
    TProgressForm &progress = m_context.progress();
    // One step per data column. std::max keeps the range non-empty: with ColCount 1 the bar runs
    // 0..1, not 0..0.
    progress.ProgressBar->setRange(0, std::max(1, g.ColCount() - 1));
    progress.ProgressBar->setValue(0);
    // Declared before the wait cursor, so on return or on a throw the cursor is restored first and
    // the progress form is hidden after.
    ProgressShown shown(progress);
    WaitCursor wait;
    TDM &dm = m_context.dm();
    saveMatrix(g, dm.DB_Zuderirav, dm.Trans_readonly, dm.trans_readwrite,
               [&progress](int column) { progress.ProgressBar->setValue(column); });
    if (dm.t_ro_attrs.isOpen())
        dm.t_ro_attrs.refresh();
    // After a save the old history is dropped, and the stored matrix becomes the new starting
    // point.
    m_undoStack->clear();
    m_context.setMatrixModified(false);
}

void MatrixPage::btnLoadMatrixFromDBClick()
{
    // Asks only when there are unsaved changes; declining keeps the edited matrix as it is.
    if (m_context.matrixModified() && !m_context.dialogs().confirm(reloadQuestion()))
        return;
    LoadMatrixDataFromDB();
}

void MatrixPage::BtnsaveMatrixToDBClick()
{
    SaveMatrixdataToDatabase();
    // Shown only after the save returns; an exception from the save skips it.
    m_context.dialogs().information(QStringLiteral("Kész"));
}

void MatrixPage::applyEdits(const CellEdits &edits)
{
    const CellEdits undo = m_model->setCells(edits);
    // Only real changes are pushed, so an empty list or a no-op edit never adds an empty undo
    // step.
    if (!undo.empty())
        m_undoStack->push(new CellsCommand(*m_model, undo));
}

QRect MatrixPage::selectedCells() const
{
    QRect rect;
    // Each selection range is shifted into grid coordinates and merged into one bounding
    // rectangle. For example, model rows 0–1 of column 2 become grid rect left 3, top 1, right 3,
    // bottom 2. Unselected cells between separate ranges are included.
    if (const QItemSelectionModel *selection = SuperGrid1->selectionModel())
        for (const QItemSelectionRange &range : selection->selection())
            rect |= QRect(QPoint(range.left() + 1, range.top() + 1), QPoint(range.right() + 1, range.bottom() + 1));
    // Without a selection, the current cell alone stands for it. With neither, the rectangle stays
    // empty.
    if (rect.isEmpty() && SuperGrid1->Col() >= 1 && SuperGrid1->Row() >= 1)
        rect = QRect(SuperGrid1->Col(), SuperGrid1->Row(), 1, 1);
    return rect;
}

QString MatrixPage::pasteTooLongMessage(const QString &value, const QString &taxon, const QString &question)
{
    return QStringLiteral("A beillesztés elmaradt: egy mezőbe egy karakter írható, de a(z) \"%1\" érték ide kerülne: %2 / %3")
        .arg(value, taxon, question);
}

QString MatrixPage::pasteBadCharMessage(const QString &value, const QString &taxon, const QString &question)
{
    return QStringLiteral("A beillesztés elmaradt: a(z) \"%1\" érték nem tárolható az adatbázisban. Helye: %2 / %3")
        .arg(value, taxon, question);
}

void MatrixPage::CopyCells()
{
    const QRect rect = selectedCells();
    // An empty rectangle leaves the clipboard untouched.
    if (!rect.isEmpty())
        QGuiApplication::clipboard()->setText(cellsToText(grid(), rect));
}

void MatrixPage::PasteCells()
{
    const int col = SuperGrid1->Col(), row = SuperGrid1->Row();
    // Pasting needs a current cell as its top-left anchor.
    if (col < 1 || row < 1)
        return;
    const PasteEdits paste = pasteEdits(grid(), col, row, parseCellText(QGuiApplication::clipboard()->text()));
    // One refused value cancels the whole paste. The message names that value and its cell by
    // taxon and trimmed question text.
    if (paste.refused()) {
        const QString taxon = grid().colHeading(paste.col);
        const QString question = grid().rowHeading(paste.row).trimmed();
        m_context.dialogs().error(paste.tooLong ? pasteTooLongMessage(paste.value, taxon, question)
                                                : pasteBadCharMessage(paste.value, taxon, question));
        return;
    }
    applyEdits(paste.edits);
}

void MatrixPage::ClearCells()
{
    const QRect rect = selectedCells();
    CellEdits edits;
    // An empty rectangle runs no iterations, so applyEdits gets an empty list and nothing is
    // recorded.
    for (int col = rect.left(); col <= rect.right(); ++col)
        for (int row = rect.top(); row <= rect.bottom(); ++row)
            if (grid().isDataCell(col, row) && grid().isAnswerRow(row))
                edits.push_back({col, row, QString()});
    applyEdits(edits);
}

QColor MatrixPage::dataCellColor(int col, int row) const
{
    // Inner rows ignore the banding and take one colour across all columns.
    if (!grid().isAnswerRow(row))
        return innerRowColor();
    // Bands: even rows in the info background throughout, odd rows white and cream in
    // alternating columns.
    if (row % 2 == 0)
        return SuperGrid1->palette().color(QPalette::ToolTipBase);
    // For example, (2,4) takes the tooltip background, (1,3) cream and (2,3) white.
    return col % 2 ? creamColor() : QColor(Qt::white);
}

void MatrixPage::prepareFonts()
{
    m_font = SuperGrid1->font();
    m_struckFont = m_font;
    m_struckFont.setStrikeOut(true);
    m_turnedFont = m_font;
    m_turnedFont.setFamily(QStringLiteral("Tahoma"));
    m_turnedStruckFont = m_turnedFont;
    m_turnedStruckFont.setStrikeOut(true);
    const QFontMetrics metrics(m_font);
    m_ascent = metrics.ascent();
    m_lineHeight = metrics.height();
    const QFontMetrics turned(m_turnedFont);
    m_turnedAscent = turned.ascent();
    m_turnedHWidth = turned.horizontalAdvance(u'h');
    // The glyph cache was prepared with the old font, so it is emptied and refilled lazily by
    // SuperGrid1DrawCell.
    for (QStaticText &glyph : m_glyphs)
        glyph = QStaticText();
}

void MatrixPage::SuperGrid1DrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect, QStyle::State State) const
{
    const MatrixGrid &g = grid();
    if (ACol >= 1 && ARow >= 1) {
        // Data cells, most of every repaint. The painter already has the grid's font.
        canvas.fillRect(Rect, dataCellColor(ACol, ARow));
        canvas.setPen(Qt::black);
        // Centres one text line vertically. With a row height of 24 and a line height of 13, the
        // text top sits 5 pixels below the cell top.
        const QPoint at(Rect.left() + 2, Rect.top() + (Rect.height() - m_lineHeight) / 2);
        const std::uint8_t code = g.cellCode(ACol, ARow);
        // Codes below kSideTable are cached as one character each and laid out once per font.
        // Other non-zero codes draw the cell's text every time. Code 0 draws nothing.
        if (code != 0 && code < CellStore::kSideTable) {
            QStaticText &glyph = m_glyphs[code];
            if (glyph.text().isEmpty()) {
                glyph.setText(QString(QChar(code)));
                glyph.setTextFormat(Qt::PlainText);
                glyph.prepare(QTransform(), m_font);
            }
            canvas.drawStaticText(at, glyph);
        } else if (code != 0) {
            canvas.drawText(at.x(), at.y() + m_ascent, g.cell(ACol, ARow));
        }
        if (State & QStyle::State_Selected) {
            // A range selection shows as a frame; the cell keeps its colour.
            canvas.setPen(SuperGrid1->palette().color(QPalette::Highlight));
            canvas.drawRect(Rect.adjusted(0, 0, -1, -1));
        }
        return;
    }

    const QString text = g.Cells(ACol, ARow);
    const int object = g.Objects(ACol, ARow);
    canvas.setPen(Qt::black);
    if (ACol == 0 && ARow == 0) {
        canvas.setFont(m_font);
        canvas.fillRect(Rect, cornerColor());
        canvas.setClipRect(Rect);
        // Centres on the heading column's full width, not on Rect. A width of 200 and a text 60
        // wide give x = 70.
        const int x = (SuperGrid1->ColWidths(0) - QFontMetrics(m_font).horizontalAdvance(text)) / 2;
        const int y = SuperGrid1->RowHeights(0) / 2;
        canvas.drawText(Rect.left() + x, Rect.top() + y + m_ascent, text);
    } else if (ARow == 0) {
        // Taxon names run upward, struck out when the taxon is not marked for export.
        canvas.setFont(object == 0 ? m_turnedStruckFont : m_turnedFont);
        canvas.fillRect(Rect, SuperGrid1->palette().color(QPalette::Button));
        // After the turn, the text reads bottom to top, starting one 'h' width above the cell's
        // bottom edge with its baseline one ascent right of the left edge.
        canvas.translate(Rect.left() + 1, Rect.bottom() + 1 - m_turnedHWidth);
        canvas.rotate(-90);
        canvas.drawText(0, m_turnedAscent, text);
    } else {
        canvas.setFont(object == 0 ? m_struckFont : m_font);
        canvas.fillRect(Rect, questionColor(ARow));
        canvas.setClipRect(Rect);
        canvas.drawText(Rect.left() + 1, Rect.top() + 3 + m_ascent, text);
    }
}

void MatrixPage::SuperGrid1MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    int ACol = -1, ARow = -1;
    SuperGrid1->MouseToCell(X, Y, ACol, ARow);
    const MatrixGrid &g = grid();

    // Shows the heading of the taxon column under the pointer. It is emitted only on a change, so
    // moving within one column sends nothing.
    const QString status = ACol >= 1 ? g.Cells(ACol, 0) : QString();
    if (status != m_statusText) {
        m_statusText = status;
        emit statusTextChanged(status);
    }

    // Outside the data cells, the tooltip is left as it was.
    if (ACol >= 1 && ACol < g.ColCount() && ARow >= 1 && ARow < g.RowCount()) {
        // A letter marks a group of alternatives: the hint lists every answer of this taxon
        // that carries the same letter.
        const QString text = g.cell(ACol, ARow);
        // An empty cell reads as a space, which is no letter, so the hint becomes empty and the
        // tooltip is cleared.
        const QChar letter = text.isEmpty() ? QChar(u' ') : text.at(0);
        QString hint;
        if (isAsciiLetter(letter)) {
            hint = QString(letter) + QStringLiteral(": ");
            // Includes the hovered row itself. For example, "a" in rows 2 and 5 of the column
            // gives "a: <row 2 heading> / <row 5 heading> / ".
            for (int r = 1; r < g.RowCount(); ++r)
                if (g.cellIs(ACol, r, letter))
                    hint += g.rowHeading(r) + QStringLiteral(" / ");
        }
        // Set only on a change, so moving within cells of the same hint does not reset a shown
        // tooltip.
        if (SuperGrid1->toolTip() != hint)
            SuperGrid1->setToolTip(hint);
    }
}

void MatrixPage::SuperGrid1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    // Only the right and middle buttons open the menu; left releases do nothing here.
    if (Button != Qt::RightButton && Button != Qt::MiddleButton)
        return;
    // The clicked cell is kept for the fill items. Outside the data cells, it is reset to -1, -1
    // and no menu opens.
    SuperGrid1->MouseToCell(X, Y, mycol, myrow);
    if (mycol >= 1 && myrow >= 1) {
        PopupMenu1->popup(SuperGrid1->mapToGlobal(QPoint(X, Y)));
    } else {
        mycol = -1;
        myrow = -1;
    }
}

void MatrixPage::SuperGrid1ContextPopup(QPoint, bool &Handled)
{
    // The menu opens on the button's release only, never a second time.
    Handled = true;
}

// Collects the edits of a fill without writing them. Filled cells are judged after trimming. The
// first filled cell met asks whether to overwrite; answering no keeps every filled cell and still
// fills the blank ones.
CellEdits MatrixPage::fill(int col, int row, bool alongColumn, const QString &value)
{
    const MatrixGrid &g = grid();
    CellEdits edits;
    enum class Decision { Undecided, Overwrite, Keep } decision = Decision::Undecided;
    auto visit = [&](int c, int r) {
        if (!g.trimmedCell(c, r).isEmpty()) {
            // Asked once per fill, at the first filled cell met.
            if (decision == Decision::Undecided)
                decision = m_context.dialogs().confirm(overwriteQuestion()) ? Decision::Overwrite : Decision::Keep;
            if (decision == Decision::Keep)
                return;
        }
        edits.push_back({c, r, value});
    };
    if (alongColumn) {
        // A column outside the data area, including -1 from a click outside the cells, yields no
        // edits.
        if (col < 1 || col >= g.ColCount())
            return {};
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.isAnswerRow(r))
                visit(col, r);
    } else {
        // A row fill over an inner row, or outside the grid, yields nothing.
        if (row < 1 || row >= g.RowCount() || !g.isAnswerRow(row))
            return {};
        for (int c = 1; c < g.ColCount(); ++c)
            visit(c, row);
    }
    return edits;
}

void MatrixPage::N1Click(QAction *Sender)
{
    // The trimmed caption is the value written into each visited cell.
    applyEdits(fill(mycol, myrow, true, Sender->text().trimmed()));
}

void MatrixPage::N8Click(QAction *Sender)
{
    applyEdits(fill(mycol, myrow, false, Sender->text().trimmed()));
}

} // namespace editor
