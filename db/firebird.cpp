/*
 * Wraps the Firebird client interfaces in a small connection, transaction and query layer.
 * Database attaches to a local file or a server path using textual settings, Transaction starts
 * and ends engine transactions on it, and Query prepares SQL written with ":name" parameters,
 * fills an input message and reads result rows through Field. Database keeps registries of its
 * live Transaction and Query objects, so closing it can free their statements and roll back their
 * transactions before detaching. Commit and rollback first close the cursors of the queries bound
 * to that transaction. Calls wrapped in guard() turn engine exceptions into fb::Error, carrying
 * the message and the error codes, and texts cross to the engine as ISO 8859-2 bytes through
 * latin2.
 */
#include "db/firebird.h"

#include "db/latin2.h"
#include "common/paths.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <unistd.h>

using namespace Firebird;

namespace fb {

namespace detail {
// Frees the interface a Handle owns. Reference-counted interfaces lose a reference and the others
// are disposed; the branch is chosen at compile time from T's base.
template <typename T>
void Handle<T>::drop(T *p) noexcept
{
    if constexpr (std::is_base_of_v<IReferenceCounted, T>)
        p->release();
    else
        p->dispose();
}
} // namespace detail

using detail::Handle;

namespace {

// SQL dialect used for prepare, for direct execution and when a database is created.
constexpr unsigned kDialect = 3;
// Character-set id set on the text and text-blob slots of the input layout, so the engine reads
// the bytes from latin2::fromUnicode as ISO 8859-2.
constexpr unsigned kCharsetIso8859_2 = 22;
// The longest text a VARCHAR parameter carries; longer texts go as text blobs, so that the
// engine itself converts them or reports the truncation.
constexpr unsigned kMaxVarchar = 32765;

// Lazily fetched entry point of the client library; the function-local static is initialised once,
// on first use.
IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

// Dispatcher used for attachDatabase and createDatabase.
IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

// Utility interface used for status text, parameter-block builders and date/time decoding.
IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

// A status object for one or a few calls; a failed call throws FbException, which guard()
// turns into fb::Error.
class Status {
public:
    // Each Status takes a fresh status object from the master interface; its Handle disposes it
    // when the Status goes away.
    Status() : m_status(master()->getStatus()), m_wrapper(m_status.get()) {}
    // Overloading unary & lets call sites write &st and hand the engine the throwing wrapper
    // rather than the Status object.
    ThrowStatusWrapper *operator&() { return &m_wrapper; }

private:
    // Declared before m_wrapper on purpose: members initialise in declaration order, and the
    // wrapper is built from m_status.get().
    Handle<IStatus> m_status;
    ThrowStatusWrapper m_wrapper;
};

QString formatStatus(const IStatus *status)
{
    // The engine writes its formatted message into this fixed buffer, truncating longer text; the
    // bytes are then decoded as Latin-2 and trimmed.
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, const_cast<IStatus *>(status));
    QString text = latin2::toUnicode(buf, static_cast<qsizetype>(std::strlen(buf))).trimmed();
    return text.isEmpty() ? QStringLiteral("Ismeretlen adatbázis-hiba") : text;
}

// Collects the engine error codes of a failure, so callers can test for one with Error::has.
std::vector<long> errorCodes(const IStatus *status)
{
    std::vector<long> codes;
    // The vector is a list of (kind, value) pairs ending with isc_arg_end; the kinds that
    // carry a code are isc_arg_gds; strings and numbers fill in the message.
    for (const intptr_t *v = const_cast<IStatus *>(status)->getErrors(); v && *v != isc_arg_end; v += 2)
        if (v[0] == isc_arg_gds)
            codes.push_back(static_cast<long>(v[1]));
    return codes;
}

// Runs f and rethrows an engine FbException as fb::Error. The return type follows f, so a lambda's
// result passes straight through. Errors that f throws itself, such as the parameter-count check
// in ensurePrepared, are not caught and propagate unchanged.
template <typename F>
auto guard(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const FbException &e) {
        throw Error(formatStatus(e.getStatus()), errorCodes(e.getStatus()));
    }
}

// Ends an interface with the call that releases it on success; when that call fails the
// last reference is dropped all the same. For destructors and for cleaning up after an error.
template <typename T, typename End>
void endQuietly(Handle<T> &h, End end) noexcept
{
    // An empty handle has nothing to end.
    if (!h)
        return;
    try {
        Status st;
        end(h.get(), &st);
        // Reached only when the end call succeeded; when it throws, reset() below drops the
        // reference instead.
        h.ended();
    } catch (...) {
    }
    h.reset();
}

// Pairs a setting word with the parameter-block tag it stands for.
struct ParamName {
    const char *text;
    unsigned char tag;
};

// Connection parameter texts, as the stored settings spell them; each takes a value.
const ParamName kDpbNames[] = {
    {"user_name", isc_dpb_user_name}, {"user", isc_dpb_user_name},         {"password", isc_dpb_password},
    {"lc_ctype", isc_dpb_lc_ctype},   {"sql_role_name", isc_dpb_sql_role_name},
};

// Connection parameter texts whose value is a whole number.
const ParamName kDpbIntNames[] = {
    {"connect_timeout", isc_dpb_connect_timeout}, // seconds
};

// Transaction parameter texts; none takes a value.
const ParamName kTpbNames[] = {
    {"read_committed", isc_tpb_read_committed}, {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version}, {"nowait", isc_tpb_nowait},
    {"wait", isc_tpb_wait},                     {"read", isc_tpb_read},
    {"write", isc_tpb_write},                   {"concurrency", isc_tpb_concurrency},
    {"consistency", isc_tpb_consistency},
};

// Exact, case-sensitive match that returns the first hit or null. Callers lowercase and trim the
// key first.
const ParamName *findName(const auto &table, const QString &key)
{
    for (const ParamName &n : table)
        if (key == QLatin1String(n.text))
            return &n;
    return nullptr;
}

// Copies the builder's buffer, since the builder is freed when its Handle leaves the caller's
// scope.
std::vector<unsigned char> bufferOf(IXpbBuilder *b, ThrowStatusWrapper *st)
{
    const unsigned len = b->getBufferLength(st);
    const unsigned char *buf = b->getBuffer(st);
    return std::vector<unsigned char>(buf, buf + len);
}

// The builder refuses some values itself (too long a block, for one); its message is the one
// the caller sees.
std::vector<unsigned char> buildDpb(const QStringList &params, const std::vector<std::pair<unsigned char, QByteArray>> &extraStrings = {},
                                    const std::vector<std::pair<unsigned char, int>> &extraInts = {})
{
    // Each setting is "key=value"; the key is trimmed and lowercased, the value trimmed, and a
    // setting without '=' gets an empty value. For example, " Connect_Timeout = 15 " becomes the
    // integer item 15 under isc_dpb_connect_timeout, while "lc_ctype=ISO8859_2" becomes a Latin-2
    // string item.
    std::vector<std::pair<unsigned char, QByteArray>> items;
    std::vector<std::pair<unsigned char, int>> ints;
    for (const QString &p : params) {
        const int eq = p.indexOf(u'=');
        const QString key = (eq < 0 ? p : p.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : p.mid(eq + 1).trimmed();
        if (const ParamName *n = findName(kDpbIntNames, key)) {
            bool ok = false;
            const int v = value.toInt(&ok);
            // A value that is not a number, or is negative, is rejected before any builder call.
            if (!ok || v < 0)
                throw Error(QStringLiteral("Hibás kapcsolódási paraméter: %1").arg(p));
            ints.emplace_back(n->tag, v);
            continue;
        }
        const ParamName *n = findName(kDpbNames, key);
        if (!n)
            throw Error(QStringLiteral("Ismeretlen kapcsolódási paraméter: %1").arg(p));
        items.emplace_back(n->tag, latin2::fromUnicode(value));
    }
    // Extra items from the caller follow the parsed ones, in the order given.
    items.insert(items.end(), extraStrings.begin(), extraStrings.end());
    ints.insert(ints.end(), extraInts.begin(), extraInts.end());
    // Builder failures, such as a block that grows too long, reach the caller as Error through
    // guard().
    return guard([&] {
        Status st;
        Handle<IXpbBuilder> b(util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
        for (const auto &[tag, value] : items)
            b->insertString(&st, tag, value.constData());
        for (const auto &[tag, value] : ints)
            b->insertInt(&st, tag, value);
        return bufferOf(b.get(), &st);
    });
}

// Each setting is a bare word naming one tag; tags keep their order, and an unknown word throws
// before a builder is made.
std::vector<unsigned char> buildTpb(const QStringList &params)
{
    std::vector<unsigned char> tags;
    for (const QString &p : params) {
        const ParamName *n = findName(kTpbNames, p.trimmed().toLower());
        if (!n)
            throw Error(QStringLiteral("Ismeretlen tranzakció-paraméter: %1").arg(p));
        tags.push_back(n->tag);
    }
    return guard([&] {
        Status st;
        Handle<IXpbBuilder> b(util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        for (unsigned char tag : tags)
            b->insertTag(&st, tag);
        return bufferOf(b.get(), &st);
    });
}

// Replaces ":name" by "?" outside quotes and comments; returns the names in order.
// Statements with a procedural body (where ":name" is a local variable) are left alone.
std::string translateNamedParams(const QString &sql, std::vector<QString> &names)
{
    // A statement starting with EXECUTE BLOCK, CREATE, ALTER or RECREATE is returned unchanged
    // apart from encoding, and names stays empty.
    static const QRegularExpression psql(QStringLiteral("^\\s*(execute\\s+block|create|alter|recreate)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (psql.match(sql).hasMatch())
        return latin2::fromUnicode(sql).toStdString();
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // Quoted text is copied as is; a doubled quote is an escape, so 'it''s :x' yields no
        // parameter. An unclosed quote copies everything to the end.
        if (c == u'\'' || c == u'"') {
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += sql.mid(start, i - start);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype start = i;
            while (i < n && sql.at(i) != u'\n')
                ++i;
            out += sql.mid(start, i - start);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // An unclosed block comment runs to the end of the text.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            names.push_back(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // The translated text is encoded as Latin-2 for the engine.
    return latin2::fromUnicode(out).toStdString();
}

QDate fbDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    // The engine stores a date as a day number; decodeDate splits it into calendar parts.
    util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime fbTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    util()->decodeTime(t, &h, &m, &s, &frac);
    // Engine time fractions are ten-thousandths of a second, so dividing by 10 gives milliseconds;
    // for example, 12345 becomes 1234 ms.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

} // namespace

// The client library takes SIGINT, SIGTERM and SIGHUP at the first attach to shut its
// engine down, after which the program would go on with dead connections. The program
// takes them back and ends at once: a graceful detach after such a signal was seen to spin
// forever in the engine, holding locks that other programs on the file wait for. Committed
// work is on disk; the engine treats the rest like any ended process.
namespace {
void onTerminationSignal(int sig)
{
    // The exit status follows the shell convention of 128 plus the signal number, so SIGTERM (15)
    // exits with 143. _exit skips destructors and atexit handlers, so no detach runs.
    _exit(128 + sig);
}

void takeOverTerminationSignals()
{
    // The zeroed sigaction leaves sa_flags empty, and each call replaces whatever handler the
    // client library installed.
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
}
} // namespace

// Sets the FIREBIRD environment variable, which names the client library's root folder. Only the
// first call counts, even one with an empty folder, which leaves the environment untouched.
void usePrivateRoot(const QString &rootFolder)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!rootFolder.isEmpty())
        ::setenv("FIREBIRD", rootFolder.toLocal8Bit().constData(), 1);
}

void usePrivateRootBesideProgram()
{
    // Points the client at a folder named "firebird" under the program folder.
    usePrivateRoot(paths::programFolder() + QStringLiteral("firebird"));
}

// ---------------------------------------------------------------- Database

Database::Database() = default;

Database::~Database()
{
    // close() may throw when detach fails; a destructor must not let that escape.
    try {
        close();
    } catch (...) {
    }
}

// Used throughout as the open check: engine work on a closed Database throws here before any
// engine call.
IAttachment *Database::attachment() const
{
    if (!m_att)
        throw Error(QStringLiteral("Az adatbázis nincs megnyitva."));
    return m_att.get();
}

namespace {
Handle<IAttachment> attach(const QString &databaseName, const std::vector<unsigned char> &dpb)
{
    // The path is passed in the local 8-bit encoding, not Latin-2, because it names a file or
    // server.
    const QByteArray path = databaseName.toLocal8Bit();
    return guard([&] {
        Status st;
        return Handle<IAttachment>(
            provider()->attachDatabase(&st, path.constData(), static_cast<unsigned>(dpb.size()), dpb.data()));
    });
}

void detach(Handle<IAttachment> &att)
{
    // On failure the Error propagates before ended(), so the handle still holds its reference.
    guard([&] {
        Status st;
        att->detach(&st);
        att.ended();
    });
}
} // namespace

bool Error::has(long code) const
{
    // Linear search over the codes gathered by errorCodes.
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

namespace {
// The part before the colon that makes a name a server name, or -1.
qsizetype serverColon(const QString &name)
{
    // For a bracketed IPv6 host the search for the colon starts at the closing bracket; for
    // example, "[::1]:/db/a.fdb" gives 5.
    qsizetype from = 0;
    if (name.startsWith(u'[')) { // IPv6 address in brackets
        from = name.indexOf(u']');
        if (from < 0)
            return -1;
    }
    // "dbhost:/srv/a.fdb" gives 6. "C:\\data\\a.fdb" has its colon at 1 and counts as local. A
    // colon at the start or at the very end also gives -1.
    const qsizetype colon = name.indexOf(u':', from);
    // Firebird reads every name with a colon after its first character as host:path; a
    // drive letter is the one exception kept here, for files named the Windows way.
    if (colon <= 1 || colon == name.size() - 1)
        return -1;
    return colon;
}

bool hasProtocol(const QString &name)
{
    for (const char *p : {"inet://", "inet4://", "inet6://"})
        if (name.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

bool isServerPath(const QString &name)
{
    const QString n = name.trimmed();
    // serverColon reports -1 for "no server", so only a positive position counts.
    return hasProtocol(n) || serverColon(n) > 0;
}

QString serverOf(const QString &name)
{
    const QString n = name.trimmed();
    if (hasProtocol(n)) {
        const QString rest = n.mid(n.indexOf(QStringLiteral("://")) + 3);
        return rest.left(rest.indexOf(u'/'));
    }
    const qsizetype colon = serverColon(n);
    // Without a protocol, the host is the text before the colon; a local path gives an empty
    // string.
    return colon > 0 ? n.left(colon) : QString();
}

void Database::open()
{
    // Opening an open Database does nothing.
    if (m_att)
        return;
    const bool server = isServerPath(databaseName);
    try {
        // Server paths use serverParams when it is not empty, otherwise params. Errors from
        // parsing the settings are thrown inside this try as well, so for a server they get the
        // host sentence too.
        m_att = attach(databaseName, buildDpb(server && !serverParams.isEmpty() ? serverParams : params));
    } catch (const Error &e) {
        // Local failures keep the engine's own text and codes unchanged.
        if (!server)
            throw;
        // Firebird's own text alone does not say which server was meant, nor, for a refused
        // login, that the fault is in the configuration file's User and Password.
        const QString host = serverOf(databaseName);
        QString sentence;
        if (e.has(isc_login))
            sentence = QStringLiteral("A(z) %1 adatbázis-kiszolgáló nem fogadta el a felhasználónevet vagy a jelszót.").arg(host);
        else if (e.has(isc_network_error) || e.has(isc_net_connect_err) || e.has(isc_net_connect_listen_err))
            sentence = QStringLiteral("A(z) %1 adatbázis-kiszolgáló nem érhető el.").arg(host);
        else
            sentence = QStringLiteral("A(z) %1 adatbázis-kiszolgálón nem nyitható meg az adatbázis.").arg(host);
        // The engine codes are kept, so callers can still test the wrapped error with has().
        throw Error(sentence + u'\n' + e.text(), e.codes());
    }
    // Reached only after a successful attach, because the client library installs its own handlers
    // at attach; repeating this on each open keeps the program's handlers in place.
    takeOverTerminationSignals();
}

void Database::create(const QString &path, const QString &user, const QString &password, int pageSize,
                      const QString &defaultCharset)
{
    // Any current connection is closed first, freeing its queries' statements and rolling back its
    // transactions.
    close();
    // The engine refuses a non-builtin client character set while the file is being made,
    // so the file is created with the owner alone and then opened with the full parameters.
    const auto dpb = buildDpb({QStringLiteral("user_name=%1").arg(user), QStringLiteral("password=%1").arg(password)},
                              {{isc_dpb_set_db_charset, latin2::fromUnicode(defaultCharset)}},
                              {{isc_dpb_page_size, pageSize}, {isc_dpb_sql_dialect, int(kDialect)}});
    // The page size and dialect are fixed when the file is made; the default character set is
    // passed as Latin-2 bytes.
    const QByteArray file = path.toLocal8Bit();
    Handle<IAttachment> att = guard([&] {
        Status st;
        return Handle<IAttachment>(
            provider()->createDatabase(&st, file.constData(), static_cast<unsigned>(dpb.size()), dpb.data()));
    });
    // If detaching fails, the Error propagates before databaseName changes, so the Database stays
    // closed and keeps its old name.
    detach(att);
    databaseName = path;
    // Reopens through open(), so the settings in params, including the client character set,
    // apply.
    open();
}

void Database::setForcedWrites(bool on)
{
    // The setting is stored in the file; the engine applies it on attach.
    close();
    // A short-lived attach carries the force_write item and is detached at once; open() then
    // reconnects with the normal settings.
    Handle<IAttachment> att = attach(databaseName, buildDpb(params, {}, {{isc_dpb_force_write, on ? 1 : 0}}));
    detach(att);
    open();
}

void Database::close()
{
    // Closing a closed Database does nothing.
    if (!m_att)
        return;
    // Statements and transactions belong to the attachment, so they are freed before it goes; the
    // Query and Transaction objects stay registered and can be used again after a reopen.
    for (Query *q : m_queries)
        q->release();
    for (Transaction *t : m_transactions)
        t->forget();
    // A connection that cannot detach cleanly is dropped all the same, and the error reported.
    Handle<IAttachment> att = std::move(m_att);
    detach(att);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db, QStringList p) : params(std::move(p)), m_db(&db)
{
    // The Transaction registers itself with its Database and uses it again in its destructor, so
    // the Database must outlive it.
    m_db->m_transactions.insert(this);
}

Transaction::~Transaction()
{
    // A transaction still running when its object is destroyed is rolled back without reporting
    // errors.
    forget();
    m_db->m_transactions.erase(this);
}

ITransaction *Transaction::handle() const
{
    // Also serves as the "is active" check for commit and rollback.
    if (!m_tra)
        throw Error(QStringLiteral("A tranzakció nem aktív."));
    return m_tra.get();
}

void Transaction::start()
{
    if (m_tra)
        throw Error(QStringLiteral("A tranzakció már aktív."));
    IAttachment *att = m_db->attachment();
    // The parameter block is built before the guarded call, so an unknown setting throws without
    // touching the engine.
    const auto tpb = buildTpb(params);
    m_tra = guard([&] {
        Status st;
        return Handle<ITransaction>(att->startTransaction(&st, static_cast<unsigned>(tpb.size()), tpb.data()));
    });
}

void Transaction::commit()
{
    // Called only for its check: committing an inactive transaction throws.
    handle();
    // Open cursors of queries bound to this transaction are closed first, so none of them is left
    // pointing at the ended transaction.
    for (Query *q : m_db->m_queries)
        if (q->m_tra == this)
            q->close();
    // A commit that fails leaves the transaction active, to be rolled back.
    guard([&] {
        Status st;
        m_tra->commit(&st);
        // ended() runs only after a successful commit, so on failure m_tra still holds the
        // transaction.
        m_tra.ended();
    });
}

void Transaction::rollback()
{
    handle();
    for (Query *q : m_db->m_queries)
        if (q->m_tra == this)
            q->close();
    // The transaction is over even when the rollback reports an error.
    Handle<ITransaction> tra = std::move(m_tra);
    guard([&] {
        Status st;
        tra->rollback(&st);
        tra.ended();
    });
}

// Rolls back quietly; used by the destructor and by Database::close.
void Transaction::forget()
{
    for (Query *q : m_db->m_queries)
        if (q->m_tra == this)
            q->close();
    endQuietly(m_tra, [](ITransaction *t, ThrowStatusWrapper *st) { t->rollback(st); });
}

// ---------------------------------------------------------------- Query

Query::Query(Database &db, Transaction &tra) : m_db(&db), m_tra(&tra)
{
    // The Query registers itself with its Database and uses it again in its destructor, so the
    // Database must outlive it.
    m_db->m_queries.insert(this);
}

Query::~Query()
{
    release();
    m_db->m_queries.erase(this);
}

IStatus *Query::status() const
{
    // One status object per query, created on first use and reused by all of its guarded calls.
    if (!m_status)
        m_status.reset(master()->getStatus());
    return m_status.get();
}

// Drops the prepared statement and both message layouts but keeps m_params, so values already set
// survive a re-prepare.
void Query::release()
{
    close();
    m_inMeta.reset();
    m_inSlots.clear();
    m_in.clear();
    m_describedIn.reset();
    m_outMeta.reset();
    endQuietly(m_stmt, [](IStatement *s, ThrowStatusWrapper *st) { s->free(st); });
    m_select = false;
    m_cols.clear();
    m_row.clear();
}

void Query::setSql(const QString &sql)
{
    // Setting the same text on a prepared query keeps the statement and its layouts.
    if (sql == m_sql && m_stmt)
        return;
    release();
    m_sql = sql;
    m_paramOrder.clear();
    m_fbSql = translateNamedParams(sql, m_paramOrder);
    std::vector<Param> kept;
    m_paramAt.clear();
    // Builds one Param per distinct name, compared without regard to case, and maps each '?'
    // position to it through m_paramAt. Values set under the old text carry over by name. For
    // example, ":a, :B, :A" gives m_params {a, B} and m_paramAt {0, 1, 0}.
    for (const QString &name : m_paramOrder) {
        const auto same = [&](const Param &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; };
        const auto have = std::find_if(kept.begin(), kept.end(), same);
        if (have != kept.end()) {
            m_paramAt.push_back(static_cast<size_t>(have - kept.begin()));
            continue;
        }
        m_paramAt.push_back(kept.size());
        const auto old = std::find_if(m_params.begin(), m_params.end(), same);
        if (old != m_params.end()) {
            kept.push_back(*old);
        } else {
            Param p;
            p.name = name;
            kept.push_back(p);
        }
    }
    // Names absent from the new text are dropped together with their values.
    m_params = std::move(kept);
}

QStringList Query::paramNames() const
{
    QStringList out;
    for (const Param &p : m_params)
        out << p.name;
    return out;
}

// Lookup ignores case; an unknown name throws.
Query::Param &Query::param(const QString &name)
{
    for (Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Nincs ilyen paraméter: %1").arg(name));
}

void Query::setString(const QString &name, const QString &value)
{
    Param &p = param(name);
    p.type = ParamType::String;
    // Text is stored as Latin-2 bytes, the form in which it goes into the message.
    p.bytes = latin2::fromUnicode(value);
    p.null = false;
}

void Query::setInteger(const QString &name, qint64 value)
{
    Param &p = param(name);
    p.type = ParamType::Integer;
    p.integer = value;
    p.null = false;
}

void Query::setMemo(const QString &name, const QString &value)
{
    Param &p = param(name);
    p.type = ParamType::Memo;
    p.bytes = latin2::fromUnicode(value);
    p.null = false;
}

void Query::setBlob(const QString &name, const QByteArray &value)
{
    Param &p = param(name);
    p.type = ParamType::Blob;
    p.bytes = value;
    p.null = false;
}

void Query::setBoolean(const QString &name, bool value)
{
    Param &p = param(name);
    p.type = ParamType::Boolean;
    // A boolean goes as a one-byte text, and the engine converts it to the column's type.
    p.bytes = value ? "T" : "F";
    p.null = false;
}

void Query::setNull(const QString &name, ParamType type)
{
    Param &p = param(name);
    // The type is kept even for a null, so the slot still has a layout when no value was ever set.
    p.type = type;
    p.bytes.clear();
    p.null = true;
}

void Query::ensurePrepared()
{
    if (m_stmt)
        return;
    // An empty or blank text is rejected before any engine call.
    if (m_sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Üres SQL utasítás."));
    IAttachment *att = m_db->attachment();
    ITransaction *tra = m_tra->handle();
    guard([&] {
        ThrowStatusWrapper st(status());
        // The statement is prepared against this query's transaction, which must be active.
        Handle<IStatement> stmt(att->prepare(&st, tra, 0, m_fbSql.c_str(), kDialect, IStatement::PREPARE_PREFETCH_METADATA));
        Handle<IMessageMetadata> in(stmt->getInputMetadata(&st));
        const unsigned inCount = in->getCount(&st);
        // The engine's marker count must match the names found. A literal '?' outside quotes and
        // comments, for example, makes the engine count exceed the names.
        if (inCount != m_paramOrder.size())
            throw Error(QStringLiteral("Az utasítás paraméterei nem egyeznek: %1").arg(m_sql));
        std::vector<InSlot> inSlots(inCount);
        for (unsigned i = 0; i < inCount; ++i) {
            // The low bit of an engine type code marks a nullable column and is masked off; the
            // layout sets it again later.
            const unsigned type = in->getType(&st, i) & ~1u;
            if (type == SQL_TEXT || type == SQL_VARYING)
                inSlots[i].described = std::min(in->getLength(&st, i), kMaxVarchar);
        }
        Handle<IMessageMetadata> out(stmt->getOutputMetadata(&st));
        const unsigned count = out->getCount(&st);
        std::vector<OutCol> cols;
        cols.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            OutCol c;
            const char *alias = out->getAlias(&st, i);
            // A column without an alias is named after its field.
            c.name = QString::fromLatin1(alias && *alias ? alias : out->getField(&st, i));
            c.type = out->getType(&st, i) & ~1u;
            c.subType = out->getSubType(&st, i);
            c.scale = out->getScale(&st, i);
            c.length = out->getLength(&st, i);
            c.offset = out->getOffset(&st, i);
            c.nullOffset = out->getNullOffset(&st, i);
            cols.push_back(c);
        }
        const unsigned type = stmt->getType(&st);
        // One zeroed buffer holds the current row; Field reads it at the offsets stored per
        // column.
        m_row.assign(out->getMessageLength(&st), 0);
        m_select = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        m_cols = std::move(cols);
        m_inSlots = std::move(inSlots);
        m_inMeta.reset();
        m_describedIn = std::move(in);
        m_outMeta = std::move(out);
        // Members are assigned only after every call that can throw has returned, so a failed
        // prepare leaves the query unprepared. m_inMeta is cleared so the next bind builds a fresh
        // input layout.
        m_stmt = std::move(stmt);
    });
}

void Query::prepare()
{
    ensurePrepared();
}

namespace {
// The type a value is sent as: a text too long for a VARCHAR goes as a text blob.
ParamType sentType(ParamType type, qsizetype size)
{
    // For example, a 40000-byte string goes as a text blob (Memo).
    return type == ParamType::String && size > qsizetype(kMaxVarchar) ? ParamType::Memo : type;
}
} // namespace

// Lays the input message out for the declared parameter types; Firebird converts them to
// the column types and reports overflow or truncation itself. A text slot is as long as the
// statement describes it, or as the longest value sent so far when that is longer.
void Query::layOutInput(ThrowStatusWrapper &st)
{
    // Starts from the described input metadata and overrides each slot's type.
    Handle<IMetadataBuilder> b(m_describedIn->getBuilder(&st));
    for (unsigned i = 0; i < m_inSlots.size(); ++i) {
        InSlot &slot = m_inSlots[i];
        const Param &p = m_params[m_paramAt[i]];
        // A null keeps the slot's previous type once a layout exists, so setting a null does not
        // force a new layout; on the first layout it takes the type given to setNull.
        if (!p.null) {
            slot.type = sentType(p.type, p.bytes.size());
        } else if (!m_inMeta) {
            slot.type = p.type;
        }
        switch (slot.type) {
        case ParamType::String:
        case ParamType::Boolean:
            // Capacity grows and never shrinks: the maximum of the old capacity, the described
            // length, 1, and the value's length. Described 20 with a 35-byte value gives 35, and a
            // later 10-byte value keeps 35.
            slot.capacity = std::max({slot.capacity, slot.described, 1u,
                                      p.null ? 0u : static_cast<unsigned>(p.bytes.size())});
            // Adding 1 to a type code marks the slot nullable, so null indicators can be sent.
            b->setType(&st, i, SQL_VARYING + 1);
            b->setLength(&st, i, slot.capacity);
            b->setCharSet(&st, i, kCharsetIso8859_2);
            break;
        case ParamType::Integer:
            b->setType(&st, i, SQL_INT64 + 1);
            b->setLength(&st, i, sizeof(ISC_INT64));
            b->setScale(&st, i, 0);
            break;
        case ParamType::Memo:
            b->setType(&st, i, SQL_BLOB + 1);
            b->setSubType(&st, i, isc_blob_text);
            b->setCharSet(&st, i, kCharsetIso8859_2);
            b->setLength(&st, i, sizeof(ISC_QUAD));
            break;
        case ParamType::Blob:
            b->setType(&st, i, SQL_BLOB + 1);
            b->setSubType(&st, i, isc_blob_untyped);
            b->setLength(&st, i, sizeof(ISC_QUAD));
            break;
        }
    }
    // The engine computes the offsets of the new layout, and they are stored per slot for
    // bindInput.
    Handle<IMessageMetadata> meta(b->getMetadata(&st));
    for (unsigned i = 0; i < m_inSlots.size(); ++i) {
        m_inSlots[i].offset = meta->getOffset(&st, i);
        m_inSlots[i].nullOffset = meta->getNullOffset(&st, i);
    }
    // The input buffer is sized to the new layout and zeroed.
    m_in.assign(meta->getMessageLength(&st), 0);
    m_inMeta = std::move(meta);
}

namespace {
ISC_QUAD writeBlob(ThrowStatusWrapper &st, IAttachment *att, ITransaction *tra, const QByteArray &bytes)
{
    ISC_QUAD id;
    // A stream blob, written in segments.
    unsigned char bpb[] = {isc_bpb_version1, isc_bpb_type, 1, isc_bpb_type_stream};
    Handle<IBlob> blob(att->createBlob(&st, tra, &id, sizeof bpb, bpb));
    const char *src = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Segments are at most 32768 bytes; 70000 bytes go as 32768 + 32768 + 4464. An empty value
        // makes an empty blob.
        const unsigned chunk = static_cast<unsigned>(std::min<qsizetype>(left, 32768));
        blob->putSegment(&st, chunk, src);
        src += chunk;
        left -= chunk;
    }
    // The blob must be closed before its id goes into the message; ended() runs only after a
    // successful close.
    blob->close(&st);
    blob.ended();
    return id;
}
} // namespace

// Fills the input message with the current values, laying it out again only when a value no
// longer fits (another type, a longer text).
void Query::bindInput(ThrowStatusWrapper &st, ITransaction *tra)
{
    // A statement without parameters sends no input message.
    if (m_inSlots.empty())
        return;
    // Without a layout, fits starts false and forces one.
    bool fits = static_cast<bool>(m_inMeta);
    for (size_t i = 0; fits && i < m_inSlots.size(); ++i) {
        const Param &p = m_params[m_paramAt[i]];
        // Nulls are skipped in this check, since their slot keeps whatever type it has.
        if (p.null)
            continue;
        const InSlot &slot = m_inSlots[i];
        // A new layout is needed when a value's type differs from its slot's type, or a text is
        // longer than the slot's capacity; for example, a 25-byte string in a slot of capacity 20.
        fits = sentType(p.type, p.bytes.size()) == slot.type &&
               ((slot.type != ParamType::String && slot.type != ParamType::Boolean) ||
                p.bytes.size() <= qsizetype(slot.capacity));
    }
    if (!fits)
        layOutInput(st);
    IAttachment *att = m_db->attachment();
    for (size_t i = 0; i < m_inSlots.size(); ++i) {
        const Param &p = m_params[m_paramAt[i]];
        const InSlot &slot = m_inSlots[i];
        unsigned char *data = m_in.data() + slot.offset;
        const short nullFlag = p.null ? -1 : 0;
        // Every slot gets its null indicator, -1 for null and 0 otherwise.
        std::memcpy(m_in.data() + slot.nullOffset, &nullFlag, sizeof nullFlag);
        if (p.null)
            continue;
        switch (slot.type) {
        case ParamType::String:
        case ParamType::Boolean: {
            // sentType moves texts longer than kMaxVarchar to blobs, so the length fits the 2-byte
            // prefix that precedes the bytes.
            const auto len = static_cast<unsigned short>(p.bytes.size());
            std::memcpy(data, &len, sizeof len);
            std::memcpy(data + sizeof len, p.bytes.constData(), len);
            break;
        }
        case ParamType::Integer: {
            const ISC_INT64 v = p.integer;
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case ParamType::Memo:
        case ParamType::Blob: {
            // Blobs are written in the query's transaction before the statement runs, so each run
            // writes new blobs.
            const ISC_QUAD id = writeBlob(st, att, tra, p.bytes);
            std::memcpy(data, &id, sizeof id);
            break;
        }
        }
    }
}

void Query::run(bool wantCursor)
{
    // Any earlier cursor is closed first, and the statement is prepared if needed.
    close();
    ensurePrepared();
    ITransaction *tra = m_tra->handle();
    guard([&] {
        ThrowStatusWrapper st(status());
        bindInput(st, tra);
        IMessageMetadata *inMeta = m_inSlots.empty() ? nullptr : m_inMeta.get();
        void *in = inMeta ? m_in.data() : nullptr;
        // Only a SELECT run through open() gets a cursor. Other statements execute once, writing
        // any single output row straight into m_row.
        if (wantCursor && m_select) {
            m_rs.reset(m_stmt->openCursor(&st, tra, inMeta, in, m_outMeta.get(), 0));
        } else {
            const bool out = !m_cols.empty();
            m_stmt->execute(&st, tra, inMeta, in, out ? m_outMeta.get() : nullptr, out ? m_row.data() : nullptr);
            // After open() on a statement without a cursor, m_openNoCursor makes isNull read the
            // row that execute wrote; after execute() it stays false, so fields read as null.
            m_openNoCursor = wantCursor;
        }
    });
}

void Query::open()
{
    run(true);
    // Fetches the first row, so fields are readable right after open and eof is set when there is
    // none.
    if (m_rs)
        next();
}

void Query::execute()
{
    run(false);
}

void Query::next()
{
    // Without a cursor there is nothing to fetch, so the query reports eof.
    if (!m_rs) {
        m_eof = true;
        return;
    }
    const int r = guard([&] {
        ThrowStatusWrapper st(status());
        return m_rs->fetchNext(&st, m_row.data());
    });
    // Any result other than a fetched row counts as the end.
    m_eof = (r != IStatus::RESULT_OK);
}

void Query::close()
{
    m_openNoCursor = false;
    m_eof = true;
    // The cursor is closed quietly, so closing never throws.
    endQuietly(m_rs, [](IResultSet *rs, ThrowStatusWrapper *st) { rs->close(st); });
}

std::vector<std::vector<QVariant>> Query::fetchAll()
{
    std::vector<std::vector<QVariant>> rows;
    // open() re-runs the statement with the current parameter values.
    open();
    const int n = fieldCount();
    for (; !eof(); next()) {
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(field(i).value());
        rows.push_back(std::move(row));
    }
    close();
    return rows;
}

int Query::fieldCount() const
{
    return static_cast<int>(m_cols.size());
}

Field Query::field(int index) const
{
    // Bounds are checked here, so Field's accessors index m_cols without checks.
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Nincs %1. mező az eredményben.").arg(index));
    // A Field holds only the query and the column index and reads the current row on each call, so
    // it must not outlive the query.
    return Field(this, static_cast<unsigned>(index));
}

int Query::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // -1 when no column has that name or alias, compared without regard to case.
    return -1;
}

Field Query::fieldByName(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Nincs ilyen mező: %1").arg(name));
    return Field(this, static_cast<unsigned>(i));
}

QStringList Query::fieldNames() const
{
    QStringList out;
    for (const OutCol &c : m_cols)
        out << c.name;
    return out;
}

QByteArray Query::readBlob(const unsigned char *quadBytes) const
{
    ISC_QUAD id;
    // The blob id is copied out of the row bytes, which carry no alignment guarantee.
    std::memcpy(&id, quadBytes, sizeof id);
    IAttachment *att = m_db->attachment();
    ITransaction *tra = m_tra->handle();
    return guard([&] {
        ThrowStatusWrapper st(status());
        Handle<IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
        QByteArray out;
        // The blob's total length lets us read it in few calls.
        const unsigned char items[] = {isc_info_blob_total_length};
        unsigned char info[32] = {};
        blob->getInfo(&st, sizeof items, items, sizeof info, info);
        if (info[0] == isc_info_blob_total_length) {
            // The info reply is the item byte, a 2-byte little-endian length, then the value in
            // little-endian bytes; {item, 4, 0, 0x10, 0x27, 0, 0} gives 10000.
            const short l = static_cast<short>(info[1] | (info[2] << 8));
            long total = 0;
            for (int k = 0; k < l && k < 8; ++k)
                total |= static_cast<long>(info[3 + k]) << (8 * k);
            // The total length only presizes the buffer; the loop below reads until no data is
            // left.
            out.reserve(total);
        }
        char buf[65535];
        for (;;) {
            unsigned got = 0;
            // Segments longer than the buffer come back in several pieces, and each piece is
            // appended.
            const int r = blob->getSegment(&st, sizeof buf, buf, &got);
            if (r == IStatus::RESULT_NO_DATA)
                break;
            out.append(buf, got);
        }
        blob->close(&st);
        blob.ended();
        return out;
    });
}

// ---------------------------------------------------------------- Field

bool Field::isNull() const
{
    const auto &c = m_q->m_cols[m_i];
    // Past the last row every field reads as null, except the single row left by open() on a
    // statement without a cursor.
    if (m_q->m_eof && !m_q->m_openNoCursor)
        return true;
    short flag;
    std::memcpy(&flag, m_q->m_row.data() + c.nullOffset, sizeof flag);
    // The engine's null indicator is a 2-byte value; anything other than zero means null.
    return flag != 0;
}

QString Field::name() const
{
    return m_q->m_cols[m_i].name;
}

std::string_view Field::rawText() const
{
    if (isNull())
        return {};
    const auto &c = m_q->m_cols[m_i];
    const char *data = reinterpret_cast<const char *>(m_q->m_row.data() + c.offset);
    // A CHAR value keeps its full declared length, trailing padding included.
    if (c.type == SQL_TEXT)
        return {data, c.length};
    if (c.type == SQL_VARYING) {
        unsigned short len;
        std::memcpy(&len, data, sizeof len);
        // A VARCHAR value starts with a 2-byte length. The view points into m_row, so the next
        // fetch invalidates it.
        return {data + sizeof len, len};
    }
    return {};
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return {};
    const auto &c = m_q->m_cols[m_i];
    // Blob contents are read from the engine on each call.
    if (c.type == SQL_BLOB)
        return m_q->readBlob(m_q->m_row.data() + c.offset);
    if (c.type == SQL_TEXT || c.type == SQL_VARYING) {
        const auto v = rawText();
        return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
    }
    // Other types go through asString and are encoded back to Latin-2.
    return latin2::fromUnicode(asString());
}

namespace {
QString scaledToString(qint64 v, int scale)
{
    // A non-negative scale appends zeros: 7 with scale 2 gives "700".
    if (scale >= 0) {
        QString s = QString::number(v);
        return scale > 0 ? s + QString(scale, u'0') : s;
    }
    const bool neg = v < 0;
    // Pads to at least one digit before the point; 5 with scale -2 gives "005" and then "0.05",
    // and -12345 with scale -2 gives "-123.45".
    QString digits = QString::number(neg ? -v : v).rightJustified(-scale + 1, u'0');
    digits.insert(digits.size() + scale, u'.');
    return neg ? u'-' + digits : digits;
}
} // namespace

QString Field::asString() const
{
    if (isNull())
        return {};
    const auto &c = m_q->m_cols[m_i];
    const unsigned char *data = m_q->m_row.data() + c.offset;
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const auto v = rawText();
        return latin2::toUnicode(v.data(), static_cast<qsizetype>(v.size()));
    }
    case SQL_BLOB:
        return latin2::toUnicode(asBytes());
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scaledToString(asInt64Raw(), c.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Uses QString::number's default format of six significant digits.
        return QString::number(asDouble());
    case SQL_BOOLEAN:
        return *data ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // Dates, times and timestamps are formatted through their QVariant.
        return value().toString();
    }
}

// Reads the stored integer without its scale and without a null check; callers check null first.
// Other column types give 0.
qint64 Field::asInt64Raw() const
{
    const auto &c = m_q->m_cols[m_i];
    const unsigned char *data = m_q->m_row.data() + c.offset;
    switch (c.type) {
    case SQL_SHORT: {
        int16_t v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_LONG: {
        int32_t v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_INT64: {
        int64_t v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

qint64 Field::asInt64() const
{
    if (isNull())
        return 0;
    const auto &c = m_q->m_cols[m_i];
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 v = asInt64Raw();
        // Negative scales divide and truncate toward zero: 12345 with scale -2 gives 123.
        for (int s = c.scale; s < 0; ++s)
            v /= 10;
        for (int s = 0; s < c.scale; ++s)
            v *= 10;
        return v;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Floating values are truncated toward zero.
        return static_cast<qint64>(asDouble());
    default: {
        bool ok = false;
        // Other types are parsed from their text, giving 0 when that fails.
        const qint64 v = asString().trimmed().toLongLong(&ok);
        return ok ? v : 0;
    }
    }
}

double Field::asDouble() const
{
    if (isNull())
        return 0;
    const auto &c = m_q->m_cols[m_i];
    const unsigned char *data = m_q->m_row.data() + c.offset;
    switch (c.type) {
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        double v = static_cast<double>(asInt64Raw());
        // 12345 with scale -2 gives 123.45.
        for (int s = c.scale; s < 0; ++s)
            v /= 10;
        return v;
    }
    default:
        return asString().trimmed().toDouble();
    }
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    const auto &c = m_q->m_cols[m_i];
    const unsigned char *data = m_q->m_row.data() + c.offset;
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return asString();
    case SQL_BLOB:
        return c.subType == isc_blob_text ? QVariant(asString()) : QVariant(asBytes());
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled integers come back as double, unscaled ones as qint64.
        return c.scale == 0 ? QVariant(asInt64Raw()) : QVariant(asDouble());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return asDouble();
    case SQL_BOOLEAN:
        return bool(*data);
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        return fbDate(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        return fbTime(t);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        return QDateTime(fbDate(ts.timestamp_date), fbTime(ts.timestamp_time));
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------- scripts

QStringList splitScript(const QString &script)
{
    QStringList out;
    // The terminator starts as ';'. A statement of the form "SET TERM x" changes it and is not
    // returned; for example, "SET TERM ^ ;" is read with ';' and switches to '^', and "SET TERM ;
    // ^" switches back.
    QString term = QStringLiteral(";");
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const qsizetype n = script.size();
    qsizetype start = 0;
    qsizetype i = 0;
    // Trims the text since the last terminator and either applies it as a terminator change or
    // adds it as a statement; empty pieces are dropped.
    auto flush = [&](qsizetype end) {
        const QString stmt = script.mid(start, end - start).trimmed();
        if (!stmt.isEmpty()) {
            const auto m = setTerm.match(stmt);
            if (m.hasMatch())
                term = m.captured(1);
            else
                out << stmt;
        }
    };
    while (i < n) {
        const QChar c = script.at(i);
        // Quotes, line comments and block comments are skipped over so that a terminator inside
        // them does not split, but their text stays in the statement.
        if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n && script.at(i) != c)
                ++i;
            ++i;
        } else if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            while (i < n && script.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (script.mid(i, term.size()) == term) {
            flush(i);
            i += term.size();
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last terminator still forms a statement.
    flush(n);
    return out;
}

void runScript(Transaction &tra, const QString &script)
{
    IAttachment *att = tra.database().attachment();
    // Statements are executed directly, without prepare or parameters.
    for (const QString &stmt : splitScript(script)) {
        // The transaction is started if needed before each statement, since the commit below ends
        // it. A failure throws with the earlier statements already committed and the current
        // transaction still active.
        if (!tra.isActive())
            tra.start();
        const std::string sql = latin2::fromUnicode(stmt).toStdString();
        guard([&] {
            Status st;
            att->execute(&st, tra.handle(), 0, sql.c_str(), kDialect, nullptr, nullptr, nullptr, nullptr);
        });
        // Later statements (triggers, indexes) need the metadata of earlier ones committed.
        tra.commit();
    }
}

} // namespace fb
