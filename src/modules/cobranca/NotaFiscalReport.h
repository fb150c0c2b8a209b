#pragma once

// The printed invoice of an invoice module: `Report` (this object) is the classic invoice whose
// layout each station designs for its forms (setting "LayoutNotaFiscal"; the program's own is a
// plain A4 invoice), and `ReportNFCom` the built-in NFCom auxiliary document (A4, QR code, key,
// protocol). Both read the data sets "Cabeçalho da Nota", "Itens da Nota Fiscal",
// "Vencimentos", "Empresa" and "EmpresaLogo" under the field aliases the stored layouts use.
//
//   TDmNotaFiscalReport r;
//   r.SetNF(&nf);
//   r.ImprimirNotasFiscais();            // NFCom: preview of ReportNFCom; NFSC: preview; else print
//   r.ExportarPDF("/tmp/Nota Fiscal.pdf");   // always the classic layout

#include "report/CustomReport.h"

#include <memory>

class TNotaFiscalDM;
class TClienteDM;

class TDmNotaFiscalReport : public TCustomDmReport
{
    Q_OBJECT

public:
    static inline const QString DadosCabecalho = QStringLiteral("Cabeçalho da Nota");
    static inline const QString DadosItens = QStringLiteral("Itens da Nota Fiscal");
    static inline const QString DadosVencimentos = QStringLiteral("Vencimentos");

    explicit TDmNotaFiscalReport(QObject *parent = nullptr);
    ~TDmNotaFiscalReport() override;

    QString NomeParametroLayout() const override { return QStringLiteral("LayoutNotaFiscal"); }
    void SetNF(TNotaFiscalDM *value);
    TNotaFiscalDM *NF() const { return m_nf; }
    void ExibirTodasNF();
    void ImprimirNotasFiscais(QWidget *parent = nullptr);
    void AntesDeImprimir() override;

    // The built-in NFCom auxiliary document over the same data.
    TCustomDmReport &ReportNFCom() const;

    static TReportLayout LayoutClassico();
    static TReportLayout LayoutNFCom();
    // "1234 5678 ..." : the access key in eleven groups of four digits.
    static QString ChaveFormatada(const QString &chave);
    // What prints without a preview (the printer dialog unless replaced by tests).
    static void SetImpressoraDireta(std::function<void(TCustomDmReport &)> imprimir);

protected:
    void AjustarLayout(TReportLayout &layout) override;

private:
    void vincular(TCustomDmReport &r);
    void antesDeImprimir(TCustomDmReport &r);
    void ajustar(TReportLayout &layout, bool nfcom);

    TNotaFiscalDM *m_nf = nullptr;
    bool m_todas = false;
    std::unique_ptr<TCustomDmReport> m_nfcom;
    std::unique_ptr<TClienteDM> m_clientes;
    std::vector<std::shared_ptr<class IReportDataSource>> m_fontes;
};
