/*
 * Builds the SQL that reaches a group's rows from kGroupTables and runs the two operations that
 * need no SQL from the caller, a row count and a full delete, each on a fresh fb::Query over the
 * store's connection and transaction.
 */
#include "db/groupstore.h"

namespace db {

QString GroupStore::condition(GroupPart part)
{
    return QString::fromLatin1(groupTable(part).groupColumn) + QStringLiteral("=:grp");
}

// For example selectSql(GroupPart::Taxa, "count(*)") gives "select count(*) from TAXONNAMES where
// TAXNAME_TAXGRP=:grp".
QString GroupStore::selectSql(GroupPart part, const QString &columns, const QString &orderBy)
{
    QString text = QStringLiteral("select ") + columns + QStringLiteral(" from ") +
                   QString::fromLatin1(groupTable(part).table) + QStringLiteral(" where ") + condition(part);
    if (!orderBy.isEmpty())
        text += QStringLiteral(" order by ") + orderBy;
    return text;
}

QString GroupStore::returningKey(GroupPart part)
{
    return QStringLiteral(" returning ") + QString::fromLatin1(groupTable(part).keyColumn);
}

qint64 GroupStore::count(GroupPart part, qint64 groupId) const
{
    fb::Query q(m_db, m_tra);
    q.setSql(selectSql(part, QStringLiteral("count(*)")));
    q.setInteger(QStringLiteral("grp"), groupId);
    q.open();
    // count(*) returns one row; the eof check yields 0 if there is none.
    return q.eof() ? 0 : q.field(0).asInt64();
}

void GroupStore::deleteGroup(qint64 groupId) const
{
    fb::Query q(m_db, m_tra);
    // Walks the tables in their declared order, so TAX_GROUP's own row goes after the rows that
    // refer to it; "grp" is bound again for each new text.
    for (const GroupTable &t : kGroupTables) {
        q.setSql(QStringLiteral("delete from ") + QString::fromLatin1(t.table) + QStringLiteral(" where ") +
                 QString::fromLatin1(t.groupColumn) + QStringLiteral("=:grp"));
        q.setInteger(QStringLiteral("grp"), groupId);
        q.execute();
    }
}

} // namespace db
