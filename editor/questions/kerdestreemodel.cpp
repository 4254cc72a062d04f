/*
 * Holds the question tree as owned nodes and shows it to Qt views as a one-column item model. Each
 * KerdesNode owns its children through unique_ptr and keeps a back pointer to its parent and its
 * own row among its siblings. put, take and renumberFrom keep every row equal to the child's
 * position in the vector after each insert or removal. QuestionTreeModel owns the top node and
 * wraps every structural change (reset, insert, remove, move) in the matching begin and end model
 * calls, so attached views stay in step. Model indexes carry the node pointer as their internal
 * pointer, and pre-order walks through nextPreorder serve counting, searching and the flat row
 * list.
 */
#include "editor/questions/kerdestreemodel.h"

#include <QFont>
#include <QMimeData>

#include <algorithm>

namespace editor {

// ---------------------------------------------------------------- KerdesNode

KerdesNode &KerdesNode::appendChild(TKerdesNodeData d)
{
    // Appends at the current end, so the new row equals the old child count: a node with three
    // children gets its new child at row 3.
    return insertChild(childCount(), std::move(d));
}

KerdesNode &KerdesNode::insertChild(int position, TKerdesNodeData d)
{
    auto node = std::make_unique<KerdesNode>(std::move(d));
    // The reference is taken before the unique_ptr moves into the vector; the vector holds
    // pointers, so the node's address and this reference stay valid after put.
    KerdesNode &ref = *node;
    put(position, std::move(node));
    return ref;
}

void KerdesNode::put(int position, std::unique_ptr<KerdesNode> node)
{
    // position must lie in 0..childCount(); a position equal to childCount() appends.
    node->m_parent = this;
    m_children.insert(m_children.begin() + position, std::move(node));
    // Every sibling from position onward has shifted one place, so their rows are rewritten; rows
    // before position are unchanged.
    renumberFrom(position);
}

std::unique_ptr<KerdesNode> KerdesNode::take(int position)
{
    // position must name an existing child; the node is moved out first, so the erase destroys
    // only an empty pointer and not the subtree.
    std::unique_ptr<KerdesNode> node = std::move(m_children[static_cast<size_t>(position)]);
    m_children.erase(m_children.begin() + position);
    renumberFrom(position);
    // The detached node reads as a top node (isTop is true) until put gives it a parent; its own
    // children keep their links to it.
    node->m_parent = nullptr;
    node->m_row = 0;
    return node;
}

void KerdesNode::renumberFrom(int position)
{
    for (int i = position; i < childCount(); ++i)
        m_children[static_cast<size_t>(i)]->m_row = i;
}

int KerdesNode::depth() const
{
    int d = 0;
    // Counts the steps up to the top: a grandchild of the top node gives 2.
    for (const KerdesNode *n = m_parent; n; n = n->m_parent)
        ++d;
    return d;
}

KerdesNode *KerdesNode::nextPreorder(const KerdesNode *stop) const
{
    // A node with children continues at its first child; otherwise the walk climbs to the nearest
    // node, this one included, that has a next sibling.
    if (hasChildren())
        return m_children.front().get();
    // The climb stops on reaching stop, so a walk started at a subtree root never leaves that
    // subtree; for a leaf that is itself stop the result is nullptr.
    for (const KerdesNode *n = this; n && n != stop; n = n->m_parent) {
        const KerdesNode *p = n->m_parent;
        // Example: leaf C is the last child of B, and B is row 1 of the top's three children; C
        // has no next sibling, but B does (1 + 1 < 3), so the top's row 2 comes next.
        if (p && n->m_row + 1 < p->childCount())
            return p->child(n->m_row + 1);
    }
    return nullptr;
}

KerdesNode *KerdesNode::top()
{
    KerdesNode *n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n;
}

int KerdesNode::absoluteIndex() const
{
    // A walk from the top: the index is asked for one node at a time (one saved question),
    // never inside a loop over the tree.
    const KerdesNode *n = this;
    while (n->m_parent)
        n = n->m_parent;
    int index = 0;
    // Counts the walk's steps from the top until this node is reached: the top gives 0, its first
    // child 1, that child's first child 2.
    for (; n && n != this; n = n->nextPreorder())
        ++index;
    return index;
}

bool KerdesNode::contains(const KerdesNode *other) const
{
    // Walks up from other, so other equal to this node counts as contained; a null other gives
    // false.
    for (const KerdesNode *n = other; n; n = n->m_parent)
        if (n == this)
            return true;
    return false;
}

bool KerdesNode::precedes(const KerdesNode *other) const
{
    if (this == other)
        return false;
    // Compare the paths from the top at the first place where they part.
    std::vector<const KerdesNode *> a, b;
    // Each vector holds a chain from a node up to the top; read in reverse, the chains run from
    // the top down.
    for (const KerdesNode *n = this; n; n = n->m_parent)
        a.push_back(n);
    for (const KerdesNode *n = other; n; n = n->m_parent)
        b.push_back(n);
    auto ia = a.rbegin(), ib = b.rbegin();
    // Skips the shared ancestors; the first entries that differ are siblings under one parent, and
    // their rows decide the order.
    while (ia != a.rend() && ib != b.rend() && *ia == *ib) {
        ++ia;
        ++ib;
    }
    if (ia == a.rend())
        return true; // this is an ancestor of other
    // other is an ancestor of this node, so it comes first.
    if (ib == b.rend())
        return false;
    // Example: this is top>A(row 0)>X and other is top>B(row 1); the paths part at A and B, and 0
    // < 1 gives true.
    return (*ia)->m_row < (*ib)->m_row;
}

int KerdesNode::subtreeSize() const
{
    int n = 0;
    // The node itself is counted, so a lone top node gives 1.
    forEachInSubtree([&n](const KerdesNode &) { ++n; });
    return n;
}

// ---------------------------------------------------------------- QuestionTreeModel

QuestionTreeModel::QuestionTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

QuestionTreeModel::~QuestionTreeModel() = default;

std::unique_ptr<KerdesNode> QuestionTreeModel::makeTop(const QString &groupName)
{
    TKerdesNodeData d;
    // Only the text is set; every other field keeps the default of TKerdesNodeData.
    d.NodeText = cutNodeText(groupName);
    return std::make_unique<KerdesNode>(std::move(d));
}

void QuestionTreeModel::resetTree(std::unique_ptr<KerdesNode> top)
{
    beginResetModel();
    // A null top leaves the model empty, with no rows under the invisible root.
    m_top = std::move(top);
    endResetModel();
}

void QuestionTreeModel::rebuild(const std::function<std::unique_ptr<KerdesNode>()> &build)
{
    beginResetModel();
    // The old nodes are destroyed only after views have been told of the reset, so no view uses an
    // index into freed nodes.
    m_top.reset();
    try {
        m_top = build();
    } catch (...) {
        // The reset is closed before the exception goes on, so views leave the reset state and see
        // an empty tree.
        endResetModel();
        throw;
    }
    endResetModel();
}

KerdesNode *QuestionTreeModel::appendChild(KerdesNode *parent, TKerdesNodeData data)
{
    // parent must belong to this tree; the new node's row equals its current child count.
    const int position = parent->childCount();
    beginInsertRows(indexOf(parent), position, position);
    KerdesNode &node = parent->insertChild(position, std::move(data));
    endInsertRows();
    return &node;
}

KerdesNode *QuestionTreeModel::insertAfter(KerdesNode *sibling, TKerdesNodeData data)
{
    KerdesNode *parent = sibling->parent();
    // The new node takes the place right after sibling and pushes later siblings down one row;
    // sibling needs a parent, which the top node lacks.
    const int position = sibling->row() + 1;
    beginInsertRows(indexOf(parent), position, position);
    KerdesNode &node = parent->insertChild(position, std::move(data));
    endInsertRows();
    return &node;
}

void QuestionTreeModel::removeNode(KerdesNode *node)
{
    // The top node has no parent row to remove it from, so removing it empties the whole model.
    if (node == m_top.get()) {
        resetTree(nullptr);
        return;
    }
    KerdesNode *parent = node->parent();
    const int row = node->row();
    beginRemoveRows(indexOf(parent), row, row);
    // The returned unique_ptr is discarded, so the node and its whole subtree are destroyed at the
    // end of this statement.
    parent->take(row);
    endRemoveRows();
}

bool QuestionTreeModel::canMove(const KerdesNode *node, const KerdesNode *target, AttachMode mode)
{
    if (!node || !target || node->isTop())
        return false;
    // The top node stays the only node at the outermost level.
    if (target->isTop() && mode != AttachMode::LastChild)
        return false;
    // A node cannot move into its own subtree, and contains also refuses the node itself as the
    // target.
    return !node->contains(target);
}

bool QuestionTreeModel::moveNode(KerdesNode *node, KerdesNode *target, AttachMode mode)
{
    if (!canMove(node, target, mode))
        return false;
    // destination is counted in the new parent's child list as it stands before the node is taken
    // out: a target at row 2 gives 2 for Before and 3 for After.
    KerdesNode *newParent = mode == AttachMode::LastChild ? target : target->parent();
    int destination = mode == AttachMode::LastChild ? target->childCount()
                      : mode == AttachMode::Before  ? target->row()
                                                    : target->row() + 1;
    KerdesNode *oldParent = node->parent();
    const int source = node->row();
    // Within one parent, a destination equal to the source or one past it keeps the order: for a
    // node at row 2, Before itself or After row 1 gives 2, and Before row 3 or After itself gives
    // 3.
    if (oldParent == newParent && (destination == source || destination == source + 1))
        return false; // already there
    // beginMoveRows receives the destination before removal, as Qt expects, and returns false for
    // a move it rejects, leaving the tree untouched.
    if (!beginMoveRows(indexOf(oldParent), source, source, indexOf(newParent), destination))
        return false;
    std::unique_ptr<KerdesNode> moved = oldParent->take(source);
    // Taking the node out shifts later rows up by one, so within one parent a destination past the
    // source drops by one: source 1 and destination 4 become 3.
    if (oldParent == newParent && destination > source)
        --destination;
    newParent->put(destination, std::move(moved));
    endMoveRows();
    return true;
}

void QuestionTreeModel::nodeChanged(KerdesNode *node)
{
    // Only column 0 exists, so the changed range is this single cell.
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i);
}

QModelIndex QuestionTreeModel::indexOf(const KerdesNode *node) const
{
    if (!node)
        return {};
    // The node pointer becomes the index's internal pointer; const_cast is needed because
    // createIndex takes a non-const pointer. The column is always 0.
    return createIndex(node->row(), 0, const_cast<KerdesNode *>(node));
}

KerdesNode *QuestionTreeModel::nodeAt(const QModelIndex &index) const
{
    // An index from another model carries a pointer that is not a node of this tree, so it is
    // rejected.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<KerdesNode *>(index.internalPointer());
}

int QuestionTreeModel::nodeCount() const
{
    // 0 without a tree; otherwise the count includes the top node.
    return m_top ? m_top->subtreeSize() : 0;
}

KerdesNode *QuestionTreeModel::findText(const QString &text) const
{
    if (!m_top)
        return nullptr;
    // The walk starts after the top node, so the group name held by the top never matches.
    for (KerdesNode *n = m_top->nextPreorder(); n; n = n->nextPreorder())
        if (n->data.NodeText == text)
            return n;
    return nullptr;
}

TreeRows QuestionTreeModel::rows() const
{
    TreeRows out;
    if (!m_top)
        return out;
    // One less than the node count, because the top node is left out; m_top exists here, so the
    // count is at least 1.
    out.reserve(static_cast<size_t>(nodeCount() - 1));
    // Depth follows the walk: down one level into children, up as far as the next sibling is.
    int depth = 0;
    // The top node is visited at depth 0 but not output, so its children are output at depth 1.
    for (const KerdesNode *n = m_top.get(); n;) {
        if (!n->isTop()) {
            TreeRow r;
            r.id = n->data.NodeId;
            // Children of the top carry the top node's NodeId as their parentId.
            r.parentId = n->parent()->data.NodeId;
            r.text = n->data.NodeText;
            r.depth = depth;
            r.leaf = !n->hasChildren();
            r.exported = n->data.NodeExport;
            out.push_back(std::move(r));
        }
        if (n->hasChildren()) {
            n = n->child(0);
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling, one depth level per step; climbing past the top
        // leaves n null and ends the walk. Example: a last-child leaf at depth 3 whose parent has
        // a next sibling climbs once to depth 2 and moves to that sibling.
        while (n && !(n->parent() && n->row() + 1 < n->parent()->childCount())) {
            n = n->parent();
            --depth;
        }
        if (n)
            n = n->parent()->child(n->row() + 1);
    }
    return out;
}

QModelIndex QuestionTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return (m_top && row == 0) ? createIndex(0, 0, m_top.get()) : QModelIndex();
    const KerdesNode *p = nodeAt(parent);
    if (!p || row >= p->childCount())
        return {};
    return createIndex(row, 0, p->child(row));
}

QModelIndex QuestionTreeModel::parent(const QModelIndex &child) const
{
    const KerdesNode *n = nodeAt(child);
    // The top node has no parent, so its parent index is the invalid root index.
    if (!n || !n->parent())
        return {};
    return indexOf(n->parent());
}

int QuestionTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_top ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const KerdesNode *p = nodeAt(parent);
    return p ? p->childCount() : 0;
}

int QuestionTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool QuestionTreeModel::hasChildren(const QModelIndex &parent) const
{
    // Uses the real child count, so a node without children shows no expander.
    return rowCount(parent) > 0;
}

QVariant QuestionTreeModel::data(const QModelIndex &index, int role) const
{
    const KerdesNode *n = nodeAt(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->data.NodeText;
    case Qt::CheckStateRole:
        // The top node returns no check state, so the view draws no check box for it.
        if (n->isTop())
            return {};
        return n->data.NodeExport ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        if (n->isTop()) {
            // The group itself heads the tree.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case NodeIdRole:
        // NodeIdRole gives a view the database id without touching the node pointer.
        return n->data.NodeId;
    default:
        return {};
    }
}

bool QuestionTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KerdesNode *n = nodeAt(index);
    // Only the check state can be set here; a text change reaches views through nodeChanged.
    if (!n || n->isTop() || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Checked, including Qt::PartiallyChecked, clears the flag.
    const bool on = value.toInt() == Qt::Checked;
    n->data.NodeExport = on;
    // The roles list limits the change to the check box.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit exportToggled(n);
    return true;
}

Qt::ItemFlags QuestionTreeModel::flags(const QModelIndex &index) const
{
    const KerdesNode *n = nodeAt(index);
    // An invalid index stands for the space outside the items, which still accepts drops.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // The top node can be neither dragged nor checked, matching canMove's refusal to move it.
    if (!n->isTop())
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
    return f;
}

Qt::DropActions QuestionTreeModel::supportedDragActions() const
{
    // Only moves are offered for drags and drops, never copies.
    return Qt::MoveAction;
}

Qt::DropActions QuestionTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList QuestionTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

QMimeData *QuestionTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // The drop reads the dragged node from the tree's selection; the data only names the kind.
    QByteArray ids;
    // Ids are separated by spaces, as in "12 40"; trimmed removes the trailing space.
    for (const QModelIndex &i : indexes)
        if (const KerdesNode *n = nodeAt(i))
            ids += QByteArray::number(n->data.NodeId) + ' ';
    // The returned object goes to the caller (the drag), which owns it.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), ids.trimmed());
    return mime;
}

} // namespace editor
