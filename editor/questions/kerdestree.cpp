#include "editor/questions/kerdestree.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace editor {

KerdesTreeView::KerdesTreeView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("KerdesTree"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setAutoScroll(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
}

QuestionTreeModel *KerdesTreeView::treeModel() const
{
    return qobject_cast<QuestionTreeModel *>(model());
}

KerdesNode *KerdesTreeView::selectedNode() const
{
    QuestionTreeModel *m = treeModel();
    if (!m || !selectionModel())
        return nullptr;
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? nullptr : m->nodeAt(selected.front());
}

void KerdesTreeView::selectNode(const KerdesNode *node)
{
    QuestionTreeModel *m = treeModel();
    if (!m)
        return;
    const QModelIndex index = m->indexOf(node);
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

KerdesTreeView::DropPlace KerdesTreeView::dropPlaceAt(const QPoint &pos) const
{
    DropPlace place;
    const QModelIndex index = indexAt(pos);
    QuestionTreeModel *m = treeModel();
    if (!index.isValid() || !m)
        return place;
    place.target = m->nodeAt(index);
    // The same bands as Qt's own drop indicator: a thin band at the top and at the bottom of
    // the row, the rest of the row is "on".
    const QRect rect = visualRect(index);
    const int margin = qBound(2, qRound(rect.height() / 5.5), 12);
    if (pos.y() - rect.top() < margin)
        place.mode = AttachMode::Before;
    else if (rect.bottom() - pos.y() < margin)
        place.mode = AttachMode::After;
    else
        place.mode = AttachMode::LastChild;
    return place;
}

bool KerdesTreeView::KerdesTreeDragOver(const QObject *source, const QPoint &pos) const
{
    if (!qobject_cast<const KerdesTreeView *>(source))
        return false;
    const KerdesNode *dragged = selectedNode();
    if (!dragged || dragged->isTop())
        return false;
    // The top band, one node high, takes no drop: the top node's row lives there.
    const int nodeHeight = visualRect(treeModel()->indexOf(dragged)).height();
    if (pos.y() < (nodeHeight > 0 ? nodeHeight : sizeHintForRow(0)))
        return false;
    const DropPlace place = dropPlaceAt(pos);
    return place.target && QuestionTreeModel::canMove(dragged, place.target, place.mode);
}

bool KerdesTreeView::KerdesTreeDragDrop(const QObject *source, const QPoint &pos)
{
    // Only a drag that started in this very tree moves anything.
    if (source != this || !KerdesTreeDragOver(source, pos))
        return false;
    KerdesNode *dragged = selectedNode();
    const DropPlace place = dropPlaceAt(pos);
    treeModel()->moveNode(dragged, place.target, place.mode);
    selectNode(dragged);
    emit nodeDropped();
    return true;
}

bool KerdesTreeView::KerdesTreeKeyAction(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Insert:
        emit insertRequested();
        return true;
    case Qt::Key_Delete:
        emit deleteRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit editRequested();
        return true;
    default:
        return false;
    }
}

bool KerdesTreeView::KerdesTreeDblClick(const QMouseEvent *event)
{
    // The Shift state of the double-click itself: the same as a Shift key held down.
    if (!event->modifiers().testFlag(Qt::ShiftModifier) || event->button() != Qt::LeftButton)
        return false;
    emit editRequested();
    return true;
}

void KerdesTreeView::keyPressEvent(QKeyEvent *event)
{
    if (KerdesTreeKeyAction(event))
        event->accept();
    else
        QTreeView::keyPressEvent(event);
}

void KerdesTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Without Shift the tree's own handling opens or closes the node.
    if (KerdesTreeDblClick(event))
        event->accept();
    else
        QTreeView::mouseDoubleClickEvent(event);
}

void KerdesTreeView::startDrag(Qt::DropActions)
{
    // Our own drag: the view's default would remove the dragged rows from the model after a
    // move that the drop handler has already made.
    const KerdesNode *dragged = selectedNode();
    if (!dragged || dragged->isTop())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData({treeModel()->indexOf(dragged)}));
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void KerdesTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(QuestionTreeModel::kMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KerdesTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The view's own handling scrolls near the edges and places the drop indicator; whether
    // the drop is taken is ours to say.
    QTreeView::dragMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (KerdesTreeDragOver(event->source(), pos)) {
        const DropPlace place = dropPlaceAt(pos);
        showDropPlace(visualRect(treeModel()->indexOf(place.target)), place.mode);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        showDropPlace({}, AttachMode::LastChild);
        event->ignore();
    }
}

void KerdesTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    showDropPlace({}, AttachMode::LastChild);
    QTreeView::dragLeaveEvent(event);
}

void KerdesTreeView::showDropPlace(const QRect &rect, AttachMode mode)
{
    if (rect == m_dropRect && mode == m_dropMode)
        return;
    m_dropRect = rect;
    m_dropMode = mode;
    viewport()->update();
}

void KerdesTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (m_dropRect.isNull())
        return;
    QPainter p(viewport());
    p.setPen(QPen(palette().highlight().color(), 2));
    const QRect r = m_dropRect.adjusted(1, 0, -1, -1);
    switch (m_dropMode) {
    case AttachMode::Before:
        p.drawLine(r.topLeft(), r.topRight());
        break;
    case AttachMode::After:
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    case AttachMode::LastChild:
        p.drawRect(r);
        break;
    }
}

void KerdesTreeView::dropEvent(QDropEvent *event)
{
    const bool moved = KerdesTreeDragDrop(event->source(), event->position().toPoint());
    if (moved) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The indicator goes with the drag.
    showDropPlace({}, AttachMode::LastChild);
    setState(NoState);
}

} // namespace editor
