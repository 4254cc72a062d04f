#pragma once
// A thin wrapper over Firebird's OO API: a connection from parameter texts, transactions
// from parameter texts, statements with :named typed parameters, text and binary blobs.
// Every failure is an fb::Error carrying Firebird's own message. Every Firebird interface is
// held by an fb::detail::Handle, so that no error path leaks one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
class ThrowStatusWrapper;
} // namespace Firebird

namespace fb {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, std::vector<long> codes = {})
        : std::runtime_error(message.toStdString()), m_codes(std::move(codes)) {}
    QString text() const { return QString::fromStdString(what()); }
    // Firebird's error codes of the failure (isc_...), outermost first; empty for the
    // wrapper's own errors.
    const std::vector<long> &codes() const { return m_codes; }
    bool has(long code) const;

private:
    std::vector<long> m_codes;
};

// A database name that Firebird sends to a server rather than opening as a local file:
// "host:/path/key.fdb", "host/port:/path/key.fdb", "[ipv6]:/path", "inet://host/path".
// A one-letter name before the colon is a drive letter ("C:\keys\key.fdb"), not a host.
bool isServerPath(const QString &name);
// The server part of such a name ("host" or "host/port"); "" for a local file.
QString serverOf(const QString &name);

class Transaction;
class Query;

namespace detail {
// Owns one reference to a Firebird interface and gives it back when it goes: release() for
// the reference-counted ones (the client library then also ends a statement, cursor, blob
// or transaction still open), dispose() for the disposable ones (status, parameter-block
// builder). A call that ends the interface and releases it on success (close, free,
// commit, rollback, detach) is followed by ended(), so that a failure of that call still
// leaves the handle here to be released.
template <typename T>
class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(T *p) noexcept : m_p(p) {}
    Handle(Handle &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Handle &operator=(Handle &&o) noexcept
    {
        reset(std::exchange(o.m_p, nullptr));
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }

    T *get() const noexcept { return m_p; }
    T *operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    void ended() noexcept { m_p = nullptr; }
    void reset(T *p = nullptr) noexcept
    {
        if (T *old = std::exchange(m_p, p))
            drop(old);
    }

private:
    static void drop(T *p) noexcept; // defined for the interfaces used, in firebird.cpp
    T *m_p = nullptr;
};
} // namespace detail

// Points the client library at a private root folder (firebird.conf, plugins, intl, messages)
// before its first use. Must run before any other call of this wrapper; later calls are no-ops.
void usePrivateRoot(const QString &rootFolder);
// The private root the build puts beside the programs ("firebird" in the program folder).
void usePrivateRootBesideProgram();

// A connection ("attachment"). Parameters are texts such as "user_name=sysdba",
// "password=...", "lc_ctype=ISO8859_2".
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QStringList params;
    // Used instead of params when databaseName names a server (isServerPath); empty means
    // params serve there too.
    QStringList serverParams;
    QString databaseName;
    bool loginPrompt = false; // kept for symmetry with the stored settings; never prompts

    void open();
    void close();
    bool isOpen() const { return static_cast<bool>(m_att); }

    // Creates a new database file and leaves this object connected to it.
    // Page size, default character set and owner as given.
    void create(const QString &path, const QString &user, const QString &password, int pageSize,
                const QString &defaultCharset);
    // Synchronous page writes (on by default). Off only for scratch files: a crash may then
    // corrupt the file.
    void setForcedWrites(bool on);

    Firebird::IAttachment *attachment() const;

private:
    friend class Transaction;
    friend class Query;
    detail::Handle<Firebird::IAttachment> m_att;
    std::set<Transaction *> m_transactions;
    std::set<Query *> m_queries;
};

// Parameters are texts such as "read_committed", "rec_version", "nowait", "read".
class Transaction {
public:
    explicit Transaction(Database &db, QStringList params = {});
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    QStringList params;

    void start();
    void commit();
    void rollback();
    bool isActive() const { return static_cast<bool>(m_tra); }
    Database &database() const { return *m_db; }
    Firebird::ITransaction *handle() const;

private:
    friend class Database;
    friend class Query;
    void forget(); // the connection went away
    Database *m_db;
    detail::Handle<Firebird::ITransaction> m_tra;
};

enum class ParamType { String, Integer, Memo, Blob, Boolean };

// One value of a result row, read straight from the row buffer.
class Field {
public:
    bool isNull() const;
    QString name() const;
    QString asString() const;        // text as stored (CHAR keeps its padding); numbers as decimals; NULL -> ""
    QByteArray asBytes() const;      // raw bytes: Latin-2 text or blob contents
    qint64 asInt64() const;          // NULL -> 0; text is parsed, 0 when not a number
    int asInt() const { return static_cast<int>(asInt64()); }
    double asDouble() const;
    QVariant value() const;          // NULL -> invalid QVariant
    // Latin-2 bytes of a text field without the blob/number handling; fastest path.
    std::string_view rawText() const;

private:
    friend class Query;
    Field(const Query *q, unsigned index) : m_q(q), m_i(index) {}
    qint64 asInt64Raw() const;
    const Query *m_q;
    unsigned m_i;
};

// A statement with its text, named input parameters and, for selects, an open cursor.
// The statement stays prepared, with its input message layout, until the text changes;
// stepping through rows reads into one row buffer without allocating.
class Query {
public:
    Query(Database &db, Transaction &tra);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    // Named parameters (":name" in the text), declared with their type when first set.
    void setString(const QString &name, const QString &value);
    void setInteger(const QString &name, qint64 value);
    void setMemo(const QString &name, const QString &value);
    void setBlob(const QString &name, const QByteArray &value);
    void setBoolean(const QString &name, bool value); // written as "T" / "F"
    void setNull(const QString &name, ParamType type);
    QStringList paramNames() const;

    void prepare();
    void open();     // run a select and stand on its first row
    void next();
    bool eof() const { return m_eof; }
    bool isOpen() const { return static_cast<bool>(m_rs) || m_openNoCursor; }
    void close();
    void execute(); // run a statement without result rows
    // Runs a select and collects every row; the cursor is closed afterwards.
    std::vector<std::vector<QVariant>> fetchAll();

    int fieldCount() const;
    Field field(int index) const;
    Field fieldByName(const QString &name) const; // case-insensitive; throws when missing
    int fieldIndex(const QString &name) const;    // -1 when missing
    QStringList fieldNames() const;

    Transaction &transaction() const { return *m_tra; }

private:
    friend class Field;
    friend class Database;
    friend class Transaction;
    struct Param {
        QString name;
        ParamType type = ParamType::String;
        bool null = true;
        QByteArray bytes;   // string/memo/blob data
        qint64 integer = 0;
    };
    // One position of the input message as it is laid out now.
    struct InSlot {
        ParamType type = ParamType::String;
        unsigned capacity = 0;    // text bytes the slot holds (String and Boolean)
        unsigned described = 0;   // text length the statement describes for it, 0 if not text
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    struct OutCol {
        QString name;
        unsigned type;
        int subType;
        int scale;
        unsigned length;
        unsigned offset;
        unsigned nullOffset;
    };
    void release();
    void ensurePrepared();
    void run(bool wantCursor); // the one path of open() and execute()
    void bindInput(Firebird::ThrowStatusWrapper &st, Firebird::ITransaction *tra);
    void layOutInput(Firebird::ThrowStatusWrapper &st);
    Param &param(const QString &name);
    QByteArray readBlob(const unsigned char *quad) const;

    Database *m_db;
    Transaction *m_tra;
    QString m_sql;
    std::string m_fbSql;                   // text with ":name" replaced by "?"
    std::vector<QString> m_paramOrder;      // names by position
    std::vector<Param> m_params;            // distinct names
    std::vector<size_t> m_paramAt;          // index into m_params by position
    Firebird::IStatus *status() const; // made at first use, then reused by every call
    mutable detail::Handle<Firebird::IStatus> m_status;
    detail::Handle<Firebird::IStatement> m_stmt;
    bool m_select = false;
    detail::Handle<Firebird::IMessageMetadata> m_describedIn; // as the statement describes its input
    detail::Handle<Firebird::IMessageMetadata> m_inMeta;      // as this query sends it
    std::vector<InSlot> m_inSlots;
    std::vector<unsigned char> m_in;
    detail::Handle<Firebird::IResultSet> m_rs;
    detail::Handle<Firebird::IMessageMetadata> m_outMeta;
    std::vector<OutCol> m_cols;
    std::vector<unsigned char> m_row;
    bool m_eof = true;
    bool m_openNoCursor = false;
};

// Runs a script of SQL statements separated by the current terminator; "SET TERM x ;"
// switches the terminator. Each statement runs and commits in the given transaction.
void runScript(Transaction &tra, const QString &script);
// Splits a script the same way, for callers and tests that need the statements.
QStringList splitScript(const QString &script);

} // namespace fb
