// The songs of the ECAD music-rights report: as aired ("dspECADAutomacao", the playout system's
// broadcast log stored on the server) and as scheduled ("dspECADProgramacao", the songs and
// breaks of the day schedules). Both read the session's company only, for a period of days and
// a range of hours, and give the same columns. "dspECADEmissora" gives the header's station data.

#include "MusicalArea.h"

#include "server/Migrations.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"

#include "data/Params.h"

namespace {

using namespace ProviderDecl;

TProviderParam ecadParam(const char *name, T type)
{
    return {QString::fromLatin1(name), type, TParamSource::psClient};
}

// The period's end is a day: everything before the start of the next one.
void ecadPeriodo(TParams &params)
{
    TParam *fim = params.FindParam(QStringLiteral("DATA_FIM"));
    TParam *ate = params.FindParam(QStringLiteral("P_ATE"));
    if (!ate)
        ate = &params.CreateParam(T::ftTimeStamp, QStringLiteral("P_ATE"));
    if (!fim || fim->IsNull())
        ate->Clear();
    else
        ate->SetValue(TVariant(TDateTime::fromDate(fim->Value().toDateTime().date().addDays(1))));
}

// The song's columns, shared by both providers; `item` the row's kind ("M" song, "B" break),
// `tempo` its duration, `canal` its channel.
QList<TProviderColumn> ecadColunas(const char *id, const char *data, const char *hora, const char *horario,
                                   const char *tempo, const char *item, const char *canal)
{
    TProviderColumn chave = hidden(col("ID", id, T::ftFixedChar, 38, false));
    chave.key = true;
    return {chave,
            col("MUSICA_ID", "M.CODIGO", T::ftFixedChar, 38, false),
            col("DATA", data, T::ftTimeStamp, 0, false),
            col("HORA", hora, T::ftSmallint, 0, false),
            col("HORARIO", horario, T::ftTimeStamp, 0, false),
            col("INTERPRETE", "M.INTERPRETE", T::ftString, 250, false),
            col("NOME", "M.NOME", T::ftString, 100, false),
            col("AUTOR", "M.AUTOR", T::ftString, 250, false),
            col("GRAVADORA", "G.NOME", T::ftString, 30, false),
            col("ORIGEM", "O.DESCRICAO", T::ftString, 30, false),
            col("TEMPO", tempo, T::ftInteger, 0, false),
            col("ANO", "M.ANO", T::ftString, 4, false),
            col("TIPO_EXECUCAO", "'M'", T::ftFixedChar, 1, false),
            col("CODIGO_ECAD_OBRA_MUSICAL", "M.CODIGO_ECAD_OBRA_MUSICAL", T::ftInteger, 0, false),
            col("CODIGO_ECAD_FONOGRAMA", "M.CODIGO_ECAD_FONOGRAMA", T::ftInteger, 0, false),
            col("CODIGO_ISWC_OBRA_MUSICAL", "M.CODIGO_ISWC_OBRA_MUSICAL", T::ftString, 11, false),
            col("CODIGO_ISRC_FONOGRAMA", "M.CODIGO_ISRC_FONOGRAMA", T::ftString, 12, false),
            col("TIPO_ITEM", item, T::ftFixedChar, 1, false),
            col("CANAL", canal, T::ftFixedChar, 1, false)};
}

QList<TProviderParam> ecadParams()
{
    return {{QStringLiteral("EMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
            ecadParam("DATA_INICIO", T::ftTimeStamp),
            ecadParam("DATA_FIM", T::ftTimeStamp),
            ecadParam("HORA_INICIO", T::ftInteger),
            ecadParam("HORA_FIM", T::ftInteger),
            ecadParam("P_ATE", T::ftTimeStamp)};
}

const QString ecadJoinsMusica =
    QStringLiteral(" LEFT JOIN GRAVADORAS G ON G.CODIGO = M.GRAVADORA LEFT JOIN ORIGENS O ON O.CODIGO = M.ORIGEM");

// The scheduled songs with the breaks among them, in the schedule's order; a break's duration
// is its own, a song's the catalogue's.
TProviderDef ecadProgramacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspECADProgramacao");
    p.from =
        QStringLiteral("FROM PROGRAMACAO_MUSICAL PM LEFT JOIN MUSICAS M ON M.CODIGO = PM.MUSICA_ID") + ecadJoinsMusica;
    p.params = ecadParams();
    p.fixedWhere = QStringLiteral("PM.EMPRESA = :EMPRESA AND PM.DATA >= :DATA_INICIO AND PM.DATA < :P_ATE"
                                  " AND PM.HORA >= :HORA_INICIO AND PM.HORA <= :HORA_FIM"
                                  " AND ((PM.CODIGO = 'M' AND M.CODIGO IS NOT NULL) OR PM.CODIGO = 'B')");
    p.orderBy = QStringLiteral("PM.DATA, PM.HORA, PM.POSICAO");
    p.columns =
        ecadColunas("PM.ID", "PM.DATA", "PM.HORA", "PM.HORARIO",
                    "CASE WHEN PM.CODIGO = 'B' THEN COALESCE(PM.TEMPO, 0) ELSE M.TEMPO END", "PM.CODIGO", "'P'");
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) { ecadPeriodo(params); };
    return p;
}

// The songs the playout system played (action ">"), matched to the catalogue by the audio file
// name it logged; CANAL may be filtered on ("ALOG.CANAL = 'P'": the main playlist only).
TProviderDef ecadAutomacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspECADAutomacao");
    p.from = QStringLiteral(
                 "FROM AUTOMACAO_LOG ALOG JOIN MUSICAS M ON M.EMPRESA_ID = ALOG.EMPRESA_ID AND M.ARQUIVO = ALOG.ARQUIVO"
                 " AND M.EXCLUIDA = '0'")
             + ecadJoinsMusica;
    p.params = ecadParams();
    p.fixedWhere = QStringLiteral("ALOG.EMPRESA_ID = :EMPRESA AND ALOG.ACAO = '>' AND ALOG.DATA >= :DATA_INICIO"
                                  " AND ALOG.DATA < :P_ATE AND ALOG.HORA >= :HORA_INICIO AND ALOG.HORA <= :HORA_FIM");
    p.orderBy = QStringLiteral("ALOG.HORARIO, ALOG.ID");
    p.columns = ecadColunas("ALOG.ID", "ALOG.DATA", "ALOG.HORA", "ALOG.HORARIO", "M.TEMPO", "'M'", "ALOG.CANAL");
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) { ecadPeriodo(params); };
    return p;
}

// The station data of the report's header, one row: the company's name and CNPJ from its
// person record, and the e-mail of the session's user.
TProviderDef ecadEmissoraProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspECADEmissora");
    p.from = QStringLiteral("FROM EMPRESAS E LEFT JOIN CLIENTES C ON C.CODIGO = E.PESSOA_ID CROSS JOIN USUARIOS U");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}, sessionUser};
    p.fixedWhere = QStringLiteral("E.CODIGO = :PEMPRESA AND U.CODIGO = :PUSUARIO");
    TProviderColumn chave = hidden(col("CODIGO", "E.CODIGO", T::ftFixedChar, 38, false));
    chave.key = true;
    p.columns = {chave, col("RAZAOSOCIAL", "C.RAZAOSOCIAL", T::ftString, 100, false),
                 col("CGC_CPF", "C.CGC_CPF", T::ftString, 18, false), col("EMAIL", "U.EMAIL", T::ftString, 50, false)};
    p.read = anySession;
    return p;
}

} // namespace

std::vector<TMigration> musicalEcadMigrations()
{
    return {{72,
             QStringLiteral("music: the playout system's broadcast log"),
             {// One row per logged action of an on-air machine; the day and hour of HORARIO are
              // kept apart for the reports that read by hour.
              QStringLiteral("CREATE TABLE AUTOMACAO_LOG ("
                             " ID CHAR(38) NOT NULL PRIMARY KEY,"
                             " EMPRESA_ID CHAR(38) NOT NULL REFERENCES EMPRESAS (CODIGO),"
                             " MAQUINA VARCHAR(50),"
                             " LOG_ID VARCHAR(50),"
                             " HORARIO TIMESTAMP NOT NULL,"
                             " DATA TIMESTAMP NOT NULL,"
                             " HORA SMALLINT NOT NULL,"
                             " ARQUIVO VARCHAR(260),"
                             " ACAO CHAR(1) NOT NULL,"
                             " CANAL CHAR(1) NOT NULL)"),
              QStringLiteral("CREATE INDEX IDX_AUTOMACAO_LOG_DIA ON AUTOMACAO_LOG (EMPRESA_ID, DATA, HORA)")}}};
}

void registerMusicalEcadProviders(TProviderRegistry &registry)
{
    registry.add(ecadProgramacaoProvider());
    registry.add(ecadAutomacaoProvider());
    registry.add(ecadEmissoraProvider());
}
