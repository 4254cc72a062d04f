#pragma once
// The one place that knows which tables carry a group's rows and by which column. The
// group deletion, the group copy, the exports and the counts go through it, so a table
// added to the schema is added here once. Group ids are bound as integers.

#include "db/firebird.h"

#include <QString>

#include <array>

namespace db {

struct GroupTable {
    const char *table;
    const char *groupColumn;
    const char *keyColumn; // filled by the table's trigger from its generator
};

// Every table with rows of a group, rows that refer to others first: deleting in this
// order never leaves a row pointing at a deleted one.
inline constexpr std::array<GroupTable, 5> kGroupTables{{
    {"ATTRS", "A_TAXGRP_ID", "ATTR_ID"},
    {"PHOTOS", "PHOTO_TAXGRP_ID", "PHOTO_ID"},
    {"QUESTIONS", "Q_TAXGRP_ID", "Q_ID"},
    {"TAXONNAMES", "TAXNAME_TAXGRP", "TAXNAME_ID"},
    {"TAX_GROUP", "TAXGRP_ID", "TAXGRP_ID"},
}};

enum class GroupPart { Attrs = 0, Photos = 1, Questions = 2, Taxa = 3, Group = 4 };

inline const GroupTable &groupTable(GroupPart part) { return kGroupTables[static_cast<int>(part)]; }

class GroupStore {
public:
    GroupStore(fb::Database &db, fb::Transaction &transaction) : m_db(db), m_tra(transaction) {}

    // "<column>=:grp": the condition that selects a part's rows of a group; bind "grp".
    static QString condition(GroupPart part);
    // "select <columns> from <table> where <column>=:grp[ order by <order>]".
    static QString selectSql(GroupPart part, const QString &columns, const QString &orderBy = {});
    // " returning <key>": appended to an insert into the part's table, it hands back the id
    // the trigger gave the new row, whoever else is inserting into the file at the time.
    static QString returningKey(GroupPart part);

    // Number of rows of the group in that table.
    qint64 count(GroupPart part, qint64 groupId) const;
    // Deletes every row of the group, the group's own row last. Runs in the store's
    // transaction, which the caller commits (a write scope).
    void deleteGroup(qint64 groupId) const;

private:
    fb::Database &m_db;
    fb::Transaction &m_tra;
};

} // namespace db
