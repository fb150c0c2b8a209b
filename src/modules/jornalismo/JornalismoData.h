#pragma once

// The newsroom's data: `TdmJornalismo` holds the texts ("dspJornalismo", the session's company's
// and those of every company, which the server selects) with their authors ("dspAutores"), and
// keeps the rules of a text before it is posted: the review flag changed, or a new text stored
// already reviewed, only by a user with right 90, and the hour as "hh:nn". `TEventoDM` holds the
// station's calendar of events ("dspEventos") and refuses a day that is not a date.
//
//   TdmJornalismo dm;
//   dm.Abrir(QDate::currentDate());   // the reviewed texts of the day, for the announcer
//   dm.MarcarComoLido();
//
//   TEventoDM eventos;
//   eventos.Carregar();               // today's events, of every year

#include "core/CustomDM.h"

#include <QDate>
#include <QDateTime>

#include <functional>

namespace JornalismoDireitos {
inline constexpr int RevisarTextos = 90;
} // namespace JornalismoDireitos

class TdmJornalismo : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TdmJornalismo(QObject *owner = nullptr);

    TQueryDataSet *cdsJornalismo = nullptr;
    TQueryDataSet *cdsAutores = nullptr;

    // The reviewed texts of `data` (the server adds the company's and every company's).
    void Abrir(const QDate &data);
    void AutoresOpen();
    // The current text flagged as read now, or unflagged; applied at once.
    void MarcarComoLido();
    void MarcarComoNaoLido();

    // The clock new texts and read flags take; replaced by tests.
    static std::function<QDateTime()> &Agora();
};

// An event's month as shown: "01" .. "12" as "Janeiro" .. "Dezembro", anything else as it is.
QString NomeDoMesEvento(const QString &mes);

class TEventoDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TEventoDM(QObject *owner = nullptr);

    TQueryDataSet *cdsEventos = nullptr;

    // Today's events (the server's day and month), of every year.
    void Carregar();

    // The year an event without one is checked in; replaced by tests.
    static std::function<int()> &AnoAtual();
    // "Data inválida." unless the day and month (and the year, or the current one when it is
    // empty or not a number) make a date.
    static void ValidarData(const QString &dia, const QString &mes, const QString &ano);
};
