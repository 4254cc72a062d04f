// The identification screen driven through its real widgets: choosing, dropping and
// switching answer options, the result list, the taxon details and the layout rules.

#include "identify/screen/identifyscreen.h"
#include "common/jpeg.h"
#include "identify/screen/picturebox.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <map>
#include <memory>

using identify::IdentifyScreen;
using Arrangement = IdentifyScreen::Arrangement;
// Lets Arrangement serve as a QTest data column in layoutRules_data and be read back with QFETCH.
Q_DECLARE_METATYPE(IdentifyScreen::Arrangement)

#include "tests/identify/screenkey.h"

namespace {

// Pixel distance between colours, good enough to tell JPEG-decoded colours apart.
int distance(QColor a, QColor b)
{
    // The result ranges from 0 to 765; the tests below treat a distance under 60 as the expected
    // colour.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Registered as the http and https URL handler in linkButton, so the link button's URLs are
// recorded here instead of being opened; the registration names open, so it must remain a slot.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// init builds a fresh Finder screen before each test and cleanup destroys it, so tests share no
// screen state; tests that need another key or arrangement call makeScreen again.
class ScreenTest : public QObject {
    Q_OBJECT

private:
    // The screen owns every widget; all, chosen and list point into it and are fetched again by
    // makeScreen whenever the screen is replaced.
    std::unique_ptr<IdentifyScreen> screen;
    // Checks the result list's model through every test.
    std::unique_ptr<QAbstractItemModelTester> listModelTester;
    // Photos by the id the screen asks for, served through the photo source that makeScreen
    // installs; operator[] yields an empty vector for an id without an entry, so such a taxon has
    // no photo.
    std::map<int, std::vector<QByteArray>> photos;
    QTreeWidget *all = nullptr;
    QTreeWidget *chosen = nullptr;
    QListView *list = nullptr;

    // Looks a widget up by object name anywhere under the screen; qFatal ends the whole run,
    // because every later step would dereference the null pointer.
    template <class T> T *child(const char *name)
    {
        T *w = screen->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString label(const char *name) { return child<QLabel>(name)->text(); }

    // Image2 shows a photo of the given size as the user sees it: fitted into its square
    // with its proportions kept, to a pixel; decoded no larger than the photo and large
    // enough not to be enlarged, at most twice what is drawn.
    void verifyShows(QSize photo)
    {
        auto *image2 = child<identify::PictureBox>("Image2");
        // Example: a 240 x 120 photo in a 121-pixel square is drawn about 121 x 60.
        const QSize drawn = photo.scaled(image2->size(), Qt::KeepAspectRatio);
        const QRect rect = image2->pictureRect();
        // One pixel of slack each way absorbs the rounding difference between QSize::scaled and
        // the box's own sizing.
        QVERIFY2(std::abs(rect.width() - drawn.width()) <= 1 && std::abs(rect.height() - drawn.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2 drawn, %3x%4 expected").arg(rect.width()).arg(rect.height())
                                .arg(drawn.width()).arg(drawn.height())));
        const QSize decoded = image2->image().size();
        // Together these bound the decode: a 100 x 100 photo in a 121 square must decode exactly
        // 100 x 100, while 1600 x 1200 in the same square (drawn 121 x 90) may be anything from
        // 121 x 90 up to 242 x 180, or the full photo.
        QVERIFY(decoded.width() <= photo.width() && decoded.height() <= photo.height());
        QVERIFY(decoded.width() >= std::min(drawn.width(), photo.width()));
        QVERIFY(decoded.height() >= std::min(drawn.height(), photo.height()));
        QVERIFY(decoded == photo || (decoded.width() <= 2 * drawn.width() && decoded.height() <= 2 * drawn.height()));
    }

    void clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // QVERIFY returns only from this helper on failure; the calling test goes on and fails at
        // its next check.
        QVERIFY(item);
        tree->scrollToItem(item);
        // The item is scrolled into view first so that its visual rect lies in the viewport; the
        // click lands 8 pixels in from the row's left edge, at half its height.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).topLeft() + QPoint(8, tree->visualItemRect(item).height() / 2));
    }
    void doubleClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // The item is clicked first, then double-clicked at the same point.
        clickItem(tree, item);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).topLeft() + QPoint(8, tree->visualItemRect(item).height() / 2));
    }
    void chooseByButton(const QString &text, int occurrence = 0)
    {
        // occurrence is passed to findItem to pick among items with the same text; the item must
        // be clicked before the button, because the button acts on the full tree's selection.
        clickItem(all, findItem(all, text, occurrence));
        QTest::mouseClick(child<QAbstractButton>("SelectQuestionBtn"), Qt::LeftButton);
    }
    void clickRow(const QString &name)
    {
        // rows gives the displayed names, so the row is found by the text the user sees, in either
        // naming mode.
        const int row = static_cast<int>(rows(list).indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    void makeScreen(Arrangement arrangement, identify::Key key = treeKey())
    {
        // The old tester goes before the old screen, whose model it watches; the new one is
        // attached before setKey, so the key's first fill of the list is checked too.
        listModelTester.reset();
        screen = std::make_unique<IdentifyScreen>(arrangement);
        listModelTester = std::make_unique<QAbstractItemModelTester>(child<QListView>("SpeciesListBox")->model(),
                                                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
        screen->resize(900, 700);
        // The lambda reads photos at each call, so a test may change photos after makeScreen, as
        // photoDecodedForItsSquare does.
        screen->setPhotoSource([this](int id) { return photos[id]; });
        screen->setKey(std::move(key));
        // The window must be shown and exposed before any test reads geometry, grabs pixels or
        // sends mouse events.
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        all = child<QTreeWidget>("AllQuestionsTree");
        chosen = child<QTreeWidget>("SelectedQuestions");
        list = child<QListView>("SpeciesListBox");
    }

private slots:
    void init()
    {
        photos.clear();
        // The tests below treat each entry as a photo of that size filled with that colour; the
        // order is the order in which the photos are stepped through.
        photos[100] = {jpegOf({240, 120}, Qt::red), jpegOf({200, 300}, Qt::green), jpegOf({100, 100}, Qt::blue)};
        photos[101] = {jpegOf({100, 200}, Qt::blue)};
        // The second entry cannot be decoded; undecodablePhotoReported steps onto it.
        photos[103] = {jpegOf({50, 50}, Qt::green), QByteArray("not a picture")};
        makeScreen(Arrangement::Finder);
    }
    void cleanup()
    {
        // The tester goes first, because the model it watches is destroyed with the screen.
        listModelTester.reset();
        screen.reset();
    }

    void setKeyFillsTreeAndList()
    {
        // The full tree gets three top-level items, each not chosen (state -1) and, where it has
        // children, expanded.
        QCOMPARE(all->topLevelItemCount(), 3);
        QCOMPARE(all->topLevelItem(0)->text(0), QString("Levél"));
        QCOMPARE(all->topLevelItem(2)->text(0), QString("Termés van"));
        for (QTreeWidgetItemIterator it(all); *it; ++it) {
            QCOMPARE((*it)->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
            if ((*it)->childCount() > 0)
                QVERIFY((*it)->isExpanded());
        }
        // AnswerNumberRole holds the option's number, 7 for kék; an inner node such as Szín holds
        // 0.
        QCOMPARE(findItem(all, "kék")->data(0, IdentifyScreen::AnswerNumberRole).toInt(), 7);
        QCOMPARE(findItem(all, "Szín")->data(0, IdentifyScreen::AnswerNumberRole).toInt(), 0);
        QCOMPARE(chosen->topLevelItemCount(), 0);
        // SpeciesCountLabel counts all taxa and CountLabel counts the matching ones; with nothing
        // chosen, both are 5.
        QCOMPARE(label("SpeciesCountLabel"), QString("5"));
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
        // Rows are in alphabetical order of the shown names here, as are the Latin names in
        // latinNames.
        QCOMPARE(rows(list), (QStringList{"gyertyán", "kocsányos tölgy", "közönséges nyír", "mezei juhar",
                                          "Tilia cordata"}));
    }

    void chooseWithButton()
    {
        chooseByButton("kerek");
        // shape writes each item as text(children), marks chosen options with their state + or -,
        // and separates top-level items with a space; choosing kerek copies its ancestors Levél
        // and Alak into the chosen tree.
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+))"));
        // State index 1 is the plus state that a choice starts in.
        QCOMPARE(findItem(all, "kerek")->data(0, IdentifyScreen::StateIndexRole).toInt(), 1);
        QCOMPARE(screen->chosenAnswers().size(), size_t(1));
        QCOMPARE(rows(list), (QStringList{"gyertyán", "kocsányos tölgy", "mezei juhar"}));
        QCOMPARE(label("CountLabel"), QString("3"));
        QCOMPARE(label("SpeciesCountLabel"), QString("5"));
        // The heading label switches from "Teljes fajlista" to "Szűkített fajlista" once anything
        // is chosen.
        QCOMPARE(label("RxLabel4"), QString("Szűkített fajlista"));
        QVERIFY(findItem(chosen, "Alak")->isExpanded());
    }

    void chooseButtonDoesNothing_data()
    {
        // The three rows: no selection, an inner node, and an option that is already chosen.
        QTest::addColumn<QString>("select"); // "" selects nothing
        QTest::newRow("nothing selected") << QString();
        QTest::newRow("inner node") << QString("Alak");
        QTest::newRow("already chosen") << QString("kerek");
    }
    // In every row, the choose button leaves the chosen tree and the count as they were after
    // kerek.
    void chooseButtonDoesNothing()
    {
        QFETCH(QString, select);
        chooseByButton("kerek");
        all->clearSelection();
        if (!select.isEmpty())
            clickItem(all, findItem(all, select));
        const QString before = shape(chosen);
        QTest::mouseClick(child<QAbstractButton>("SelectQuestionBtn"), Qt::LeftButton);
        QCOMPARE(shape(chosen), before);
        QCOMPARE(label("CountLabel"), QString("3"));
    }

    // Ancestor copies are merged by text: kerek and szíves share one Alak, and kék joins fehér
    // under the single Virág/Szín copy although it sits under another Szín in the full tree.
    void ancestorCopiesSharedByText()
    {
        chooseByButton("kerek");
        chooseByButton("szíves");
        chooseByButton("ép");
        chooseByButton("fehér");
        chooseByButton("kék"); // under the second "Szín"
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+,szíves+),Szél(ép+)) Virág(Szín(fehér+,kék+))"));
    }

    // A top-level option is copied alone, with no ancestors, and still filters: 4 of 5 taxa
    // remain.
    void chooseAnswerWithoutAncestors()
    {
        chooseByButton("Termés van");
        QCOMPARE(shape(chosen), QString("Termés van+"));
        QCOMPARE(rows(list), (QStringList{"gyertyán", "kocsányos tölgy", "mezei juhar", "Tilia cordata"}));
    }

    // A chosen top-level option must stay separate from an ancestor copy of the same text, so the
    // shape has two Tüske entries and two answers are chosen.
    void chosenOptionIsNoAncestorCopy()
    {
        // A top-level option and a top-level question with the same text.
        identify::Key key;
        addNode(key, "Tüske");
        const int q = addNode(key, "Tüske");
        // addNode returns the new node's index, used here as the parent.
        addNode(key, "hosszú", q);
        key.numberAnswers();
        // The taxon lists run in parallel with one entry per taxon; AttrList holds two marks, one
        // for each of the key's two options.
        key.SpeciesList << "Rosa canina";
        key.SpeciesHunList << "gyepűrózsa";
        key.LinkList << "";
        key.Fajok.push_back(1);
        key.JPEGImageList1.emplace_back();
        key.AttrList.emplace_back("++");
        makeScreen(Arrangement::Finder, key);
        // The first Tüske is clicked directly because findItem by text could hit the question with
        // the same name.
        clickItem(all, all->topLevelItem(0));
        QTest::mouseClick(child<QAbstractButton>("SelectQuestionBtn"), Qt::LeftButton);
        chooseByButton("hosszú");
        QCOMPARE(shape(chosen), QString("Tüske+ Tüske(hosszú+)"));
        QCOMPARE(screen->chosenAnswers().size(), size_t(2));
    }

    void deepOptionIsChosen()
    {
        // Twelve ancestors: beyond the old limit of ten.
        identify::Key key;
        int parent = -1;
        // Each level's node becomes the parent of the next, giving a chain of 12 questions above
        // the option.
        for (int depth = 0; depth < 12; ++depth)
            parent = addNode(key, QString("Szint %1").arg(depth), parent);
        addNode(key, "levél", parent);
        addNode(key, "másik");
        key.numberAnswers();
        key.SpeciesList << "A a" << "B b";
        key.SpeciesHunList << "A a" << "B b";
        key.LinkList << "" << "";
        key.Fajok = {1, 2};
        key.JPEGImageList1.resize(2);
        // "A a" is marked + on the first option and "B b" -, so choosing levél in plus state keeps
        // only "A a".
        key.AttrList = {"+?", "-?"};
        makeScreen(Arrangement::Finder, key);
        chooseByButton("levél");
        QTreeWidgetItem *leaf = findItem(chosen, "levél");
        QVERIFY(leaf);
        int depth = 0;
        // Counts the ancestor copies between the chosen option and the top of the chosen tree.
        for (QTreeWidgetItem *p = leaf->parent(); p; p = p->parent())
            ++depth;
        QCOMPARE(depth, 12);
        QCOMPARE(rows(list), QStringList{"A a"});
    }

    void dropRemovesEmptyAncestors()
    {
        // The window must be active for hasFocus to be true after the drop.
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        chooseByButton("kerek");
        chooseByButton("ép");
        chooseByButton("fehér");
        clickItem(chosen, findItem(chosen, "fehér"));
        QTest::mouseClick(child<QAbstractButton>("DeselectQuestionBtn"), Qt::LeftButton);
        // Dropping fehér removes its Szín and Virág copies, which are left without children.
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+),Szél(ép+))"));
        QTreeWidgetItem *fehér = findItem(all, "fehér");
        QCOMPARE(fehér->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
        // After a drop, the dropped option becomes current and selected in the full tree, focus
        // moves there, and the chosen tree keeps no selection.
        QCOMPARE(all->currentItem(), fehér);
        QVERIFY(fehér->isSelected());
        QVERIFY(all->hasFocus());
        QVERIFY(chosen->selectedItems().isEmpty());
        QVERIFY(!chosen->currentItem());

        clickItem(chosen, findItem(chosen, "kerek"));
        QTest::mouseClick(child<QAbstractButton>("DeselectQuestionBtn"), Qt::LeftButton);
        // Alak goes with kerek, but Levél stays, because Szél still holds ép.
        QCOMPARE(shape(chosen), QString("Levél(Szél(ép+))"));
        clickItem(chosen, findItem(chosen, "ép"));
        QTest::mouseClick(child<QAbstractButton>("DeselectQuestionBtn"), Qt::LeftButton);
        QCOMPARE(chosen->topLevelItemCount(), 0);
        // Once the chosen tree is empty, the count and heading go back to the full list.
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
    }

    void dropButtonDoesNothing_data()
    {
        QTest::addColumn<QString>("select");
        QTest::newRow("nothing selected") << QString();
        // An ancestor copy is not a choice, so dropping it does nothing.
        QTest::newRow("ancestor copy") << QString("Alak");
    }
    void dropButtonDoesNothing()
    {
        QFETCH(QString, select);
        chooseByButton("kerek");
        chosen->clearSelection();
        if (!select.isEmpty())
            clickItem(chosen, findItem(chosen, select));
        QTest::mouseClick(child<QAbstractButton>("DeselectQuestionBtn"), Qt::LeftButton);
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+))"));
    }

    void doubleClickChoosesAndDrops()
    {
        // A double click on an option in the full tree chooses it; sárga keeps 4 of 5 taxa.
        doubleClickItem(all, findItem(all, "sárga"));
        QCOMPARE(shape(chosen), QString("Virág(Szín(sárga+))"));
        QCOMPARE(rows(list), (QStringList{"gyertyán", "kocsányos tölgy", "közönséges nyír", "Tilia cordata"}));
        // A second double click on the same full-tree item drops the choice again and leaves that
        // item current.
        doubleClickItem(all, findItem(all, "sárga"));
        QCOMPARE(chosen->topLevelItemCount(), 0);
        QCOMPARE(findItem(all, "sárga")->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
        QCOMPARE(all->currentItem(), findItem(all, "sárga"));
        QCOMPARE(label("CountLabel"), QString("5"));
    }

    void doubleClickDoesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("inner node") << QString("Szél");
        // Double clicks in the full tree ignore inner nodes and top-level options, although a
        // top-level option can be chosen with the button, as chooseAnswerWithoutAncestors shows.
        QTest::newRow("top-level option") << QString("Termés van");
    }
    void doubleClickDoesNothing()
    {
        QFETCH(QString, text);
        doubleClickItem(all, findItem(all, text));
        QCOMPARE(chosen->topLevelItemCount(), 0);
        QCOMPARE(findItem(all, text)->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
        QCOMPARE(label("CountLabel"), QString("5"));
    }

    void switchState()
    {
        chooseByButton("kerek");
        QTreeWidgetItem *kerek = findItem(chosen, "kerek");
        // The icon is rendered at 16 x 16 before and after the switch to compare the two state
        // images.
        const QImage plus = kerek->icon(0).pixmap(16, 16).toImage();
        // A double click on a chosen option switches it between + and -; kocsányos tölgy passes
        // the filter in both states.
        doubleClickItem(chosen, kerek);
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek-))"));
        QCOMPARE(rows(list), (QStringList{"kocsányos tölgy", "közönséges nyír", "Tilia cordata"}));
        const QImage cross = kerek->icon(0).pixmap(16, 16).toImage();
        QVERIFY(plus != cross);
        // State images: green circle with white plus, red circle with white cross.
        QVERIFY(qGreen(plus.pixel(2, 8)) > 100 && qRed(plus.pixel(2, 8)) < 100);
        QVERIFY(qRed(cross.pixel(2, 8)) > 150 && qGreen(cross.pixel(2, 8)) < 100);
        QCOMPARE(QColor(plus.pixel(8, 8)), QColor(Qt::white));
        QCOMPARE(QColor(cross.pixel(8, 8)), QColor(Qt::white));

        doubleClickItem(chosen, kerek);
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+))"));
        QCOMPARE(label("CountLabel"), QString("3"));

        // A double click on an ancestor copy runs the filter and changes no state.
        doubleClickItem(chosen, findItem(chosen, "Alak"));
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+))"));
        QCOMPARE(label("CountLabel"), QString("3"));
    }

    void groupRuleThroughScreen()
    {
        // gyertyán carries the mark "a" on options 7 (kék) and 8 (Termés van).
        chooseByButton("kék");
        chooseByButton("Termés van");
        doubleClickItem(chosen, findItem(chosen, "kék"));
        QVERIFY(rows(list).contains("gyertyán"));
        doubleClickItem(chosen, findItem(chosen, "Termés van"));
        QVERIFY(!rows(list).contains("gyertyán"));
        doubleClickItem(chosen, findItem(chosen, "kék"));
        QVERIFY(rows(list).contains("gyertyán"));
    }

    void chosenOptionDrawnSilverItalic()
    {
        chooseByButton("kerek");
        // Selection and current item are cleared so that no highlight paints over the rows; the
        // short wait lets the repaint land before the grab.
        all->clearSelection();
        all->setCurrentItem(nullptr);
        QTest::qWait(10);
        const QImage image = all->viewport()->grab().toImage();
        auto darkest = [&](QTreeWidgetItem *item) {
            int lowest = 255;
            const QRect r = all->visualItemRect(item);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    lowest = std::min(lowest, qGray(image.pixel(x, y)));
            return lowest;
        };
        // The darkest grey in a row shows how its text was drawn: an unchosen option goes below
        // 100, the chosen kerek stays at 170 or lighter.
        QVERIFY(darkest(findItem(all, "szíves")) < 100);
        QVERIFY(darkest(findItem(all, "kerek")) >= 170);
    }

    void expandAndCollapseAll()
    {
        // The expand and collapse buttons are tested in the Editor arrangement.
        makeScreen(Arrangement::Editor);
        // SpeedButton2 collapses every item and SpeedButton3 expands each item that has children.
        QTest::mouseClick(child<QAbstractButton>("SpeedButton2"), Qt::LeftButton);
        for (QTreeWidgetItemIterator it(all); *it; ++it)
            QVERIFY(!(*it)->isExpanded());
        QTest::mouseClick(child<QAbstractButton>("SpeedButton3"), Qt::LeftButton);
        for (QTreeWidgetItemIterator it(all); *it; ++it)
            if ((*it)->childCount() > 0)
                QVERIFY((*it)->isExpanded());
        QCOMPARE(child<QAbstractButton>("SpeedButton2")->toolTip(), QString("Minden kérdéscsoport bezárása"));
        QCOMPARE(child<QAbstractButton>("SpeedButton3")->toolTip(), QString("Minden kérdéscsoport kibontása"));
    }

    void finderExposesCountersAndButtons()
    {
        QVERIFY(screen->countersWidget()->findChild<QLabel *>("SpeciesCountLabel"));
        QVERIFY(screen->countersWidget()->findChild<QLabel *>("CountLabel"));
        QCOMPARE(screen->collapseButton()->objectName(), QString("SpeedButton2"));
        QCOMPARE(screen->expandButton()->objectName(), QString("SpeedButton3"));
        // In Finder, the counters widget is hidden, the picture checkbox sits inside Panel5, and
        // there is no about button.
        QVERIFY(!screen->countersWidget()->isVisible());
        QVERIFY(child<QWidget>("Panel5")->isAncestorOf(child<QCheckBox>("cb_withPics")));
        QVERIFY(!screen->findChild<QWidget *>("btnTestAbout"));

        makeScreen(Arrangement::Editor);
        // In Editor, the counters are visible, the checkbox moves out of Panel5, and each click on
        // the about button emits aboutRequested once.
        QVERIFY(screen->countersWidget()->isVisible());
        QVERIFY(!child<QWidget>("Panel5")->isAncestorOf(child<QCheckBox>("cb_withPics")));
        auto *about = child<QAbstractButton>("btnTestAbout");
        QCOMPARE(about->toolTip(), QString("Információ a határozóról"));
        QSignalSpy spy(screen.get(), &IdentifyScreen::aboutRequested);
        QTest::mouseClick(about, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void latinNames()
    {
        clickRow("közönséges nyír");
        auto *latin = child<QCheckBox>("cb_latnev");
        QCOMPARE(latin->text(), QString("Fajnevek latinul"));
        // Clicking 5 pixels from the left edge hits the check box itself.
        QTest::mouseClick(latin, Qt::LeftButton, {}, QPoint(5, latin->height() / 2));
        QVERIFY(latin->isChecked());
        QCOMPARE(rows(list), (QStringList{"Acer campestre", "Betula pendula", "Carpinus betulus", "Quercus robur",
                                          "Tilia cordata"}));
        // The shown taxon stays 1 across the switch, and the details show its Latin name.
        QCOMPARE(screen->shownTaxon(), 1);
        QCOMPARE(label("l_latnev"), QString("Betula pendula"));
        chooseByButton("kerek");
        // Filtering after the switch still lists Latin names.
        QCOMPARE(rows(list), (QStringList{"Acer campestre", "Carpinus betulus", "Quercus robur"}));
    }

    void thumbnailRows()
    {
        // 600 pixels leave room for four rows of 140.
        list->resize(list->width(), 600);
        auto *pics = child<QCheckBox>("cb_withPics");
        QCOMPARE(pics->text(), QString("Találat képekkel"));
        // Without pictures, a row is as high as its size hint, under 40 pixels.
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), list->sizeHintForRow(0));
        QVERIFY(list->sizeHintForRow(0) < 40);
        QTest::mouseClick(pics, Qt::LeftButton, {}, QPoint(5, pics->height() / 2));
        QVERIFY(pics->isChecked());
        QTest::qWait(10);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(list->visualRect(list->model()->index(r, 0)).height(), 140);

        // Rows: gyertyán (no photo), kocsányos tölgy, közönséges nyír (100 x 200 blue), mezei juhar (240 x 120 red).
        list->selectionModel()->clear();
        const QImage image = list->viewport()->grab().toImage();
        const QColor base = list->palette().color(QPalette::Base);
        const QColor tip = list->palette().color(QPalette::ToolTipBase);
        const QRect row0 = list->visualRect(list->model()->index(0, 0));
        const QRect row1 = list->visualRect(list->model()->index(1, 0));
        const QRect row2 = list->visualRect(list->model()->index(2, 0));
        const QRect row3 = list->visualRect(list->model()->index(3, 0));
        QCOMPARE(QColor(image.pixel(row0.right() - 10, row0.center().y())), base);
        QCOMPARE(QColor(image.pixel(row1.right() - 10, row1.center().y())), tip);
        QCOMPARE(QColor(image.pixel(row2.right() - 10, row2.center().y())), base);
        QCOMPARE(QColor(image.pixel(row3.right() - 10, row3.center().y())), tip);

        QFont bold = list->font();
        bold.setBold(true);
        // The photo square starts one bold text line plus 4 pixels below the row top and 5 pixels
        // in from its left edge; it is 120 wide, so x = left + 65 is its centre column.
        const int boxTop = QFontMetrics(bold).height() + 4;
        // 240 x 120 is drawn 120 x 60, moved down by 30.
        QVERIFY(distance(image.pixel(row3.left() + 65, row3.top() + boxTop + 60), Qt::red) < 60);
        QCOMPARE(QColor(image.pixel(row3.left() + 65, row3.top() + boxTop + 20)), tip);
        QVERIFY(distance(image.pixel(row3.left() + 65, row3.top() + boxTop + 32), Qt::red) < 60);
        QCOMPARE(QColor(image.pixel(row3.left() + 65, row3.top() + boxTop + 92)), tip);
        // 100 x 200 is drawn 60 x 120, moved right by 30.
        QVERIFY(distance(image.pixel(row2.left() + 5 + 60, row2.top() + boxTop + 60), Qt::blue) < 60);
        QCOMPARE(QColor(image.pixel(row2.left() + 5 + 20, row2.top() + boxTop + 60)), base);
        QCOMPARE(QColor(image.pixel(row2.left() + 5 + 100, row2.top() + boxTop + 60)), base);
        // No photo: the row shows its name only.
        QCOMPARE(QColor(image.pixel(row0.left() + 65, row0.top() + boxTop + 60)), base);

        // A selected odd row keeps the selection colour.
        list->setCurrentIndex(list->model()->index(1, 0));
        const QImage selected = list->viewport()->grab().toImage();
        // The highlight colour overrides the odd row's ToolTipBase.
        QCOMPARE(QColor(selected.pixel(row1.right() - 10, row1.center().y())),
                 list->palette().color(QPalette::Highlight));

        QTest::mouseClick(pics, Qt::LeftButton, {}, QPoint(5, pics->height() / 2));
        QTest::qWait(10);
        QVERIFY(list->visualRect(list->model()->index(0, 0)).height() < 40);
    }

    void photoStepping()
    {
        auto *next = child<QAbstractButton>("NextImageBtn");
        auto *prev = child<QAbstractButton>("previmagebtn");
        auto *image2 = child<identify::PictureBox>("Image2");
        QCOMPARE(next->toolTip(), QString("Következő kép"));
        QCOMPARE(prev->toolTip(), QString("Előző kép"));
        // Before any row is clicked, both step buttons are disabled and the picture and Latin name
        // are hidden.
        QVERIFY(!next->isEnabled() && !prev->isEnabled());
        QVERIFY(!image2->isVisible() && !child<QLabel>("l_latnev")->isVisible());

        clickRow("mezei juhar");
        QVERIFY(image2->isVisible());
        QCOMPARE(label("l_latnev"), QString("Acer campestre"));
        QCOMPARE(label("l_hunnev"), QString("mezei juhar"));
        QVERIFY(next->isEnabled() && prev->isEnabled());
        // mezei juhar has three photos: 240 x 120, 200 x 300 and 100 x 100.
        verifyShows(QSize(240, 120));

        const QList<std::pair<QAbstractButton *, QSize>> steps = {
            {next, {200, 300}}, {next, {100, 100}}, {next, {100, 100}}, {prev, {200, 300}},
            {prev, {240, 120}}, {prev, {240, 120}}, {next, {200, 300}}};
        for (const auto &[button, size] : steps) {
            QTest::mouseClick(button, Qt::LeftButton);
            verifyShows(size);
            QVERIFY(next->isEnabled() && prev->isEnabled());
        }
        // The last step shows the 200 x 300 green photo.
        QVERIFY(distance(image2->image().pixel(30, 30), Qt::green) < 60);

        // A click on the shown row shows it afresh, from the first photo.
        clickRow("mezei juhar");
        QCOMPARE(screen->currentPhoto(), 0);
        verifyShows(QSize(240, 120));
    }

    void photoButtonsByCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("no photo") << QString("gyertyán") << false << QSize(0, 0);
        QTest::newRow("one photo") << QString("közönséges nyír") << false << QSize(100, 200);
        QTest::newRow("two photos") << QString("kocsányos tölgy") << true << QSize(50, 50);
    }
    void photoButtonsByCount()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(QSize, shown);
        // mezei juhar is shown first, so each row must replace its three photos.
        clickRow("mezei juhar");
        clickRow(name);
        QCOMPARE(child<QAbstractButton>("NextImageBtn")->isEnabled(), enabled);
        QCOMPARE(child<QAbstractButton>("previmagebtn")->isEnabled(), enabled);
        auto *image2 = child<identify::PictureBox>("Image2");
        QVERIFY(image2->isVisible());
        // A taxon with no photo still shows the picture box, with a null image.
        if (shown.isEmpty())
            QVERIFY(image2->image().isNull());
        else
            verifyShows(shown);
        QVERIFY(child<QLabel>("l_hunnev")->isVisible());
        QCOMPARE(label("l_hunnev"), name);
    }

    // A photo is decoded for the square it is drawn in; when the square grows (the
    // splitter above the details is dragged), the photo is decoded afresh for it.
    void photoDecodedForItsSquare()
    {
        // Set before the click, so the photo source picks up the second, large photo.
        photos[101] = {jpegOf({100, 200}, Qt::blue), jpegOf({1600, 1200}, Qt::blue)};
        clickRow("közönséges nyír");
        QTest::mouseClick(child<QAbstractButton>("NextImageBtn"), Qt::LeftButton);
        auto *image2 = child<identify::PictureBox>("Image2");
        const int small = image2->width();
        verifyShows(QSize(1600, 1200));
        // In the small square, the 1600 x 1200 photo is decoded well below its full size.
        QVERIFY(image2->image().width() < 400);

        auto *splitter = child<QSplitter>("DetailsSplitter");
        splitter->setSizes({200, 450});
        // QTRY_VERIFY waits for the layout to resize the picture; more than three times the old
        // width means the earlier decode is too small for verifyShows to accept.
        QTRY_VERIFY(image2->width() > 400);
        QVERIFY(image2->width() > 3 * small);
        verifyShows(QSize(1600, 1200));
        QVERIFY(distance(image2->image().pixel(image2->image().width() / 2, image2->image().height() / 2), Qt::blue) < 60);
    }

    void photosHeldInMemory()
    {
        clickRow("mezei juhar");
        // A switch of database file: the source fails from now on and the key goes away.
        screen->setPhotoSource([](int) -> std::vector<QByteArray> { throw std::runtime_error("closed"); });
        screen->clearKey();
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(all->topLevelItemCount(), 0);
        QCOMPARE(label("CountLabel"), QString("0"));
        QCOMPARE(label("SpeciesCountLabel"), QString("0"));
        // With the key cleared, counts fall to 0 and the heading reads "Találati lista", but the
        // shown taxon's details remain.
        QCOMPARE(label("RxLabel4"), QString("Találati lista"));
        QCOMPARE(label("l_latnev"), QString("Acer campestre"));
        QTest::mouseClick(child<QAbstractButton>("NextImageBtn"), Qt::LeftButton);
        // Stepping still works: the three photos were loaded when the row was clicked.
        verifyShows(QSize(200, 300));

        // A new key keeps the shown taxon too.
        screen->setKey(treeKey());
        // After the new key, the same taxon's third photo is reached without the source.
        QTest::mouseClick(child<QAbstractButton>("NextImageBtn"), Qt::LeftButton);
        verifyShows(QSize(100, 100));
    }

    void failingPhotoSourceLeavesNoOldPhotos()
    {
        clickRow("mezei juhar");
        QCOMPARE(screen->shownPhotos().size(), size_t(3));
        screen->setPhotoSource([](int) -> std::vector<QByteArray> { throw std::runtime_error("lost connection"); });
        const int row = static_cast<int>(rows(list).indexOf("kocsányos tölgy"));
        {
            // Blocking the selection model's signals makes the row current without the screen
            // reacting, so the direct call below is the only load and its exception reaches the
            // check.
            const QSignalBlocker quiet(list->selectionModel());
            list->setCurrentIndex(list->model()->index(row, 0));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, screen->SpeciesListBoxClick());
        // After the throw, the photos of the earlier taxon are gone, the step buttons are disabled
        // and the details are hidden.
        QVERIFY(screen->shownPhotos().empty());
        QVERIFY(!child<QAbstractButton>("NextImageBtn")->isEnabled());
        QVERIFY(!child<QAbstractButton>("previmagebtn")->isEnabled());
        QVERIFY(!child<QWidget>("Image2")->isVisible());
        QVERIFY(!child<QWidget>("l_latnev")->isVisible());
    }

    void filterKeepsDetails()
    {
        clickRow("közönséges nyír");
        chooseByButton("kerek"); // nyír has "-"
        QVERIFY(!rows(list).contains("közönséges nyír"));
        // Filtering the shown taxon out of the list leaves its details and picture shown.
        QCOMPARE(screen->shownTaxon(), 1);
        QCOMPARE(label("l_hunnev"), QString("közönséges nyír"));
        QVERIFY(child<QWidget>("Image2")->isVisible());
    }

    void undecodablePhotoReported()
    {
        clickRow("kocsányos tölgy");
        ScriptedDialogs dialogs;
        // The scripted dialogs answer the one error message expected here.
        dialogs.expectError();
        // kocsányos tölgy's second photo cannot be decoded; stepping onto it reports one error and
        // leaves no image.
        QTest::mouseClick(child<QAbstractButton>("NextImageBtn"), Qt::LeftButton);
        QCOMPARE(dialogs.asked().size(), size_t(1));
        QVERIFY(!dialogs.lastText().isEmpty());
        QVERIFY(child<identify::PictureBox>("Image2")->image().isNull());
    }

    void keyboardShowsTaxon()
    {
        clickRow("gyertyán");
        QCOMPARE(label("l_latnev"), QString("Carpinus betulus"));
        // The Down key moves from gyertyán to kocsányos tölgy and loads its two photos, without a
        // click.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(label("l_latnev"), QString("Quercus robur"));
        QCOMPARE(screen->shownPhotos().size(), size_t(2));
    }

    void linkButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opened"); // "" = disabled
        // The three rows cover a full address opened as stored, a link stored without a scheme
        // (opened with http), and an empty link, which leaves the button disabled.
        QTest::newRow("web address") << QString("mezei juhar") << QString("https://example.org/acer");
        QTest::newRow("without scheme") << QString("gyertyán") << QString("http://www.example.org/carpinus");
        QTest::newRow("empty link") << QString("közönséges nyír") << QString();
    }
    void linkButton()
    {
        QFETCH(QString, name);
        QFETCH(QString, opened);
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        auto *button = child<QPushButton>("Button1");
        QCOMPARE(button->text(), QString("További információ"));
        QVERIFY(!button->isEnabled());
        clickRow(name);
        // The button starts disabled and is enabled only for a row with a link.
        QCOMPARE(button->isEnabled(), !opened.isEmpty());
        if (!opened.isEmpty()) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl(opened)});
        }
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    void layoutRules_data()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::newRow("finder") << Arrangement::Finder;
        QTest::newRow("editor") << Arrangement::Editor;
    }
    void layoutRules()
    {
        QFETCH(Arrangement, arrangement);
        makeScreen(arrangement);
        const bool finder = arrangement == Arrangement::Finder;
        auto *panel5 = child<QWidget>("Panel5");
        auto *panel8 = child<QWidget>("Panel8");
        auto *panel9 = child<QWidget>("Panel9");
        // Panel5's width depends on the arrangement; Panel8 is 131 high and sits 5 pixels below
        // Panel9 under the same parent.
        QCOMPARE(panel5->width(), finder ? 239 : 286);
        QCOMPARE(panel8->height(), 131);
        QCOMPARE(panel9->y() + panel9->height() + 5, panel8->y());
        QCOMPARE(panel8->parentWidget(), panel9->parentWidget());
        for (QSize size : {QSize(900, 700), QSize(1111, 801)}) {
            screen->resize(size);
            // The short wait lets the layout apply the new size before reading geometry.
            QTest::qWait(5);
            // The two trees split Panel9's width less 67: a Panel9 width of 667 gives w = 300, the
            // chosen tree at x 354 and the choose buttons at x 310.
            const int w = (panel9->width() - 67) / 2;
            QCOMPARE(all->width(), w);
            QCOMPARE(chosen->width(), w);
            QCOMPARE(chosen->x(), w + 54);
            QCOMPARE(all->height(), panel9->height() - all->y() - 5);
            QCOMPARE(chosen->height(), all->height());
            QCOMPARE(child<QWidget>("SelectQuestionBtn")->x(), w + 10);
            QCOMPARE(child<QWidget>("DeselectQuestionBtn")->x(), w + 10);
            QCOMPARE(child<QWidget>("RxLabel6")->x(), chosen->x());

            auto *image2 = child<QWidget>("Image2");
            // Image2 is a square of side 131 - 10 = 121, 5 pixels from Panel8's top, with its
            // right edge 40 pixels in from Panel8's right.
            QCOMPARE(image2->geometry(),
                     QRect(panel8->width() - (panel8->height() - 10) - 40, 5, panel8->height() - 10,
                           panel8->height() - 10));
            QCOMPARE(child<QWidget>("previmagebtn")->x(), panel8->width() - 35);
            QCOMPARE(child<QWidget>("NextImageBtn")->x(), panel8->width() - 35);
            QVERIFY(child<QWidget>("NextImageBtn")->y() > child<QWidget>("previmagebtn")->y());

            // The list's margins inside Panel5 differ by arrangement: 8 across and 5 below in
            // Finder, 2 and 1 in Editor.
            if (finder)
                QCOMPARE(list->size(), QSize(panel5->width() - 8, panel5->height() - list->y() - 5));
            else
                QCOMPARE(list->size(), QSize(panel5->width() - 2, panel5->height() - list->y() - 1));
        }
        QCOMPARE(child<QWidget>("previmagebtn")->size(), QSize(25, 25));
        QCOMPARE(child<QWidget>("Button1")->size(), QSize(135, 29));
    }

    void setKeyDropsChoice()
    {
        chooseByButton("kerek");
        // A new key drops every choice and resets each option's state, the count and the heading.
        screen->setKey(treeKey());
        QCOMPARE(chosen->topLevelItemCount(), 0);
        QCOMPARE(findItem(all, "kerek")->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
    }

    void keyWithoutQuestions()
    {
        identify::Key key = treeKey();
        // Each question-related list is emptied together and every taxon's marks are cleared, so
        // the key keeps its five taxa but has no options.
        key.nodes.clear();
        key.QuestionHintList.clear();
        key.HintPicList.clear();
        key.answerCount = 0;
        for (auto &s : key.AttrList)
            s.clear();
        makeScreen(Arrangement::Finder, key);
        QCOMPARE(all->topLevelItemCount(), 0);
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
        // With empty trees, both buttons leave the count at 5.
        QTest::mouseClick(child<QAbstractButton>("SelectQuestionBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>("DeselectQuestionBtn"), Qt::LeftButton);
        QCOMPARE(label("CountLabel"), QString("5"));
    }

    void keyWithoutTaxa()
    {
        identify::Key key = treeKey();
        // Every per-taxon list is cleared together so that they stay parallel.
        key.SpeciesList.clear();
        key.SpeciesHunList.clear();
        key.LinkList.clear();
        key.Fajok.clear();
        key.JPEGImageList1.clear();
        key.AttrList.clear();
        makeScreen(Arrangement::Finder, key);
        QCOMPARE(label("SpeciesCountLabel"), QString("0"));
        // The question tree is unchanged, so choosing still works, but no taxa are there to count
        // or list.
        chooseByButton("kerek");
        QCOMPARE(label("CountLabel"), QString("0"));
        QCOMPARE(list->model()->rowCount(), 0);
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because Q_OBJECT
// classes are declared in this file.
QTEST_MAIN(ScreenTest)
#include "tst_screen.moc"
