// The identification aids driven through the screen's widgets, in both arrangements:
// best next questions, a fresh start, the dropped taxa with their reasons, the tolerance
// of mismatches and the keyboard.

#include "identify/screen/identifyscreen.h"
#include "common/jpeg.h"
#include "identify/screen/resultlist.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

using identify::IdentifyScreen;
using Arrangement = IdentifyScreen::Arrangement;
// Registering the enum as a metatype lets `QTest::addColumn` and `QFETCH` carry `Arrangement`
// values in the data tables, so each test runs once per arrangement.
Q_DECLARE_METATYPE(IdentifyScreen::Arrangement)

#include "tests/identify/screenkey.h"

class ScreenAidsTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so the two model testers go before
    // the screen whose models they watch.
    std::unique_ptr<IdentifyScreen> screen;
    std::unique_ptr<QAbstractItemModelTester> listTester, droppedTester;
    // These four raw pointers point at children of `screen`. They are valid only while that screen
    // lives, and `makeScreen` refetches them for each new screen.
    QTreeWidget *all = nullptr;
    QTreeWidget *chosen = nullptr;
    QListView *list = nullptr;
    QListView *dropped = nullptr;

    // Finds a control by its object name. A missing one ends the whole run through `qFatal`, not
    // just the current test function, so callers never get a null pointer back.
    template <class T> T *child(const char *name)
    {
        T *w = screen->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString label(const char *name) { return child<QLabel>(name)->text(); }

    // If the `QVERIFY` fails, only this helper returns. The failure is recorded and the calling
    // test keeps running.
    void selectItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        QVERIFY(item);
        tree->scrollToItem(item);
        // The click lands 8 pixels in from the item's left edge at half its height. For example, a
        // 20-pixel row whose top is at y 40 is clicked at y 50. Scrolling first makes that
        // rectangle a visible one.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).topLeft() + QPoint(8, tree->visualItemRect(item).height() / 2));
    }
    // `occurrence` picks among items with the same label, such as the two "Szín" questions.
    // Pressing the select button then takes the selected option.
    void chooseByButton(const QString &text, int occurrence = 0)
    {
        selectItem(all, findItem(all, text, occurrence));
        QTest::mouseClick(child<QAbstractButton>("SelectQuestionBtn"), Qt::LeftButton);
    }
    void clickRow(QListView *view, const QString &name)
    {
        // `indexOf` returns a qsizetype, and -1 when the name is absent. The `QVERIFY2` below
        // catches that case and reports the missing name.
        const int row = static_cast<int>(rows(view).indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // Returns -1 when no item carries the text, which keeps it apart from the 0 the screen reports
    // for an unmarked node.
    int rank(const QString &text, int occurrence = 0)
    {
        QTreeWidgetItem *item = findItem(all, text, occurrence);
        return item ? screen->bestQuestionRank(item->data(0, IdentifyScreen::NodeIndexRole).toInt()) : -1;
    }
    // Must be called from a data-driven test, since `QFETCH` reads the current row. The old
    // testers are reset before the old screen is replaced. The new testers are attached before
    // `setKey`, so the model changes made while the key loads are checked as well.
    void makeScreen()
    {
        QFETCH(Arrangement, arrangement);
        listTester.reset();
        droppedTester.reset();
        screen = std::make_unique<IdentifyScreen>(arrangement);
        listTester = std::make_unique<QAbstractItemModelTester>(child<QListView>("SpeciesListBox")->model(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        droppedTester = std::make_unique<QAbstractItemModelTester>(
            child<QListView>("DroppedListBox")->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A fixed size keeps geometry comparisons, such as header widths and the swapped list
        // rectangles, the same from run to run.
        screen->resize(900, 700);
        screen->setKey(treeKey());
        screen->show();
        // Waiting for exposure makes `visualItemRect`, `visualRect` and `grab` report laid-out,
        // painted geometry.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        all = child<QTreeWidget>("AllQuestionsTree");
        chosen = child<QTreeWidget>("SelectedQuestions");
        list = child<QListView>("SpeciesListBox");
        dropped = child<QListView>("DroppedListBox");
    }
    // Every `_data` slot calls this, so each test function runs for both the finder and the
    // editor.
    void arrangements()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::newRow("finder") << Arrangement::Finder;
        QTest::newRow("editor") << Arrangement::Editor;
    }

private slots:
    // Runs after every data row. It resets the testers before the screen, because they reference
    // the screen's models.
    void cleanup()
    {
        listTester.reset();
        droppedTester.reset();
        screen.reset();
    }

    void bestQuestions_data() { arrangements(); }
    void bestQuestions()
    {
        makeScreen();
        // Off: nothing marked, the column as wide as its texts.
        QCOMPARE(rank("Szél"), 0);
        // This width is recorded before marking, so the check further down can confirm the marks
        // do not make the column narrower.
        const int plainWidth = all->header()->sectionSize(0);
        auto *toggle = child<QPushButton>("BestQuestionsBtn");
        QCOMPARE(toggle->text(), QString("Legjobb kérdések"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        // Of five taxa: Szél 0.971 bits; Alak 4/5 (log2 5 - log2 3) = 0.589 (Tilia may have
        // neither option); the first Szín 0.488; the second Szín 3/5 (log2 5 - log2 3) = 0.442.
        // The groups hold no options; "Termés van" is no question.
        QCOMPARE(rank("Szél"), 1);
        QCOMPARE(rank("Alak"), 2);
        QCOMPARE(rank("Szín", 0), 3);
        QCOMPARE(rank("Szín", 1), 4);
        QCOMPARE(rank("Levél"), 0);
        QCOMPARE(rank("Termés van"), 0);
        QCOMPARE(rank("kerek"), 0);
        QVERIFY(all->header()->sectionSize(0) >= plainWidth);
        // Confirms the tree with its marks can still be painted.
        QVERIFY(!all->viewport()->grab().isNull());

        // After "ép" two taxa are left: Szín splits them (1 bit), Alak 0.25; Szél is answered
        // and the second Szín tells nothing.
        chooseByButton("ép");
        QCOMPARE(rank("Szín", 0), 1);
        QCOMPARE(rank("Alak"), 2);
        QCOMPARE(rank("Szél"), 0);
        QCOMPARE(rank("Szín", 1), 0);
        // The lists are not touched by the marks.
        QCOMPARE(rows(list), (QStringList{"kocsányos tölgy", "mezei juhar"}));

        // Unchecking the toggle clears every rank back to 0.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(rank("Szín", 0), 0);
        QCOMPARE(rank("Alak"), 0);
    }

    void newIdentification_data() { arrangements(); }
    void newIdentification()
    {
        makeScreen();
        chooseByButton("kerek");
        chooseByButton("fehér");
        chooseByButton("sárga");
        // "kerek", "fehér" and "sárga" together leave no taxon, so the list shows its empty text
        // instead.
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(label("CountLabel"), QString("0"));
        auto *view = qobject_cast<identify::ResultListView *>(list);
        QVERIFY(view);
        QCOMPARE(view->emptyText(), QString("Nincs a válaszoknak megfelelő faj"));
        // The text is drawn: the empty box is not plain white.
        const QImage empty = list->viewport()->grab().toImage();
        bool inked = false;
        // The top-left pixel serves as the background. Any pixel that differs from it proves text
        // was drawn, and both loops stop at the first one.
        for (int y = 0; y < empty.height() && !inked; ++y)
            for (int x = 0; x < empty.width() && !inked; ++x)
                inked = empty.pixelColor(x, y) != empty.pixelColor(0, 0);
        QVERIFY(inked);

        auto *fresh = child<QPushButton>("NewIdentificationBtn");
        QCOMPARE(fresh->text(), QString("Új határozás"));
        QTest::mouseClick(fresh, Qt::LeftButton);
        QCOMPARE(chosen->topLevelItemCount(), 0);
        QVERIFY(screen->chosenAnswers().empty());
        // A state of -1 on every node means no option is left answered after the fresh start.
        for (QTreeWidgetItemIterator it(all); *it; ++it)
            QCOMPARE((*it)->data(0, IdentifyScreen::StateIndexRole).toInt(), -1);
        QCOMPARE(rows(list), (QStringList{"gyertyán", "kocsányos tölgy", "közönséges nyír", "mezei juhar",
                                          "Tilia cordata"}));
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
        // Options can be chosen again.
        chooseByButton("kerek");
        // The same first choice gives 3, as it does in `droppedTaxa`, so the reset left nothing
        // behind.
        QCOMPARE(label("CountLabel"), QString("3"));
    }

    void droppedTaxa_data() { arrangements(); }
    void droppedTaxa()
    {
        makeScreen();
        chooseByButton("kerek");
        auto *toggle = child<QPushButton>("DroppedBtn");
        QCOMPARE(toggle->text(), QString("Kiesett fajok"));
        QVERIFY(!dropped->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(dropped->isVisible());
        QVERIFY(!list->isVisible());
        // The dropped list takes exactly the place of the result list rather than appearing beside
        // it.
        QCOMPARE(dropped->geometry(), list->geometry());
        // "kerek" removes the birch and the linden. The count stays 3, which is 5 minus the 2
        // dropped.
        QCOMPARE(rows(dropped), (QStringList{"közönséges nyír", "Tilia cordata"}));
        // The counters still count the listed taxa.
        QCOMPARE(label("CountLabel"), QString("3"));
        QCOMPARE(label("RxLabel4"), QString("Szűkített fajlista"));

        clickRow(dropped, "Tilia cordata");
        QCOMPARE(label("l_latnev"), QString("Tilia cordata"));
        QCOMPARE(screen->detailsReason(),
                 QString("Kiesett: „Alak: kerek” – „van”-nak választva, de a fajnál nincs meg"));

        // Same sorting and name language as the result list.
        child<QCheckBox>("cb_latnev")->setChecked(true);
        QCOMPARE(rows(dropped), (QStringList{"Betula pendula", "Tilia cordata"}));
        // A second click on the toggle brings the result list back in place of the dropped one.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(list->isVisible());
        QVERIFY(!dropped->isVisible());
    }

    void shownTaxonDropsOut_data() { arrangements(); }
    void shownTaxonDropsOut()
    {
        makeScreen();
        clickRow(list, "mezei juhar");
        // A taxon still on the result list carries no reason line.
        QCOMPARE(screen->detailsReason(), QString());
        chooseByButton("szíves");
        // The details panel keeps showing the maple after "szíves" drops it, now with the reason
        // it left.
        QCOMPARE(label("l_latnev"), QString("Acer campestre"));
        QCOMPARE(screen->detailsReason(),
                 QString("Már nincs a találati listán: „Alak: szíves” – „van”-nak választva, de a fajnál nincs meg"));
        // Switched to "does not have": it fits again, and the line goes.
        selectItem(chosen, findItem(chosen, "szíves"));
        chosen->setFocus();
        // Space turns the chosen answer from "has" into "does not have", so the maple fits again.
        QTest::keyClick(chosen, Qt::Key_Space);
        QVERIFY(rows(list).contains("mezei juhar"));
        QCOMPARE(screen->detailsReason(), QString());
        // A database switch: the reasons named the old key's answers.
        QTest::keyClick(chosen, Qt::Key_Space);
        QVERIFY(!screen->detailsReason().isEmpty());
        screen->clearKey();
        QCOMPARE(screen->detailsReason(), QString());
    }

    void tolerance_data() { arrangements(); }
    void tolerance()
    {
        makeScreen();
        auto *spin = child<QSpinBox>("ToleranceSpin");
        QCOMPARE(spin->value(), 0);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 3);
        chooseByButton("kerek");
        chooseByButton("ép");
        chooseByButton("fehér");
        // Mismatches: Acer none; Quercus fehér; Betula kerek, ép; Carpinus ép (*), fehér;
        // Tilia kerek, ép.
        QCOMPARE(rows(list), (QStringList{"mezei juhar"}));
        // With one mismatch allowed, the oak comes back. Its row text gets two spaces and the
        // count of its mismatches appended.
        spin->setValue(1);
        QCOMPARE(rows(list), (QStringList{"kocsányos tölgy  (1 eltérés)", "mezei juhar"}));
        QCOMPARE(label("CountLabel"), QString("2"));
        QCOMPARE(label("RxLabel4"), QString("Szűkített fajlista"));
        clickRow(list, "kocsányos tölgy  (1 eltérés)");
        QCOMPARE(label("l_latnev"), QString("Quercus robur"));
        QCOMPARE(screen->detailsReason(),
                 QString("Eltérés: „Szín: fehér” – „van”-nak választva, de a fajnál nincs meg"));
        // Two mismatches admit all five taxa, so the count is 5 and the label says the list is the
        // full one again.
        spin->setValue(2);
        QCOMPARE(rows(list), (QStringList{"gyertyán  (2 eltérés)", "kocsányos tölgy  (1 eltérés)",
                                          "közönséges nyír  (2 eltérés)", "mezei juhar",
                                          "Tilia cordata  (2 eltérés)"}));
        QCOMPARE(label("CountLabel"), QString("5"));
        QCOMPARE(label("RxLabel4"), QString("Teljes fajlista"));
        // Back at 0 the oak, still shown in the panel, leaves the list. Its reason switches from a
        // mismatch to "no longer on the list" for the same answer.
        spin->setValue(0);
        QCOMPARE(rows(list), (QStringList{"mezei juhar"}));
        QCOMPARE(label("CountLabel"), QString("1"));
        QCOMPARE(screen->detailsReason(),
                 QString("Már nincs a találati listán: „Szín: fehér” – „van”-nak választva, de a fajnál nincs meg"));
    }

    void keyboard_data() { arrangements(); }
    void keyboard()
    {
        makeScreen();
        QVERIFY(!child<QAbstractButton>("SelectQuestionBtn")->toolTip().isEmpty());
        QVERIFY(!child<QAbstractButton>("DeselectQuestionBtn")->toolTip().isEmpty());
        selectItem(all, findItem(all, "kerek"));
        all->setFocus();
        // Return on an option chooses it as "has", the same as the select button.
        QTest::keyClick(all, Qt::Key_Return);
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek+))"));
        // Enter on a question does nothing.
        selectItem(all, findItem(all, "Szél"));
        // The keypad Enter on a question node adds nothing, so there is still one chosen answer.
        QTest::keyClick(all, Qt::Key_Enter);
        QCOMPARE(screen->chosenAnswers().size(), size_t(1));

        selectItem(chosen, findItem(chosen, "kerek"));
        chosen->setFocus();
        // Space flips the chosen answer to "does not have", and the list then holds the taxa that
        // fit that answer.
        QTest::keyClick(chosen, Qt::Key_Space);
        QCOMPARE(shape(chosen), QString("Levél(Alak(kerek-))"));
        QCOMPARE(rows(list), (QStringList{"kocsányos tölgy", "közönséges nyír", "Tilia cordata"}));
        // Delete removes the chosen answer entirely, bringing all five taxa back.
        QTest::keyClick(chosen, Qt::Key_Delete);
        QCOMPARE(chosen->topLevelItemCount(), 0);
        QCOMPARE(list->model()->rowCount(), 5);
    }
};

// The moc output is included because the `Q_OBJECT` class is defined in this .cpp file.
QTEST_MAIN(ScreenAidsTest)
#include "tst_screen_aids.moc"
