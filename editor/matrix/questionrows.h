#pragma once
// The question tree of a group as the matrix rows need it, read straight from QUESTIONS
// with the question page's order and parent rules. It stands in for the question page's
// tree model, which offers the same rows; the matrix page takes whichever source it is given.

#include "editor/questions/treerows.h"

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace editor {

// Rows come in Q_TMPORDER order; each is added as the last child of the first node loaded
// so far with its parent's id (0 or NULL: the top node); a row whose parent was not met
// before it is left out, with its whole subtree. Returns the tree in pre-order, the top
// node excluded.
TreeRows readQuestionRows(fb::Database &db, fb::Transaction &readOnly, qint64 groupId);

} // namespace editor
