#pragma once

// Fixtures of the grid and consult tests: a provider that serves a table of stations' clients
// and answers the WHERE text of the requests by running it on an in-memory SQLite copy of the
// table (the client's SQL Server date forms turned into SQLite's), and applies deltas to it.
// It stands in for the server's providers until they run in-process.

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/QueryDataSet.h"

#include <QSqlDatabase>

#include <map>
#include <memory>

QString fixedGuid(int n);
QString cidadeId(int n);
// ID (key), CODIGO, NOME, CIDADE_ID, CIDADE, DATA (a date), VALOR (money), ATIVO (flag, tag 10),
// EXCLUIDO (flag).
TFieldDefs clienteDefs();
extern const char16_t *const NomesCidades[5];

class TTestProvider : public IDataSetProvider
{
public:
    explicit TTestProvider(int rows);
    ~TTestProvider() override;

    TColumnStore store;
    int getRecordsCalls = 0;
    QString lastOwnerData;
    std::vector<TDelta> lastDeltas;
    bool refuseNextApply = false;

    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override;
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override;
    // Changes one row's name in the table (another user's edit), by its CODIGO.
    void RenomearPorCodigo(int codigo, const QString &nome);
    void RemoverPorCodigo(int codigo);
    // The WHERE text in SQLite's dialect.
    static QString ParaSQLite(const QString &where);

private:
    void criarTabela();
    int slotOf(const QString &id) const;
    QString m_connection;
    std::map<QString, int> m_slotOfId;
    std::vector<bool> m_removed;
};

// A TQueryDataSet of the "dspCliente" provider with its primary and deleted-flag fields set.
std::unique_ptr<TQueryDataSet> criarClientes(TTestProvider &provider);

// The cells of the first sheet of an XLSX file, row by row, as texts (numbers as written).
std::vector<QStringList> lerXlsx(const QString &path);
