/*
 * Builds, through the application's data modules, the chain of records a contract rests on, and
 * then the contract itself. The first function appends and saves one register after another and
 * copies each new key into the caller's TCadastrosContrato. The second reads keys from that struct
 * to link a contract to its client, contact, product and price table, so it has to run after the
 * first and with the same struct. Failures are raised with ASSERT macros, which leave only the
 * function they stand in; the calling test carries on unless it checks for a fatal failure itself.
 */
#include "JornadaCadastros.h"

#include "comercial/ContratoData.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmPrograma.h"

#include "core/TimeFormat.h"

#include "base/Currency.h"

#include <gtest/gtest.h>

namespace jornada {

namespace {

// Posts the pending row and sends it with no errors tolerated. An empty string means success;
// otherwise the reconcile text comes back, so comparing with QString() in an ASSERT_EQ prints the
// reason for a refusal.
QString jcSalvar(TQueryDataSet &ds)
{
    ds.Post();
    return ds.ApplyUpdates(0) == 0 ? QString() : ds.ReconcileMessage;
}

} // namespace

void criarCadastrosContrato(TCadastrosContrato &c, const QString &programa, const QTime &inicio, const QTime &fim,
                            bool rotativo)
{
    TClienteDM pessoas;
    pessoas.cdsClientes->Open();
    pessoas.cdsClientes->Append();
    pessoas.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria Central"));
    pessoas.cdsClientes->FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QStringLiteral("Padaria Central Ltda"));
    pessoas.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("1"));
    // The key is read before the row is posted, so this relies on CODIGO being filled as soon as
    // the row is appended. The other registers below depend on the same order.
    c.Cliente = pessoas.cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
    ASSERT_EQ(jcSalvar(*pessoas.cdsClientes), QString());
    TContatoDM contatos;
    contatos.cdsContatos->Open();
    contatos.cdsContatos->Append();
    // The contact points at the person, which is why the person is saved first.
    contatos.cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(c.Cliente);
    c.Contato = contatos.cdsContatos->FieldByName(QStringLiteral("CODIGO")).AsString();
    ASSERT_EQ(jcSalvar(*contatos.cdsContatos), QString());
    TRamoDM ramos;
    ramos.cdsRamos->Open();
    ramos.cdsRamos->Append();
    ramos.cdsRamos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Alimentos"));
    c.Ramo = ramos.cdsRamos->FieldByName(QStringLiteral("RAMO_ID")).AsString();
    ASSERT_EQ(jcSalvar(*ramos.cdsRamos), QString());
    TDMFormato formatos;
    formatos.cdsFormato->Open();
    formatos.cdsFormato->Append();
    formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30"));
    // TEMPO is counted in frames, not seconds: at 25 frames per second, 30 seconds would give 750.
    // The cast drops any fraction of a frame.
    formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(int(30 * TTimeFormat::FramesPorSegundo()));
    c.Formato = formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
    formatos.cdsFormato->Post();
    ASSERT_EQ(formatos.ApplyUpdates(0), 0);
    TDmPrograma programas;
    programas.cdsProgramas->Open();
    programas.cdsProgramas->Append();
    programas.cdsProgramas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(programa);
    programas.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("1111111"));
    programas.cdsProgramas->FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(inicio));
    programas.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(fim));
    // When not rotating, the field keeps whatever the appended row holds; no "0" is written.
    if (rotativo)
        programas.cdsProgramas->FieldByName(QStringLiteral("ROTATIVO")).SetAsString(QStringLiteral("1"));
    c.ProgramaId = programas.cdsProgramas->FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
    ASSERT_EQ(jcSalvar(*programas.cdsProgramas), QString());
    // The product the contract sells: spots of the format in the program.
    TProdutoDM produtos;
    produtos.cdsProdutos->Open();
    produtos.cdsProdutos->Append();
    produtos.cdsProdutos->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Pacote ") + programa);
    c.Produto = produtos.cdsProdutos->FieldByName(QStringLiteral("PRODUTO_ID")).AsString();
    // The product row is posted before its item is appended, and the single ApplyUpdates of the
    // module below sends both.
    produtos.cdsProdutos->Post();
    produtos.cdsProdutosItem->Open();
    produtos.cdsProdutosItem->Append();
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
    // Read from the format's dataset, which is still open on the saved row, so `formatos` must
    // live until here.
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("FORMATO_ID"))
        .SetAsString(formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString());
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("PROGRAMA_ID")).SetAsString(c.ProgramaId);
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(1);
    produtos.cdsProdutosItem->Post();
    ASSERT_EQ(produtos.ApplyUpdates(0), 0) << produtos.cdsProdutos->ReconcileMessage.toStdString();
    // Only the table's name is entered, with no price for the product; criarContrato writes the
    // prices on the contract line.
    TTabelaPrecoDM tabelas;
    tabelas.cdsTabelaPreco->Open();
    tabelas.cdsTabelaPreco->Append();
    tabelas.cdsTabelaPreco->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Tabela"));
    c.Tabela = tabelas.cdsTabelaPreco->FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString();
    ASSERT_EQ(jcSalvar(*tabelas.cdsTabelaPreco), QString());
}

// Leaves the saved contract open in the caller's module. Of the keys in `c`, it uses Cliente,
// Contato, Produto and Tabela; the format and program are reached through the product's item.
void criarContrato(TContratoDM &contrato, const TCadastrosContrato &c, const QDate &inicio, const QDate &fim,
                   int quantidade)
{
    contrato.cdsContratos->Open();
    contrato.cdsContratos->Append();
    contrato.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.Cliente);
    contrato.cdsContratos->FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.Contato);
    // DATA is today whatever period is asked for, so it may lie outside `inicio` to `fim`.
    contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
    contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(inicio));
    contrato.cdsContratos->FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(fim));
    // The details are fetched while the contract row is still being inserted, before a product
    // line is appended to them.
    contrato.cdsContratos->FetchDetails();
    contrato.CarregarVencimentos();
    {
        TQueryDataSet &p = *contrato.cdsContratosProdutos;
        p.Append();
        p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.Tabela);
        p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.Produto);
        p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency());
        p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(quantidade);
        p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency());
        p.Post();
    }
    // The product line was posted first, then the contract row; Gravar comes last and returns 0
    // when everything was stored.
    contrato.cdsContratos->Post();
    ASSERT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString();
}

} // namespace jornada
