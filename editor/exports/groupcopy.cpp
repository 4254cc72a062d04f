#include "editor/exports/groupcopy.h"

#include "common/dialogs.h"
#include "db/cursor.h"
#include "db/firebird.h"
#include "db/groupstore.h"
#include "db/schema.h"
#include "db/sqlhelpers.h"
#include "db/utree_dm.h"
#include "db/writescope.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace exports {

namespace {

const QString kTitle = QStringLiteral("Válassza ki a mentendő file-t!");
const QString kFilter = QStringLiteral("Adatbázis-file-ok|*.fdb");
const QString kSameFile = QStringLiteral("Nem választható az eredeti adatbázis célnak is!");
const QString kCreateFailed = QStringLiteral("Hiba a file létrehozása során!");
const QString kCannotOpen = QStringLiteral("Nem nyitható meg a kijelölt file vagy rossz formátumú! (");
const QString kNameTaken = QStringLiteral("Ilyen nevű csoport már van a céladatbázisban! Mégis átmásolja? "
                                          "(Ekkor az újonnan másolt csoport neve mögé egy szám kerül)");
const QString kDone = QStringLiteral("Kész!");
const QString kFailed = QStringLiteral("Hiba! ");

const QString kStructureSql = QStringLiteral(
    "SELECT trim(RDB$RELATION_NAME)||'.'||trim(RDB$FIELD_NAME) as mezo FROM RDB$RELATION_FIELDS\n"
    "WHERE RDB$SYSTEM_FLAG=0 AND RDB$VIEW_CONTEXT IS NULL ORDER BY RDB$RELATION_NAME,RDB$FIELD_NAME;");

// The group name is bound, so a quote in it is just a character.
const QString kNameSql = QStringLiteral("Select taxgrp_name from tax_group where taxgrp_name=:aname;");
const QString kHighestGroupSql = QStringLiteral("select max(taxgrp_id) from tax_group;");

// Reads every N rows of a long loop give the window a chance to repaint.
constexpr int kAliveRows = 256;

// "Name|*.ext" (the stored dialog filter) as the file dialog spells it: "Name (*.ext)".
QString dialogFilter(const QString &stored)
{
    const qsizetype bar = stored.indexOf(u'|');
    return bar < 0 ? stored : stored.left(bar) + QStringLiteral(" (") + stored.mid(bar + 1) + u')';
}

QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The path with every symbolic link and relative part resolved; for a file that does not
// exist yet, its folder's.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

void closeQuietly(fb::Database &db)
{
    try {
        db.close();
    } catch (const std::exception &) {
        // The engine drops a connection it cannot detach; there is nothing left to undo.
    }
}

void rollBackQuietly(fb::Transaction &tra)
{
    try {
        sql::RollBackIfActive(tra);
    } catch (const std::exception &) {
    }
}

// Ends the progress display on every way out of the copy.
class ProgressScope {
public:
    ProgressScope(CopyProgress &progress, int maximum) : m_progress(progress) { m_progress.begin(maximum); }
    ~ProgressScope() { m_progress.end(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    void advance(int by)
    {
        m_position += by;
        m_progress.moveTo(m_position);
    }
    // Counts a row of a long loop.
    void row()
    {
        if (++m_rows % kAliveRows == 0)
            m_progress.alive();
    }

private:
    CopyProgress &m_progress;
    int m_position = 0;
    qint64 m_rows = 0;
};

// Old id to new id. Nothing limits the size of a group.
using IdMap = QHash<qint64, qint64>;

// A root question's parent (0, or NULL read as 0) stays 0; a parent outside the group is -1.
qint64 questionLookup(const IdMap &map, qint64 oldId)
{
    if (oldId == 0)
        return 0;
    const auto it = map.constFind(oldId);
    return it == map.constEnd() ? -1 : *it;
}

// A taxon outside the group becomes 0.
qint64 taxonLookup(const IdMap &map, qint64 oldId)
{
    return map.value(oldId, 0);
}

qint64 insertReturningId(fb::Query &insert)
{
    insert.open();
    const qint64 id = insert.field(0).asInt64();
    insert.close();
    return id;
}

} // namespace

bool sameDatabaseFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // A database on a server is named as the server knows it: only the same name is the
    // same database (the local file system says nothing about it).
    if (fb::isServerPath(a) || fb::isServerPath(b))
        return a == b;
    if (a == b || realPath(a) == realPath(b))
        return true;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QStringList structureOf(fb::Database &db, fb::Transaction &tra)
{
    if (!tra.isActive())
        tra.start();
    fb::Query q(db, tra);
    q.setSql(kStructureSql);
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.field(0).asString();
    q.close();
    return out;
}

void checkStructure(const QStringList &source, const QStringList &target)
{
    // Walked together while the source has entries; a target that runs out first stays on
    // its last entry, which then differs.
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QString current = target.isEmpty() ? QString() : target.at(std::min(i, target.size() - 1));
        if (current != source.at(i))
            throw fb::Error(QStringLiteral("Operation aborted"));
    }
}

QString copySelectSql(db::GroupPart part)
{
    using db::GroupPart;
    using db::GroupStore;
    switch (part) {
    case GroupPart::Group:
        return GroupStore::selectSql(part, QStringLiteral("TAXGRP_LAT, TAXGRP_DESC, TAXGRP_CREATOR"));
    case GroupPart::Questions:
        return GroupStore::selectSql(part,
                                     QStringLiteral("Q_ID, Q_PARENTID, Q_TAXGRP_ID, Q_LEAFNODE, Q_QUESTION, Q_HINT, Q_HINTPIC, "
                                                    "Q_ORDER, Q_TMPORDER"),
                                     QStringLiteral("q_id"));
    case GroupPart::Taxa:
        return GroupStore::selectSql(part, QStringLiteral("TAXNAME_ID, TAXNAME_LAT, TAXNAME_HUN, TAXNAME_LINK, TAXNAME_DESC"),
                                     QStringLiteral("taxname_id"));
    case GroupPart::Photos:
        // In id order: a taxon's first photo is its smallest id, in the target as in the source.
        return GroupStore::selectSql(part, QStringLiteral("photo_taxname_id,photo_photo,photo_order"), QStringLiteral("photo_id"));
    case GroupPart::Attrs:
        return GroupStore::selectSql(part, QStringLiteral("a_kerdes_id, a_taxon_id, a_ertek"));
    }
    return {};
}

QString copyInsertSql(db::GroupPart part)
{
    using db::GroupPart;
    using db::GroupStore;
    switch (part) {
    case GroupPart::Group:
        return QStringLiteral("insert into tax_group (taxgrp_name,taxgrp_lat,taxgrp_desc,taxgrp_creator) values \n"
                              "(:aname,:alat,:adesc,:acreator)") +
               GroupStore::returningKey(part);
    case GroupPart::Questions:
        return QStringLiteral("insert into questions (q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_hintpic,q_order,q_tmporder) values \n"
                              "(:aparentid,:ataxgrpid,:aleafnode,:aquestion,:ahint,:ahintpic,:aorder,:atmporder)") +
               GroupStore::returningKey(part);
    case GroupPart::Taxa:
        return QStringLiteral("insert into taxonnames (taxname_lat,taxname_hun,taxname_link,taxname_taxgrp,taxname_desc) values \n"
                              "(:alat,:ahun,:alink,:ataxgrp,:adesc)") +
               GroupStore::returningKey(part);
    case GroupPart::Photos:
        return QStringLiteral("insert into PHOTOS (photo_taxgrp_id,photo_taxname_id,photo_photo,photo_ORDER) values \n"
                              "(:ataxgrp,:ataxonid,:aphoto,:aorder);");
    case GroupPart::Attrs:
        return QStringLiteral("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values \n"
                              "(:ataxgrp,:akerdes,:ataxon,:aertek);");
    }
    return {};
}

CopyCounts copyGroup(fb::Database &source, qint64 groupId, const QString &name, fb::Database &target,
                     fb::Transaction &targetTra, CopyProgress &progress)
{
    using db::GroupPart;

    fb::Transaction snapshot(source, {QStringLiteral("concurrency"), QStringLiteral("nowait"), QStringLiteral("read")});
    snapshot.start();
    const db::GroupStore store(source, snapshot);
    CopyCounts counts;
    const auto read = [&](GroupPart part) {
        auto rows = std::make_unique<db::Cursor>(source, snapshot, copySelectSql(part));
        rows->bind(QStringLiteral("grp"), groupId);
        return rows;
    };

    // The scale: three fixed steps of 5 and one unit per ten photos.
    ProgressScope steps(progress, static_cast<int>(store.count(GroupPart::Photos, groupId) / 10) + 15);
    db::WriteScope scope(targetTra);

    // The group row. TAXGRP_VERZIO and TAXGRP_COMMENT stay the target's defaults.
    {
        const auto group = read(GroupPart::Group);
        const bool found = group->next();
        fb::Query insert(target, targetTra);
        insert.setSql(copyInsertSql(GroupPart::Group));
        insert.setString(QStringLiteral("aname"), name);
        insert.setString(QStringLiteral("alat"), found ? group->text(0) : QString());
        insert.setMemo(QStringLiteral("adesc"), found ? group->text(1) : QString());
        insert.setString(QStringLiteral("acreator"), found ? group->text(2) : QString());
        counts.groupId = insertReturningId(insert);
    }

    // Questions, in id order. A question can have a smaller id than its parent (after a
    // move), so a row whose parent has no new id yet is inserted without one and gets it in
    // a second pass. The EXPORT flag stays the target's default.
    IdMap questions;
    {
        fb::Query insert(target, targetTra);
        insert.setSql(copyInsertSql(GroupPart::Questions));
        insert.setInteger(QStringLiteral("ataxgrpid"), counts.groupId);
        const auto rows = read(GroupPart::Questions);
        std::vector<std::pair<qint64, qint64>> later; // new id, old parent id
        while (rows->next()) {
            const qint64 oldParent = rows->integer(1);
            const qint64 parent = questionLookup(questions, oldParent);
            const bool parentLater = parent < 0;
            if (parentLater)
                insert.setNull(QStringLiteral("aparentid"), fb::ParamType::Integer);
            else
                insert.setInteger(QStringLiteral("aparentid"), parent);
            insert.setString(QStringLiteral("aleafnode"), rows->text(3));
            insert.setString(QStringLiteral("aquestion"), rows->text(4));
            insert.setString(QStringLiteral("ahint"), rows->text(5));
            insert.setBlob(QStringLiteral("ahintpic"), rows->bytes(6)); // empty, not NULL, when none
            insert.setInteger(QStringLiteral("aorder"), rows->integer(7));
            insert.setInteger(QStringLiteral("atmporder"), rows->integer(8));
            const qint64 newId = insertReturningId(insert);
            questions.insert(rows->integer(0), newId);
            if (parentLater)
                later.emplace_back(newId, oldParent);
            steps.row();
        }
        // Now every question of the group has its new id; a parent outside the group gives -1.
        fb::Query setParent(target, targetTra);
        setParent.setSql(QStringLiteral("update questions set q_parentid=:aparentid where q_id=:aqid;"));
        for (const auto &[newId, oldParent] : later) {
            setParent.setInteger(QStringLiteral("aparentid"), questionLookup(questions, oldParent));
            setParent.setInteger(QStringLiteral("aqid"), newId);
            setParent.execute();
            steps.row();
        }
        counts.questions = static_cast<int>(questions.size());
    }
    steps.advance(5);

    // Taxa. The EXPORT flag stays the target's default.
    IdMap taxa;
    {
        fb::Query insert(target, targetTra);
        insert.setSql(copyInsertSql(GroupPart::Taxa));
        insert.setInteger(QStringLiteral("ataxgrp"), counts.groupId);
        const auto rows = read(GroupPart::Taxa);
        while (rows->next()) {
            insert.setString(QStringLiteral("alat"), rows->text(1));
            insert.setString(QStringLiteral("ahun"), rows->text(2));
            insert.setString(QStringLiteral("alink"), rows->text(3));
            insert.setMemo(QStringLiteral("adesc"), rows->text(4));
            taxa.insert(rows->integer(0), insertReturningId(insert));
            steps.row();
        }
        counts.taxa = static_cast<int>(taxa.size());
    }
    steps.advance(5);

    // Photos; a photo of a taxon outside the group keeps taxon 0.
    {
        fb::Query insert(target, targetTra);
        insert.setSql(copyInsertSql(GroupPart::Photos));
        insert.setInteger(QStringLiteral("ataxgrp"), counts.groupId);
        const auto rows = read(GroupPart::Photos);
        int counter = 1;
        while (rows->next()) {
            insert.setInteger(QStringLiteral("ataxonid"), taxonLookup(taxa, rows->integer(0)));
            insert.setBlob(QStringLiteral("aphoto"), rows->bytes(1));
            insert.setInteger(QStringLiteral("aorder"), rows->integer(2)); // NULL becomes 0
            insert.execute();
            ++counts.photos;
            if (++counter % 10 == 0)
                steps.advance(1);
            steps.row();
        }
    }

    // Matrix cells. A cell of a question outside the group is left out; one of a taxon
    // outside the group keeps taxon 0.
    {
        fb::Query insert(target, targetTra);
        insert.setSql(copyInsertSql(GroupPart::Attrs));
        insert.setInteger(QStringLiteral("ataxgrp"), counts.groupId);
        const auto rows = read(GroupPart::Attrs);
        while (rows->next()) {
            steps.row();
            const qint64 question = questionLookup(questions, rows->integer(0));
            if (question < 0)
                continue;
            insert.setInteger(QStringLiteral("akerdes"), question);
            insert.setInteger(QStringLiteral("ataxon"), taxonLookup(taxa, rows->integer(1)));
            insert.setString(QStringLiteral("aertek"), rows->text(2).trimmed());
            insert.execute();
            ++counts.cells;
        }
    }
    steps.advance(5);

    scope.commit();
    snapshot.commit();
    return counts;
}

void ExportToNewDB(TDM &dm, qint64 groupId, const QString &groupName, DialogService &dialogs, CopyProgress &progress,
                   const DatabaseCreator &create)
{
    FileQuestion question;
    question.title = kTitle;
    question.filter = dialogFilter(kFilter);
    question.defaultExtension = QStringLiteral("fdb");
    const QString path = dialogs.saveFile(question);
    if (path.isEmpty())
        return;
    if (sameDatabaseFile(path, dm.DB_Zuderirav.databaseName)) {
        dialogs.error(kSameFile);
        return;
    }

    fb::Database &target = dm.NewDB;
    fb::Transaction &targetTra = dm.NewDBTrans;
    closeQuietly(target);
    target.params = connectionParams();
    target.databaseName = path;

    // A missing file is created with the creation script. Whatever is left of a creation
    // that failed is no key database: it goes again, and the check below reports the rest.
    // A target on a server must be there already: it is opened with the configured login,
    // never made or deleted from here.
    bool created = false;
    if (!fb::isServerPath(path) && !QFileInfo::exists(path)) {
        created = true;
        try {
            if (create)
                create(target, targetTra, path);
            else
                schema::createKeyDatabase(target, targetTra, path);
            if (targetTra.isActive())
                targetTra.commit();
            target.close();
        } catch (const std::exception &) {
            rollBackQuietly(targetTra);
            closeQuietly(target);
            QFile::remove(path);
            dialogs.error(kCreateFailed);
        }
    }

    // Open the target and compare its structure with the source's.
    try {
        target.params = connectionParams();
        target.open();
        fb::Transaction sourceRead(dm.DB_Zuderirav, readOnlyParams());
        const QStringList mine = structureOf(dm.DB_Zuderirav, sourceRead);
        const QStringList theirs = structureOf(target, targetTra);
        sql::RollBackIfActive(targetTra);
        checkStructure(mine, theirs);
    } catch (const std::exception &e) {
        rollBackQuietly(targetTra);
        closeQuietly(target);
        if (created)
            QFile::remove(path);
        dialogs.error(kCannotOpen + messageOf(e) + u')');
        return;
    }

    // The name, then the copy.
    try {
        QString name = groupName;
        fb::Query &q = dm.newdbQ;
        if (!targetTra.isActive())
            targetTra.start();
        q.close();
        q.setSql(kNameSql);
        q.setString(QStringLiteral("aname"), name);
        q.open();
        const bool taken = !q.eof();
        q.close();
        if (taken) {
            if (!dialogs.confirm(kNameTaken)) {
                rollBackQuietly(targetTra);
                closeQuietly(target);
                return;
            }
            // The target's highest group id before the copy, right after the name.
            name += sql::SelectString(q, kHighestGroupSql);
        }
        copyGroup(dm.DB_Zuderirav, groupId, name, target, targetTra, progress);
    } catch (const std::exception &e) {
        rollBackQuietly(targetTra);
        closeQuietly(target);
        dialogs.error(kFailed + messageOf(e));
        return;
    }
    closeQuietly(target);
    dialogs.information(kDone);
}

} // namespace exports
