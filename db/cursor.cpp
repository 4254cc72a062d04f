/*
 * Wraps one query. Parameters are bound before the first next(), which opens the query; each later
 * call fetches one row, and calls stop fetching once the end is reached.
 */
#include "db/cursor.h"

namespace db {

Cursor::Cursor(fb::Database &db, fb::Transaction &tra, const QString &sql) : m_q(db, tra)
{
    m_q.setSql(sql);
}

Cursor &Cursor::bind(const QString &name, qint64 value)
{
    m_q.setInteger(name, value);
    return *this;
}

Cursor &Cursor::bindString(const QString &name, const QString &value)
{
    m_q.setString(name, value);
    return *this;
}

bool Cursor::next()
{
    if (!m_started) {
        m_started = true;
        m_q.open();
    } else if (!m_q.eof()) {
        m_q.next();
    }
    return !m_q.eof();
}

} // namespace db
