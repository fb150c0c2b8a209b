#pragma once

// The listener registry: `TDmOuvinte` holds the listeners of the company ("dspOuvintes") with the
// neighbourhoods of a city ("dspBairros") and the praça of a city ("dspRetornaPraca"), and keeps
// the rules every screen applies before a listener is posted: a valid e-mail, a birth date
// before today (a zero one stored as null), the name with each word capitalised, the required
// RG of "OuvinteComCampoRGObrigatorio" and the minimum age of "CHECAR_IDADE_OUVINTES".
//
//   TDmOuvinte dm;
//   dm.AbrirBairrosPorCidade(cidade);
//   if (dm.ValidarIdadeMinimaOuvinte()) dm.cdsOuvintes->Post();
//
// `TIdadeFaixa` turns an age range into the birth dates the listener filters search.

#include "core/CustomDM.h"

#include <QDate>

#include <functional>

class TDmOuvinte : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmOuvinte(QObject *owner = nullptr);

    TQueryDataSet *cdsOuvintes = nullptr;
    TQueryDataSet *cdsBairros = nullptr;
    TQueryDataSet *cdsPraca = nullptr;
    // The listener's calls, fetched for the current listener ("dspOuvinteParticipacao").
    TQueryDataSet *cdsOuvinteParticipacao = nullptr;
    // The birthdays of a day ("dspOuvNiver") and the listeners who take mail ("dspOuvintesEmail").
    TQueryDataSet *cdsOuvintesAniversariantes = nullptr;
    TQueryDataSet *cdsOuvintesEnviarEmail = nullptr;

    // The listeners born on the day and month of `data`; "Data inválida." for an invalid date.
    void AbrirOuvintesAniversariantes(const QDate &data);
    // Reopens the listeners who have an e-mail and do not refuse mail.
    void AbrirOuvintesEnviarEmail();

    // Opens the neighbourhoods of `cidade` (not empty) and remembers it for new rows.
    void AbrirBairrosPorCidade(const QString &cidade);
    // The praça of the current listener's city; empty without a city.
    QString ObterPracaDaCidade();
    // True when the listener is old enough, or the user confirms one younger.
    bool ValidarIdadeMinimaOuvinte();
    // The required flag of TELEFONE, SEXO and BAIRRO together.
    void ConfigurarRequired(bool status);

    int IdadeMinima() const { return m_idadeMinima; }
    void SetIdadeMinima(int idade) { m_idadeMinima = idade; }
    QString CidadeBairros() const { return m_cidadeBairros; }

    // The question asked of a listener below the minimum age; replaced by tests.
    static std::function<bool(const QString &texto)> &PerguntaIdadeMinima();
    // The day the rules count from; replaced by tests.
    static std::function<QDate()> &Hoje();

private:
    QString m_cidadeBairros;
    int m_idadeMinima = 0;
};

// The age range of the listener filters, counted from `hoje`: the latest birth date is the day
// `minima` years ago, the earliest the day after `maxima + 1` years ago. A 0 minimum leaves the
// latest date open; a 0 or 999 maximum the earliest.
struct TIdadeFaixa
{
    int minima = 0;
    int maxima = 999;

    // "Intervalo de idade inválido!" when the minimum is above the maximum.
    void Validar() const;
    QDate DataNascInicio(const QDate &hoje) const;
    QDate DataNascFim(const QDate &hoje) const;
    bool DataNascimentoInicioVazia() const { return maxima == 999 || maxima == 0; }
    bool DataNascimentoFimVazia() const { return minima == 0; }
};
