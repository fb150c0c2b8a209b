#pragma once

// Builds a new invoice of a contract in an invoice module: the header from the contract (client,
// agency, contract data), one due date per open entry still to be invoiced (at most
// "QuantidadeDuplicatas" when set), and the service items from the template "DESCRICAO_NF"
// with its tags filled (or one item "Veiculação de comerciais"), plus the agency-discount item
// when the gross total differs from the net. The caller then shows the invoice in its edit form.
//
//   TNotaFiscalDM nf;
//   TNotaFiscalEmissor().Executar(contratoId, &nf);
//   // nf.cdsNF is in insert state, with items and due dates

#include "TagTemplate.h"

#include "base/Currency.h"

#include <QString>

#include <memory>

class TContratoDM;
class TDmFinanceiro;
class TNotaFiscalDM;

class TNotaFiscalEmissor
{
public:
    TNotaFiscalEmissor();
    ~TNotaFiscalEmissor();

    void Executar(const QString &ContratoID, TNotaFiscalDM *NotaFiscalDM);

    // The invoice's tags with their values, in replacement order; the product and format lists
    // are asked for only when the template names their tag (in any letter case).
    struct TDadosContrato
    {
        QString numero, pi, agencia, descricaoLancamento, descricaoContrato, empresa, inicio, fim;
        std::function<QString()> produtos, formatos;
    };
    static TTagTemplate::TTags TagsDaNotaFiscal(const QString &modelo, const TDadosContrato &dados);
    // The item lines of a filled template.
    static QStringList ItensDoModelo(const QString &modelo, const TDadosContrato &dados);

private:
    QString listaProdutos();
    QString listaFormatos();

    QString FContratoID;
    std::unique_ptr<TContratoDM> FContratoDM;
    std::unique_ptr<TDmFinanceiro> FLancamentos;
    TNotaFiscalDM *FNotaFiscalDM = nullptr;
    int FQuantidadeDuplicatas = 0;
    TCurrency FTotalBruto, FTotalLiquido;
    QString FDescricaoLancamento;
};

// The example text of each kind of template, shown by TFormExemploPreenchimentoTags.
enum TTipoTags { ttItensNotaFiscal = 0, ttInfoAdicional = 1, ttRecibo = 2, ttCobranca = 3 };
QString ExemploPreenchimentoTags(TTipoTags tipo);
