/*
 * Turns a contract situation and a period into the date conditions of a query, and checks dates
 * against a contract's term. PeriodoDaSituacao proposes the dates and Condicoes translates
 * whatever the user leaves in them. An invalid QDate means an open end throughout. The functions
 * keep no state and take the current day as an argument.
 */
#include "ContratoConsultaFiltro.h"
#include "ClienteEmAtraso.h"

#include "base/Exceptions.h"

QStringList TContratoConsultaFiltro::Situacoes()
{
    // The position of each text is its TSituacaoContrato value, since screens cast the combo index
    // to the enum; both lists must change together.
    return {QStringLiteral("Emissão"), QStringLiteral("Início Veiculação"), QStringLiteral("Fim Veiculação"),
            QStringLiteral("No Ar"), QStringLiteral("Vencidos/Vencendo")};
}

QList<TCondicaoDataContrato> TContratoConsultaFiltro::Condicoes(TSituacaoContrato situacao, const QDate &inicio,
                                                                const QDate &fim)
{
    QList<TCondicaoDataContrato> out;
    // This return comes before the situation is looked at, so an empty period is accepted even
    // with no situation chosen.
    if (!inicio.isValid() && !fim.isValid())
        return out;
    // For a period from the 10th to the 20th, a contract from the 1st to the 15th qualifies: it
    // ends after the 10th and starts before the 20th.
    if (situacao == scNoAr) {
        // Contracts running at some day of the period: ending at or after its start, starting
        // at or before its end.
        if (inicio.isValid())
            out.append({QStringLiteral("DATAF"), qcMajorOrEqual, inicio});
        if (fim.isValid())
            out.append({QStringLiteral("DATAI"), qcLessOrEqual, fim});
        return out;
    }
    QString campo;
    switch (situacao) {
    case scEmissao: campo = QStringLiteral("DATA"); break;
    case scInicioVeiculacao: campo = QStringLiteral("DATAI"); break;
    case scFimVeiculacao:
    case scVencidosVencendo: campo = QStringLiteral("DATAF"); break;
    default: throw EValidationError(QStringLiteral("Selecione uma situação."));
    }
    if (inicio.isValid())
        out.append({campo, qcMajorOrEqual, inicio});
    if (fim.isValid())
        out.append({campo, qcLessOrEqual, fim});
    return out;
}

void TContratoConsultaFiltro::PeriodoDaSituacao(TSituacaoContrato situacao, const QDate &hoje, QDate &inicio,
                                                QDate &fim)
{
    // Both ends start out invalid, so "No Ar" keeps an open end.
    inicio = fim = QDate();
    if (situacao == scNoAr) {
        inicio = hoje;
    } else if (situacao == scVencidosVencendo) {
        inicio = hoje.addDays(-15);
        fim = hoje.addDays(15);
    }
}

QString TContratoConsultaFiltro::CondicaoContato(const QString &contatoId)
{
    QString id = contatoId.trimmed();
    // Quotes are doubled to keep the id inside its literal: A'1 becomes A''1.
    id.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("CONTATO_DA_CONSULTA('%1')").arg(id);
}

bool TContratoConsultaFiltro::NoAr(const QDate &datai, const QDate &dataf, const QDate &dia)
{
    return datai.isValid() && dataf.isValid() && datai <= dia && dataf >= dia;
}

void ValidarPeriodoNoContrato(const QDate &inicio, const QDate &fim, const QDate &datai, const QDate &dataf)
{
    // An end is compared only when both dates are set; equal dates pass.
    if ((inicio.isValid() && datai.isValid() && inicio < datai) || (fim.isValid() && dataf.isValid() && fim > dataf))
        throw EValidationError(QStringLiteral("Período fora do contrato!"));
}

TNotificacaoCliente NotificacaoClienteEmAtraso(int atrasados, int protestados)
{
    // One wording for the contract form and the clients' own warning.
    const TAvisoClienteEmAtraso a = TAvisoClienteEmAtraso::Calcular(1, true, atrasados, protestados);
    return {a.texto, QColor(QRgb(a.cor)), a.clicavel};
}
