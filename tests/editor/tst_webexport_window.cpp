// The web export from the main window: the tools dialog's button, the grid as the matrix page
// holds it (unsaved values included), the server list box in PU mode, the progress window
// and the cursor after the export, and the refusal while the grid is out of date.
#include "editor/exports/webexport.h"
#include "editor/matrix/matrixpage.h"
#include "editor/questions/questionpage.h"
#include "editor/shell/uTreeEdit.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/shell/utree_tools.h"
#include "tests/editor/editorfixture.h"
#include "tests/editor/matrixkey.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

using editor::TMainForm;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the progress window's showings.
class ShowCounter : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

class WindowFixture {
public:
    EditorFixture f;

    WindowFixture()
    {
        seedMatrixKey(f.db);
        putAttr(f.db, 2, 1, "+");
        putAttr(f.db, 5, 2, "-");
        QFile::copy(QCoreApplication::applicationDirPath() + "/empty.jpg", f.programFolder() + "empty.jpg");
    }

    TMainForm &open()
    {
        f.w = std::make_unique<TMainForm>(f.programFolder(), f.userDir.path(), nullptr, nullptr);
        f.w->DataModuleCreate();
        f.w->show();
        f.choose("Fák");
        f.w->PageControl1->setCurrentIndex(TMainForm::MatrixPageIndex);
        return *f.w;
    }

    // Runs the tools dialog and clicks its web export button.
    void clickWebExport()
    {
        editor::TPreferencesForm *tools = f.w->PreferencesForm;
        bool enabled = false;
        QTimer::singleShot(0, tools, [&] {
            enabled = tools->btn_expsql->isEnabled();
            QTest::mouseClick(tools->btn_expsql, Qt::LeftButton);
            tools->accept();
        });
        QTest::mouseClick(f.w->btnTools, Qt::LeftButton);
        QVERIFY(enabled);
    }
};

} // namespace

class TestWebExportWindow : public QObject {
    Q_OBJECT
private slots:
    void exportsTheGridAsShown();
    void refusedWhileTheGridIsOutOfDate();
    void failureRestoresTheWindow();
};

void TestWebExportWindow::exportsTheGridAsShown()
{
    WindowFixture x;
    TMainForm &w = x.open();
    QCOMPARE(w.PageControl1->currentIndex(), int(TMainForm::MatrixPageIndex));
    // Columns by Latin name: Acer (not exported), Fagus, Quercus. An unsaved value on
    // Quercus' "Kéreg" (row 6) goes out as shown.
    w.TabSheet2->applyEdits({{3, 6, "x"}});
    QVERIFY(w.context().matrixModified());
    w.dm().PU = true;
    w.TabSheet1->FajlistaMemo->setPlainText("7=Quercus robur\n9=Tilia cordata");

    ShowCounter shows;
    w.ProgressForm->installEventFilter(&shows);
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    dialogs.answerSaveFile(out.filePath("kulcs.sql"));
    dialogs.expectInformation();
    x.clickWebExport();
    QCOMPARE(dialogs.texts(), QStringList({"Válassza ki a mentendő file nevét!", "kesz"}));

    const QString head = "insert into taxon (kateg_id,taxon_id,latnev,hunnev,attrs,link,foto,leiras) values (<KATEG>,NULL,";
    QCOMPARE(QString::fromUtf8(readAll(out.filePath("kulcs.sql2")).mid(3)),
             head + "'Fagus sylvatica','bükk','?-?','',\"empty.jpg\",'');\r\n" + head +
                 "'Quercus robur','kocsányos tölgy','+?x','',\"empty.jpg\",'');\r\n");
    QCOMPARE(QString::fromUtf8(readAll(out.filePath("kulcs.sql")).mid(3)).section("\r\n", 0, 0),
             QString("insert into kateg (kateg_id,latnev,hunnev) values (<KATEG>,'Arbores','Fák')"));
    QVERIFY(readAll(out.filePath("kulcs.sql3")).contains("'Kéreg',NULL,6);"));
    QVERIFY(QFile::exists(out.filePath("ad/empty.jpg")));
    // PU mode: the list box keeps what matched no taxon.
    QCOMPARE(w.TabSheet1->FajlistaMemo->toPlainText(), QString("9=Tilia cordata"));
    QVERIFY(readAll(out.filePath("kulcs.sql2pu")).endsWith("delete from taxon where taxon_id=9;\r\n"));
    // The progress window came and went; the cursor is back; the unsaved values stay unsaved.
    QCOMPARE(shows.shown, 1);
    QVERIFY(!w.ProgressForm->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(w.context().matrixModified());
}

void TestWebExportWindow::refusedWhileTheGridIsOutOfDate()
{
    WindowFixture x;
    TMainForm &w = x.open();
    w.context().setReloadMatrixNeeded(true);
    ScriptedDialogs dialogs;
    dialogs.expectError();
    w.ExportToMysql();
    QCOMPARE(dialogs.texts(), QStringList({"Nincs betöltött aktuális határozó-táblázat!"}));
}

void TestWebExportWindow::failureRestoresTheWindow()
{
    WindowFixture x;
    TMainForm &w = x.open();
    QFile::remove(x.f.programFolder() + "empty.jpg");
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    dialogs.answerSaveFile(out.filePath("kulcs.sql"));
    dialogs.expectError();
    x.clickWebExport();
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(dialogs.texts()[1], "A helyettesítő kép (" + x.f.programFolder() + "empty.jpg) nem található vagy nem olvasható.");
    QVERIFY(!w.ProgressForm->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!QFile::exists(out.filePath("kulcs.sql")));
}

QTEST_MAIN(TestWebExportWindow)
#include "tst_webexport_window.moc"
