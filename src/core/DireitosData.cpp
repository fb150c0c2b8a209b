/*
 * Builds the four rights data sets and answers the rights questions from them. The checks read
 * only cdsDireitosUsuario and never open it: until it is opened after the login they answer false,
 * full access included. The other sets serve the editing of groups: cdsGruposUsuario is the main
 * data set, and its current row decides which rights and users the two AbrirConsulta methods load
 * through abrirDoGrupo.
 */
#include "DireitosData.h"

namespace {

void addRequired(TQueryDataSet &ds, const char *name, TFieldType type, int size = 0)
{
    ds.AddField(QString::fromLatin1(name), type, size).SetRequired(true);
}

} // namespace

TDireitosDM::TDireitosDM(QObject *owner) : TCustomDM(owner)
{
    cdsDireitosUsuario = &AddDataSet(QStringLiteral("cdsDireitosUsuario"), QStringLiteral("dspDireitosUsuario"));
    addRequired(*cdsDireitosUsuario, "EMPRESA", TFieldType::ftString, 38);
    addRequired(*cdsDireitosUsuario, "CODIGO_DIREITO", TFieldType::ftInteger);
    addRequired(*cdsDireitosUsuario, "ACESSOTOTAL", TFieldType::ftFixedChar, 1);

    cdsDireito = &AddDataSet(QStringLiteral("cdsDireito"), QStringLiteral("dspDireitos"));
    // Created here because abrirDoGrupo finds the parameter by this name; a data set passed to it
    // must have one.
    cdsDireito->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCODGRUPO"));
    addRequired(*cdsDireito, "EMPRESA", TFieldType::ftString, 38);
    addRequired(*cdsDireito, "CODIGO_GRUPO", TFieldType::ftString, 38);
    addRequired(*cdsDireito, "CODIGO_DIREITO", TFieldType::ftInteger);
    cdsDireito->SetIndexFieldNames(QStringLiteral("EMPRESA;CODIGO_DIREITO"));

    cdsGruposUsuario = &AddDataSet(QStringLiteral("cdsGruposUsuario"), QStringLiteral("DSPGruposUsuario"));
    cdsGruposUsuario->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false);
    cdsGruposUsuario->AddField(QStringLiteral("NOME"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nome"));
    cdsGruposUsuario->AddField(QStringLiteral("ACESSOTOTAL"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetVisible(false);
    cdsGruposUsuario->SetPKField(QStringLiteral("CODIGO"));
    cdsGruposUsuario->AddErrorMessage(QStringLiteral("UNQ_GRUPOS_USUARIO_NOME"),
                                      QStringLiteral("Já existe um grupo de usuários com o nome: "),
                                      &cdsGruposUsuario->FieldByName(QStringLiteral("NOME")));
    // A new group starts without full access. The field is required but hidden, so it needs a
    // value before the user sees the record.
    cdsGruposUsuario->OnNewRecord = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("ACESSOTOTAL")).SetAsString(QStringLiteral("0"));
    };
    SetDataSet(cdsGruposUsuario);

    cdsUsuario = &AddDataSet(QStringLiteral("cdsUsuario"), QStringLiteral("dspUsuariosGrupo"));
    cdsUsuario->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCODGRUPO"));
    cdsUsuario->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetRequired(true).SetVisible(false);
    cdsUsuario->AddField(QStringLiteral("NOME"), TFieldType::ftString, 50).SetRequired(true);
    cdsUsuario->SetIndexFieldNames(QStringLiteral("NOME"));
}

void TDireitosDM::abrirDoGrupo(TQueryDataSet &ds)
{
    // The code comes from the current row of cdsGruposUsuario, so that set must be open and on a
    // saved or already keyed group; an empty code stops at the assertion.
    const QString grupo = cdsGruposUsuario->FieldByName(QStringLiteral("CODIGO")).AsString();
    ORBENTA_ASSERT(!grupo.isEmpty());
    ds.DisableControls();
    try {
        // The parameter is changed while the set is closed, so that Open fetches the rows of the
        // new group. Controls are enabled again on both paths, since a failed Open would otherwise
        // leave the screen frozen.
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PCODGRUPO")).SetValue(grupo);
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

void TDireitosDM::AbrirConsultaDireitos()
{
    abrirDoGrupo(*cdsDireito);
}

void TDireitosDM::AbrirConsultaUsuarios()
{
    abrirDoGrupo(*cdsUsuario);
}

bool TDireitosDM::AcessoTotal() const
{
    if (!cdsDireitosUsuario->Active())
        return false;
    // One row with ACESSOTOTAL "1" is enough, whatever its company; the user then has full access
    // in all of them.
    return !cdsDireitosUsuario
                ->Lookup(QStringLiteral("ACESSOTOTAL"), {TVariant(QStringLiteral("1"))}, QStringLiteral("ACESSOTOTAL"))
                .isNullOrUnassigned();
}

bool TDireitosDM::DireitoExistente(const QString &CodigoEmpresa, int CodigoDireito) const
{
    if (AcessoTotal())
        return true;
    if (!cdsDireitosUsuario->Active())
        return false;
    // The lookups return a field that is also part of the search key, so a value that is not null
    // means that a row was found. With the single row (A, 19), the question (A, 19) gives true,
    // (B, 19) false, and an empty company with 19 true.
    TVariant found;
    if (CodigoEmpresa.isEmpty())
        found = cdsDireitosUsuario->Lookup(QStringLiteral("CODIGO_DIREITO"), {TVariant(CodigoDireito)},
                                           QStringLiteral("CODIGO_DIREITO"));
    else
        found = cdsDireitosUsuario->Lookup(QStringLiteral("EMPRESA;CODIGO_DIREITO"),
                                           {TVariant(CodigoEmpresa), TVariant(CodigoDireito)},
                                           QStringLiteral("CODIGO_DIREITO"));
    return !found.isNullOrUnassigned();
}

bool TDireitosDM::EmpresaExistente(const QString &CodigoEmpresa) const
{
    if (AcessoTotal())
        return true;
    if (!cdsDireitosUsuario->Active())
        return false;
    // Any right in the company counts here, whatever its code.
    return !cdsDireitosUsuario->Lookup(QStringLiteral("EMPRESA"), {TVariant(CodigoEmpresa)}, QStringLiteral("EMPRESA"))
                .isNullOrUnassigned();
}

TDireitosDM &GetDireitosDM()
{
    // Built on the first call and kept until the process ends, so references to it stay valid
    // across sessions.
    static TDireitosDM instance;
    return instance;
}

#include "moc_DireitosData.cpp"
