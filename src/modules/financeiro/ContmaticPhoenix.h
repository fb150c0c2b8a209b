#pragma once

// The export to Contmatic Phoenix: the entries of a period, with their debit and credit accounts
// already resolved by the server ("dspContimaticPhoenixExportacao"), one line of 332 characters
// each, no header or trailer. The year is not in the lines but in the proposed file name, so a
// search stays inside one year.
//
//   TDmContmaticPhoenix dm;
//   dm.Abrir(QDate(2024, 3, 1), QDate(2024, 3, 31));
//   QStringList linhas;
//   dm.Exportar(linhas);                        // EValidationError on an incomplete entry
//   ExportacaoContabil::SalvarArquivo(caminho, linhas);

#include "core/CustomDM.h"

#include "base/Currency.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

// One entry as the file needs it; "absent" is an empty account or history code.
struct TContmaticLancamento
{
    int Lancamento = 0;
    QDate Data;
    std::optional<int> Debito;
    std::optional<int> Credito;
    TCurrency Valor;
    std::optional<int> HistoricoPadrao;
    QString Complemento;
};

namespace ContmaticPhoenix {

inline constexpr int TamanhoLinha = 332;

// The first incomplete entry, in the list's order, raises EValidationError naming its number:
// history code, then debit, then credit.
void ValidarRegistros(const std::vector<TContmaticLancamento> &lancamentos);
QString Linha(const TContmaticLancamento &lancamento);
// The lines of every entry, in the list's order, after the validation of all of them.
QStringList Gerar(const std::vector<TContmaticLancamento> &lancamentos);
// "Apelido_<year>_Lctos.txt" for the year of the given entry's date; "Apelido_Lctos.txt" without one.
QString NomeArquivo(const std::optional<QDate> &data);

} // namespace ContmaticPhoenix

class TDmContmaticPhoenix : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmContmaticPhoenix(QObject *owner = nullptr);

    static inline const QString Provider = QStringLiteral("dspContimaticPhoenixExportacao");

    TQueryDataSet *cds = nullptr;

    // The current company's entries dated inside the period; both ends in one year.
    void Abrir(const QDate &DataInicio, const QDate &DataFim);
    // The records of cds from the first, in its current order (and filter).
    std::vector<TContmaticLancamento> Registros() const;
    void ValidarRegistros();
    // Clears Arquivo and writes one line per record of cds into it, after validating all.
    void Exportar(QStringList &Arquivo);
    // The proposed name, from the year of the focused record.
    QString NomeArquivo() const;
};
