// The finder on a large synthetic key shaped like a published virus key (4000 answer
// options under 60 questions, one of them with 1500): the window shows before the key
// loads and the load's progress while it runs, nothing can be chosen meanwhile, and long
// names fit the group selector and the about box.

#include "finder/ukereso_about.h"
#include "finder/ukereso_main.h"
#include "identify/screen/identifyscreen.h"
#include "tests/finder/keyfiles.h"
#include "tests/support/scripted_dialogs.h"
#include "tools/synthkey.h"
#include "common/paths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using finder::TMainForm;

namespace {

constexpr int kTaxa = 120;
constexpr int kAnswers = 4000;
const QString kGroupName = QStringLiteral("Növénykórokozó vírusok határozója a gazdanövények és a tünetek alapján");
const QString kCreator = QStringLiteral("Dr. Példa Péter és a Növényvédelmi Kutatóintézet Virológiai Osztályának munkatársai");

const QString kDesc = QStringLiteral("Pálcika alakú, 300 nm hosszú részecskék; mozaikos tünetek.");

struct Seen {
    QString phase;
    int permille;
    bool visible, enabled, statusShown, busyCursor;
};

int phaseRank(const QString &text)
{
    const QStringList phases = {"Kérdések betöltése", "Magyarázatok és rajzok betöltése", "Fajok betöltése",
                                "Fényképek betöltése", "Mátrix betöltése"};
    for (int i = 0; i < phases.size(); ++i)
        if (text.startsWith(phases[i]))
            return i;
    return -1;
}

} // namespace

class BigKeyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_key;

    struct Setup {
        QTemporaryDir root;
        QString prog() const { return root.filePath(QStringLiteral("prog")) + u'/'; }
        QString user() const { return root.filePath(QStringLiteral("user")); }
    };
    std::unique_ptr<Setup> setup()
    {
        auto s = std::make_unique<Setup>();
        QDir().mkpath(s->prog());
        QDir().mkpath(s->user());
        if (!QFile::copy(m_key, s->prog() + QStringLiteral("virus.fdb")))
            qFatal("cannot set up the program folder");
        QFile::copy(paths::programFolder() + QStringLiteral("zepra_keres.qch"), s->prog() + QStringLiteral("zepra_keres.qch"));
        return s;
    }

private slots:
    void initTestCase()
    {
        fb::usePrivateRootBesideProgram();
        m_key = m_dir.filePath(QStringLiteral("virus.fdb"));
        keyfiles::KeyFile f(m_key);
        f.db.setForcedWrites(false);
        synth::makeKey(f.db, {kTaxa, kAnswers, 60, 1500});
        f.exec(QStringLiteral("update tax_group set taxgrp_name='%1', taxgrp_creator='%2'").arg(kGroupName, kCreator));
        f.exec(QStringLiteral("update taxonnames set taxname_desc='%1' where taxname_id=2").arg(kDesc));
    }

    void progressWhileTheKeyLoads()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user(), nullptr, TMainForm::StartLoad::AfterShowing);
        // Nothing is loaded before the window shows.
        QCOMPARE(w.loadedGroup(), 0);
        QCOMPARE(w.Screen->key().taxonCount(), 0);
        w.ProgressDelayMs = 0; // every report shows, however fast this machine loads

        std::vector<Seen> seen;
        bool closeTried = false;
        connect(&w, &TMainForm::loadProgressShown, this, [&](const QString &phase, int permille) {
            const QCursor *cursor = QApplication::overrideCursor();
            seen.push_back({phase, permille, w.isVisible(), w.centralWidget()->isEnabled(), w.statusBar()->isVisible(),
                            cursor && cursor->shape() == Qt::WaitCursor});
            // Closing the window mid-load is refused: the loader still reads through it.
            if (!closeTried && phaseRank(phase) == 4) {
                closeTried = true;
                QVERIFY(!w.close());
            }
            QCOMPARE(w.LoadPhaseLabel->text(), phase);
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.Screen->key().taxonCount() == kTaxa && !w.loading(), 120000);

        QVERIFY(!seen.empty());
        QVERIFY(closeTried);
        int lastRank = -1, lastMatrix = -1;
        bool between = false;
        for (const Seen &x : seen) {
            QVERIFY2(x.visible && !x.enabled && x.statusShown && x.busyCursor, qPrintable(x.phase));
            const int rank = phaseRank(x.phase);
            QVERIFY2(rank >= lastRank, qPrintable(x.phase));
            lastRank = rank;
            if (rank == 4) {
                QVERIFY(x.permille >= lastMatrix);
                lastMatrix = x.permille;
                between = between || (x.permille > 0 && x.permille < 1000);
            }
        }
        QCOMPARE(phaseRank(seen.front().phase), 0);
        // The matrix's expected rows come from the taxa and answer options read before it.
        const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
        const QString rows = hu.toString(kTaxa * kAnswers);
        QCOMPARE(seen.back().phase, QStringLiteral("Mátrix betöltése: %1 / %1 sor").arg(rows));
        QCOMPARE(seen.back().permille, 1000);
        QVERIFY2(between, "the bar moved through the matrix");

        // Loaded: the window is usable again and the status area is gone.
        QVERIFY(w.isVisible());
        QVERIFY(w.centralWidget()->isEnabled());
        QVERIFY(!w.statusBar()->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(w.loadedGroup(), 1);
        QCOMPARE(w.Screen->key().answerCount, kAnswers);
        // Descriptions load with the key, one per taxon in taxon order.
        QCOMPARE(w.Screen->key().DescList.size(), qsizetype(kTaxa));
        QCOMPARE(w.Screen->key().SpeciesList.value(1), QStringLiteral("Taxon synthetica 00002"));
        QCOMPARE(w.Screen->key().DescList.value(1), kDesc);
        QCOMPARE(w.Screen->key().DescList.value(0), QString());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("SpeciesCountLabel"))->text(), QString::number(kTaxa));
    }

    void shortLoadShowsNoProgress()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.ProgressDelayMs = 60 * 60 * 1000;
        int shown = 0;
        connect(&w, &TMainForm::loadProgressShown, this, [&] { ++shown; });
        // Loaded in the constructor, as before; a reload below the delay shows nothing.
        QCOMPARE(w.Screen->key().taxonCount(), kTaxa);
        w.OpenDatabase();
        QCOMPARE(shown, 0);
        QVERIFY(!w.statusBar()->isVisible());
        QVERIFY(w.centralWidget()->isEnabled());
    }

    void longNamesFit()
    {
        auto s = setup();
        ScriptedDialogs dialogs;
        TMainForm w(s->prog(), s->user());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The group selector: the whole name as its tooltip, a list as wide as the name.
        QCOMPARE(w.SelectedGroupCombo->currentText(), kGroupName);
        QVERIFY(w.SelectedGroupCombo->width() < w.SelectedGroupCombo->fontMetrics().horizontalAdvance(kGroupName));
        QCOMPARE(w.SelectedGroupCombo->toolTip(), kGroupName);
        QVERIFY(w.SelectedGroupCombo->view()->minimumWidth() >
                w.SelectedGroupCombo->view()->fontMetrics().horizontalAdvance(kGroupName));

        // The about box shows the beginning of a long creator's name.
        auto *creator = w.AboutBox->findChild<QLineEdit *>(QStringLiteral("e_creator"));
        QVERIFY(creator);
        QTimer::singleShot(0, &w, [&] {
            QCOMPARE(creator->text(), kCreator);
            QCOMPARE(creator->cursorPosition(), 0);
            QVERIFY(creator->fontMetrics().horizontalAdvance(kCreator) > creator->width());
            w.AboutBox->accept();
        });
        w.btnTestAboutClick();
    }
};

QTEST_MAIN(BigKeyTest)
#include "tst_bigkey.moc"
