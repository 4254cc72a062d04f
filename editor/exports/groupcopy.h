#pragma once
// Copying a group (its record, question tree, taxa, photos and matrix) into another key
// database file, created on the spot when it does not exist. The target is written in one
// transaction committed after the last matrix cell: a copy that fails, or a program killed
// in the middle of it, leaves the target as it was. No widgets here: the questions go
// through the dialog service and the progress through CopyProgress.

#include "db/groupstore.h"

#include <QString>
#include <QStringList>

#include <functional>

class DialogService;
class TDM;

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace exports {

// What the copy reports while it writes; the main window drives its progress window by it.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    // The scale is fixed before the first row is written: show the window, the hourglass.
    virtual void begin(int maximum) = 0;
    virtual void moveTo(int position) = 0;
    // Called every few hundred rows of a long loop: a chance to repaint.
    virtual void alive() {}
    // Every way out after begin: hide the window, restore the cursor.
    virtual void end() = 0;
};

// Makes a new key database file and leaves `db` connected to it (schema::createKeyDatabase
// unless a test puts something else in its place).
using DatabaseCreator = std::function<void(fb::Database &db, fb::Transaction &tra, const QString &path)>;

// True when the two paths name one file: a relative path, a symbolic link or a hard link to
// a file is that file. A path that does not exist yet is compared by its folder's real path.
// A database on a server ("host:/path") is the same only when named the same.
bool sameDatabaseFile(const QString &a, const QString &b);

// Every user table's columns as "TABLE.COLUMN", sorted by table and column.
QStringList structureOf(fb::Database &db, fb::Transaction &tra);
// The structure check of a target: it passes when its list agrees with the source's entry by
// entry and may go on after it (extra columns sorting after all of the source's). Throws
// fb::Error("Operation aborted") when not.
void checkStructure(const QStringList &source, const QStringList &target);

struct CopyCounts {
    qint64 groupId = 0; // the new group's id in the target
    int questions = 0;
    int taxa = 0;
    int photos = 0;
    int cells = 0;      // matrix cells written (cells of questions outside the group are left out)
};

// The copy's statements, one pair per table (the benchmark's floor runs the same ones): the
// read of the source rows (group bound as :grp) and the insert into the target, which hands
// back the new id where the copy needs it.
QString copySelectSql(db::GroupPart part);
QString copyInsertSql(db::GroupPart part);

// Copies the group into the open target under `name`, in one transaction of `targetTra`
// that is committed after the last cell and rolled back on any failure. Reads the source
// through a snapshot of its own, so the copy is one committed state even while another
// program writes. Ids come back from each insert, so nothing is assumed about who else
// writes into the target. No limit on the number of questions or taxa.
CopyCounts copyGroup(fb::Database &source, qint64 groupId, const QString &name, fb::Database &target,
                     fb::Transaction &targetTra, CopyProgress &progress);

// The tools dialog's group copy: asks for the target file, refuses the open database itself,
// creates a missing file, checks the target's structure, asks when the name is taken, copies,
// and reports "Kész!" or the failure. The target connection (dm.NewDB) is closed on every way
// out; a file the copy created is deleted again when its creation or check fails.
void ExportToNewDB(TDM &dm, qint64 groupId, const QString &groupName, DialogService &dialogs, CopyProgress &progress,
                   const DatabaseCreator &create = {});

} // namespace exports
