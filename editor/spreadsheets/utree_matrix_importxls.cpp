/*
 * Export and import of the matrix page's workbooks. MatrixWorkbooks adds two buttons to the page.
 * Export writes the page's grid through matrixxls::matrixWorkbook. Import reads a workbook into a
 * matrixxls::Staging and hands it, with the page's grid, to TMatrixImportxlsForm, calling
 * Initialize, then setStaging, then ProcessData. ProcessData compares the two into m_comparison.
 * StagingGridView shows the result, and every one of its cells is painted through the drawCell
 * callback, which is tmpgrid2DrawCell. If the dialog is accepted, matrixxls::copyEdits turns the
 * staging into edits that the page applies in one call. Accepting is blocked while refusal()
 * returns a message.
 */
#include "editor/spreadsheets/utree_matrix_importxls.h"

#include "common/gui/waitcursor.h"
#include "editor/matrix/matrixpage.h"
#include "editor/shell/pagecontext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

// ---- StagingGridView ----

StagingGridView::StagingGridView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // paintEvent fills the whole viewport itself, so Qt's own background fill is not needed.
    viewport()->setAutoFillBackground(false);
}

// Column 0 and row 0 are the headings and are counted in cols and rows. Negative sizes become 0,
// which makes paintEvent draw only the background.
void StagingGridView::setSize(int cols, int rows)
{
    m_cols = std::max(0, cols);
    m_rows = std::max(0, rows);
    updateScrollBars();
    viewport()->update();
}

void StagingGridView::updateScrollBars()
{
    const QSize view = viewport()->size();
    // Content extent is one heading plus the remaining cells. Example: 3 columns, heading 200,
    // cell width 20 gives 200 + 2*20 = 240. In a 300-pixel-wide viewport the range is then 0, so
    // there is nothing to scroll.
    const int width = m_cols > 0 ? m_heading + (m_cols - 1) * m_cellWidth : 0;
    const int height = m_rows > 0 ? m_heading + (m_rows - 1) * m_cellHeight : 0;
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    // A page is the viewport less the fixed heading strip, because only that part scrolls.
    horizontalScrollBar()->setPageStep(std::max(1, view.width() - m_heading));
    horizontalScrollBar()->setSingleStep(m_cellWidth);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height() - m_heading));
    verticalScrollBar()->setSingleStep(m_cellHeight);
}

QRect StagingGridView::cellRect(int col, int row) const
{
    // Column 0 and row 0 sit at 0 whatever the scroll position, which keeps the headings in place.
    // Other cells shift by the scroll value. Example: heading 200, width 20, scroll 40, column 3
    // gives x = 200 + 40 - 40 = 200.
    const int x = col == 0 ? 0 : m_heading + (col - 1) * m_cellWidth - horizontalScrollBar()->value();
    const int y = row == 0 ? 0 : m_heading + (row - 1) * m_cellHeight - verticalScrollBar()->value();
    return QRect(x, y, col == 0 ? m_heading : m_cellWidth, row == 0 ? m_heading : m_cellHeight);
}

void StagingGridView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    if (m_cols == 0 || m_rows == 0 || !drawCell)
        return;
    const QSize view = viewport()->size();
    const int x0 = horizontalScrollBar()->value(), y0 = verticalScrollBar()->value();
    // Grid lines: the gaps of one pixel left between the cells.
    const QRect last = cellRect(m_cols - 1, m_rows - 1);
    // Paints the extent of all cells grey. Each cell is later drawn one pixel smaller (adjusted
    // -1,-1), so this grey shows through as the grid lines. The extent is at least the heading
    // size.
    p.fillRect(QRect(0, 0, std::max(m_heading, last.right() + 1), std::max(m_heading, last.bottom() + 1)), QColor(0xA0, 0xA0, 0xA0));
    // Visible data columns come from the scroll offset. Example: x0 = 45, width 20 gives first
    // column 1 + 2 = 3, which lies at x = 195 and is partly hidden behind the heading. The clip
    // rectangle trims it.
    const int firstCol = std::max(1, 1 + x0 / m_cellWidth);
    const int lastCol = std::min(m_cols - 1, 1 + (x0 + view.width()) / m_cellWidth);
    const int firstRow = std::max(1, 1 + y0 / m_cellHeight);
    const int lastRow = std::min(m_rows - 1, 1 + (y0 + view.height()) / m_cellHeight);
    // Each cell is clipped to both its own rectangle and its area, so scrolled cells never paint
    // over the fixed headings. save/restore keeps the callback's pen, font and transform from
    // reaching the next cell.
    auto paint = [&](int c, int r, const QRect &clip) {
        const QRect rect = cellRect(c, r).adjusted(0, 0, -1, -1);
        p.save();
        p.setClipRect(clip.intersected(rect));
        drawCell(p, c, r, rect);
        p.restore();
    };
    // The data area starts right and below the headings. Its extra width past the viewport edge
    // only clips nothing.
    const QRect dataArea(m_heading, m_heading, view.width(), view.height());
    for (int c = firstCol; c <= lastCol; ++c)
        for (int r = firstRow; r <= lastRow; ++r)
            paint(c, r, dataArea);
    const QRect topArea(m_heading, 0, view.width(), m_heading);
    for (int c = firstCol; c <= lastCol; ++c)
        paint(c, 0, topArea);
    const QRect leftArea(0, m_heading, m_heading, view.height());
    for (int r = firstRow; r <= lastRow; ++r)
        paint(0, r, leftArea);
    // The corner cell is painted last, at a fixed place.
    paint(0, 0, QRect(0, 0, m_heading, m_heading));
}

void StagingGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The scroll ranges depend on the viewport size, which is only settled once the widget is
    // shown or resized.
    updateScrollBars();
}

void StagingGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void StagingGridView::scrollContentsBy(int, int)
{
    // Repaints instead of letting the base class shift pixels. cellRect reads the scroll bar
    // values directly, and the headings must stay still.
    viewport()->update();
}

// ---- TMatrixImportxlsForm ----

namespace {

// Colours the legend text. struck adds a strike-out, matching the font of removed cells in the
// grid.
QLabel *legend(const QString &text, const QColor &color, QWidget *parent, const char *name, bool struck = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    if (struck) {
        QFont f = label->font();
        f.setStrikeOut(true);
        label->setFont(f);
    }
    return label;
}

QString quoted(const QString &text)
{
    // Blank or whitespace-only text reads "(üres)". Any other text is trimmed and put in Hungarian
    // quotes.
    return text.trimmed().isEmpty() ? QStringLiteral("(üres)") : QStringLiteral("„") + text.trimmed() + QStringLiteral("”");
}

} // namespace

TMatrixImportxlsForm::TMatrixImportxlsForm(PageContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("MatrixImportxlsForm"));
    setWindowTitle(QStringLiteral("Határozóadatok importja xls file-ból"));
    setModal(true);
    resize(900, 620);

    tmpgrid2 = new StagingGridView(this);
    tmpgrid2->setObjectName(QStringLiteral("tmpgrid2"));
    // The turned font is the plain font; the rotation for the taxon headings is done by the
    // painter in tmpgrid2DrawCell.
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPointSize(8);
    tmpgrid2->setFont(m_font);
    m_turnedFont = m_font;
    m_struckFont = m_font;
    m_struckFont.setStrikeOut(true);
    tmpgrid2->drawCell = [this](QPainter &p, int c, int r, const QRect &rect) { tmpgrid2DrawCell(p, c, r, rect); };

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("LegendPanel"));
    LegendModified = legend(QStringLiteral("Módosított adat"), modifiedColor(), panel, "LegendModified");
    LegendNew = legend(QStringLiteral("Új adat"), newColor(), panel, "LegendNew");
    LegendRemoved = legend(QStringLiteral("Törölt adat"), removedColor(), panel, "LegendRemoved", true);
    LegendBad = legend(QStringLiteral("Nem betölthető adat"), badColor(), panel, "LegendBad");
    NoteLabel = new QLabel(panel);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    BitBtn1 = new QPushButton(QStringLiteral("Módosítások végrehajtása"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Mégse"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *legends = new QHBoxLayout;
    for (QLabel *l : {LegendModified, LegendNew, LegendRemoved, LegendBad}) {
        legends->addWidget(l);
        legends->addSpacing(14);
    }
    legends->addStretch(1);
    legends->addWidget(BitBtn1);
    legends->addWidget(BitBtn2);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 4, 0, 0);
    panelLayout->addWidget(NoteLabel);
    panelLayout->addLayout(legends);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tmpgrid2, 1);
    layout->addWidget(panel);

    connect(BitBtn1, &QPushButton::clicked, this, &TMatrixImportxlsForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMatrixImportxlsForm::BitBtn2Click);
    // Called so the legends show zero counts and the note is hidden before any workbook is staged.
    Initialize();
}

TMatrixImportxlsForm::~TMatrixImportxlsForm() = default;

void TMatrixImportxlsForm::Initialize()
{
    // Drops any earlier staging and comparison, and shows an empty 2×2 grid.
    m_staging.reset();
    m_grid = nullptr;
    m_comparison = {};
    m_innerRow.clear();
    tmpgrid2->setHeadingSize(200);
    tmpgrid2->setCellSize(20, 24);
    tmpgrid2->setSize(2, 2);
    showLegend();
}

void TMatrixImportxlsForm::setStaging(std::unique_ptr<matrixxls::Staging> staging, const MatrixGrid &grid)
{
    m_staging = std::move(staging);
    m_grid = &grid;
    // Indexed by staging row. Row 0, the heading row, stays false.
    m_innerRow.assign(std::size_t(m_staging->rowCount()), false);
    for (int r = 1; r < m_staging->rowCount(); ++r) {
        // A row whose heading does not begin with a blank is an inner question.
        const QString heading = m_staging->cell(0, r) + QLatin1Char(' ');
        // The appended space makes at(0) exist for an empty heading, and an empty heading counts
        // as an answer row. Example: "  color" gives an answer row, "Leaf" gives an inner row.
        m_innerRow[std::size_t(r)] = heading.at(0) > QLatin1Char(' ');
    }
}

void TMatrixImportxlsForm::ProcessData()
{
    // Requires setStaging first. Without it the call does nothing, and the grid keeps its
    // Initialize size.
    if (!m_staging || !m_grid)
        return;
    m_comparison = matrixxls::compare(*m_grid, *m_staging);
    // The view takes its size from the comparison, not the staging.
    tmpgrid2->setSize(m_comparison.cols, m_comparison.rows);
    showLegend();
}

QString TMatrixImportxlsForm::cellLabel(int col, int row) const
{
    // Cells outside the matrix give an empty label.
    if (!m_grid || !m_grid->isDataCell(col, row))
        return QString();
    return m_grid->rowHeading(row).trimmed() + QStringLiteral(" / ") + m_grid->colHeading(col);
}

QString TMatrixImportxlsForm::refusal() const
{
    const matrixxls::Comparison &cmp = m_comparison;
    // An empty result is what lets BitBtn1Click accept the dialog. The message names the first bad
    // cell only, plus the total count.
    if (cmp.badCount == 0 || !m_staging)
        return QString();
    const matrixxls::BadCell &b = cmp.firstBad.front();
    // The first arg call fills %1 to %3 with strings; the second arg call fills %4 with the count.
    return QStringLiteral("Az importálás nem hajtható végre: a munkafüzet %1 cellájának értéke (%2) nem kerülhet a "
                          "mátrix %3 cellájába. Válaszsorban legfeljebb egy, az adatbázisban tárolható karakter "
                          "állhat, belső kérdés sorában semmi. Ilyen cella összesen: %4.")
        .arg(matrixxls::cellName(b.col, b.row), quoted(m_staging->cell(b.col, b.row)), cellLabel(b.col, b.row))
        .arg(cmp.badCount);
}

void TMatrixImportxlsForm::showLegend()
{
    const matrixxls::Comparison &cmp = m_comparison;
    LegendModified->setText(QStringLiteral("Módosított adat") + QStringLiteral(" (%1)").arg(cmp.modifiedCells));
    LegendNew->setText(QStringLiteral("Új adat") + QStringLiteral(" (%1)").arg(cmp.newCells));
    LegendRemoved->setText(QStringLiteral("Törölt adat") + QStringLiteral(" (%1)").arg(cmp.removedCells));
    LegendBad->setText(QStringLiteral("Nem betölthető adat") + QStringLiteral(" (%1)").arg(cmp.badCount));
    // The bad-cell legend is shown only when there is something to refuse.
    LegendBad->setVisible(cmp.badCount > 0);

    QStringList notes;
    // The heading note lists the first differing headings, each with the workbook's value and the
    // matrix's value.
    if (cmp.headingsDiffer()) {
        QStringList first;
        for (const matrixxls::HeadingDiff &d : cmp.firstDiffs)
            first << QStringLiteral("%1 %2 (a mátrixban %3)").arg(matrixxls::cellName(d.col, d.row), quoted(d.workbook), quoted(d.grid));
        notes << QStringLiteral("A munkafüzet fejlécei eltérnek a mátrixétól: %1 fajnév és %2 kérdés. Az értékek helyük "
                                "szerint kerülnek a mátrixba, így más faj vagy kérdés cellájába juthatnak. Első eltérések: %3.")
                     .arg(cmp.taxonHeadingDiffs)
                     .arg(cmp.questionHeadingDiffs)
                     .arg(first.join(QStringLiteral("; ")));
    }
    if (cmp.badCount > 0)
        notes << refusal();
    NoteLabel->setText(notes.join(QLatin1Char('\n')));
    NoteLabel->setVisible(!notes.isEmpty());
    QPalette p = NoteLabel->palette();
    // The note is red when the import will be refused, and brown when it carries only a heading
    // warning.
    p.setColor(QPalette::WindowText, cmp.badCount > 0 ? badColor() : QColor(0x80, 0x40, 0x00));
    NoteLabel->setPalette(p);
}

void TMatrixImportxlsForm::tmpgrid2DrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect) const
{
    const QString text = m_staging ? m_staging->cell(ACol, ARow) : QString();
    canvas.setPen(Qt::black);
    if (ACol == 0 && ARow == 0) {
        canvas.setFont(m_font);
        canvas.fillRect(Rect, MatrixPage::cornerColor());
        const QFontMetrics fm(m_font);
        // The +1 restores the pixel taken off by paintEvent, so the centring uses the full cell
        // width.
        const int x = (Rect.width() + 1 - fm.horizontalAdvance(text)) / 2;
        const int y = (Rect.height() + 1) / 2;
        canvas.drawText(Rect.left() + x, Rect.top() + y + fm.ascent(), text);
        return;
    }
    if (ARow == 0) {
        // Taxon names run upward.
        canvas.setFont(m_turnedFont);
        canvas.fillRect(Rect, palette().color(QPalette::Button));
        const QFontMetrics fm(m_turnedFont);
        // Moves the origin to the cell's bottom-left, less the width of an 'h' as a margin. After
        // the -90° rotation, text drawn along x runs upward from there.
        canvas.translate(Rect.left() + 1, Rect.bottom() + 1 - fm.horizontalAdvance(u'h'));
        canvas.rotate(-90);
        canvas.drawText(0, fm.ascent(), text);
        return;
    }
    if (ACol == 0) {
        canvas.setFont(m_font);
        canvas.fillRect(Rect, MatrixPage::questionColor(ARow));
        canvas.drawText(Rect.left() + 1, Rect.top() + 3 + QFontMetrics(m_font).ascent(), text);
        return;
    }
    // Data cells: bands on answer rows, teal on inner rows, as the matrix grid.
    QColor fill;
    // Inner rows take precedence over the bands. Even answer rows use the tooltip colour. Odd rows
    // alternate cream and white by column.
    if (ARow < int(m_innerRow.size()) && m_innerRow[std::size_t(ARow)])
        fill = MatrixPage::innerRowColor();
    else if (ARow % 2 == 0)
        fill = palette().color(QPalette::ToolTipBase);
    else
        fill = ACol % 2 ? MatrixPage::creamColor() : QColor(Qt::white);
    canvas.fillRect(Rect, fill);
    const std::uint8_t mark = m_comparison.mark(ACol, ARow);
    const bool inGrid = m_grid && m_grid->isDataCell(ACol, ARow);
    QString shown = text;
    QFont font = m_font;
    QColor color = Qt::black;
    // Staged cells outside the matrix are grey, and their marks are ignored.
    if (!inGrid) {
        color = QColor(0x80, 0x80, 0x80);   // beyond the matrix: not copied
    } else if (mark == matrixxls::New) {
        color = newColor();
    } else if (mark == matrixxls::Modified) {
        color = modifiedColor();
    } else if (mark == matrixxls::Removed) {
        // The value the grid loses, struck through.
        shown = m_grid->cell(ACol, ARow);
        color = removedColor();
        font = m_struckFont;
    }
    // The acceptability check runs on the staged text for every mark. Any cell it rejects gets a
    // red two-pixel frame and red text, overriding the mark colour.
    if (inGrid && !matrixxls::acceptable(*m_grid, ACol, ARow, text)) {
        canvas.setPen(QPen(badColor(), 2));
        canvas.drawRect(Rect.adjusted(1, 1, -1, -1));
        color = badColor();
    }
    canvas.setFont(font);
    canvas.setPen(color);
    const QFontMetrics fm(font);
    // Text starts 2 pixels in and is centred vertically by the font height.
    canvas.drawText(Rect.left() + 2, Rect.top() + (Rect.height() - fm.height()) / 2 + fm.ascent(), shown);
}

// When the import is refused, shows the error and leaves the dialog open, so the author can read
// the marks or cancel.
void TMatrixImportxlsForm::BitBtn1Click()
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        m_context.dialogs().error(refused);
        return;
    }
    accept();
}

void TMatrixImportxlsForm::BitBtn2Click()
{
    reject();
}

// ---- MatrixWorkbooks ----

namespace {

// Shared by export and import, so both offer the same two formats.
FileQuestion workbookQuestion()
{
    FileQuestion q;
    q.filter = QStringLiteral("Excel 2007 xlsx file (*.xlsx);;OpenOffice ods file (*.ods)");
    q.defaultExtension = QStringLiteral("xlsx");
    return q;
}

} // namespace

MatrixWorkbooks::MatrixWorkbooks(PageContext &context, MatrixPage &page) : QObject(&page), m_context(context), m_page(page)
{
    setObjectName(QStringLiteral("MatrixWorkbooks"));
    btnSaveMatrix2Excel = new QPushButton(QStringLiteral("Exportálás excelbe"), page.ButtonPanel);
    btnSaveMatrix2Excel->setObjectName(QStringLiteral("btnSaveMatrix2Excel"));
    btn_matriximportxls = new QPushButton(QStringLiteral("Importálás excelből"), page.ButtonPanel);
    btn_matriximportxls->setObjectName(QStringLiteral("btn_matriximportxls"));
    // Below the load and save buttons, above the stretch.
    const int at = std::max(0, page.ButtonColumn->count() - 1);
    page.ButtonColumn->insertSpacing(at, 16);
    page.ButtonColumn->insertWidget(at + 1, btnSaveMatrix2Excel);
    page.ButtonColumn->insertWidget(at + 2, btn_matriximportxls);
    connect(btnSaveMatrix2Excel, &QPushButton::clicked, this, &MatrixWorkbooks::btnSaveMatrix2ExcelClick);
    connect(btn_matriximportxls, &QPushButton::clicked, this, &MatrixWorkbooks::btn_matriximportxlsClick);
}

void MatrixWorkbooks::btnSaveMatrix2ExcelClick()
{
    const QString fileName = m_context.dialogs().saveFile(workbookQuestion());
    if (fileName.isEmpty())
        return;
    {
        // Scoped so the busy cursor is gone before the message box opens.
        WaitCursor wait;
        workbook::writeWorkbook(matrixxls::matrixWorkbook(m_page.grid(), m_context.groupName()), fileName);
    }
    m_context.dialogs().information(QStringLiteral("Kész! "));
}

void MatrixWorkbooks::btn_matriximportxlsClick()
{
    if (!m_context.dialogs().confirm(QStringLiteral("Az aktív, ") + m_context.groupName() +
                                     QStringLiteral(" csoportba kíván importálni?")))
        return;
    const QString fileName = m_context.dialogs().openFile(workbookQuestion());
    if (fileName.isEmpty())
        return;
    const QString unreadable = QStringLiteral("Hiba a file beolvasása közben! ");
    // The dialog is made before the file is read, and its parent is the page's window.
    auto preview = std::make_unique<TMatrixImportxlsForm>(m_context, m_page.window());
    {
        // Held in a unique_ptr so it can be released before the error dialog, instead of only at
        // the end of the block.
        std::unique_ptr<WaitCursor> wait = std::make_unique<WaitCursor>();
        std::unique_ptr<matrixxls::Staging> staging;
        try {
            // Any exception from reading the workbook, or from building the staging from its
            // sheet, ends the command with one message.
            staging = std::make_unique<matrixxls::Staging>(workbook::readWorkbook(fileName).sheet);
        } catch (const std::exception &) {
            wait.reset();
            m_context.dialogs().error(unreadable);
            return;
        }
        // This order is needed: Initialize clears the dialog, setStaging gives ProcessData its
        // data, and ProcessData compares.
        preview->Initialize();
        preview->setStaging(std::move(staging), m_page.grid());
        preview->ProcessData();
    }
    // Non-null only while the dialog runs.
    m_preview = preview.get();
    const bool apply = preview->exec() == QDialog::Accepted;
    m_preview = nullptr;
    if (!apply)
        return;
    {
        WaitCursor wait;
        // One call: the whole import is one step on the grid's undo stack.
        m_page.applyEdits(matrixxls::copyEdits(m_page.grid(), *preview->staging()));
    }
    // Marks the matrix modified only after edits were applied, not after a cancel.
    m_context.setMatrixModified(true);
}

} // namespace editor
