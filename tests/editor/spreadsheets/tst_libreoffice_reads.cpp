// We read what LibreOffice writes, as ODS and as XLSX: our own workbook saved in the other
// format and a typed document, each set converted by one headless LibreOffice run.
#include "editor/spreadsheets/workbook.h"
#include "tests/editor/spreadsheets/workbookfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

// initTestCase makes two conversion folders. Each slot then runs once per target format through
// formats(), reading from the folder named by that format.
class TestLibreOfficeReads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // typed.fods is written only once, at the top of the directory, and both runs convert it.
        writeAll(m_dir.filePath(QStringLiteral("typed.fods")), typedFods());
        // LibreOffice writes ods from our xlsx, and xlsx from our ods.
        for (const auto &[written, ours] : {std::pair{QStringLiteral("ods"), QStringLiteral("xlsx")},
                                            std::pair{QStringLiteral("xlsx"), QStringLiteral("ods")}}) {
            // Each target gets its own folder. Our workbook is written in the other format, so
            // LibreOffice really converts it. For example, with written "ods" the input
            // ods/ours.xlsx becomes ods/out/ours.ods.
            const QString folder = m_dir.filePath(written);
            QVERIFY(QDir().mkpath(folder));
            workbook::writeWorkbook(exchangeWorkbook(), folder + QStringLiteral("/ours.") + ours);
            // written serves both as the conversion target and, later, as the extension of the
            // file that is read back.
            convertWithLibreOffice(m_dir.filePath(QStringLiteral("profile")), written,
                                   {folder + QStringLiteral("/ours.") + ours, m_dir.filePath(QStringLiteral("typed.fods"))},
                                   folder + QStringLiteral("/out"));
        }
    }

    void ourWorkbookComesBack_data() { formats(); }
    void ourWorkbookComesBack()
    {
        QFETCH(QString, written);
        const workbook::Workbook book = workbook::readWorkbook(m_dir.filePath(written + QStringLiteral("/out/ours.") + written));
        // The sheet count, title and author must all survive LibreOffice's save, besides the
        // cells.
        QCOMPARE(book.sheetCount, 1);
        QCOMPARE(book.sheet.title, QStringLiteral("Fajok listája"));
        QCOMPARE(book.author, QStringLiteral("ZEPRA Ravarorud határozó keretrendszer"));
        // Only the expected rows are trimmed, so the rows readWorkbook returns must already equal
        // that trimmed form.
        const Rows expected = trimmed(rowsOf(exchangeWorkbook().sheet));
        const Rows got = rowsOf(book.sheet);
        QCOMPARE(got.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(got[r], expected[r]);
    }

    void typedCellsReadAsText_data() { formats(); }
    void typedCellsReadAsText()
    {
        QFETCH(QString, written);
        const workbook::Workbook book = workbook::readWorkbook(m_dir.filePath(written + QStringLiteral("/out/typed.") + written));
        // sheetCount counts both sheets of the typed document, while only book.sheet, titled
        // Típusok, is compared cell by cell.
        QCOMPARE(book.sheetCount, 2);
        QCOMPARE(book.sheet.title, QStringLiteral("Típusok"));
        QCOMPARE(book.author, QStringLiteral("Kovács Éva"));
        const Rows expected = typedExpected();
        const Rows got = rowsOf(book.sheet);
        QCOMPARE(got.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(got[r], expected[r]);
    }

private:
    // Both data functions call this, because QTest keeps a separate data table for each slot and
    // the columns must be added to each one.
    static void formats()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("ODS") << QStringLiteral("ods");
        QTest::newRow("XLSX") << QStringLiteral("xlsx");
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLibreOfficeReads)
#include "tst_libreoffice_reads.moc"
