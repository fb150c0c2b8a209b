/*
 * Works out how far back a company may still change its schedule: InicioGravavel combines two
 * company settings, read by ParametroEmpresa, with the time from Agora. That time is the system's
 * unless DefinirRelogio has set another clock, and one mutex guards the clock for concurrent
 * callers.
 */
#include "ProgComercialRegras.h"

#include "server/Database.h"

#include <QMutex>

namespace {

QMutex &progComRelogioMutex()
{
    static QMutex m;
    return m;
}

std::function<QDateTime()> &progComRelogio()
{
    static std::function<QDateTime()> relogio;
    return relogio;
}

} // namespace

void ProgComercialRegras::DefinirRelogio(std::function<QDateTime()> relogio)
{
    QMutexLocker lock(&progComRelogioMutex());
    progComRelogio() = std::move(relogio);
}

QDateTime ProgComercialRegras::Agora()
{
    QMutexLocker lock(&progComRelogioMutex());
    // The clock function runs with the mutex held, so it must not call Agora or DefinirRelogio
    // itself: QMutex is not recursive and would deadlock.
    return progComRelogio() ? progComRelogio()() : QDateTime::currentDateTime();
}

bool ProgComercialRegras::ParametroEmpresa(TDatabase &db, const QString &empresa, const char *nome)
{
    const QVariant v = TSqlQuery::scalar(
        db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
        {QString::fromLatin1(nome), empresa});
    const QString t = v.toString().trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
}

QDateTime ProgComercialRegras::InicioGravavel(TDatabase &db, const QString &empresa)
{
    if (ParametroEmpresa(db, empresa, "ProgramarComDataRetroativa"))
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime agora = Agora();
    if (ParametroEmpresa(db, empresa, "ProgramacaoComercialSemBreaks"))
        return QDateTime(agora.date(), QTime(0, 0));
    return agora.addSecs(-ToleranciaSegundos);
}
