#pragma once

// The export to Domínio Sistemas: the entries of a period, accounts resolved by the server
// ("dspDominioSistemas"), written as a file header ("01", 54 characters), for every entry a
// batch header ("02", 150) followed by the entry ("03", 664), and a closing record ("99", 100).
// The batch headers and entries are numbered 1, 2, 3 ... in the order written.
//
//   TDominioConfig config{empresa, filial, cnpj, nomeDoUsuario};
//   const QStringList linhas = DominioSistemas::Gerar(config, lancamentos);

#include "core/CustomDM.h"

#include "base/Currency.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

struct TDominioLancamento
{
    int Lancamento = 0;
    QDate Data;
    std::optional<int> Debito;
    std::optional<int> Credito;
    TCurrency Valor;
    QString CategoriaDescricao;
    std::optional<int> HistoricoPadrao;
    QString Complemento;
    QString Cheque;
    std::optional<int> NotaFiscal;
};

// The two settings ("DominioEmpresa", "DominioFilialMatriz"), the company's CNPJ and the name
// of the user who exports.
struct TDominioConfig
{
    int Empresa = 0;
    int FilialMatriz = 0;
    QString CNPJ;
    QString Usuario;
};

namespace DominioSistemas {

// The settings first, then every entry in the list's order: history code, debit, credit.
void ValidarRegistros(const TDominioConfig &config, const std::vector<TDominioLancamento> &lancamentos);
// The history complement: category, complement, "(NF n)" and "(Cheque n)", always joined by one space.
QString Historico(const TDominioLancamento &lancamento);
// The whole file; an empty list is refused (a header needs the period's dates).
QStringList Gerar(const TDominioConfig &config, const std::vector<TDominioLancamento> &lancamentos);
// "Orbenta - <YYYYMM>.txt" of the earliest date; "Orbenta.txt" for an empty list.
QString NomeArquivo(const std::vector<TDominioLancamento> &lancamentos);

} // namespace DominioSistemas

class TDmDominioSistemas : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmDominioSistemas(QObject *owner = nullptr);

    static inline const QString Provider = QStringLiteral("dspDominioSistemas");

    TQueryDataSet *cds = nullptr;

    void Abrir(const QDate &DataInicio, const QDate &DataFim);
    std::vector<TDominioLancamento> Registros() const;
    // The settings and the CNPJ and user of the session.
    TDominioConfig Configuracao() const;
    void ValidarRegistros();
    void Exportar(QStringList &Arquivo);
    QString NomeArquivo() const;
};

// The two settings, registered once at start-up (stored per company, default 0).
void RegistrarParametrosDominio();
