#pragma once
// The question tree of the selected group as plain data: one node record per node, the top
// node standing for the group itself. The tree page shows it through a view, and the matrix
// grid, the key test page, the tree files and the exports read it without any widget.

#include "editor/questions/treerows.h"

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace editor {

// The node record. NodeId is the Q_ID of the row: 0 for the top node and for a new node until
// its id is known, -1 for a node made by the tree-file import until it is stored.
struct TKerdesNodeData {
    qint32 NodeId = 0;
    QString NodeText;      // at most kMaxNodeText characters
    qint32 NodeOrder = 0;  // Q_ORDER as loaded (0 when NULL)
    qint32 NodeTmpOrder = 0; // pre-order position as last written
    bool NodeExport = false; // EXPORT, shown as the check box
};

inline constexpr int kMaxNodeText = 255;
inline QString cutNodeText(const QString &text) { return text.left(kMaxNodeText); }

class KerdesNode {
public:
    TKerdesNodeData data;

    KerdesNode() = default;
    explicit KerdesNode(TKerdesNodeData d) : data(std::move(d)) {}
    KerdesNode(const KerdesNode &) = delete;
    KerdesNode &operator=(const KerdesNode &) = delete;

    KerdesNode *parent() const { return m_parent; }
    int row() const { return m_row; } // index among its siblings
    int childCount() const { return static_cast<int>(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    KerdesNode *child(int i) const { return m_children[static_cast<size_t>(i)].get(); }
    bool isTop() const { return m_parent == nullptr; }

    // Builds the tree (no model signals: for trees that no view shows yet).
    KerdesNode &appendChild(TKerdesNodeData d);
    KerdesNode &insertChild(int position, TKerdesNodeData d);

    // Depth below the top node (the top node 0, its children 1).
    int depth() const;
    // The next node in depth-first pre-order within the tree, nullptr after the last; with
    // a subtree's root, the next node within that subtree.
    KerdesNode *nextPreorder(const KerdesNode *within = nullptr) const;
    // Absolute index: the 0-based position in the pre-order walk of the whole tree.
    int absoluteIndex() const;
    KerdesNode *top();
    // The node itself or one of its descendants.
    bool contains(const KerdesNode *other) const;
    // The node comes before the other in pre-order (both of one tree).
    bool precedes(const KerdesNode *other) const;

    // Calls f(node) for the node and its subtree in pre-order.
    template <typename F> void forEachInSubtree(F &&f)
    {
        KerdesNode *stop = this;
        for (KerdesNode *n = this; n; n = n->nextPreorder(stop))
            f(*n);
    }
    template <typename F> void forEachInSubtree(F &&f) const
    {
        const KerdesNode *stop = this;
        for (const KerdesNode *n = this; n; n = n->nextPreorder(stop))
            f(*n);
    }
    int subtreeSize() const;

private:
    friend class QuestionTreeModel;
    std::unique_ptr<KerdesNode> take(int position);
    void put(int position, std::unique_ptr<KerdesNode> node);
    void renumberFrom(int position);

    KerdesNode *m_parent = nullptr;
    int m_row = 0;
    std::vector<std::unique_ptr<KerdesNode>> m_children;
};

// Where a moved node lands relative to the drop target.
enum class AttachMode { Before, LastChild, After };

// One column; the top node is the only top-level row and has no check box; every other node
// has one, checked exactly when NodeExport is true. A change of a check box through setData
// is the author's change and is announced by exportToggled; building and loading the tree
// sets the flags without it.
class QuestionTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { NodeIdRole = Qt::UserRole + 1 };
    static constexpr const char *kMimeType = "application/x-zepra-kerdesfa-node";

    explicit QuestionTreeModel(QObject *parent = nullptr);
    ~QuestionTreeModel() override;

    // The whole tree, top node included; nullptr while no group is shown.
    KerdesNode *top() const { return m_top.get(); }
    // Replaces the tree at once (one model reset): a tree built elsewhere, or none.
    void resetTree(std::unique_ptr<KerdesNode> top);
    // Empties the tree first, then builds the new one in the same model reset, so the new
    // nodes take the memory of the old ones. When the building throws, the tree stays empty.
    void rebuild(const std::function<std::unique_ptr<KerdesNode>()> &build);
    // A tree of the top node alone, for the named group (KerdesTreeInitNode: NodeId 0,
    // NodeOrder 0, the group's name cut to a node text's length).
    static std::unique_ptr<KerdesNode> makeTop(const QString &groupName);

    // Changes that views follow.
    KerdesNode *appendChild(KerdesNode *parent, TKerdesNodeData data);
    KerdesNode *insertAfter(KerdesNode *sibling, TKerdesNodeData data);
    void removeNode(KerdesNode *node);
    // Moves the node with its subtree; false when the move is refused (the top node, a move
    // beside the top node, onto the node itself or into its own subtree) or changes nothing.
    bool moveNode(KerdesNode *node, KerdesNode *target, AttachMode mode);
    static bool canMove(const KerdesNode *node, const KerdesNode *target, AttachMode mode);
    // The node's text changed (shown again).
    void nodeChanged(KerdesNode *node);

    QModelIndex indexOf(const KerdesNode *node) const;
    KerdesNode *nodeAt(const QModelIndex &index) const;
    // Every node, top node included.
    int nodeCount() const;
    // The first node in pre-order after the top node with this text, nullptr when none.
    KerdesNode *findText(const QString &text) const;

    // The tree's nodes in pre-order without the top node: what the matrix grid, the test key
    // and the exports read.
    TreeRows rows() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    // KerdesTreeGetText: the display text is the node's NodeText.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

signals:
    // The author switched a check box; NodeExport already holds the new state.
    void exportToggled(editor::KerdesNode *node);

private:
    std::unique_ptr<KerdesNode> m_top;
};

} // namespace editor
