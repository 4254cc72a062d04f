/*
 * Builds a group's question tree from QUESTIONS and flattens it depth-first. Nodes are kept in a
 * vector with child indices; node 0 is the top node. walk emits each child and then its subtree,
 * giving the top node's children depth 1.
 */
#include "editor/matrix/questionrows.h"

#include "db/cursor.h"
#include "db/sqlhelpers.h"

#include <QHash>

namespace editor {

namespace {

struct Node {
    qint64 id = 0;
    QString text;
    bool exported = true;
    std::vector<int> children;
};

void walk(const std::vector<Node> &nodes, int index, int depth, TreeRows &out)
{
    for (const int child : nodes[static_cast<std::size_t>(index)].children) {
        const Node &n = nodes[static_cast<std::size_t>(child)];
        TreeRow row;
        row.id = n.id;
        row.parentId = nodes[static_cast<std::size_t>(index)].id;
        row.text = n.text;
        row.depth = depth;
        row.leaf = n.children.empty();
        row.exported = n.exported;
        out.push_back(std::move(row));
        walk(nodes, child, depth + 1, out);
    }
}

} // namespace

TreeRows readQuestionRows(fb::Database &db, fb::Transaction &readOnly, qint64 groupId)
{
    std::vector<Node> nodes(1); // the top node
    // Only the first node with a given id is registered, so children of a duplicated id always
    // attach to that first node.
    QHash<qint64, int> nodeOfId; // the first node with an id
    db::Cursor rows(db, readOnly,
                    QStringLiteral("select q_id,q_parentid,q_leafnode,q_question,q_order,q_tmporder, export from questions "
                                   "where q_taxgrp_id=:grp\norder by q_tmporder,q_order,q_parentid,q_id;"));
    rows.bind(QStringLiteral("grp"), groupId);
    while (rows.next()) {
        const qint64 parentId = rows.integer(1);
        int parent = 0;
        if (parentId != 0) {
            parent = nodeOfId.value(parentId, -1);
            // A row whose parent has not been loaded yet is skipped, and its id is never
            // registered. Its own children therefore fail this test too, and the whole subtree is
            // dropped.
            if (parent < 0)
                continue;
        }
        Node n;
        n.id = rows.integer(0);
        // Question texts are cut to 255 characters.
        n.text = rows.text(3).left(255);
        n.exported = sql::readFlag(rows.text(6));
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(std::move(n));
        nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        if (!nodeOfId.contains(nodes.back().id))
            nodeOfId.insert(nodes.back().id, index);
    }
    TreeRows out;
    out.reserve(nodes.size() - 1);
    walk(nodes, 0, 1, out);
    return out;
}

} // namespace editor
