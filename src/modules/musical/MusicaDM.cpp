/*
 * Keeps the song register and the lists around it: play history, picker search, rejected songs and
 * the groups of a song. The constructor builds the client data sets with their fields, labels,
 * lookups and event handlers, and the loading methods then set conditions or parameters and reopen
 * them. Most methods act on the current record of cdsMusica, so the caller positions it first.
 * Posting and deleting a song also reach the playout side through one shared player file object,
 * which PrepararArquivoAutomacao must point at the current song before it is used.
 */
#include "MusicaDM.h"

#include "MusicalParametros.h"
#include "DmCadastrosMusica.h"
#include "ImportacaoPasta.h"
#include "MusicaRegras.h"
#include "MusicalServidor.h"

#include "audio/ArquivoPlayer.h"
#include "audio/BassHelper.h"
#include "core/CampoDuracao.h"
#include "core/LookupData.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>

namespace {

// One row of the field table that criarMusica turns into data set fields. The size is 0 for the
// types that carry no length here, such as integers, time stamps and memos.
struct TCampoMusica
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    bool visivel;
};

// The fields of dspMusica in order; their labels come from TMusicaDM::Rotulos.
const TCampoMusica kCamposMusica[] = {
    {"CODIGO", TFieldType::ftString, 38, false},
    {"INTERPRETE", TFieldType::ftString, 250, true},
    {"NOME", TFieldType::ftString, 100, true},
    {"ANO", TFieldType::ftString, 4, true},
    {"ORIGEM", TFieldType::ftString, 38, false},
    {"ESTILO", TFieldType::ftString, 38, false},
    {"GRAVADORA", TFieldType::ftString, 38, false},
    {"CADASTRADO_EM", TFieldType::ftTimeStamp, 0, true},
    {"ATUALIZADO_EM", TFieldType::ftTimeStamp, 0, true},
    {"INFORMACOES", TFieldType::ftMemo, 0, false},
    {"AUTOR", TFieldType::ftString, 250, true},
    {"SEXO", TFieldType::ftFixedChar, 1, true},
    {"CADASTRO_OUVINTES", TFieldType::ftFixedChar, 1, false},
    {"CDS_ID", TFieldType::ftString, 38, false},
    {"CD_TITULO", TFieldType::ftString, 50, true},
    {"CD_INTERPRETE", TFieldType::ftString, 50, true},
    {"CODIGOCD", TFieldType::ftString, 10, true},
    {"FAIXACD", TFieldType::ftString, 5, true},
    {"MUSICA_ID", TFieldType::ftString, 38, false},
    {"EMPRESA_ID", TFieldType::ftString, 38, false},
    {"TEMPO", TFieldType::ftInteger, 0, true},
    {"INTRODUCAO", TFieldType::ftInteger, 0, true},
    {"EOM", TFieldType::ftInteger, 0, true},
    {"FINAL", TFieldType::ftString, 1, false},
    {"RITMO", TFieldType::ftSmallint, 0, true},
    {"HORASEXEC", TFieldType::ftString, 38, false},
    {"INTERVALO", TFieldType::ftInteger, 0, false},
    {"DISPONIVEL", TFieldType::ftFixedChar, 1, false},
    {"CAMINHO", TFieldType::ftString, 100, true},
    {"ARQUIVO", TFieldType::ftString, 260, true},
    {"KL_CAT_CODIGO", TFieldType::ftString, 38, false},
    {"GRAVADA", TFieldType::ftFixedChar, 1, false},
    {"OBS_GRAVACAO", TFieldType::ftString, 200, false},
    {"DATA_GRAVACAO", TFieldType::ftTimeStamp, 0, false},
    {"DISPONIVEL_PEDIDO_MUSICAL", TFieldType::ftFixedChar, 1, false},
    {"ULTIMA_EXECUCAO", TFieldType::ftTimeStamp, 0, true},
    {"CODIGO_ECAD_OBRA_MUSICAL", TFieldType::ftInteger, 0, true},
    {"CODIGO_ECAD_FONOGRAMA", TFieldType::ftInteger, 0, true},
    {"CODIGO_ISWC_OBRA_MUSICAL", TFieldType::ftString, 11, true},
    {"CODIGO_ISRC_FONOGRAMA", TFieldType::ftString, 12, true},
    {"EXCLUIDA", TFieldType::ftFixedChar, 1, true},
    {"ESTILO_DESCRICAO", TFieldType::ftString, 30, true},
    {"ORIGEM_DESCRICAO", TFieldType::ftString, 30, true},
    {"GRAVADORA_DESCRICAO", TFieldType::ftString, 30, true},
    {"HORAS_EXECUCAO_DESCRICAO", TFieldType::ftString, 30, true},
};

// TEMPO and EOM are typed and shown as time codes of the frame clock.
void musicaEditar(TDataSet &ds)
{
    // A record already being edited or inserted is left in its state, so a new song stays an
    // insert.
    if (ds.State() != TDataSetState::dsEdit && ds.State() != TDataSetState::dsInsert)
        ds.Edit();
}

} // namespace

// Field names paired with their screen labels, built once on the first call. A field added to
// kCamposMusica needs its pair here too, even a hidden one, because criarMusica asserts that both
// have the same count.
const std::vector<std::pair<const char *, const char *>> &TMusicaDM::Rotulos()
{
    static const std::vector<std::pair<const char *, const char *>> rotulos = {
        {"CODIGO", "CODIGO"},
        {"INTERPRETE", "Intérprete"},
        {"NOME", "Música"},
        {"ANO", "Ano"},
        {"ORIGEM", "ORIGEM"},
        {"ESTILO", "ESTILO"},
        {"GRAVADORA", "GRAVADORA"},
        {"CADASTRADO_EM", "Cadastrado em"},
        {"ATUALIZADO_EM", "Atualizado em"},
        {"INFORMACOES", "Informações"},
        {"AUTOR", "Autor(es)"},
        {"SEXO", "Vocal"},
        {"CADASTRO_OUVINTES", "CADASTRO_OUVINTES"},
        {"CDS_ID", "CDS_ID"},
        {"CD_TITULO", "Título CD"},
        {"CD_INTERPRETE", "Intérprete CD"},
        {"CODIGOCD", "Código CD"},
        {"FAIXACD", "Faixa CD"},
        {"MUSICA_ID", "MUSICA_ID"},
        {"EMPRESA_ID", "EMPRESA_ID"},
        {"TEMPO", "Tempo"},
        {"INTRODUCAO", "Introdução"},
        {"EOM", "EOM"},
        {"FINAL", "Final"},
        {"RITMO", "Ritmo"},
        {"HORASEXEC", "HORASEXEC"},
        {"INTERVALO", "Intervalo Mínimo de Execução"},
        {"DISPONIVEL", "Programável"},
        {"CAMINHO", "Caminho"},
        {"ARQUIVO", "Arquivo"},
        {"KL_CAT_CODIGO", "KL_CAT_CODIGO"},
        {"GRAVADA", "GRAVADA"},
        {"OBS_GRAVACAO", "OBS_GRAVACAO"},
        {"DATA_GRAVACAO", "DATA_GRAVACAO"},
        {"DISPONIVEL_PEDIDO_MUSICAL", "Disponível no Pedido Musical"},
        {"ULTIMA_EXECUCAO", "Última Execução"},
        {"CODIGO_ECAD_OBRA_MUSICAL", "Código ECAD da Obra Musical"},
        {"CODIGO_ECAD_FONOGRAMA", "Código ECAD do Fonograma"},
        {"CODIGO_ISWC_OBRA_MUSICAL", "Código ISWC"},
        {"CODIGO_ISRC_FONOGRAMA", "Código ISRC"},
        {"EXCLUIDA", "Excluída"},
        {"ESTILO_DESCRICAO", "Estilo"},
        {"ORIGEM_DESCRICAO", "Origem"},
        {"GRAVADORA_DESCRICAO", "Gravadora"},
        {"HORAS_EXECUCAO_DESCRICAO", "Horas de Execução"}};
    return rotulos;
}

// Builds the data sets in an order that matters: criarMusica comes first because the adapter's
// settings below touch its fields, and cdsMusica is handed to the base class at the end.
TMusicaDM::TMusicaDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("MusicaDM"));
    const TIntegracaoFactory &adaptador = GetIntegracaoFactory();
    FArquivoAutomacao = adaptador.CriarArquivoPlayer();
    // Whether the player is remote is read once here, so a change of the parameter reaches only
    // modules created later.
    FArquivoAutomacao->SetPlayerRemoto(MusicalParametros::Ligado("PlayerRemoto"));
    criarMusica();
    // The playout adapter has the last word on the file label and on showing the path, so these
    // two lines must follow criarMusica, which sets both from the fixed tables.
    cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetDisplayLabel(adaptador.DisplayLabelCampoArquivo());
    cdsMusica->FieldByName(QStringLiteral("CAMINHO")).SetVisible(adaptador.ArmazenarCaminhoArquivos());
    criarGrupos();
    cdsHistoricoMusica = &AddDataSet(QStringLiteral("cdsHistoricoMusica"), QStringLiteral("dspHistoricoMusica"));
    cdsHistoricoMusica->Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    // Both parameters are filled by CarregarHistoricoMusica each time the history is opened.
    cdsHistoricoMusica->Params().CreateParam(TFieldType::ftString, QStringLiteral("PMUSICA"));
    cdsHistoricoMusica->AddField(QStringLiteral("ID"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    cdsHistoricoMusica->AddField(QStringLiteral("DATA"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Data"));
    cdsHistoricoMusica->AddField(QStringLiteral("HORA"), TFieldType::ftSmallint)
        .SetDisplayLabel(QStringLiteral("Hora"));

    // A light list apart from cdsMusica, so searching for a song does not disturb the record being
    // edited there.
    cdsPesquisaMusica = &AddDataSet(QStringLiteral("cdsPesquisaMusica"), QStringLiteral("dspPesquisaMusica"));
    TQueryDataSet &p = *cdsPesquisaMusica;
    p.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    p.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 250).SetDisplayLabel(QStringLiteral("Intérprete"));
    p.AddField(QStringLiteral("NOME"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Música"));
    p.AddField(QStringLiteral("DISPONIVEL"), TFieldType::ftFixedChar, 1).SetVisible(false);
    p.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Arquivo"));
    // What the song picker's modes filter on.
    p.AddField(QStringLiteral("CDS_ID"), TFieldType::ftString, 38).SetVisible(false);
    p.AddField(QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL"), TFieldType::ftFixedChar, 1).SetVisible(false);
    p.SetPKField(QStringLiteral("CODIGO"));

    cdsMusicasRejeitadas =
        &AddDataSet(QStringLiteral("cdsMusicasRejeitadas"), QStringLiteral("ProviderMusicasRejeitadas"));
    TQueryDataSet &r = *cdsMusicasRejeitadas;
    r.Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    r.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAINI"));
    r.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATAHORAFIM"));
    r.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    r.AddField(QStringLiteral("INTERPRETE"), TFieldType::ftString, 250).SetDisplayLabel(QStringLiteral("Intérprete"));
    r.AddField(QStringLiteral("NOME"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Nome"));
    // The number of rejections of each song in the period given to AbrirMusicasRejeitadas.
    r.AddField(QStringLiteral("QTD"), TFieldType::ftInteger)
        .SetDisplayLabel(QStringLiteral("Rejeições"))
        .SetRequired(true);
    r.SetPKField(QStringLiteral("CODIGO"));
    SetDataSet(cdsMusica);
}

// Reopens the rejected songs of the current company for the given period. The parameters are set
// while the data set is closed, so a second call with other dates reads the list anew.
void TMusicaDM::AbrirMusicasRejeitadas(const TDateTime &DataHoraInicial, const TDateTime &DataHoraFinal)
{
    TQueryDataSet &r = *cdsMusicasRejeitadas;
    r.DisableControls();
    // The guard turns the controls back on at every way out, also when Open throws; otherwise the
    // grids bound to this set would stay frozen.
    const auto reativar = qScopeGuard([&r] { r.EnableControls(); });
    r.Close();
    r.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    r.Params().ParamByName(QStringLiteral("PDATAHORAINI")).SetValue(TVariant(DataHoraInicial));
    r.Params().ParamByName(QStringLiteral("PDATAHORAFIM")).SetValue(TVariant(DataHoraFinal));
    r.Open();
}

TMusicaDM::~TMusicaDM() = default;

// Defines cdsMusica in steps that build on each other: parameters, fields, labels and flags, then
// the key, the deletion mark, the view, the lookups and the event handlers. Everything after the
// field loop finds its fields by name, so it cannot move above it.
void TMusicaDM::criarMusica()
{
    cdsMusica = &AddDataSet(QStringLiteral("cdsMusica"), QStringLiteral("dspMusica"));
    TQueryDataSet &ds = *cdsMusica;
    // PGRUPO and PLISTA carry the group and work list of a profile; CarregarMusicasPerfil fills
    // them.
    for (const char *param : {"PEMPRESA", "PGRUPO", "PLISTA"})
        ds.Params().CreateParam(TFieldType::ftString, QString::fromLatin1(param));
    for (const TCampoMusica &c : kCamposMusica)
        ds.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho).SetVisible(c.visivel);
    const auto &rotulos = Rotulos();
    // Stops a field that was added to only one of the two tables, before it could appear without a
    // label.
    ORBENTA_ASSERT(int(rotulos.size()) == ds.FieldCount());
    for (const auto &[campo, rotulo] : rotulos)
        ds.FieldByName(QString::fromLatin1(campo)).SetDisplayLabel(QString::fromUtf8(rotulo));
    for (const char *campo : {"INTERPRETE", "NOME", "CADASTRADO_EM"})
        ds.FieldByName(QString::fromLatin1(campo)).SetRequired(true);
    // The joined fields (CD, descriptions) are filled by the lookups and the CD form; the
    // server never writes them.
    for (const char *campo : {"MUSICA_ID", "ATUALIZADO_EM"})
        ds.FieldByName(QString::fromLatin1(campo)).SetReadOnly(true);
    // These three integer fields are marked as durations, so they are handled as times instead of
    // bare numbers.
    for (const char *nome : {"TEMPO", "INTRODUCAO", "EOM"})
        MarcarDuracao(ds.FieldByName(QString::fromLatin1(nome)));
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.FieldByName(QStringLiteral("EXCLUIDA")).SetTag(10);
    // A song is deleted by mark: EXCLUIDA holds \"1\" for deleted and \"0\" for active.
    // AdicionarCondicoesMusicasAtivas asks the data set for this field, so it has to be registered
    // here.
    ds.SetExcluidoField(&ds.FieldByName(QStringLiteral("EXCLUIDA")));
    ds.LogAtivo = true;
    ds.CreateView(QStringLiteral("Padrão"),
                  {&ds.FieldByName(QStringLiteral("INTERPRETE")), &ds.FieldByName(QStringLiteral("NOME")),
                   &ds.FieldByName(QStringLiteral("TEMPO")), &ds.FieldByName(QStringLiteral("ARQUIVO")),
                   &ds.FieldByName(QStringLiteral("ULTIMA_EXECUCAO"))},
                  true);
    // The descriptions follow the keys through the shared registries.
    const auto lookup = [&ds](const char *chave, const char *campo, TQueryDataSet *lista, const char *resultado) {
        // The first field holds the id, the second receives the text found for it in the list.
        // With ESTILO, for instance, the id is looked up in cdsEstilo and its DESCRICAO is shown
        // in ESTILO_DESCRICAO.
        ds.AddLookup(ds.FieldByName(QString::fromLatin1(chave)), ds.FieldByName(QString::fromLatin1(campo)),
                     lista->FieldByName(QString::fromLatin1(resultado)));
    };
    TLookup &l = GetLookup();
    lookup("ESTILO", "ESTILO_DESCRICAO", l.Obter<TDmEstilo>()->cdsEstilo, "DESCRICAO");
    // Record labels keep their text in NOME, unlike the other three lists, which use DESCRICAO.
    lookup("GRAVADORA", "GRAVADORA_DESCRICAO", l.Obter<TDmGravadora>()->cdsGravadora, "NOME");
    lookup("ORIGEM", "ORIGEM_DESCRICAO", l.Obter<TDmOrigem>()->cdsOrigem, "DESCRICAO");
    lookup("HORASEXEC", "HORAS_EXECUCAO_DESCRICAO", l.Obter<THorasExecDM>()->cdsHorasExec, "DESCRICAO");
    // Start values of a new song. The key is made on the client, so group rows can point at the
    // song before it has been sent, as CadastrarMusicaOuvintes does. EXCLUIDA must start at \"0\",
    // or the filter for active songs, a comparison with \"0\", would not match it.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
        for (const auto &[campo, valor] :
             {std::pair{"DISPONIVEL", "1"}, std::pair{"GRAVADA", "0"}, std::pair{"CADASTRO_OUVINTES", "0"},
              std::pair{"DISPONIVEL_PEDIDO_MUSICAL", "1"}, std::pair{"EXCLUIDA", "0"}})
            d.FieldByName(QString::fromLatin1(campo)).SetAsString(QString::fromLatin1(valor));
        // CADASTRADO_EM is a required field, so each new record gets its moment of creation here.
        d.FieldByName(QStringLiteral("CADASTRADO_EM")).SetAsDateTime(TDateTime::now());
    };
    // The handlers fire on Post and Delete of the local record, not when changes are sent to the
    // server. Code that posts a song from anywhere in this module therefore passes through them.
    ds.BeforePost = [this](TDataSet &d) { antesDeGravar(d); };
    ds.AfterPost = [this](TDataSet &d) { depoisDeGravar(d); };
    ds.BeforeDelete = [this](TDataSet &d) { antesDeExcluir(d); };
}

// Creates the two sides of the group screen: groups the song belongs to and groups it may still
// join. AdicionarGrupo and RemoverGrupo move rows between them.
void TMusicaDM::criarGrupos()
{
    cdsGruposMusica = &AddDataSet(QStringLiteral("cdsGruposMusica"), QStringLiteral("dspGruposMusica"));
    cdsGruposDisponiveis = &AddDataSet(QStringLiteral("cdsGruposDisponiveis"), QStringLiteral("dspGruposDisponiveis"));
    for (TQueryDataSet *ds : {cdsGruposMusica, cdsGruposDisponiveis}) {
        ds->Params().CreateParam(TFieldType::ftString, QStringLiteral("PMUSICA"));
        ds->Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    }
    // GRUPO and MUSICA form the key together, as one group holds many songs and one song may be in
    // many groups.
    cdsGruposMusica->AddField(QStringLiteral("GRUPO"), TFieldType::ftString, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    cdsGruposMusica->AddField(QStringLiteral("MUSICA"), TFieldType::ftString, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetInKey(true);
    cdsGruposMusica->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 30)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    cdsGruposDisponiveis->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    cdsGruposDisponiveis->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 30)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // The groups a song may join are a list of the screen: its moves are never sent.
    cdsGruposDisponiveis->OfflineMode = true;
}

// Points the shared player file at the current song: file, path and category. The object keeps the
// values of the song it was last used for, so a method that plays, deletes or reads a file calls
// this first.
void TMusicaDM::PrepararArquivoAutomacao()
{
    TQueryDataSet &ds = *cdsMusica;
    TArquivoPlayer &arquivo = *FArquivoAutomacao;
    arquivo.SetID(ds.FieldByName(QStringLiteral("ARQUIVO")).AsString());
    arquivo.SetPath(ds.FieldByName(QStringLiteral("CAMINHO")).AsString());
    arquivo.SetCategoria(ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")).AsString());
    // The song's own path is tried first; when no file is found there, the general music folder
    // from the parameters takes its place. Only the player object changes, the CAMINHO field keeps
    // its value. The second path is not tested here, which is why LerArquivoAudio asks again.
    if (!arquivo.ArquivoExiste())
        arquivo.SetPath(MusicalParametros::Texto("CAMINHO_MUSICAS"));
}

// Checks and completes a song before it is posted. With FAtualizarAutomacao off it returns at
// once, which skips the check of the duration and the clearing of the CD track as well as the work
// on the audio file.
void TMusicaDM::antesDeGravar(TDataSet &ds)
{
    if (!FAtualizarAutomacao)
        return;
    PrepararArquivoAutomacao();
    const QString nomeArquivo = ds.FieldByName(QStringLiteral("ARQUIVO")).AsString();
    // A song without a file is allowed; the adapter's check and the audio duration apply only once
    // a name is given.
    if (!nomeArquivo.isEmpty()) {
        GetIntegracaoFactory().ValidarMusica(nomeArquivo);
        FArquivoAutomacao->ConfigurarTempoAudio(ds.FieldByName(QStringLiteral("TEMPO")));
    }
    // Read after ConfigurarTempoAudio, which is handed the same field, so a duration set there is
    // checked as well. Null and 0 pass, -1 is refused.
    TField &tempo = ds.FieldByName(QStringLiteral("TEMPO"));
    if (!tempo.IsNull() && tempo.AsInteger() < 0)
        throw EValidationError(QStringLiteral("Tempo inválido!"));
    // A track number means nothing without a CD. RemoverCD relies on this: it clears only CDS_ID,
    // and the track goes when it posts.
    if (ds.FieldByName(QStringLiteral("CDS_ID")).IsNull() && !ds.FieldByName(QStringLiteral("FAIXACD")).IsNull())
        ds.FieldByName(QStringLiteral("FAIXACD")).SetValue(TVariant::null());
}

// Passes the posted texts and marks to the playout side. File, path and category are still those
// set by antesDeGravar for this same record, so the two handlers work as a pair and obey the same
// flag.
void TMusicaDM::depoisDeGravar(TDataSet &ds)
{
    if (!FAtualizarAutomacao)
        return;
    TArquivoPlayer &arquivo = *FArquivoAutomacao;
    arquivo.SetNomeDescricao(ds.FieldByName(QStringLiteral("NOME")).AsString());
    arquivo.SetArtistaCliente(ds.FieldByName(QStringLiteral("INTERPRETE")).AsString());
    arquivo.SetEOM(ds.FieldByName(QStringLiteral("EOM")).AsInteger());
    arquivo.SetIntroducao(ds.FieldByName(QStringLiteral("INTRODUCAO")).AsInteger());
    arquivo.AtualizarMetadataAutomacao();
}

// Removes the playout item while the record can still be read, since its file, path and category
// come from the fields. FAtualizarAutomacao is not consulted here, unlike in the two post
// handlers.
void TMusicaDM::antesDeExcluir(TDataSet &)
{
    PrepararArquivoAutomacao();
    FArquivoAutomacao->ExcluirItemAutomacao();
    GetIntegracaoFactory().BeforeDeleteMusica(*this);
}

// Plays the song with the given id, fetching its record first. An empty id means the current
// record, including a file name typed but not yet posted.
void TMusicaDM::Reproduzir(const QString &MusicaID)
{
    if (!MusicaID.isEmpty())
        cdsMusica->GetRecordByPK(TVariant(MusicaID));
    PrepararArquivoAutomacao();
    FArquivoAutomacao->Play(true);
}

// Search address for the current song, made from its name and artist and the base address in the
// parameters.
QUrl TMusicaDM::UrlConsultaEcad() const
{
    const TQueryDataSet &m = *cdsMusica;
    return MusicaRegras::UrlConsultaEcad(MusicalParametros::Texto("ECAD_URL_CONSULTA"),
                                         m.FieldByName(QStringLiteral("NOME")).AsString(),
                                         m.FieldByName(QStringLiteral("INTERPRETE")).AsString());
}

// Shows the data of a chosen CD in the song record. It fills only the descriptive columns and
// leaves the record unposted; the link itself, CDS_ID, is not touched.
void TMusicaDM::CopiarCD(const TDataSet &cd)
{
    TQueryDataSet &m = *cdsMusica;
    if (m.State() != TDataSetState::dsEdit && m.State() != TDataSetState::dsInsert)
        m.Edit();
    // Each pair is song field, then CD field. The CD's INTERPRETE goes to CD_INTERPRETE, so the
    // artist of the song itself is kept.
    for (const auto &[campo, doCd] :
         {std::pair{"CODIGOCD", "CODIGO"}, std::pair{"CD_INTERPRETE", "INTERPRETE"}, std::pair{"CD_TITULO", "TITULO"}})
        m.FieldByName(QString::fromLatin1(campo)).SetAsString(cd.FieldByName(QString::fromLatin1(doCd)).AsString());
}

// Reads duration and tags of the song's file into the record, and leaves it in edit for the caller
// to post or cancel. False means there was no file name or no file, and then no field has been
// changed; true does not promise that tags were found.
bool TMusicaDM::LerArquivoAudio()
{
    TQueryDataSet &ds = *cdsMusica;
    if (ds.FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed().isEmpty())
        return false;
    PrepararArquivoAutomacao();
    TArquivoPlayer &arquivo = *FArquivoAutomacao;
    if (!arquivo.ArquivoExiste())
        return false;
    const QString nome = arquivo.FileName();
    // Only a browsing record is put in edit; one being inserted or edited goes on as it is.
    if (ds.State() == TDataSetState::dsBrowse)
        ds.Edit();
    arquivo.ConfigurarTempoAudio(ds.FieldByName(QStringLiteral("TEMPO")));
    TTags tags;
    // Unreadable tags are logged and no more: the duration already taken stays, and the empty tags
    // make the filling below do nothing.
    try {
        tags = TBassHelper::LerTags(nome);
    } catch (const std::exception &e) {
        TLog::Instance().LogWarning(
            QStringLiteral("Erro lendo as etiquetas de %1: %2").arg(nome, QString::fromUtf8(e.what())));
    }
    // Fills a field only when it is blank and the tag is not, so what the user typed wins over the
    // file. The text is trimmed and then cut to the length given.
    const auto preencher = [&ds](const char *campo, const QString &valor, qsizetype tamanho) {
        TField &f = ds.FieldByName(QString::fromLatin1(campo));
        if (f.AsString().trimmed().isEmpty() && !valor.trimmed().isEmpty())
            f.SetAsString(valor.trimmed().left(tamanho));
    };
    preencher("INTERPRETE", tags.Artista, ImportacaoPasta::TamanhoInterprete);
    preencher("NOME", tags.Titulo, ImportacaoPasta::TamanhoNome);
    return true;
}

// Reloads cdsMusica with equality conditions on the given field and value pairs. The old
// conditions and parameters are cleared first, or those of the previous load would go on narrowing
// the result.
void TMusicaDM::reabrirMusicas(const std::vector<std::pair<QString, QString>> &iguais)
{
    TQueryDataSet &ds = *cdsMusica;
    ds.Close();
    ds.ClearConditions();
    ds.ClearParams();
    for (const auto &[campo, valor] : iguais)
        ds.AddCondition(campo, qcEqual, TVariant(valor), false);
    ds.Open();
}

// Loads the candidate songs of a musical profile. Group and work list travel as parameters of the
// provider, the remaining rules as conditions on song fields.
void TMusicaDM::CarregarMusicasPerfil(TDMPerfilMusical &DmPerfil, const QString &ListaTrabalhoID)
{
    const TCondicoesPerfil c = DmPerfil.CondicoesCandidatas(ListaTrabalhoID);
    TQueryDataSet &ds = *cdsMusica;
    ds.Close();
    ds.ClearConditions();
    ds.ClearParams();
    // No group is sent as null rather than as an empty text, which would be a value to compare
    // with. The work list below follows the same rule.
    ds.Params()
        .ParamByName(QStringLiteral("PGRUPO"))
        .SetValue(c.grupo.isEmpty() ? TVariant::null() : TVariant(c.grupo));
    ds.Params()
        .ParamByName(QStringLiteral("PLISTA"))
        .SetValue(c.listaTrabalho.isEmpty() ? TVariant::null() : TVariant(c.listaTrabalho));
    for (const TCondicaoMusica &condicao : c.condicoes) {
        // The operation arrives as a plain value and is cast, so its numbering has to match
        // TQueryCondition. The two null tests take no operand and use the shorter call.
        const auto op = TQueryCondition(condicao.operacao);
        if (op == qcIsNull || op == qcIsNotNull)
            ds.AddCondition(condicao.campo, op);
        else
            ds.AddCondition(condicao.campo, op, TVariant(condicao.valor), false);
    }
    ds.Open();
}

// Loads the songs marked as recorded that are not deleted. GRAVADA is \"1\" for recorded, \"2\"
// for a recording asked for and \"0\" for neither.
void TMusicaDM::CarregarMusicasGravadas()
{
    reabrirMusicas(
        {{QStringLiteral("GRAVADA"), QStringLiteral("1")}, {QStringLiteral("EXCLUIDA"), QStringLiteral("0")}});
}

// Loads the songs waiting to be recorded, those SolicitarGravacaoMusica has marked with \"2\".
void TMusicaDM::CarregarMusicasGravar()
{
    reabrirMusicas(
        {{QStringLiteral("GRAVADA"), QStringLiteral("2")}, {QStringLiteral("EXCLUIDA"), QStringLiteral("0")}});
}

// Filters by CD alone: no condition on EXCLUIDA is added, unlike in the two loads above.
void TMusicaDM::AbrirMusicasCD(const QString &CdID)
{
    reabrirMusicas({{QStringLiteral("CDS_ID"), CdID}});
}

// Adds the filter without reopening, so it can be combined with others; the caller opens the data
// set afterwards. The same goes for the two methods that follow.
void TMusicaDM::AdicionarCondicoesMusicasAtivas()
{
    // EXCLUIDA is never null on the server: "not deleted" is a plain comparison.
    cdsMusica->AddCondition(*cdsMusica->ExcluidoField(), qcEqual, TVariant(QStringLiteral("0")), false);
}

void TMusicaDM::AdicionarCondicoesMusicasExcluidas()
{
    cdsMusica->AddCondition(QStringLiteral("EXCLUIDA"), qcEqual, TVariant(QStringLiteral("1")), false);
}

// Works on the search list, not on cdsMusica. Here a song counts as recorded when ARQUIVO is
// filled; the GRAVADA mark is not asked.
void TMusicaDM::AdicionarCondicoesPedidoMusical(bool SomenteGravadas)
{
    cdsPesquisaMusica->AddCondition(QStringLiteral("DISPONIVEL_PEDIDO_MUSICAL"), qcEqual, TVariant(QStringLiteral("1")),
                                    false);
    if (SomenteGravadas)
        cdsPesquisaMusica->AddCondition(QStringLiteral("ARQUIVO"), qcIsNotNull);
}

// Opens both group lists for the current song, sorted by description. It has to be called again
// when another song becomes current, since the song's key is copied into the parameters at this
// moment.
void TMusicaDM::AbrirGrupos()
{
    const TVariant musica(cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString());
    for (TQueryDataSet *ds : {cdsGruposDisponiveis, cdsGruposMusica}) {
        ds->DisableControls();
        ds->Close();
        ds->Params().ParamByName(QStringLiteral("PMUSICA")).SetValue(musica);
        ds->Open();
        ds->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
        ds->EnableControls();
    }
}

// Both lists must be open, because moving a group reads from one and writes to the other.
bool TMusicaDM::GruposAbertos() const
{
    return cdsGruposMusica->Active() && cdsGruposDisponiveis->Active();
}

// Moves the selected available group to the song. The link stays a local change until updates are
// applied, while the available list is only adjusted on screen.
void TMusicaDM::AdicionarGrupo()
{
    TQueryDataSet &disp = *cdsGruposDisponiveis;
    const QString grupo = disp.FieldByName(QStringLiteral("CODIGO")).AsString();
    // Refuses a group already linked before anything is appended, so neither list changes.
    if (cdsGruposMusica->Locate(QStringLiteral("GRUPO"), TVariant(grupo)))
        throw EValidationError(QStringLiteral("Este grupo já foi adicionando"));
    cdsGruposMusica->Append();
    cdsGruposMusica->FieldByName(QStringLiteral("MUSICA"))
        .SetAsString(cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString());
    cdsGruposMusica->FieldByName(QStringLiteral("GRUPO")).SetAsString(grupo);
    cdsGruposMusica->FieldByName(QStringLiteral("DESCRICAO"))
        .SetAsString(disp.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    cdsGruposMusica->Post();
    // Deleted last, since the description above is still read from this row. Merging the log then
    // leaves no pending change behind in a list that is never sent.
    disp.Delete();
    disp.MergeChangeLog();
}

// The reverse move: the selected group goes back to the available list. Its id and description are
// copied before the link is deleted, as afterwards the current row would be another one.
void TMusicaDM::RemoverGrupo()
{
    TQueryDataSet &disp = *cdsGruposDisponiveis;
    disp.Append();
    disp.FieldByName(QStringLiteral("CODIGO"))
        .SetAsString(cdsGruposMusica->FieldByName(QStringLiteral("GRUPO")).AsString());
    disp.FieldByName(QStringLiteral("DESCRICAO"))
        .SetAsString(cdsGruposMusica->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    disp.Post();
    disp.MergeChangeLog();
    cdsGruposMusica->Delete();
}

// Links the current song to several groups given as ids separated by commas: \"A, B,,C\" gives A,
// B and C. The rows are posted locally and wait for the caller to apply them.
void TMusicaDM::AdicionarGruposMusicas(const QString &ListaGrupo)
{
    // The links must already be open, otherwise there would be nothing to compare with or append
    // to.
    ORBENTA_ASSERT(cdsGruposMusica->Active());
    const bool inserindo = cdsMusica->State() == TDataSetState::dsInsert;
    const QString musica = cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    for (const QString &parte : ListaGrupo.split(u',', Qt::SkipEmptyParts)) {
        const QString grupo = parte.trimmed();
        // For an existing song, groups it already has are passed over. A song being inserted gets
        // each id appended without this search.
        if (!inserindo && cdsGruposMusica->Locate(QStringLiteral("GRUPO"), TVariant(grupo)))
            continue;
        cdsGruposMusica->Append();
        cdsGruposMusica->FieldByName(QStringLiteral("GRUPO")).SetAsString(grupo);
        cdsGruposMusica->FieldByName(QStringLiteral("MUSICA")).SetAsString(musica);
        cdsGruposMusica->Post();
    }
}

// Links a song to a CD and sends the change at once. Both ids are required.
void TMusicaDM::IncluirCD(const QString &CdId, const QString &MusicaID)
{
    ORBENTA_ASSERT(!CdId.isEmpty() && !MusicaID.isEmpty());
    // The record is fetched only when it is not among the loaded ones, so a list already open
    // normally stays as it is.
    if (!cdsMusica->Active() || !cdsMusica->Locate(QStringLiteral("CODIGO"), TVariant(MusicaID)))
        cdsMusica->GetRecordByPK(TVariant(MusicaID));
    cdsMusica->Edit();
    cdsMusica->FieldByName(QStringLiteral("CDS_ID")).SetAsString(CdId);
    cdsMusica->Post();
    cdsMusica->ApplyUpdates(0);
}

// Takes the current song off its CD and sends the change at once.
void TMusicaDM::RemoverCD()
{
    cdsMusica->Edit();
    cdsMusica->FieldByName(QStringLiteral("CDS_ID")).SetValue(TVariant::null());
    cdsMusica->Post();
    // If the server reports an error, the local change is undone and the song keeps its CD on
    // screen. Otherwise the record is read again, which renews the CD columns joined on the
    // server.
    if (cdsMusica->ApplyUpdates(0) > 0)
        cdsMusica->CancelUpdates();
    else
        cdsMusica->Refresh();
}

// Returns the id of the song with exactly this artist and name, registering it when there is none.
// A song found is returned unchanged; a new one is marked as coming from listeners. An empty
// result means the new song could not be sent. The list loaded in cdsMusica is replaced by this
// search.
QString TMusicaDM::CadastrarMusicaOuvintes(const QString &Interprete, const QString &Nome)
{
    reabrirMusicas({{QStringLiteral("INTERPRETE"), Interprete}, {QStringLiteral("NOME"), Nome}});
    if (cdsMusica->RecordCount() == 0) {
        cdsMusica->Append();
        cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(Interprete);
        cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(Nome);
        cdsMusica->FieldByName(QStringLiteral("CADASTRO_OUVINTES")).SetAsString(QStringLiteral("1"));
        cdsMusica->Post();
        const QString grupo = MusicalParametros::Texto("GRUPO_MUSICAS_OUVINTES");
        // Without the listeners' group set there is nothing to link.
        if (!grupo.isEmpty()) {
            // The links are reopened without rows for the new song, so that only its own link is
            // pending when the updates are applied.
            cdsGruposMusica->Close();
            cdsGruposMusica->Params()
                .ParamByName(QStringLiteral("PMUSICA"))
                .SetValue(TVariant(cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString()));
            cdsGruposMusica->OpenEmpty();
            cdsGruposMusica->Append();
            cdsGruposMusica->FieldByName(QStringLiteral("GRUPO")).SetAsString(grupo);
            cdsGruposMusica->FieldByName(QStringLiteral("MUSICA"))
                .SetAsString(cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString());
            cdsGruposMusica->Post();
        }
        // This is the update of the whole module, not of cdsMusica alone, because the new song and
        // its group link are both pending.
        if (ApplyUpdates(0) > 0)
            return QString();
    }
    return cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
}

// Marks the current song as waiting to be recorded. The record stays in edit, and the caller posts
// it.
void TMusicaDM::SolicitarGravacaoMusica()
{
    musicaEditar(*cdsMusica);
    cdsMusica->FieldByName(QStringLiteral("GRAVADA")).SetAsString(QStringLiteral("2"));
}

// Withdraws the request without remembering the earlier mark: it is worked out again from the
// file, \"1\" when ARQUIVO is filled and \"0\" when it is empty. As above, posting is left to the
// caller.
void TMusicaDM::CancelarGravacaoMusica()
{
    musicaEditar(*cdsMusica);
    const bool temArquivo = !cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).AsString().isEmpty();
    cdsMusica->FieldByName(QStringLiteral("GRAVADA"))
        .SetAsString(temArquivo ? QStringLiteral("1") : QStringLiteral("0"));
}

// Opens the executions of the current song in this company. Like the groups, they do not follow
// when another song becomes current; the method has to be called again.
void TMusicaDM::CarregarHistoricoMusica()
{
    TQueryDataSet &ds = *cdsHistoricoMusica;
    ds.Close();
    ds.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(MusicalParametros::Texto("EmpresaID")));
    ds.Params()
        .ParamByName(QStringLiteral("PMUSICA"))
        .SetValue(TVariant(cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString()));
    ds.Open();
}

TDataSet &TMusicaDM::DataSetMusica()
{
    return *cdsMusica;
}

// Suggests a name from the configured prefix and a number of the server's song generator, so it
// needs the server to answer.
QString TMusicaDM::NomeSugerido()
{
    return MusicaRegras::NomeSugerido(MusicalParametros::Texto("PREFIXO_MUSICA"),
                                      TMusicalServidor::GeneratorValue(QStringLiteral("MUSICAS_GEN")));
}

// Applies one set of values to the song being edited, for changing many songs alike. Empty texts
// and zeros mean \"leave as it is\", so this cannot be used to clear a field. The caller opens the
// edit before and posts after.
void TMusicaParam::AdicionarParametros(TMusicaDM *Musica) const
{
    ORBENTA_ASSERT(Musica);
    TQueryDataSet &ds = *Musica->cdsMusica;
    ORBENTA_ASSERT(ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert);
    // The pairs hold pointers to the members, so the texts are not copied just to be tested.
    for (const auto &[campo, valor] :
         {std::pair{"ORIGEM", &Origem}, std::pair{"ESTILO", &Estilo}, std::pair{"GRAVADORA", &Gravadora},
          std::pair{"HORASEXEC", &HoraExecucao}, std::pair{"SEXO", &Sexo}})
        if (!valor->isEmpty())
            ds.FieldByName(QString::fromLatin1(campo)).SetAsString(*valor);
    if (Ritmo != 0)
        ds.FieldByName(QStringLiteral("RITMO")).SetAsInteger(Ritmo);
    // The year is a number here but a text of four characters in the data set: 1998 is stored as
    // \"1998\".
    if (Ano != 0)
        ds.FieldByName(QStringLiteral("ANO")).SetAsString(QString::number(Ano));
    if (IntervaloExecucao > 0)
        ds.FieldByName(QStringLiteral("INTERVALO")).SetAsInteger(IntervaloExecucao);
    // Only the two exact marks are accepted; an empty or other text leaves DISPONIVEL unchanged.
    if (Programavel == u"1" || Programavel == u"0")
        ds.FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(Programavel);
}
