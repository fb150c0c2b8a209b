#pragma once

// TDmIrradiacaoReport prints what a contract aired ("Comprovante de Exibição") or what is
// scheduled for it ("Previsão de Exibição") over a period: a first page with the station, the
// client, the agency and the contract, a summary of insertions per material and the signature
// of the person responsible, and a second page listing every insertion day by day.
//
//   TDmIrradiacaoReport r;
//   r.FTipo = tcpComprovante; r.FContrato = &dm; r.FDataInicio = ...; r.FDataFim = ...;
//   r.setTitulo(QStringLiteral("Comprovante de Exibição - Padaria Sol"));
//   r.Visualizar();

#include "report/NevraReport.h"

#include <QDate>
#include <QPointer>
#include <QSet>

#include <memory>

class TClienteDM;
class TContratoDM;
class TDataSet;

// A person block of the commercial documents ("Emissora", "Cliente", "Agencia"): a bold title
// and the labelled items of the person record bound under `nome`, in two columns.
TReportBand BandaPessoaReport(const QString &nome, const QString &titulo, bool comNomeFantasia, bool emissora,
                              double largura);
// The person fields those blocks name.
const QStringList &CamposPessoaReport();
// Fills what a document has not been given of its persons: the contract's client and agency read
// into their own clients data modules (kept in `dmCliente`/`dmAgencia`), and the company's person
// record as the station (a company without one prints an empty block). `temAgencia` tells whether
// the contract names an agency.
void CarregarPessoasContratoReport(TDataSet &contrato, std::unique_ptr<TClienteDM> &dmCliente,
                                   std::unique_ptr<TClienteDM> &dmAgencia, TDataSet *&cliente, TDataSet *&agencia,
                                   TDataSet *&emissora, bool &temAgencia);

enum TComprovantePrevisao { tcpComprovante, tcpPrevisao };

// One row of the summary: a material and how many of the listed insertions carry it.
struct TResumoMaterial
{
    QString materialId;
    QString material;
    QString formato;
    int insercoes = 0;
    bool operator==(const TResumoMaterial &) const = default;
};

class TDmIrradiacaoReport : public TDmNevraReport
{
    Q_OBJECT

public:
    static inline const QString TextoSemMaterial = QStringLiteral("[ Inserções Sem Material ]");

    explicit TDmIrradiacaoReport(IReportLayoutStore *store = nullptr, QObject *parent = nullptr);
    ~TDmIrradiacaoReport() override;

    TComprovantePrevisao FTipo = tcpComprovante;
    QPointer<TContratoDM> FContrato;
    QDate FDataInicio;
    QDate FDataFim;
    QString FPraca;
    // The rows of the grid to print (record numbers from 1); empty prints every row.
    QSet<int> FLinhas;

    // The insertions per material, in the order they first appear; for the forecast the
    // insertions without material are counted in one last row "[ Inserções Sem Material ]".
    // Only the record numbers in `linhas` count, every row when it is empty.
    static QList<TResumoMaterial> ResumirMateriais(TDataSet &horarios, TComprovantePrevisao tipo,
                                                   const QSet<int> &linhas = {});
    static TReportLayout LayoutIrradiacao();

    // The person records the report prints; by default fetched from the clients register (the
    // station's through the companies module). Tests and callers holding them may set them.
    TDataSet *Emissora = nullptr;
    TDataSet *Cliente = nullptr;
    TDataSet *Agencia = nullptr;
    // The company's own PRACA, for an empty FPraca.
    QString PracaEmpresa;

    void AntesDeImprimir() override;

protected:
    void AjustarLayout(TReportLayout &layout) override;

private:
    void carregarPessoas();
    TDataSet &horarios() const;

    std::unique_ptr<TClienteDM> m_cliente;
    std::unique_ptr<TClienteDM> m_agencia;
    std::unique_ptr<TMemoryReportDataSource> m_resumo;
    std::unique_ptr<TMemoryReportDataSource> m_horarios;
    std::unique_ptr<TMemoryReportDataSource> m_vazio;
    QString m_responsavel;
    bool m_temAgencia = false;
};
