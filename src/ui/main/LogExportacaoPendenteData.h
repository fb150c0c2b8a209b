#pragma once

// The export state of the coming days: one row per schedule day with its last export, that
// export's log and the last change of the day's schedule, from the provider
// "dspLogExportacaoPendente". SITUACAO_DESCRICAO says what the row means for the user.
// The server announces a schedule change with a RefreshDataTable event whose provider text is a
// list of name=value pairs ("Empresa={...},Provider=ProgMusical,Data=46000");
// EventoAfetaExportacaoPendente reads it tolerantly.

#include "core/CustomDM.h"

#include "base/DateTime.h"

#include <QDate>
#include <QString>

#include <optional>

inline const QString SituacaoExportacaoComErro = QStringLiteral("Exportação com Erro");
inline const QString SituacaoNenhumaExportacao = QStringLiteral("Nenhuma Exportação");
inline const QString SituacaoExportacaoDesatualizada = QStringLiteral("Exportação Desatualizada");

// The state text of one row: an error in the log (any letter case) first, then no export,
// then an export older than the last change; empty when exported and up to date.
QString SituacaoExportacao(const QString &log, std::optional<TDateTime> ultimaExportacao,
                           std::optional<TDateTime> ultimaModificacao);

// True when the event names the current company, one of the schedule providers ("ProgMusical",
// "ProgComercial", "ProgExportacao", any letter case) and a day from today to today + 6.
// Pairs are split at ","; blanks around names and values, unknown names and pairs without "="
// are ignored; a day that is not a whole number counts as 0.
bool EventoAfetaExportacaoPendente(const QString &textoEvento, const QString &empresaAtual, const QDate &hoje);

// The provider text of such an event, as the server writes it.
QString TextoEventoProgramacao(const QString &empresaId, const QString &provider, const QDate &dia);

class TDmLogExportacaoPendente : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLogExportacaoPendente(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // Reopens the data.
    void Abrir();
    // The state text of the row of that day; empty when there is none.
    QString SituacaoDoDia(const QDate &dia);
};
