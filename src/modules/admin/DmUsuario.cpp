/*
 * Builds the data modules of the administration's users, companies and billing links. Each
 * constructor follows the same path: it ties a data set to a server provider, declares its fields
 * through the three helpers, names the key field, sets the defaults of a new record and finally
 * hands the set to the base module. The public pointers set here are shortcuts for the screens,
 * which work on the same data set as the module. The helpers return the field by reference, so a
 * constructor can go on adjusting it in one chain, and a later call in the chain overrides an
 * earlier one.
 */
#include "DmUsuario.h"

namespace {

// Field names are plain ASCII and go through fromLatin1, while labels carry accents ("Função",
// "Praça") and need fromUtf8; swapping the two would garble the captions.
TField &texto(TQueryDataSet &ds, const char *name, int size, const char *label = nullptr)
{
    TField &f = ds.AddField(QString::fromLatin1(name), TFieldType::ftString, size);
    if (label)
        f.SetDisplayLabel(QString::fromUtf8(label));
    return f;
}

// Keys start hidden, because an identifier means nothing to the user. A caller that wants one on
// screen chains SetVisible(true) after this, as the billing links do for the company and the
// category.
TField &chave(TQueryDataSet &ds, const char *name)
{
    return ds.AddField(QString::fromLatin1(name), TFieldType::ftFixedChar, 38).SetVisible(false);
}

// A "1"/"0" flag shown as a check box.
TField &flag(TQueryDataSet &ds, const char *name, const char *label)
{
    // The tag is the marker a grid can test to tell a flag from other one-character texts:
    // TVinculosModel in the company form draws a check box for tag 10.
    return ds.AddField(QString::fromLatin1(name), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QString::fromUtf8(label));
}

} // namespace

TDmUsuario::TDmUsuario(QObject *owner) : TCustomDM(owner)
{
    cdsUsuarios = &AddDataSet(QStringLiteral("cdsUsuarios"), QStringLiteral("DSPUsuarios"));
    TQueryDataSet &ds = *cdsUsuarios;
    chave(ds, "CODIGO").SetRequired(true);
    texto(ds, "NOME", 50, "Usuário").SetRequired(true);
    texto(ds, "NOMECOMPLETO", 50, "Nome").SetRequired(true);
    texto(ds, "FUNCAO", 30, "Função");
    chave(ds, "CONTATO");
    texto(ds, "EMAIL", 50, "E-mail");
    // The login and password change times are read-only as well as hidden: they come from the
    // server and the screens are not meant to send them back.
    ds.AddField(QStringLiteral("ULTIMOLOGIN"), TFieldType::ftTimeStamp).SetReadOnly(true).SetVisible(false);
    ds.AddField(QStringLiteral("ULTIMA_TROCA_SENHA"), TFieldType::ftTimeStamp).SetReadOnly(true).SetVisible(false);
    flag(ds, "ATIVO", "Ativo").SetRequired(true);
    ds.AddField(QStringLiteral("SAGAX_PRODUTOR"), TFieldType::ftBoolean).SetDisplayLabel(QStringLiteral("Produtor")).SetVisible(false);
    chave(ds, "SAGAX_PRODUTORA_ID");
    texto(ds, "CELULAR", 20, "Celular");
    ds.SetPKField(QStringLiteral("CODIGO"));
    // ATIVO is a required field, so the default also lets a new user be saved without touching the
    // check box. The lambda works on the data set it receives and captures nothing.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("SAGAX_PRODUTOR")).SetAsBoolean(false);
    };
    SetDataSet(cdsUsuarios);
}

TDmEmpresa::TDmEmpresa(QObject *owner) : TCustomDM(owner)
{
    cdsEmpresas = &AddDataSet(QStringLiteral("cdsEmpresas"), QStringLiteral("dspEmpresas"));
    TQueryDataSet &ds = *cdsEmpresas;
    chave(ds, "CODIGO").SetRequired(true);
    texto(ds, "NOME", 50, "Nome").SetRequired(true);
    ds.AddField(QStringLiteral("LOGO"), TFieldType::ftBlob).SetDisplayLabel(QStringLiteral("Logo")).SetVisible(false);
    flag(ds, "ATIVA", "Ativa").SetRequired(true);
    // Unlike CODIGO and NOME, the person is not required, so a company can be saved without one.
    chave(ds, "PESSOA_ID");
    texto(ds, "PRACA", 50, "Praça");
    ds.AddField(QStringLiteral("ULTIMO_ACESSO_EM"), TFieldType::ftTimeStamp).SetVisible(false);
    texto(ds, "PALISTO_STATION_ID", 10, "Palisto Station ID");
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1")); };
    SetDataSet(cdsEmpresas);
}

TDmEmpresaFaturamento::TDmEmpresaFaturamento(QObject *owner) : TCustomDM(owner)
{
    cdsEmpresaFaturamento = &AddDataSet(QStringLiteral("cdsEmpresaFaturamento"), QStringLiteral("dspEmpresaFaturamento"));
    TQueryDataSet &ds = *cdsEmpresaFaturamento;
    chave(ds, "EMPRESA_ID").SetRequired(true);
    // chave hides the field, so SetVisible(true) has to come after it.
    chave(ds, "EMPRESA_DISPONIVEL_ID").SetRequired(true).SetVisible(true).SetDisplayLabel(QStringLiteral("Empresa"));
    chave(ds, "CATEGORIA_ID").SetRequired(true).SetVisible(true).SetDisplayLabel(QStringLiteral("Categoria"));
    flag(ds, "COMISSIONAR_AGENCIA", "Comissionar Agência");
    flag(ds, "COMISSIONAR_CONTATO", "Comissionar Contato");
    flag(ds, "COMISSIONAR_GERENTE", "Comissionar Gerente");
    flag(ds, "COMISSIONAR_REPRESENTANTE", "Comissionar Representante");
    texto(ds, "EMPRESA", 50, "Empresa").SetReadOnly(true);
    ds.SetPKField(QStringLiteral("EMPRESA_DISPONIVEL_ID"));
    ds.OnNewRecord = [](TDataSet &d) {
        // A new link starts with the four commissions on; the user clears those that do not apply.
        for (const char *f : {"COMISSIONAR_AGENCIA", "COMISSIONAR_CONTATO", "COMISSIONAR_GERENTE", "COMISSIONAR_REPRESENTANTE"})
            d.FieldByName(QString::fromLatin1(f)).SetAsString(QStringLiteral("1"));
    };
    ds.AddErrorMessage(QStringLiteral("UNQ_EMPRESA_FATURAMENTO_CATEGORIA"), MensagemCategoriaDuplicada);
    SetDataSet(cdsEmpresaFaturamento);
}
