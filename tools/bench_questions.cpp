/*
 * Builds a temporary key database whose question tree has kGroups groups, kQuestions questions per
 * group and kAnswers answers per question. It then times loading that tree into the tree model and
 * renumbering every node through the question store. Each measure is set against a floor: a bare
 * read of the loader's own SQL, and the store's reorder statement run with values worked out
 * beforehand. Work and floor alternate over 2 * kRuns runs, with the order inside each pair
 * swapped every pair, and their medians are printed by line.
 */
#include "tools/bench_questions.h"

#include "db/cursor.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "db/writescope.h"
#include "editor/questions/kerdestreemodel.h"
#include "editor/questions/questionstore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// Each group holds 1 node plus 9 questions of 1 + 10 nodes, so 100 * 100 gives kNodes = 10000.
constexpr int kGroups = 100, kQuestions = 9, kAnswers = 10; // 100 + 900 + 9000 nodes
constexpr int kNodes = kGroups * (1 + kQuestions * (1 + kAnswers));
// An odd count makes each median a single run's time.
constexpr int kRuns = 15; // odd; the two sides take turns at going first

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Question groups, questions and answers in pre-order, each stored in its place.
void makeTree(fb::Database &db, int group)
{
    fb::Transaction tra(db, readWriteParams());
    // All inserts share one write scope and one prepared statement. Ids count up from 1 in
    // pre-order, the temporary order equals the id, groups hang from parent 0, and q_order is the
    // position among siblings.
    db::inWriteScope(tra, [&](fb::Transaction &t) {
        fb::Query q(db, t);
        q.setSql(QStringLiteral("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_order,"
                                "q_tmporder,export) values (:id,:parent,:grp,:leaf,:text,:ord,:id,'T')"));
        q.prepare();
        int id = 0;
        auto add = [&](int parent, const QString &text, bool leaf, int order) {
            q.setInteger(QStringLiteral("id"), ++id);
            q.setInteger(QStringLiteral("parent"), parent);
            q.setInteger(QStringLiteral("grp"), group);
            q.setString(QStringLiteral("leaf"), leaf ? QStringLiteral("T") : QStringLiteral("F"));
            q.setString(QStringLiteral("text"), text);
            q.setInteger(QStringLiteral("ord"), order);
            q.execute();
            return id;
        };
        for (int g = 0; g < kGroups; ++g) {
            const int groupNode = add(0, QStringLiteral("Kérdéscsoport %1").arg(g + 1), false, g);
            for (int k = 0; k < kQuestions; ++k) {
                const int question = add(groupNode, QStringLiteral("Kérdés %1.%2 alakja").arg(g + 1).arg(k + 1), false, k);
                for (int a = 0; a < kAnswers; ++a)
                    add(question, QStringLiteral("válasz %1 (hosszúkás, fűrészes)").arg(a + 1), true, a);
            }
        }
    });
}

// Reads every row and field the loader reads, building nothing.
long long bareRead(fb::Database &db, fb::Transaction &ro, int group)
{
    long long sink = 0;
    // Uses the loader's own SQL and touches fields 0, 1, 3, 4 and 6, summing ids and raw sizes so
    // every field is fetched.
    db::Cursor rows(db, ro, editor::QuestionStore::loadSql(group));
    while (rows.next())
        sink += rows.integer(0) + rows.integer(1) + static_cast<long long>(rows.raw(3).size()) + rows.integer(4) +
                static_cast<long long>(rows.raw(6).size());
    return sink;
}

// One row of the renumbering: the node id, its parent's id, its pre-order position counted from 1,
// and whether it has no children.
struct Renumbering {
    qint32 id, parent, position;
    bool leaf;
};

// The same statement and the same values as the renumbering, worked out beforehand.
void bareUpdates(fb::Database &db, fb::Transaction &rw, const std::vector<Renumbering> &values)
{
    // One write scope and one prepared statement for all updates.
    db::inWriteScope(rw, [&](fb::Transaction &t) {
        fb::Query q(db, t);
        q.setSql(editor::QuestionStore::reorderSql());
        q.prepare();
        for (const Renumbering &v : values) {
            q.setInteger(QStringLiteral("aid"), v.id);
            q.setInteger(QStringLiteral("aparentid"), v.parent);
            q.setInteger(QStringLiteral("atmporder"), v.position);
            q.setString(QStringLiteral("aleaf"), v.leaf ? QStringLiteral("T") : QStringLiteral("F"));
            q.execute();
        }
    });
}

void line(std::ostream &out, const char *what, double ms, double floor)
{
    char text[160];
    // Whole milliseconds and a two-decimal ratio, with the node count taken from kNodes.
    std::snprintf(text, sizeof text, "%s %d nodes: %.0f ms, floor %.0f ms, ratio %.2f\n", what, kNodes, ms, floor,
                  ms / floor);
    out << text << std::flush;
}

} // namespace

void benchQuestions(std::ostream &out)
{
    QTemporaryDir dir;
    fb::Database db;
    db.params = connectionParams();
    fb::Transaction ddl(db, readWriteParams());
    schema::createKeyDatabase(db, ddl, dir.filePath(QStringLiteral("questions.fdb")));
    db.setForcedWrites(false);
    const int group = 1;
    makeTree(db, group);

    fb::Transaction ro(db, readOnlyParams());
    fb::Transaction rw(db, readWriteParams());
    ro.start();
    const editor::QuestionStore store(db, ro, rw);
    editor::QuestionTreeModel model;

    std::vector<double> load, loadFloor;
    // One untimed read before the loop warms the page cache for both sides.
    long long sink = bareRead(db, ro, group); // warms the page cache for both
    for (int run = 0; run < 2 * kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // Runs 0 and 1 go floor then load, runs 2 and 3 load then floor, and so on, so neither
        // side always runs first.
        if ((run % 2 == 0) == (run / 2 % 2 == 0)) {
            sink += bareRead(db, ro, group);
            loadFloor.push_back(msSince(t));
        } else {
            model.rebuild([&] { return store.loadTree(group, QStringLiteral("Fák")); });
            load.push_back(msSince(t));
            // The count is one more than kNodes, for the top node that the pre-order walk below
            // starts from; any other count aborts.
            if (model.nodeCount() != kNodes + 1)
                throw std::runtime_error("the loaded tree has " + std::to_string(model.nodeCount()) + " nodes");
        }
    }
    line(out, "tree load", median(load), median(loadFloor));

    std::vector<Renumbering> values;
    int position = 0;
    // Walks pre-order from the node after the top, numbering positions from 1 and marking
    // childless nodes as leaves.
    for (const editor::KerdesNode *n = model.top()->nextPreorder(); n; n = n->nextPreorder())
        values.push_back({n->data.NodeId, n->parent()->data.NodeId, ++position, !n->hasChildren()});
    std::vector<double> renumber, renumberFloor;
    // An untimed first pass of the updates; as the comment says, it writes the new record
    // versions.
    bareUpdates(db, rw, values); // the first pass writes new record versions; later ones are alike
    for (int run = 0; run < 2 * kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        if ((run % 2 == 0) == (run / 2 % 2 == 0)) {
            bareUpdates(db, rw, values);
            renumberFloor.push_back(msSince(t));
        } else {
            store.reorderNodes(*model.top());
            renumber.push_back(msSince(t));
        }
    }
    line(out, "renumber", median(renumber), median(renumberFloor));
    // Compares the sum so the reads' results are used; the newline appears only if the sum is -1.
    if (sink == -1)
        out << '\n';
}
