/*
 * The taxon dialog builds its widgets in code, hands its edits out as TaxonFields and lists a
 * stored taxon's photos through PhotoListModel. Photos flow from TaxonStore::photos into the
 * model; the grid's current row puts that photo's id into the hidden DBEdit1, whose textChanged
 * signal decodes the photo into jpg_fajfoto. Adding or deleting a photo writes through TaxonStore
 * and then refetches the whole list with reopenPhotos, which reads the group and taxon that
 * LoadPhotos stored, so LoadPhotos must run first. OK checks the Latin name and asks before it
 * accepts a duplicate.
 */
#include "editor/taxa/utree_faj.h"

#include "common/jpeg.h"
#include "db/latin2.h"
#include "db/utree_dm.h"
#include "editor/shell/editorglyphs.h"
#include "editor/shell/pagecontext.h"
#include "editor/taxa/photoview.h"
#include "editor/taxa/photowork.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace taxa {

// Column widths of TAXONNAMES (VARCHAR sizes).
constexpr int kLatinWidth = 80;
constexpr int kHungarianWidth = 80;
constexpr int kLinkWidth = 250;

// Every row is replaced between beginResetModel and endResetModel, so attached views drop their
// current index and re-read the count; reopenPhotos then makes row 0 current again.
void PhotoListModel::setRows(std::vector<PhotoRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children, so a valid parent yields no rows and no
    // columns.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PhotoListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    // Only the display role answers, with the photo's numeric id; the JPEG bytes are read through
    // rows(), not through the model.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return m_rows[static_cast<size_t>(index.row())].id;
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section != 0)
        return {};
    // The horizontal header of column 0 carries the caption, and a vertical header would show
    // 1-based numbers (section 0 shows 1), though the grid hides that header.
    return orientation == Qt::Horizontal ? QVariant(QStringLiteral("Kép azonosítója")) : QVariant(section + 1);
}

// The dialog is built once; m_store is bound to the page context's data module, so every read and
// write of the dialog goes through that module.
TEditFajForm::TEditFajForm(editor::PageContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_store(context.dm())
{
    setObjectName(QStringLiteral("TEditFajForm"));
    setWindowTitle(QStringLiteral("Faj (taxon) adatainak szerkesztése"));
    resize(624, 406);

    // Each name field gets its object name and the column width as its maximum length, so it
    // refuses more characters than the column holds.
    auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(width);
        return e;
    };
    e_latnev = edit("e_latnev", kLatinWidth);
    E_hunnev = edit("E_hunnev", kHungarianWidth);
    e_link = edit("e_link", kLinkWidth);
    m_leiras = new QPlainTextEdit(this);
    m_leiras->setObjectName(QStringLiteral("m_leiras"));
    // Tab moves on to the next widget instead of typing a tab into the description.
    m_leiras->setTabChangesFocus(true);
    cb_export = new QCheckBox(QStringLiteral("Export"), this);
    cb_export->setObjectName(QStringLiteral("cb_export"));
    // Checked only here; Initialize leaves it alone, so a new taxon starts from whatever the box
    // last held.
    cb_export->setChecked(true);

    auto *fields = new QVBoxLayout;
    fields->setSpacing(2);
    // The buddy lets the label's mnemonic move the focus to its field; the 6 pixels separate one
    // pair from the next.
    auto labelled = [this, fields](const QString &caption, QWidget *w) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        fields->addWidget(l);
        fields->addWidget(w);
        fields->addSpacing(6);
    };
    labelled(QStringLiteral("Faj latin neve"), e_latnev);
    labelled(QStringLiteral("Faj magyar neve"), E_hunnev);
    labelled(QStringLiteral("Fajleírás URL-je"), e_link);
    auto *descLabel = new QLabel(QStringLiteral("Rövid fajleírás"), this);
    descLabel->setBuddy(m_leiras);
    fields->addWidget(descLabel);
    // Stretch factor 1: the description takes all the spare height of the column.
    fields->addWidget(m_leiras, 1);
    fields->addSpacing(4);
    fields->addWidget(cb_export);

    GB_photo = new QGroupBox(QStringLiteral("Képek felvitele"), this);
    GB_photo->setObjectName(QStringLiteral("GB_photo"));
    jpg_fajfoto = new PhotoView(GB_photo);
    jpg_fajfoto->setObjectName(QStringLiteral("jpg_fajfoto"));
    jpg_fajfoto->setFixedSize(245, 245);
    jpg_fajfoto->setToolTip(QStringLiteral("Kép hozzáadása: dupla kattintás"));
    btnLoadImg = new QPushButton(editor::glyphs::newItem(), QStringLiteral("Kép hozzáadása"), GB_photo);
    btnLoadImg->setObjectName(QStringLiteral("btnLoadImg"));
    btnDelImg = new QPushButton(editor::glyphs::deleteItem(), QStringLiteral("  Kép törlése    "), GB_photo);
    btnDelImg->setObjectName(QStringLiteral("btnDelImg"));
    btnDelImg->setToolTip(QStringLiteral("Kijelölt kép törlése"));
    // Not auto-default, so Enter in a name field reaches the default OK button rather than a photo
    // button that had the focus.
    for (QPushButton *b : {btnLoadImg, btnDelImg}) {
        b->setAutoDefault(false);
        b->setIconSize(QSize(16, 16));
    }
    m_photos = new PhotoListModel(this);
    PhotoGrid = new QTableView(GB_photo);
    PhotoGrid->setObjectName(QStringLiteral("PhotoGrid"));
    PhotoGrid->setModel(m_photos);
    // Read-only, one whole row at a time: the current row alone decides which photo is shown and
    // which one is deleted.
    PhotoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PhotoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PhotoGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PhotoGrid->verticalHeader()->hide();
    PhotoGrid->verticalHeader()->setDefaultSectionSize(20);
    PhotoGrid->horizontalHeader()->setStretchLastSection(true);
    // Hidden; it carries the current photo's id as text, and a change of that text makes
    // DBEdit1Change redraw the view.
    DBEdit1 = new QLineEdit(GB_photo);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->hide();

    // The view on top, the list and the two buttons under it: the box stays narrow enough
    // to leave the names their room.
    auto *photoButtons = new QVBoxLayout;
    photoButtons->addWidget(btnLoadImg);
    photoButtons->addWidget(btnDelImg);
    photoButtons->addStretch(1);
    auto *photoRow = new QHBoxLayout;
    photoRow->addWidget(PhotoGrid, 1);
    photoRow->addLayout(photoButtons);
    auto *photoBox = new QVBoxLayout(GB_photo);
    photoBox->setContentsMargins(8, 6, 8, 8);
    photoBox->addWidget(jpg_fajfoto, 0, Qt::AlignHCenter);
    photoBox->addLayout(photoRow, 1);
    PhotoGrid->setMinimumHeight(60);
    PhotoGrid->setFixedWidth(118);

    btnOK = new QPushButton(editor::glyphs::accept(), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(editor::glyphs::cancel(), QStringLiteral("Mégse"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel}) {
        b->setIconSize(QSize(18, 18));
        b->setMinimumWidth(100);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(GB_photo, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TEditFajForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TEditFajForm::btnCancelClick);
    connect(btnLoadImg, &QPushButton::clicked, this, &TEditFajForm::btnLoadImgClick);
    connect(jpg_fajfoto, &PhotoView::doubleClicked, this, &TEditFajForm::btnLoadImgClick);
    connect(btnDelImg, &QPushButton::clicked, this, &TEditFajForm::btnDelImgClick);
    // The chain current row, showCurrentPhotoId, DBEdit1 text, DBEdit1Change, view is wired here;
    // textChanged fires only when the text differs, so standing on the same photo again does not
    // decode it again.
    connect(DBEdit1, &QLineEdit::textChanged, this, &TEditFajForm::DBEdit1Change);
    connect(PhotoGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TEditFajForm::showCurrentPhotoId);
}

QString TEditFajForm::duplicateQuestion()
{
    return QStringLiteral("Ilyen nevű faj már van! Mégegyszer rögzíti?");
}

QString TEditFajForm::deletePhotoQuestion()
{
    return QStringLiteral("Valóban törli a kijelölt képet ?");
}

QString TEditFajForm::unreadablePhotoMessage(const QString &fileName)
{
    return QStringLiteral("A(z) „%1” fájl nem olvasható JPEG kép, ezért a kép nem került tárolásra.").arg(fileName);
}

FileQuestion TEditFajForm::photoFileQuestion()
{
    FileQuestion q;
    q.title = QStringLiteral("Kép betöltése");
    // Cameras and scanners write every spelling of the extension.
    q.filter = QStringLiteral("Jpg file-ok (*.jpg *.JPG *.jpeg *.JPEG)");
    q.defaultExtension = QStringLiteral("jpg");
    q.acceptLabel = QStringLiteral("Kép betöltése");
    return q;
}

// Resets ModifyDataOnly to false, so editing a stored taxon needs it set after this call, not
// before; the photo list is not emptied here.
void TEditFajForm::Initialize()
{
    e_latnev->clear();
    E_hunnev->clear();
    e_link->clear();
    m_leiras->clear();
    jpg_fajfoto->clear();
    e_latnev->setFocus();
    ModifyDataOnly = false;
}

TaxonFields TEditFajForm::fields() const
{
    TaxonFields f;
    f.latin = e_latnev->text().trimmed();
    f.hungarian = E_hunnev->text().trimmed();
    f.link = e_link->text().trimmed();
    // The description is not trimmed, so leading spaces and trailing newlines are stored as typed.
    f.description = m_leiras->toPlainText();
    f.exported = cb_export->isChecked();
    return f;
}

void TEditFajForm::setFields(const TaxonFields &f)
{
    e_latnev->setText(f.latin);
    E_hunnev->setText(f.hungarian);
    e_link->setText(f.link);
    m_leiras->setPlainText(f.description);
    cb_export->setChecked(f.exported);
    // Long texts show their start rather than the end, where setText leaves the cursor.
    for (QLineEdit *e : {e_latnev, E_hunnev, e_link})
        e->setCursorPosition(0);
}

// The group and taxon are kept so that later refetches after an add or a delete read the same
// list.
void TEditFajForm::LoadPhotos(const QString &groupId, qint64 taxonId)
{
    m_photoGroup = groupId;
    m_photoTaxon = taxonId;
    reopenPhotos();
}

void TEditFajForm::reopenPhotos()
{
    // The list is refetched whole; the reset clears the current index, so with any rows the first
    // one is made current again.
    m_photos->setRows(m_store.photos(m_photoGroup, m_photoTaxon));
    if (m_photos->rowCount() > 0)
        PhotoGrid->selectionModel()->setCurrentIndex(m_photos->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Called directly because an empty list sets no current index and so emits no
    // currentRowChanged; the id text then empties and the view is cleared.
    showCurrentPhotoId();
}

void TEditFajForm::showCurrentPhotoId()
{
    // An invalid current index gives row -1, which the range check turns into an empty id.
    const int row = PhotoGrid->selectionModel()->currentIndex().row();
    DBEdit1->setText(row >= 0 && row < m_photos->rowCount() ? QString::number(m_photos->rows()[static_cast<size_t>(row)].id)
                                                            : QString());
}

void TEditFajForm::DBEdit1Change()
{
    // Cleared first, so an out-of-range row or a photo that fails to decode leaves the view empty
    // instead of showing the previous photo.
    jpg_fajfoto->clear();
    const int row = PhotoGrid->selectionModel()->currentIndex().row();
    if (row < 0 || row >= m_photos->rowCount())
        return;
    try {
        jpg_fajfoto->setImage(pictures::decodeJpeg(m_photos->rows()[static_cast<size_t>(row)].jpeg,
                                                   pictures::Colours::Palette256));
    } catch (const pictures::JpegError &) {
        // A damaged stored photo shows as an empty view; the list still lets the author delete it.
    }
}

void TEditFajForm::btnOKClick()
{
    // An empty or blank Latin name keeps the dialog open without any message.
    const QString latin = e_latnev->text().trimmed();
    if (latin.isEmpty())
        return;
    // A character the database cannot hold is named now, while the dialog still holds what
    // the author typed, not after it closed and the insert failed.
    for (const QString &text : {latin, E_hunnev->text(), e_link->text(), m_leiras->toPlainText()})
        latin2::fromUnicode(text);
    // Compared across all groups and regardless of case.
    const QString found = m_store.findLatinName(QLocale().toUpper(latin));
    // Accepted at once for a stored taxon or when no stored name matches; otherwise only a
    // confirmed question accepts. E.g. "carabus " trims to "carabus", is looked up as "CARABUS",
    // and a stored "Carabus" in any group raises the question; a refusal keeps the dialog open as
    // typed.
    if (ModifyDataOnly || found.isEmpty() || m_context.dialogs().confirm(duplicateQuestion()))
        accept();
}

void TEditFajForm::btnCancelClick()
{
    reject();
}

void TEditFajForm::btnLoadImgClick()
{
    // An empty path means the file question was cancelled; nothing is read or stored.
    const QString path = m_context.dialogs().openFile(photoFileQuestion());
    if (path.isEmpty())
        return;
    // Brings the dialog back to the front once the file question has closed.
    raise();
    activateWindow();

    // The group and taxon ids of the insert come from the data module's current taxon row; with no
    // current row (-1) the chosen file is dropped without a message.
    const db::TableView &taxa = m_context.dm().t_ro_taxon;
    if (taxa.current() < 0)
        return;
    QImage photo;
    try {
        // A file that cannot be opened is reported like an undecodable one: JpegError is raised
        // with the system's error text and caught below.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw pictures::JpegError(file.errorString().toStdString());
        photo = preparePhoto(file.readAll());
    } catch (const pictures::JpegError &) {
        // Nothing is stored; the author is told so rather than left guessing.
        m_context.dialogs().error(unreadablePhotoMessage(QFileInfo(path).fileName()));
        return;
    }
    jpg_fajfoto->setImage(photo);
    // Always encoded afresh: the stored bytes are never the file's own.
    const QByteArray jpeg = pictures::encodeJpeg(photo, kPhotoQuality);
    m_store.addPhoto(taxa.field(QStringLiteral("TAXNAME_TAXGRP")).toLongLong(),
                     taxa.field(QStringLiteral("TAXNAME_ID")).toLongLong(), jpeg);
    // Ids present before the insert; after the refetch the first row whose id is not among them is
    // the new photo, e.g. before {4, 7} and after {4, 7, 9} the row of 9 becomes current.
    std::set<qint64> before;
    for (const PhotoRow &row : m_photos->rows())
        before.insert(row.id);
    reopenPhotos();
    // The list stands on the new photo, so that the list and the view show the same one.
    for (int r = 0; r < m_photos->rowCount(); ++r) {
        if (!before.count(m_photos->rows()[static_cast<size_t>(r)].id)) {
            PhotoGrid->selectionModel()->setCurrentIndex(m_photos->index(r, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        }
    }
}

void TEditFajForm::btnDelImgClick()
{
    // With an empty list there is nothing to delete and no question is asked.
    if (m_photos->rowCount() == 0)
        return;
    if (!m_context.dialogs().confirm(deletePhotoQuestion()))
        return;
    // With no current row (-1) std::max clamps the row to 0, so the first photo is the one
    // deleted.
    const int row = std::max(0, PhotoGrid->selectionModel()->currentIndex().row());
    m_store.deletePhoto(m_photos->rows()[static_cast<size_t>(row)].id);
    // Refetched afterwards, so the list stands on the new first photo, or on nothing once the last
    // one is gone.
    reopenPhotos();
}

} // namespace taxa
