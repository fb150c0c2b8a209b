#include "AdminProviders.h"

#include "ProviderDecl.h"
#include "Providers.h"
#include "ServerFaults.h"

#include "remote/CatalogoDireitos.h"

#include <QStringList>

namespace {

using namespace ProviderDecl;

const TProviderParam groupParam{QStringLiteral("PCODGRUPO"), T::ftString, TParamSource::psClient};

// The rights of the session's user: one row per right of each of his groups, and for a group
// with full access one row with an empty company when it holds no rights rows.
TProviderDef userRightsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDireitosUsuario");
    p.from = QStringLiteral("FROM USUARIOS_GRUPO M JOIN GRUPOS_USUARIO G ON G.CODIGO = M.CODIGO_GRUPO"
                            " LEFT JOIN DIREITOS_GRUPO D ON D.CODIGO_GRUPO = G.CODIGO");
    p.fixedWhere = QStringLiteral("M.CODIGO_USUARIO = :PUSUARIO AND (D.EMPRESA IS NOT NULL OR G.ACESSOTOTAL = '1')");
    p.orderBy = QStringLiteral("G.ACESSOTOTAL DESC, D.EMPRESA, D.CODIGO_DIREITO");
    p.columns = {col("EMPRESA", "COALESCE(D.EMPRESA, '')", T::ftString, 38, false),
                 col("CODIGO_DIREITO", "COALESCE(D.CODIGO_DIREITO, 0)", T::ftInteger, 0, false),
                 col("ACESSOTOTAL", "G.ACESSOTOTAL", T::ftFixedChar, 1, false)};
    p.params = {sessionUser};
    p.read = anySession;
    return p;
}

TProviderDef groupRightsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspDireitos");
    p.from = QStringLiteral("FROM DIREITOS_GRUPO D");
    p.fixedWhere = QStringLiteral("D.CODIGO_GRUPO = :PCODGRUPO");
    p.orderBy = QStringLiteral("D.EMPRESA, D.CODIGO_DIREITO");
    p.columns = {keyCol("EMPRESA", "D.EMPRESA", T::ftString), keyCol("CODIGO_GRUPO", "D.CODIGO_GRUPO", T::ftString),
                 keyCol("CODIGO_DIREITO", "D.CODIGO_DIREITO", T::ftInteger, 0)};
    p.params = {groupParam};
    p.table = QStringLiteral("DIREITOS_GRUPO");
    p.read = p.insert = p.modify = p.remove = administrator;
    p.beforeWrite = [](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &) {
        // Only the rights of the catalogue: a code the client cannot show would be a right no
        // screen grants or takes back.
        if (!row[2].isNullOrUnassigned() && !DireitoNoCatalogo(row[2].toInt()))
            ServerFaults::refuse(QStringLiteral("Direito inválido: %1.").arg(row[2].toInt()));
    };
    return p;
}

TProviderDef groupsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPGruposUsuario");
    p.from = QStringLiteral("FROM GRUPOS_USUARIO G");
    p.orderBy = QStringLiteral("G.NOME");
    TProviderColumn codigo = keyCol("CODIGO", "G.CODIGO", T::ftString);
    codigo.hidden = true;
    TProviderColumn nome = labelled(col("NOME", "G.NOME", T::ftString, 50), QStringLiteral("Nome"));
    nome.required = true;
    TProviderColumn total = col("ACESSOTOTAL", "G.ACESSOTOTAL", T::ftFixedChar, 1);
    total.required = true;
    total.hidden = true;
    p.columns = {codigo, nome, total};
    p.table = QStringLiteral("GRUPOS_USUARIO");
    p.read = p.insert = p.modify = p.remove = administrator;
    p.insertDefaults = {{QStringLiteral("ACESSOTOTAL"), QStringLiteral("0")}};
    return p;
}

TProviderDef groupMembersProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspUsuariosGrupo");
    p.from = QStringLiteral("FROM USUARIOS_GRUPO M JOIN USUARIOS U ON U.CODIGO = M.CODIGO_USUARIO");
    p.fixedWhere = QStringLiteral("M.CODIGO_GRUPO = :PCODGRUPO");
    p.orderBy = QStringLiteral("U.NOME");
    TProviderColumn codigo = col("CODIGO", "U.CODIGO", T::ftString, 38, false);
    codigo.key = true;
    codigo.hidden = true;
    p.columns = {codigo, labelled(col("NOME", "U.NOME", T::ftString, 50, false), QStringLiteral("Nome"))};
    p.params = {groupParam};
    // Members change through AdminService.IncluirUsuarioGrupo and ExcluirUsuarioGrupo only.
    p.read = administrator;
    return p;
}

// The open sessions of every server of this database, with the module's name. No session's
// client id leaves the server: it names a session, and this list is read by others.
TProviderDef loggedInProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspLogados");
    p.from = QStringLiteral("FROM SESSOES S JOIN USUARIOS U ON U.CODIGO = S.USUARIO_ID");
    // A session whose connection is gone (its client was killed, or lost the network) is kept a
    // while for its reconnection, but nobody works in it.
    p.fixedWhere = QStringLiteral("S.CONECTADA = '1'");
    p.orderBy = QStringLiteral("U.NOME, S.INICIO");
    p.columns = {labelled(col("USUARIO", "U.NOME", T::ftString, 50, false), QStringLiteral("Usuário")),
                 labelled(col("MODULO",
                              "CASE S.MODULO WHEN 1 THEN 'Musical' WHEN 2 THEN 'Comercial' WHEN 3 THEN 'Ouvintes'"
                              " WHEN 4 THEN 'Jornalismo' WHEN 5 THEN 'Locutor' WHEN 6 THEN 'Gravação'"
                              " WHEN 7 THEN 'Financeiro' WHEN 8 THEN 'Admin' ELSE '' END",
                              T::ftString, 20, false),
                          QStringLiteral("Módulo")),
                 labelled(col("COMPUTADOR", "S.COMPUTADOR", T::ftString, 30, false), QStringLiteral("Computador")),
                 labelled(col("INICIO", "S.INICIO", T::ftTimeStamp, 0, false), QStringLiteral("Início"))};
    // Who works when and where: the administration module's right.
    p.read = TAccess{TAccess::akRight, 8};
    return p;
}

// Which companies and receivable categories a company bills under, with the commissions.
TProviderDef billingLinksProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEmpresaFaturamento");
    p.from = QStringLiteral("FROM EMPRESA_FATURAMENTO F LEFT JOIN EMPRESAS E ON E.CODIGO = F.EMPRESA_DISPONIVEL_ID");
    // The links of the companies the user may access, as the companies themselves.
    p.fixedWhere = QStringLiteral("(:PFULL = 1 OR F.EMPRESA_ID IN ") + accessibleCompanies + u')';
    p.params = {sessionUser, sessionFull};
    p.orderBy = QStringLiteral("E.NOME, F.CATEGORIA_ID");
    TProviderColumn empresa = keyCol("EMPRESA_ID", "F.EMPRESA_ID");
    empresa.hidden = true;
    p.columns = {empresa,
                 labelled(keyCol("EMPRESA_DISPONIVEL_ID", "F.EMPRESA_DISPONIVEL_ID"), QStringLiteral("Empresa")),
                 labelled(keyCol("CATEGORIA_ID", "F.CATEGORIA_ID"), QStringLiteral("Categoria")),
                 labelled(col("COMISSIONAR_AGENCIA", "F.COMISSIONAR_AGENCIA", T::ftFixedChar, 1),
                          QStringLiteral("Comissionar Agência")),
                 labelled(col("COMISSIONAR_CONTATO", "F.COMISSIONAR_CONTATO", T::ftFixedChar, 1),
                          QStringLiteral("Comissionar Contato")),
                 labelled(col("COMISSIONAR_GERENTE", "F.COMISSIONAR_GERENTE", T::ftFixedChar, 1),
                          QStringLiteral("Comissionar Gerente")),
                 labelled(col("COMISSIONAR_REPRESENTANTE", "F.COMISSIONAR_REPRESENTANTE", T::ftFixedChar, 1),
                          QStringLiteral("Comissionar Representante")),
                 labelled(col("EMPRESA", "E.NOME", T::ftString, 50, false), QStringLiteral("Empresa"))};
    p.table = QStringLiteral("EMPRESA_FATURAMENTO");
    p.read = anySession;
    // Part of the company's record, which only administrators edit.
    p.insert = p.modify = p.remove = administrator;
    return p;
}

const QStringList &unlockedSettings()
{
    static const QStringList names = {QStringLiteral("NFSC"), QStringLiteral("NFCOM"),
                                      QStringLiteral("NFSC_ALIQUOTA_PISPASEP"), QStringLiteral("NFSC_ALIQUOTA_COFINS")};
    return names;
}

} // namespace

void registerAdminProviders(TProviderRegistry &registry)
{
    registry.add(userRightsProvider());
    registry.add(groupRightsProvider());
    registry.add(groupsProvider());
    registry.add(groupMembersProvider());
    registry.add(loggedInProvider());
    registry.add(billingLinksProvider());
}

namespace AdminRules {

void checkSettingWrite(const TRowContext &ctx, const QString &name, const TVariant &newValue, const TVariant &oldValue,
                       bool insert)
{
    const bool changes = insert || (!newValue.isUnassigned() && newValue.toString() != oldValue.toString());
    if (!changes)
        return;
    if (name.compare(UnidadesPorSegundo, Qt::CaseInsensitive) == 0)
        ServerFaults::refuse(QStringLiteral("As unidades por segundo só mudam pela configuração geral, "
                                            "que converte os tempos de todos os materiais."));
    if (!ctx.fullAccess && unlockedSettings().contains(name, Qt::CaseInsensitive))
        ServerFaults::deny(QStringLiteral("Você não tem permissão para executar esta tarefa."));
}

} // namespace AdminRules
