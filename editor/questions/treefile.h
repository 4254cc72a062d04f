#pragma once
// Question-tree files: the group's name on the first line, then one line per node in
// pre-order, indented with as many TABs as the node is deep. Written as UTF-8 without a
// byte-order mark, lines ending in CR LF. Read with a byte-order mark deciding, else as UTF-8
// when the bytes are valid UTF-8, else as Windows-1250 (files from Hungarian Windows systems).

#include "editor/questions/kerdestreemodel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

namespace editor::treefile {

// The file's bytes for a tree.
QByteArray treeBytes(const KerdesNode &top);
// Writes them; false when the device refuses a byte.
bool writeTree(QIODevice &device, const KerdesNode &top);

// The lines of a file's bytes (CR LF, LF or CR end a line).
QStringList decodeLines(const QByteArray &bytes);
// The lines of a file; nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString &path);

// The first line names the group (both trimmed, letter case counts). An empty file does not.
bool namesGroup(const QStringList &lines, const QString &groupName);

// One line after the first that the merge reads: its depth (leading TABs) and its text (the
// rest, cut to the length of a node text, blanks kept). Blank lines, lines without a leading
// TAB and lines of TABs and blanks only are not entries. lineNumber is 1-based in the file.
struct Entry {
    int lineNumber = 0;
    int depth = 0;
    QString text;
    int parent = -1; // index of the parent entry: the nearest entry above with fewer TABs
};
std::vector<Entry> entries(const QStringList &lines);

// The first entry whose text holds a character the database cannot store.
struct Unstorable {
    int lineNumber = 0;
    QString character;
};
std::optional<Unstorable> firstUnstorable(const std::vector<Entry> &entries);
// "A file 12. sorában ..." for the author.
QString unstorableMessage(const Unstorable &problem);

// Merges the entries into the tree: a line whose text is found first in pre-order at the same
// depth under the same ancestors as in the file is an anchor and adds nothing; any other line
// becomes a new node (NodeId -1, checked) placed by its depth next to the previous line's
// node. Returns the new nodes in the order they were added.
std::vector<KerdesNode *> merge(QuestionTreeModel &model, const std::vector<Entry> &entries);

} // namespace editor::treefile
