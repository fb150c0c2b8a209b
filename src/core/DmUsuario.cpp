/*
 * Keeps one users module for the program and answers questions about the current user from its
 * register. The constructor declares the fields, the key and the checks made before a row is
 * posted. The user getters go through one lookup by CODIGO, with the parameter manager's user ID
 * as the key, and open the register if it is closed. The free functions make, free and refresh the
 * single instance, which is held in a function-local static.
 */
#include "DmUsuario.h"

#include "EmailAddress.h"
#include "ParamManager.h"
#include "TelefoneUtils.h"

#include <memory>

namespace {

std::unique_ptr<TDmUsuario> &usuarioInstance()
{
    static std::unique_ptr<TDmUsuario> dm;
    return dm;
}

} // namespace

TDmUsuario::TDmUsuario(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmUsuario"));
    cdsUsuarios = &AddDataSet(QStringLiteral("cdsUsuarios"), QStringLiteral("DSPUsuarios"));
    TQueryDataSet &ds = *cdsUsuarios;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    ds.AddField(QStringLiteral("NOME"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Usuário"));
    ds.AddField(QStringLiteral("NOMECOMPLETO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome Completo"));
    ds.AddField(QStringLiteral("FUNCAO"), TFieldType::ftString, 30).SetDisplayLabel(QStringLiteral("Função"));
    ds.AddField(QStringLiteral("CONTATO"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("EMAIL"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("E-mail"));
    ds.AddField(QStringLiteral("ULTIMOLOGIN"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Último Login"));
    ds.AddField(QStringLiteral("ULTIMA_TROCA_SENHA"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Última Troca de Senha"));
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Ativo"))
        .SetTag(10);
    // Only shown where the playout system in use is Sagax; none is integrated in this build.
    ds.AddField(QStringLiteral("SAGAX_PRODUTOR"), TFieldType::ftBoolean)
        .SetDisplayLabel(QStringLiteral("Produtor Sagax"))
        .SetVisible(false);
    ds.AddField(QStringLiteral("SAGAX_PRODUTORA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("CELULAR"), TFieldType::ftString, 20).SetDisplayLabel(QStringLiteral("Celular"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.AddErrorMessage(QStringLiteral("UNQ_USUARIOS_USUARIO"), QStringLiteral("Usuário já cadastrado."));
    // New users start active; "1" is the same value CarregarUsuarioAtivo filters on.
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1")); };
    ds.BeforePost = [](TDataSet &d) {
        const QString email = d.FieldByName(QStringLiteral("EMAIL")).AsString().trimmed();
        if (!email.isEmpty())
            ValidarEmail(email);
        TTelefoneUtils::ValidarTelefone(d.FieldByName(QStringLiteral("CELULAR")), 11);
    };
    SetDataSet(cdsUsuarios);
}

QString TDmUsuario::UsuarioID() const
{
    return GetParamManager().UserID();
}

// Shared by the name, e-mail and contact getters. The row is looked up at each call and not
// cached, so a refresh of the register or a change of user shows in the next call.
QString TDmUsuario::valorDoUsuario(const char *field)
{
    if (!cdsUsuarios->Active())
        cdsUsuarios->Open();
    const TVariant v =
        cdsUsuarios->Lookup(QStringLiteral("CODIGO"), {TVariant(UsuarioID())}, QString::fromLatin1(field));
    // No matching row and an empty column both end as an empty string, so callers cannot tell them
    // apart.
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

QString TDmUsuario::UsuarioNome()
{
    return valorDoUsuario("NOMECOMPLETO");
}

QString TDmUsuario::UsuarioEmail()
{
    return valorDoUsuario("EMAIL");
}

QString TDmUsuario::UsuarioContato()
{
    // CONTATO is a fixed-width column of 38, which can come back padded with blanks; they are
    // removed here.
    return valorDoUsuario("CONTATO").trimmed();
}

void TDmUsuario::CarregarUsuarioAtivo()
{
    // Closed first so that the Open below runs the query again with the new condition. Old
    // conditions are dropped, or repeated calls would pile them up.
    cdsUsuarios->Close();
    cdsUsuarios->ClearConditions();
    cdsUsuarios->AddCondition(QStringLiteral("ATIVO"), qcEqual, TVariant(QStringLiteral("1")));
    cdsUsuarios->Open();
}

TDmUsuario &GetDmUsuario()
{
    // A reference to the static pointer itself, so the assignment below fills the shared instance.
    std::unique_ptr<TDmUsuario> &dm = usuarioInstance();
    if (!dm)
        dm = std::make_unique<TDmUsuario>();
    if (!dm->cdsUsuarios->Active())
        dm->cdsUsuarios->Open();
    return *dm;
}

void LiberarDmUsuario()
{
    // Does nothing when no module was made. References obtained earlier from GetDmUsuario are
    // invalid after this.
    usuarioInstance().reset();
}

void AtualizarDmUsuario()
{
    // Takes the instance directly: GetDmUsuario would make the module and open the register just
    // to refresh it.
    const std::unique_ptr<TDmUsuario> &dm = usuarioInstance();
    // Changes not applied yet are left alone.
    if (dm && dm->cdsUsuarios->Active() && dm->cdsUsuarios->State() == TDataSetState::dsBrowse
        && dm->cdsUsuarios->ChangeCount() == 0)
        dm->cdsUsuarios->Refresh();
}

#include "moc_DmUsuario.cpp"
