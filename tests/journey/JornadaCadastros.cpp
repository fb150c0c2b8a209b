#include "JornadaCadastros.h"

#include "comercial/ContratoData.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmPrograma.h"

#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <QDate>

#include <gtest/gtest.h>

namespace jornada {

QString jornadaSalvar(TQueryDataSet &ds)
{
    ds.Post();
    return ds.ApplyUpdates(0) == 0 ? QString() : ds.ReconcileMessage;
}

TCadastrosContrato criarCadastrosContrato()
{
    TClienteDM pessoas;
    pessoas.cdsClientes->Open();
    pessoas.cdsClientes->Append();
    pessoas.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria Central"));
    pessoas.cdsClientes->FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QStringLiteral("Padaria Central Ltda"));
    pessoas.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("1"));
    const QString cliente = pessoas.cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
    EXPECT_EQ(jornadaSalvar(*pessoas.cdsClientes), QString());
    TContatoDM contatos;
    contatos.cdsContatos->Open();
    contatos.cdsContatos->Append();
    contatos.cdsContatos->FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(cliente);
    const QString contato = contatos.cdsContatos->FieldByName(QStringLiteral("CODIGO")).AsString();
    EXPECT_EQ(jornadaSalvar(*contatos.cdsContatos), QString());
    TRamoDM ramos;
    ramos.cdsRamos->Open();
    ramos.cdsRamos->Append();
    ramos.cdsRamos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Alimentos"));
    EXPECT_EQ(jornadaSalvar(*ramos.cdsRamos), QString());
    TDMFormato formatos;
    formatos.cdsFormato->Open();
    formatos.cdsFormato->Append();
    formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30"));
    formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(int(30 * TTimeFormat::FramesPorSegundo()));
    formatos.cdsFormato->Post();
    EXPECT_EQ(formatos.ApplyUpdates(0), 0);
    TDmPrograma programas;
    programas.cdsProgramas->Open();
    programas.cdsProgramas->Append();
    programas.cdsProgramas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Manhã"));
    programas.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("1111111"));
    programas.cdsProgramas->FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(6, 0)));
    programas.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(10, 0)));
    const QString programaId = programas.cdsProgramas->FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
    EXPECT_EQ(jornadaSalvar(*programas.cdsProgramas), QString());
    // The product the contract sells: three spots of the format in the program.
    TProdutoDM produtos;
    produtos.cdsProdutos->Open();
    produtos.cdsProdutos->Append();
    produtos.cdsProdutos->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Pacote Manhã"));
    const QString produto = produtos.cdsProdutos->FieldByName(QStringLiteral("PRODUTO_ID")).AsString();
    produtos.cdsProdutos->Post();
    produtos.cdsProdutosItem->Open();
    produtos.cdsProdutosItem->Append();
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(produto);
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString());
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("PROGRAMA_ID")).SetAsString(programaId);
    produtos.cdsProdutosItem->FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(1);
    produtos.cdsProdutosItem->Post();
    EXPECT_EQ(produtos.ApplyUpdates(0), 0) << produtos.cdsProdutos->ReconcileMessage.toStdString();
    TTabelaPrecoDM tabelas;
    tabelas.cdsTabelaPreco->Open();
    tabelas.cdsTabelaPreco->Append();
    tabelas.cdsTabelaPreco->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Tabela"));
    const QString tabela = tabelas.cdsTabelaPreco->FieldByName(QStringLiteral("TABELA_PRECO_ID")).AsString();
    EXPECT_EQ(jornadaSalvar(*tabelas.cdsTabelaPreco), QString());
    TCadastrosContrato c;
    c.cliente = cliente;
    c.contato = contato;
    c.ramo = ramos.cdsRamos->FieldByName(QStringLiteral("RAMO_ID")).AsString();
    c.formato = formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
    c.programa = programaId;
    c.produto = produto;
    c.tabela = tabela;
    return c;
}

void preencherContrato(TContratoDM &contrato, const TCadastrosContrato &c, const QDate &inicio, const QDate &fim, int vendidas)
{
    contrato.cdsContratos->Open();
    contrato.cdsContratos->Append();
    contrato.cdsContratos->FieldByName(QStringLiteral("CLIENTE")).SetAsString(c.cliente);
    contrato.cdsContratos->FieldByName(QStringLiteral("VENDEDOR")).SetAsString(c.contato);
    contrato.cdsContratos->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
    contrato.cdsContratos->FieldByName(QStringLiteral("DATAI")).SetAsDateTime(TDateTime::fromDate(inicio));
    contrato.cdsContratos->FieldByName(QStringLiteral("DATAF")).SetAsDateTime(TDateTime::fromDate(fim));
    contrato.cdsContratos->FetchDetails();
    contrato.CarregarVencimentos();
    TQueryDataSet &p = *contrato.cdsContratosProdutos;
    p.Append();
    p.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(c.tabela);
    p.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(c.produto);
    p.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency());
    p.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA")).SetAsInteger(vendidas);
    p.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency());
    p.Post();
    contrato.cdsContratos->Post();
    EXPECT_EQ(contrato.Gravar(), 0) << contrato.cdsContratos->ReconcileMessage.toStdString();
}

} // namespace jornada
