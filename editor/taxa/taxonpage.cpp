/*
 * Builds the taxon page: a read-only grid over the data module's t_ro_taxon beside a photo view
 * and description, with new, modify and delete buttons that run the shared taxon dialog and write
 * through TaxonStore. The table view holds the current row. A grid selection sets it, and the
 * table's refreshed and currentChanged signals run currentTaxonChanged, which moves the grid
 * selection back while m_syncingSelection stops the echo. currentTaxonChanged fills the
 * description and the hidden id field, whose textChanged runs dbe_helperChange to load the first
 * stored photo. After each dialog the table is refreshed, the row found again by id, and the
 * matrix marked for reload.
 */
#include "editor/taxa/taxonpage.h"

#include "common/drawnicon.h"
#include "common/gui/helpviewer.h"
#include "common/jpeg.h"
#include "db/sqlhelpers.h"
#include "db/utree_dm.h"
#include "editor/shell/editorglyphs.h"
#include "editor/shell/pagecontext.h"
#include "editor/taxa/photoview.h"
#include "editor/taxa/utree_faj.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace editor {

namespace {

// The id column's field name: the grid's hidden first column, and the key used to read the current
// id and to find a row again after a refresh.
const QString kId = QStringLiteral("TAXNAME_ID");

// The taxon table's columns with the page's cell drawing added as a font.
class TaxonGridModel : public QIdentityProxyModel {
public:
    // The page is this model's Qt parent, so the page reference outlives the model.
    TaxonGridModel(const TaxonPage &page, QObject *parent) : QIdentityProxyModel(parent), m_page(page) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the font role is changed; every other role, and any invalid index, comes unchanged
        // from the TableViewModel.
        if (role != Qt::FontRole || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // Starts from the grid's own font so that strike-out is the only difference. The grid row
        // is taken as a t_ro_taxon row, as in the selection handler.
        QFont font = m_page.dbgrid_fajok->font();
        m_page.dbgrid_fajokGetCellProps(index.row(), font);
        return font;
    }

private:
    const TaxonPage &m_page;
};

// A pencil on a blue disc: change the chosen taxon.
QIcon modifyGlyph()
{
    // Drawn in a 32-unit square: a 26-unit disc inset by 3, a thick white diagonal as the pencil's
    // body, and a small triangle at its lower-left end as the tip.
    return drawnIcon(32, [](QPainter &p, qreal) {
        const QColor blue(0x2a, 0x5d, 0xb0);
        QRadialGradient g(QPointF(12, 10), 20);
        g.setColorAt(0, blue.lighter(150));
        g.setColorAt(1, blue);
        p.setPen(QPen(blue.darker(140), 1.2));
        p.setBrush(g);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(11, 21), QPointF(21, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(8.5, 23.5), QPointF(9.6, 19.6), QPointF(12.4, 22.4)}));
    });
}

// Every bottom button gets the same 20-pixel icon and a minimum width of 120, so the row stays
// even.
QPushButton *pageButton(QWidget *parent, const char *name, const QString &text, const QIcon &icon)
{
    auto *b = new QPushButton(icon, text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(20, 20));
    b->setMinimumWidth(120);
    return b;
}

} // namespace

TaxonPage::TaxonPage(PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_store(context.dm())
{
    setObjectName(QStringLiteral("TabSheet4"));
    help::setHelpContext(this, kHelpContext);
    db::TableView &taxa = m_context.dm().t_ro_taxon;

    dbgrid_fajok = new QTableView(this);
    dbgrid_fajok->setObjectName(QStringLiteral("dbgrid_fajok"));
    // The first list gives the field names and the second the headers. Column 0 is the id, hidden
    // below, so the visible columns are 1 to 3.
    auto *columns = new db::TableViewModel(taxa, {kId, QStringLiteral("TAXNAME_LAT"), QStringLiteral("TAXNAME_HUN"), QStringLiteral("TAXNAME_LINK")},
                                           {kId, QStringLiteral("Latin név"), QStringLiteral("Magyar név"), QStringLiteral("URL")},
                                           this);
    // The proxy sits between the grid and the columns only to add the struck-out font for rows
    // that are not exported.
    auto *grid = new TaxonGridModel(*this, this);
    grid->setSourceModel(columns);
    dbgrid_fajok->setModel(grid);
    dbgrid_fajok->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrid_fajok->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrid_fajok->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrid_fajok->setWordWrap(false);
    dbgrid_fajok->verticalHeader()->hide();
    dbgrid_fajok->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgrid_fajok->verticalHeader()->setDefaultSectionSize(20);
    dbgrid_fajok->horizontalHeader()->setHighlightSections(false);
    dbgrid_fajok->setColumnHidden(0, true);
    dbgrid_fajok->setColumnWidth(1, 228);
    dbgrid_fajok->setColumnWidth(2, 222);
    dbgrid_fajok->setColumnWidth(3, 146);
    // The selection stays visible while another control has the focus.
    QPalette keep = dbgrid_fajok->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText, keep.color(QPalette::Active, QPalette::HighlightedText));
    dbgrid_fajok->setPalette(keep);

    btn_NewTaxon = pageButton(this, "btn_NewTaxon", QStringLiteral("Új faj felvitele"), glyphs::newItem());
    btn_taxonmod = pageButton(this, "btn_taxonmod", QStringLiteral("Faj módosítása"), modifyGlyph());
    btn_taxondel = pageButton(this, "btn_taxondel", QStringLiteral("Faj törlése"), glyphs::deleteItem());
    // Kept as a member so that addBottomButton can add buttons later.
    m_bottomButtons = new QHBoxLayout;
    m_bottomButtons->addWidget(btn_NewTaxon);
    m_bottomButtons->addWidget(btn_taxonmod);
    m_bottomButtons->addWidget(btn_taxondel);
    // This stretch must stay the last item, because addBottomButton inserts just before it.
    m_bottomButtons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(dbgrid_fajok, 1);
    left->addLayout(m_bottomButtons);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("Panel_right"));
    right->setFixedWidth(185);
    Label_foto = new QLabel(QStringLiteral("Csatolt fotó"), right);
    jpg_fajfoto = new taxa::PhotoView(right);
    jpg_fajfoto->setObjectName(QStringLiteral("jpg_fajfoto"));
    // Fixed size, so every photo is fitted into the same 173×169 box whatever its own size.
    jpg_fajfoto->setFixedSize(173, 169);
    auto *descLabel = new QLabel(QStringLiteral("Leírás"), right);
    DBMemo1 = new QPlainTextEdit(right);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    descLabel->setBuddy(DBMemo1);
    // Never visible or editable. It holds the current id as text so that its textChanged signal
    // starts the photo load.
    dbe_helper = new QLineEdit(right);
    dbe_helper->setObjectName(QStringLiteral("dbe_helper"));
    dbe_helper->setEnabled(false);
    dbe_helper->hide();
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 0, 6, 0);
    rightLayout->setSpacing(3);
    rightLayout->addWidget(Label_foto);
    rightLayout->addWidget(jpg_fajfoto, 0, Qt::AlignHCenter);
    rightLayout->addSpacing(6);
    rightLayout->addWidget(descLabel);
    rightLayout->addWidget(DBMemo1, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(left, 1);
    layout->addWidget(right);

    // One dialog serves new and modify. Each use calls Initialize first and then shows or hides
    // the photo group.
    EditFajForm = new taxa::TEditFajForm(m_context, this);

    connect(btn_NewTaxon, &QPushButton::clicked, this, &TaxonPage::btn_NewTaxonClick);
    connect(btn_taxonmod, &QPushButton::clicked, this, &TaxonPage::btn_taxonmodClick);
    connect(btn_taxondel, &QPushButton::clicked, this, &TaxonPage::btn_taxondelClick);
    connect(dbgrid_fajok, &QTableView::doubleClicked, this, &TaxonPage::btn_taxonmodClick);
    // Grid to table. The flag skips this while currentTaxonChanged is moving the grid selection
    // itself; otherwise it would write the same row back into the table.
    connect(dbgrid_fajok->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_syncingSelection && current.isValid())
            m_context.dm().t_ro_taxon.setCurrent(current.row());
    });
    // After the grid's own model has followed the refresh (it connected first).
    connect(&taxa, &db::TableView::refreshed, this, &TaxonPage::currentTaxonChanged);
    connect(&taxa, &db::TableView::currentChanged, this, &TaxonPage::currentTaxonChanged);
    connect(dbe_helper, &QLineEdit::textChanged, this, &TaxonPage::dbe_helperChange);
}

void TaxonPage::addBottomButton(QWidget *button)
{
    // Inserts at count() - 1, just before the stretch. With three buttons and the stretch, count
    // is 4, so the new button goes to index 3 and the stretch stays last.
    m_bottomButtons->insertWidget(m_bottomButtons->count() - 1, button);
}

QString TaxonPage::deleteQuestion(const QString &latinName)
{
    return QStringLiteral("Valóban törli a kijelölt fajt (") + latinName + QStringLiteral(")?");
}

QString TaxonPage::matrixDataQuestion()
{
    return QStringLiteral("A törlendő fajhoz tartozik kitöltött határozóadat! Mégis törli?");
}

void TaxonPage::dbgrid_fajokGetCellProps(int row, QFont &font) const
{
    // A row whose EXPORT text sql::readFlag does not accept is drawn struck through.
    if (!sql::readFlag(m_context.dm().t_ro_taxon.value(row, QStringLiteral("EXPORT")).toString()))
        font.setStrikeOut(true);
}

bool TaxonPage::hasCurrentTaxon() const
{
    const db::TableView &taxa = m_context.dm().t_ro_taxon;
    // All three are needed: an open table can be empty, or can have no current row (-1).
    return taxa.isOpen() && taxa.rowCount() > 0 && taxa.current() >= 0;
}

void TaxonPage::currentTaxonChanged()
{
    const db::TableView &taxa = m_context.dm().t_ro_taxon;
    // Set before the selection moves, because setCurrentIndex emits currentRowChanged
    // synchronously.
    m_syncingSelection = true;
    const int row = taxa.current();
    QAbstractItemModel *model = dbgrid_fajok->model();
    // A current row of -1, or one past the grid's rows, clears the grid selection instead of
    // selecting a row.
    if (row >= 0 && row < model->rowCount()) {
        // Column 1 is the first visible column; column 0 is the hidden id.
        const QModelIndex index = model->index(row, 1);
        dbgrid_fajok->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dbgrid_fajok->scrollTo(index);
    } else {
        dbgrid_fajok->selectionModel()->clearSelection();
    }
    m_syncingSelection = false;
    // These fields come from the table's current row. The id text starts a photo load only when it
    // differs from the previous text.
    DBMemo1->setPlainText(taxa.fieldText(QStringLiteral("TAXNAME_DESC")));
    dbe_helper->setText(taxa.fieldText(kId));
}

void TaxonPage::dbe_helperChange()
{
    const db::TableView &taxa = m_context.dm().t_ro_taxon;
    if (!taxa.isOpen())
        return;
    // Compared as text, as the id's text must sort after "0".
    if (QString::compare(dbe_helper->text(), QStringLiteral("0")) <= 0 || !hasCurrentTaxon()) {
        // No current taxon (an empty group): no photo of another taxon stays on show.
        jpg_fajfoto->clear();
        return;
    }
    // Cleared before the lookup, so a taxon without photos, or a lookup that throws, does not keep
    // the previous taxon's photo.
    jpg_fajfoto->clear();
    // The store returns an empty array when this group and taxon have no photo.
    const QByteArray jpeg = m_store.firstPhoto(m_context.groupIdText(), taxa.field(kId).toLongLong());
    if (jpeg.isEmpty())
        return;
    try {
        // Decoded in full colour for display, unlike the 256-colour decode used when a photo is
        // stored.
        jpg_fajfoto->setImage(pictures::decodeJpeg(jpeg, pictures::Colours::Full));
    } catch (const pictures::JpegError &) {
        // A damaged stored photo leaves the view empty.
    }
}

void TaxonPage::btn_NewTaxonClick()
{
    db::TableView &taxa = m_context.dm().t_ro_taxon;
    EditFajForm->Initialize();
    // A new taxon gets photos once it is stored, through "Faj módosítása".
    EditFajForm->GB_photo->hide();
    // Stays 0 when the dialog is cancelled. The table is still refreshed and the matrix still
    // flagged, but no row is looked up.
    qint64 newId = 0;
    if (EditFajForm->exec() == QDialog::Accepted)
        newId = m_store.insertTaxon(m_context.groupIdText(), EditFajForm->fields());
    // Refreshed before the lookup, so that the row just inserted is in the table when locate
    // searches for its returned id.
    taxa.refresh();
    if (newId > 0)
        taxa.locate(kId, newId);
    m_context.setReloadMatrixNeeded(true);
}

void TaxonPage::btn_taxonmodClick()
{
    db::TableView &taxa = m_context.dm().t_ro_taxon;
    if (!hasCurrentTaxon())
        return;
    // Read before the dialog and the refresh, because the refresh may change the current row. It
    // is used afterwards to find the same taxon again.
    const qint64 id = taxa.field(kId).toLongLong();
    EditFajForm->Initialize();
    EditFajForm->GB_photo->show();
    // The photo group is shown and filled only when modifying, since photos need an existing taxon
    // id.
    EditFajForm->LoadPhotos(m_context.groupIdText(), id);
    EditFajForm->ModifyDataOnly = true;
    taxa::TaxonFields f;
    f.latin = taxa.fieldText(QStringLiteral("TAXNAME_LAT"));
    f.hungarian = taxa.fieldText(QStringLiteral("TAXNAME_HUN"));
    f.link = taxa.fieldText(QStringLiteral("TAXNAME_LINK"));
    f.description = taxa.fieldText(QStringLiteral("TAXNAME_DESC"));
    // The dialog gets the EXPORT flag as a bool; TaxonStore writes it back as "T" or "F".
    f.exported = sql::readFlag(taxa.fieldText(QStringLiteral("EXPORT")));
    EditFajForm->setFields(f);
    if (EditFajForm->exec() == QDialog::Accepted)
        m_store.updateTaxon(id, EditFajForm->fields());
    taxa.refresh();
    // Runs whether or not the dialog was accepted, so after the refresh the modified taxon is
    // current again.
    taxa.locate(kId, id);
    m_context.setReloadMatrixNeeded(true);
    // Photos added or deleted in the dialog leave the current taxon the same.
    dbe_helperChange();
}

void TaxonPage::btn_taxondelClick()
{
    db::TableView &taxa = m_context.dm().t_ro_taxon;
    if (!hasCurrentTaxon())
        return;
    // The first question names the taxon by its Latin name; a no ends the delete here.
    if (!m_context.dialogs().confirm(deleteQuestion(taxa.fieldText(QStringLiteral("TAXNAME_LAT")))))
        return;
    const qint64 id = taxa.field(kId).toLongLong();
    // The count comes back as text. Anything other than "0" after trimming, for example " 3",
    // means filled matrix cells and asks a second question; a no there stops before any delete.
    if (m_store.matrixCellCount(m_context.groupIdText(), id).trimmed() != QStringLiteral("0") &&
        !m_context.dialogs().confirm(matrixDataQuestion()))
        return;
    // Removes the name, its photos and its matrix cells in one write scope.
    m_store.deleteTaxon(id);
    // No locate follows; the current row is wherever the refreshed table leaves it.
    taxa.refresh();
    m_context.setReloadMatrixNeeded(true);
}

} // namespace editor
