// A group copy killed (SIGKILL) at any moment leaves the target with its earlier groups as
// they were and no part of the new one; a copy killed after its commit leaves the whole new
// group. The copy runs in the program copychild; the target is then read with isql-fb and
// validated with gfix -v -full, both through the programs' private Firebird root.
#include "db/schema.h"
#include "db/utree_dm.h"
#include "editor/exports/groupcopy.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/jpeg.h"

namespace {

const char *kGroupName = "Masolando";

// One per table: every group's rows summed up. Two targets that read the same hold the same
// rows of every group.
const char *kSummary = R"SQL(
set list on;
select taxgrp_id, taxgrp_name, taxgrp_lat, taxgrp_creator, octet_length(taxgrp_desc) d from tax_group order by 1;
select q_taxgrp_id, count(*) n, sum(q_id) ids, sum(q_parentid) parents, sum(char_length(q_question)) texts,
       sum(octet_length(q_hintpic)) pics, sum(q_order) orders, sum(q_tmporder) tmp from questions group by 1 order by 1;
select taxname_taxgrp, count(*) n, sum(taxname_id) ids, sum(char_length(taxname_lat)) lat,
       sum(char_length(taxname_hun)) hun from taxonnames group by 1 order by 1;
select photo_taxgrp_id, count(*) n, sum(photo_id) ids, sum(photo_taxname_id) taxa, sum(octet_length(photo_photo)) bytes,
       sum(photo_order) orders from photos group by 1 order by 1;
select a_taxgrp_id, count(*) n, sum(attr_id) ids, sum(a_kerdes_id) questions, sum(a_taxon_id) taxa,
       sum(ascii_val(a_ertek)) vals from attrs group by 1 order by 1;
)SQL";

QString privateRoot()
{
    return QCoreApplication::applicationDirPath() + "/firebird";
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", privateRoot());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, "timeout"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLatin1(p.readAll())};
}

// The summary as isql-fb prints it.
QString summary(const QString &path, const QString &folder)
{
    const QString script = folder + "/summary.sql";
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "cannot write the script";
    f.write(kSummary);
    f.close();
    const Run r = runTool(QStandardPaths::findExecutable("isql-fb"),
                          {"-q", "-user", "sysdba", "-password", "quillbend", "-i", script, path});
    return r.exitCode == 0 ? r.output : "isql-fb failed: " + r.output;
}

// What gfix -v -full says of a file: errors (any text but the warning counts means one)
// and warnings. A process killed with pages of its unfinished transaction in its cache
// leaves pages that were allocated but never linked in ("Page N is an orphan", counted as
// database page warnings), index pages whose parent was not written yet ("orphan child
// page", index page warnings) and data pages missing from their table's pointer page
// (pointer page warnings): lost space the engine never reads, which validation counts as
// warnings, not damage.
struct Validation {
    QString errors;
    int warnings = 0;
};

Validation validate(const QString &path)
{
    const Run r = runTool(QStandardPaths::findExecutable("gfix"), {"-v", "-full", "-user", "sysdba", "-password", "quillbend", path});
    Validation v;
    if (r.exitCode != 0)
        v.errors = QString("gfix exit %1: %2").arg(r.exitCode).arg(r.output);
    static const QRegularExpression count(R"(^\s*Number of (database|index|pointer) page warnings\s*:\s*(\d+)\s*$)");
    for (const QString &line : r.output.split('\n', Qt::SkipEmptyParts)) {
        if (line.trimmed() == "Summary of validation errors")
            continue;
        const auto m = count.match(line);
        if (m.hasMatch())
            v.warnings += m.captured(2).toInt();
        else
            v.errors += line + '\n';
    }
    return v;
}

class Collect : public exports::CopyProgress {
public:
    void begin(int) override {}
    void moveTo(int) override {}
    void end() override {}
};

// The source key: a tree of 10 characters, 60 questions and 600 answer options, some
// children with smaller ids than their parents; 40 taxa with a photo each; every cell.
void seedSource(TestDb &db)
{
    db.exec("insert into tax_group (taxgrp_id,taxgrp_name,taxgrp_lat,taxgrp_desc,taxgrp_creator) "
            "values (1,'Masolando','Copiandum','Egy kulcs, amit atadnak.','Teszt Elek')");
    db.exec("execute block as declare c int = 0; declare k int; declare a int; declare qid int; begin "
            "while (c < 10) do begin "
            "  insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_order,q_tmporder) "
            "  values (5000 + :c, 0, 1, 'F', 'Jelleg ' || :c, :c, :c * 100); "
            "  k = 0; while (k < 6) do begin "
            "    qid = 100 + :c * 6 + :k; "
            "    insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_order,q_tmporder) "
            "    values (:qid, 5000 + :c, 1, 'F', 'Kerdes ' || :qid, 'Segitseg ' || :qid, :k, :c * 100 + :k * 11 + 1); "
            "    a = 0; while (a < 10) do begin "
            "      insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_order,q_tmporder) "
            "      values (1000 + :qid * 10 + :a, :qid, 1, 'T', 'Valasz ' || :qid || '.' || :a, :a, :c * 100 + :k * 11 + :a + 2); "
            "      a = a + 1; end "
            "    k = k + 1; end "
            "  c = c + 1; end "
            "c = 1; while (c <= 40) do begin "
            "  insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_taxgrp) values (:c, 'Taxon ' || :c, 'faj ' || :c, 1); "
            "  c = c + 1; end "
            "end");
    db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) "
            "select 1, q.q_id, t.taxname_id, case mod(q.q_id + t.taxname_id, 3) when 0 then '+' when 1 then '-' else ' ? ' end "
            "from questions q cross join taxonnames t where q.q_leafnode='T'");
    db.rw.start();
    fb::Query q(db.db, db.rw);
    q.setSql("insert into photos (photo_taxgrp_id,photo_taxname_id,photo_photo,photo_order) values (1,:t,:pic,:o)");
    QImage image(48, 32, QImage::Format_RGB32);
    for (int t = 1; t <= 40; ++t) {
        image.fill(QColor::fromHsv((t * 9) % 360, 200, 200));
        q.setInteger("t", t);
        q.setBlob("pic", pictures::encodeJpeg(image, 75));
        q.setInteger("o", t % 3);
        q.execute();
    }
    q.setSql("update questions set q_hintpic=:pic where q_leafnode='F' and q_parentid=0");
    q.setBlob("pic", pictures::encodeJpeg(image, 75));
    q.execute();
    db.rw.commit();
}

// The target before the copy: two earlier groups, copies of the same key.
void makeTemplate(TestDb &source, const QString &path)
{
    fb::Database db;
    db.params = standardConnectionParams();
    fb::Transaction tra(db, readWriteTransactionParams());
    schema::createKeyDatabase(db, tra, path);
    Collect none;
    exports::copyGroup(source.db, 1, "Korabbi", db, tra, none);
    exports::copyGroup(source.db, 1, "Korabbi masik", db, tra, none);
    db.close();
}

struct Trial {
    QString name;
    int killAt = -1;       // event index to kill at (stepped runs); -1: none
    int killAfterMs = -1;  // free runs: kill after this long; -1: none
};

struct Outcome {
    QStringList events;  // the lines the child printed
    bool killed = false;
    QString error;
};

Outcome runChild(const QString &source, const QString &target, const Trial &trial)
{
    Outcome out;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{source, "1", kGroupName, target};
    const bool stepped = trial.killAfterMs < 0;
    if (stepped)
        args << "--step";
    p.start(QCoreApplication::applicationDirPath() + "/copychild", args);
    if (!p.waitForStarted(30000)) {
        out.error = "copychild did not start";
        return out;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    while (true) {
        if (!stepped && clock.elapsed() >= trial.killAfterMs) {
            p.kill();
            out.killed = true;
            break;
        }
        const int wait = stepped ? 30000 : std::max<int>(1, trial.killAfterMs - int(clock.elapsed()));
        if (!p.waitForReadyRead(wait)) {
            if (p.state() == QProcess::NotRunning)
                break;
            if (stepped) {
                out.error = "copychild stopped answering";
                p.kill();
                break;
            }
            continue;
        }
        pending += p.readAllStandardOutput();
        bool stop = false;
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            out.events << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            if (!stepped)
                continue;
            if (out.events.size() - 1 == trial.killAt) {
                p.kill();
                out.killed = true;
                stop = true;
                break;
            }
            p.write("\n");
        }
        if (stop)
            break;
    }
    p.waitForFinished(30000);
    pending += p.readAllStandardOutput();
    for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
        out.events << QString::fromUtf8(pending.left(nl));
        pending.remove(0, nl + 1);
    }
    if (!out.killed && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        out.error = QString("copychild ended with %1").arg(p.exitCode());
    return out;
}

} // namespace

class TestGroupCopyKill : public QObject {
    Q_OBJECT
private slots:
    void killedCopyLeavesTheTargetAsItWas();
};

void TestGroupCopyKill::killedCopyLeavesTheTargetAsItWas()
{
    QVERIFY2(!QStandardPaths::findExecutable("isql-fb").isEmpty(), "isql-fb is needed (firebird3.0-utils)");
    QVERIFY2(!QStandardPaths::findExecutable("gfix").isEmpty(), "gfix is needed (firebird3.0-utils)");
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/copychild"));

    TestDb source;
    seedSource(source);
    QTemporaryDir dir;
    const QString templ = dir.filePath("template.fdb");
    makeTemplate(source, templ);
    const QString before = summary(templ, dir.path());
    QVERIFY2(before.contains("Korabbi masik") && !before.contains(kGroupName), qPrintable(before));
    QCOMPARE(validate(templ).errors, QString());
    QCOMPARE(validate(templ).warnings, 0);

    const QString target = dir.filePath("target.fdb");
    auto fresh = [&] {
        QFile::remove(target);
        return QFile::copy(templ, target);
    };

    // A whole stepped run: the list of points to kill at, and the target a finished copy leaves.
    QVERIFY(fresh());
    const Outcome full = runChild(source.path(), target, {"whole", -1, -1});
    QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
    QCOMPARE(full.events.last(), QString("information Kész!"));
    const QString after = summary(target, dir.path());
    // The finished copy added its group and left every row summary of the earlier ones.
    QVERIFY(after.contains(kGroupName));
    const QStringList afterRows = after.split("\n\n");
    for (const QString &row : before.split("\n\n"))
        QVERIFY2(afterRows.contains(row), qPrintable("changed by the copy:\n" + row));
    QCOMPARE(validate(target).errors, QString());
    QVERIFY2(full.events.count("alive") >= 60, qPrintable(full.events.join(" | ")));

    // A free run for its length.
    QVERIFY(fresh());
    QElapsedTimer clock;
    clock.start();
    const Outcome freeRun = runChild(source.path(), target, {"free", -1, 600000});
    const qint64 length = clock.elapsed();
    QVERIFY2(freeRun.error.isEmpty() && freeRun.events.last() == "information Kész!", qPrintable(freeRun.events.join(" | ")));
    QCOMPARE(summary(target, dir.path()), after);

    // Stepped trials: every point that is not inside a loop, and points spread over the loops.
    std::vector<Trial> trials;
    QList<int> alive;
    for (int i = 0; i < full.events.size(); ++i) {
        if (full.events[i] == "alive")
            alive << i;
        else
            trials.push_back({full.events[i], i, -1});
    }
    for (int k = 0; k < 8; ++k) {
        const int i = alive[int(qint64(k) * (alive.size() - 1) / 7)];
        trials.push_back({QString("alive #%1").arg(i), i, -1});
    }
    // Free trials: killed after a share of a free run's length, down to the commit.
    for (int share : {15, 35, 55, 75, 85, 92, 96, 100})
        trials.push_back({QString("after %1% of %2 ms").arg(share).arg(length), -1, int(length * share / 100)});

    int nothing = 0, whole = 0;
    for (const Trial &trial : trials) {
        QVERIFY(fresh());
        const Outcome o = runChild(source.path(), target, trial);
        QVERIFY2(o.error.isEmpty(), qPrintable(trial.name + ": " + o.error));
        const QString state = summary(target, dir.path());
        const bool committed = o.events.contains("end");
        // The progress ends only after the commit: from then on the whole group is there.
        // The progress ends only after the commit: from then on the whole group is there. A
        // stepped child is killed while it waits, so before that point nothing may be there;
        // a free one may die inside the commit, and then it is all or nothing.
        QVERIFY2(o.killed || committed, qPrintable(trial.name + ": the copy was not killed and did not finish"));
        if (committed)
            QVERIFY2(state == after, qPrintable(trial.name + " left:\n" + state));
        else if (trial.killAt >= 0)
            QVERIFY2(state == before, qPrintable(trial.name + " left:\n" + state));
        else
            QVERIFY2(state == before || state == after, qPrintable(trial.name + " left:\n" + state));
        (state == after ? whole : nothing) += 1;
        const Validation v = validate(target);
        QVERIFY2(v.errors.isEmpty(), qPrintable(trial.name + ": " + v.errors));
        qInfo("%s: %s, %s; gfix: no errors, %d warnings", qPrintable(trial.name), o.killed ? "killed" : "finished",
              state == after ? "whole group" : "nothing of it", v.warnings);
    }
    // Most trials must have killed a copy in the middle.
    QVERIFY2(nothing >= int(trials.size()) / 2, qPrintable(QString("%1 of %2 left nothing").arg(nothing).arg(trials.size())));
    QVERIFY(whole >= 2);
}

QTEST_GUILESS_MAIN(TestGroupCopyKill)
#include "tst_groupcopy_kill.moc"
