#include "Transaction.h"

#include "Database.h"

#include <QSqlError>

TScopedTransaction::TScopedTransaction(TDatabase &db) : m_db(db)
{
    TSqlQuery::exec(m_db, m_db.dialect().beginTransactionSql());
}

TScopedTransaction::~TScopedTransaction()
{
    if (!m_open)
        return;
    // A failed rollback has nothing left to undo; the connection stays usable.
    QSqlQuery q(m_db.connection());
    q.exec(QStringLiteral("ROLLBACK"));
}

void TScopedTransaction::commit()
{
    ORBENTA_ASSERT(m_open);
    TSqlQuery::exec(m_db, QStringLiteral("COMMIT"));
    m_open = false;
}
