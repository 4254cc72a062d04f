// LibreOffice opens the workbooks we write: both formats are converted to CSV in one
// headless run and every cell compared.
#include "editor/spreadsheets/workbook.h"
#include "tests/editor/spreadsheets/workbookfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

// The two phases share m_dir: initTestCase writes the four workbooks and converts all of them in
// one LibreOffice run, and everyCellArrives only reads the CSV files that run left behind, so each
// data row depends on initTestCase having got that far.
class TestLibreOfficeOpens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const workbook::Workbook book = exchangeWorkbook();
        // The expected rows pass through trimmed, the same step the parsed CSV takes in
        // everyCellArrives, so both sides reach the comparison in one form.
        m_expected = trimmed(rowsOf(book.sheet));
        workbook::writeWorkbook(book, m_dir.filePath(QStringLiteral("ours_xlsx.xlsx")));
        workbook::writeWorkbook(book, m_dir.filePath(QStringLiteral("ours_ods.ods")));
        // A sheet past the constant-memory threshold, so that the streamed form is checked too.
        workbook::Workbook large;
        // 400 rows of 260 cells make 104 000 cells. Each text carries its row and column number,
        // an ő, and the XML-special characters &, < and >, so a shifted cell, a lost accent or a
        // bad escape shows up as a mismatch.
        for (int r = 0; r < 400; ++r) {
            large.sheet.addRow();
            for (int c = 0; c < 260; ++c)
                large.sheet.addCell(QStringLiteral("ő%1/%2 &<>").arg(r).arg(c));
        }
        m_large = rowsOf(large.sheet);
        workbook::writeWorkbook(large, m_dir.filePath(QStringLiteral("large_xlsx.xlsx")));
        workbook::writeWorkbook(large, m_dir.filePath(QStringLiteral("large_ods.ods")));

        QElapsedTimer timer;
        timer.start();
        // The four base names all differ, so the CSV files written into csv/ cannot overwrite one
        // another. This is why the inputs are named ours_xlsx.xlsx and ours_ods.ods rather than
        // ours.xlsx and ours.ods, which would both give ours.csv.
        convertWithLibreOffice(m_dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                               {m_dir.filePath(QStringLiteral("ours_xlsx.xlsx")), m_dir.filePath(QStringLiteral("ours_ods.ods")),
                                m_dir.filePath(QStringLiteral("large_xlsx.xlsx")), m_dir.filePath(QStringLiteral("large_ods.ods"))},
                               m_dir.filePath(QStringLiteral("csv")));
        // The elapsed time is only logged; no limit is asserted.
        qInfo("LibreOffice converted 4 workbooks in %lld ms", timer.elapsed());
    }

    // There is one row per format for each sheet size. The large flag chooses which expected rows
    // the CSV is compared with.
    void everyCellArrives_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<bool>("large");
        QTest::newRow("xlsx") << QStringLiteral("ours_xlsx.csv") << false;
        QTest::newRow("ods") << QStringLiteral("ours_ods.csv") << false;
        QTest::newRow("xlsx, streamed") << QStringLiteral("large_xlsx.csv") << true;
        QTest::newRow("ods, large") << QStringLiteral("large_ods.csv") << true;
    }

    void everyCellArrives()
    {
        QFETCH(QString, csv);
        QFETCH(bool, large);
        const QByteArray bytes = readAll(m_dir.filePath(QStringLiteral("csv/") + csv));
        // A missing or empty output file fails here with a plain message instead of as a row-count
        // mismatch.
        QVERIFY2(!bytes.isEmpty(), "LibreOffice wrote no CSV");
        // CSV pads every row to the widest one.
        const Rows got = trimmed(parseCsv(bytes));
        const Rows &expected = large ? m_large : m_expected;
        // Sizes are compared first, then row by row, so a failure reports the first differing row
        // rather than the whole table.
        QCOMPARE(got.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(got[r], expected[r]);
    }

private:
    // The directory holds the inputs, the LibreOffice profile and the csv/ output, and it is
    // removed together with the test object.
    QTemporaryDir m_dir;
    Rows m_expected, m_large;
};

QTEST_GUILESS_MAIN(TestLibreOfficeOpens)
#include "tst_libreoffice_opens.moc"
