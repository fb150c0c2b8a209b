// What the call desk asks while a listener is on the phone, beyond the registers: the polls the
// listener still has to answer ("dspEnqueteOuvinte") and the hours of today's music schedule
// that hold a song ("dspProgramadaHoje"). Both read the session's company: the desk leaves
// PEMPRESA unset and the server fills it, whatever a client sends. Today is the server's.

#include "OuvintesArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"

#include "data/Params.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

const TProviderParam pmEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TParam &pmParametro(TParams &params, const char *name, T type)
{
    const QString nome = QString::fromLatin1(name);
    if (TParam *p = params.FindParam(nome))
        return *p;
    return params.CreateParam(type, nome);
}

// Today and tomorrow of the server, whatever the client sent.
void pmHoje(TParams &params)
{
    const QDate hoje = QDate::currentDate();
    pmParametro(params, "P_HOJE", T::ftTimeStamp).SetValue(TVariant(TDateTime::fromDate(hoje)));
    pmParametro(params, "P_AMANHA", T::ftTimeStamp).SetValue(TVariant(TDateTime::fromDate(hoje.addDays(1))));
}

// The active polls of today (the company's and every company's) the listener has not answered
// in this company.
TProviderDef enqueteOuvinteProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEnqueteOuvinte");
    p.from = QStringLiteral("FROM ENQUETES E");
    p.fixedWhere =
        QStringLiteral("(E.EMPRESA = :PEMPRESA OR E.EMPRESA IS NULL) AND E.HABILITADO = '1'"
                       " AND E.DATAINICIO < :P_AMANHA AND E.DATAFIM >= :P_HOJE"
                       " AND NOT EXISTS (SELECT R.ID FROM ENQUETES_RESPOSTAS R WHERE R.PESQUISAID = E.PESQUISAID"
                       " AND R.OUVINTE = :POUVINTE AND R.EMPRESA_ID = :PEMPRESA)");
    p.orderBy = QStringLiteral("E.DESCRICAO");
    p.params = {pmEmpresa,
                {QStringLiteral("POUVINTE"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("P_HOJE"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_AMANHA"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = [](const TRowContext &, TParams &params) { pmHoje(params); };
    TProviderColumn id = readCol("PESQUISAID", "E.PESQUISAID", T::ftFixedChar, 38);
    id.key = true;
    p.columns = {id};
    p.read = anySession;
    return p;
}

// The hours of today's music schedule of the company at which the song is a song row.
TProviderDef programadaHojeProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspProgramadaHoje");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL P");
    p.fixedWhere = QStringLiteral("P.EMPRESA = :PEMPRESA AND P.DATA >= :P_HOJE AND P.DATA < :P_AMANHA"
                                  " AND P.CODIGO = 'M' AND P.MUSICA_ID = :PMUSICA");
    p.groupBy = QStringLiteral("P.HORA");
    p.orderBy = QStringLiteral("P.HORA");
    p.params = {pmEmpresa,
                {QStringLiteral("PMUSICA"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("P_HOJE"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("P_AMANHA"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = [](const TRowContext &, TParams &params) { pmHoje(params); };
    TProviderColumn hora = readCol("HORA", "P.HORA", T::ftSmallint, 0, "Hora");
    hora.key = true;
    p.columns = {hora};
    p.read = anySession;
    return p;
}

} // namespace

void registerOuvintesAtendimentoProviders(TProviderRegistry &registry)
{
    registry.add(enqueteOuvinteProvider());
    registry.add(programadaHojeProvider());
}
