/*
 * Turns the editor's copies of a group's question tree, taxon list and matrix cells into a finder
 * Key, reading hints, hint pictures and first photos from the database with one statement each.
 * Nodes are added in tree order, with each parent found from its depth. Hint rows are matched to
 * nodes by question id, each taxon gets one string of answer codes, and photos are matched to taxa
 * through an index of taxon ids. Pictures that fail to decode are collected and returned, and the
 * caller's key is replaced only after every step has run.
 */
#include "identify/testkey.h"

#include "common/jpeg.h"
#include "db/firebird.h"
#include "db/sqlhelpers.h"
#include "identify/fold.h"
#include "identify/idindex.h"
#include "identify/loader.h"

#include <QHash>

namespace identify {

// The order by taxon, then photo id, is what lets buildTestKey keep only the first row of each
// taxon and skip the rest.
QString groupPhotosSql(int groupId)
{
    // Only the first photo's bytes of each taxon are fetched; the others are passed over.
    return QStringLiteral("select photo_taxname_id, photo_id, photo_photo from photos "
                          "where photo_taxgrp_id=%1 order by photo_taxname_id, photo_id;")
        .arg(groupId);
}

std::vector<BrokenPicture> buildTestKey(Key &key, const std::vector<TestTreeNode> &tree,
                                        const std::vector<TestTaxon> &taxa, const TestValues &values,
                                        fb::Query &hintQuery, fb::Query &photoQuery, int groupId)
{
    std::vector<BrokenPicture> broken;
    // Everything is built into a separate key, so a database exception part way through leaves the
    // caller's key untouched.
    Key built;
    built.about = key.about;

    // The tree, node by node: each node under the last node one level up.
    built.nodes.reserve(tree.size());
    // Holds the index of the latest node at each depth: the chain of ancestors of the next node.
    std::vector<int> lastAtDepth;
    for (const TestTreeNode &n : tree) {
        // Depth is clamped to 0..lastAtDepth.size(), so a jump of several levels hangs the node
        // under the deepest node so far. Example: depths 0, 1, 3 give the third node depth 2 and
        // parent lastAtDepth[1].
        const int depth = std::max(0, std::min(n.depth, static_cast<int>(lastAtDepth.size())));
        const int parent = depth == 0 ? -1 : lastAtDepth[static_cast<std::size_t>(depth - 1)];
        const int index = built.addNode(n.text, parent);
        built.nodes[static_cast<std::size_t>(index)].questionId = static_cast<int>(n.questionId);
        // Dropping the deeper entries before pushing keeps the chain to this node only; a later
        // sibling at the same depth replaces it.
        lastAtDepth.resize(static_cast<std::size_t>(depth));
        lastAtDepth.push_back(index);
    }

    // Hints: one statement for the group; each node with a stored question takes its row.
    {
        // Several nodes can carry the same question id; each gets the same hint and picture. Id 0,
        // the top node's, is left out.
        QHash<qint64, std::vector<int>> nodesOfId;
        for (std::size_t i = 0; i < tree.size(); ++i)
            if (tree[i].questionId > 0)
                nodesOfId[tree[i].questionId].push_back(static_cast<int>(i));
        sql::OpenQuery(hintQuery, hintsSql(groupId));
        for (; !hintQuery.eof(); hintQuery.next()) {
            const auto it = nodesOfId.constFind(hintQuery.field(0).asInt());
            if (it == nodesOfId.cend())
                continue;
            const QString hint = hintQuery.field(1).asString();
            const fb::Field pic = hintQuery.field(2);
            const QByteArray bytes = pic.isNull() ? QByteArray() : pic.asBytes();
            // A picture that throws stays a null image of width 0, so its nodes get the plain hint
            // with no <PIC> tag.
            QImage image;
            try {
                image = decodeHintPicture(bytes);
            } catch (const pictures::JpegError &) {
                broken.push_back({BrokenPicture::Kind::HintPicture, tree[static_cast<std::size_t>(it->front())].text});
            }
            for (int n : *it) {
                built.QuestionHintList[n] = image.width() > 0 ? QStringLiteral("<PIC>%1</PIC>").arg(n) + hint : hint;
                built.HintPicList[static_cast<std::size_t>(n)] = image;
            }
        }
        hintQuery.close();
    }

    // Runs once the whole tree is in place; the answer count read below comes after it.
    built.numberAnswers();

    // Taxa in the order given, each with its value string.
    const std::size_t answers = static_cast<std::size_t>(built.answerCount);
    built.Fajok.reserve(taxa.size());
    built.AttrList.reserve(taxa.size());
    std::string scratch;
    for (std::size_t t = 0; t < taxa.size(); ++t) {
        const TestTaxon &taxon = taxa[t];
        built.Fajok.push_back(taxon.id);
        built.SpeciesList << taxon.lat;
        // A blank hun falls back to lat.
        built.SpeciesHunList << (taxon.hun.trimmed().isEmpty() ? taxon.lat : taxon.hun);
        built.LinkList << taxon.link;
        // One character per answer option, '?' by default; a code of 0 from storedValueCode leaves
        // the '?'.
        std::string attrs(answers, '?');
        for (std::size_t a = 0; a < answers; ++a) {
            // The same scratch is reused for every cell; the view is used up by storedValueCode
            // before the next call can overwrite it.
            const unsigned char code = storedValueCode(values.cell(static_cast<int>(t), static_cast<int>(a), scratch));
            if (code != 0)
                attrs[a] = static_cast<char>(code);
        }
        built.AttrList.push_back(std::move(attrs));
    }

    // First photos within the group, one statement. The header is read at once, so that a
    // photo that is no picture is named now rather than drawn as nothing later.
    built.JPEGImageList1.resize(taxa.size());
    {
        const IdIndex taxonIndex(built.Fajok);
        sql::OpenQuery(photoQuery, groupPhotosSql(groupId));
        // any makes the first row count even when its taxon id equals the starting lastTaxon of 0.
        bool any = false;
        int lastTaxon = 0;
        for (; !photoQuery.eof(); photoQuery.next()) {
            const int taxonId = photoQuery.field(0).asInt();
            if (any && taxonId == lastTaxon)
                continue;
            any = true;
            lastTaxon = taxonId;
            const int t = taxonIndex.find(taxonId);
            // Photos of taxa that are not in the given list are skipped.
            if (t < 0)
                continue;
            QByteArray bytes = photoQuery.field(2).asBytes();
            // An empty photo leaves the entry empty and is not reported as broken.
            if (bytes.isEmpty())
                continue;
            try {
                (void)pictures::jpegSize(bytes);
                built.JPEGImageList1[static_cast<std::size_t>(t)] = Thumbnail(std::move(bytes));
            } catch (const pictures::JpegError &) {
                broken.push_back({BrokenPicture::Kind::Photo, taxa[static_cast<std::size_t>(t)].lat});
            }
        }
        photoQuery.close();
    }

    key = std::move(built);
    return broken;
}

} // namespace identify
