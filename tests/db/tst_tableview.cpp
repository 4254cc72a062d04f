// The table view and its item model on a real database file, the model under Qt's model tester.
#include "db/sqlhelpers.h"
#include "db/tableview.h"
#include "tests/support/testdb.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void modelAnnouncesEveryResetBeforeTheRowsChange();
    void failedRefreshChangesNothing();
    void modelShowsTheChosenColumns();
};

namespace {
// Each name is inserted and committed in its own transaction on t.rw. The rows are therefore
// committed before the view opens or refreshes, and they get ascending keys from the generator.
void addGroups(TestDb &t, const QStringList &names)
{
    for (const QString &n : names) {
        t.rw.start();
        fb::Query q(t.db, t.rw);
        q.setSql("insert into tax_group (taxgrp_name) values (:n)");
        q.setString("n", n);
        q.execute();
        t.rw.commit();
    }
}
} // namespace

void TestTableView::modelAnnouncesEveryResetBeforeTheRowsChange()
{
    TestDb t;
    addGroups(t, {"Fák", "Cserjék"});
    // TAXGRP_ID is the key column. With the name ordering the rows come out as Cserjék, Fák,
    // Gombák.
    db::TableView view(t.db, t.ro, "tax_group", {"TAXGRP_ID", "TAXGRP_NAME"}, "TAXGRP_ID");
    view.setOrderBy("taxgrp_name");
    db::TableViewModel model(view, {"TAXGRP_NAME"}, {"Csoport neve"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // What the model and the view hold when the reset is announced, and when it is done.
    QList<int> before, after;
    // When a reset is announced, the model must still report the view's current row count. A view
    // that changed its rows before emitting the signal would fail here.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] {
        QCOMPARE(model.rowCount(), view.rowCount());
        before << view.rowCount();
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { after << model.rowCount(); });

    view.open();
    addGroups(t, {"Gombák"});
    view.refresh();
    view.close();
    view.open();
    // Trace: the first open goes from 0 to 2 rows, the refresh after adding Gombák from 2 to 3,
    // close from 3 to 0, and the second open from 0 to 3.
    QCOMPARE(before, QList<int>({0, 2, 3, 0}));
    QCOMPARE(after, QList<int>({2, 3, 0, 3}));
    // In name order Gombák sorts after Cserjék and Fák, so it is at row 2.
    QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QString("Gombák"));
}

// A refresh whose query fails must throw before any aboutToRefresh or reset signal. The model
// keeps its one row, and the current row still reads Fák.
void TestTableView::failedRefreshChangesNothing()
{
    TestDb t;
    addGroups(t, {"Fák"});
    db::TableView view(t.db, t.ro, "tax_group", {"TAXGRP_NAME"});
    db::TableViewModel model(view, {"TAXGRP_NAME"}, {"Csoport neve"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.open();
    QSignalSpy aboutToRefresh(&view, &db::TableView::aboutToRefresh);
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    view.setFilter("nosuchcolumn = 1");
    // The filter text takes effect only once setFiltered(true) is set.
    view.setFiltered(true);
    try {
        view.refresh();
        QFAIL("no error");
    } catch (const fb::Error &e) {
        QVERIFY2(e.text().contains("NOSUCHCOLUMN"), qPrintable(e.text()));
    }
    QCOMPARE(aboutToRefresh.count(), 0);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(view.fieldText("TAXGRP_NAME"), QString("Fák"));
    // The view works again once the filter is sound.
    view.setFilter("taxgrp_name = 'Fák'");
    view.refresh();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 1);
}

void TestTableView::modelShowsTheChosenColumns()
{
    TestDb t;
    addGroups(t, {"Fák", "Cserjék"});
    db::TableView view(t.db, t.ro, "tax_group", {"TAXGRP_ID", "TAXGRP_NAME", "TAXGRP_LAT"});
    view.setOrderBy("taxgrp_id");
    // The model's columns follow its own list, not the view's field order, so column 0 is the name
    // and column 1 is the id.
    db::TableViewModel model(view, {"TAXGRP_NAME", "TAXGRP_ID"}, {"Név", "Azonosító"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.open();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Azonosító"));
    // Ordered by id, row 1 is the second group inserted, Cserjék, whose id is 2.
    QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QString("Cserjék"));
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toInt(), 2);
    // The model gives no value for EditRole, only for display.
    QVERIFY(!model.data(model.index(1, 1), Qt::EditRole).isValid());
    QCOMPARE(model.rowCount(model.index(0, 0)), 0); // a table: no children
}

QTEST_GUILESS_MAIN(TestTableView)
#include "tst_tableview.moc"
