// The newsroom's providers: the texts with their authors' names, the authors (the users) and
// the calendar of events.

#include "JornalismoArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

#include <QDate>
#include <QRegularExpression>

namespace {

using namespace ProviderDecl;

const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

const QString semPermissao = QStringLiteral("Você não tem permissão para executar esta tarefa.");

// "hh:nn", hours 0-23 and minutes 0-59.
bool horaValida(const QString &hora)
{
    static const QRegularExpression formato(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return formato.match(hora).hasMatch();
}

// A text is of the session's company or of every company (null): a user writes no other.
void empresaDoTexto(const TRowContext &ctx, const TVariant &empresa)
{
    const QString e = empresa.isNullOrUnassigned() ? QString() : empresa.toString().trimmed();
    if (!e.isEmpty() && e != ctx.session.companyId.trimmed())
        ServerFaults::refuse(semPermissao);
}

bool temDireito(const TRowContext &ctx, int direito)
{
    TUserStore users(ctx.db);
    return ctx.fullAccess || users.hasFullAccess(ctx.session.userId)
           || users.hasRight(ctx.session.userId, ctx.session.companyId, direito);
}

bool podeRevisar(const TRowContext &ctx)
{
    return temDireito(ctx, JornalismoDireitosServidor::RevisarTextos);
}

// The texts the session's company sees: its own and those of every company. The author is the
// user who wrote the text, set by the server on insert.
TProviderDef textosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspJornalismo");
    p.from = QStringLiteral("FROM JORNALISMO J LEFT JOIN USUARIOS U ON U.CODIGO = J.AUTOR_ID");
    p.fixedWhere = QStringLiteral("(J.EMPRESA = :PEMPRESA OR J.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("J.DATA, J.HORA");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("CODIGO", "J.CODIGO", T::ftFixedChar, 38)),
                 requiredCol(labelled(col("DATA", "J.DATA", T::ftTimeStamp, 0), QStringLiteral("Data"))),
                 requiredCol(labelled(col("HORA", "J.HORA", T::ftFixedChar, 5), QStringLiteral("Hora"))),
                 requiredCol(textCol("ASSUNTO", "J.ASSUNTO", 50, "Assunto")),
                 requiredCol(flagCol("REVISADO", "J.REVISADO", "Revisado")),
                 requiredCol(labelled(col("TEXTO", "J.TEXTO", T::ftMemo, 0), QStringLiteral("Texto"))),
                 hidden(col("EMPRESA", "J.EMPRESA", T::ftFixedChar, 38)),
                 hidden(col("AUTOR_ID", "J.AUTOR_ID", T::ftFixedChar, 38)),
                 readCol("AUTOR_NOME", "U.NOME", T::ftString, 50, "Autor"),
                 labelled(col("LIDO_EM", "J.LIDO_EM", T::ftTimeStamp, 0), QStringLiteral("Lido em"))};
    p.table = QStringLiteral("JORNALISMO");
    p.read = anySession;
    // The newsroom writes the texts; the announcers (module 5) only flag them as read.
    p.insert = p.remove = TAccess{TAccess::akRight, JornalismoDireitosServidor::ModuloJornalismo};
    p.modify = TAccess{TAccess::akRight, JornalismoDireitosServidor::ModuloJornalismo,
                       JornalismoDireitosServidor::ModuloLocutor};
    p.insertDefaults = {{QStringLiteral("REVISADO"), QStringLiteral("0")}};
    const int revisado = p.columnIndex(QStringLiteral("REVISADO"));
    const int hora = p.columnIndex(QStringLiteral("HORA"));
    const int empresa = p.columnIndex(QStringLiteral("EMPRESA"));
    const int autor = p.columnIndex(QStringLiteral("AUTOR_ID"));
    const int lidoEm = p.columnIndex(QStringLiteral("LIDO_EM"));
    const int colunas = int(p.columns.size());
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty())
            empresaDoTexto(ctx, old[empresa]);
        empresaDoTexto(ctx, finalValue(row, old, empresa));
        // An announcer changes the read flag and nothing else.
        if (!old.empty() && !temDireito(ctx, JornalismoDireitosServidor::ModuloJornalismo))
            for (int i = 0; i < colunas; ++i)
                if (i != lidoEm && i != autor && writeChanges(row, old, i))
                    ServerFaults::refuse(semPermissao);
        // Releasing a text to the announcers, or taking it back, is the reviewer's.
        const bool revisao = old.empty() ? finalText(row, old, revisado) == u"1" : writeChanges(row, old, revisado);
        if (revisao && !podeRevisar(ctx))
            ServerFaults::refuse(semPermissao);
        if (!horaValida(finalText(row, old, hora)))
            ServerFaults::refuse(QStringLiteral("Hora inválida."));
        row[autor] = old.empty() ? TVariant(ctx.session.userId) : old[autor];
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        empresaDoTexto(ctx, old[empresa]);
    };
    return p;
}

TProviderDef autoresProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspAutores");
    p.from = QStringLiteral("FROM USUARIOS U");
    p.orderBy = QStringLiteral("U.NOME");
    p.columns = {hidden(keyCol("AUTOR_ID", "U.CODIGO", T::ftFixedChar, 38)),
                 readCol("AUTOR_NOME", "U.NOME", T::ftString, 50, "Nome")};
    p.read = anySession;
    return p;
}

// EVENTOS_HOJE(): the events whose day and month are the server's today, of every year.
TNamedCondition eventosHoje()
{
    return TNamedCondition{QStringLiteral("EVENTOS_HOJE"), {}, [](const TNamedConditionCall &call) {
                               const QDate hoje = QDate::currentDate();
                               const QString dia = call.bind(QString::asprintf("%02d", hoje.day()));
                               const QString mes = call.bind(QString::asprintf("%02d", hoje.month()));
                               return QStringLiteral("(E.DIA = %1 AND E.MES = %2)").arg(dia, mes);
                           }};
}

TProviderDef eventosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEventos");
    p.from = QStringLiteral("FROM EVENTOS E");
    p.orderBy = QStringLiteral("E.MES, E.DIA, E.ANO");
    p.columns = {hidden(keyCol("CODIGO", "E.CODIGO", T::ftFixedChar, 38)),
                 requiredCol(textCol("DESCRICAO", "E.DESCRICAO", 100, "Descrição")),
                 requiredCol(labelled(col("DIA", "E.DIA", T::ftFixedChar, 2), QStringLiteral("Dia"))),
                 requiredCol(labelled(col("MES", "E.MES", T::ftFixedChar, 2), QStringLiteral("Mês"))),
                 labelled(col("ANO", "E.ANO", T::ftFixedChar, 4), QStringLiteral("Ano"))};
    p.table = QStringLiteral("EVENTOS");
    p.read = anySession;
    // The station's calendar is the newsroom's.
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, JornalismoDireitosServidor::ModuloJornalismo};
    p.namedConditions = {eventosHoje()};
    const int dia = p.columnIndex(QStringLiteral("DIA"));
    const int mes = p.columnIndex(QStringLiteral("MES"));
    const int ano = p.columnIndex(QStringLiteral("ANO"));
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // Day and month as two digits, so the day's events are found by their text. Without a
        // year only the day and month are checked (29 February in a leap year); the client
        // checks them against the current year first.
        bool okDia = false, okMes = false, okAno = false;
        const int d = finalText(row, old, dia).toInt(&okDia);
        const int m = finalText(row, old, mes).toInt(&okMes);
        int a = finalText(row, old, ano).toInt(&okAno);
        if (!okAno)
            a = 2000;
        if (!okDia || !okMes || !QDate(a, m, d).isValid())
            ServerFaults::refuse(QStringLiteral("Data inválida."));
        row[dia] = TVariant(QString::asprintf("%02d", d));
        row[mes] = TVariant(QString::asprintf("%02d", m));
    };
    return p;
}

// The announcers' sheets the session's company sees: its own and those of every company;
// written with right 30.
TProviderDef fichasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFichaLocutor");
    p.from = QStringLiteral("FROM FICHA_LOCUTOR F");
    p.fixedWhere = QStringLiteral("(F.EMPRESA = :PEMPRESA OR F.EMPRESA IS NULL)");
    p.orderBy = QStringLiteral("F.DESCRICAO");
    p.params = {sessionCompany};
    p.columns = {hidden(keyCol("FICHAID", "F.FICHAID", T::ftFixedChar, 38)),
                 requiredCol(textCol("DESCRICAO", "F.DESCRICAO", 50, "Descrição")),
                 hidden(col("EMPRESA", "F.EMPRESA", T::ftFixedChar, 38)),
                 requiredCol(labelled(col("TEXTO", "F.TEXTO", T::ftMemo, 0), QStringLiteral("Texto")))};
    p.table = QStringLiteral("FICHA_LOCUTOR");
    p.read = anySession;
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, JornalismoDireitosServidor::AlterarFichasLocutor};
    const int empresa = p.columnIndex(QStringLiteral("EMPRESA"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty())
            empresaDoTexto(ctx, old[empresa]);
        empresaDoTexto(ctx, finalValue(row, old, empresa));
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        empresaDoTexto(ctx, old[empresa]);
    };
    return p;
}

} // namespace

void registerJornalismoProviders(TProviderRegistry &registry)
{
    registry.add(textosProvider());
    registry.add(autoresProvider());
    registry.add(eventosProvider());
    registry.add(fichasProvider());
}
