#pragma once
// The small key the identification screen's window tests drive (a tree of leaf questions
// with eight answer options and a handful of taxa with photos), and helpers that read the
// screen's lists and trees as text. Included by one test program each.

#include "common/jpeg.h"
#include "identify/key.h"

#include <QColor>
#include <QImage>
#include <QListView>
#include <QSize>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

int addNode(identify::Key &key, const QString &text, int parent = -1)
{
    return key.addNode(text, parent);
}

QByteArray jpegOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pictures::encodeJpeg(image, 90);
}

struct Taxon {
    QString latin, hungarian, link;
    int id;
    QByteArray thumbnail;
    const char *values;
};

// Answer numbers: 1 kerek, 2 szíves, 3 ép, 4 fogazott, 5 fehér, 6 sárga, 7 kék, 8 Termés van.
identify::Key treeKey()
{
    identify::Key key;
    const int levél = addNode(key, "Levél");
    const int alak = addNode(key, "Alak", levél);
    addNode(key, "kerek", alak);
    addNode(key, "szíves", alak);
    const int szél = addNode(key, "Szél", levél);
    addNode(key, "ép", szél);
    addNode(key, "fogazott", szél);
    const int virág = addNode(key, "Virág");
    const int szín = addNode(key, "Szín", virág);
    addNode(key, "fehér", szín);
    addNode(key, "sárga", szín);
    const int szín2 = addNode(key, "Szín", virág); // same text under the same parent
    addNode(key, "kék", szín2);
    addNode(key, "Termés van");
    key.numberAnswers();

    const std::vector<Taxon> taxa = {
        {"Acer campestre", "mezei juhar", "https://example.org/acer", 100, jpegOf({240, 120}, Qt::red), "+-+-+-?+"},
        {"Betula pendula", "közönséges nyír", "", 101, jpegOf({100, 200}, Qt::blue), "-+-+??" "--"},
        {"Carpinus betulus", "gyertyán", "www.example.org/carpinus", 102, {}, "++*?-+aa"},
        {"Quercus robur", "kocsányos tölgy", "", 103, jpegOf({50, 50}, Qt::green), "??+--+??"},
        {"Tilia cordata", "Tilia cordata", "", 104, jpegOf({60, 60}, Qt::yellow), "---+++-+"},
    };
    for (const Taxon &t : taxa) {
        key.SpeciesList << t.latin;
        key.SpeciesHunList << t.hungarian;
        key.LinkList << t.link;
        key.Fajok.push_back(t.id);
        key.JPEGImageList1.emplace_back(t.thumbnail);
        key.AttrList.emplace_back(t.values);
    }
    return key;
}

QStringList rows(const QListView *list)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, 0).data().toString();
    return out;
}

// The chosen-questions tree as text: "Levél(Alak(kerek+))", "+" state 1, "-" state 2.
QString shape(QTreeWidgetItem *item)
{
    QString s = item->text(0);
    const int state = item->data(0, IdentifyScreen::StateIndexRole).toInt();
    if (state == 1)
        s += u'+';
    else if (state == 2)
        s += u'-';
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << shape(item->child(i));
        s += u'(' + children.join(u',') + u')';
    }
    return s;
}

QString shape(const QTreeWidget *tree)
{
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << shape(tree->topLevelItem(i));
    return top.join(u' ');
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text, int occurrence = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && occurrence-- == 0)
            return *it;
    return nullptr;
}

} // namespace
