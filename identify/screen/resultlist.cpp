#include "identify/screen/resultlist.h"

#include <QPainter>

#include <algorithm>

namespace identify {

void SpeciesListModel::setRows(const QStringList &names, std::vector<int> taxa)
{
    setRows(names, std::move(taxa), {});
}

void SpeciesListModel::setRows(const QStringList &names, std::vector<int> taxa, std::vector<int> mismatches)
{
    beginResetModel();
    m_names = names;
    m_taxa = std::move(taxa);
    m_mismatches = std::move(mismatches);
    endResetModel();
}

int SpeciesListModel::taxonAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_taxa.size()) ? m_taxa[static_cast<size_t>(row)] : -1;
}

int SpeciesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_taxa.size());
}

QVariant SpeciesListModel::data(const QModelIndex &index, int role) const
{
    const int t = index.isValid() ? taxonAt(index.row()) : -1;
    if (t < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const int m = static_cast<size_t>(t) < m_mismatches.size() ? m_mismatches[static_cast<size_t>(t)] : 0;
        if (m > 0)
            return QStringLiteral("%1  (%2 eltérés)").arg(m_names.value(t)).arg(m);
        return m_names.value(t);
    }
    case Qt::ToolTipRole:
        // A name wider than the list is cut with "…"; the whole of it shows here.
        return m_names.value(t);
    case TaxonRole:
        return t;
    default:
        return {};
    }
}

void ResultListView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

void ResultListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_emptyText.isEmpty() || !model() || model()->rowCount(rootIndex()) > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_emptyText);
}

SpeciesListDelegate::SpeciesListDelegate(DrawItem drawItem, QObject *parent)
    : QStyledItemDelegate(parent), m_drawItem(std::move(drawItem))
{
}

void SpeciesListDelegate::setThumbnails(bool on)
{
    if (m_thumbnails == on)
        return;
    m_thumbnails = on;
    // The view lays its rows out again on this signal.
    emit sizeHintChanged(QModelIndex());
}

namespace {

int viewportWidth(const QStyleOptionViewItem &option)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view ? view->viewport()->width() : -1;
}

} // namespace

void SpeciesListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row ends at the visible edge, so that a long name is cut with "…" there rather
    // than under the vertical scroll bar.
    QStyleOptionViewItem opt = option;
    const int visible = viewportWidth(option);
    if (visible > 0 && opt.rect.right() >= visible)
        opt.rect.setRight(visible - 1);
    opt.textElideMode = Qt::ElideRight;
    if (m_thumbnails && m_drawItem)
        m_drawItem(painter, opt, index);
    else
        QStyledItemDelegate::paint(painter, opt, index);
}

QSize SpeciesListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Never wider than the list: no horizontal scroll bar for a few pixels of a name.
    const int visible = viewportWidth(option);
    if (visible > 0)
        size.setWidth(std::min(size.width(), visible));
    if (m_thumbnails)
        size.setHeight(140);
    return size;
}

void ResultListView::configureRows()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setResizeMode(QListView::Adjust);
}

void ResultListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The rows are as wide as the list: laid out again for the new width.
    scheduleDelayedItemsLayout();
}

} // namespace identify
