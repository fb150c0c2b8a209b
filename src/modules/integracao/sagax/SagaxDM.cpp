/*
 * Defines the datasets of Sagax contents and their lists, the rules on their fields, and the check
 * of a schedule against the contents available for export. The vincular method makes the content
 * and the log details of an editor's dataset; posting that record runs antesDePostarItem, while
 * posting the content runs antesDePostar. The current link is kept in m_item and m_dataSetItem,
 * and m_ligando silences the rules between the linked flags while one of them is at work.
 * TSagaxExportacaoValidador reads cdsSagaxExportacao, so CarregarConteudoParaExportacao has to
 * fill it first.
 */
#include "SagaxDM.h"

#include "SagaxStreaming.h"

#include "comercial/ProgramacaoBO.h"

#include "ui/main/IntegracaoFactory.h"

#include "core/CampoDuracao.h"
#include "core/DataSetHelpers.h"
#include "core/DmLogClient.h"
#include "core/DmUsuario.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// The state given to new content. ValidarTempoItem compares with it too: the duration of an item
// may be changed by hand only while its content is in this state.
const QString sagaxNovo = QStringLiteral("Novo");

// The caption decides visibility: a field without one is hidden. The field is returned so that
// callers can chain further settings.
TField &sagaxCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo = nullptr)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    if (rotulo)
        f.SetDisplayLabel(QString::fromUtf8(rotulo));
    else
        f.SetVisible(false);
    return f;
}

// Also installs an OnNewRecord that fills the key. A dataset that later sets its own OnNewRecord
// replaces this one and must create the key itself, as the producers and the contents do.
TField &sagaxChave(TQueryDataSet &ds, const char *nome)
{
    TField &f = sagaxCampo(ds, nome, TFieldType::ftString, 38);
    f.SetInKey(true).SetRequired(true);
    ds.SetPKField(QString::fromLatin1(nome));
    // Captured by value, because the handler runs long after this call has returned.
    const QString campo = QString::fromLatin1(nome);
    ds.OnNewRecord = [campo](TDataSet &d) { d.FieldByName(campo).SetAsString(Guid::create()); };
    return f;
}

void sagaxAbrir(TQueryDataSet &ds)
{
    // An open list keeps its loaded rows and is not read again.
    if (!ds.Active())
        ds.Open();
}

// The content columns both the register and the consult of contents not used have.
void sagaxCamposConteudo(TQueryDataSet &ds, bool nomesCadastros, int larguraPrograma)
{
    using F = TFieldType;
    // The code, duration, state and media path are Sagax's: the server keeps them from being
    // written, the screens show them read-only.
    sagaxCampo(ds, "CODIGO", F::ftString, 32, "Código");
    sagaxCampo(ds, "CLIENTE_ID", F::ftString, 38);
    // A caption would make the column visible, so it is hidden again explicitly; the caption
    // itself stays on the field. The other identifiers without a caption are hidden from the
    // start.
    sagaxCampo(ds, "SAGAX_PRODUTORA_ID", F::ftString, 38, "Produtora").SetRequired(true).SetVisible(false);
    sagaxCampo(ds, "RESPONSAVEL_ID", F::ftString, 38, "Responsável").SetRequired(true).SetVisible(false);
    sagaxCampo(ds, "SAGAX_TIPO_ID", F::ftString, 38, "Tipo").SetRequired(true).SetVisible(false);
    sagaxCampo(ds, "SAGAX_CLASSE_ID", F::ftString, 38, "Classe").SetRequired(true).SetVisible(false);
    sagaxCampo(ds, "PALAVRA_CHAVE", F::ftString, 50, "Palavras-chave");
    sagaxCampo(ds, "EXPIRACAO", F::ftDateTime, 0, "Expiração").SetRequired(true);
    sagaxCampo(ds, "REMOVER_STORAGE", F::ftDateTime, 0, "Remover Storage");
    sagaxCampo(ds, "ENVIAR_LTO", F::ftBoolean, 0, "Enviar LTO");
    sagaxCampo(ds, "PERMANENTE", F::ftBoolean, 0, "Permanente");
    sagaxCampo(ds, "WEB_PUBLICAR", F::ftBoolean, 0, "Publicar Web");
    sagaxCampo(ds, "WEB_INICIO", F::ftDateTime, 0, "Web Início");
    sagaxCampo(ds, "WEB_FIM", F::ftDateTime, 0, "Web Fim");
    sagaxCampo(ds, "MOBILE_PUBLICAR", F::ftBoolean, 0, "Publicar Mobile").SetVisible(false);
    sagaxCampo(ds, "MOBILE_INICIO", F::ftDateTime, 0, "Mobile Início").SetVisible(false);
    sagaxCampo(ds, "MOBILE_FIM", F::ftDateTime, 0, "Mobile Fim").SetVisible(false);
    sagaxCampo(ds, "ENVIAR_DIRETO_EDICAO", F::ftBoolean, 0, "Enviar Direto Edição");
    sagaxCampo(ds, "NAO_ENVIAR_QC", F::ftBoolean, 0, "Não Enviar CQ");
    sagaxCampo(ds, "NAO_ENVIAR_PRODUCAO", F::ftBoolean, 0, "Não Enviar Produção");
    sagaxCampo(ds, "NAO_ENVIAR_DECUPAGEM", F::ftBoolean, 0, "Não Enviar Decupagem");
    sagaxCampo(ds, "PRIORIZAR_ENVIO_STORAGE", F::ftBoolean, 0, "Priorizar Envio Storage");
    sagaxCampo(ds, "DIRECAO", F::ftString, 50, "Direção");
    sagaxCampo(ds, "ESTREIA", F::ftDateTime, 0, "Estréia").SetRequired(true);
    sagaxCampo(ds, "REQUER_DIREITO_EXIBICAO", F::ftBoolean, 0, "Direitos Exibição");
    sagaxCampo(ds, "CADASTRADO_POR", F::ftString, 38);
    // Only the register asks for these names, which it also shows in its view; the list of
    // contents not used is built without them, so FieldByName must not be asked for them there.
    if (nomesCadastros) {
        sagaxCampo(ds, "PRODUTORA_NOME", F::ftString, 30, "Produtora").SetReadOnly(true);
        sagaxCampo(ds, "CLASSE_NOME", F::ftString, 12, "Classe").SetReadOnly(true);
        sagaxCampo(ds, "TIPO_NOME", F::ftString, 12, "Tipo").SetReadOnly(true);
        sagaxCampo(ds, "RESPONSAVEL_NOME", F::ftString, 50, "Responsável").SetReadOnly(true);
    }
    MarcarDuracao(sagaxCampo(ds, "DURACAO", F::ftInteger, 0, "Duração"));
    sagaxCampo(ds, "MUSICA_ID", F::ftString, 38);
    sagaxCampo(ds, "MATERIAL_ID", F::ftString, 38);
    sagaxCampo(ds, "CADASTRADO_EM", F::ftDateTime, 0, "Cadastrado em");
    // Descriptions that go with the identifiers, read-only because the identifier is what gets
    // stored.
    for (const auto &[nome, rotulo] : {std::pair{"CLIENTE_NOME", "Cliente"},
                                       {"MUSICA_INTERPRETE", "Intérprete"},
                                       {"MUSICA_NOME", "Música"},
                                       {"MATERIAL_DESCRICAO", "Material"}})
        sagaxCampo(ds, nome, F::ftString, 50, rotulo).SetReadOnly(true);
    sagaxCampo(ds, "PROGRAMA_NOME", F::ftString, larguraPrograma, "Programa").SetReadOnly(true);
    sagaxCampo(ds, "CADASTRADO_POR_NOME", F::ftString, 50, "Cadastrado por").SetReadOnly(true);
    sagaxCampo(ds, "ARQUIVO_ID", F::ftString, 38);
    sagaxCampo(ds, "SITUACAO", F::ftString, 10, "Situação");
    sagaxCampo(ds, "CAMINHO_ETERE", F::ftString, 200, "Caminho Etere");
    sagaxCampo(ds, "PROGRAMA_MATERIAL", F::ftString, 50);
    sagaxCampo(ds, "OBSERVACOES", F::ftMemo, 0, "Observações");
    sagaxCampo(ds, "ALTERADO_EM", F::ftDateTime, 0, "Alterado em");
}

// The columns appear in the order given. The fields must already exist, so call this after they
// have been added.
void sagaxView(TQueryDataSet &ds, std::initializer_list<const char *> campos)
{
    TQueryDataSetView &v = ds.CreateView(QStringLiteral("Padrão"));
    for (const char *c : campos)
        v.Add(&ds.FieldByName(QString::fromLatin1(c)));
}

TDateTime sagaxDia(const QDate &d)
{
    return TDateTime::fromDate(d);
}

} // namespace

TSagaxDM::TSagaxDM(QObject *owner) : TCustomDM(owner)
{
    using F = TFieldType;
    setObjectName(QStringLiteral("SagaxDM"));

    cdsSagaxProdutora = &AddDataSet(QStringLiteral("cdsSagaxProdutora"), QStringLiteral("dspSagaxProdutora"));
    sagaxChave(*cdsSagaxProdutora, "SAGAX_PRODUTORA_ID");
    sagaxCampo(*cdsSagaxProdutora, "NOME", F::ftString, 30, "Nome").SetRequired(true);
    sagaxCampo(*cdsSagaxProdutora, "ABREVIACAO", F::ftString, 3, "Abreviação").SetRequired(true);
    sagaxCampo(*cdsSagaxProdutora, "SAGAX_ID", F::ftInteger, 0, "Sagax ID").SetRequired(true);
    sagaxCampo(*cdsSagaxProdutora, "ENVIAR_DIRETO_EDICAO", F::ftBoolean, 0, "Enviar Direto Para Edição");
    sagaxCampo(*cdsSagaxProdutora, "NAO_ENVIAR_DECUPAGEM", F::ftBoolean, 0, "Não enviar para decupagem");
    sagaxCampo(*cdsSagaxProdutora, "PRIORIZAR_ENVIO_STORAGE", F::ftBoolean, 0, "Priorizar envio storage");
    sagaxCampo(*cdsSagaxProdutora, "SAGAX_CLASSE_ID", F::ftString, 38);
    sagaxCampo(*cdsSagaxProdutora, "SAGAX_TIPO_ID", F::ftString, 38);
    sagaxCampo(*cdsSagaxProdutora, "NAO_ENVIAR_PRODUCAO", F::ftBoolean, 0, "Não Enviar Produção");
    sagaxCampo(*cdsSagaxProdutora, "RESPONSAVEL_ID", F::ftString, 38);
    // Replaces the handler from sagaxChave, hence the key is created here again. The flags start
    // as false rather than null, since novoConteudo copies them into new contents.
    cdsSagaxProdutora->OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).SetAsString(Guid::create());
        for (const char *f :
             {"ENVIAR_DIRETO_EDICAO", "NAO_ENVIAR_DECUPAGEM", "PRIORIZAR_ENVIO_STORAGE", "NAO_ENVIAR_PRODUCAO"})
            d.FieldByName(QString::fromLatin1(f)).SetAsBoolean(false);
    };
    cdsSagaxProdutora->BeforePost = [](TDataSet &d) {
        // Counts after trimming: "AB " fills the three characters of the field but has only two
        // left and is refused.
        if (d.FieldByName(QStringLiteral("ABREVIACAO")).AsString().trimmed().size() != 3)
            throw EValidationError(QStringLiteral("Abreviação deve ter 3 caracteres!"));
    };

    cdsSagaxTipo = &AddDataSet(QStringLiteral("cdsSagaxTipo"), QStringLiteral("dspSagaxTipo"));
    sagaxChave(*cdsSagaxTipo, "SAGAX_TIPO_ID");
    sagaxCampo(*cdsSagaxTipo, "NOME", F::ftString, 12, "Nome").SetRequired(true);
    sagaxCampo(*cdsSagaxTipo, "SAGAX_ID", F::ftInteger, 0, "Sagax ID").SetRequired(true);

    cdsSagaxClasse = &AddDataSet(QStringLiteral("cdsSagaxClasse"), QStringLiteral("dspSagaxClasse"));
    sagaxChave(*cdsSagaxClasse, "SAGAX_CLASSE_ID");
    sagaxCampo(*cdsSagaxClasse, "NOME", F::ftString, 12, "Nome").SetRequired(true);

    cdsSagaxProdutores = &AddDataSet(QStringLiteral("cdsSagaxProdutores"), QStringLiteral("dspSagaxResponsaveis"));
    // The people who can be responsible for a content. The key is not generated as in the other
    // lists, because no OnNewRecord is set.
    sagaxCampo(*cdsSagaxProdutores, "CODIGO", F::ftString, 38).SetInKey(true);
    cdsSagaxProdutores->SetPKField(QStringLiteral("CODIGO"));
    sagaxCampo(*cdsSagaxProdutores, "NOMECOMPLETO", F::ftString, 50, "Nome");

    cdsConteudo = &AddDataSet(QStringLiteral("cdsConteudo"), QStringLiteral("dspSagaxConteudo"));
    sagaxChave(*cdsConteudo, "SAGAX_CONTEUDO_ID");
    // With the register names, and 30 characters for the program name.
    sagaxCamposConteudo(*cdsConteudo, true, 30);
    sagaxView(*cdsConteudo,
              {"SITUACAO", "CODIGO", "CLIENTE_NOME", "MATERIAL_DESCRICAO", "PROGRAMA_NOME", "MUSICA_INTERPRETE",
               "MUSICA_NOME", "PRODUTORA_NOME", "CLASSE_NOME", "TIPO_NOME", "RESPONSAVEL_NOME"});
    // Takes the place of the handler from sagaxChave; novoConteudo creates the key as well.
    cdsConteudo->OnNewRecord = [this](TDataSet &d) { novoConteudo(d); };
    cdsConteudo->BeforePost = [this](TDataSet &d) { antesDePostar(d); };
    // The linked flags; a change made here does not run the other flags' own rule.
    TField &direto = cdsConteudo->FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO"));
    TField &producao = cdsConteudo->FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO"));
    TField &decupagem = cdsConteudo->FieldByName(QStringLiteral("NAO_ENVIAR_DECUPAGEM"));
    // Ticking direct sending ticks the other two; clearing it leaves them alone. While m_ligando
    // is set, the changes made here reach the handler of those two fields, which returns at once
    // instead of writing back to this one.
    direto.OnChange = [this, &producao, &decupagem](TField &f) {
        if (m_ligando || !f.AsBoolean())
            return;
        m_ligando = true;
        producao.SetAsBoolean(true);
        decupagem.SetAsBoolean(true);
        m_ligando = false;
    };
    // The opposite direction: once both flags are ticked, direct sending is ticked too. With
    // production true and decupagem false nothing happens; ticking decupagem then sets the third.
    // Clearing one of them later does not clear direct sending.
    const auto ambos = [this, &direto, &producao, &decupagem](TField &) {
        if (m_ligando || !producao.AsBoolean() || !decupagem.AsBoolean())
            return;
        m_ligando = true;
        direto.SetAsBoolean(true);
        m_ligando = false;
    };
    producao.OnChange = ambos;
    decupagem.OnChange = ambos;
    // The removal date follows the expiry by 21 days, replacing a date typed before: an expiry of
    // 10 March gives 31 March. Clearing the expiry leaves the removal date as it was. An expiry 22
    // days ago gives yesterday, which antesDePostar refuses for new content.
    cdsConteudo->FieldByName(QStringLiteral("EXPIRACAO")).OnChange = [this](TField &f) {
        TField &remover = cdsConteudo->FieldByName(QStringLiteral("REMOVER_STORAGE"));
        if (f.IsNull())
            return;
        remover.SetAsDateTime(sagaxDia(f.AsDateTime().date().addDays(21)));
    };

    cdsConteudoNaoUtilizado =
        &AddDataSet(QStringLiteral("cdsConteudoNaoUtilizado"), QStringLiteral("dspSagaxConteudoNaoUtilizado"));
    sagaxChave(*cdsConteudoNaoUtilizado, "SAGAX_CONTEUDO_ID");
    // Without the register names, and with 50 characters for the program name.
    sagaxCamposConteudo(*cdsConteudoNaoUtilizado, false, 50);
    // The tick of "Expirar": the server answers it unticked, the client ticks rows and never
    // sends them.
    sagaxCampo(*cdsConteudoNaoUtilizado, "SELECIONADO", F::ftBoolean, 0, "Selecionado");
    sagaxCampo(*cdsConteudoNaoUtilizado, "DISPONIVEL_EM", F::ftDateTime, 0, "Disponível em");
    cdsConteudoNaoUtilizado->Params().CreateParam(F::ftDateTime, QStringLiteral("PDATA"));
    sagaxView(*cdsConteudoNaoUtilizado, {"SELECIONADO", "SITUACAO", "CODIGO", "CLIENTE_NOME", "MATERIAL_DESCRICAO",
                                         "PROGRAMA_NOME", "MUSICA_INTERPRETE", "MUSICA_NOME"});

    cdsSagaxExportacao = &AddDataSet(QStringLiteral("cdsSagaxExportacao"), QStringLiteral("dspSagaxExportacao"));
    // TSagaxExportacaoValidador matches songs and commercial materials by this field, but program
    // items by CODIGO.
    sagaxCampo(*cdsSagaxExportacao, "ID", F::ftString, 38);
    sagaxCampo(*cdsSagaxExportacao, "CODIGO", F::ftString, 32);
    sagaxCampo(*cdsSagaxExportacao, "DURACAO", F::ftInteger, 0);
    sagaxCampo(*cdsSagaxExportacao, "CAMINHO_ETERE", F::ftString, 200);
    sagaxCampo(*cdsSagaxExportacao, "EXPIRACAO", F::ftDateTime, 0);
    sagaxCampo(*cdsSagaxExportacao, "SITUACAO", F::ftString, 10);
    sagaxCampo(*cdsSagaxExportacao, "TIPO_NOME", F::ftString, 12);
    // Both parameters are set by CarregarConteudoParaExportacao before each opening.
    cdsSagaxExportacao->Params().CreateParam(F::ftString, QStringLiteral("PEMPRESA"));
    cdsSagaxExportacao->Params().CreateParam(F::ftDateTime, QStringLiteral("PDATA"));

    SetDataSet(cdsConteudo);
    m_dmLog = new TDmLogClient(this);
    // Held in a replaceable function. It gives an empty string when nobody is logged in, the user
    // is not found or the user has no producer, and novoConteudo then leaves the producer blank.
    ProdutoraDoUsuario = [] {
        TDmUsuario &u = GetDmUsuario();
        if (u.UsuarioID().isEmpty() || !u.cdsUsuarios->LocateRecordByPk(u.UsuarioID()))
            return QString();
        return u.cdsUsuarios->FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).AsString().trimmed();
    };
}

// Opens just the lists of the combos; the contents and the export list are loaded by their own
// methods.
void TSagaxDM::OpenLookups()
{
    TCustomDM::OpenLookups();
    for (TQueryDataSet *ds : {cdsSagaxProdutora, cdsSagaxTipo, cdsSagaxClasse, cdsSagaxProdutores})
        sagaxAbrir(*ds);
}

// Fills a new content in two steps: fixed defaults first, then those of the user's producer, which
// overwrite the flags they share.
void TSagaxDM::novoConteudo(TDataSet &d)
{
    d.FieldByName(QStringLiteral("SAGAX_CONTEUDO_ID")).SetAsString(Guid::create());
    d.FieldByName(QStringLiteral("SITUACAO")).SetAsString(sagaxNovo);
    // Holds only until an expiry is entered. Content created on 10 January starts with 10 April;
    // an expiry of 1 May then moves the removal to 22 May.
    d.FieldByName(QStringLiteral("REMOVER_STORAGE")).SetAsDateTime(sagaxDia(Hoje().addMonths(3)));
    // Setting false fires the handlers of the linked flags, but they act only on true values, so
    // the order in this list does not matter.
    for (const char *f :
         {"ENVIAR_LTO", "PERMANENTE", "WEB_PUBLICAR", "MOBILE_PUBLICAR", "ENVIAR_DIRETO_EDICAO", "NAO_ENVIAR_DECUPAGEM",
          "NAO_ENVIAR_PRODUCAO", "PRIORIZAR_ENVIO_STORAGE", "REQUER_DIREITO_EXIBICAO"})
        d.FieldByName(QString::fromLatin1(f)).SetAsBoolean(false);
    // The one flag that starts ticked: new content skips quality control unless somebody clears
    // it.
    d.FieldByName(QStringLiteral("NAO_ENVIAR_QC")).SetAsBoolean(true);
    // The function may be unset, and calling an empty std::function would throw.
    const QString produtora = ProdutoraDoUsuario ? ProdutoraDoUsuario() : QString();
    if (produtora.isEmpty())
        return;
    // The list may still be closed if OpenLookups was not called, and the search below needs its
    // rows.
    sagaxAbrir(*cdsSagaxProdutora);
    // Set before the search, so the producer is kept even when its row is not in the list; only
    // its defaults are then skipped.
    d.FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).SetAsString(produtora);
    if (!cdsSagaxProdutora->LocateRecordByPk(produtora))
        return;
    // Without it a producer with both NAO_ENVIAR flags true and direct sending false would end up
    // with direct sending ticked, because the second flag copied would trigger the rule.
    m_ligando = true; // the producer's defaults are taken as they are
    for (const char *f : {"SAGAX_CLASSE_ID", "SAGAX_TIPO_ID", "ENVIAR_DIRETO_EDICAO", "NAO_ENVIAR_DECUPAGEM",
                          "PRIORIZAR_ENVIO_STORAGE", "NAO_ENVIAR_PRODUCAO", "RESPONSAVEL_ID"}) {
        const QString nome = QString::fromLatin1(f);
        // Copied as a raw value, so that one loop serves identifiers and booleans alike.
        d.FieldByName(nome).SetValue(cdsSagaxProdutora->FieldByName(nome).Value());
    }
    m_ligando = false;
}

// Throws to stop the post; the only value it writes is the registration time, after all the checks
// have passed.
void TSagaxDM::antesDePostar(TDataSet &d)
{
    const auto vazio = [&d](const char *f) {
        return d.FieldByName(QString::fromLatin1(f)).AsString().trimmed().isEmpty();
    };
    // MATERIAL_ID is not in this test: a content linked to a material still needs its client,
    // which AtualizarConteudoDoMaterial copies from the material before the post.
    if (vazio("MUSICA_ID") && vazio("ARQUIVO_ID") && vazio("CLIENTE_ID"))
        throw EValidationError(QStringLiteral("Música, cliente ou arquivo são obrigatórios para o Sagax!"));
    if (!vazio("CLIENTE_ID") && vazio("MATERIAL_ID"))
        throw EValidationError(QStringLiteral("Conteúdo de cliente precisa estar associado ao um material!"));
    TField &remover = d.FieldByName(QStringLiteral("REMOVER_STORAGE"));
    const bool removerModificado = TFieldHelper::Modificado(remover);
    // The date is checked when it was changed or the record is new. An old content whose removal
    // date has since passed can therefore still be saved, as long as that date is left alone.
    const bool removerNovo = removerModificado || d.State() == TDataSetState::dsInsert;
    // Compares days without the time, so today is accepted.
    if (!remover.IsNull() && removerNovo && remover.AsDateTime().date() < Hoje())
        throw EValidationError(QStringLiteral("Data para remoção não pode ser menor quer a data atual!"));
    // Changing EXPIRACAO rewrites the removal date through its OnChange, so on content in LTO that
    // edit can lead to this refusal too.
    if (d.FieldByName(QStringLiteral("SITUACAO")).AsString() == QStringLiteral("LTO") && removerModificado)
        throw EValidationError(QStringLiteral("Não é permitido alterar data de remoção de conteúdo em LTO."));
    TField &cadastrado = d.FieldByName(QStringLiteral("CADASTRADO_EM"));
    // Stamped on the first post and kept on later ones.
    if (cadastrado.IsNull())
        cadastrado.SetAsDateTime(TDateTime::now());
}

// Links the content and the log to the record of an editor, or only undoes the present link when
// there is no module, no dataset or no item kind. It can be called again to move to another record
// source.
void TSagaxDM::vincular(TItem item, TCustomDM *dm)
{
    // Detaches from the previous master first, so that neither detail hangs on two datasets.
    if (TQueryDataSet *anterior = cdsConteudo->Master())
        anterior->RemoveDetail(*cdsConteudo);
    if (TQueryDataSet *anterior = m_dmLog->cdsLog.Master())
        anterior->RemoveDetail(m_dmLog->cdsLog);
    // Cleared before the early return, so an unlinked content does not keep answering to a
    // master's post.
    cdsConteudo->OnMasterBeforePost = {};
    m_item = TItem::Nenhum;
    m_dataSetItem = nullptr;
    if (!dm || !dm->DataSet() || item == TItem::Nenhum)
        return;
    TQueryDataSet &mestre = *dm->DataSet();
    // The column of the content that holds the master's key. It also satisfies antesDePostar for
    // songs and program items, while a material needs its client besides.
    const char *campo = item == TItem::Material ? "MATERIAL_ID" : item == TItem::Musica ? "MUSICA_ID" : "ARQUIVO_ID";
    m_item = item;
    m_dataSetItem = &mestre;
    mestre.AddDetail(*cdsConteudo, &cdsConteudo->FieldByName(QString::fromLatin1(campo)));
    mestre.AddDetail(m_dmLog->cdsLog, &m_dmLog->cdsLog.FieldByName(QStringLiteral("LOG_ID")));
    // Installed again at each link, and dependent on m_item, which is already set at this point.
    cdsConteudo->OnMasterBeforePost = [this](TDataSet &d) { antesDePostarItem(d); };
    if (!mestre.Active())
        return;
    // Opened without rows: the log is used here to add lines, not to show the history.
    m_dmLog->cdsLog.OpenEmpty();
    // A record being inserted has no stored content to fetch, so a new one is appended at once and
    // novoConteudo fills it. In any state other than insert or edit the content stays closed, and
    // the page fetches it when its tab is shown.
    if (mestre.State() == TDataSetState::dsInsert) {
        cdsConteudo->OpenEmpty();
        cdsConteudo->Append();
    } else if (mestre.State() == TDataSetState::dsEdit) {
        mestre.FetchDetail(*cdsConteudo);
    }
}

// Runs before the master is posted, so an exception here stops the item as well. Program items
// pass through with no check, and their dataset is not asked for TEMPO or CLIENTE_ID.
void TSagaxDM::antesDePostarItem(TDataSet &item)
{
    // The duration is checked before the content is touched, so a refusal leaves the content
    // unchanged.
    if (m_item == TItem::Musica || m_item == TItem::Material)
        ValidarTempoItem(TFieldHelper::Modificado(item.FieldByName(QStringLiteral("TEMPO"))));
    if (m_item == TItem::Material)
        AtualizarConteudoDoMaterial(item.FieldByName(QStringLiteral("CLIENTE_ID")).AsString(),
                                    TFieldHelper::Modificado(item.FieldByName(QStringLiteral("DESCRICAO"))));
}

// Logs the cancellation, deletes the current content and appends a blank one. The checks come
// first, so a refusal changes nothing. Nothing is sent to the server here.
void TSagaxDM::CancelarESubstituir()
{
    if ((m_item != TItem::Material && m_item != TItem::Musica) || !m_dataSetItem)
        throw EError(QStringLiteral("Cancelar e substituir só vale para o conteúdo de um material ou de uma música."));
    if (!cdsConteudo->Active() || cdsConteudo->IsEmpty())
        throw EValidationError(QStringLiteral("Não há conteúdo Sagax para cancelar."));
    // Read before the deletion below, when the record with the code is still the current one.
    const QString codigo = cdsConteudo->FieldByName(QStringLiteral("CODIGO")).AsString();
    // The log may still be closed if the master was not open when vincular ran.
    if (!m_dmLog->cdsLog.Active())
        m_dmLog->cdsLog.OpenEmpty();
    m_dmLog->InserirLog(m_dataSetItem->PKField()->AsString(),
                        QStringLiteral("Cancelado e substituído o conteúdo \"%1\".").arg(codigo), 365);
    // Pending changes are dropped, not posted, so the rules of antesDePostar cannot block the
    // replacement of a record that is about to go.
    if (cdsConteudo->State() == TDataSetState::dsEdit || cdsConteudo->State() == TDataSetState::dsInsert)
        cdsConteudo->Cancel();
    cdsConteudo->Delete();
    // Appending runs novoConteudo: the new record gets another key, the state "Novo" and no code.
    cdsConteudo->Append();
}

// An unchanged duration or a content that is not loaded passes. Otherwise only the state counts:
// with "Novo" the change is accepted, with "LTO" it is refused.
void TSagaxDM::ValidarTempoItem(bool tempoModificado) const
{
    if (!tempoModificado || !cdsConteudo->Active() || cdsConteudo->IsEmpty())
        return;
    if (cdsConteudo->FieldByName(QStringLiteral("SITUACAO")).AsString() != sagaxNovo)
        throw EValidationError(QStringLiteral("Tempo de conteúdo produzido não pode ser modificado manualmente!"));
}

// Copies the client of the material into its content, if one is loaded. The record is left in
// edit: this method does not post it.
void TSagaxDM::AtualizarConteudoDoMaterial(const QString &clienteId, bool descricaoModificada)
{
    if (!cdsConteudo->Active() || cdsConteudo->IsEmpty())
        return;
    cdsConteudo->Edit();
    // Written each time the material is posted, so a change of client always reaches the content.
    cdsConteudo->FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(clienteId);
    // Only a new description moves this date; other changes to the material leave it as it is.
    if (descricaoModificada)
        cdsConteudo->FieldByName(QStringLiteral("ALTERADO_EM")).SetAsDateTime(TDateTime::now());
}

// Deletes the content linked to an item and sends the deletion at once. The campo argument names
// the linking column, such as MUSICA_ID, and must be a field of cdsConteudo.
void TSagaxDM::ExcluirConteudoDe(const QString &campo, const QString &chave)
{
    // A blank key would look for contents without any link, which do not belong to the item.
    if (chave.trimmed().isEmpty())
        return;
    // Discards whatever was loaded; afterwards the dataset holds just the records found for this
    // key.
    cdsConteudo->Close();
    cdsConteudo->GetRecordsByField(cdsConteudo->FieldByName(campo), TVariant(chave));
    // An item without content is normal, and its own deletion can go on.
    if (cdsConteudo->IsEmpty())
        return;
    cdsConteudo->First();
    cdsConteudo->Delete();
    // A refusal raises the server's message (the reconcile handlers of the module), which the
    // item's own deletion then stops at.
    cdsConteudo->ApplyUpdates(0);
}

// Loads the contents for one day and leaves the dataset open on them for the validator.
void TSagaxDM::CarregarConteudoParaExportacao(const QDate &dataExportacao)
{
    cdsSagaxExportacao->Close();
    // The company is left null, so a value from an earlier run cannot narrow the query.
    cdsSagaxExportacao->Params().ParamByName(QStringLiteral("PEMPRESA")).Clear();
    cdsSagaxExportacao->Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(sagaxDia(dataExportacao)));
    cdsSagaxExportacao->Open();
    // An empty result is not an error: it is logged and the dataset stays open without rows.
    if (cdsSagaxExportacao->IsEmpty())
        TLog::Instance().LogDebug(QStringLiteral("Não há conteúdo Sagax disponível"));
}

void TSagaxDM::ReproduzirConteudo()
{
    // The address comes from the parameter edited on the settings page. A missing parameter and
    // one made of blanks both end in the same message below.
    const QString servico =
        (GetParamManager().HasParam(QStringLiteral("SAGAX_STREAMING_WS"))
             ? GetParamManager().GetParamValue(QStringLiteral("SAGAX_STREAMING_WS")).toString().trimmed()
             : QString());
    if (servico.isEmpty())
        throw EValidationError(QStringLiteral("URL do web service de streaming não configurada!"));
    // Taken from the current record, so a content must be open; the page enables its button only
    // when there is a code.
    const QString codigo = cdsConteudo->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
    const QUrl url = TSagaxStreaming::ObterUrl(servico, codigo);
    // Hands the address to the program the system has registered for it and does not wait for the
    // playback.
    QDesktopServices::openUrl(url);
}

// True for either of the two identifiers, in upper or lower case.
bool TSagaxUtils::UsaSagax(const QString &adapterId)
{
    return adapterId.compare(SagaxIds::Etere, Qt::CaseInsensitive) == 0
           || adapterId.compare(SagaxIds::Playbox, Qt::CaseInsensitive) == 0;
}

// Walks the schedule and looks up each song, program item and commercial insertion in the export
// list. Items not found are only reported; a content in LTO sets m_emLTO, which is the result. The
// walk does not stop at the first one, so every case gets its message.
void TSagaxExportacaoValidador::Executar(const TProgramacao &programacao)
{
    // Reset at the start, so that the same object can check several schedules.
    m_emLTO = false;
    ORBENTA_ASSERT(Sagax);
    TQueryDataSet &ds = *Sagax->cdsSagaxExportacao;
    TField &id = ds.FieldByName(QStringLiteral("ID"));
    TField &codigo = ds.FieldByName(QStringLiteral("CODIGO"));
    // Missing items go to the caller's function if there is one, otherwise to the debug log.
    const auto diagnostico = [this](const QString &texto) {
        if (Diagnostico)
            Diagnostico(texto);
        else
            TLog::Instance().LogDebug(texto);
    };
    // Reads the state from the row the dataset stands on, so it has to follow a successful
    // porCampo directly, before anything moves the cursor.
    const auto olhar = [&](bool achou, const QString &faltou) {
        if (!achou) {
            diagnostico(faltou);
            return;
        }
        if (ds.FieldByName(QStringLiteral("SITUACAO")).AsString() == QStringLiteral("LTO")) {
            // The message is optional, but the result below is set with or without a listener.
            if (OnLog)
                OnLog(QStringLiteral("%1 em LTO!").arg(codigo.AsString()));
            m_emLTO = true;
        }
    };
    // Searches from the first row and leaves the cursor on the match, where olhar reads. Only the
    // field is trimmed, not the value sought.
    const auto porCampo = [&](TField &campo, const QString &valor) {
        // An empty value never matches; otherwise it would hit the first row whose field is blank.
        if (valor.isEmpty())
            return false;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (campo.AsString().trimmed() == valor)
                return true;
        return false;
    };
    for (const TItemMus *item : programacao.Items()) {
        if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            // A song with a file but no identifier is looked up too, and is reported as not found
            // because porCampo refuses the empty value.
            if (!m->FArquivo.isEmpty() || !m->FID.isEmpty())
                olhar(porCampo(id, m->FID), QStringLiteral("Música não encontrada %1 %2").arg(m->FID, m->FNome));
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            // Program items carry the Sagax code in Arquivo, so they are matched by CODIGO instead
            // of by identifier.
            if (!p->Arquivo.isEmpty())
                olhar(porCampo(codigo, p->Arquivo),
                      QStringLiteral("Item de Programa não encontrado %1").arg(p->Arquivo));
        } else if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item)) {
            // A break is not looked up itself, only its insertions. The file just tells whether
            // there is something to export; the match is made by the material's identifier.
            for (const TInsercao *ins : bk->Insercoes())
                if (!ins->Arquivo.isEmpty())
                    olhar(porCampo(id, ins->MaterialID),
                          QStringLiteral("Material não encontrado %1").arg(ins->MaterialID));
        }
    }
}
