#pragma once

// Fixtures of the grid and consult tests: a table of stations' clients, either on the real
// orbenta-server in this process (PrepararClientes: the consult tests) or in a small provider
// that answers the WHERE text of the requests by running it on an in-memory SQLite copy of
// the table (the client's SQL Server date forms turned into SQLite's) and applies deltas to
// it (the grid tests, which need no server).

#include "data/ColumnStore.h"
#include "data/DataPacket.h"
#include "data/QueryDataSet.h"

#include <QSqlDatabase>

#include <atomic>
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
std::unique_ptr<TQueryDataSet> criarClientes(IDataSetProvider &provider);

// The values of client `codigo` (1, 2, ...) as both providers hold them.
QString nomeCliente(int codigo);
int cidadeCliente(int codigo); // index into NomesCidades
QDate dataCliente(int codigo);
TCurrency valorCliente(int codigo);

class TServerInstance;
// The clients' table ("CLIENTES", `rows` rows) and the cities' table ("CIDADES_CLIENTE", five)
// on a server, with their providers "dspCliente" and "dspCidadeCliente" (ID, NOME, ATIVO). While
// RecusarGravacao is set the server refuses every write of clients with "Registro em uso por
// outro usuário".
void PrepararClientes(TServerInstance &server, int rows);
inline std::atomic<bool> RecusarGravacao{false};

// The cells of the first sheet of an XLSX file, row by row, as texts (numbers as written).
std::vector<QStringList> lerXlsx(const QString &path);
