// The group copy into another key database: a new file, an existing file with a clashing
// name, targets of the wrong structure, the refusal of the open database itself, the rules of
// what is copied and how, and a failure in the middle that leaves the target as it was.
#include "common/gui/application.h"
#include "common/jpeg.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "editor/exports/groupcopy.h"
#include "editor/shell/utree_progressbar.h"
#include "editor/shell/utree_tools.h"
#include "tests/editor/editorfixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>

#include <map>
#include <set>

namespace {

// Tests the export of one key group into another key database file. seedSource fills a scratch
// source with edge cases: moved questions, stray parents, foreign cells and photos, NULL orders
// and empty pictures. Editor opens a data module on that source. Each test scripts the dialog
// answers first, then runs the copy with a RecordingProgress, and only afterwards opens the target
// through Target to query or dump it. Comparing the recorded dialog texts and progress calls with
// the rows that arrived shows both which path the copy took and what it wrote.
const QString kTitle = "Válassza ki a mentendő file-t!";
const QString kDone = "Kész!";
const QString kSameFile = "Nem választható az eredeti adatbázis célnak is!";
const QString kCreateFailed = "Hiba a file létrehozása során!";
// The message carries an open parenthesis; the tests expect the engine's reason after it and a
// closing ")".
const QString kCannotOpen = "Nem nyitható meg a kijelölt file vagy rossz formátumú! (";
const QString kNameTaken = "Ilyen nevű csoport már van a céladatbázisban! Mégis átmásolja? "
                           "(Ekkor az újonnan másolt csoport neve mögé egy szám kerül)";

// Records what the copy reports; a test may act at a given position.
class RecordingProgress : public exports::CopyProgress {
public:
    // One entry per begin call, so a copy that never started its progress leaves this empty, which
    // several tests check.
    std::vector<int> maxima;
    std::vector<int> positions;
    int alives = 0;
    int ends = 0;
    // Called after the position is recorded, synchronously inside the copy, so a test can act on
    // the target while the copy's transaction is still open.
    std::function<void(int)> atPosition;

    void begin(int maximum) override { maxima.push_back(maximum); }
    void moveTo(int position) override
    {
        positions.push_back(position);
        if (atPosition)
            atPosition(position);
    }
    // Counted only; noLimitOnQuestionsOrTaxa sets a lower bound on this count.
    void alive() override { ++alives; }
    void end() override { ++ends; }
};

// Keeps the whole save-file question, not only its title.
class Dialogs : public ScriptedDialogs {
public:
    FileQuestion lastSave;
    // Records the question before handing it on, so the scripted answer is still what the copy
    // receives.
    QString saveFile(const FileQuestion &q) override
    {
        lastSave = q;
        return ScriptedDialogs::saveFile(q);
    }
};

// A small 24 by 16 JPEG in one colour; the tests call it again to build the expected bytes, so
// they rely on one colour always encoding to the same bytes.
QByteArray picture(const QColor &colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    return pictures::encodeJpeg(image, 75);
}

// The source: group 1 "Fák" to copy, group 2 "Másik" whose rows group 1's rows point at now
// and then. Ids are chosen: question 5 and 4 have smaller ids than their parents (moved),
// question 14's parent is not in the group, question 11's parent is NULL.
void seedSource(TestDb &db)
{
    // Group 1 carries version and comment values so the test can check that those two fields do
    // not travel.
    db.exec("insert into tax_group (taxgrp_id,taxgrp_name,taxgrp_lat,taxgrp_desc,taxgrp_creator,taxgrp_verzio,taxgrp_comment) "
            "values (1,'Fák','Arbores','Hazai fák levél alapján.','Kiss Anna','1.2','belső megjegyzés')");
    db.exec("insert into tax_group (taxgrp_id,taxgrp_name) values (2,'Másik')");
    // Generators are set to the highest seeded id after each batch of fixed-id inserts, so rows
    // inserted later without an id get fresh ids.
    db.exec("set generator gen_taxgrp_id to 2");
    // Columns are q_id, q_parentid, q_taxgrp_id, q_leafnode, q_question, q_hint, q_order,
    // q_tmporder, export; a parent of 0 marks a root, and some rows carry export 'F' or NULL
    // orders on purpose.
    const char *questions[] = {
        "(10,0,1,'F','Levél','A levél alakja',0,1,'F')",
        "(11,NULL,1,'F','Kéreg',NULL,NULL,4,'T')",
        "(5,10,1,'T','Szórt',NULL,0,2,'T')",
        "(12,10,1,'T','Átellenes','Két levél egy csomóban',1,3,'T')",
        "(13,11,1,'F','Felület',NULL,0,5,'T')",
        "(4,13,1,'T','Sima',NULL,0,6,'F')",
        "(14,999,1,'T','Árva',NULL,NULL,NULL,'T')",
        "(20,0,2,'T','Más kérdés',NULL,0,1,'T')",
    };
    for (const char *row : questions)
        db.exec(QString("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_order,q_tmporder,export) values ") +
                row);
    db.exec("set generator gen_question_id to 20");
    {
        // Pictures are bound as blob parameters, so these rows go through a query of their own on
        // the read-write transaction, committed before the next exec.
        db.rw.start();
        fb::Query q(db.db, db.rw);
        q.setSql("update questions set q_hintpic=:pic where q_id=:id");
        q.setBlob("pic", picture(Qt::darkGreen));
        q.setInteger("id", 10);
        q.execute();
        q.setBlob("pic", QByteArray()); // an empty picture counts as none
        q.setInteger("id", 12);
        q.execute();
        db.rw.commit();
    }
    // Taxon 100 is marked not for export and has every text field filled, so both the export flag
    // and the field copy can be checked.
    db.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_link,taxname_taxgrp,taxname_desc,export) "
            "values (100,'Quercus robur','kocsányos tölgy','https://example.org/q','1','Lombhullató fa.','F')");
    db.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_taxgrp) values (101,'Fagus sylvatica','bükk',1)");
    db.exec("insert into taxonnames (taxname_id,taxname_lat,taxname_taxgrp) values (200,'Corylus avellana',2)");
    db.exec("set generator gen_taxname_id to 200");
    {
        db.rw.start();
        fb::Query q(db.db, db.rw);
        q.setSql("insert into photos (photo_id,photo_taxgrp_id,photo_taxname_id,photo_photo,photo_order) values (:id,:grp,:taxon,:pic,:ord)");
        struct Photo {
            int id, group, taxon;
            QColor colour;
            int order; // -1: NULL
        };
        // Photos 50 to 53 belong to group 1, and photo 53 points at taxon 200 of group 2; photo 54
        // belongs to group 2 and must not be copied.
        for (const Photo &p : {Photo{50, 1, 100, Qt::red, 3}, Photo{51, 1, 100, Qt::blue, -1}, Photo{52, 1, 101, Qt::yellow, 1},
                               Photo{53, 1, 200, Qt::gray, 2}, Photo{54, 2, 200, Qt::black, 1}}) {
            q.setInteger("id", p.id);
            q.setInteger("grp", p.group);
            q.setInteger("taxon", p.taxon);
            q.setBlob("pic", picture(p.colour));
            if (p.order < 0)
                q.setNull("ord", fb::ParamType::Integer);
            else
                q.setInteger("ord", p.order);
            q.execute();
        }
        db.rw.commit();
    }
    db.exec("set generator gen_photo_id to 54");
    const char *cells[] = {
        "(1,5,100,'+')", "(1,5,101,' - ')", "(1,12,100,'?')", "(1,4,101,'a')",
        "(1,20,100,'+')",  // question of another group: left out
        "(1,12,200,'*')",  // taxon of another group: copied with taxon 0
        "(1,14,101,'-')",  // the question whose parent is not in the group is in the group
        "(2,20,200,'+')",
    };
    for (const char *row : cells)
        db.exec(QString("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values ") + row);
}

// Reads a target file after the copy closed it.
class Target {
public:
    fb::Database db;
    fb::Transaction ro;

    // ro is declared after db, so it is built only once db exists; swapping the two members would
    // hand ro an unconstructed database.
    explicit Target(const QString &path) : ro(db, readOnlyTransactionParams())
    {
        db.params = standardConnectionParams();
        db.databaseName = path;
        db.open();
        ro.start();
    }
    std::vector<std::vector<QVariant>> rows(const QString &sql)
    {
        fb::Query q(db, ro);
        q.setSql(sql);
        return q.fetchAll();
    }
    QString scalar(const QString &sql)
    {
        const auto r = rows(sql);
        // No row, or a row with no column, gives an empty string, so a check against "0" fails
        // instead of crashing.
        return r.empty() || r[0].empty() ? QString() : r[0][0].toString();
    }
    // Every row of every table, as text: a target that is "as it was" reads the same.
    QStringList dump()
    {
        QStringList out;
        for (const char *sql : {"select * from tax_group order by 1", "select * from questions order by 1",
                                "select * from taxonnames order by 1", "select * from photos order by 1",
                                "select * from attrs order by 1"}) {
            std::vector<std::vector<QVariant>> all;
            try {
                all = rows(sql);
            } catch (const fb::Error &e) {
                // The engine's error text takes the place of the missing table's rows, so a
                // dropped table still yields a stable dump to compare.
                out << e.text(); // a table the target lacks
                continue;
            }
            for (const auto &row : all) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (v.isNull() ? QString("NULL") : v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex() : v.toString());
                out << cells.join('|');
            }
        }
        return out;
    }
};

// A key database file made by the creation script, outside any TestDb.
void createKey(const QString &path, const QStringList &afterwards = {})
{
    fb::Database db;
    db.params = standardConnectionParams();
    fb::Transaction tra(db, readWriteTransactionParams());
    // The later statements run in the same transaction as the creation script, before the database
    // is closed.
    schema::createKeyDatabase(db, tra, path);
    for (const QString &sql : afterwards)
        fb::runScript(tra, sql);
    db.close();
}

// A data module on the source, as the editor has it.
struct Editor {
    TestDb source;
    TDM dm;
    QTemporaryDir out;

    // The source is seeded before the data module opens it, so the editor sees the full data set.
    Editor()
    {
        seedSource(source);
        dm.DB_Zuderirav.databaseName = source.path();
        dm.DataModuleCreate(QString(), QString());
    }
    QString target(const QString &name = "masolat.fdb") const { return out.filePath(name); }
    // group and name default to the seeded group 1; an empty creator is handed to the export
    // unchanged.
    void copy(exports::CopyProgress &progress, qint64 group = 1, const QString &name = "Fák",
              const exports::DatabaseCreator &create = {})
    {
        exports::ExportToNewDB(dm, group, name, dialogs(), progress, create);
    }
};

// The copied tree as "question <- parent" (parent "-" for a root, "?" for -1), ids apart.
QStringList treeOf(Target &t, qint64 group)
{
    // Names are looked up by id, so the tree reads the same whatever ids the copy handed out.
    std::map<qint64, QString> text;
    const auto rows = t.rows(QString("select q_id,q_parentid,q_question from questions where q_taxgrp_id=%1 order by q_id").arg(group));
    for (const auto &r : rows)
        text[r[0].toLongLong()] = r[2].toString();
    QStringList out;
    for (const auto &r : rows) {
        // A NULL parent becomes -2, which matches no question and prints "!", the same as a parent
        // outside the group.
        const qint64 parent = r[1].isNull() ? -2 : r[1].toLongLong();
        out << r[2].toString() + " <- " + (parent == 0 ? QString("-") : parent == -1 ? QString("?") : text.count(parent) ? text[parent] : "!");
    }
    // Sorting removes any dependence on the row order within the group.
    out.sort();
    return out;
}

} // namespace

// Each slot builds its own Editor or fixture and temporary folder, so the tests share no database
// state.
class TestGroupCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesIntoANewFile();
    void keepsTheRulesOfWhatIsCopied();
    void nameTakenAsksFirst_data();
    void nameTakenAsksFirst();
    void twoCopiesIntoOneFile();
    void refusesTheOpenDatabase_data();
    void refusesTheOpenDatabase();
    void cancelledSaveDialogDoesNothing();
    void checksTheTargetStructure_data();
    void checksTheTargetStructure();
    void failedCreationLeavesNoFile_data();
    void failedCreationLeavesNoFile();
    void failureInTheMiddleIsRolledBack();
    void anotherWriterDoesNotShiftIds();
    void noLimitOnQuestionsOrTaxa();
    void toolsDialogRunsTheCopy();
};

void TestGroupCopy::copiesIntoANewFile()
{
    Editor e;
    Dialogs d;
    d.answerSaveFile(e.target());
    d.expectInformation();
    RecordingProgress progress;
    e.copy(progress);
    // Only the file question and the closing information appear: a new file raises neither the
    // name question nor an error.
    QCOMPARE(d.texts(), QStringList({kTitle, kDone}));
    QCOMPARE(d.lastSave.filter, QString("Adatbázis-file-ok (*.fdb)"));
    QCOMPARE(d.lastSave.defaultExtension, QString("fdb"));
    // The copy closes its connection to the target itself; a file left open would block the Target
    // opened below.
    QVERIFY(!e.dm.NewDB.isOpen());

    // Four photos: three fixed steps of 5 on a scale of 15, shown once and hidden once.
    QCOMPARE(progress.maxima, std::vector<int>({15}));
    QCOMPARE(progress.positions, std::vector<int>({5, 10, 15}));
    QCOMPARE(progress.ends, 1);

    Target t(e.target());
    // The file has the creation script's structure and the copy as its only group.
    QCOMPARE(exports::structureOf(t.db, t.ro), exports::structureOf(e.source.db, e.source.ro));
    // The five user triggers come from the creation script, so their count shows that the file was
    // made by that script.
    QCOMPARE(t.scalar("select count(*) from rdb$triggers where rdb$system_flag=0"), QString("5"));
    const auto groups = t.rows("select taxgrp_id,taxgrp_name,taxgrp_lat,taxgrp_desc,taxgrp_creator from tax_group");
    QCOMPARE(groups.size(), size_t(1));
    const QString g = groups[0][0].toString();
    QCOMPARE(groups[0][1].toString(), QString("Fák"));
    QCOMPARE(groups[0][2].toString(), QString("Arbores"));
    QCOMPARE(groups[0][3].toString(), QString("Hazai fák levél alapján."));
    QCOMPARE(groups[0][4].toString(), QString("Kiss Anna"));

    // The tree, with the order fields, renumbered.
    QCOMPARE(treeOf(t, g.toLongLong()), QStringList({"Felület <- Kéreg", "Kéreg <- -", "Levél <- -", "Sima <- Felület",
                                                     "Szórt <- Levél", "Árva <- ?", "Átellenes <- Levél"}));
    // Only the copied group lives in the new file: group 2's question 20 must not follow.
    QCOMPARE(t.scalar("select count(*) from questions where q_taxgrp_id<>" + g), QString("0"));
    // NULL orders arrive as 0, as Árva and Kéreg show, while the q_tmporder values 1 to 6 keep
    // their seeded order.
    const auto orders = t.rows("select q_question,q_leafnode,q_hint,q_order,q_tmporder from questions order by q_tmporder, q_id");
    QStringList got;
    for (const auto &r : orders)
        got << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()}.join('|');
    QCOMPARE(got, QStringList({"Árva|T||0|0", "Levél|F|A levél alakja|0|1", "Szórt|T||0|2", "Átellenes|T|Két levél egy csomóban|1|3",
                               "Kéreg|F||0|4", "Felület|F||0|5", "Sima|T||0|6"}));
    // Every matrix cell points at the renumbered question and taxon.
    const auto cells = t.rows("select q.q_question, t.taxname_lat, a.a_ertek from attrs a "
                              "join questions q on q.q_id=a.a_kerdes_id join taxonnames t on t.taxname_id=a.a_taxon_id "
                              "where a.a_taxgrp_id=" + g + " and q.q_taxgrp_id=" + g + " and t.taxname_taxgrp=" + g);
    // A set ignores the row order; the cell with taxon 0 drops out of the join with taxonnames, so
    // five of the six copied cells appear.
    QSet<QString> pairs;
    for (const auto &r : cells)
        pairs << r[0].toString() + "/" + r[1].toString() + "/" + r[2].toString().trimmed();
    QCOMPARE(pairs, QSet<QString>({"Szórt/Quercus robur/+", "Szórt/Fagus sylvatica/-", "Átellenes/Quercus robur/?",
                                   "Sima/Fagus sylvatica/a", "Árva/Fagus sylvatica/-"}));
}

void TestGroupCopy::keepsTheRulesOfWhatIsCopied()
{
    Editor e;
    Dialogs d;
    d.answerSaveFile(e.target());
    d.expectInformation();
    RecordingProgress progress;
    e.copy(progress);
    Target t(e.target());
    const QString g = t.scalar("select taxgrp_id from tax_group");

    struct Rule {
        const char *what;
        QString sql;
        QString expected;
    };
    // Each rule pairs a query with its expected text, and a failure prints the rule together with
    // the value actually found.
    const Rule rules[] = {
        {"version and comment are not copied", "select coalesce(taxgrp_verzio,'NULL')||coalesce(taxgrp_comment,'NULL') from tax_group", "NULLNULL"},
        {"questions marked not for export arrive marked", "select count(*) from questions where export<>'T'", "0"},
        {"taxa marked not for export arrive marked", "select count(*) from taxonnames where export<>'T'", "0"},
        {"a root question with NULL parent gets 0", "select q_parentid from questions where q_question='Kéreg'", "0"},
        {"a parent outside the group gives -1", "select q_parentid from questions where q_question='Árva'", "-1"},
        {"a question without hint picture gets an empty one", "select count(*) from questions where q_hintpic is null", "0"},
        {"matrix values arrive trimmed", "select '['||a_ertek||']' from attrs a join taxonnames t on t.taxname_id=a.a_taxon_id "
                                         "join questions q on q.q_id=a.a_kerdes_id where q.q_question='Szórt' and t.taxname_lat='Fagus sylvatica'",
         "[-    ]"},
        {"a cell of a question outside the group is left out", "select count(*) from attrs", "6"},
        {"a cell of a taxon outside the group gets taxon 0", "select a_taxon_id||a_ertek from attrs a join questions q on q.q_id=a.a_kerdes_id "
                                                             "where q.q_question='Átellenes' and a.a_ertek starting with '*'",
         "0*    "},
        {"a photo of a taxon outside the group gets taxon 0", "select count(*) from photos where photo_taxname_id=0", "1"},
        {"photo order NULL becomes 0", "select list(photo_order, ',') from (select photo_order from photos order by photo_id)", "3,0,1,2"},
        {"the taxon's first photo stays its first", "select photo_order from photos where photo_id=(select min(photo_id) from photos p "
                                                    "join taxonnames t on t.taxname_id=p.photo_taxname_id where t.taxname_lat='Quercus robur')",
         "3"},
        {"every row carries the new group", "select (select count(*) from questions where q_taxgrp_id=" + g + ")||'/'||"
                                            "(select count(*) from taxonnames where taxname_taxgrp=" + g + ")||'/'||"
                                            "(select count(*) from photos where photo_taxgrp_id=" + g + ")||'/'||"
                                            "(select count(*) from attrs where a_taxgrp_id=" + g + ") from rdb$database",
         "7/2/4/6"},
    };
    // Seven cells are seeded in group 1; the one on question 20 is left out, giving 6. Photos keep
    // orders 3, NULL, 1 and 2 in id order, so NULL becomes 0 and the list reads "3,0,1,2".
    for (const Rule &r : rules)
        QVERIFY2(t.scalar(r.sql) == r.expected, qPrintable(QString("%1: %2").arg(r.what, t.scalar(r.sql))));

    // The hint picture and the photos arrive byte for byte.
    QCOMPARE(t.rows("select q_hintpic from questions where q_question='Levél'")[0][0].toByteArray(), picture(Qt::darkGreen));
    // Question 12 had an empty picture, which must arrive as empty bytes and not as NULL.
    QCOMPARE(t.rows("select q_hintpic from questions where q_question='Átellenes'")[0][0].toByteArray(), QByteArray());
    const auto photos = t.rows("select photo_photo from photos order by photo_id");
    QCOMPARE(photos.size(), size_t(4));
    // The second photo by id is photo 51, the blue one whose order was NULL.
    QCOMPARE(photos[1][0].toByteArray(), picture(Qt::blue));
    const auto taxon = t.rows("select taxname_hun,taxname_link,taxname_desc from taxonnames where taxname_lat='Quercus robur'");
    QCOMPARE(taxon[0][0].toString(), QString("kocsányos tölgy"));
    QCOMPARE(taxon[0][1].toString(), QString("https://example.org/q"));
    QCOMPARE(taxon[0][2].toString(), QString("Lombhullató fa."));
}

void TestGroupCopy::nameTakenAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    // The target already holds groups 3 and 7, so the suffix is 7 and the copy is named "Fák7".
    QTest::newRow("yes: name followed by the highest group id") << true;
    QTest::newRow("no: nothing written") << false;
}

void TestGroupCopy::nameTakenAsksFirst()
{
    QFETCH(bool, yes);
    Editor e;
    const QString path = e.target();
    // The target already has a group with the copied name, so the copy has to ask before writing
    // anything.
    createKey(path, {"insert into tax_group (taxgrp_id,taxgrp_name) values (3,'Fák');",
                     "insert into tax_group (taxgrp_id,taxgrp_name) values (7,'Cserjék');",
                     "set generator gen_taxgrp_id to 7;"});
    // The target is dumped before the copy, so the refused case can prove that nothing at all
    // changed.
    const QStringList before = Target(path).dump();
    Dialogs d;
    d.answerSaveFile(path);
    if (yes) {
        d.answerYes();
        d.expectInformation();
    } else {
        d.answerNo();
    }
    RecordingProgress progress;
    e.copy(progress);
    QVERIFY(!e.dm.NewDB.isOpen());
    Target t(path);
    if (yes) {
        QCOMPARE(d.texts(), QStringList({kTitle, kNameTaken, kDone}));
        // Ordered by id: the existing "Fák" (3), "Cserjék" (7), then the copy, whose id comes
        // after 7.
        QCOMPARE(t.scalar("select list(taxgrp_name, ',') from (select taxgrp_name from tax_group order by taxgrp_id)"),
                 QString("Fák,Cserjék,Fák7"));
        QCOMPARE(t.scalar("select count(*) from attrs a join tax_group g on g.taxgrp_id=a.a_taxgrp_id where g.taxgrp_name='Fák7'"),
                 QString("6"));
    } else {
        QCOMPARE(d.texts(), QStringList({kTitle, kNameTaken}));
        // Refusing happens before the progress begins, so no begin call is recorded.
        QVERIFY(progress.maxima.empty());
        QCOMPARE(t.dump(), before);
    }
}

void TestGroupCopy::twoCopiesIntoOneFile()
{
    Editor e;
    RecordingProgress progress;
    {
        Dialogs d;
        d.answerSaveFile(e.target());
        d.expectInformation();
        e.copy(progress);
    }
    {
        Dialogs d;
        d.answerSaveFile(e.target());
        d.answerYes();
        d.expectInformation();
        e.copy(progress);
        QCOMPARE(d.texts(), QStringList({kTitle, kNameTaken, kDone}));
    }
    Target t(e.target());
    // The first copy gets id 1; the second finds the name taken and the highest id 1, so it
    // becomes "Fák1" with id 2.
    QCOMPARE(t.scalar("select list(taxgrp_id||':'||taxgrp_name, ',') from (select * from tax_group order by taxgrp_id)"),
             QString("1:Fák,2:Fák1"));
    // Both trees whole, each within its own group, and no id twice.
    QCOMPARE(treeOf(t, 2), treeOf(t, 1));
    // count(*) minus count(distinct key) is 0 only if no id was handed out twice across the two
    // copies.
    for (const char *table : {"questions", "taxonnames", "photos", "attrs"}) {
        const QString key = QString(table) == "questions" ? "q_id" : QString(table) == "taxonnames" ? "taxname_id"
                                                          : QString(table) == "photos"    ? "photo_id" : "attr_id";
        QCOMPARE(t.scalar(QString("select count(*)-count(distinct %1) from %2").arg(key, table)), QString("0"));
    }
    // These joins check that each cell's question and taxon, and each question's parent, stay
    // inside the copy they belong to.
    QCOMPARE(t.scalar("select count(*) from attrs a join questions q on q.q_id=a.a_kerdes_id where q.q_taxgrp_id<>a.a_taxgrp_id"),
             QString("0"));
    QCOMPARE(t.scalar("select count(*) from attrs a join taxonnames x on x.taxname_id=a.a_taxon_id where x.taxname_taxgrp<>a.a_taxgrp_id"),
             QString("0"));
    QCOMPARE(t.scalar("select count(*) from questions c join questions p on p.q_id=c.q_parentid where p.q_taxgrp_id<>c.q_taxgrp_id"),
             QString("0"));
    // The second copy brings its own 6 cells into group 2.
    QCOMPARE(t.scalar("select count(*) from attrs where a_taxgrp_id=2"), QString("6"));
}

void TestGroupCopy::refusesTheOpenDatabase_data()
{
    QTest::addColumn<QString>("how");
    // Every row names the open source file in a different way; each must be recognised as the same
    // file.
    QTest::newRow("the same path") << "same";
    QTest::newRow("a relative path") << "relative";
    QTest::newRow("a path through ..") << "dotdot";
    QTest::newRow("a symbolic link") << "symlink";
    QTest::newRow("a hard link") << "hardlink";
}

void TestGroupCopy::refusesTheOpenDatabase()
{
    QFETCH(QString, how);
    Editor e;
    const QString open = e.source.path();
    const QFileInfo info(open);
    QString chosen = open;
    const QString oldCwd = QDir::currentPath();
    if (how == "relative") {
        // The working folder changes so that "./name" resolves to the source; it is restored right
        // after the copy, before any check can return early.
        QDir::setCurrent(info.absolutePath());
        chosen = "./" + info.fileName();
    } else if (how == "dotdot") {
        // Goes into the parent folder and back down into the source's folder, so the text differs
        // but the file is the same.
        chosen = info.absolutePath() + "/../" + info.dir().dirName() + "/" + info.fileName();
    } else if (how == "symlink") {
        chosen = e.target("link.fdb");
        QVERIFY(QFile::link(open, chosen));
    } else if (how == "hardlink") {
        chosen = e.target("hard.fdb");
        // POSIX link returns 0 on success; a hard link has no path of its own pointing back at the
        // source.
        QCOMPARE(::link(QFile::encodeName(open).constData(), QFile::encodeName(chosen).constData()), 0);
    }
    const QStringList before = Target(open).dump();
    Dialogs d;
    d.answerSaveFile(chosen);
    // Refusal is reported as an error after the file question, and the source dump must stay the
    // same.
    d.expectError();
    RecordingProgress progress;
    e.copy(progress);
    QDir::setCurrent(oldCwd);
    QCOMPARE(d.texts(), QStringList({kTitle, kSameFile}));
    QVERIFY(!e.dm.NewDB.isOpen());
    QVERIFY(progress.maxima.empty());
    QCOMPARE(Target(open).dump(), before);
}

void TestGroupCopy::cancelledSaveDialogDoesNothing()
{
    Editor e;
    Dialogs d;
    // An empty path stands for a cancelled dialog: no further question, no progress, and no file
    // in the output folder.
    d.answerSaveFile(QString());
    RecordingProgress progress;
    e.copy(progress);
    QCOMPARE(d.texts(), QStringList({kTitle}));
    QVERIFY(progress.maxima.empty());
    QVERIFY(QDir(e.out.path()).isEmpty());
}

void TestGroupCopy::checksTheTargetStructure_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("accepted");
    // Each row alters a freshly created key file; accepted tells whether the copy may still write
    // into it.
    QTest::newRow("a missing column") << QStringList{"alter table attrs drop a_ertek;"} << false;
    QTest::newRow("a missing table") << QStringList{"drop table tax_group;"} << false;
    QTest::newRow("a column whose name differs in case")
        << QStringList{"alter table photos alter photo_order to \"Photo_order\";"} << false;
    // a_megjegyzes sorts among the existing attrs columns and is refused, while taxgrp_zz and
    // zz_notes sort after every existing name and are accepted.
    QTest::newRow("an extra column sorting inside") << QStringList{"alter table attrs add a_megjegyzes varchar(10);"} << false;
    QTest::newRow("an extra column sorting after all") << QStringList{"alter table tax_group add taxgrp_zz integer;"} << true;
    QTest::newRow("an extra table sorting after all") << QStringList{"create table zz_notes (note varchar(20));"} << true;
}

void TestGroupCopy::checksTheTargetStructure()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, accepted);
    Editor e;
    const QString path = e.target();
    // A group already in the file lets the dump show whether a refused copy left existing rows
    // alone.
    createKey(path, QStringList{"insert into tax_group (taxgrp_name) values ('Régi');"});
    {
        fb::Database db;
        db.params = standardConnectionParams();
        db.databaseName = path;
        db.open();
        fb::Transaction tra(db, readWriteTransactionParams());
        for (const QString &sql : changes)
            fb::runScript(tra, sql);
    }
    const QStringList before = Target(path).dump();
    Dialogs d;
    d.answerSaveFile(path);
    if (accepted)
        d.expectInformation();
    else
        d.expectError();
    RecordingProgress progress;
    e.copy(progress);
    QVERIFY(!e.dm.NewDB.isOpen());
    QVERIFY(QFile::exists(path)); // a file the copy did not make is never deleted
    if (accepted) {
        QCOMPARE(d.texts(), QStringList({kTitle, kDone}));
        QCOMPARE(Target(path).scalar("select count(*) from attrs"), QString("6"));
    } else {
        // A refused structure gives "Operation aborted" as the reason inside the parentheses.
        QCOMPARE(d.texts(), QStringList({kTitle, kCannotOpen + "Operation aborted)"}));
        QCOMPARE(Target(path).dump(), before);
    }
}

void TestGroupCopy::failedCreationLeavesNoFile_data()
{
    QTest::addColumn<QString>("how");
    // In each row the copy fails before it can write the group, and a file it created itself must
    // be gone afterwards.
    QTest::newRow("the folder does not exist") << "nofolder";
    QTest::newRow("the script fails half-way") << "script";
    QTest::newRow("the new file fails the check") << "structure";
    QTest::newRow("not a database") << "text";
}

void TestGroupCopy::failedCreationLeavesNoFile()
{
    QFETCH(QString, how);
    Editor e;
    QString path = e.target();
    exports::DatabaseCreator create;
    if (how == "nofolder") {
        path = e.target("nincs/ilyen/masolat.fdb");
    } else if (how == "script") {
        // The creator makes the file and part of the schema, then throws, to stand for a creation
        // that stops half-way.
        create = [](fb::Database &db, fb::Transaction &tra, const QString &file) {
            db.create(file, "sysdba", "quillbend", schema::kPageSize, schema::kCharset);
            fb::runScript(tra, "CREATE GENERATOR GEN_ATTR_ID; CREATE TABLE ATTRS (ATTR_ID INTEGER NOT NULL);");
            throw fb::Error("a lemez megtelt");
        };
    } else if (how == "structure") {
        // The creation itself succeeds, but the new file then fails the structure check.
        create = [](fb::Database &db, fb::Transaction &tra, const QString &file) {
            schema::createKeyDatabase(db, tra, file);
            fb::runScript(tra, "alter table questions drop q_hint;");
        };
    } else {
        // A plain text file exists before the copy, so the copy did not make it and must not
        // delete it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Ez nem adatbázis, csak egy szöveg.\n");
    }
    Dialogs d;
    d.answerSaveFile(path);
    // A failed creation gives two errors, creation failed and then cannot open; the other two
    // cases give only the second, hence the extra expectation.
    if (how == "nofolder" || how == "script")
        d.expectError();
    d.expectError();
    RecordingProgress progress;
    e.copy(progress, 1, "Fák", create);
    QVERIFY(!e.dm.NewDB.isOpen());
    QVERIFY(progress.maxima.empty());
    const QStringList texts = d.texts();
    if (how == "nofolder" || how == "script") {
        // File question, creation error and open error: three texts in all.
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[1], kCreateFailed);
    }
    QVERIFY2(texts.last().startsWith(kCannotOpen) && texts.last().endsWith(")"), qPrintable(texts.last()));
    if (how == "structure")
        QCOMPARE(texts.last(), kCannotOpen + "Operation aborted)");
    else
        QVERIFY2(texts.last().size() > kCannotOpen.size() + 1, "the engine's reason is part of the message");
    // The copy deletes only what it made itself.
    QCOMPARE(QFile::exists(path), how == "text");
}

void TestGroupCopy::failureInTheMiddleIsRolledBack()
{
    Editor e;
    const QString path = e.target();
    // The target refuses the fourth matrix cell, long after the group, its tree, taxa and
    // photos went in.
    createKey(path, {"insert into tax_group (taxgrp_name) values ('Régi');",
                     "insert into taxonnames (taxname_lat,taxname_taxgrp) values ('Régi taxon',1);",
                     "insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,0,1,'+');",
                     "create exception e_elutasitva 'A cella elutasitva';",
                     "create generator gen_cells;",
                     "SET TERM ^ ;\ncreate trigger tr_refuse for attrs before insert as begin "
                     "if (gen_id(gen_cells, 1) = 4) then exception e_elutasitva; end^\nSET TERM ; ^"});
    const QStringList before = Target(path).dump();
    Dialogs d;
    d.answerSaveFile(path);
    d.expectError();
    RecordingProgress progress;
    e.copy(progress);
    // Only the file question and the one error appear, with no closing information.
    QCOMPARE(d.texts().size(), 2);
    QVERIFY2(d.lastText().startsWith("Hiba! ") && d.lastText().contains("A cella elutasitva"), qPrintable(d.lastText()));
    // Positions 5 and 10 were reached but not 15, and end still runs once, so the progress closes
    // on failure too.
    QCOMPARE(progress.positions, std::vector<int>({5, 10})); // it got as far as the matrix
    QCOMPARE(progress.ends, 1);
    QVERIFY(!e.dm.NewDB.isOpen());
    // An identical dump means the group, tree, taxa and photos written before the failure were all
    // rolled back.
    QCOMPARE(Target(path).dump(), before);
}

void TestGroupCopy::anotherWriterDoesNotShiftIds()
{
    Editor e;
    const QString path = e.target();
    // The target's only group is 'Régi' with id 1, which the other connection's rows also go into.
    createKey(path, {"insert into tax_group (taxgrp_name) values ('Régi');"});
    // Another program inserts a question and a taxon into the target while the copy runs,
    // right after the copy's questions went in.
    fb::Database other;
    other.params = standardConnectionParams();
    other.databaseName = path;
    other.open();
    fb::Transaction otherRw(other, readWriteTransactionParams());
    RecordingProgress progress;
    // Fires on the first step only, through a separate connection, so the other rows commit while
    // the copy's transaction is still open.
    progress.atPosition = [&](int position) {
        if (position != 5)
            return;
        otherRw.start();
        fb::Query q(other, otherRw);
        q.setSql("insert into questions (q_parentid,q_taxgrp_id,q_leafnode,q_question) values (0,1,'T','Közbeszúrt')");
        q.execute();
        q.setSql("insert into taxonnames (taxname_lat,taxname_taxgrp) values ('Közbeszúrt taxon',1)");
        q.execute();
        otherRw.commit();
    };
    Dialogs d;
    d.answerSaveFile(path);
    d.expectInformation();
    e.copy(progress);
    other.close();
    QCOMPARE(d.texts(), QStringList({kTitle, kDone}));
    Target t(path);
    const QString g = t.scalar("select taxgrp_id from tax_group where taxgrp_name='Fák'");
    // Of the six copied cells, one has taxon 0, so 5 must point at a taxon of the copy's own
    // group; of four photos, one has taxon 0, leaving 3.
    QCOMPARE(t.scalar("select count(*) from attrs a join taxonnames x on x.taxname_id=a.a_taxon_id where a.a_taxgrp_id=" + g +
                      " and x.taxname_taxgrp=" + g),
             QString("5"));
    QCOMPARE(t.scalar("select count(*) from photos p join taxonnames x on x.taxname_id=p.photo_taxname_id where p.photo_taxgrp_id=" + g +
                      " and x.taxname_taxgrp=" + g),
             QString("3"));
    // Group 1 holds only the other writer's taxon, so none of the copied taxa landed in the old
    // group.
    QCOMPARE(t.scalar("select count(*) from taxonnames where taxname_taxgrp=1"), QString("1"));
}

void TestGroupCopy::noLimitOnQuestionsOrTaxa()
{
    TestDb source;
    // 10005 answer options and 10005 taxa, one cell on the last of each.
    source.exec("insert into tax_group (taxgrp_id,taxgrp_name) values (1,'Nagy')");
    // One execute block inserts 10005 questions and 10005 taxa with ids and orders equal to the
    // loop counter.
    source.exec("execute block as declare i int = 1; begin while (i <= 10005) do begin "
                "insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_tmporder) values (:i,0,1,'T','Válasz '||:i,:i); "
                "insert into taxonnames (taxname_id,taxname_lat,taxname_taxgrp) values (:i,'Taxon '||:i,1); "
                "i = i + 1; end end");
    source.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (1,10005,10005,'+')");
    QTemporaryDir dir;
    const QString path = dir.filePath("nagy.fdb");
    // The question generator starts at 500, so the copied questions get ids other than their
    // source ids, and the final join checks the mapping.
    createKey(path, {"insert into tax_group (taxgrp_name) values ('Régi');", "set generator gen_question_id to 500;"});
    fb::Database target;
    target.params = standardConnectionParams();
    target.databaseName = path;
    target.open();
    fb::Transaction tra(target, readWriteTransactionParams());
    RecordingProgress progress;
    // Calls copyGroup directly on an open target and transaction, bypassing dialogs and the data
    // module.
    const exports::CopyCounts counts = exports::copyGroup(source.db, 1, "Nagy", target, tra, progress);
    target.close();
    QCOMPARE(counts.questions, 10005);
    QCOMPARE(counts.taxa, 10005);
    QCOMPARE(counts.cells, 1);
    // 2 * 10005 / 256 is 78 in integer arithmetic, so at least 78 alive calls are required across
    // both tables.
    QVERIFY(progress.alives >= 2 * 10005 / 256);
    Target t(path);
    // The single cell must still join the last question and the last taxon after renumbering.
    QCOMPARE(t.scalar("select q.q_question||'/'||x.taxname_lat from attrs a join questions q on q.q_id=a.a_kerdes_id "
                      "join taxonnames x on x.taxname_id=a.a_taxon_id"),
             QString("Válasz 10005/Taxon 10005"));
}

void TestGroupCopy::toolsDialogRunsTheCopy()
{
    EditorFixture f;
    editor::TMainForm &w = f.open();
    f.choose("Fák");
    QTemporaryDir out;
    const QString path = out.filePath("atadas.fdb");

    // The progress window shows with its scale while the copy runs.
    int shownWithMaximum = -1;
    bool waitCursorWhileShown = false;
    struct ShowWatch : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show && onShow)
                onShow();
            // Returning false lets the Show event go on to the window.
            return false;
        }
    } watch;
    watch.onShow = [&] {
        shownWithMaximum = w.ProgressForm->ProgressBar->maximum();
        waitCursorWhileShown = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    w.ProgressForm->installEventFilter(&watch);

    ScriptedDialogs d;
    d.answerSaveFile(path);
    d.expectInformation();
    // Enables the buttons before the window is shown, so the export button can be clicked.
    w.PreferencesForm->UpdateButtons(true, true);
    w.PreferencesForm->show();
    QVERIFY(w.PreferencesForm->btnExpDB->isEnabled());
    QTest::mouseClick(w.PreferencesForm->btnExpDB, Qt::LeftButton);
    QCOMPARE(d.texts(), QStringList({kTitle, kDone}));
    // The seeded group has four photos, so the window shows the same scale of 15 as the direct
    // copy.
    QCOMPARE(shownWithMaximum, 15);
    QVERIFY(waitCursorWhileShown);
    QVERIFY(!w.ProgressForm->isVisible());
    // After the copy the wait cursor is gone, the progress window is hidden, the preferences
    // window stays open and the target connection is closed.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(w.PreferencesForm->isVisible());
    QVERIFY(!w.dm().NewDB.isOpen());
    Target t(path);
    QCOMPARE(t.scalar("select list(taxname_lat, ',') from (select taxname_lat from taxonnames order by taxname_lat)"),
             QString("Fagus sylvatica,Quercus robur"));
    QCOMPARE(t.scalar("select taxgrp_name||'/'||taxgrp_creator from tax_group"), QString("Fák/Kiss Anna"));
    w.PreferencesForm->hide();
}

int main(int argc, char **argv)
{
    // The application object is built before the tests, since the forms and the data module need
    // it.
    KeyApplication app(argc, argv);
    TestGroupCopy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_groupcopy.moc"
