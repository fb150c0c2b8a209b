// The program items and their audio files: read and written in the session's company only,
// through the company of the item's program.

#include "ItensPrograma.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// Filled from the session, not by the client. Both providers' fixedWhere refer to it by this name,
// so the name must match there.
const TProviderParam itensSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Looks for a program with this id in the session's company. A missing program gives false without
// a query, and full access makes no difference: the session's current company is what counts.
bool itensProgramaDaEmpresa(const TRowContext &ctx, const TVariant &programa)
{
    return !programa.isNullOrUnassigned()
           && TSqlQuery::scalar(
                  ctx.db, QStringLiteral("SELECT COUNT(*) FROM PROGRAMAS WHERE PROGRAMA_ID = ? AND EMPRESA_ID = ?"),
                  {programa.toString().trimmed(), ctx.session.companyId})
                      .toInt()
                  > 0;
}

// ITENS_PROGRAMA has no company column, so the item's company is found through the program it
// belongs to. An unknown item and one of another company both give false.
bool itensItemDaEmpresa(const TRowContext &ctx, const TVariant &item)
{
    return !item.isNullOrUnassigned()
           && TSqlQuery::scalar(
                  ctx.db,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM ITENS_PROGRAMA I JOIN PROGRAMAS P ON P.PROGRAMA_ID = I.CODIGOPROGRAMA"
                      " WHERE I.ITENS_ID = ? AND P.EMPRESA_ID = ?"),
                  {item.toString().trimmed(), ctx.session.companyId})
                      .toInt()
                  > 0;
}

// The items of the programs of the session's company, with the program's name.
TProviderDef itensProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspItemPrograma");
    // The join supplies the company to filter on and the program's name. It drops no items, since
    // CODIGOPROGRAMA is mandatory and references PROGRAMAS.
    p.from = QStringLiteral("FROM ITENS_PROGRAMA I JOIN PROGRAMAS P ON P.PROGRAMA_ID = I.CODIGOPROGRAMA");
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DESCRICAO, I.DESCRICAO");
    p.params = {itensSessionCompany};
    TProviderColumn programa =
        hidden(labelled(col("CODIGOPROGRAMA", "I.CODIGOPROGRAMA", T::ftFixedChar, 38), QStringLiteral("Programa")));
    // Hidden from view yet required, because it is the item's link to a program and so to a
    // company.
    programa.required = true;
    TProviderColumn descricao = labelled(col("DESCRICAO", "I.DESCRICAO", T::ftString, 30), QStringLiteral("Descrição"));
    descricao.required = true;
    // The program's name comes from the joined table and is declared not writable; saves go to
    // ITENS_PROGRAMA, which has no such column.
    p.columns = {labelled(col("PROGRAMA_DESCRICAO", "P.DESCRICAO", T::ftString, 30, false), QStringLiteral("Programa")),
                 programa, hidden(keyCol("ITENS_ID", "I.ITENS_ID")), descricao,
                 hidden(col("ULTIMO", "I.ULTIMO", T::ftString, 20))};
    p.table = QStringLiteral("ITENS_PROGRAMA");
    // Any session may attempt a write; what limits it to the company's own items are the two
    // checks below.
    p.read = p.insert = p.modify = p.remove = anySession;
    // Looked up after the columns are set, and by name, so reordering them does not break the
    // checks. The lambdas capture the index by value because p is local to this function.
    const int programaCol = p.columnIndex(QStringLiteral("CODIGOPROGRAMA"));
    // The program named, before and after the change, is one of the session's company.
    p.beforeWrite = [programaCol](const TRowContext &ctx, std::vector<TVariant> &row,
                                  const std::vector<TVariant> &old) {
        // Both sides matter on a change: the stored program keeps a user from altering another
        // company's item, and the final one keeps an item from being moved into another company's
        // program. An insert has no old row, so the first test is skipped.
        if ((!old.empty() && !itensProgramaDaEmpresa(ctx, old[std::size_t(programaCol)]))
            || !itensProgramaDaEmpresa(ctx, finalValue(row, old, programaCol)))
            ServerFaults::refuse(QStringLiteral("Programa inválido."));
    };
    // A delete brings no new values, so the stored program alone decides.
    p.beforeDelete = [programaCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        if (!itensProgramaDaEmpresa(ctx, old[std::size_t(programaCol)]))
            ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
    };
    return p;
}

// The audio files of the items of the session's company. The server stamps when a file was
// registered and last changed.
TProviderDef arquivosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspItemProgramaArquivo");
    // An audio file reaches its company in two steps, from file to item and from item to program.
    p.from = QStringLiteral("FROM ITENS_PROGRAMA_ARQUIVO A JOIN ITENS_PROGRAMA I ON I.ITENS_ID = A.CODIGOITEM"
                            " JOIN PROGRAMAS P ON P.PROGRAMA_ID = I.CODIGOPROGRAMA");
    // Filters on the program's company, not on the EMPRESA_ID that the file row itself carries.
    p.fixedWhere = QStringLiteral("P.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("P.DESCRICAO, I.DESCRICAO, A.ARQUIVO");
    p.params = {itensSessionCompany};
    TProviderColumn item =
        hidden(labelled(col("CODIGOITEM", "A.CODIGOITEM", T::ftFixedChar, 38), QStringLiteral("Item de Programa")));
    // Required because beforeWrite finds the file's company through this item, and the table does
    // not accept a file without one.
    item.required = true;
    TProviderColumn cadastrado =
        labelled(col("CADASTRADO_EM", "A.CADASTRADO_EM", T::ftTimeStamp, 0), QStringLiteral("Cadastrado em"));
    TProviderColumn atualizado =
        labelled(col("ATUALIZADO_EM", "A.ATUALIZADO_EM", T::ftTimeStamp, 0), QStringLiteral("Atualizado em"));
    // The program and item names are read through the joins and are not writable. Both stamps are
    // listed as writable columns, but beforeWrite replaces whatever the client sent in them.
    p.columns = {labelled(col("PROGRAMA_DESCRICAO", "P.DESCRICAO", T::ftString, 30, false), QStringLiteral("Programa")),
                 labelled(col("ITEM_DESCRICAO", "I.DESCRICAO", T::ftString, 30, false), QStringLiteral("Item")),
                 item,
                 hidden(keyCol("ARQUIVOS_ID", "A.ARQUIVOS_ID")),
                 labelled(col("ARQUIVO", "A.ARQUIVO", T::ftString, 100), QStringLiteral("Arquivo")),
                 labelled(col("CAMINHO", "A.CAMINHO", T::ftString, 100), QStringLiteral("Caminho")),
                 labelled(col("RITMO", "A.RITMO", T::ftSmallint, 0), QStringLiteral("Ritmo")),
                 labelled(col("TEMPO", "A.TEMPO", T::ftInteger, 0), QStringLiteral("Tempo")),
                 labelled(col("EOM", "A.EOM", T::ftInteger, 0), QStringLiteral("EOM")),
                 labelled(col("INTRODUCAO", "A.INTRODUCAO", T::ftInteger, 0), QStringLiteral("Introdução")),
                 hidden(col("EMPRESA_ID", "A.EMPRESA_ID", T::ftFixedChar, 38)),
                 cadastrado,
                 atualizado};
    p.table = QStringLiteral("ITENS_PROGRAMA_ARQUIVO");
    // The table requires a company on each file row, next to the one implied by its item. The
    // scope on the next line ties this column to the session.
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // The same value as the column's default in the table.
    p.insertDefaults = {{QStringLiteral("TEMPO"), 0}};
    // These three lookups depend on p.columns being filled already; beforeWrite uses the results
    // directly as positions in the row.
    const int itemCol = p.columnIndex(QStringLiteral("CODIGOITEM"));
    const int cadastradoCol = p.columnIndex(QStringLiteral("CADASTRADO_EM"));
    const int atualizadoCol = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The same double check as for items, one level down: a file cannot be taken from another
        // company's item, nor attached to one.
        if ((!old.empty() && !itensItemDaEmpresa(ctx, old[std::size_t(itemCol)]))
            || !itensItemDaEmpresa(ctx, finalValue(row, old, itemCol)))
            ServerFaults::refuse(QStringLiteral("Item de Programa inválido."));
        // Read once, so a new file gets identical registration and change stamps. On a later
        // change the registration column receives an empty TVariant instead of a time, and the new
        // moment goes to ATUALIZADO_EM alone.
        const TVariant agora(TDateTime::now());
        // The stamps are the server's: a client's value is never written.
        row[std::size_t(cadastradoCol)] = old.empty() ? agora : TVariant();
        row[std::size_t(atualizadoCol)] = agora;
    };
    // Checks the item the stored file hangs on, since the row's own EMPRESA_ID does not show whose
    // program it is.
    p.beforeDelete = [itemCol](const TRowContext &ctx, const std::vector<TVariant> &old) {
        if (!itensItemDaEmpresa(ctx, old[std::size_t(itemCol)]))
            ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
    };
    return p;
}

} // namespace

// Adds the items and their files as two separate providers, each with its own company checks, so
// neither relies on the other having run first.
void registerItensProgramaProviders(TProviderRegistry &registry)
{
    registry.add(itensProvider());
    registry.add(arquivosProvider());
}
