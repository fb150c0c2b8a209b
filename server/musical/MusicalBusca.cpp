// The song searches: the listener desk's and song pickers' list ("dspPesquisaMusica"), the
// schedule editor's search with typed values ("dspBuscaMusica": no SQL text travels, the typed
// text is bound as an escaped LIKE pattern, a field other than performer or title is refused,
// and a search wider than the row limit is refused with a message), and the execution grid's
// plays of a performer ("ProviderGradeExecucao").

#include "MusicalArea.h"

#include "server/ConditionParser.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

const TProviderParam buscaSessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TProviderParam buscaParam(const char *name, T type)
{
    return {QString::fromLatin1(name), type, TParamSource::psClient};
}

// Refuses a parameter the provider does not declare: a client naming something else has not
// understood the search, and nothing it sends may pass unnoticed.
void buscaRefuseUndeclared(const TProviderDef &p, const TParams &params)
{
    for (int i = 0; i < params.Count(); ++i) {
        const QString &name = params[i].Name();
        if (std::none_of(p.params.begin(), p.params.end(),
                         [&](const TProviderParam &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; }))
            ServerFaults::refuse(QStringLiteral("Parâmetro desconhecido para %1: %2").arg(p.name, name.left(40)));
    }
}

QString buscaText(const TParams &params, const char *name)
{
    const TParam *param = params.FindParam(QString::fromLatin1(name));
    return param && !param->IsNull() ? param->Value().toString() : QString();
}

void buscaSet(TParams &params, const char *name, T type, const TVariant &value)
{
    TParam *param = params.FindParam(QString::fromLatin1(name));
    if (!param)
        param = &params.CreateParam(type, QString::fromLatin1(name));
    param->SetValue(value);
}

TVariant buscaTextOrNull(const QString &text)
{
    return text.isEmpty() ? TVariant::null() : TVariant(text);
}

TProviderDef buscaPesquisaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPesquisaMusica");
    p.from = QStringLiteral("FROM MUSICAS M");
    p.fixedWhere = QStringLiteral("M.EMPRESA_ID = :PEMPRESA AND M.EXCLUIDA = '0'");
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.params = {buscaSessionCompany};
    TProviderColumn codigo = hidden(col("CODIGO", "M.CODIGO", T::ftFixedChar, 38, false));
    codigo.key = true;
    p.columns = {codigo,
                 labelled(col("INTERPRETE", "M.INTERPRETE", T::ftString, 250, false), QStringLiteral("Intérprete")),
                 labelled(col("NOME", "M.NOME", T::ftString, 100, false), QStringLiteral("Música")),
                 hidden(col("DISPONIVEL", "M.DISPONIVEL", T::ftFixedChar, 1, false)),
                 labelled(col("ARQUIVO", "M.ARQUIVO", T::ftString, 260, false), QStringLiteral("Arquivo")),
                 hidden(col("CDS_ID", "M.CDS_ID", T::ftFixedChar, 38, false)),
                 hidden(col("DISPONIVEL_PEDIDO_MUSICAL", "M.DISPONIVEL_PEDIDO_MUSICAL", T::ftFixedChar, 1, false))};
    p.read = anySession;
    p.maxRows = MusicalBusca::LimiteLinhas;
    p.maxRowsMessage = MusicalBusca::LimiteMensagem();
    return p;
}

// The schedule editor's song search. The client sends values only:
//   PTEXTO, PCAMPO ("" or "TODOS": performer or title, "INTERPRETE", "NOME"), PESTILO, PORIGEM,
//   PGRAVADORA, PGRUPO (keys), PANOINI, PANOFIM, PRITMOINI, PRITMOFIM, PDIAS (0: no bound),
//   PPROGRAMAVEL, PGRAVADA, PSEPARAR_OUVINTES ("1": on).
// The server turns them into the bound values of its own query (the "P_" parameters, which the
// client's values never reach).
TProviderDef buscaMusicaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspBuscaMusica");
    p.from = QStringLiteral("FROM MUSICAS M");
    p.fixedWhere = QStringLiteral(
        "M.EMPRESA_ID = :PEMPRESA AND M.EXCLUIDA = '0'"
        " AND (COALESCE(:P_PADRAO, '') = ''"
        "      OR (COALESCE(:P_EM_INTERPRETE, '') = '1' AND ORB_FOLD(M.INTERPRETE) LIKE :P_PADRAO ESCAPE '\\')"
        "      OR (COALESCE(:P_EM_NOME, '') = '1' AND ORB_FOLD(M.NOME) LIKE :P_PADRAO ESCAPE '\\'))"
        " AND (COALESCE(:PESTILO, '') = '' OR M.ESTILO = :PESTILO)"
        " AND (COALESCE(:PORIGEM, '') = '' OR M.ORIGEM = :PORIGEM)"
        " AND (COALESCE(:PGRAVADORA, '') = '' OR M.GRAVADORA = :PGRAVADORA)"
        " AND (COALESCE(:PGRUPO, '') = '' OR M.CODIGO IN (SELECT MG.MUSICA FROM MUSICASGRUPO MG WHERE MG.GRUPO = "
        ":PGRUPO))"
        " AND (COALESCE(:P_ANOINI, '') = '' OR M.ANO >= :P_ANOINI)"
        " AND (COALESCE(:P_ANOFIM, '') = '' OR M.ANO <= :P_ANOFIM)"
        " AND (COALESCE(:PRITMOINI, 0) = 0 OR M.RITMO >= :PRITMOINI)"
        " AND (COALESCE(:PRITMOFIM, 0) = 0 OR M.RITMO <= :PRITMOFIM)"
        " AND (COALESCE(:PPROGRAMAVEL, '') <> '1' OR M.DISPONIVEL = '1')"
        " AND (COALESCE(:PGRAVADA, '') <> '1' OR (M.ARQUIVO IS NOT NULL AND M.ARQUIVO <> ''))"
        " AND (COALESCE(:PDIAS, 0) = 0 OR M.ULTIMA_EXECUCAO IS NULL OR M.ULTIMA_EXECUCAO < :P_DESDE)"
        " AND (COALESCE(:PSEPARAR_OUVINTES, '') <> '1' OR M.CADASTRO_OUVINTES = '0')");
    p.orderBy = QStringLiteral("M.INTERPRETE, M.NOME");
    p.params = {buscaSessionCompany,
                buscaParam("PTEXTO", T::ftString),
                buscaParam("PCAMPO", T::ftString),
                buscaParam("PESTILO", T::ftString),
                buscaParam("PORIGEM", T::ftString),
                buscaParam("PGRAVADORA", T::ftString),
                buscaParam("PGRUPO", T::ftString),
                buscaParam("PANOINI", T::ftInteger),
                buscaParam("PANOFIM", T::ftInteger),
                buscaParam("PRITMOINI", T::ftInteger),
                buscaParam("PRITMOFIM", T::ftInteger),
                buscaParam("PDIAS", T::ftInteger),
                buscaParam("PPROGRAMAVEL", T::ftString),
                buscaParam("PGRAVADA", T::ftString),
                buscaParam("PSEPARAR_OUVINTES", T::ftString),
                buscaParam("P_PADRAO", T::ftString),
                buscaParam("P_EM_INTERPRETE", T::ftString),
                buscaParam("P_EM_NOME", T::ftString),
                buscaParam("P_ANOINI", T::ftString),
                buscaParam("P_ANOFIM", T::ftString),
                buscaParam("P_DESDE", T::ftTimeStamp)};
    TProviderColumn codigo = hidden(col("CODIGO", "M.CODIGO", T::ftFixedChar, 38, false));
    codigo.key = true;
    p.columns = {
        codigo,
        labelled(col("INTERPRETE", "M.INTERPRETE", T::ftString, 250, false), QStringLiteral("Intérprete")),
        labelled(col("NOME", "M.NOME", T::ftString, 100, false), QStringLiteral("Música")),
        hidden(labelled(col("DISPONIVEL", "M.DISPONIVEL", T::ftFixedChar, 1, false), QStringLiteral("Disponível"))),
        labelled(col("ARQUIVO", "M.ARQUIVO", T::ftString, 260, false), QStringLiteral("Arquivo")),
        labelled(col("TEMPO", "M.TEMPO", T::ftInteger, 0, false), QStringLiteral("Tempo")),
        labelled(col("ULTIMA_EXECUCAO", "M.ULTIMA_EXECUCAO", T::ftTimeStamp, 0, false),
                 QStringLiteral("Última Execução"))};
    p.read = anySession;
    p.maxRows = MusicalBusca::LimiteLinhas;
    p.maxRowsMessage = MusicalBusca::LimiteMensagem();
    const QList<TProviderParam> declared = p.params;
    p.beforeRead = [declared](const TRowContext &, TParams &params) {
        TProviderDef shape;
        shape.name = QStringLiteral("dspBuscaMusica");
        shape.params = declared;
        buscaRefuseUndeclared(shape, params);
        // The server's own values: whatever the client put there is replaced.
        const QString campo = buscaText(params, "PCAMPO").trimmed().toUpper();
        if (!campo.isEmpty() && campo != u"TODOS" && campo != u"INTERPRETE" && campo != u"NOME")
            ServerFaults::refuse(QStringLiteral("Campo de pesquisa desconhecido: %1").arg(campo.left(40)));
        const QString texto = buscaText(params, "PTEXTO").trimmed();
        buscaSet(params, "P_PADRAO", T::ftString,
                 buscaTextOrNull(texto.isEmpty() ? QString() : MusicalBusca::Padrao(texto)));
        buscaSet(params, "P_EM_INTERPRETE", T::ftString, TVariant(campo != u"NOME" ? "1" : "0"));
        buscaSet(params, "P_EM_NOME", T::ftString, TVariant(campo != u"INTERPRETE" ? "1" : "0"));
        for (const auto &[from, to] : {std::pair{"PANOINI", "P_ANOINI"}, std::pair{"PANOFIM", "P_ANOFIM"}}) {
            const QString ano = buscaText(params, from);
            const int valor = ano.toInt();
            buscaSet(params, to, T::ftString,
                     valor > 0 ? TVariant(QStringLiteral("%1").arg(valor, 4, 10, QLatin1Char('0'))) : TVariant::null());
        }
        // Days since the last play count calendar days, as the station reads them: played more
        // than N days ago is before the start of the day N days back.
        const int dias = buscaText(params, "PDIAS").toInt();
        buscaSet(params, "P_DESDE", T::ftTimeStamp,
                 dias > 0 ? TVariant(TDateTime::fromDate(QDate::currentDate().addDays(-dias))) : TVariant::null());
    };
    return p;
}

// Every play of the given performers' songs in the company's schedules between two days,
// ordered by day and hour. PINTERPRETE_FORMATADO holds the performer's parts joined by ",";
// a song matches when its performer text is the original one or one of the parts (letter case
// and accents aside). At most eight parts are looked at.
TProviderDef buscaGradeExecucaoProvider()
{
    constexpr int partes = 8;
    TProviderDef p;
    p.name = QStringLiteral("ProviderGradeExecucao");
    p.from = QStringLiteral("FROM PROGRAMACAO_MUSICAL PM JOIN MUSICAS M ON M.CODIGO = PM.MUSICA_ID");
    QStringList inList;
    p.params = {buscaSessionCompany,
                buscaParam("PINTERPRETE_ORIGINAL", T::ftString),
                buscaParam("PINTERPRETE_FORMATADO", T::ftString),
                buscaParam("PDATAINICIO", T::ftTimeStamp),
                buscaParam("PDATAFIM", T::ftTimeStamp),
                buscaParam("P_ORIGINAL", T::ftString)};
    for (int i = 1; i <= partes; ++i) {
        inList << QStringLiteral(":P_PARTE%1").arg(i);
        p.params.append({QStringLiteral("P_PARTE%1").arg(i), T::ftString, TParamSource::psClient});
    }
    p.fixedWhere =
        QStringLiteral("PM.EMPRESA = :PEMPRESA AND PM.CODIGO = 'M' AND PM.DATA >= :PDATAINICIO AND PM.DATA <= :PDATAFIM"
                       " AND (ORB_FOLD(M.INTERPRETE) = :P_ORIGINAL OR ORB_FOLD(M.INTERPRETE) IN (%1))")
            .arg(inList.join(QStringLiteral(", ")));
    p.orderBy = QStringLiteral("PM.DATA, PM.HORA, PM.POSICAO");
    TProviderColumn id = hidden(col("ID", "PM.ID", T::ftFixedChar, 38, false));
    id.key = true;
    p.columns = {id, col("DATA", "PM.DATA", T::ftTimeStamp, 0, false), col("HORA", "PM.HORA", T::ftSmallint, 0, false),
                 col("MUSICA_ID", "PM.MUSICA_ID", T::ftFixedChar, 38, false)};
    p.read = anySession;
    const QList<TProviderParam> declared = p.params;
    p.beforeRead = [declared](const TRowContext &, TParams &params) {
        TProviderDef shape;
        shape.name = QStringLiteral("ProviderGradeExecucao");
        shape.params = declared;
        buscaRefuseUndeclared(shape, params);
        buscaSet(params, "P_ORIGINAL", T::ftString,
                 TVariant(TConditionParser::fold(buscaText(params, "PINTERPRETE_ORIGINAL").trimmed())));
        const QStringList parts = buscaText(params, "PINTERPRETE_FORMATADO").split(u',', Qt::SkipEmptyParts);
        for (int i = 1; i <= partes; ++i) {
            const QString name = QStringLiteral("P_PARTE%1").arg(i);
            const QString part = i <= parts.size() ? TConditionParser::fold(parts[i - 1].trimmed()) : QString();
            buscaSet(params, name.toLatin1().constData(), T::ftString, buscaTextOrNull(part));
        }
    };
    return p;
}

} // namespace

namespace MusicalBusca {

QString LimiteMensagem()
{
    return QStringLiteral("A pesquisa encontrou mais de %1 músicas. Informe mais filtros para refinar a pesquisa.")
        .arg(LimiteLinhas);
}

QString Padrao(const QString &texto)
{
    QString out = QStringLiteral("%");
    for (const QChar c : TConditionParser::fold(texto)) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out + u'%';
}

} // namespace MusicalBusca

void registerMusicalSearchProviders(TProviderRegistry &registry)
{
    registry.add(buscaPesquisaProvider());
    registry.add(buscaMusicaProvider());
    registry.add(buscaGradeExecucaoProvider());
}
