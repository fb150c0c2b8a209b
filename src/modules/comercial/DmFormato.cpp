/*
 * Keeps the formats and their company rows as a master and detail pair, and carries the company
 * rows of unsaved formats across every reload of the detail. BeforeInsert sets those rows aside in
 * m_guardadas, OnNewRecord calls CarregarEmpresas, which reopens the detail for one format and
 * puts them back, and then the new format gets its own rows. Cancelling or deleting a format
 * triggers a clean-up that uses the same reload. CarregarEmpresas has to run for a format before
 * it is posted, since the check on availability reads the rows shown.
 */
#include "DmFormato.h"

#include "ComercialDireitos.h"
#include "ItemProgramaArquivoRegras.h"

#include "core/CampoDuracao.h"
#include "core/DataSetHelpers.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "data/Delta.h"
#include "data/SQLUtils.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <algorithm>

TDMFormato::TDMFormato(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMFormato"));
    cdsFormato = &AddDataSet(QStringLiteral("cdsFormato"), QStringLiteral("dspFormatos"));
    TQueryDataSet &ds = *cdsFormato;
    // Empty: the formats of the session's company (the server checks any company named).
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("EMPRESA_ID"));
    ds.AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    TField &tempo = ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger)
                        .SetRequired(true)
                        .SetDisplayLabel(QStringLiteral("Tempo"));
    // The two text handlers below are assigned after this call, so they are the ones that stand.
    MarcarDuracao(tempo);
    // Hours, minutes and seconds, without the frames of a time code.
    tempo.OnGetText = [](const TField &f) {
        return f.IsNull() ? QString() : TTimeFormat::HoraMinutoSegundoComPontos(f.AsInteger());
    };
    // Formats a bare value without a field; null gives an empty text, so it is not mistaken for a
    // length of zero.
    tempo.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : TTimeFormat::HoraMinutoSegundoComPontos(v.toInt());
    };
    ds.AddField(QStringLiteral("AO_VIVO"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ao Vivo"));
    ds.AddField(QStringLiteral("ATIVO"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ativo"));
    ds.SetPKField(QStringLiteral("ID"));

    cdsFormatoEmpresa = &AddDataSet(QStringLiteral("cdsFormatoEmpresa"), QStringLiteral("dspFormatoEmpresa"));
    TQueryDataSet &e = *cdsFormatoEmpresa;
    // CarregarEmpresas fills this parameter before each opening.
    e.Params().CreateParam(TFieldType::ftString, QStringLiteral("FORMATO_ID"));
    // The key is the pair of format and company: a format has at most one row for each company.
    e.AddField(QStringLiteral("FORMATO_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    e.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    e.AddField(QStringLiteral("DISPONIVEL"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Disponível"));
    e.AddField(QStringLiteral("EMPRESA_NOME"), TFieldType::ftString, 50)
        .SetReadOnly(true)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    // A detail of its format, so a format saved from its form takes its company rows along.
    ds.AddDetail(e, QStringLiteral("FORMATO_ID"));

    // adicionarEmpresa posts its rows through this check too, so the right is already needed while
    // a new format is being filled, not only when it is saved.
    const auto exigirDireito = [](TDataSet &) { ComercialExigirDireito(ComercialDireitos::AlterarFormatos); };
    e.BeforePost = exigirDireito;
    e.BeforeDelete = exigirDireito;
    ds.BeforeDelete = exigirDireito;
    // A closed cdsFormatoEmpresa counts as no company, so the post is refused then as well.
    ds.BeforePost = [this](TDataSet &) {
        ComercialExigirDireito(ComercialDireitos::AlterarFormatos);
        if (!DisponivelEmAlgumaEmpresa())
            throw EValidationError(QStringLiteral("Formato deve estar disponível em pelo menos uma empresa."));
    };
    // A new record empties its details: the company rows of the new formats not saved yet are
    // taken first, and CarregarEmpresas puts them back.
    ds.BeforeInsert = [this](TDataSet &) {
        if (cdsFormatoEmpresa->Active()) {
            // Settles a row still being edited, so that its values are in the change log
            // empresasNovas reads.
            cdsFormatoEmpresa->CheckBrowseMode();
            m_guardadas = empresasNovas();
        }
    };
    // After a cancel or a delete the format may be gone while its unsaved company rows remain;
    // left there, they would be saved without a format.
    ds.AfterCancel = [this](TDataSet &) { descartarEmpresasSemFormato(); };
    ds.AfterDelete = [this](TDataSet &) { descartarEmpresasSemFormato(); };
    ds.OnNewRecord = [this](TDataSet &d) {
        // The id is made here and not by the server, because the company rows need it before the
        // format is saved.
        const QString id = Guid::create();
        d.FieldByName(QStringLiteral("ID")).SetAsString(id);
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("AO_VIVO")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
        // A new format has one row per company the user may access (the server lists none for a
        // format it does not hold yet); it is sold in the company it is made in.
        CarregarEmpresas(id);
        const QString atual = GetParamManager().CompanyID();
        std::vector<std::pair<QString, QString>> empresas;
        TQueryDataSet &lista = *GetDmEmpresa().cdsEmpresas;
        if (!lista.Active())
            lista.Open();
        // The codes are trimmed because they are compared with the session's company below.
        for (int row = 0; row < lista.RecordCount(); ++row)
            empresas.emplace_back(lista.ValueAt(row, lista.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed(),
                                  lista.ValueAt(row, lista.FieldByName(QStringLiteral("NOME"))).toString());
        // The session's company gets a row even when the list lacks it; otherwise no row would be
        // available. With companies A and B listed and C current, the rows are A "0", B "0" and C
        // "1".
        if (std::none_of(empresas.begin(), empresas.end(), [&](const auto &par) { return par.first == atual; }))
            empresas.emplace_back(atual, GetDmEmpresa().EmpresaNomePorID(atual));
        for (const auto &[codigo, nomeEmpresa] : empresas)
            adicionarEmpresa(id, codigo, nomeEmpresa, codigo == atual);
        cdsFormatoEmpresa->First();
    };
    SetDataSet(cdsFormato);
}

void TDMFormato::adicionarEmpresa(const QString &formatoId, const QString &empresaId, const QString &nome,
                                  bool disponivel)
{
    // The set must be open. The posted row enters the change log as an insert, which is how
    // empresasNovas finds it later.
    cdsFormatoEmpresa->Append();
    cdsFormatoEmpresa->FieldByName(QStringLiteral("FORMATO_ID")).SetAsString(formatoId);
    cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(empresaId);
    cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL"))
        .SetAsString(disponivel ? QStringLiteral("1") : QStringLiteral("0"));
    // The name is read only for the user; the row shows it at once.
    TField &campoNome = cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME"));
    campoNome.SetReadOnly(false);
    campoNome.SetAsString(nome);
    campoNome.SetReadOnly(true);
    cdsFormatoEmpresa->Post();
}

std::vector<TDMFormato::TEmpresaNova> TDMFormato::empresasNovas() const
{
    std::vector<TEmpresaNova> novas;
    if (!cdsFormatoEmpresa->Active())
        return novas;
    // The change log holds every row whatever the filter shows.
    const TDelta delta = cdsFormatoEmpresa->Delta();
    // Finds a column of the change log by name; -1 means it is absent, and texto then reads it as
    // an empty text.
    const auto coluna = [&](const char *nome) {
        for (int i = 0; i < int(delta.fields.size()); ++i)
            if (delta.fields[i].name == QLatin1String(nome))
                return i;
        return -1;
    };
    const int formato = coluna("FORMATO_ID");
    const int empresa = coluna("EMPRESA_ID");
    const int nome = coluna("EMPRESA_NOME");
    const int disponivel = coluna("DISPONIVEL");
    const auto texto = [](const TDeltaChange &c, int i) {
        return i < 0 || c.newValues[std::size_t(i)].isNullOrUnassigned() ? QString()
                                                                         : c.newValues[std::size_t(i)].toString();
    };
    for (const TDeltaChange &c : delta.changes) {
        // Only inserted rows are collected; those the server already holds come back from it when
        // the set is reopened.
        if (c.kind != TUpdateKind::ukInsert)
            continue;
        // Padding of the fixed-length ids would break the comparisons with other ids, so both are
        // trimmed.
        TEmpresaNova n{texto(c, formato).trimmed(), texto(c, empresa).trimmed(), texto(c, nome),
                       texto(c, disponivel) == u"1"};
        // A row put back without a name would show a blank company, so a missing one is looked up
        // by id.
        if (n.nome.isEmpty())
            n.nome = GetDmEmpresa().EmpresaNomePorID(n.empresa);
        novas.push_back(std::move(n));
    }
    return novas;
}

bool TDMFormato::formatoNaLista(const QString &formatoId, const QString &novo) const
{
    // During OnNewRecord the format is not posted yet and may not be among the rows, so its id is
    // accepted directly.
    if (formatoId == novo)
        return true;
    if (!cdsFormato->Active())
        return false;
    const TField &id = cdsFormato->FieldByName(QStringLiteral("ID"));
    for (int row = 0; row < cdsFormato->RecordCount(); ++row)
        if (cdsFormato->ValueAt(row, id).toString().trimmed() == formatoId)
            return true;
    return false;
}

void TDMFormato::CarregarEmpresas(const QString &formatoId)
{
    TQueryDataSet &e = *cdsFormatoEmpresa;
    // Taken over so that they are used once; clear() is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<TEmpresaNova> novas = std::move(m_guardadas);
    m_guardadas.clear();
    if (e.Active()) {
        e.CheckBrowseMode();
        std::vector<TEmpresaNova> agora = empresasNovas();
        // The set-aside rows stay in front: when both sources hold the same pair, the first one
        // met is kept.
        novas.insert(novas.end(), std::make_move_iterator(agora.begin()), std::make_move_iterator(agora.end()));
    }
    // Left on, the filter of the previous format would apply to the rows fetched for this one.
    e.SetFiltered(false);
    // Closing loses the unsaved rows, so they must be collected before this point.
    e.Close();
    e.Params().ParamByName(QStringLiteral("FORMATO_ID")).SetValue(TVariant(formatoId));
    e.Open();
    // A format the server holds comes with its rows; the new ones keep theirs, once each.
    const bool guardado = e.RecordCount() > 0;
    std::vector<std::pair<QString, QString>> postas;
    for (const TEmpresaNova &n : novas) {
        // Say F1 is saved, F2 is new and F3 was cancelled. Loading F1 puts back the rows of F2 and
        // drops those of F3; loading F2, for which the server returns nothing, puts back its own
        // rows too.
        if ((n.formato == formatoId && guardado) || !formatoNaLista(n.formato, formatoId))
            continue;
        const std::pair<QString, QString> chave{n.formato, n.empresa};
        if (std::find(postas.begin(), postas.end(), chave) != postas.end())
            continue;
        postas.push_back(chave);
        adicionarEmpresa(n.formato, n.empresa, n.nome, n.disponivel);
    }
    // Set last, once the rows of the other formats are in. DisponivelEmAlgumaEmpresa relies on it
    // to see this format alone.
    e.SetFilter(QStringLiteral("FORMATO_ID=") + QuotedStr(formatoId));
    e.SetFiltered(true);
    e.First();
}

void TDMFormato::descartarEmpresasSemFormato()
{
    if (!cdsFormatoEmpresa->Active())
        return;
    const std::vector<TEmpresaNova> novas = empresasNovas();
    // The reload is skipped when each unsaved row still has its format, which spares a query.
    const bool orfas = std::any_of(novas.begin(), novas.end(),
                                   [&](const TEmpresaNova &n) { return !formatoNaLista(n.formato, QString()); });
    if (!orfas)
        return;
    const QString atual = cdsFormato->Active() && cdsFormato->RecordCount() > 0
                              ? cdsFormato->FieldByName(QStringLiteral("ID")).AsString()
                              : QString();
    // The reload itself does the dropping: formatoNaLista refuses the orphans when rows are put
    // back.
    CarregarEmpresas(atual);
}

bool TDMFormato::DisponivelEmAlgumaEmpresa()
{
    if (!cdsFormatoEmpresa->Active())
        return false;
    bool disponivel = false;
    TDataSetHelper::ForEach(*cdsFormatoEmpresa, [&](bool &stop) {
        disponivel = cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).AsString() == u"1";
        // Stopping at the first available row is needed, as each row overwrites the result: "0",
        // "1", "0" would otherwise end as false.
        stop = disponivel;
    });
    return disponivel;
}

void TDMFormato::OpenLookups()
{
    if (!cdsFormato->Active())
        cdsFormato->Open();
}

void TDMFormato::CompanyChanged(bool &Destroy)
{
    // The formats were read for the former company, so the module asks to be destroyed instead of
    // reloading.
    Destroy = true;
}
