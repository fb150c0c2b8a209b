#pragma once

// TDmContratoReport prints a contract ("Contrato de Veiculação"): the station, the client and
// the agency, the contract with its contacts, the products with their sums, the agency's
// commission and the net total, the instalments, and a page of the month and day distribution
// (printed only when the contract is programmed). The layout a station changes is kept in the
// setting "LayoutContrato".
//
//   TDmContratoReport r(&store);
//   r.FContrato = &dm;
//   r.Visualizar();

#include "report/NevraReport.h"

#include "base/Currency.h"

#include <QPointer>

class TField;

#include <memory>

class TClienteDM;
class TContratoDM;
class TDataSet;

// The money totals of a contract's print.
struct TContratoReportTotais
{
    TCurrency brutoProdutos; // the products' PRECO_TOTAL
    TCurrency liquidoProdutos; // less the agency's commission, whatever FATURAR_LIQUIDO says
    TCurrency vencimentos; // the instalments' VALORFINAL
    TCurrency brutoVencimentos; // the instalments' VALORBRUTO
    TCurrency comissoesAgencia() const { return brutoProdutos - liquidoProdutos; }
};

class TDmContratoReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString NomeRelatorio = QStringLiteral("Contrato de Veiculação");

    explicit TDmContratoReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmContratoReport() override;

    QPointer<TContratoDM> FContrato;
    // The person records printed; fetched from the clients register when not set.
    TDataSet *Emissora = nullptr;
    TDataSet *Cliente = nullptr;
    TDataSet *Agencia = nullptr;

    static TContratoReportTotais CalcularTotais(TDataSet &produtos, TDataSet &vencimentos, double comissaoAgencia);
    static TReportLayout LayoutContrato();
    // "20,00 %", or nothing when the commission was never given.
    static QString TextoComissao(const TField &percentual);
    // "Rita (5,00 %)"; the name alone without a commission.
    static QString TextoContatoComissao(const QString &nome, const TField &percentual);
    const TContratoReportTotais &Totais() const { return m_totais; }

    QString NomeParametroLayout() const override { return QStringLiteral("LayoutContrato"); }
    void AntesDeImprimir() override;

protected:
    void AjustarLayout(TReportLayout &layout) override;

private:
    std::unique_ptr<TClienteDM> m_cliente;
    std::unique_ptr<TClienteDM> m_agencia;
    std::unique_ptr<TMemoryReportDataSource> m_vazio;
    std::unique_ptr<TMemoryReportDataSource> m_fonteTotais;
    TContratoReportTotais m_totais;
    bool m_temAgencia = false;
    bool m_temDistribuicao = false;
};
