// The providers of the materials register: the materials available in the session's company,
// the companies each is available in, the live broadcasts logged against them and the
// contracts that use them.
//
// Withdrawing a material from a company takes it out of that company's titles in the same
// save (what the withdrawal question tells the user). Logging a broadcast needs right 12
// outside the announcer module; deleting one needs it everywhere.

#include "ContratosArea.h"
#include "ContratosServidor.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

constexpr int materiaisModuloLocutor = 5;

TProviderColumn materiaisCol(const char *field, const char *sql, T type, int size, const char *label,
                             bool writable = true)
{
    return labelled(col(field, sql, type, size, writable), QString::fromUtf8(label));
}

// A stored material is changed only by a user of a company it is available in (or of any
// company while it is available nowhere).
void materiaisExigirMaterialAcessivel(const TRowContext &ctx, const QString &material)
{
    if (ctx.fullAccess)
        return;
    QStringList empresas;
    TSqlQuery q(ctx.db,
                QStringLiteral("SELECT EMPRESA_ID FROM MATERIAL_EMPRESA WHERE MATERIAL_ID = ? AND DISPONIVEL = '1'"),
                {material});
    while (q.next())
        empresas << q.value(0).toString().trimmed();
    if (empresas.isEmpty())
        return;
    for (const QString &e : std::as_const(empresas))
        if (e == ctx.session.companyId)
            return;
    ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
}

// Changing a stored material: the commercial and finance modules' registers, and the
// recording studio's boxes.
bool materiaisPodeAlterar(const TRowContext &ctx)
{
    if (ctx.fullAccess)
        return true;
    TUserStore users(ctx.db);
    for (int direito : {2, 7, 6})
        if (users.hasRight(ctx.session.userId, ctx.session.companyId, direito))
            return true;
    return false;
}

// The materials available in the session's company, and those not yet available anywhere (a
// new one between its save and its company rows').
TProviderDef materiaisTextosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTextos");
    p.from = QStringLiteral("FROM TEXTOS T"
                            " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = T.CLIENTE_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = T.FORMATO_ID"
                            " LEFT JOIN USUARIOS U ON U.CODIGO = T.OPERADOR"
                            " LEFT JOIN USUARIOS UR ON UR.CODIGO = T.RESPONSAVEL"
                            " LEFT JOIN LOCUTORES L ON L.CODIGO = T.LOCUTOR");
    p.fixedWhere = QStringLiteral(
        "(EXISTS (SELECT 1 FROM MATERIAL_EMPRESA ME WHERE ME.MATERIAL_ID = T.CODIGO AND ME.EMPRESA_ID = :PEMPRESA"
        " AND ME.DISPONIVEL = '1')"
        " OR NOT EXISTS (SELECT 1 FROM MATERIAL_EMPRESA ME2 WHERE ME2.MATERIAL_ID = T.CODIGO AND ME2.DISPONIVEL = "
        "'1'))");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}};
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, T.DESCRICAO");
    p.columns = {
        hidden(keyCol("CODIGO", "T.CODIGO", T::ftString)),
        materiaisCol("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente", false),
        requiredCol(materiaisCol("DESCRICAO", "T.DESCRICAO", T::ftString, 50, "Descrição")),
        materiaisCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50, "Formato", false),
        hidden(materiaisCol("TEXTO", "T.TEXTO", T::ftMemo, 0, "Texto")),
        hidden(materiaisCol("GRAVADO", "T.GRAVADO", T::ftFixedChar, 1, "Gravado")),
        materiaisCol("DATAHORA", "T.DATAHORA", T::ftTimeStamp, 0, "Gravado em"),
        hidden(materiaisCol("LOCUTOR", "T.LOCUTOR", T::ftString, 38, "LOCUTOR")),
        materiaisCol("TEMPO", "T.TEMPO", T::ftInteger, 0, "Tempo"),
        materiaisCol("CADASTRADO_EM", "T.CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em"),
        materiaisCol("ATUALIZADO_EM", "T.ATUALIZADO_EM", T::ftTimeStamp, 0, "Atualizado em"),
        requiredCol(materiaisCol("REJEITADO", "T.REJEITADO", T::ftFixedChar, 1, "Rejeitado")),
        materiaisCol("MOTIVO", "T.MOTIVO", T::ftString, 50, "Motivo Rejeição"),
        hidden(materiaisCol("OPERADOR", "T.OPERADOR", T::ftString, 38, "OPERADOR")),
        materiaisCol("OPERADOR_NOME", "U.NOME", T::ftString, 20, "Operador", false),
        materiaisCol("LOCUTOR_NOME", "L.LOCUTOR", T::ftString, 50, "Locutor", false),
        hidden(materiaisCol("RESPONSAVEL", "T.RESPONSAVEL", T::ftString, 38, "RESPONSAVEL")),
        materiaisCol("RESP_NOME", "UR.NOME", T::ftString, 20, "Responsável", false),
        materiaisCol("ARQUIVO", "T.ARQUIVO", T::ftString, 50, "Arquivo"),
        requiredCol(hidden(materiaisCol("FORMATO_ID", "T.FORMATO_ID", T::ftFixedChar, 38, "Formato"))),
        materiaisCol("AO_VIVO", "F.AO_VIVO", T::ftFixedChar, 1, "Ao Vivo", false),
        requiredCol(materiaisCol("UTILIZAR_AUDIO", "T.UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio")),
        hidden(materiaisCol("FORMATO_TEMPO", "F.TEMPO", T::ftInteger, 0, "Tempo do Formato", false)),
        requiredCol(hidden(materiaisCol("CLIENTE_ID", "T.CLIENTE_ID", T::ftFixedChar, 38, "Cliente"))),
        materiaisCol("DATA_INICIO", "T.DATA_INICIO", T::ftTimeStamp, 0, "Data Início"),
    };
    p.table = QStringLiteral("TEXTOS");
    p.read = anySession;
    // The materials' screens of the commercial and the finance modules (contracts) write them.
    p.insert = p.remove = TAccess{TAccess::akRight, 2, 7};
    // The recording studio (module 6) records, rejects and cancels recordings too.
    p.modify = anySession;
    p.insertDefaults = {{QStringLiteral("GRAVADO"), QStringLiteral("0")},
                        {QStringLiteral("REJEITADO"), QStringLiteral("0")},
                        {QStringLiteral("UTILIZAR_AUDIO"), QStringLiteral("0")}};
    const int tempo = p.columnIndex(QStringLiteral("TEMPO"));
    const int atualizado = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    const int codigo = p.columnIndex(QStringLiteral("CODIGO"));
    const int gravado = p.columnIndex(QStringLiteral("GRAVADO"));
    const int dataHora = p.columnIndex(QStringLiteral("DATAHORA"));
    const int operador = p.columnIndex(QStringLiteral("OPERADOR"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!old.empty()) {
            if (!materiaisPodeAlterar(ctx))
                ServerFaults::refuse(QStringLiteral("Sem permissão para alterar este registro."));
            materiaisExigirMaterialAcessivel(ctx, finalText({}, old, codigo));
        }
        if (!row[std::size_t(tempo)].isNullOrUnassigned() && row[std::size_t(tempo)].toInt() < 0)
            ServerFaults::refuse(QStringLiteral("Tempo inválido!"));
        row[std::size_t(atualizado)] = TVariant(TDateTime::now());
        // A recording is stamped by the server: when, and by whom (the outbox lists it for 168
        // hours from then).
        const bool gravou =
            old.empty() ? finalText(row, old, gravado) == u"1" && row[std::size_t(dataHora)].isNullOrUnassigned()
                        : writeChanges(row, old, gravado) && finalText(row, old, gravado) == u"1";
        if (gravou) {
            row[std::size_t(dataHora)] = TVariant(TDateTime::now());
            row[std::size_t(operador)] = TVariant(ctx.session.userId);
        }
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        materiaisExigirMaterialAcessivel(ctx, finalText({}, old, codigo));
    };
    return p;
}

// One row per company the user may work in, with the stored material's availability there (a
// company without a row shows "0"). Changing a company's availability stores its row. A
// material not saved yet has no rows here: the client lists the companies itself.
TProviderDef materiaisEmpresaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMaterialEmpresa");
    p.from = QStringLiteral("FROM EMPRESAS E CROSS JOIN TEXTOS X"
                            " LEFT JOIN MATERIAL_EMPRESA ME ON ME.EMPRESA_ID = E.CODIGO AND ME.MATERIAL_ID = X.CODIGO");
    p.fixedWhere =
        QStringLiteral("X.CODIGO = :MATERIAL_ID AND (:PFULL = 1 OR E.CODIGO IN ") + accessibleCompanies + u')';
    p.params = {sessionUser, sessionFull, {QStringLiteral("MATERIAL_ID"), T::ftString, TParamSource::psClient}};
    p.orderBy = QStringLiteral("E.NOME");
    p.read = anySession;
    return p;
}

// Taking a material out of a company takes it out of that company's titles.
void materiaisRetirarDaEmpresa(TDatabase &db, const QString &material, const QString &empresa)
{
    TSqlQuery::exec(db,
                    QStringLiteral("DELETE FROM TITULO_MATERIAL WHERE MATERIAL_ID = ?"
                                   " AND TITULO_ID IN (SELECT CODIGO FROM TITULO WHERE EMPRESA = ?)"),
                    {material, empresa});
}

// The columns and the write side of the company rows: MATERIAL_EMPRESA keyed by material and
// company; a change of a company without a row stores that row first.
TProviderDef materiaisEmpresaEscritaProvider(const TProviderDef &leitura)
{
    TProviderDef p = leitura;
    TProviderColumn material = hidden(keyCol("MATERIAL_ID", "X.CODIGO"));
    TProviderColumn empresa = hidden(keyCol("EMPRESA_ID", "E.CODIGO"));
    TProviderColumn disponivel =
        labelled(col("DISPONIVEL", "COALESCE(ME.DISPONIVEL, '0')", T::ftFixedChar, 1), QStringLiteral("Disponível"));
    p.columns = {empresa, disponivel,
                 labelled(col("EMPRESA_NOME", "E.NOME", T::ftString, 50, false), QStringLiteral("Empresa")), material};
    p.table = QStringLiteral("MATERIAL_EMPRESA");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.insert = p.modify = p.remove = anySession;
    const int materialCol = p.columnIndex(QStringLiteral("MATERIAL_ID"));
    const int empresaCol = p.columnIndex(QStringLiteral("EMPRESA_ID"));
    const int disponivelCol = p.columnIndex(QStringLiteral("DISPONIVEL"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        const QString m = finalText(row, old, materialCol);
        const QString e = finalText(row, old, empresaCol);
        if (m.isEmpty() || e.isEmpty())
            ServerFaults::refuse(QStringLiteral("Informe o material e a empresa."));
        if (!old.empty()) {
            // The listing shows companies without a row as unavailable: store that row, so the
            // change below finds what the client saw.
            TSqlQuery::exec(
                ctx.db,
                QStringLiteral("INSERT INTO MATERIAL_EMPRESA (MATERIAL_ID, EMPRESA_ID, DISPONIVEL) VALUES (?, ?, '0')"
                               " ON CONFLICT (MATERIAL_ID, EMPRESA_ID) DO NOTHING"),
                {m, e});
        }
        const bool antes = !old.empty() && finalText({}, old, disponivelCol) == u"1";
        const bool depois = finalText(row, old, disponivelCol) == u"1";
        if (antes && !depois)
            materiaisRetirarDaEmpresa(ctx.db, m, e);
    };
    p.beforeDelete = [=](const TRowContext &ctx, const std::vector<TVariant> &old) {
        materiaisRetirarDaEmpresa(ctx.db, finalText({}, old, materialCol), finalText({}, old, empresaCol));
    };
    return p;
}

TProviderDef materiaisIrradiacaoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMaterialIrradiacao");
    p.from = QStringLiteral("FROM CML_IRRADIADOS I LEFT JOIN USUARIOS U ON U.CODIGO = I.USUARIO_ID");
    p.fixedWhere = QStringLiteral("I.EMPRESA_ID = :PEMPRESA");
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}};
    p.orderBy = QStringLiteral("I.DATAHORA");
    TProviderColumn dataHora = materiaisCol("DATAHORA", "I.DATAHORA", T::ftTimeStamp, 0, "Horário");
    dataHora.required = true;
    p.columns = {hidden(keyCol("ID", "I.ID")),
                 dataHora,
                 hidden(col("TEXTO_ID", "I.TEXTO_ID", T::ftFixedChar, 38)),
                 hidden(col("EMPRESA_ID", "I.EMPRESA_ID", T::ftFixedChar, 38)),
                 hidden(col("USUARIO_ID", "I.USUARIO_ID", T::ftFixedChar, 38)),
                 materiaisCol("USUARIO_NOME", "U.NOME", T::ftString, 20, "Usuário", false)};
    p.table = QStringLiteral("CML_IRRADIADOS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = anySession;
    p.remove = TAccess{TAccess::akRight, ContratosDireitos::AlterarHorariosIrradiados};
    const int usuario = p.columnIndex(QStringLiteral("USUARIO_ID"));
    p.beforeWrite = [=](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The announcer logs what he read; everybody else needs the right.
        if (ctx.session.module != materiaisModuloLocutor)
            contratosExigirDireito(ctx, ctx.session.companyId, ContratosDireitos::AlterarHorariosIrradiados);
        if (old.empty() && row[std::size_t(usuario)].isNullOrUnassigned())
            row[std::size_t(usuario)] = TVariant(ctx.session.userId);
    };
    return p;
}

// The contracts whose titles use the material, with the first and last day those titles are
// programmed on.
TProviderDef materiaisContratosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspMaterialContratos");
    p.from = QStringLiteral("FROM CONTRATOS C JOIN EMPRESAS E ON E.CODIGO = C.EMPRESA"
                            " JOIN TITULO T ON T.CONTRATO = C.ID JOIN TITULO_MATERIAL TM ON TM.TITULO_ID = T.CODIGO"
                            " LEFT JOIN TITULO_PROGRAMACAO TP ON TP.TITULO_ID = T.CODIGO");
    p.fixedWhere =
        QStringLiteral("TM.MATERIAL_ID = :PMATERIAL_ID AND (:PFULL = 1 OR C.EMPRESA IN ") + accessibleCompanies + u')';
    p.params = {sessionUser, sessionFull, {QStringLiteral("PMATERIAL_ID"), T::ftString, TParamSource::psClient}};
    p.groupBy = QStringLiteral("C.ID, E.NOME, C.NUMERO, C.PI");
    p.orderBy = QStringLiteral("E.NOME, C.NUMERO");
    TProviderColumn id = col("CONTRATO_ID", "C.ID", T::ftFixedChar, 38, false);
    id.key = true;
    id.hidden = true;
    p.columns = {
        id,
        materiaisCol("CONTRATO_EMPRESA", "E.NOME", T::ftString, 50, "Empresa", false),
        materiaisCol("CONTRATO_NUMERO", "C.NUMERO", T::ftString, 20, "Contrato", false),
        materiaisCol("CONTRATO_PI", "C.PI", T::ftString, 30, "PI", false),
        materiaisCol("PROGRAMACAO_DATA_INICIO", "MIN(TP.DATA)", T::ftTimeStamp, 0, "Início da Programação", false),
        materiaisCol("PROGRAMACAO_DATA_FIM", "MAX(TP.DATA)", T::ftTimeStamp, 0, "Fim da Programação", false)};
    p.read = anySession;
    return p;
}

} // namespace

void registerMateriaisProviders(TProviderRegistry &registry)
{
    registry.add(materiaisTextosProvider());
    registry.add(materiaisEmpresaEscritaProvider(materiaisEmpresaProvider()));
    registry.add(materiaisIrradiacaoProvider());
    registry.add(materiaisContratosProvider());
}
