#pragma once

// A database transaction that rolls back unless committed, so an exception between the two
// leaves nothing half-written.
//
//   TScopedTransaction tx(db);
//   ... statements ...
//   tx.commit();

class TDatabase;

class TScopedTransaction
{
public:
    explicit TScopedTransaction(TDatabase &db);
    ~TScopedTransaction();
    TScopedTransaction(const TScopedTransaction &) = delete;
    TScopedTransaction &operator=(const TScopedTransaction &) = delete;

    void commit();

private:
    TDatabase &m_db;
    bool m_open = true;
};
