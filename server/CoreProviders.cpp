// The providers of the client core: settings, users, companies, the log and the music models.

#include "Providers.h"

#include "AdminProviders.h"
#include "ProviderDecl.h"
#include "ReportLayoutSettings.h"

#include "SecretBox.h"
#include "ServerFaults.h"
#include "Sessions.h"
#include "SettingRights.h"

namespace {

using namespace ProviderDecl;

const TProviderParam sessionCompany{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

TProviderDef paramProvider(const TSecretBox &secrets)
{
    TProviderDef p;
    p.name = QStringLiteral("dspParam");
    p.from = QStringLiteral("FROM PARAMETROS P");
    // Only the session user's own rows and the rows of the companies he may access.
    p.fixedWhere = QStringLiteral("(P.USUARIO_ID = '' OR P.USUARIO_ID = :PUSUARIO)"
                                  " AND (P.EMPRESA_ID = '' OR :PFULL = 1 OR P.EMPRESA_ID IN ")
                   + accessibleCompanies + u')';
    p.orderBy = QStringLiteral("P.NOME, P.EMPRESA_ID, P.USUARIO_ID");
    TProviderColumn nome = col("NOME", "P.NOME", T::ftString, 30);
    nome.key = true;
    TProviderColumn empresa = col("EMPRESA_ID", "P.EMPRESA_ID", T::ftFixedChar, 38);
    empresa.key = true;
    TProviderColumn usuario = col("USUARIO_ID", "P.USUARIO_ID", T::ftFixedChar, 38);
    usuario.key = true;
    TProviderColumn valor = col("VALOR", "P.VALOR", T::ftString, 1000);
    valor.compare = false; // enciphered at rest for secrets
    p.columns = {nome,
                 empresa,
                 usuario,
                 valor,
                 col("DADOS", "P.DADOS", T::ftBlob, 0),
                 col("SECRETO", "P.SECRETO", T::ftFixedChar, 1)};
    p.params = {sessionUser, sessionFull};
    p.table = QStringLiteral("PARAMETROS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scAccessibleOrEmpty;
    p.userColumn = QStringLiteral("USUARIO_ID");
    p.userScope = TScope::scAccessibleOrEmpty;
    p.read = p.insert = p.modify = p.remove = anySession;
    p.insertDefaults = {{QStringLiteral("EMPRESA_ID"), QStringLiteral("")},
                        {QStringLiteral("USUARIO_ID"), QStringLiteral("")},
                        {QStringLiteral("SECRETO"), QStringLiteral("0")}};
    const TSecretBox box = secrets;
    p.afterRead = [box](const TRowContext &ctx, std::vector<TVariant> &row) {
        if (row[5].toString() != u"1" || row[3].isNullOrUnassigned())
            return;
        // A secret of a shared row goes only to a session that may write (edit) it.
        const QString user = row[2].toString().trimmed();
        if (user.isEmpty() && !SettingRights::maySeeSharedSecret(ctx, row[0].toString(), row[1].toString().trimmed()))
            row[3] = TVariant::null();
        else
            row[3] = TVariant(box.open(row[3].toString()));
    };
    p.beforeDelete = [](const TRowContext &ctx, const std::vector<TVariant> &old) {
        SettingRights::checkWrite(ctx, old[0].toString(), old[1].toString().trimmed(), old[2].toString().trimmed());
    };
    p.beforeWrite = [box](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // The client's settings store sends a global row's empty company or user as null; the
        // table keeps those rows under '' so that its key stays plain.
        for (int key : {1, 2})
            if (row[key].isNull())
                row[key] = TVariant(QStringLiteral(""));
        // Whose row it is, before and after: both must be the session's to write.
        if (!old.empty())
            SettingRights::checkWrite(ctx, old[0].toString(), old[1].toString().trimmed(), old[2].toString().trimmed());
        SettingRights::checkWrite(ctx, finalText(row, old, 0), finalText(row, old, 1), finalText(row, old, 2));
        const QString settingName = finalValue(row, old, 0).toString();
        AdminRules::checkSettingWrite(ctx, settingName, row[3], old.empty() ? TVariant() : old[3], old.empty());
        ReportLayoutSettings::check(settingName, row[4]);
        // A secret value is written enciphered; the flag is the row's new one, else its old one.
        const TVariant flag = finalValue(row, old, 5);
        const bool secret = flag.toString() == u"1";
        if (secret && !row[3].isNullOrUnassigned())
            row[3] = TVariant(box.seal(row[3].toString()));
        else if (secret && !row[5].isUnassigned() && row[3].isUnassigned() && !old.empty())
            ServerFaults::refuse(QStringLiteral("Um parâmetro só passa a ser secreto com um valor novo."));
    };
    return p;
}

TProviderDef usersProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPUsuarios");
    // SENHA never leaves the server: passwords change through TrocarSenha only.
    p.from = QStringLiteral("FROM USUARIOS U");
    p.orderBy = QStringLiteral("U.NOME");
    TProviderColumn sagax = col("SAGAX_PRODUTOR", "U.SAGAX_PRODUTOR", T::ftBoolean, 0);
    p.columns = {hidden(keyCol("CODIGO", "U.CODIGO")),
                 col("NOME", "U.NOME", T::ftString, 50),
                 col("NOMECOMPLETO", "U.NOMECOMPLETO", T::ftString, 50),
                 col("FUNCAO", "U.FUNCAO", T::ftString, 30),
                 col("CONTATO", "U.CONTATO", T::ftFixedChar, 38),
                 col("EMAIL", "U.EMAIL", T::ftString, 50),
                 col("ULTIMOLOGIN", "U.ULTIMOLOGIN", T::ftTimeStamp, 0, false),
                 col("ULTIMA_TROCA_SENHA", "U.ULTIMA_TROCA_SENHA", T::ftTimeStamp, 0, false),
                 col("ATIVO", "U.ATIVO", T::ftFixedChar, 1),
                 sagax,
                 col("SAGAX_PRODUTORA_ID", "U.SAGAX_PRODUTORA_ID", T::ftFixedChar, 38),
                 col("CELULAR", "U.CELULAR", T::ftString, 20)};
    p.table = QStringLiteral("USUARIOS");
    p.read = anySession;
    p.insert = p.remove = administrator;
    // Every user keeps his own e-mail (asked for at login when none is stored); anything else of
    // a user's row, and any other user's row, is the administrator's. Judged on the stored row.
    p.modify = anySession;
    p.beforeWrite = [](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (ctx.fullAccess || old.empty())
            return;
        constexpr std::size_t email = 5;
        bool own = old[0].toString().trimmed() == ctx.session.userId.trimmed();
        for (std::size_t i = 0; own && i < row.size(); ++i)
            own = i == email || row[i].isUnassigned() || row[i] == old[i];
        if (!own)
            ServerFaults::refuse(QStringLiteral("Sem permissão para alterar este registro."));
    };
    // A new user has no password until one is set for him: "!" is no Argon2id hash, so no
    // password logs him in.
    p.insertDefaults = {{QStringLiteral("SENHA"), QStringLiteral("!")}};
    return p;
}

TProviderDef companiesProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspEmpresas");
    p.from = QStringLiteral("FROM EMPRESAS E");
    p.fixedWhere = QStringLiteral("(:PFULL = 1 OR E.CODIGO IN ") + accessibleCompanies + u')';
    p.orderBy = QStringLiteral("E.NOME");
    p.columns = {hidden(keyCol("CODIGO", "E.CODIGO")),
                 col("NOME", "E.NOME", T::ftString, 50),
                 col("LOGO", "E.LOGO", T::ftBlob, 0),
                 col("ATIVA", "E.ATIVA", T::ftFixedChar, 1),
                 col("PESSOA_ID", "E.PESSOA_ID", T::ftFixedChar, 38),
                 col("PRACA", "E.PRACA", T::ftString, 50),
                 col("ULTIMO_ACESSO_EM", "E.ULTIMO_ACESSO_EM", T::ftTimeStamp, 0),
                 col("PALISTO_STATION_ID", "E.PALISTO_STATION_ID", T::ftString, 10)};
    p.params = {sessionUser, sessionFull};
    p.table = QStringLiteral("EMPRESAS");
    p.read = anySession;
    p.insert = p.modify = p.remove = administrator;
    return p;
}

TProviderDef logProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspLog");
    p.from = QStringLiteral("FROM LOG L LEFT JOIN USUARIOS U ON U.CODIGO = L.PESSOA_ID");
    p.orderBy = QStringLiteral("L.DATA_HORA DESC");
    TProviderColumn pessoa = col("PESSOA_ID", "L.PESSOA_ID", T::ftFixedChar, 38);
    pessoa.hidden = true;
    p.columns = {hidden(keyCol("LOG_ID", "L.LOG_ID")),
                 pessoa,
                 col("DATA_HORA", "L.DATA_HORA", T::ftTimeStamp, 0),
                 col("PESSOA_NOME", "U.NOMECOMPLETO", T::ftString, 50, false),
                 col("LOG_ACAO", "L.LOG_ACAO", T::ftString, 30),
                 col("DESCRICAO", "L.DESCRICAO", T::ftMemo, 0),
                 col("DIAS_PARA_EXCLUSAO", "L.DIAS_PARA_EXCLUSAO", T::ftInteger, 0)};
    p.table = QStringLiteral("LOG");
    // Everybody writes the log, as himself; only the administrator edits or removes lines.
    p.userColumn = QStringLiteral("PESSOA_ID");
    p.userScope = TScope::scSession;
    p.read = p.insert = anySession;
    p.modify = p.remove = administrator;
    return p;
}

TProviderDef modelsProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspModelo");
    p.from = QStringLiteral("FROM MODELOS M");
    p.fixedWhere = QStringLiteral("M.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("M.DESCRICAO");
    TProviderColumn empresa = col("EMPRESA_ID", "M.EMPRESA_ID", T::ftFixedChar, 38);
    empresa.hidden = true;
    p.columns = {hidden(keyCol("CODIGO", "M.CODIGO")), empresa, col("DESCRICAO", "M.DESCRICAO", T::ftString, 50)};
    p.params = {sessionCompany};
    p.table = QStringLiteral("MODELOS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = anySession;
    // The music module's right.
    p.insert = p.modify = p.remove = TAccess{TAccess::akRight, 1};
    return p;
}

} // namespace

void registerCoreProviders(TProviderRegistry &registry, const TSecretBox &secrets)
{
    registry.add(paramProvider(secrets));
    registry.add(usersProvider());
    registry.add(companiesProvider());
    registry.add(logProvider());
    registry.add(modelsProvider());
}
