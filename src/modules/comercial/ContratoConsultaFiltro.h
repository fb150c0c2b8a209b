#pragma once

// The rules behind the contract screens that take and return values: the contracts consult's
// date conditions by situation ("No Ar" is an overlap with the period), the period each
// situation proposes, the check that a searched period lies inside the contract, and the
// texts of the overdue-client notification.
//
//   const auto conds = TContratoConsultaFiltro::Condicoes(scNoAr, inicio, fim);
//   for (const auto &c : conds) ds.AddCondition(c.campo, c.condicao, TVariant(TDateTime::fromDate(c.data)));

#include "data/QueryDataSet.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The situations of the contracts consult, in the order of its choice.
enum TSituacaoContrato {
    scNenhuma = -1,
    scEmissao = 0,
    scInicioVeiculacao,
    scFimVeiculacao,
    scNoAr,
    scVencidosVencendo
};

struct TCondicaoDataContrato
{
    QString campo; // DATA, DATAI or DATAF
    TQueryCondition condicao; // qcMajorOrEqual or qcLessOrEqual
    QDate data;
    bool operator==(const TCondicaoDataContrato &) const = default;
};

class TContratoConsultaFiltro
{
public:
    TContratoConsultaFiltro() = delete;
    static QStringList Situacoes();
    // The date conditions of a situation and period; no dates give none. Dates without a
    // situation raise EValidationError "Selecione uma situação.".
    static QList<TCondicaoDataContrato> Condicoes(TSituacaoContrato situacao, const QDate &inicio, const QDate &fim);
    // What choosing a situation puts in the period: "No Ar" from today, "Vencidos/Vencendo"
    // from 15 days ago to 15 days ahead, the others clear it.
    static void PeriodoDaSituacao(TSituacaoContrato situacao, const QDate &hoje, QDate &inicio, QDate &fim);
    // The named condition of the contact group ("" asks for every contact the user may see).
    static QString CondicaoContato(const QString &contatoId);
    // A contract in force on the day (both ends set, the day inside).
    static bool NoAr(const QDate &datai, const QDate &dataf, const QDate &dia);
};

// Raises EValidationError "Período fora do contrato!" when the period starts before the
// contract or ends after it.
void ValidarPeriodoNoContrato(const QDate &inicio, const QDate &fim, const QDate &datai, const QDate &dataf);

// The overdue-client notification of the contract form: its text, colour and whether a click
// opens the list of titles.
struct TNotificacaoCliente
{
    QString texto;
    QColor cor;
    bool clicavel = false;
};
TNotificacaoCliente NotificacaoClienteEmAtraso(int atrasados, int protestados);
