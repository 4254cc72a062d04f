#include "identify/loader.h"

#include "db/firebird.h"
#include "identify/fold.h"
#include "identify/idindex.h"
#include "db/sqlhelpers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace identify {

QString questionsSql(int groupId)
{
    return QStringLiteral("select q_id,q_parentid,q_leafnode,q_question,q_order,q_tmporder from questions where q_taxgrp_id=%1 order by q_tmporder,q_order,q_parentid,q_id;")
        .arg(groupId);
}

QString hintsSql(int groupId)
{
    return QStringLiteral("select q_id,q_hint,q_hintpic from questions where q_taxgrp_id=%1;").arg(groupId);
}

QString taxaSql(int groupId)
{
    // The description rides along, for the details panel.
    return QStringLiteral("SELECT TAXNAME_ID, TAXNAME_LAT, TAXNAME_HUN, TAXNAME_LINK, TAXNAME_DESC FROM TAXONNAMES where TAXNAME_TAXGRP=%1 order by taxname_lat;")
        .arg(groupId);
}

// Every photo of the group's taxa in one statement, smallest PHOTO_ID first per taxon;
// only the first photo's bytes are read. (One statement per taxon with a min() subquery
// scans the whole photo table for every taxon.)
QString firstPhotosSql(int groupId)
{
    return QStringLiteral("select p.photo_taxname_id, p.photo_id, p.photo_photo from photos p "
                          "join taxonnames t on t.taxname_id=p.photo_taxname_id "
                          "where t.taxname_taxgrp=%1 order by p.photo_taxname_id, p.photo_id;")
        .arg(groupId);
}

QString valuesSql(int groupId)
{
    return QStringLiteral("select A_KERDES_ID, A_TAXON_ID, A_ERTEK from attrs where A_TAXGRP_ID=%1;").arg(groupId);
}

namespace {

struct BuildNode {
    QString text;
    int questionId = 0;
    int parent = -1;
    std::vector<int> children;
};

void preorder(const std::vector<BuildNode> &built, int n, std::vector<int> &order)
{
    // Iterative, so that deep trees cannot exhaust the stack.
    std::vector<int> stack{n};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        const auto &ch = built[static_cast<size_t>(i)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(*it);
    }
}

QString trimmedText(const fb::Field &f)
{
    return f.asString().trimmed();
}

} // namespace

void loadFinderKey(Key &key, fb::Query &tmpquery, fb::Query &tmpquery2, int groupId, const LoadProgressHook &progress)
{
    using Phase = LoadProgress::Phase;
    // Reports every 256 rows: often enough for news several times a second on a busy
    // machine, rare enough to cost nothing (the window throttles what it draws).
    LoadProgress where;
    const auto report = [&](Phase phase, long long done, long long expected) {
        if (!progress)
            return;
        where = {phase, done, expected};
        progress(where);
    };
    const auto tick = [&](long long done) {
        if (progress && (done & 255) == 0) {
            where.done = done;
            progress(where);
        }
    };

    // Firebird may work for seconds before a statement's first row (it gathers the matching
    // rows of an index first). With someone watching, the statement is opened on a worker
    // thread while this thread reports every 100 ms, so a window showing the load keeps
    // drawing; nothing else touches the connection meanwhile.
    const auto openQuery = [&](fb::Query &query, const QString &sql) {
        if (!progress) {
            sql::OpenQuery(query, sql);
            return;
        }
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                sql::OpenQuery(query, sql);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(m);
            done = true;
            cv.notify_one();
        });
        std::unique_lock<std::mutex> lock(m);
        while (!cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
            lock.unlock();
            progress(where);
            lock.lock();
        }
        lock.unlock();
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
    };

    const GroupInfo about = key.about;
    key.clear();
    key.about = about;

    // Question tree in read order: each row under the node with its parent id, or at the
    // top level when the parent has not been met yet.
    std::vector<BuildNode> built;
    std::vector<int> tops;
    {
        std::unordered_map<int, int> byId;
        report(Phase::Questions, 0, 0);
        openQuery(tmpquery, questionsSql(groupId));
        for (; !tmpquery.eof(); tmpquery.next()) {
            tick(static_cast<long long>(built.size()));
            BuildNode n;
            n.questionId = tmpquery.field(0).asInt();
            const int parentId = tmpquery.field(1).asInt(); // NULL reads as 0
            n.text = tmpquery.field(3).asString();
            const int idx = static_cast<int>(built.size());
            int parent = -1;
            if (parentId != 0) {
                const auto it = byId.find(parentId);
                if (it != byId.end())
                    parent = it->second;
            }
            n.parent = parent;
            built.push_back(std::move(n));
            if (parent >= 0)
                built[static_cast<size_t>(parent)].children.push_back(idx);
            else
                tops.push_back(idx);
            byId.emplace(built.back().questionId, idx);
        }
        tmpquery.close();
    }

    // Absolute indexes are positions in depth-first pre-order.
    std::vector<int> order;
    order.reserve(built.size());
    for (int t : tops)
        preorder(built, t, order);
    std::vector<int> absOf(built.size());
    for (size_t a = 0; a < order.size(); ++a)
        absOf[static_cast<size_t>(order[a])] = static_cast<int>(a);
    key.nodes.resize(order.size());
    std::vector<int> idByIndex(order.size());
    for (size_t a = 0; a < order.size(); ++a) {
        const BuildNode &b = built[static_cast<size_t>(order[a])];
        QuestionNode &n = key.nodes[a];
        n.text = b.text;
        n.questionId = b.questionId;
        n.parent = b.parent < 0 ? -1 : absOf[static_cast<size_t>(b.parent)];
        n.children.reserve(b.children.size());
        for (int c : b.children)
            n.children.push_back(absOf[static_cast<size_t>(c)]);
        idByIndex[a] = b.questionId;
    }
    key.QuestionHintList = QStringList(static_cast<qsizetype>(key.nodes.size()), QString());
    key.HintPicList.assign(key.nodes.size(), QImage());
    const IdIndex nodeIndex(idByIndex);

    // Hints and hint pictures.
    report(Phase::Hints, 0, static_cast<long long>(key.nodes.size()));
    long long hintRows = 0;
    openQuery(tmpquery, hintsSql(groupId));
    for (; !tmpquery.eof(); tmpquery.next()) {
        tick(hintRows++);
        const int n = nodeIndex.find(tmpquery.field(0).asInt());
        if (n < 0)
            continue;
        QString text = tmpquery.field(1).asString();
        const fb::Field pic = tmpquery.field(2);
        // An empty picture field is how a removed picture is stored: no picture.
        QImage img = decodeHintPicture(pic.isNull() ? QByteArray() : pic.asBytes());
        if (img.width() > 0)
            text = QStringLiteral("<PIC>%1</PIC>").arg(n) + text;
        key.HintPicList[static_cast<size_t>(n)] = std::move(img);
        key.QuestionHintList[n] = text;
    }
    tmpquery.close();

    // Answer numbers: leaves in pre-order.
    key.numberAnswers();

    // Taxa in the order of their Latin names.
    report(Phase::Taxa, 0, 0);
    openQuery(tmpquery, taxaSql(groupId));
    const std::string unknown(static_cast<size_t>(key.answerCount), '?');
    for (; !tmpquery.eof(); tmpquery.next()) {
        tick(static_cast<long long>(key.Fajok.size()));
        key.Fajok.push_back(tmpquery.field(0).asInt());
        const QString lat = tmpquery.field(1).asString();
        const QString hun = trimmedText(tmpquery.field(2));
        key.SpeciesList << lat;
        key.SpeciesHunList << (hun.isEmpty() ? lat : tmpquery.field(2).asString());
        key.LinkList << tmpquery.field(3).asString();
        key.DescList << tmpquery.field(4).asString();
        key.AttrList.push_back(unknown);
    }
    tmpquery.close();
    key.JPEGImageList1.resize(key.Fajok.size());
    const IdIndex taxonIndex(key.Fajok);

    // First photos: the bytes are kept, decoding waits until a thumbnail is drawn.
    const long long taxa = static_cast<long long>(key.Fajok.size());
    report(Phase::Photos, 0, taxa);
    long long photoRows = 0;
    openQuery(tmpquery2, firstPhotosSql(groupId));
    int lastTaxon = 0;
    bool any = false;
    for (; !tmpquery2.eof(); tmpquery2.next()) {
        const int taxonId = tmpquery2.field(0).asInt();
        if (any && taxonId == lastTaxon)
            continue;
        tick(photoRows++); // counts taxa, as the expected number does
        any = true;
        lastTaxon = taxonId;
        const int t = taxonIndex.find(taxonId);
        if (t >= 0)
            key.JPEGImageList1[static_cast<size_t>(t)] = Thumbnail(tmpquery2.field(2).asBytes());
    }
    tmpquery2.close();

    // Matrix values; rows that do not fit the key are passed over, the last row read wins.
    std::vector<int> answerOfNode(key.nodes.size());
    for (size_t i = 0; i < key.nodes.size(); ++i)
        answerOfNode[i] = key.nodes[i].answerNumber;
    const long long cells = taxa * key.answerCount;
    report(Phase::Values, 0, cells);
    long long valueRows = 0;
    openQuery(tmpquery, valuesSql(groupId));
    for (; !tmpquery.eof(); tmpquery.next()) {
        tick(valueRows++);
        const int n = nodeIndex.find(tmpquery.field(0).asInt());
        if (n < 0)
            continue;
        const int k = answerOfNode[static_cast<size_t>(n)];
        if (k == 0)
            continue;
        const int t = taxonIndex.find(tmpquery.field(1).asInt());
        if (t < 0)
            continue;
        const unsigned char code = storedValueCode(tmpquery.field(2).rawText());
        if (code == 0)
            continue;
        key.AttrList[static_cast<size_t>(t)][static_cast<size_t>(k - 1)] = static_cast<char>(code);
    }
    tmpquery.close();
    report(Phase::Values, valueRows, std::max(cells, valueRows));
}

} // namespace identify
