#pragma once
// The key web server export: the selected group as MySQL scripts (the key, its taxa, its
// questions) and four picture folders, for the server's operators to load. No widgets here:
// the question tree and the matrix grid come in as plain data, the database through a read
// transaction, the questions through the dialog service and the progress through
// CopyProgress.
//
// Every text placed in a SQL literal is escaped for the literal's own quoting, so that
// MySQL reads back exactly what the export means (the HTML entities included). Scripts are
// written under temporary names and renamed only once all of them are complete: an export
// that fails leaves the scripts of the previous one untouched.

#include "editor/exports/groupcopy.h"
#include "editor/matrix/matrixgrid.h"
#include "editor/questions/treerows.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

class DialogService;

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace exports {

using editor::CellStore;
using editor::MatrixGrid;
using editor::TreeRow;
using editor::TreeRows;

// The category number of the key on the server is not known here: the operators replace
// this text in every statement.
inline const QString kKategPlaceholder = QStringLiteral("<KATEG>");

// --- Texts in SQL literals ---------------------------------------------------------------

// "<" as "&lt;", "&" as "&amp;", a double quote as "&#34;"; nothing else changes.
QString htmlEntities(const QString &text);
// For a single-quoted MySQL literal: "'" doubled, "\" escaped, a carriage return as "\r"
// (the mysql and mariadb clients drop a CR before a line's end, also inside a literal; a
// line feed stays as it is, so a text's line breaks still show as such in the script).
QString sqlSingle(const QString &text);
// For a double-quoted MySQL literal: the double quote and "\" escaped, CR as above.
QString sqlDouble(const QString &text);
// The entities, for a single-quoted literal (names, question texts, hints).
QString htmlizer(const QString &text);
// "&" as "&amp;", for a single-quoted literal (descriptions: their own markup stays).
QString htmlizer_desc(const QString &text);

// --- What the scripts say ----------------------------------------------------------------

// The script base: the chosen name with its extension replaced by ".sql".
QString scriptBase(const QString &chosen);

// The exported answer options of the tree, in tree order: the grid row of each (0 when the
// grid has none for it). Their number is the length of every answer string.
std::vector<int> answerRows(const TreeRows &tree, const MatrixGrid &grid);
// A taxon's answer string: per exported answer option the first character of its grid cell
// in that column, "?" for an empty cell or one of blanks only.
QString answerString(const MatrixGrid &grid, const std::vector<int> &rows, int col);

// One line of the question script per written node. A leaf is written when it is exported,
// an inner node when something below it is written; node numbers are positions in the
// whole tree (the top node 0), leaf numbers count the written leaves from 1, so leaf k is
// the k-th character of every answer string.
struct QuestionLine {
    int row = 0;       // index into the tree rows
    int node = 0;      // node_id
    int parent = 0;    // parent_id, 0 for NULL (directly under the top node)
    int leaf = 0;      // kerdes_id, 0 for NULL (an inner node)
};
std::vector<QuestionLine> questionLines(const TreeRows &tree);

// Server list mode: the list box's lines "id=Latin name". Blank lines are skipped; a line
// whose id is not a whole number from 0 up is refused with the message naming it.
struct ServerListEntry {
    qint64 id = 0;
    QString name;
};
std::vector<ServerListEntry> parseServerList(const QString &text);

// --- Pictures ----------------------------------------------------------------------------

struct JpegOut {
    QByteArray bytes;
    QSize size;
};
// Decoded in 256 colours, fitted (up or down) so that its longer side is n, quality 70.
JpegOut fittedJpeg(const QByteArray &jpeg, int n);
// Decoded in full colour, the centred square cut out and resampled to 72 x 72, quality 70.
JpegOut squareJpeg(const QByteArray &jpeg);
// Decoded in 256 colours at its own size, quality 75.
JpegOut fullJpeg(const QByteArray &jpeg);

inline constexpr int kThumbSide = 120;
inline constexpr int kPlaceholderBigSide = 240;
inline constexpr int kSquareSide = 72;

// --- The export --------------------------------------------------------------------------

class WebExportError : public std::runtime_error {
public:
    explicit WebExportError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct WebExportInput {
    qint64 groupId = 0;
    QString groupName;          // as the group selector shows it
    TreeRows tree;              // the question tree as the question page holds it
    const MatrixGrid *grid = nullptr; // the matrix grid, unsaved values included
    QString placeholder;        // path of "empty.jpg"
    bool serverListMode = false; // configuration flag PU
    QString serverList;          // the list box's text (server list mode)
};

struct WebExportResult {
    int taxa = 0;              // exported taxa
    int photos = 0;
    int questions = 0;         // lines of the question script
    QString serverListLeft;    // server list mode: the lines no exported taxon matched
};

// Writes the scripts and pictures next to `chosen`. Throws WebExportError (or a database
// error) with the message for the user; the previous export's scripts are then as they
// were. The read transaction is the caller's.
WebExportResult writeWebExport(fb::Database &db, fb::Transaction &read, const WebExportInput &in,
                               const QString &chosen, CopyProgress &progress);

// The tools dialog's web export: refuses an out-of-date grid, asks for the file, writes,
// reports "kesz" or the failure. Returns true when the export was written; in server list
// mode `serverListLeft` then holds what the list box should show.
bool ExportToMysql(fb::Database &db, fb::Transaction &read, const WebExportInput &in, bool reloadMatrixNeeded,
                   DialogService &dialogs, CopyProgress &progress, QString *serverListLeft = nullptr);

// The message of the refusal while the grid is out of date.
QString gridOutOfDateMessage();
QString saveDialogTitle();
QString doneMessage();

} // namespace exports
