// We read what LibreOffice writes as XLSX: our own workbook saved as ods and a typed
// document, both converted by one headless LibreOffice run.
#include "editor/spreadsheets/workbook.h"
#include "tests/editor/spreadsheets/workbookfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

// One LibreOffice run converts ours.ods and typed.fods to XLSX in out/. Each slot then reads one
// result file.
class TestLibreOfficeXLSX : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Our workbook is written as ODS, so the XLSX that is read back comes from LibreOffice's
        // writer and not from ours.
        workbook::writeWorkbook(exchangeWorkbook(), m_dir.filePath(QStringLiteral("ours.ods")));
        writeAll(m_dir.filePath(QStringLiteral("typed.fods")), typedFods());
        // The outputs keep their base names, giving out/ours.xlsx and out/typed.xlsx.
        convertWithLibreOffice(m_dir.filePath(QStringLiteral("profile")), QStringLiteral("xlsx"),
                               {m_dir.filePath(QStringLiteral("ours.ods")), m_dir.filePath(QStringLiteral("typed.fods"))},
                               m_dir.filePath(QStringLiteral("out")));
    }

    void ourWorkbookComesBack()
    {
        const workbook::Workbook book = workbook::readWorkbook(m_dir.filePath(QStringLiteral("out/ours.xlsx")));
        QCOMPARE(book.sheetCount, 1);
        QCOMPARE(book.sheet.title, QStringLiteral("Fajok listája"));
        QCOMPARE(book.author, QStringLiteral("ZEPRA Ravarorud határozó keretrendszer"));
        // Only the expected side is trimmed, so the reader's own rows must already be in that
        // form.
        const Rows expected = trimmed(rowsOf(exchangeWorkbook().sheet));
        const Rows got = rowsOf(book.sheet);
        QCOMPARE(got.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(got[r], expected[r]);
    }

    void typedCellsReadAsText()
    {
        const workbook::Workbook book = workbook::readWorkbook(m_dir.filePath(QStringLiteral("out/typed.xlsx")));
        // Two sheets are counted, but only the cells of book.sheet are compared.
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
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLibreOfficeXLSX)
#include "tst_libreoffice_xlsx.moc"
