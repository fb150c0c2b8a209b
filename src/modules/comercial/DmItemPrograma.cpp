/*
 * Builds the datasets of program items and of their audio files, and ties the files to the playout
 * adapter. Names flow through a chain of look-ups, from programs to items to files, so each set
 * opens its source before itself. For a file, a change of name splits the path, the post measures
 * the duration and the step after it updates the metadata. Measuring, metadata and playing share
 * one audio object, which PrepararAudio points at the current record on each call.
 */
#include "DmItemPrograma.h"

#include "DmPrograma.h"
#include "ItemProgramaArquivoRegras.h"
#include "MidiaComercial.h"

#include "core/CampoDuracao.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "playout/MapeamentoCaminhos.h"
#include "audio/ArquivoPlayer.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

namespace {

// A set already open is left alone, so its rows and position are not lost to a reload.
void itemProgramaAbrir(TQueryDataSet &ds)
{
    if (!ds.Active())
        ds.Open();
}

// Frames shown and typed as the time code of the frame clock.
void itemProgramaTimeCode(TField &campo)
{
    MarcarDuracao(campo);
}

// The folder as configured, not yet mapped to this workstation; callers pass it through
// CaminhoLocal. It is empty when the parameter does not exist.
QString itemProgramaCaminhoItens()
{
    const TParamManager &params = GetParamManager();
    return params.HasParam(QStringLiteral("CAMINHO_ITENS"))
               ? params.GetParamValue(QStringLiteral("CAMINHO_ITENS")).toString()
               : QString();
}

} // namespace

TItemProgramaPlayout TItemProgramaPlayout::Atual()
{
    // The answers are copied, so a module that has stored them does not see a later change of
    // adapter.
    const TIntegracaoFactory &adaptador = GetIntegracaoFactory();
    TItemProgramaPlayout p;
    p.rotuloArquivo = adaptador.DisplayLabelCampoArquivo();
    p.removerExtensao = adaptador.RemoverExtensaoArquivo();
    p.permiteDefinirEOM = adaptador.PermiteDefinirEOM();
    // Put in capitals because the comparison below is exact; an id written in small letters still
    // matches.
    const QString id = adaptador.ID().toUpper();
    // Either of these two adapters sets the flag, which ValidarArquivo uses to fill in a blank
    // name.
    p.sagax = id == u"{E1771AA6-94E8-44B1-B2A5-1BBD0940D0D3}" || id == u"{D411F425-9AAB-402E-886F-D423072625E3}";
    return p;
}

// ---- items ----

TDmItemDeProgramaItem::TDmItemDeProgramaItem(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmItemDeProgramaItem"));
    // Created before the dataset is described, because AddLookup below needs its DESCRICAO field.
    m_programas = new TDmPrograma(this);
    cdsItem = &AddDataSet(QStringLiteral("cdsItem"), QStringLiteral("dspItemPrograma"));
    TQueryDataSet &ds = *cdsItem;
    ds.AddField(QStringLiteral("PROGRAMA_DESCRICAO"), TFieldType::ftString, 30)
        .SetDisplayLabel(QStringLiteral("Programa"));
    ds.AddField(QStringLiteral("CODIGOPROGRAMA"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Programa"));
    ds.AddField(QStringLiteral("ITENS_ID"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 30)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.AddField(QStringLiteral("ULTIMO"), TFieldType::ftString, 20).SetVisible(false);
    ds.AddField(QStringLiteral("PROGRAMA_ITEM"), TFieldType::ftString, 100, TFieldKind::fkInternalCalc)
        .SetVisible(false);
    ds.SetPKField(QStringLiteral("ITENS_ID"));
    ds.SetIndexFieldNames(QStringLiteral("PROGRAMA_DESCRICAO;DESCRICAO"));
    ds.setProperty("camposLookup", QStringList{QStringLiteral("PROGRAMA_ITEM")});
    // CODIGOPROGRAMA is what is stored; the program's name is found through it in cdsProgramas.
    ds.AddLookup(ds.FieldByName(QStringLiteral("CODIGOPROGRAMA")), ds.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")),
                 m_programas->cdsProgramas->FieldByName(QStringLiteral("DESCRICAO")));
    // Joins both names into one text for look-ups: program "Manhã" and item "Abertura" give "Manhã
    // - Abertura".
    ds.OnCalcFields = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("PROGRAMA_ITEM"))
            .SetAsString(d.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString() + QStringLiteral(" - ")
                         + d.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    };
    // The programs must be open first, or the items would load with no names to look up.
    ds.BeforeOpen = [this](TDataSet &) { itemProgramaAbrir(*m_programas->cdsProgramas); };
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("ITENS_ID")).SetAsString(Guid::create()); };
    SetDataSet(cdsItem);
}

void TDmItemDeProgramaItem::OpenLookups()
{
    itemProgramaAbrir(*m_programas->cdsProgramas);
    itemProgramaAbrir(*cdsItem);
}

void TDmItemDeProgramaItem::CompanyChanged(bool &Destroy)
{
    Destroy = true;
}

// ---- files ----

TDmItemDeProgramaArquivo::TDmItemDeProgramaArquivo(QObject *owner)
    : TCustomDM(owner), m_playout(TItemProgramaPlayout::Atual())
{
    setObjectName(QStringLiteral("DmItemDeProgramaArquivo"));
    // Created here because the look-ups below take fields of its dataset; it brings its own
    // programs module along.
    m_itens = new TDmItemDeProgramaItem(this);
    cdsArquivo = &AddDataSet(QStringLiteral("cdsArquivo"), QStringLiteral("dspItemProgramaArquivo"));
    TQueryDataSet &ds = *cdsArquivo;
    ds.AddField(QStringLiteral("PROGRAMA_DESCRICAO"), TFieldType::ftString, 30)
        .SetDisplayLabel(QStringLiteral("Programa"));
    ds.AddField(QStringLiteral("ITEM_DESCRICAO"), TFieldType::ftString, 30).SetDisplayLabel(QStringLiteral("Item"));
    ds.AddField(QStringLiteral("CODIGOITEM"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Item de Programa"));
    ds.AddField(QStringLiteral("ARQUIVOS_ID"), TFieldType::ftFixedChar, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    // The label comes from the adapter, so m_playout has to be set in the initializer list, before
    // this body runs.
    ds.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 100).SetDisplayLabel(m_playout.rotuloArquivo);
    ds.AddField(QStringLiteral("CAMINHO"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Caminho"));
    ds.AddField(QStringLiteral("RITMO"), TFieldType::ftSmallint).SetDisplayLabel(QStringLiteral("Ritmo"));
    itemProgramaTimeCode(
        ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Tempo")));
    itemProgramaTimeCode(
        ds.AddField(QStringLiteral("EOM"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("EOM")));
    MarcarDuracao(
        ds.AddField(QStringLiteral("INTRODUCAO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Introdução")));
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("CADASTRADO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Cadastrado em"));
    ds.AddField(QStringLiteral("ATUALIZADO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Atualizado em"));
    ds.SetPKField(QStringLiteral("ARQUIVOS_ID"));
    ds.SetIndexFieldNames(QStringLiteral("PROGRAMA_DESCRICAO;ITEM_DESCRICAO;ARQUIVO"));
    ds.setProperty("camposLookup",
                   QStringList{QStringLiteral("PROGRAMA_DESCRICAO"), QStringLiteral("ITEM_DESCRICAO"),
                               QStringLiteral("ARQUIVO"), QStringLiteral("TEMPO"), QStringLiteral("RITMO")});
    ds.CreateView(QStringLiteral("Padrão"),
                  {&ds.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")),
                   &ds.FieldByName(QStringLiteral("ITEM_DESCRICAO")), &ds.FieldByName(QStringLiteral("ARQUIVO")),
                   &ds.FieldByName(QStringLiteral("TEMPO"))});
    // One key feeds both names. The program's name is itself a look-up in cdsItem, so it reaches a
    // file in two steps.
    TField &item = ds.FieldByName(QStringLiteral("CODIGOITEM"));
    ds.AddLookup(item, ds.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")),
                 m_itens->cdsItem->FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")));
    ds.AddLookup(item, ds.FieldByName(QStringLiteral("ITEM_DESCRICAO")),
                 m_itens->cdsItem->FieldByName(QStringLiteral("DESCRICAO")));
    ds.FieldByName(QStringLiteral("ARQUIVO")).OnChange = [this](TField &campo) { arquivoAlterado(campo); };
    // OpenLookups opens the programs as well as the items, so the whole chain is ready before the
    // files load.
    ds.BeforeOpen = [this](TDataSet &) { m_itens->OpenLookups(); };
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("ARQUIVOS_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
    };
    // Runs before the post so that a duration written into TEMPO is saved with the same record. A
    // file without a name is skipped and keeps the TEMPO it has.
    ds.BeforePost = [this](TDataSet &d) {
        // The duration of the file where it is found, when the playout system can measure it.
        if (!d.FieldByName(QStringLiteral("ARQUIVO")).AsString().isEmpty())
            PrepararAudio().ConfigurarTempoAudio(d.FieldByName(QStringLiteral("TEMPO")));
    };
    // The object is prepared again for the record just posted, and its values are set before the
    // update call, which works on what the object holds by then.
    ds.AfterPost = [this](TDataSet &d) {
        TArquivoPlayer &audio = PrepararAudio();
        audio.SetArtistaCliente(d.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString());
        audio.SetNomeDescricao(d.FieldByName(QStringLiteral("ITEM_DESCRICAO")).AsString());
        audio.SetIntroducao(d.FieldByName(QStringLiteral("INTRODUCAO")).AsInteger());
        audio.SetEOM(d.FieldByName(QStringLiteral("EOM")).AsInteger());
        audio.AtualizarMetadataAutomacao();
    };
    // Called while the record still exists, so the adapter can read its fields from this module.
    ds.BeforeDelete = [this](TDataSet &) { GetIntegracaoFactory().BeforeDeleteArquivoDeItemDePrograma(*this); };
    SetDataSet(cdsArquivo);
}

// Defined here because the header only forward-declares TArquivoPlayer, and unique_ptr needs the
// complete type to delete it.
TDmItemDeProgramaArquivo::~TDmItemDeProgramaArquivo() = default;

// One object is created on first use and then reused, so the reference always describes the record
// of the latest call. Call this again after moving to another record or changing its ARQUIVO or
// CAMINHO.
TArquivoPlayer &TDmItemDeProgramaArquivo::PrepararAudio()
{
    if (!m_audio)
        m_audio = GetIntegracaoFactory().CriarArquivoPlayer();
    const TParamManager &params = GetParamManager();
    // A missing parameter means the player is not remote.
    m_audio->SetPlayerRemoto(params.HasParam(QStringLiteral("PlayerRemoto"))
                             && params.GetParamValue(QStringLiteral("PlayerRemoto")).toBool());
    m_audio->SetID(cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).AsString());
    m_audio->SetPath(PastaDoArquivoAtual());
    return *m_audio;
}

void TDmItemDeProgramaArquivo::arquivoAlterado(TField &campo)
{
    // Rewriting the field calls this handler again; the second call has nothing to split.
    if (m_dividindo)
        return;
    // Split before the flag is raised: a failure here leaves nothing to reset. CAMINHO is then
    // rewritten at each change of the name, with the folder this split returns.
    const TCaminhoArquivo c = TItemProgramaArquivoRegras::DividirCaminho(campo.AsString(), m_playout.removerExtensao);
    m_dividindo = true;
    try {
        cdsArquivo->FieldByName(QStringLiteral("CAMINHO")).SetAsString(c.pasta);
        campo.SetAsString(c.nome);
    } catch (...) {
        // Without this reset, one failed assignment would leave the flag up and no later path
        // would be split.
        m_dividindo = false;
        throw;
    }
    m_dividindo = false;
}

QString TDmItemDeProgramaArquivo::PastaDoArquivoAtual() const
{
    // The folders as this workstation reaches them (a playout computer's share or drive mapped
    // to its local mount point).
    return TItemProgramaArquivoRegras::PastaDoArquivo(
        TMapeamentoCaminhos::CaminhoLocal(cdsArquivo->FieldByName(QStringLiteral("CAMINHO")).AsString()),
        cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).AsString(),
        TMapeamentoCaminhos::CaminhoLocal(itemProgramaCaminhoItens()));
}

// The conditions are built while the set is closed and take effect when it opens. For company C
// and items I1 and I2, a file is listed if it belongs to C or to either item.
void TDmItemDeProgramaArquivo::Carregar(const QStringList &listaItens)
{
    TQueryDataSet &ds = *cdsArquivo;
    ds.Close();
    ds.ClearConditions();
    // This operator joins the conditions added next; with AND, only files matching both the
    // company and the items would be listed.
    ds.DefaultOperator = qoOR;
    try {
        ds.StartGroupConditions();
        ds.AddCondition(QStringLiteral("EMPRESA_ID"), qcEqual, TVariant(GetParamManager().CompanyID()));
        ds.AddCondition(ds.FieldByName(QStringLiteral("CODIGOITEM")), listaItens);
        ds.EndGroupConditions();
    } catch (...) {
        // The operator stays with the dataset, so it is put back on failure too; otherwise
        // conditions added later would be joined by OR.
        ds.DefaultOperator = qoAND;
        throw;
    }
    ds.DefaultOperator = qoAND;
    ds.Open();
    TLog &log = TLog::Instance();
    // The loop below only serves the log, so it is not run when logging is off.
    if (!log.Enabled())
        return;
    log.LogMessage(QStringLiteral("Arquivos dos Itens de Programas"));
    for (int row = 0; row < ds.RecordCount(); ++row) {
        std::vector<std::pair<QString, QVariant>> campos;
        for (const char *nome : {"ARQUIVOS_ID", "CODIGOITEM", "ARQUIVO", "CAMINHO", "TEMPO"})
            campos.emplace_back(QString::fromLatin1(nome),
                                ds.ValueAt(row, ds.FieldByName(QString::fromLatin1(nome))).toString());
        log.LogFields(QStringLiteral("Arquivo"), campos);
    }
}

void TDmItemDeProgramaArquivo::Reproduzir(const QString &arquivoId)
{
    // Must come before PrepararAudio, which takes name and folder from the current record.
    if (!arquivoId.isEmpty())
        cdsArquivo->GetRecordByPK(TVariant(arquivoId));
    // The file the playout system's audio object finds (mapped folders, the usual extensions),
    // played only once it passes the check.
    const QString arquivo = PrepararAudio().FileName();
    if (arquivo.isEmpty())
        throw EValidationError(QStringLiteral("Arquivo de mídia não encontrado."));
    // The check runs as an argument, so if it throws, nothing is played. It gets the items' folder
    // as this workstation reaches it, to match the mapped path of the file.
    MidiaComercial::Reproduzir(TItemProgramaArquivoRegras::ArquivoReproduzivel(
        TMapeamentoCaminhos::CaminhoLocal(itemProgramaCaminhoItens()), arquivo));
}

void TDmItemDeProgramaArquivo::ValidarArquivo(TDataSet &ds, const TItemProgramaPlayout &playout, QObject *controle)
{
    TField &arquivo = ds.FieldByName(QStringLiteral("ARQUIVO"));
    // Done before the blank check so that a new record passes it. Only inserts get the name:
    // clearing it on an existing record is refused even with such an adapter.
    if (playout.sagax && ds.State() == TDataSetState::dsInsert && arquivo.AsString().trimmed().isEmpty())
        arquivo.SetAsString(QStringLiteral("temp"));
    const QString nome = arquivo.AsString();
    if (nome.trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Favor informar nome do arquivo!"), controle);
    // The playout system's rules for the name; its refusal is shown on the file editor.
    try {
        GetIntegracaoFactory().ValidarItensDeProgramas(nome);
    } catch (const EValidationError &e) {
        // Rethrown only to attach the control; errors of other types pass through unchanged.
        throw EValidationError(e.message(), controle);
    }
}

void TDmItemDeProgramaArquivo::OpenLookups()
{
    // BeforeOpen does this as well, but not when the files are already open.
    m_itens->OpenLookups();
    itemProgramaAbrir(*cdsArquivo);
}
