#pragma once
// The question tree's reads and writes in QUESTIONS and ATTRS. Reads run in the read-only
// transaction; every write is one write scope on the read-write transaction, so a failed
// write leaves nothing behind and holds no locks.

#include "editor/questions/kerdestreemodel.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace editor {

class QuestionStore {
public:
    QuestionStore(fb::Database &db, fb::Transaction &readOnly, fb::Transaction &readWrite)
        : m_db(db), m_ro(readOnly), m_rw(readWrite)
    {
    }

    // The loading statement of a group's tree.
    static QString loadSql(qint64 groupId);
    // The group's tree, read in Q_TMPORDER order under a top node with the group's name. A
    // row whose parent has not been met (it comes later in that order, or does not exist) is
    // left out together with its subtree.
    std::unique_ptr<KerdesNode> loadTree(qint64 groupId, const QString &groupName) const;

    // ReOrderNodes: every node after the top node gets its parent, its absolute index (also
    // kept in NodeTmpOrder) and its leaf flag, through one prepared statement in one
    // transaction. A node with NodeId 0 changes no row.
    void reorderNodes(KerdesNode &top) const;
    static QString reorderSql();

    // ModifyQuestion: the node's place, the text and hint of the question dialog, and the
    // hint picture when it changed (an empty picture stores an empty value).
    struct Contents {
        QString text;
        QString hint;
        std::optional<QByteArray> picture; // set: write Q_HINTPIC with these bytes
    };
    void modifyQuestion(KerdesNode &node, const Contents &contents) const;

    // Inserts the row of a new question (Q_TMPORDER -1, EXPORT "T") and returns its id, read
    // back by the inserting statement itself.
    qint32 insertQuestion(qint64 groupId, const QString &text) const;

    // The stored hint text and hint picture of a question ("" and empty when none).
    QString hint(qint64 groupId, qint32 id) const;
    QByteArray hintPicture(qint32 id) const;

    // Some node of the subtree has a stored matrix value.
    bool hasMatrixData(qint64 groupId, const KerdesNode &node) const;
    // Deletes the rows of the node and its subtree in one transaction.
    void deleteSubtree(qint64 groupId, const KerdesNode &node) const;

    // Writes the export flag of one question.
    void setExport(qint32 id, bool on) const;

    // Stores every node whose NodeId is below 0 (the tree-file import's new nodes) in
    // pre-order, parents before children, in one transaction; each node learns its id from
    // its own insert. Returns how many were stored.
    int storeNew(KerdesNode &top, qint64 groupId) const;

private:
    fb::Database &m_db;
    fb::Transaction &m_ro;
    fb::Transaction &m_rw;
};

} // namespace editor
