#pragma once
// One row of the question tree as the matrix grid, the test key and the exports see it:
// the tree's nodes in depth-first pre-order, the group's top node excluded.

#include <QString>

#include <vector>

namespace editor {

struct TreeRow {
    qint64 id = 0;        // Q_ID
    qint64 parentId = 0;  // Q_PARENTID of the node as shown (0 under the top node)
    QString text;         // Q_QUESTION
    int depth = 1;        // 1 for the children of the top node
    bool leaf = false;    // an answer option: no child nodes (the tree's shape decides)
    bool exported = true; // EXPORT
};

using TreeRows = std::vector<TreeRow>;

} // namespace editor
