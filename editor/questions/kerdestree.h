#pragma once
// The question tree control: one column with check boxes, single selection, type-ahead to
// the next visible node, double-click to open or close a node, and moving a node with its
// subtree by drag and drop. The keys and the drop are handed to the page as signals.

#include "editor/questions/kerdestreemodel.h"

#include <QTreeView>

namespace editor {

class KerdesTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit KerdesTreeView(QWidget *parent = nullptr);

    QuestionTreeModel *treeModel() const;
    KerdesNode *selectedNode() const;
    void selectNode(const KerdesNode *node);

    // Where a drop at this point of the viewport would attach the dragged node: above the
    // target node's middle band before it, in the band on it as its last child, below after
    // it. No target on empty space.
    struct DropPlace {
        KerdesNode *target = nullptr;
        AttachMode mode = AttachMode::LastChild;
    };
    DropPlace dropPlaceAt(const QPoint &viewportPos) const;

    // KerdesTreeDragOver: a drop from source at this point of the viewport is accepted. Only
    // a tree of this kind may be the source; the top node is never dragged; the band of one
    // node's height below the top edge takes no drop; nothing lands beside the top node,
    // on empty space, on the dragged node itself or in its own subtree.
    bool KerdesTreeDragOver(const QObject *source, const QPoint &viewportPos) const;
    // KerdesTreeDragDrop: moves the selected node with its subtree to the place and emits
    // nodeDropped. False (nothing moves, no signal) when the drop is not accepted.
    bool KerdesTreeDragDrop(const QObject *source, const QPoint &viewportPos);
    // KerdesTreeKeyAction: Insert, Delete and Enter go to the page instead of the tree's own
    // handling; true when the key was one of them.
    bool KerdesTreeKeyAction(const QKeyEvent *event);
    // KerdesTreeDblClick: with Shift held a double-click edits; true when it did.
    bool KerdesTreeDblClick(const QMouseEvent *event);

signals:
    void insertRequested();  // Insert
    void deleteRequested();  // Delete
    void editRequested();    // Enter, or a double-click with Shift held
    void nodeDropped();      // a node was moved by drag and drop

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showDropPlace(const QRect &rect, AttachMode mode);

    // Our own drop indicator: Qt's would also mark the places a drop is refused.
    QRect m_dropRect;
    AttachMode m_dropMode = AttachMode::LastChild;
};

} // namespace editor
