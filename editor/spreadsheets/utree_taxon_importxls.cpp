/*
 * Export and import of the taxon page's workbook. TaxonWorkbooks adds two buttons. Export builds a
 * workbook from t_ro_taxon. Import reads a workbook, turns its sheet into taxonxls rows and hands
 * them to TTaxonImportXLSForm, calling Initialize, then setRows, then ProcessData. ProcessData
 * marks the rows against the group's stored taxa, drops rows and finds cells the database cannot
 * take. The preview shows the form's rows through three pieces: TaxonPreviewModel supplies them,
 * MarkDelegate colours them and GutterHeader paints the Latin names. The apply button writes the
 * rows in one transaction from inside the dialog.
 */
#include "editor/spreadsheets/utree_taxon_importxls.h"

#include "common/gui/waitcursor.h"
#include "db/utree_dm.h"
#include "editor/shell/pagecontext.h"
#include "editor/taxa/taxonpage.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace editor {

// The preview's rows as a table: the Latin names are the row headings (the gutter).
class TaxonPreviewModel : public QAbstractTableModel {
public:
    // Holds no rows of its own: data and headers are read from the form on each call. Only the
    // counts change, and only through reset.
    TaxonPreviewModel(const TTaxonImportXLSForm &form, QObject *parent) : QAbstractTableModel(parent), m_form(form) {}

    // The counts are independent of the form's rows vector, which is why data and headerData
    // bound-check it.
    void reset(int rows, int columns)
    {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const auto &rows = m_form.rows();
        // Rows past the vector and columns past the three cells show an empty string.
        if (index.row() >= int(rows.size()) || index.column() > 2)
            return QString();
        // View column 0 is the Hungarian name, 1 the link and 2 the description; the Latin name
        // lives only in the gutter.
        return rows[std::size_t(index.row())].cells[std::size_t(index.column())];
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal) {
            static const QString titles[] = {QStringLiteral("Magyar név"), QStringLiteral("URL"), QStringLiteral("Leírás")};
            return section >= 0 && section < 3 ? titles[section] : QString();
        }
        const auto &rows = m_form.rows();
        // The vertical header's own text. GutterHeader paints the section itself through
        // tmpgridDrawGutter.
        return section >= 0 && section < int(rows.size()) ? rows[std::size_t(section)].latin : QString();
    }

private:
    const TTaxonImportXLSForm &m_form;
    int m_rows = 0;
    int m_columns = 0;
};

namespace {

class MarkDelegate : public QStyledItemDelegate {
public:
    MarkDelegate(const TTaxonImportXLSForm &form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class first fills in text and palette from the model. The form then overrides
        // only the text colour and background.
        QStyledItemDelegate::initStyleOption(option, index);
        m_form.tmpgridDrawCell(index.column(), index.row(), *option);
    }

private:
    const TTaxonImportXLSForm &m_form;
};

class GutterHeader : public QHeaderView {
public:
    GutterHeader(const TTaxonImportXLSForm &form, QWidget *parent) : QHeaderView(Qt::Vertical, parent), m_form(form) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // Keeps the pen set by tmpgridDrawGutter from leaking into the next section.
        painter->save();
        m_form.tmpgridDrawGutter(*painter, rect, logicalIndex);
        painter->restore();
    }

private:
    const TTaxonImportXLSForm &m_form;
};

QLabel *legend(const QString &text, const QColor &color, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

TTaxonImportXLSForm::TTaxonImportXLSForm(PageContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("TaxonImportXLSForm"));
    setWindowTitle(QStringLiteral("Fajok adatainak betöltése Excelből"));
    setModal(true);
    resize(760, 520);

    m_model = new TaxonPreviewModel(*this, this);
    tmpgrid = new QTableView(this);
    tmpgrid->setObjectName(QStringLiteral("tmpgrid"));
    // The custom header is installed before the model is set. Its fixed 180-pixel width and
    // 22-pixel rows are set below.
    tmpgrid->setVerticalHeader(new GutterHeader(*this, tmpgrid));
    tmpgrid->setModel(m_model);
    tmpgrid->setItemDelegate(new MarkDelegate(*this, tmpgrid));
    tmpgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tmpgrid->setWordWrap(false);
    tmpgrid->verticalHeader()->setFixedWidth(180);
    tmpgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tmpgrid->verticalHeader()->setDefaultSectionSize(22);
    tmpgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tmpgrid->horizontalHeader()->setDefaultSectionSize(150);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("LegendPanel"));
    LegendModified = legend(QStringLiteral("Módosított adat"), modifiedColor(), panel, "LegendModified");
    LegendNew = legend(QStringLiteral("Új adat"), newColor(), panel, "LegendNew");
    // Unlike the other legends, this one colours its background, as bad cells do in the grid.
    LegendBad = new QLabel(QStringLiteral("Nem rögzíthető adat"), panel);
    LegendBad->setObjectName(QStringLiteral("LegendBad"));
    LegendBad->setAutoFillBackground(true);
    {
        QPalette p = LegendBad->palette();
        p.setColor(QPalette::Window, badColor());
        LegendBad->setPalette(p);
    }
    LegendBad->setContentsMargins(4, 1, 4, 1);
    NoteLabel = new QLabel(panel);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    BitBtn1 = new QPushButton(QStringLiteral("Módosítások végrehajtása"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Mégse"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *legends = new QHBoxLayout;
    legends->addWidget(LegendModified);
    legends->addSpacing(16);
    legends->addWidget(LegendNew);
    legends->addSpacing(16);
    legends->addWidget(LegendBad);
    legends->addStretch(1);
    legends->addWidget(BitBtn1);
    legends->addWidget(BitBtn2);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 4, 0, 0);
    panelLayout->addWidget(NoteLabel);
    panelLayout->addLayout(legends);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tmpgrid, 1);
    layout->addWidget(panel);

    connect(BitBtn1, &QPushButton::clicked, this, &TTaxonImportXLSForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TTaxonImportXLSForm::BitBtn2Click);
    // With no rows yet, this hides the note and the bad-cell legend and enables the apply button.
    showNotes();
}

TTaxonImportXLSForm::~TTaxonImportXLSForm() = default;

void TTaxonImportXLSForm::Initialize(int maxrow, int maxcol)
{
    // Example: Initialize(10000, 3) shows 10000 empty rows until setRows replaces them. Negative
    // sizes become 0, and the column count is kept within 0 to 3.
    m_rows.assign(std::size_t(std::max(0, maxrow)), taxonxls::Row{});
    m_bad.clear();
    m_dropped = 0;
    m_model->reset(int(m_rows.size()), std::clamp(maxcol, 0, 3));
    showNotes();
}

void TTaxonImportXLSForm::setRows(std::vector<taxonxls::Row> rows)
{
    m_rows = std::move(rows);
    // Keeps the column count set by Initialize.
    m_model->reset(int(m_rows.size()), m_model->columnCount());
}

void TTaxonImportXLSForm::ProcessData()
{
    // Records the first row with an empty Latin name before compareRows drops it and the rows
    // after it, because after the call that row is gone. The value 0 means no row was dropped.
    m_firstDroppedSheetRow = 0;
    for (const taxonxls::Row &row : m_rows)
        if (row.latin.isEmpty()) {
            m_firstDroppedSheetRow = row.sheetRow;
            break;
        }
    m_dropped = taxonxls::compareRows(m_context.dm(), m_context.groupId(), m_rows);
    // Checked after the drop, so BadCell::row indexes the rows that are kept.
    m_bad = taxonxls::checkRows(m_rows);
    m_model->reset(int(m_rows.size()), m_model->columnCount());
    showNotes();
    tmpgrid->viewport()->update();
}

// A linear scan of the bad cells. Column 0 is the Latin name and 1 to 3 are the cells.
bool TTaxonImportXLSForm::isBad(int row, int column) const
{
    for (const taxonxls::BadCell &b : m_bad)
        if (b.row == row && b.column == column)
            return true;
    return false;
}

void TTaxonImportXLSForm::showNotes()
{
    QStringList notes;
    if (m_dropped > 0) {
        notes << QStringLiteral("Üres latin név a munkalap %1. sorában: az előnézet itt véget ér, "
                                "a munkalap %2 sora kimaradt, ezeket nem importálja.")
                     .arg(m_firstDroppedSheetRow)
                     .arg(m_dropped);
    }
    if (!m_bad.empty()) {
        // Reports only the first bad cell, giving its sheet row and column name.
        const taxonxls::BadCell &b = m_bad.front();
        notes << QStringLiteral("Nem rögzíthető adat a munkalap %1. sorában, a(z) „%2” oszlopban (%3). "
                                "Javítsa a munkafüzetet, majd importálja újra.")
                     .arg(m_rows[std::size_t(b.row)].sheetRow)
                     .arg(taxonxls::columnName(b.column), b.reason);
    }
    NoteLabel->setText(notes.join(QLatin1Char('\n')));
    NoteLabel->setVisible(!notes.isEmpty());
    LegendBad->setVisible(!m_bad.empty());
    // Applying is impossible while any cell would be refused.
    BitBtn1->setEnabled(m_bad.empty());
}

void TTaxonImportXLSForm::tmpgridDrawCell(int col, int row, QStyleOptionViewItem &option) const
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0 || col > 2)
        return;
    const int mark = m_rows[std::size_t(row)].marks[std::size_t(col)];
    if (mark == taxonxls::New)
        option.palette.setColor(QPalette::Text, newColor());
    else if (mark == taxonxls::Modified)
        option.palette.setColor(QPalette::Text, modifiedColor());
    // View column 0 is checkRows column 1, because checkRows counts the Latin name as column 0.
    if (isBad(row, col + 1))
        option.backgroundBrush = badColor();
}

void TTaxonImportXLSForm::tmpgridDrawGutter(QPainter &canvas, const QRect &rect, int row) const
{
    // A framed heading cell: light bevel left and top, dark bevel right and bottom.
    const QPalette &pal = palette();
    // The gutter turns red when the Latin name is bad. The frame is drawn even for sections past
    // the rows, which get no text.
    canvas.fillRect(rect, isBad(row, 0) ? badColor() : pal.color(QPalette::Button));
    canvas.setPen(pal.color(QPalette::Light));
    canvas.drawLine(rect.topLeft(), rect.topRight());
    canvas.drawLine(rect.topLeft(), rect.bottomLeft());
    canvas.setPen(pal.color(QPalette::Dark));
    canvas.drawLine(rect.topRight(), rect.bottomRight());
    canvas.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (row < 0 || row >= int(m_rows.size()))
        return;
    canvas.setPen(pal.color(QPalette::ButtonText));
    canvas.drawText(rect.adjusted(2, 2, -3, -3), Qt::AlignLeft | Qt::AlignVCenter,
                    m_rows[std::size_t(row)].latin);
}

void TTaxonImportXLSForm::BitBtn1Click()
{
    // The wait cursor's scope ends before the error box opens.
    bool applied = false;
    {
        WaitCursor wait;
        try {
            taxonxls::applyRows(m_context.dm(), m_context.groupId(), m_rows);
            applied = true;
        } catch (const std::exception &) {
            // Rolled back by the write scope; the author reads the message and may cancel.
        }
    }
    if (!applied)
        m_context.dialogs().error(QStringLiteral("Hiba a módosítások végrehajtása során!"));
    // The taxon view is reread whether the write succeeded or was rolled back. On failure the
    // dialog stays open.
    m_context.dm().t_ro_taxon.refresh();
    if (applied) {
        // New taxa mean new matrix columns: the grid must not be used as it stands.
        m_context.setReloadMatrixNeeded(true);
        accept();
    }
}

void TTaxonImportXLSForm::BitBtn2Click()
{
    reject();
}

TaxonWorkbooks::TaxonWorkbooks(PageContext &context, TaxonPage &page) : QObject(&page), m_context(context), m_page(page)
{
    setObjectName(QStringLiteral("TaxonWorkbooks"));
    btn_taxexport = new QPushButton(QStringLiteral("Export xls-be"), &page);
    btn_taxexport->setObjectName(QStringLiteral("btn_taxexport"));
    btn_taxexport->setToolTip(QStringLiteral("Az adatok rögzítése XLSX vagy ODS formátumba"));
    btntaximport = new QPushButton(QStringLiteral("Import xls-ből"), &page);
    btntaximport->setObjectName(QStringLiteral("btntaximport"));
    page.addBottomButton(btn_taxexport);
    page.addBottomButton(btntaximport);
    connect(btn_taxexport, &QPushButton::clicked, this, &TaxonWorkbooks::btn_taxexportClick);
    connect(btntaximport, &QPushButton::clicked, this, &TaxonWorkbooks::btntaximportClick);
}

QString TaxonWorkbooks::fileFilter()
{
    return QStringLiteral("Excel 2007 xlsx file (*.xlsx);;OpenOffice ods file (*.ods)");
}

QString TaxonWorkbooks::importQuestion(const QString &groupName)
{
    return QStringLiteral("Az aktív, ") + groupName + QStringLiteral(" csoportba kíván importálni?");
}

void TaxonWorkbooks::btn_taxexportClick()
{
    FileQuestion q;
    q.filter = fileFilter();
    q.defaultExtension = QStringLiteral("xlsx");
    const QString fileName = m_context.dialogs().saveFile(q);
    if (fileName.isEmpty())
        return;
    DoTaxExport(fileName);
    m_context.dialogs().information(QStringLiteral("Kesz"));
}

// Returns the table's current record to the first before the file is written.
void TaxonWorkbooks::DoTaxExport(const QString &fileName)
{
    db::TableView &taxa = m_context.dm().t_ro_taxon;
    const workbook::Workbook book = taxonxls::taxonWorkbook(taxa);
    taxa.first();
    workbook::writeWorkbook(book, fileName);
}

void TaxonWorkbooks::btntaximportClick()
{
    if (!m_context.dialogs().confirm(importQuestion(m_context.groupName())))
        return;
    FileQuestion q;
    q.filter = fileFilter();
    q.defaultExtension = QStringLiteral("xlsx");
    const QString fileName = m_context.dialogs().openFile(q);
    if (fileName.isEmpty())
        return;
    // A file the reader refuses ends the command with the reader's own message.
    const workbook::Workbook book = workbook::readWorkbook(fileName);
    auto preview = std::make_unique<TTaxonImportXLSForm>(m_context, m_page.window());
    // Opens with the maximum row count and three columns. setRows then replaces the rows but keeps
    // the three columns.
    preview->Initialize(taxonxls::kMaxRows, 3);
    try {
        preview->setRows(taxonxls::readRows(book.sheet));
    } catch (const taxonxls::SheetError &) {
        m_context.dialogs().error(QStringLiteral("Hiba a file beolvasása közben!"));
        return;
    }
    preview->ProcessData();
    m_preview = preview.get();
    // exec's result is not needed: applying happens inside BitBtn1Click, and a cancel changes
    // nothing.
    preview->exec();
    m_preview = nullptr;
}

} // namespace editor
