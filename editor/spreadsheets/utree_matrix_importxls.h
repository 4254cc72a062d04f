#pragma once
// The matrix workbooks of the matrix page: "Exportálás excelbe" writes the grid as shown,
// "Importálás excelből" stages a workbook in the preview TMatrixImportxlsForm, marked cell by
// cell against the grid, and copies it into the grid (one undo step) on
// "Módosítások végrehajtása"; "Mégse" leaves the grid as it was.

#include "editor/spreadsheets/matrixworkbook.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace editor {

class MatrixPage;
class PageContext;

// A grid whose every cell, headings included, is painted by one function; the heading row
// and column stay in place while the cells scroll.
class StagingGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit StagingGridView(QWidget *parent = nullptr);

    void setSize(int cols, int rows);
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setHeadingSize(int pixels) { m_heading = pixels; updateScrollBars(); }
    void setCellSize(int width, int height) { m_cellWidth = width; m_cellHeight = height; updateScrollBars(); }
    // The rectangle of a cell in the viewport's coordinates.
    QRect cellRect(int col, int row) const;

    std::function<void(QPainter &, int col, int row, const QRect &rect)> drawCell;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    int m_cols = 0, m_rows = 0;
    int m_heading = 200, m_cellWidth = 20, m_cellHeight = 24;
};

class TMatrixImportxlsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMatrixImportxlsForm(PageContext &context, QWidget *parent = nullptr);
    ~TMatrixImportxlsForm() override;

    StagingGridView *tmpgrid2 = nullptr;
    QLabel *LegendModified = nullptr;
    QLabel *LegendNew = nullptr;
    QLabel *LegendRemoved = nullptr;
    QLabel *LegendBad = nullptr;
    QLabel *NoteLabel = nullptr;      // headings that differ, cells the grid cannot take
    QPushButton *BitBtn1 = nullptr;   // "Módosítások végrehajtása"
    QPushButton *BitBtn2 = nullptr;   // "Mégse"

    // An empty staging grid: two columns, two rows, headings 200 pixels.
    void Initialize();
    // The workbook's sheet as the staging grid, and the matrix grid it goes into.
    void setStaging(std::unique_ptr<matrixxls::Staging> staging, const MatrixGrid &grid);
    // Marks every staged cell against the matrix grid.
    void ProcessData();

    const matrixxls::Staging *staging() const { return m_staging.get(); }
    const matrixxls::Comparison &comparison() const { return m_comparison; }
    // The message that refuses the import, "" when it may be applied.
    QString refusal() const;

    void tmpgrid2DrawCell(QPainter &canvas, int ACol, int ARow, const QRect &Rect) const;

    static QColor modifiedColor() { return QColor(0xFF, 0x00, 0x00); }
    static QColor newColor() { return QColor(0x00, 0x80, 0x00); }
    static QColor removedColor() { return QColor(0x99, 0x00, 0x99); }
    static QColor badColor() { return QColor(0xC0, 0x00, 0x00); }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void showLegend();
    QString cellLabel(int col, int row) const;

    PageContext &m_context;
    std::unique_ptr<matrixxls::Staging> m_staging;
    const MatrixGrid *m_grid = nullptr;
    matrixxls::Comparison m_comparison;
    std::vector<bool> m_innerRow;   // by staging row, from its own column 0
    QFont m_font, m_turnedFont, m_struckFont;
};

// The two buttons on the matrix page and their handlers.
class MatrixWorkbooks : public QObject {
    Q_OBJECT
public:
    MatrixWorkbooks(PageContext &context, MatrixPage &page);

    QPushButton *btnSaveMatrix2Excel = nullptr;   // "Exportálás excelbe"
    QPushButton *btn_matriximportxls = nullptr;   // "Importálás excelből"

    // The preview of the running import (nullptr when none), for tests and screenshots.
    TMatrixImportxlsForm *preview() const { return m_preview; }

public slots:
    void btnSaveMatrix2ExcelClick();
    void btn_matriximportxlsClick();

private:
    PageContext &m_context;
    MatrixPage &m_page;
    TMatrixImportxlsForm *m_preview = nullptr;
};

} // namespace editor
