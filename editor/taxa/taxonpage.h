#pragma once
// The taxon page "Fajadatok kezelése": the taxa of the selected group with their first
// photo and description; new, modify and delete through the taxon dialog.

#include "editor/taxa/taxonstore.h"

#include <QWidget>

class QFont;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace taxa {
class PhotoView;
class TEditFajForm;
} // namespace taxa

namespace editor {

class PageContext;

class TaxonPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 50;

    explicit TaxonPage(PageContext &context, QWidget *parent = nullptr);

    QTableView *dbgrid_fajok = nullptr;
    QPushButton *btn_NewTaxon = nullptr;
    QPushButton *btn_taxonmod = nullptr;
    QPushButton *btn_taxondel = nullptr;
    QLabel *Label_foto = nullptr;
    taxa::PhotoView *jpg_fajfoto = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
    QLineEdit *dbe_helper = nullptr; // hidden: TAXNAME_ID of the current taxon
    taxa::TEditFajForm *EditFajForm = nullptr;

    // Places a button of the taxon list workbooks after "Faj törlése".
    void addBottomButton(QWidget *button);

    // Cell drawing of the grid: taxa left out of the web export are struck through.
    void dbgrid_fajokGetCellProps(int row, QFont &font) const;

    static QString deleteQuestion(const QString &latinName);
    static QString matrixDataQuestion();

public slots:
    void btn_NewTaxonClick();
    void btn_taxonmodClick();
    void btn_taxondelClick();
    // Shows the first photo of the current taxon; also run when the page is entered.
    void dbe_helperChange();

private:
    void currentTaxonChanged();
    bool hasCurrentTaxon() const;

    PageContext &m_context;
    taxa::TaxonStore m_store;
    QHBoxLayout *m_bottomButtons = nullptr;
    bool m_syncingSelection = false;
};

} // namespace editor
