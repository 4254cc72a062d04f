#include "db/writescope.h"

#include "db/sqlhelpers.h"

namespace db {

WriteScope::WriteScope(fb::Transaction &transaction) : m_tra(transaction)
{
    sql::RollBackIfActive(m_tra);
    m_tra.start();
}

WriteScope::~WriteScope()
{
    if (m_done || !m_tra.isActive())
        return;
    try {
        m_tra.rollback();
    } catch (...) {
        // The connection is gone; the server drops the work with it. A destructor that
        // throws while an error is already on its way would end the program.
    }
}

void WriteScope::commit()
{
    m_tra.commit();
    m_done = true;
}

} // namespace db
