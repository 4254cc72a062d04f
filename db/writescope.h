#pragma once
// The write pattern of one user action as an object: roll back what an earlier failed
// action left active, start the read-write transaction; commit() when the action's work is
// done. A scope left without commit (an exception, an early return) rolls back at once, so a
// failed action holds no record locks while the author reads its error box and the other
// program's writes are not refused meanwhile.

#include "db/firebird.h"

namespace db {

class WriteScope {
public:
    explicit WriteScope(fb::Transaction &transaction);
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    void commit();
    fb::Transaction &transaction() const { return m_tra; }

private:
    fb::Transaction &m_tra;
    bool m_done = false;
};

// Runs work inside a write scope and commits when it returns normally.
template <typename Work> void inWriteScope(fb::Transaction &transaction, Work &&work)
{
    WriteScope scope(transaction);
    work(scope.transaction());
    scope.commit();
}

} // namespace db
