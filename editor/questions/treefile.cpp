/*
 * Converts question trees to and from tab-indented text files. treeBytes walks the tree in
 * pre-order and writes one line per node. readLines and decodeLines turn a file's bytes into
 * lines, and entries turns those lines into Entry records, each linked to its parent line.
 * firstUnstorable and unstorableMessage report the first character that Latin-2 cannot hold, and
 * merge adds the lines not already in the model. entries must run first, because both the check
 * and merge take its output. The nodes merge adds carry NodeId -1 until QuestionStore::storeNew
 * gives them ids.
 */
#include "editor/questions/treefile.h"

#include "db/latin2.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>

namespace editor::treefile {

QByteArray treeBytes(const KerdesNode &top)
{
    QString text;
    // Depth follows the pre-order walk, so no node asks for its depth separately.
    const KerdesNode *n = &top;
    int depth = 0;
    while (n) {
        // The top node's line comes first and has no TAB.
        text += QString(depth, u'\t') + n->data.NodeText + QStringLiteral("\r\n");
        if (n->hasChildren()) {
            n = n->child(0);
            ++depth;
            continue;
        }
        // Each climb passes a node that is its parent's last child, and each climb is one level
        // shallower.
        while (n && n != &top && !(n->row() + 1 < n->parent()->childCount())) {
            n = n->parent();
            --depth;
        }
        // Reaching the top ends the walk; otherwise it moves to the next sibling. For top→A→B, the
        // lines are the top's, "\tA" and "\t\tB", and at B the climb passes B and A and stops at
        // the top.
        n = (!n || n == &top) ? nullptr : n->parent()->child(n->row() + 1);
    }
    return text.toUtf8();
}

bool writeTree(QIODevice &device, const KerdesNode &top)
{
    const QByteArray bytes = treeBytes(top);
    // The result is true only when every byte was written.
    return device.write(bytes) == bytes.size();
}

namespace {

// The encoding a byte-order mark names, and the mark's length.
std::optional<std::pair<QStringConverter::Encoding, int>> byteOrderMark(const QByteArray &b)
{
    auto starts = [&b](std::initializer_list<unsigned char> mark) {
        if (b.size() < static_cast<qsizetype>(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : mark)
            if (static_cast<unsigned char>(b[i++]) != c)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return std::pair{QStringConverter::Utf8, 3};
    // UTF-32LE is tested before UTF-16LE, because FF FE begins both marks.
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return std::pair{QStringConverter::Utf32LE, 4};
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return std::pair{QStringConverter::Utf32BE, 4};
    if (starts({0xFF, 0xFE}))
        return std::pair{QStringConverter::Utf16LE, 2};
    if (starts({0xFE, 0xFF}))
        return std::pair{QStringConverter::Utf16BE, 2};
    return std::nullopt;
}

QString decodeText(const QByteArray &bytes)
{
    if (const auto bom = byteOrderMark(bytes)) {
        // The mark's bytes are skipped before decoding.
        QStringDecoder decoder(bom->first, QStringConverter::Flag::Stateless);
        return decoder(bytes.mid(bom->second));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // The decoder is stateless and sees the whole buffer, so hasError covers every byte.
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the code page of Hungarian Windows systems.
    QStringDecoder cp1250("windows-1250");
    // If no Windows-1250 decoder is available, the bytes are read as Latin-1.
    return cp1250.isValid() ? cp1250(bytes) : QString::fromLatin1(bytes);
}

} // namespace

QStringList decodeLines(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR followed by LF is one line break, so "a\r\nb\rc\n" gives "a", "b" and "c".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line break is kept, and a final break adds no empty line.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

std::optional<QStringList> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also gives nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeLines(bytes);
}

bool namesGroup(const QStringList &lines, const QString &groupName)
{
    return !lines.isEmpty() && lines.front().trimmed() == groupName.trimmed();
}

std::vector<Entry> entries(const QStringList &lines)
{
    std::vector<Entry> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        int depth = 0;
        // Only leading TABs count toward depth; leading blanks stay in the text.
        while (depth < line.size() && line.at(depth) == u'\t')
            ++depth;
        Entry e;
        e.lineNumber = static_cast<int>(i) + 1;
        e.depth = depth;
        e.text = cutNodeText(line.mid(depth));
        // The depth test comes after the count, so a line starting with a blank also has depth 0
        // and is skipped.
        if (depth == 0 || e.text.trimmed().isEmpty())
            continue;
        // The nearest entry above with fewer TABs: up the chain of the previous entry's parents.
        int p = static_cast<int>(out.size()) - 1;
        while (p >= 0 && out[static_cast<size_t>(p)].depth >= depth)
            p = out[static_cast<size_t>(p)].parent;
        e.parent = p;
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<Unstorable> firstUnstorable(const std::vector<Entry> &entries)
{
    for (const Entry &e : entries) {
        // The whole text is tested first, and only a failing text is tested character by
        // character.
        if (latin2::canEncode(e.text))
            continue;
        for (qsizetype i = 0; i < e.text.size(); ++i) {
            if (latin2::canEncode(e.text.mid(i, 1)))
                continue;
            QString character = e.text.at(i);
            // A surrogate pair is kept together, so the message shows the whole character.
            if (e.text.at(i).isHighSurrogate() && i + 1 < e.text.size())
                character += e.text.at(i + 1);
            return Unstorable{e.lineNumber, character};
        }
    }
    return std::nullopt;
}

QString unstorableMessage(const Unstorable &problem)
{
    // The code point is written in upper-case hexadecimal and padded to four digits, so 0x20AC
    // gives "20AC".
    const QString code = QString::number(problem.character.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("A file %1. sorában olyan karakter áll (\u201e%2\u201d, U+%3), amely nem tárolható az "
                          "adatbázisban (ISO-8859-2); a kérdésfa nem változott.")
        .arg(problem.lineNumber)
        .arg(problem.character, code);
}

namespace {

// The candidate sits where the line sits: every ancestor below the top node has the text
// and the depth of the line's parent line, which is exactly one TAB shallower each time.
bool ancestorsAgree(const KerdesNode *candidate, const std::vector<Entry> &entries, const Entry &line)
{
    const Entry *current = &line;
    // This climbs the tree and the file's parent chain together. It fails when the file's chain
    // ends first.
    for (const KerdesNode *a = candidate->parent(); a && !a->isTop(); a = a->parent()) {
        if (current->parent < 0)
            return false;
        const Entry &up = entries[static_cast<size_t>(current->parent)];
        // The depth tests also reject a parent line more than one TAB shallower than its child.
        if (up.depth != current->depth - 1 || up.depth != a->depth() || up.text != a->data.NodeText)
            return false;
        current = &up;
    }
    return true;
}

} // namespace

std::vector<KerdesNode *> merge(QuestionTreeModel &model, const std::vector<Entry> &entries)
{
    std::vector<KerdesNode *> added;
    KerdesNode *top = model.top();
    // Without a top node, nothing is merged.
    if (!top)
        return added;

    // The first node in pre-order with each text, kept up to date as nodes are added, so a
    // line finds its only candidate without a walk over the tree.
    QHash<QString, KerdesNode *> firstWithText;
    // Only the first text in pre-order counts, matching the rule that the first node with a text
    // is the only candidate.
    for (KerdesNode *n = top->nextPreorder(); n; n = n->nextPreorder())
        if (!firstWithText.contains(n->data.NodeText))
            firstWithText.insert(n->data.NodeText, n);

    // cursor is the node of the previous line, whether that line was an anchor or a new node.
    KerdesNode *cursor = top;
    int lastDepth = 0;
    for (const Entry &line : entries) {
        KerdesNode *candidate = firstWithText.value(line.text);
        if (candidate && candidate->depth() == line.depth && ancestorsAgree(candidate, entries, line)) {
            // An anchor moves the cursor, so the new lines after it are placed relative to the
            // existing node.
            cursor = candidate;
            lastDepth = line.depth;
            continue;
        }
        TKerdesNodeData d;
        d.NodeId = -1;
        d.NodeText = line.text;
        d.NodeExport = true;
        KerdesNode *node = nullptr;
        // At the same depth, the new node becomes the cursor's next sibling.
        if (line.depth == lastDepth && !cursor->isTop()) {
            node = model.insertAfter(cursor, std::move(d));
        } else if (line.depth > lastDepth || cursor->isTop()) {
            node = model.appendChild(cursor, std::move(d));
        } else {
            // For a shallower line, the climb stops at the first ancestor shallower than the line.
            // From a cursor at depth 3, a line at depth 1 climbs to the top and becomes its last
            // child.
            KerdesNode *ancestor = cursor->parent();
            while (!ancestor->isTop() && ancestor->depth() >= line.depth)
                ancestor = ancestor->parent();
            node = model.appendChild(ancestor, std::move(d));
        }
        KerdesNode *&first = firstWithText[node->data.NodeText];
        // A new node that comes earlier in pre-order than the stored one replaces it, so later
        // lines still see the first node with that text.
        if (!first || node->precedes(first))
            first = node;
        added.push_back(node);
        cursor = node;
        lastDepth = line.depth;
    }
    return added;
}

} // namespace editor::treefile
