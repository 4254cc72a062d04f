/*
 * Reads and writes a group's question tree in the QUESTIONS table, and checks ATTRS for matrix
 * values, through a database and two transactions. Reads run on m_ro, and each write runs in one
 * db::inWriteScope call on m_rw. loadTree rebuilds KerdesNode trees from rows sorted by temporary
 * order. reorderNodes and modifyQuestion write tree positions back to the rows. insertQuestion and
 * storeNew take each new id from their insert's returning clause, so a caller learns the id
 * without a second query.
 */
#include "editor/questions/questionstore.h"

#include "db/cursor.h"
#include "db/firebird.h"
#include "db/latin2.h"
#include "db/sqlhelpers.h"
#include "db/writescope.h"

#include <QHash>

namespace editor {

namespace {

// Ids are pasted into the SQL text as plain decimals, so 42 becomes "42".
QString id(qint64 value)
{
    return QString::number(value);
}

// A flag column is read by its first byte: "T", "t", "Y" or "y" is set, and anything else is
// clear. An empty value reads as false.
bool flagByte(std::string_view text)
{
    if (text.empty())
        return false;
    const char c = text.front();
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

} // namespace

// New rows from insertQuestion carry q_tmporder -1, so they come before every renumbered row. Ties
// are broken by sibling order, then parent, then id.
QString QuestionStore::loadSql(qint64 groupId)
{
    return QStringLiteral("select q_id,q_parentid,q_leafnode,q_question,q_order,q_tmporder, export from questions "
                          "where q_taxgrp_id=") +
           id(groupId) + QStringLiteral("\norder by q_tmporder,q_order,q_parentid,q_id;");
}

std::unique_ptr<KerdesNode> QuestionStore::loadTree(qint64 groupId, const QString &groupName) const
{
    std::unique_ptr<KerdesNode> top = QuestionTreeModel::makeTop(groupName);
    // Parents come before their children in this order, so each row finds its parent among
    // the nodes made so far. Rows in renumbered order hang under the previous row or one of
    // its ancestors: that short path is looked at first. Any other row (an order that was
    // not renumbered, a gap) falls back on a hash of every node made, built at the first
    // such row; ids are unique keys, so the node found is the only one with its id.
    QHash<qint32, KerdesNode *> byId;
    // The hash is built only when the short path first fails. After that, each node made is added
    // to it.
    bool hashed = false;
    // This starts at the top node, so the first row's short path is empty, since the loop stops
    // before the top.
    KerdesNode *last = top.get();
    auto find = [&](qint32 id) -> KerdesNode * {
        // For rows A(1), B(2, parent 1), C(3, parent 2) and D(4, parent 1), D's walk looks at C,
        // then B, then A, and finds A without the hash.
        for (KerdesNode *n = last; n && !n->isTop(); n = n->parent())
            if (n->data.NodeId == id)
                return n;
        // Building the hash once covers every node made so far. Later nodes join it when they are
        // appended below.
        if (!hashed) {
            hashed = true;
            for (KerdesNode *n = top->nextPreorder(); n; n = n->nextPreorder())
                byId.insert(n->data.NodeId, n);
        }
        return byId.value(id, nullptr);
    };
    db::Cursor rows(m_db, m_ro, loadSql(groupId));
    while (rows.next()) {
        const auto parentId = static_cast<qint32>(rows.integer(1));
        KerdesNode *parent = top.get();
        // A parent id of 0 hangs the row directly under the group's top node.
        if (parentId != 0) {
            parent = find(parentId);
            if (!parent)
                continue; // its parent is not in the tree: neither is the row
        }
        TKerdesNodeData d;
        d.NodeId = static_cast<qint32>(rows.integer(0));
        const std::string_view text = rows.raw(3);
        // The stored text is Latin-2 bytes. It is decoded, then cut to the length a node text may
        // have.
        d.NodeText = cutNodeText(latin2::toUnicode(text.data(), static_cast<qsizetype>(text.size())));
        d.NodeOrder = static_cast<qint32>(rows.integer(4));
        d.NodeExport = flagByte(rows.raw(6));
        // The new node becomes the start of the next row's short path.
        last = &parent->appendChild(std::move(d));
        // Once the hash exists, it must receive every new node, or a later child of this node
        // would not find it.
        if (hashed)
            byId.insert(last->data.NodeId, last);
    }
    return top;
}

QString QuestionStore::reorderSql()
{
    return QStringLiteral(
        "update questions set q_parentid=:aparentid, q_tmporder=:atmporder, q_leafnode=:aleaf where q_id=:aid;");
}

void QuestionStore::reorderNodes(KerdesNode &top) const
{
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        q.setSql(reorderSql());
        q.prepare();
        // Positions count from 1 in pre-order with the top excluded. For top→A→(B,C) and top→D,
        // this gives A=1, B=2, C=3 and D=4, and NodeTmpOrder is set to match.
        int position = 0;
        for (KerdesNode *n = top.nextPreorder(); n; n = n->nextPreorder()) {
            ++position;
            n->data.NodeTmpOrder = position;
            q.setInteger(QStringLiteral("aid"), n->data.NodeId);
            // First-level nodes store the top node's NodeId as their parent.
            q.setInteger(QStringLiteral("aparentid"), n->parent()->data.NodeId);
            q.setInteger(QStringLiteral("atmporder"), position);
            // "T" marks a leaf and "F" a node with children, judged from the tree as it is now.
            q.setString(QStringLiteral("aleaf"), n->hasChildren() ? QStringLiteral("F") : QStringLiteral("T"));
            q.execute();
        }
    });
}

void QuestionStore::modifyQuestion(KerdesNode &node, const Contents &contents) const
{
    // Both updates below share this condition, so they touch the same row.
    const QString where = QStringLiteral("\nwhere q_id=") + id(node.data.NodeId) + u';';
    // The absolute index is refreshed before the write, so the tree and the stored q_tmporder
    // agree.
    node.data.NodeTmpOrder = node.absoluteIndex();
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        q.setSql(QStringLiteral("update questions set q_parentid=:aparentid, q_leafnode=:aleafnode, "
                                "q_question=:aquestion, q_hint=:ahint,q_order=:aorder,q_tmporder=:atmporder") +
                 where);
        // A node without a parent stores 0, the same value loadTree reads as the top level.
        q.setInteger(QStringLiteral("aparentid"), node.parent() ? node.parent()->data.NodeId : 0);
        q.setString(QStringLiteral("aleafnode"), node.hasChildren() ? QStringLiteral("F") : QStringLiteral("T"));
        q.setString(QStringLiteral("aquestion"), contents.text.trimmed());
        q.setString(QStringLiteral("ahint"), contents.hint.trimmed());
        // q_order is the node's row among its siblings.
        q.setInteger(QStringLiteral("aorder"), node.row());
        q.setInteger(QStringLiteral("atmporder"), node.data.NodeTmpOrder);
        q.execute();
        // The picture is written only when set, so an unset picture keeps the stored one. Both
        // statements share the transaction and succeed or fail together.
        if (contents.picture) {
            q.setSql(QStringLiteral("update questions set q_hintpic=:ahintpic") + where);
            q.setBlob(QStringLiteral("ahintpic"), *contents.picture);
            q.execute();
        }
    });
}

qint32 QuestionStore::insertQuestion(qint64 groupId, const QString &text) const
{
    // The id comes back from the insert itself: reading max(q_id) of the rows marked -1
    // afterwards would take another editor's row inserted at the same moment on a server.
    qint32 newId = 0;
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        q.setSql(QStringLiteral("insert into questions (q_taxgrp_id,Q_question,q_tmporder,export) "
                                "values (:taxgrpid,:question,-1,'T') returning q_id;"));
        q.setString(QStringLiteral("taxgrpid"), id(groupId));
        q.setString(QStringLiteral("question"), text.trimmed());
        q.open();
        // The open query returns the single id produced by the insert.
        newId = static_cast<qint32>(q.field(0).asInt64());
        q.close();
    });
    return newId;
}

// The group id limits the lookup to the group's own question.
QString QuestionStore::hint(qint64 groupId, qint32 questionId) const
{
    fb::Query q(m_db, m_ro);
    return sql::SelectString(q, QStringLiteral("select q_hint from questions where q_taxgrp_id=") + id(groupId) +
                                    QStringLiteral(" and q_id=") + id(questionId) + u';');
}

QByteArray QuestionStore::hintPicture(qint32 questionId) const
{
    fb::Query q(m_db, m_ro);
    q.setSql(QStringLiteral("select q_hintpic from questions where q_id=") + id(questionId) + u';');
    q.open();
    QByteArray bytes;
    // With no such row, the result stays an empty byte array.
    if (!q.eof())
        bytes = q.field(0).asBytes();
    q.close();
    return bytes;
}

bool QuestionStore::hasMatrixData(qint64 groupId, const KerdesNode &node) const
{
    fb::Query q(m_db, m_ro);
    const QString head = QStringLiteral("select count(*) from attrs where a_taxgrp_id=") + id(groupId) +
                         QStringLiteral(" and a_kerdes_id=");
    // Stops at the first node that has a value.
    for (const KerdesNode *n = &node; n; n = n->nextPreorder(&node))
        if (sql::SelectString(q, head + id(n->data.NodeId) + u';').toLongLong() > 0)
            return true;
    return false;
}

void QuestionStore::deleteSubtree(qint64 groupId, const KerdesNode &node) const
{
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        // The group condition limits each delete to this group's rows.
        q.setSql(QStringLiteral("delete from questions where q_taxgrp_id=") + id(groupId) +
                 QStringLiteral(" and q_id=:aq_id;"));
        q.prepare();
        // One prepared statement runs once per node, so the whole subtree goes in a single
        // transaction.
        node.forEachInSubtree([&q](const KerdesNode &n) {
            q.setInteger(QStringLiteral("aq_id"), n.data.NodeId);
            q.execute();
        });
    });
}

void QuestionStore::setExport(qint32 questionId, bool on) const
{
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        q.setSql(QStringLiteral("update questions set export=:aexport where q_id=") + id(questionId) + u';');
        // sql::flagText gives the stored form of the flag.
        q.setString(QStringLiteral("aexport"), sql::flagText(on));
        q.execute();
    });
}

int QuestionStore::storeNew(KerdesNode &top, qint64 groupId) const
{
    int stored = 0;
    db::inWriteScope(m_rw, [&](fb::Transaction &tra) {
        fb::Query q(m_db, tra);
        q.setSql(QStringLiteral("insert into questions (q_taxgrp_id,q_parentid,Q_question,q_tmporder,export) "
                                "values (:taxgrpid,:parentid,:question,-1,:export) returning q_id;"));
        q.prepare();
        // Pre-order: a parent added by the same import is stored, and has its id, before its
        // children are.
        for (KerdesNode *n = &top; n; n = n->nextPreorder()) {
            // Nodes with a non-negative id already have rows and are skipped.
            if (n->data.NodeId >= 0)
                continue;
            q.setString(QStringLiteral("taxgrpid"), id(groupId));
            // The parent was stored earlier in this walk, so its real id is already set here. An
            // imported X with child Y stores X first, gets, say, 57, then stores Y with parent 57.
            q.setInteger(QStringLiteral("parentid"), n->parent() ? n->parent()->data.NodeId : 0);
            q.setString(QStringLiteral("question"), n->data.NodeText);
            q.setString(QStringLiteral("export"), sql::flagText(n->data.NodeExport));
            q.open();
            n->data.NodeId = static_cast<qint32>(q.field(0).asInt64());
            q.close();
            // Only inserted nodes are counted.
            ++stored;
        }
    });
    return stored;
}

} // namespace editor
