#pragma once

// Polls: `TDmEnquete` keeps the polls of the company and of every company ("dspEnquete") with
// the active ones of today in `cdsEnqueteAtiva` (a second cursor over the same rows), stores a
// listener's answer upper-cased ("dspEnqueteResposta", which also counts it), opens the
// question of one poll ("dspEnquetePergunta") and the answers counted by answer
// ("dspEnqueteResultado"). The answer options travel as comma text (`TextoVirgulas`).
//
//   TDmEnquete dm;
//   dm.cdsEnquete->Open();                       // and the active ones
//   dm.IncluirResposta(ouvinte, enquete, "sim"); // stored "SIM"

#include "core/CustomDM.h"

#include <QDate>
#include <QStringList>

namespace TextoVirgulas {
// The options in order, separated by commas; one with a space, a comma or a double quote (or
// empty) between double quotes, its double quotes doubled.
QString Juntar(const QStringList &itens);
// The options of a comma text: unquoted spaces separate too, as commas do.
QStringList Separar(const QString &texto);
} // namespace TextoVirgulas

class TDmEnquete : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmEnquete(QObject *owner = nullptr);

    TQueryDataSet *cdsEnquete = nullptr;
    TQueryDataSet *cdsEnqueteAtiva = nullptr;
    TQueryDataSet *cdsEnqueteResposta = nullptr;
    TQueryDataSet *cdsEnqueteResultado = nullptr;
    TQueryDataSet *cdsEnquetePergunta = nullptr;

    // One answer of the listener to the poll, upper-cased, applied at once.
    void IncluirResposta(const QString &ouvinteId, const QString &enqueteId, const QString &resposta);
    // The polls the listener has answered (a listener answers a poll once).
    QStringList EnquetesRespondidas(const QString &ouvinteId);
    // The answers counted; an invalid date or an empty sex sets no condition.
    void AbrirResultado(const QString &sexo, const QString &pesquisa, const QDate &dataNascimentoFim,
                        const QDate &dataNascimentoInicio, const QString &cidade, const QString &zona,
                        const QDateTime &dataFim, const QDateTime &dataInicio);
    // Rebuilds the active polls of today (after every open of the polls).
    void FiltrarEnquetesAtivas();
    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};
