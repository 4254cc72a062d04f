#pragma once
// Forward-only reading of a statement's rows with typed getters by column index, for
// whole-group reads (a matrix, a tree, a copy): rows are read straight from the fetch
// buffer, nothing is kept per row.

#include "db/firebird.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace db {

class Cursor {
public:
    Cursor(fb::Database &db, fb::Transaction &tra, const QString &sql);
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Parameters before the first next().
    Cursor &bind(const QString &name, qint64 value);
    Cursor &bindString(const QString &name, const QString &value);

    // Moves to the next row (the first on the first call); false past the last.
    bool next();

    int columnCount() const { return m_q.fieldCount(); }
    bool isNull(int column) const { return m_q.field(column).isNull(); }
    // NULL reads as 0; a text column is parsed.
    qint64 integer(int column) const { return m_q.field(column).asInt64(); }
    // Text as stored (CHAR keeps its padding); NULL reads as "".
    QString text(int column) const { return m_q.field(column).asString(); }
    // Raw bytes of a text column (Latin-2) or of a blob.
    QByteArray bytes(int column) const { return m_q.field(column).asBytes(); }
    // Latin-2 bytes of a short text column without a copy; valid until the next row.
    std::string_view raw(int column) const { return m_q.field(column).rawText(); }

    void close() { m_q.close(); }

private:
    fb::Query m_q;
    bool m_started = false;
};

} // namespace db
