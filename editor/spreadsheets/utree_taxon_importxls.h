#pragma once
// The taxon list workbooks of the taxon page: "Export xls-be" writes the group's taxa,
// "Import xls-ből" reads a workbook into the preview TTaxonImportXLSForm, which shows what
// is new and what changed and applies it on "Módosítások végrehajtása".

#include "editor/spreadsheets/taxonworkbook.h"

#include <QDialog>
#include <QObject>
#include <QStyleOptionViewItem>

class QLabel;
class QPainter;
class QPushButton;
class QTableView;

namespace editor {

class PageContext;
class TaxonPage;
class TaxonPreviewModel;

class TTaxonImportXLSForm : public QDialog {
    Q_OBJECT
public:
    explicit TTaxonImportXLSForm(PageContext &context, QWidget *parent = nullptr);
    ~TTaxonImportXLSForm() override;

    QTableView *tmpgrid = nullptr;
    QLabel *LegendModified = nullptr;
    QLabel *LegendNew = nullptr;
    QLabel *LegendBad = nullptr;     // shown when a cell cannot be stored
    QLabel *NoteLabel = nullptr;     // rows left out, the first cell that cannot be stored
    QPushButton *BitBtn1 = nullptr;  // "Módosítások végrehajtása"
    QPushButton *BitBtn2 = nullptr;  // "Mégse"

    // Empties the grid and gives it maxrow rows (empty gutter texts) and maxcol columns.
    void Initialize(int maxrow, int maxcol);
    // The rows read from the sheet, in place of the grid's rows.
    void setRows(std::vector<taxonxls::Row> rows);
    const std::vector<taxonxls::Row> &rows() const { return m_rows; }
    // Compares the rows with the group's taxa, sets the marks and checks every cell.
    void ProcessData();

    int droppedRows() const { return m_dropped; }
    const std::vector<taxonxls::BadCell> &badCells() const { return m_bad; }
    bool isBad(int row, int column) const;

    // Colours a cell by its mark before the grid draws its text.
    void tmpgridDrawCell(int col, int row, QStyleOptionViewItem &option) const;
    // A gutter cell: heading style, the Latin name left-aligned within its margins.
    void tmpgridDrawGutter(QPainter &canvas, const QRect &rect, int row) const;

    static QColor modifiedColor() { return QColor(0xFF, 0x00, 0x00); }
    static QColor newColor() { return QColor(0x00, 0x80, 0x00); }
    static QColor badColor() { return QColor(0xFF, 0xC8, 0xC8); }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void showNotes();

    PageContext &m_context;
    TaxonPreviewModel *m_model = nullptr;
    std::vector<taxonxls::Row> m_rows;
    std::vector<taxonxls::BadCell> m_bad;
    int m_dropped = 0;
    int m_firstDroppedSheetRow = 0;
};

// The two buttons on the taxon page and their handlers.
class TaxonWorkbooks : public QObject {
    Q_OBJECT
public:
    TaxonWorkbooks(PageContext &context, TaxonPage &page);

    QPushButton *btn_taxexport = nullptr;  // "Export xls-be"
    QPushButton *btntaximport = nullptr;   // "Import xls-ből"

    static QString fileFilter();
    static QString importQuestion(const QString &groupName);

    // Writes the taxon list workbook of the selected group to the file (ODS when its
    // extension is ".ods", else XLSX).
    void DoTaxExport(const QString &fileName);

    // The preview of the running import (nullptr when none), for tests and screenshots.
    TTaxonImportXLSForm *preview() const { return m_preview; }

public slots:
    void btn_taxexportClick();
    void btntaximportClick();

private:
    PageContext &m_context;
    TaxonPage &m_page;
    TTaxonImportXLSForm *m_preview = nullptr;
};

} // namespace editor
