#pragma once
// The taxon page's statements: taxa and their photos written on the data module's scratch
// statement, one write scope per user action, and the reads the page and the dialog make.
// Ids come in as integers and are written as decimals; names and texts are bound.

#include <QByteArray>
#include <QString>

#include <vector>

class TDM;

namespace taxa {

// What the taxon dialog edits.
struct TaxonFields {
    QString latin;       // trimmed
    QString hungarian;   // trimmed
    QString link;        // trimmed
    QString description; // as typed
    bool exported = true;
};

struct PhotoRow {
    qint64 id = 0;
    QByteArray jpeg;
};

class TaxonStore {
public:
    explicit TaxonStore(TDM &dm) : m_dm(dm) {}

    // Inserts a taxon into the group and returns the id the trigger gave it.
    qint64 insertTaxon(const QString &groupId, const TaxonFields &fields);
    void updateTaxon(qint64 taxonId, const TaxonFields &fields);
    // Deletes the taxon with its photos and its matrix cells in one transaction.
    void deleteTaxon(qint64 taxonId);

    // A stored Latin name equal to the name when both are upper-cased, in any group; "" when
    // there is none. The caller upper-cases the name by the locale's rules.
    QString findLatinName(const QString &upperName);
    // Number of the taxon's matrix cells in the group, as the database gives it ("0" when none).
    QString matrixCellCount(const QString &groupId, qint64 taxonId);

    // Stores a photo (already encoded) for the taxon of the given group.
    void addPhoto(qint64 groupId, qint64 taxonId, const QByteArray &jpeg);
    void deletePhoto(qint64 photoId);

    // The taxon's photos through q_taxphoto: every row, or only the first one.
    std::vector<PhotoRow> photos(const QString &groupId, qint64 taxonId);
    QByteArray firstPhoto(const QString &groupId, qint64 taxonId);

private:
    void openPhotoQuery(const QString &groupId, qint64 taxonId);
    TDM &m_dm;
};

} // namespace taxa
