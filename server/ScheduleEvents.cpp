#include "ScheduleEvents.h"

#include "ServerContext.h"

QString TextoAlteracaoProgramacao(const QString &empresaId, const QString &provider, const QDate &dia)
{
    static const QDate diaZero(1899, 12, 30);
    return QStringLiteral("Empresa=%1,Provider=%2,Data=%3").arg(empresaId, provider).arg(diaZero.daysTo(dia));
}

void PublicarAlteracaoProgramacao(TServerContext &context, const QString &empresaId, const QString &provider,
                                  const QDate &dia, const QString &senderId)
{
    context.publishChange(TextoAlteracaoProgramacao(empresaId, provider, dia), senderId);
}
