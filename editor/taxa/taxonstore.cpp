/*
 * Runs the SQL of the taxon page and the taxon dialog against the data module's shared query
 * objects. Writes go through the scratch statement tmpExecSQL inside db::inWriteScope on
 * trans_readwrite; reads go through tmpquery or the prepared photo query q_taxphoto. Because these
 * objects are shared, each method closes its query before setting new text or parameters, and
 * closes it again on the way out, also when an exception passes. Text values are bound as
 * parameters, while ids are written into the statement text from qint64, so they hold only digits
 * and a sign.
 */
#include "editor/taxa/taxonstore.h"

#include "db/utree_dm.h"
#include "db/writescope.h"

namespace taxa {

namespace {

// The write pattern's first step on the scratch statement: close it and clear its text.
fb::Query &freshExec(TDM &dm, const QString &text)
{
    // Every writer here uses this one statement. The reference is returned so that the caller
    // binds its parameters after the text is set.
    fb::Query &exec = dm.tmpExecSQL;
    exec.close();
    exec.setSql(QString());
    exec.setSql(text);
    return exec;
}

// Formats an id as a plain decimal for embedding in SQL, for example 42 gives "42".
QString id(qint64 value)
{
    return QString::number(value);
}

} // namespace

qint64 TaxonStore::insertTaxon(const QString &groupId, const TaxonFields &fields)
{
    // The id is read back by the inserting statement itself, so no later insert of the same
    // name (another program on the same file) can be mistaken for this one.
    fb::Query &exec = freshExec(m_dm, QStringLiteral("insert into taxonnames (taxname_lat,taxname_hun,taxname_link,"
                                                     "taxname_taxgrp,taxname_desc,export) values\n"
                                                     "(:taxlat,:taxhun,:taxlink,:taxgrpid,:taxdesc,:export) "
                                                     "returning taxname_id;"));
    exec.setString(QStringLiteral("taxlat"), fields.latin);
    exec.setString(QStringLiteral("taxhun"), fields.hungarian);
    exec.setString(QStringLiteral("taxlink"), fields.link);
    exec.setString(QStringLiteral("taxgrpid"), groupId);
    exec.setMemo(QStringLiteral("taxdesc"), fields.description);
    // The export column holds the flag as text, "T" or "F".
    exec.setString(QStringLiteral("export"), fields.exported ? QStringLiteral("T") : QStringLiteral("F"));
    qint64 newId = 0;
    // Opened, not executed, because the returning clause yields a result row whose field 0 is the
    // new taxname_id.
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) {
        exec.open();
        newId = exec.field(0).asInt64();
        exec.close();
    });
    return newId;
}

void TaxonStore::updateTaxon(qint64 taxonId, const TaxonFields &fields)
{
    // The id is written into the text; the user-typed fields are bound, so quotes in them need no
    // escaping.
    fb::Query &exec = freshExec(m_dm, QStringLiteral("update taxonnames set taxname_lat=:alat,taxname_hun=:ahun,"
                                                     "taxname_link=:alink,taxname_desc=:adesc,export=:aexport\n"
                                                     "where taxname_id=") +
                                          id(taxonId) + QStringLiteral(";"));
    exec.setString(QStringLiteral("alat"), fields.latin);
    exec.setString(QStringLiteral("ahun"), fields.hungarian);
    exec.setString(QStringLiteral("alink"), fields.link);
    exec.setMemo(QStringLiteral("adesc"), fields.description);
    exec.setString(QStringLiteral("aexport"), fields.exported ? QStringLiteral("T") : QStringLiteral("F"));
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) { exec.execute(); });
}

void TaxonStore::deleteTaxon(qint64 taxonId)
{
    // Taxon ids are unique in the whole database, so the photo and matrix deletes need no group.
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) {
        // All three deletes share one write scope and one scratch statement, each run as a
        // separate command.
        m_dm.RunSql(m_dm.tmpExecSQL, QStringLiteral("delete from taxonnames where taxname_id=") + id(taxonId) + QStringLiteral(";"));
        m_dm.RunSql(m_dm.tmpExecSQL, QStringLiteral("delete from photos where photo_taxname_id=") + id(taxonId) + QStringLiteral(";"));
        m_dm.RunSql(m_dm.tmpExecSQL, QStringLiteral("delete from attrs where a_taxon_id=") + id(taxonId) + QStringLiteral(";"));
    });
}

// Compares with upper(taxname_lat), so the caller passes an upper-case name. Returns the first
// match's stored spelling, or an empty string when there is none.
QString TaxonStore::findLatinName(const QString &upperName)
{
    // Bound, not embedded: a name with an apostrophe is looked up whole.
    fb::Query &q = m_dm.tmpquery;
    q.close();
    q.setSql(QStringLiteral("select taxname_lat from taxonnames where upper(taxname_lat)=:aname;"));
    q.setString(QStringLiteral("aname"), upperName);
    QString found;
    try {
        q.open();
        if (!q.eof())
            found = q.field(0).asString();
    } catch (...) {
        // Closes the shared tmpquery before rethrowing, so the next user does not find it still
        // open.
        q.close();
        throw;
    }
    q.close();
    return found;
}

QString TaxonStore::matrixCellCount(const QString &groupId, qint64 taxonId)
{
    // The group text goes through toLongLong and back, so "12" becomes 12 and then "12", and a
    // non-numeric text becomes "0". SelectString gives the count as text.
    return m_dm.SelectString(m_dm.tmpquery, QStringLiteral("select count(*) from attrs where a_taxgrp_id=") +
                                                id(groupId.toLongLong()) + QStringLiteral(" and a_taxon_id=") +
                                                id(taxonId) + QStringLiteral(";"));
}

void TaxonStore::addPhoto(qint64 groupId, qint64 taxonId, const QByteArray &jpeg)
{
    // Both ids are written into the text; only the JPEG bytes are bound, as a blob.
    fb::Query &exec = freshExec(m_dm, QStringLiteral("insert into photos (photo_taxgrp_id,photo_taxname_id,photo_photo) values (") +
                                          id(groupId) + QStringLiteral(",") + id(taxonId) + QStringLiteral(",:aphoto);"));
    exec.setBlob(QStringLiteral("aphoto"), jpeg);
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) { exec.execute(); });
}

void TaxonStore::deletePhoto(qint64 photoId)
{
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) {
        m_dm.RunSql(m_dm.tmpExecSQL, QStringLiteral("delete from photos where photo_id=") + id(photoId) + QStringLiteral(";"));
    });
}

void TaxonStore::openPhotoQuery(const QString &groupId, qint64 taxonId)
{
    // q_taxphoto keeps its SQL between calls; only its two parameters change. The group is bound
    // as text and the taxon as an integer.
    fb::Query &q = m_dm.q_taxphoto;
    q.close();
    q.setString(QStringLiteral("ataxgrpid"), groupId);
    q.setInteger(QStringLiteral("ataxnameid"), taxonId);
    q.open();
}

std::vector<PhotoRow> TaxonStore::photos(const QString &groupId, qint64 taxonId)
{
    std::vector<PhotoRow> rows;
    fb::Query &q = m_dm.q_taxphoto;
    try {
        openPhotoQuery(groupId, taxonId);
        // Field 0 is the photo id and field 1 the JPEG bytes, in the order the query returns them.
        for (; !q.eof(); q.next())
            rows.push_back({q.field(0).asInt64(), q.field(1).asBytes()});
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return rows;
}

// Reads only the first row. An empty array means no photo, which TaxonPage takes as an empty view.
QByteArray TaxonStore::firstPhoto(const QString &groupId, qint64 taxonId)
{
    fb::Query &q = m_dm.q_taxphoto;
    QByteArray jpeg;
    try {
        openPhotoQuery(groupId, taxonId);
        if (!q.eof())
            jpeg = q.field(1).asBytes();
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return jpeg;
}

} // namespace taxa
