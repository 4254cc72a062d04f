#pragma once
// The editor's test key: the same in-memory key as the finder's, built from the editor's
// working copies (the question tree and the matrix grid, unsaved values included) instead
// of the stored questions and values. Hints, hint pictures and photos come from the
// database. No widgets: the editor hands over plain copies of what its pages hold.

#include "identify/key.h"

#include <string>
#include <string_view>
#include <vector>

namespace fb {
class Query;
}

namespace identify {

// One node of the editor's question tree, in depth-first pre-order, the group's top node
// first (depth 0, question id 0); its children have depth 1.
struct TestTreeNode {
    QString text;
    qint64 questionId = 0;
    int depth = 0;
};

// One taxon, in the order of the taxon table (ascending Latin name).
struct TestTaxon {
    int id = 0;
    QString lat, hun, link;
};

// The matrix values as the grid holds them.
class TestValues {
public:
    virtual ~TestValues() = default;
    // The cell of taxon t (index into the taxa given) for the a-th answer option (0-based,
    // in tree order), as stored text: 8-bit, in the database's character set, untrimmed;
    // empty for an empty cell or one the grid has no place for. The view may point into
    // `scratch`.
    virtual std::string_view cell(int taxon, int answer, std::string &scratch) const = 0;
};

// A hint picture or photo that could not be decoded; its entry in the key is empty.
struct BrokenPicture {
    enum class Kind { HintPicture, Photo } kind = Kind::HintPicture;
    QString name; // the question's text, or the taxon's Latin name
};

// Builds the key for the group: the tree copied node by node (top node included), the
// hints and hint pictures of the group's questions read with one statement on `hintQuery`,
// the first photo of every taxon within the group with one statement on `photoQuery`, and
// one value string per taxon from `values` (blank cells "?", values of 2 to 5 characters
// folded as the finder folds them). A picture that cannot be decoded leaves its entry
// empty and is listed in the result; the key is complete all the same. A database error
// throws and leaves `key` as it was.
std::vector<BrokenPicture> buildTestKey(Key &key, const std::vector<TestTreeNode> &tree,
                                        const std::vector<TestTaxon> &taxa, const TestValues &values,
                                        fb::Query &hintQuery, fb::Query &photoQuery, int groupId);

// The first-photo statement of the test key: every photo of the group, smallest PHOTO_ID
// first per taxon.
QString groupPhotosSql(int groupId);

} // namespace identify
