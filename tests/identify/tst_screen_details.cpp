// The readable details panel and the screen's ways around a large key, driven through the
// widgets in both arrangements: the description under the names, the photo at full size in
// a window of its own, the best question scrolled into view, the search over the
// all-questions tree, and result names that fit the list.

#include "identify/screen/identifyscreen.h"
#include "common/jpeg.h"
#include "identify/screen/photowindow.h"
#include "identify/screen/picturebox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

using identify::IdentifyScreen;
using Arrangement = IdentifyScreen::Arrangement;
Q_DECLARE_METATYPE(IdentifyScreen::Arrangement)

namespace {

QByteArray jpegOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pictures::encodeJpeg(image, 90);
}

const QString kLongName = QStringLiteral("Tobacco mosaic virus strain of the broad-leaved tobacco plants, "
                                         "variant with yellow mottling");
const QString kLongDesc = QStringLiteral("Kétlaki fa, kérge sima, szürke. ").repeated(40);

// Twenty questions "Kérdés 1" … "Kérdés 20" of three options "válasz n.1" … "n.3"; only
// question 17 splits the taxa, so it is the best one and sits far down the tree.
identify::Key detailsKey()
{
    identify::Key key;
    for (int q = 1; q <= 20; ++q) {
        const int node = key.addNode(QStringLiteral("Kérdés %1").arg(q));
        for (int o = 1; o <= 3; ++o)
            key.addNode(QStringLiteral("válasz %1.%2").arg(q).arg(o), node);
    }
    key.numberAnswers();
    const QStringList latin = {"Acer campestre", "Betula pendula", "Carpinus betulus", kLongName};
    const QStringList hungarian = {"mezei juhar", "közönséges nyír", "gyertyán", kLongName};
    for (int t = 0; t < latin.size(); ++t) {
        key.SpeciesList << latin[t];
        key.SpeciesHunList << hungarian[t];
        key.LinkList << QString();
        key.DescList << (t == 0 ? kLongDesc : t == 1 ? QStringLiteral("Fehér kérgű fa.") : QString());
        key.Fajok.push_back(100 + t);
        key.JPEGImageList1.emplace_back(jpegOf({40, 30}, Qt::red));
        std::string values(static_cast<size_t>(key.answerCount), '+');
        // Question 17 (answers 49-51): each taxon has one option of its own.
        for (int o = 0; o < 3; ++o)
            values[static_cast<size_t>(48 + o)] = o == t % 3 ? '+' : '-';
        key.AttrList.push_back(values);
    }
    return key;
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

QStringList shownTexts(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!(*it)->isHidden())
            out << (*it)->text(0);
    return out;
}

} // namespace

class ScreenDetailsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<IdentifyScreen> screen;
    QListView *list = nullptr;
    QTreeWidget *all = nullptr;

    template <class T> T *child(const char *name)
    {
        T *w = screen->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void makeScreen()
    {
        QFETCH(Arrangement, arrangement);
        screen = std::make_unique<IdentifyScreen>(arrangement);
        screen->resize(900, 600);
        screen->setKey(detailsKey());
        // Photos 400 x 300, 200 x 150 and 120 x 90 for every taxon.
        screen->setPhotoSource([](int) {
            return std::vector<QByteArray>{jpegOf({400, 300}, Qt::blue), jpegOf({200, 150}, Qt::green),
                                           jpegOf({120, 90}, Qt::yellow)};
        });
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        list = child<QListView>("SpeciesListBox");
        all = child<QTreeWidget>("AllQuestionsTree");
    }
    void clickRow(const QString &name)
    {
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            if (index.data().toString() == name) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        QFAIL(qPrintable(name));
    }
    void arrangements()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::newRow("finder") << Arrangement::Finder;
        QTest::newRow("editor") << Arrangement::Editor;
    }

private slots:
    void cleanup() { screen.reset(); }

    void descriptionUnderTheNames_data() { arrangements(); }
    void descriptionUnderTheNames()
    {
        makeScreen();
        auto *desc = child<QTextBrowser>("TaxonDesc");
        QVERIFY(!desc->isVisible());
        clickRow(QStringLiteral("mezei juhar"));
        QVERIFY(desc->isVisible());
        QCOMPARE(desc->toPlainText(), kLongDesc);
        // Under the names, beside the link button, left of the photo; scrollable.
        auto *hun = child<QLabel>("l_hunnev");
        auto *photo = child<QWidget>("Image2");
        QVERIFY(desc->y() >= hun->geometry().bottom() - 4);
        QVERIFY(desc->geometry().right() < photo->x());
        QVERIFY(desc->geometry().bottom() < child<QWidget>("Panel8")->height());
        QVERIFY(desc->height() >= 40);
        QVERIFY(desc->verticalScrollBar()->maximum() > 0);

        clickRow(QStringLiteral("közönséges nyír"));
        QCOMPARE(desc->toPlainText(), QStringLiteral("Fehér kérgű fa."));
        // No description: no empty box.
        clickRow(QStringLiteral("gyertyán"));
        QVERIFY(!desc->isVisible());

        // The finder's database switch empties the panel: no names, no photo, nothing to
        // step through or open.
        clickRow(QStringLiteral("mezei juhar"));
        QVERIFY(hun->isVisible() && photo->isVisible());
        screen->clearKey();
        screen->clearDetails();
        QVERIFY(!desc->isVisible());
        QVERIFY(!hun->isVisible());
        QVERIFY(!child<QLabel>("l_latnev")->isVisible());
        QVERIFY(!photo->isVisible());
        QVERIFY(!child<QWidget>("Button1")->isEnabled());
    }

    void photoAtFullSize_data() { arrangements(); }
    void photoAtFullSize()
    {
        makeScreen();
        clickRow(QStringLiteral("mezei juhar"));
        auto *image2 = child<identify::PictureBox>("Image2");
        QCOMPARE(screen->photoWindow(), nullptr);
        // The panel steps to the second photo first: the window opens at that one.
        QTest::mouseClick(child<QToolButton>("NextImageBtn"), Qt::LeftButton);
        QTest::mouseClick(image2, Qt::LeftButton, {}, image2->rect().center());
        identify::PhotoWindow *window = screen->photoWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Acer campestre"));
        QCOMPARE(window->counterText(), QStringLiteral("2 / 3"));
        QCOMPARE(window->image().size(), QSize(200, 150));

        auto *next = window->findChild<QToolButton *>(QStringLiteral("PhotoNextBtn"));
        auto *prev = window->findChild<QToolButton *>(QStringLiteral("PhotoPrevBtn"));
        QVERIFY(next && prev);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(window->counterText(), QStringLiteral("3 / 3"));
        QCOMPARE(window->image().size(), QSize(120, 90));
        QVERIFY(!next->isEnabled());
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(window->counterText(), QStringLiteral("1 / 3"));
        // At full size: the 400 x 300 photo is not scaled down in its window.
        QCOMPARE(window->image().size(), QSize(400, 300));
        QVERIFY(!prev->isEnabled());
        const QRect shown = window->findChild<identify::PictureBox *>(QStringLiteral("FullPhoto"))->pictureRect();
        QCOMPARE(shown.size(), QSize(400, 300));
        window->close();
    }

    void bestQuestionScrolledIntoView_data() { arrangements(); }
    void bestQuestionScrolledIntoView()
    {
        makeScreen();
        all->scrollToTop();
        QTreeWidgetItem *best = findItem(all, QStringLiteral("Kérdés 17"));
        QVERIFY(!all->viewport()->rect().intersects(all->visualItemRect(best)));
        QTest::mouseClick(child<QPushButton>("BestQuestionsBtn"), Qt::LeftButton);
        QCOMPARE(screen->bestQuestionRank(best->data(0, IdentifyScreen::NodeIndexRole).toInt()), 1);
        QVERIFY(all->viewport()->rect().contains(all->visualItemRect(best)));
        // With its options.
        for (int i = 0; i < best->childCount(); ++i)
            QVERIFY(all->viewport()->rect().contains(all->visualItemRect(best->child(i))));
    }

    void searchInTheQuestionTree_data() { arrangements(); }
    void searchInTheQuestionTree()
    {
        makeScreen();
        auto *search = child<QLineEdit>("QuestionSearch");
        QCOMPARE(search->placeholderText(), QStringLiteral("Keresés"));
        QVERIFY(search->isVisible());
        // Above the tree, not over it.
        QVERIFY(search->geometry().bottom() < all->y());
        QVERIFY(search->geometry().right() <= all->geometry().right());
        all->findItems(QStringLiteral("Kérdés 2"), Qt::MatchExactly).first()->setExpanded(false);

        QTest::keyClicks(search, QStringLiteral("VALASZ 1.2"));
        QCOMPARE(shownTexts(all), (QStringList{"Kérdés 1", "válasz 1.2"}));
        search->clear();
        QTest::keyClicks(search, QStringLiteral("KERDES 2"));
        // A found question shows its options, opened, even one that was closed.
        QCOMPARE(shownTexts(all), (QStringList{"Kérdés 2", "válasz 2.1", "válasz 2.2", "válasz 2.3", "Kérdés 20",
                                               "válasz 20.1", "válasz 20.2", "válasz 20.3"}));
        QVERIFY(findItem(all, QStringLiteral("Kérdés 2"))->isExpanded());

        // Choosing from the filtered tree works as from the whole one.
        QTreeWidgetItem *option = findItem(all, QStringLiteral("válasz 20.3"));
        all->setCurrentItem(option);
        all->setFocus();
        QTest::keyClick(all, Qt::Key_Return);
        QCOMPARE(option->data(0, IdentifyScreen::StateIndexRole).toInt(), 1);
        QCOMPARE(screen->chosenAnswers().size(), size_t(1));
        QCOMPARE(screen->chosenAnswers().front().answerNumber, 60);

        // Cleared: every node back, as open or closed as before the search.
        search->clear();
        QCOMPARE(shownTexts(all).size(), qsizetype(80));
        QVERIFY(!findItem(all, QStringLiteral("Kérdés 2"))->isExpanded());
        QVERIFY(findItem(all, QStringLiteral("Kérdés 3"))->isExpanded());

        // A new key starts without a search.
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QCOMPARE(shownTexts(all), QStringList());
        screen->setKey(detailsKey());
        QCOMPARE(search->text(), QString());
        QCOMPARE(shownTexts(all).size(), qsizetype(80));
    }

    void namesThatFit_data() { arrangements(); }
    void namesThatFit()
    {
        makeScreen();
        const QModelIndex longRow = list->model()->index(list->model()->rowCount() - 1, 0);
        QCOMPARE(longRow.data().toString(), kLongName);
        QCOMPARE(longRow.data(Qt::ToolTipRole).toString(), kLongName);
        QCOMPARE(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), list->model()->index(0, 0).data().toString());
        for (bool thumbnails : {false, true}) {
            child<QCheckBox>("cb_withPics")->setChecked(thumbnails);
            QCoreApplication::processEvents();
            // The name is wider than the list, the row is not: it is cut at the list's edge
            // (with "…"), and no horizontal scroll bar comes.
            const QRect row = list->visualRect(longRow);
            QVERIFY(list->fontMetrics().horizontalAdvance(kLongName) > list->viewport()->width());
            QVERIFY2(row.right() < list->viewport()->width(),
                     qPrintable(QStringLiteral("%1 / %2").arg(row.right()).arg(list->viewport()->width())));
            QVERIFY(!list->horizontalScrollBar()->isVisible());
            QCOMPARE(list->textElideMode(), Qt::TextElideMode::ElideRight);
        }
    }
};

QTEST_MAIN(ScreenDetailsTest)
#include "tst_screen_details.moc"
