// The read-only views the contract screens and consults read: contracts per month, the proof
// and the forecast of broadcast of a contract, the consolidated sales (plain and per sales
// week), the titles scheduled on a day with their insertions, and the contact condition of
// the contracts consult.
//
// Rules the server holds here:
// - Aired insertions are the logged broadcasts (CML_IRRADIADOS) and the imported playout log
//   records (IRRADIACAO, by the material's file) of a material linked to a title of the
//   contract, in the title's company. Scheduled ones are the schedule's rows
//   (PROG_COMERCIAL) of the contract's titles.
// - Sales weeks start on Fridays, week 1 being the week of 6 May 2005; the weekday counts of a
//   week are the programming quantities of the contract's titles on each day of that week.
// - A user linked to a sales contact and without right 15 in the session's company sees, in
//   the contracts consult, only the contracts where that contact is the first one, whatever
//   contact the client asks for.

#include "ContratosArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerAreas.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace {

using namespace ProviderDecl;

const QString consultasAcessivel = QStringLiteral("(:PFULL = 1 OR %1 IN ") + accessibleCompanies + u')';

TProviderColumn consultasLido(const char *field, const char *sql, T type, int size, const char *label = nullptr)
{
    TProviderColumn c = col(field, sql, type, size, false);
    if (label)
        c.label = QString::fromUtf8(label);
    return c;
}

TProviderColumn consultasChave(TProviderColumn c)
{
    c.key = true;
    return c;
}

const TProviderParam consultasEmpresaDaSessao{QStringLiteral("PEMPRESA"), T::ftString, TParamSource::psSessionCompany};

// ---- contracts per month -------------------------------------------------------------------

QString consultasParteDaData(const char *coluna, int inicio, int tamanho)
{
    return QStringLiteral("CAST(SUBSTR(CAST(%1 AS VARCHAR(30)), %2, %3) AS INTEGER)")
        .arg(QString::fromLatin1(coluna))
        .arg(inicio)
        .arg(tamanho);
}

// Contracts of the emission month: count, total value, mean value and price, mean discount
// from the list value. The companies of an "EMPRESA IN (...)" condition are only those the
// user may work in.
TProviderDef consultasContratosPorMes()
{
    TProviderDef p;
    p.name = QStringLiteral("dspContratosPorMes");
    p.from = QStringLiteral("FROM CONTRATOS C");
    p.fixedWhere = consultasAcessivel.arg(QStringLiteral("C.EMPRESA"));
    p.params = {sessionUser, sessionFull};
    const QString mes = consultasParteDaData("C.DATA", 6, 2);
    const QString ano = consultasParteDaData("C.DATA", 1, 4);
    p.groupBy = ano + QStringLiteral(", ") + mes;
    p.orderBy = QStringLiteral("2, 1");
    TProviderColumn cMes = consultasChave(consultasLido("MES", "", T::ftSmallint, 0));
    cMes.sql = mes;
    TProviderColumn cAno = consultasChave(consultasLido("ANO", "", T::ftSmallint, 0));
    cAno.sql = ano;
    p.columns = {
        cMes,
        cAno,
        consultasLido("CONTRATOS", "COUNT(*)", T::ftInteger, 0, "Contratos"),
        consultasLido("VALOR_TOTAL", "SUM(C.VALOR)", T::ftCurrency, 0, "Valor Total"),
        consultasLido("VALOR_MEDIO", "AVG(C.VALOR)", T::ftCurrency, 0, "Valor Médio por Contrato"),
        consultasLido("PRECO_MEDIO", "AVG(C.PRECO_MEDIO)", T::ftCurrency, 0, "Preço Médio por Segundo"),
        consultasLido("DESCONTO_MEDIO",
                      "CASE WHEN SUM(C.VALOR_TABELA) > 0 THEN (1 - CAST(SUM(C.VALOR) AS DOUBLE PRECISION)"
                      " / CAST(SUM(C.VALOR_TABELA) AS DOUBLE PRECISION)) * 100 ELSE 0 END",
                      T::ftFloat, 0, "Desconto Médio"),
    };
    // CONTRATOS_DO_PERIODO('id,id', start, end): the contracts of the listed companies issued
    // between the two days (both whole).
    p.namedConditions = {companiesInPeriod(QStringLiteral("CONTRATOS_DO_PERIODO"), "C.EMPRESA", "C.DATA")};
    p.read = anySession;
    return p;
}

// ---- proof and forecast of broadcast ------------------------------------------------------

// The aired rows of the proof: the logged live readings, and, where the playout area is part of
// this server, the records of the imported playout logs whose file is a material's (ARQUIVO,
// any letter case). A log row's ID is made of its moment and the material, unique per company
// since the log's key is company, moment and file.
QString consultasIrradiados()
{
    const auto &areas = TServerAreas::all();
    const bool comLogs =
        std::any_of(areas.begin(), areas.end(), [](const TServerArea &a) { return a.name == u"integracao"; });
    QString irradiados = QStringLiteral(
        "SELECT I0.ID AS ID, I0.DATAHORA AS DATAHORA, I0.TEXTO_ID AS TEXTO_ID, I0.EMPRESA_ID AS EMPRESA_ID"
        " FROM CML_IRRADIADOS I0");
    if (comLogs)
        irradiados += QStringLiteral(
            " UNION ALL SELECT 'L' || CAST(R.DATAHORA AS VARCHAR(30)) || SUBSTR(XL.CODIGO, 2, 8), R.DATAHORA,"
            " XL.CODIGO, R.EMPRESA_ID FROM IRRADIACAO R"
            " JOIN TEXTOS XL ON UPPER(XL.ARQUIVO) = UPPER(R.ARQUIVO)");
    return irradiados;
}

TProviderDef consultasComprovante()
{
    TProviderDef p;
    p.name = QStringLiteral("dspComprovanteDeIrradiacao");
    p.from = QStringLiteral("FROM (%1) I JOIN TEXTOS X ON X.CODIGO = I.TEXTO_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = X.FORMATO_ID"
                            " JOIN (SELECT DISTINCT T.CONTRATO, T.EMPRESA, TM.MATERIAL_ID FROM TITULO T"
                            "  JOIN TITULO_MATERIAL TM ON TM.TITULO_ID = T.CODIGO) TC"
                            "  ON TC.MATERIAL_ID = I.TEXTO_ID AND TC.EMPRESA = I.EMPRESA_ID")
                 .arg(consultasIrradiados());
    p.fixedWhere = consultasAcessivel.arg(QStringLiteral("I.EMPRESA_ID"));
    p.params = {sessionUser, sessionFull};
    p.orderBy = QStringLiteral("I.DATAHORA");
    p.columns = {
        consultasChave(hidden(consultasLido("ID", "I.ID", T::ftFixedChar, 38))),
        consultasLido("DATAHORA", "I.DATAHORA", T::ftTimeStamp, 0, "Data/Hora"),
        hidden(consultasLido("TEXTO_ID", "I.TEXTO_ID", T::ftFixedChar, 38)),
        consultasLido("MATERIAL_DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Material"),
        consultasLido("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        consultasChave(hidden(consultasLido("CONTRATO", "TC.CONTRATO", T::ftFixedChar, 38))),
    };
    p.read = anySession;
    return p;
}

TProviderDef consultasPrevisao()
{
    TProviderDef p;
    p.name = QStringLiteral("dspPrevisaoDeIrradiacao");
    p.from = QStringLiteral("FROM PROG_COMERCIAL PC JOIN TITULO T ON T.CODIGO = PC.TITULO_ID"
                            " LEFT JOIN TEXTOS X ON X.CODIGO = PC.TEXTO_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = COALESCE(X.FORMATO_ID, T.FORMATO_ID)");
    p.fixedWhere = consultasAcessivel.arg(QStringLiteral("PC.EMPRESA"));
    p.params = {sessionUser, sessionFull};
    p.orderBy = QStringLiteral("PC.DATA, PC.HORARIO, PC.POSICAO");
    p.columns = {
        consultasChave(hidden(consultasLido("ID", "PC.ID", T::ftFixedChar, 38))),
        consultasLido("TITULO", "T.DESCRICAO", T::ftString, 50, "Título"),
        hidden(consultasLido("TITULO_ID", "PC.TITULO_ID", T::ftFixedChar, 38)),
        hidden(consultasLido("DATAHORA", "PC.HORARIO", T::ftTimeStamp, 0, "Data/Hora")),
        hidden(consultasLido("POSICAO", "PC.POSICAO", T::ftSmallint, 0)),
        hidden(consultasLido("TEXTO_ID", "PC.TEXTO_ID", T::ftFixedChar, 38)),
        hidden(consultasLido("EMPRESA_ID", "PC.EMPRESA", T::ftFixedChar, 38)),
        consultasLido("MATERIAL_DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Material"),
        consultasLido("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        hidden(consultasLido("CONTRATO", "T.CONTRATO", T::ftFixedChar, 38)),
    };
    p.read = anySession;
    return p;
}

// ---- consolidated sales ---------------------------------------------------------------------

inline constexpr int consultasDireitoVendasConsolidadas = 91;

QString consultasFromVendas()
{
    return QStringLiteral("FROM CONTRATOS_PRODUTOS CP JOIN CONTRATOS C ON C.ID = CP.CONTRATO_ID"
                          " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
                          " LEFT JOIN RAMO R ON R.RAMO_ID = CLI.RAMO_ID"
                          " LEFT JOIN CONTATOS V ON V.CODIGO = C.VENDEDOR"
                          " LEFT JOIN CLIENTES VP ON VP.CODIGO = V.PESSOA_ID"
                          " LEFT JOIN PRODUTO PR ON PR.PRODUTO_ID = CP.PRODUTO_ID");
}

QList<TProviderColumn> consultasColunasVendas()
{
    return {
        consultasChave(hidden(consultasLido("CONTRATOS_PRODUTOS_ID", "CP.CONTRATOS_PRODUTOS_ID", T::ftFixedChar, 38))),
        hidden(consultasLido("ID", "C.ID", T::ftFixedChar, 38)),
        consultasLido("DATA", "C.DATA", T::ftTimeStamp, 0, "Emissão"),
        consultasLido("NUMERO", "C.NUMERO", T::ftString, 20, "Contrato"),
        consultasLido("PI", "C.PI", T::ftString, 30, "PI"),
        consultasLido("NOMEFANTASIA", "CLI.NOMEFANTASIA", T::ftString, 50, "Nome Fantasia"),
        consultasLido("RAZAOSOCIAL", "CLI.RAZAOSOCIAL", T::ftString, 100, "Razão Social"),
        consultasLido("CGC_CPF", "CLI.CGC_CPF", T::ftString, 18, "CNPJ / CPF"),
        consultasLido("RAMO_ATIVIDADE", "R.DESCRICAO", T::ftString, 50, "Ramo de Atividade"),
        consultasLido("CONTATO", "VP.NOMEFANTASIA", T::ftString, 50, "Contato"),
        consultasLido("PRODUTO_NOME", "PR.NOME", T::ftString, 50, "Produto"),
        consultasLido("QUANTIDADE_VENDIDA", "CP.QUANTIDADE_VENDIDA", T::ftInteger, 0, "Quantidade Vendida"),
        consultasLido("QUANTIDADE_BONIFICADA", "CP.QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Quantidade Bonificada"),
        consultasLido("QUANTIDADE_TOTAL", "CP.QUANTIDADE_VENDIDA + CP.QUANTIDADE_BONIFICADA", T::ftInteger, 0,
                      "Quantidade Total"),
        consultasLido("PRECO_TABELA", "CP.PRECO_TABELA", T::ftCurrency, 0, "Preço Lista"),
        consultasLido("PRECO_UNITARIO", "CP.PRECO_UNITARIO", T::ftCurrency, 0, "Preço Unitário"),
        consultasLido("PRECO_TOTAL", "CP.PRECO_TOTAL", T::ftCurrency, 0, "Preço Total Vendido"),
    };
}

TProviderDef consultasVendas()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVendasConsolidadas");
    p.from = consultasFromVendas();
    p.fixedWhere = QStringLiteral("C.EMPRESA = :PEMPRESA");
    p.params = {consultasEmpresaDaSessao};
    p.orderBy = QStringLiteral("C.NUMERO, PR.NOME");
    p.columns = consultasColunasVendas();
    p.read = TAccess{TAccess::akRight, consultasDireitoVendasConsolidadas};
    return p;
}

// The first day of a sales week (week 1 starts on Friday, 6 May 2005).
QDate consultasInicioSemana(qint64 semana)
{
    return QDate(2005, 5, 6).addDays(semana * 7 - 7);
}

TProviderDef consultasVendasSemana()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVendasConsolidadasCustom");
    static const char *const dias[] = {"SEX", "SAB", "DOM", "SEG", "TER", "QUA", "QUI"};
    QStringList somas;
    for (int i = 0; i < 7; ++i)
        somas << QStringLiteral(
                     "SUM(CASE WHEN TP.DATA >= :PDIA%1 AND TP.DATA < :PDIA%2 THEN TP.QUANTIDADE ELSE 0 END) AS %3")
                     .arg(i)
                     .arg(i + 1)
                     .arg(QString::fromLatin1(dias[i]));
    p.from =
        consultasFromVendas() + QStringLiteral(" LEFT JOIN (SELECT T.CONTRATO, ") + somas.join(QStringLiteral(", "))
        + QStringLiteral(" FROM TITULO_PROGRAMACAO TP JOIN TITULO T ON T.CODIGO = TP.TITULO_ID"
                         " WHERE TP.DATA >= :PDIA0 AND TP.DATA < :PDIA7 GROUP BY T.CONTRATO) D ON D.CONTRATO = C.ID");
    p.bindFromParams = true;
    // The products sold for the chosen weeks (a row without weeks sells none).
    p.fixedWhere = QStringLiteral("C.EMPRESA = :EMPRESA_ID AND CP.SEMANA_INICIO <= :SEMANA_FIM"
                                  " AND COALESCE(NULLIF(CP.SEMANA_FIM, 0), CP.SEMANA_INICIO) >= :SEMANA_INICIO");
    // The company is the session's whatever the client sends; the days come from the week.
    p.params = {{QStringLiteral("EMPRESA_ID"), T::ftString, TParamSource::psSessionCompany},
                {QStringLiteral("SEMANA_INICIO"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("SEMANA_FIM"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("SEMANA_DATA_INICIO"), T::ftTimeStamp, TParamSource::psClient}};
    for (int i = 0; i <= 7; ++i)
        p.params << TProviderParam{QStringLiteral("PDIA%1").arg(i), T::ftTimeStamp, TParamSource::psClient};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *semana = params.FindParam(QStringLiteral("SEMANA_INICIO"));
        if (!semana || semana->Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Informe a semana."));
        const qint64 numero = semana->Value().toInt();
        if (numero < 0 || numero > 100000)
            ServerFaults::refuse(QStringLiteral("Semana inválida."));
        const QDate inicio = consultasInicioSemana(numero);
        for (int i = 0; i <= 7; ++i) {
            setParam(params, QStringLiteral("PDIA%1").arg(i), T::ftTimeStamp,
                     TVariant(TDateTime::fromDate(inicio.addDays(i))));
        }
        if (!params.FindParam(QStringLiteral("SEMANA_FIM")))
            params.CreateParam(T::ftInteger, QStringLiteral("SEMANA_FIM")).SetValue(TVariant(std::int64_t(numero)));
    };
    p.orderBy = QStringLiteral("C.NUMERO, CP.SEMANA_INICIO");
    p.columns = consultasColunasVendas();
    p.columns << consultasLido("DATAI", "C.DATAI", T::ftTimeStamp, 0, "Contrato Início")
              << consultasLido("DATAF", "C.DATAF", T::ftTimeStamp, 0, "Contrato Fim")
              << consultasLido(
                     "SEMANA",
                     "CASE WHEN COALESCE(CP.SEMANA_FIM, 0) <> 0 THEN CAST(CP.SEMANA_INICIO AS VARCHAR(10))"
                     " || ' - ' || CAST(CP.SEMANA_FIM AS VARCHAR(10)) ELSE CAST(CP.SEMANA_INICIO AS VARCHAR(10)) END",
                     T::ftString, 25, "Semana")
              << consultasLido("PREMIERE", "CASE WHEN CP.PREMIERE = '1' THEN 1 ELSE 0 END", T::ftInteger, 0, "Premiere")
              << consultasLido("PRECO_MEDIO", "C.PRECO_MEDIO", T::ftCurrency, 0);
    for (const char *dia : dias) {
        const QString nome = QString::fromLatin1(dia);
        TProviderColumn c = consultasLido(dia, "", T::ftInteger, 0);
        c.sql = QStringLiteral("COALESCE(D.%1, 0)").arg(nome);
        c.label = nome.left(1) + nome.mid(1).toLower();
        p.columns << c;
    }
    p.read = TAccess{TAccess::akRight, consultasDireitoVendasConsolidadas};
    return p;
}

// ---- titles scheduled on a day ----------------------------------------------------------------

// Per title of the session's company with programming or insertions on PDATA: contracted (the
// programming's quantities), programmed (contract insertions), fillers, their total, and the
// insertions without a material.
TProviderDef consultasTitulosProgramados(const char *nome, bool somenteSemMaterial)
{
    TProviderDef p;
    p.name = QString::fromLatin1(nome);
    p.from = QStringLiteral(
        "FROM (SELECT U.TITULO_ID, SUM(U.CONTRATADAS) AS CONTRATADAS, SUM(U.PROGRAMADAS) AS PROGRAMADAS,"
        "  SUM(U.CALHAUS) AS CALHAUS, SUM(U.SEM_MATERIAL) AS SEM_MATERIAL FROM ("
        "  SELECT TP.TITULO_ID, TP.QUANTIDADE AS CONTRATADAS, 0 AS PROGRAMADAS, 0 AS CALHAUS, 0 AS SEM_MATERIAL"
        "  FROM TITULO_PROGRAMACAO TP WHERE TP.DATA = :PDATA"
        "  UNION ALL"
        "  SELECT PC.TITULO_ID, 0, CASE WHEN PC.CALHAU = '1' THEN 0 ELSE 1 END, CASE WHEN PC.CALHAU = '1' THEN 1 ELSE "
        "0 END,"
        "   CASE WHEN PC.TEXTO_ID IS NULL THEN 1 ELSE 0 END"
        "  FROM PROG_COMERCIAL PC WHERE PC.DATA = :PDATA AND PC.EMPRESA = :PEMPRESA AND PC.TITULO_ID IS NOT NULL) U"
        " GROUP BY U.TITULO_ID) S"
        " JOIN TITULO T ON T.CODIGO = S.TITULO_ID"
        " JOIN CONTRATOS C ON C.ID = T.CONTRATO"
        " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = C.CLIENTE"
        " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID");
    p.bindFromParams = true;
    p.fixedWhere = QStringLiteral("T.EMPRESA = :PEMPRESA");
    if (somenteSemMaterial)
        p.fixedWhere += QStringLiteral(" AND S.SEM_MATERIAL > 0");
    p.params = {consultasEmpresaDaSessao, {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, T.DESCRICAO");
    p.columns = {
        consultasLido("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        consultasLido("TITULO", "T.DESCRICAO", T::ftString, 50, "Titulo"),
        consultasLido("FORMATO", "F.DESCRICAO", T::ftString, 50, "Formato"),
        hidden(consultasLido("CONTRATO_ID", "T.CONTRATO", T::ftFixedChar, 38)),
        consultasChave(hidden(consultasLido("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38))),
        consultasLido("CONTRATADAS", "S.CONTRATADAS", T::ftInteger, 0, "Contratadas"),
        consultasLido("PROGRAMADAS", "S.PROGRAMADAS", T::ftInteger, 0, "Programadas"),
        consultasLido("CALHAUS", "S.CALHAUS", T::ftInteger, 0, "Calhaus"),
        consultasLido("TOTAL", "S.PROGRAMADAS + S.CALHAUS", T::ftInteger, 0, "Total"),
        consultasLido("SEM_MATERIAL", "S.SEM_MATERIAL", T::ftInteger, 0, "Sem Materiais"),
    };
    p.read = anySession;
    return p;
}

TProviderDef consultasInsercoesTitulosProgramados()
{
    TProviderDef p;
    p.name = QStringLiteral("dspInsercoesTitulosProgramados");
    p.from = QStringLiteral("FROM PROG_COMERCIAL PC LEFT JOIN TEXTOS X ON X.CODIGO = PC.TEXTO_ID");
    p.fixedWhere = QStringLiteral("PC.EMPRESA = :PEMPRESA AND PC.DATA = :PDATA AND PC.TITULO_ID IS NOT NULL");
    p.params = {consultasEmpresaDaSessao, {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    p.orderBy = QStringLiteral("PC.HORARIO, PC.POSICAO");
    p.columns = {
        consultasChave(hidden(consultasLido("COMERCIAL_ID", "PC.ID", T::ftFixedChar, 38))),
        consultasLido("HORARIO", "PC.HORARIO", T::ftTimeStamp, 0, "Horário"),
        hidden(consultasLido("TITULO_ID", "PC.TITULO_ID", T::ftFixedChar, 38)),
        consultasLido("TEXTO", "X.DESCRICAO", T::ftString, 50, "Material"),
        consultasLido("ARQUIVO", "X.ARQUIVO", T::ftString, 50, "Código"),
    };
    p.read = anySession;
    return p;
}

} // namespace

TNamedCondition contratosCondicaoContatoDaConsulta()
{
    // CONTATO_DA_CONSULTA('contact id' or ''): the contact the consult asks for, unless the user
    // is a salesperson without right 15, who is held to his own contact. Values are bound in
    // the order their marks stand in the text.
    return {QStringLiteral("CONTATO_DA_CONSULTA"), {TFieldType::ftString}, [](const TNamedConditionCall &call) {
                const auto restrito = [&call] {
                    const QString u1 = call.bind(call.userId);
                    const QString u2 = call.bind(call.userId);
                    const QString u3 = call.bind(call.userId);
                    const QString empresa = call.bind(call.companyId);
                    return QStringLiteral(
                               "(EXISTS (SELECT 1 FROM USUARIOS U WHERE U.CODIGO = %1 AND U.CONTATO IS NOT NULL AND "
                               "U.CONTATO <> '')"
                               " AND NOT EXISTS (SELECT 1 FROM GRUPOS_USUARIO G JOIN USUARIOS_GRUPO M ON "
                               "M.CODIGO_GRUPO = G.CODIGO"
                               "  WHERE M.CODIGO_USUARIO = %2 AND G.ACESSOTOTAL = '1')"
                               " AND NOT EXISTS (SELECT 1 FROM DIREITOS_GRUPO D JOIN USUARIOS_GRUPO M ON "
                               "M.CODIGO_GRUPO = D.CODIGO_GRUPO"
                               "  WHERE M.CODIGO_USUARIO = %3 AND D.EMPRESA = %4 AND D.CODIGO_DIREITO = 15))")
                        .arg(u1, u2, u3, empresa);
                };
                const QString restrito1 = restrito();
                const QString proprio =
                    QStringLiteral("C.VENDEDOR = (SELECT U.CONTATO FROM USUARIOS U WHERE U.CODIGO = %1)")
                        .arg(call.bind(call.userId));
                const QString restrito2 = restrito();
                const QString escolhido = call.args[0].toString().trimmed();
                const QString livre = escolhido.isEmpty() ? QStringLiteral("1 = 1")
                                                          : QStringLiteral("C.VENDEDOR = %1").arg(call.bind(escolhido));
                return QStringLiteral("(%1 AND %2) OR (NOT %3 AND %4)").arg(restrito1, proprio, restrito2, livre);
            }};
}

void registerContratosConsultasProviders(TProviderRegistry &registry)
{
    registry.add(consultasContratosPorMes());
    registry.add(consultasComprovante());
    registry.add(consultasPrevisao());
    registry.add(consultasVendas());
    registry.add(consultasVendasSemana());
    registry.add(consultasTitulosProgramados("dspTitulosProgramados", false));
    registry.add(consultasTitulosProgramados("dspTitulosProgramadosSemMaterial", true));
    registry.add(consultasInsercoesTitulosProgramados());
}
