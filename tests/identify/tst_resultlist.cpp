// The result list's model on its own, under Qt's model tester.
#include "identify/screen/resultlist.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Each private slot runs as one Qt Test case against a fresh model; nothing is shared between the
// cases.
class TestResultList : public QObject {
    Q_OBJECT
private slots:
    void rowsAreTheListedTaxaInOrder();
    void replacingTheRowsIsOneReset();
};

void TestResultList::rowsAreTheListedTaxaInOrder()
{
    identify::SpeciesListModel model;
    // The tester checks the model's consistency after every change and reports any breach as a
    // failure of the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The first list holds every name and the second picks rows by index in the given order, so
    // {2, 0} yields two rows: "Cornus mas" first, then "Acer campestre".
    model.setRows({"Acer campestre", "Betula pendula", "Cornus mas"}, {2, 0});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("Cornus mas"));
    // TaxonRole gives the taxon index behind a row, not the row number: row 1 holds taxon 0.
    QCOMPARE(model.data(model.index(1, 0), identify::SpeciesListModel::TaxonRole).toInt(), 0);
    QCOMPARE(model.taxonAt(1), 0);
    // Out-of-range rows on either side give -1: row 2 equals rowCount and row -1 is negative.
    QCOMPARE(model.taxonAt(2), -1);
    QCOMPARE(model.taxonAt(-1), -1);
    QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    QCOMPARE(model.rowCount(model.index(0, 0)), 0); // a list: no children
}

void TestResultList::replacingTheRowsIsOneReset()
{
    identify::SpeciesListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows({"A", "B", "C"}, {0, 1, 2});
    QList<int> before;
    // The row count is recorded at the moment each reset starts, which shows whether the old rows
    // are still visible then.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [&] { before << model.rowCount(); });
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows({"A", "B", "C"}, {1});
    model.clear();
    // One reset per call: setRows starts from the three earlier rows, and clear starts from the
    // one row that {1} left.
    QCOMPARE(before, QList<int>({3, 1}));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.taxa().empty());
}

QTEST_MAIN(TestResultList)
#include "tst_resultlist.moc"
