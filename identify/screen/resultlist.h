#pragma once
// The result list's model: the fitting taxa as (shown name, taxon index) rows in list
// order, replaced as a whole by every filter run; and the delegate that draws the
// thumbnail rows.

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace identify {

class SpeciesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int TaxonRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;
    // names: the shown name of every taxon index; taxa: the listed taxon indexes in order.
    void setRows(const QStringList &names, std::vector<int> taxa);
    // With a tolerance of mismatches: per taxon index, the mismatches of a listed taxon,
    // shown after its name when there are any. Empty: none shown.
    void setRows(const QStringList &names, std::vector<int> taxa, std::vector<int> mismatches);
    void clear() { setRows({}, {}); }
    int taxonAt(int row) const;
    const std::vector<int> &taxa() const { return m_taxa; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_names;
    std::vector<int> m_taxa;
    std::vector<int> m_mismatches;
};

// A list view that shows a line of text in place of an empty white box.
class ResultListView : public QListView {
    Q_OBJECT
public:
    explicit ResultListView(QWidget *parent = nullptr) : QListView(parent) { configureRows(); }
    // Shown while the model has no rows and the text is set.
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void configureRows();
    QString m_emptyText;
};

// Plain rows are the standard ones; in the thumbnail style the rows are 140 pixels high
// and drawn by the given function.
class SpeciesListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using DrawItem = std::function<void(QPainter *, const QStyleOptionViewItem &, const QModelIndex &)>;
    SpeciesListDelegate(DrawItem drawItem, QObject *parent);
    void setThumbnails(bool on);
    bool thumbnails() const { return m_thumbnails; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    DrawItem m_drawItem;
    bool m_thumbnails = false;
};

} // namespace identify
