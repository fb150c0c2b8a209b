#pragma once

// The change events of a day's schedule. When a day's music or commercial schedule changes, or
// a day is exported to the playout system, every client hears a RefreshDataTable whose provider
// text names the company, the schedule ("ProgMusical", "ProgComercial", "ProgExportacao") and
// the day as its serial number: "Empresa={...},Provider=ProgMusical,Data=46000". The main
// windows' pending-export strip listens for them.
//
//   PublicarAlteracaoProgramacao(context, empresaId, ProgComercial, dia, call.clientId());

#include <QDate>
#include <QString>

#include <functional>

class TDatabase;
class TServerContext;

inline const QString ProgMusical = QStringLiteral("ProgMusical");
inline const QString ProgComercial = QStringLiteral("ProgComercial");
inline const QString ProgExportacao = QStringLiteral("ProgExportacao");

// The provider text of the event (the day counted from 30 December 1899).
QString TextoAlteracaoProgramacao(const QString &empresaId, const QString &provider, const QDate &dia);
// Whether a provider text is such an event (the relay between servers passes it on as it is).
bool EhAlteracaoProgramacao(const QString &texto);
void PublicarAlteracaoProgramacao(TServerContext &context, const QString &empresaId, const QString &provider,
                                  const QDate &dia, const QString &senderId);

// Where the last change of each day's schedule is kept: the area that keeps it installs the
// writer once at start, and every schedule event this server publishes (a change, not an
// export) reaches it after its commit.
using TGravadorAlteracaoProgramacao =
    std::function<void(TDatabase &db, const QString &empresaId, const QString &provider, const QDate &dia)>;
void DefinirGravadorAlteracaoProgramacao(TGravadorAlteracaoProgramacao gravador);
// Called by TServerContext::publishChange; anything but a schedule event is ignored.
void GravarAlteracaoProgramacao(TDatabase &db, const QString &texto);
