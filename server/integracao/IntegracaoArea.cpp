/*
 * Registers the playout side's areas: integracao, which joins its own migrations, providers and
 * operations with Orbenta Automação's, then klaudio and sagax. It also installs the callback that
 * stamps a schedule day as changed in PROGRAMACAO_SITUACAO, a table integracao's own migrations
 * create.
 */
#include "IntegracaoArea.h"

#include "server/Database.h"
#include "server/Migrations.h"
#include "server/ScheduleEvents.h"
#include "server/ServerAreas.h"

#include "base/Exceptions.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcIntegracaoArea, "orbenta.server.integracao")

// The last change of a day's schedule, kept for the pending-export state.
void integracaoGravarAlteracao(TDatabase &db, const QString &empresa, const QString &, const QDate &dia)
{
    // Company and day form the row's key, so without both there is nothing to record.
    if (empresa.isEmpty() || !dia.isValid())
        return;
    try {
        // Midnight gives a day one key, so two changes on 5 March share one row. The conflict
        // branch sets only ALTERADA_EM, leaving the row's LOG_ID as it was.
        TSqlQuery::exec(
            db,
            QStringLiteral("INSERT INTO PROGRAMACAO_SITUACAO (EMPRESA_ID, DATA, ALTERADA_EM) VALUES (?, ?, ?)"
                           " ON CONFLICT (EMPRESA_ID, DATA) DO UPDATE SET ALTERADA_EM = excluded.ALTERADA_EM"),
            {empresa, QDateTime(dia, QTime(0, 0)), QDateTime::currentDateTime()});
    } catch (const EError &e) {
        // An EError stops here as a warning, so it does not reach the caller.
        qCWarning(lcIntegracaoArea, "schedule change of %s not recorded: %s", qPrintable(dia.toString(Qt::ISODate)),
                  qPrintable(e.message()));
    }
}

} // namespace

void registerIntegracaoArea()
{
    // Each loop's temporary vector lives until the loop ends, so its elements can be moved out.
    std::vector<TMigration> migracoes = integracaoMigrations();
    for (TMigration &m : orbentaAutomacaoMigrations())
        migracoes.push_back(std::move(m));
    std::vector<TAreaOperation> operacoes = integracaoOperacoes();
    for (TAreaOperation &o : orbentaAutomacaoOperacoes())
        operacoes.push_back(std::move(o));
    TServerAreas::add({QStringLiteral("integracao"), std::move(migracoes),
                       [](TProviderRegistry &registry) {
                           registerIntegracaoProviders(registry);
                           registerOrbentaAutomacaoProviders(registry);
                       },
                       std::move(operacoes)});
    DefinirGravadorAlteracaoProgramacao(integracaoGravarAlteracao);
    registerKLAudioArea();
    TServerAreas::add({QStringLiteral("sagax"), sagaxMigrations(), registerSagaxProviders});
}
