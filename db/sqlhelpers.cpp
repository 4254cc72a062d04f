/*
 * Short sequences over one reusable fb::Query; each closes whatever the query had open before
 * giving it new text, so a query left open by an earlier call can be passed straight in.
 */
#include "db/sqlhelpers.h"

namespace sql {

void OpenQuery(fb::Query &query, const QString &text)
{
    query.close();
    query.setSql(text);
    query.open();
}

QString SelectString(fb::Query &query, const QString &text)
{
    QString result;
    // The query is closed on the error path too before the exception goes on, so it is left closed
    // either way.
    try {
        OpenQuery(query, text);
        if (!query.eof() && query.fieldCount() > 0)
            result = query.field(0).asString();
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    return result;
}

void RunSql(fb::Query &query, const QString &text)
{
    query.close();
    query.setSql(text);
    query.execute();
}

void RollBackIfActive(fb::Transaction &transaction)
{
    if (transaction.isActive())
        transaction.rollback();
}

bool readFlag(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

} // namespace sql
