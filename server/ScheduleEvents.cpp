/*
 * Builds, recognises and records the text that announces a changed schedule day. Publishing hands
 * the text to the context; the recording function later parses it again and passes company,
 * schedule and day to an installed writer, if there is one. That writer is shared by the process
 * and guarded by a mutex.
 */
#include "ScheduleEvents.h"

#include "ServerContext.h"

#include <QMutex>

QString TextoAlteracaoProgramacao(const QString &empresaId, const QString &provider, const QDate &dia)
{
    static const QDate diaZero(1899, 12, 30);
    // Day zero of the serial count: 1 January 1900 gives 2. GravarAlteracaoProgramacao adds the
    // number to the same date, so both must change together.
    return QStringLiteral("Empresa=%1,Provider=%2,Data=%3").arg(empresaId, provider).arg(diaZero.daysTo(dia));
}

void PublicarAlteracaoProgramacao(TServerContext &context, const QString &empresaId, const QString &provider,
                                  const QDate &dia, const QString &senderId)
{
    context.publishChange(TextoAlteracaoProgramacao(empresaId, provider, dia), senderId);
}

bool EhAlteracaoProgramacao(const QString &texto)
{
    QString empresa, provider, data;
    for (const QString &par : texto.split(u',')) {
        const qsizetype igual = par.indexOf(u'=');
        // One part without "=" rejects the whole text, an empty text included. Unknown names are
        // ignored, and a repeated name keeps its last value.
        if (igual < 0)
            return false;
        const QString nome = par.left(igual).trimmed(), valor = par.mid(igual + 1).trimmed();
        if (nome == u"Empresa")
            empresa = valor;
        else if (nome == u"Provider")
            provider = valor;
        else if (nome == u"Data")
            data = valor;
    }
    bool numero = false;
    data.toLongLong(&numero);
    return !empresa.isEmpty() && numero
           && (provider == ProgMusical || provider == ProgComercial || provider == ProgExportacao);
}

namespace {

QMutex &gravadorMutex()
{
    static QMutex m;
    return m;
}

TGravadorAlteracaoProgramacao &gravadorAlteracao()
{
    static TGravadorAlteracaoProgramacao g;
    return g;
}

} // namespace

void DefinirGravadorAlteracaoProgramacao(TGravadorAlteracaoProgramacao gravador)
{
    QMutexLocker lock(&gravadorMutex());
    gravadorAlteracao() = std::move(gravador);
}

void GravarAlteracaoProgramacao(TDatabase &db, const QString &texto)
{
    if (!EhAlteracaoProgramacao(texto))
        return;
    TGravadorAlteracaoProgramacao gravador;
    {
        // The writer is copied under the lock and called after it is released, so a slow writer
        // does not block others.
        QMutexLocker lock(&gravadorMutex());
        gravador = gravadorAlteracao();
    }
    if (!gravador)
        return;
    QString empresa, provider;
    qint64 dia = 0;
    for (const QString &par : texto.split(u',')) {
        // No test for a missing "=" is needed, since EhAlteracaoProgramacao has already accepted
        // the text.
        const qsizetype igual = par.indexOf(u'=');
        const QString nome = par.left(igual).trimmed(), valor = par.mid(igual + 1).trimmed();
        if (nome == u"Empresa")
            empresa = valor;
        else if (nome == u"Provider")
            provider = valor;
        else if (nome == u"Data")
            dia = valor.toLongLong();
    }
    // An export does not change the schedule, so it is not recorded.
    if (provider == ProgExportacao)
        return;
    gravador(db, empresa, provider, QDate(1899, 12, 30).addDays(dia));
}
