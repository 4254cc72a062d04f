#pragma once
// The taxon dialog "Faj (taxon) adatainak szerkesztése": a taxon's names, link, description
// and export mark, and, for a stored taxon, its photos. Created once by the taxon page and
// shown for every new and modified taxon.

#include "common/dialogs.h"
#include "editor/taxa/taxonstore.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace editor {
class PageContext;
}

namespace taxa {

class PhotoView;

// The photo list of the dialog: one column, the photo's id.
class PhotoListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<PhotoRow> rows);
    const std::vector<PhotoRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<PhotoRow> m_rows;
};

class TEditFajForm : public QDialog {
    Q_OBJECT
public:
    TEditFajForm(editor::PageContext &context, QWidget *parent = nullptr);

    // True while the dialog edits a stored taxon: no duplicate-name question then.
    bool ModifyDataOnly = false;

    QLineEdit *e_latnev = nullptr;
    QLineEdit *E_hunnev = nullptr;
    QLineEdit *e_link = nullptr;
    QPlainTextEdit *m_leiras = nullptr;
    QCheckBox *cb_export = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QGroupBox *GB_photo = nullptr;
    PhotoView *jpg_fajfoto = nullptr;
    QPushButton *btnLoadImg = nullptr;
    QPushButton *btnDelImg = nullptr;
    QTableView *PhotoGrid = nullptr;
    QLineEdit *DBEdit1 = nullptr; // hidden: PHOTO_ID of the current photo

    // Empties the fields and the photo view before a showing; the Export box keeps its state.
    void Initialize();
    // Fetches the photos of a stored taxon into the list and stands on the first.
    void LoadPhotos(const QString &groupId, qint64 taxonId);

    // The fields as they are to be stored: names and link trimmed, description as typed.
    TaxonFields fields() const;
    void setFields(const TaxonFields &fields);

    PhotoListModel &photoList() const { return *m_photos; }

    static QString duplicateQuestion();
    static QString deletePhotoQuestion();
    static QString unreadablePhotoMessage(const QString &fileName);
    // The open-file question of "Kép hozzáadása".
    static FileQuestion photoFileQuestion();

public slots:
    void btnOKClick();
    void btnCancelClick();
    void btnLoadImgClick();
    void btnDelImgClick();
    void DBEdit1Change();

private:
    void reopenPhotos();
    void showCurrentPhotoId();

    editor::PageContext &m_context;
    TaxonStore m_store;
    PhotoListModel *m_photos = nullptr;
    QString m_photoGroup;
    qint64 m_photoTaxon = 0;
};

} // namespace taxa
