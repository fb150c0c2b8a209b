/*
 * Builds the content page, binds its controls to a data module of its own, and adds the page to
 * three editors. Each editor hook runs the base hook, then sagaxPagina creates the tab, copies the
 * editor's read-only state and links the content to the editor's record; the hook finally hides
 * what the page replaces. Editable fields travel through bindings on DataSource, while
 * atualizarBotoes refreshes the unbound texts and the buttons whenever the dataset signals. The
 * combo lists come from a shared TSagaxDM, not from the page's own.
 */
#include "SagaxConteudoFrame.h"

#include "SagaxExportacao.h"

#include "ui/MessageBoxes.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"

#include "core/LookupData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <tuple>

namespace {

// Sets parent and object name together: the parent owns the control, and findChild can reach it by
// that name.
template <class W> W *sagaxControle(QWidget *pai, const char *nome)
{
    auto *w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Hides a control's whole row when it sits in a form layout (its label too), else the control.
void sagaxOcultar(QWidget *w)
{
    // Callers pass findChild results straight in, so null means that the editor has no such
    // control.
    if (!w)
        return;
    // Climbs through the ancestors because the control may sit inside a wrapper widget; the form
    // row then belongs to the wrapper, not to the control.
    for (QWidget *c = w; c && c->parentWidget(); c = c->parentWidget())
        if (auto *form = qobject_cast<QFormLayout *>(c->parentWidget()->layout())) {
            // The row stays -1 when the layout does not hold this widget directly, for instance
            // when it sits in a nested layout. The climb then goes on to the next ancestor.
            int linha = -1;
            QFormLayout::ItemRole papel;
            form->getWidgetPosition(c, &linha, &papel);
            if (linha >= 0) {
                form->setRowVisible(linha, false);
                return;
            }
        }
    w->hide();
}

// Hides only the tab; the page and its controls stay alive and keep their index. A null argument,
// or a widget that is not itself a page of the tab control, gives -1 and changes nothing.
void sagaxOcultarAba(QTabWidget *abas, QWidget *aba)
{
    const int i = abas && aba ? abas->indexOf(aba) : -1;
    if (i >= 0)
        abas->setTabVisible(i, false);
}

} // namespace

TFrameSagaxConteudoMan::TFrameSagaxConteudoMan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameSagaxConteudo"));
    // The module is a child of the page, so each page works on its own content dataset, which
    // lives no longer than the page.
    FSagaxDM = new TSagaxDM(this);
    DataSource = new TDataSource(this);
    DataSource->SetDataSet(FSagaxDM->cdsConteudo);
    // The leading :: picks the free function; the plain name would find this member instead.
    Confirmar = [](const QString &texto) { return ::Confirmar(texto); };

    auto *raiz = new QVBoxLayout(this);
    auto *grade = new QGridLayout;
    raiz->addLayout(grade);
    // The helpers below capture this by reference and place their controls on the row current at
    // the time of the call, so the ++linha lines decide which fields share a row.
    int linha = 0;
    const auto rotulo = [&](const char *texto, int coluna = 0) {
        auto *l = new QLabel(QString::fromUtf8(texto), this);
        grade->addWidget(l, linha, coluna);
        return l;
    };

    // Code and state, with the two actions.
    rotulo("Código:");
    auto *linhaCodigo = new QHBoxLayout;
    EditCodigo = sagaxControle<QLineEdit>(this, "EditCodigo");
    EditCodigo->setReadOnly(true);
    LabelSituacao = sagaxControle<QLabel>(this, "LabelSituacao");
    ButtonReproduzir = sagaxControle<QPushButton>(this, "ButtonReproduzirConteudo");
    ButtonReproduzir->setText(QStringLiteral("Reproduzir"));
    ButtonCancelarSubstituir = sagaxControle<QPushButton>(this, "ButtonCancelarSubstituir");
    ButtonCancelarSubstituir->setText(QStringLiteral("Cancelar e Substituir"));
    // Qt makes push buttons in a dialog auto-default; without this, Enter in a field could start
    // the playback or the replacement.
    for (QPushButton *b : {ButtonReproduzir, ButtonCancelarSubstituir})
        b->setAutoDefault(false);
    linhaCodigo->addWidget(EditCodigo, 1);
    linhaCodigo->addWidget(LabelSituacao);
    linhaCodigo->addWidget(ButtonReproduzir);
    linhaCodigo->addWidget(ButtonCancelarSubstituir);
    grade->addLayout(linhaCodigo, linha++, 1, 1, 3);

    const auto combo = [&](const char *texto, const char *nome, int coluna) {
        rotulo(texto, coluna);
        auto *c = sagaxControle<QComboBox>(this, nome);
        grade->addWidget(c, linha, coluna + 1);
        return c;
    };
    const auto edit = [&](const char *texto, const char *nome, int coluna) {
        QLabel *l = rotulo(texto, coluna);
        auto *e = sagaxControle<QLineEdit>(this, nome);
        grade->addWidget(e, linha, coluna + 1);
        return std::pair{l, e};
    };
    const auto campoData = [&](const char *texto, const char *nome, int coluna) {
        rotulo(texto, coluna);
        auto *d = sagaxControle<QDateTimeEdit>(this, nome);
        grade->addWidget(d, linha, coluna + 1);
        return d;
    };
    ComboProdutora = combo("Produtora:", "ComboProdutora", 0);
    ComboTipo = combo("Tipo:", "ComboTipo", 2);
    ++linha;
    ComboClasse = combo("Classe:", "ComboClasse", 0);
    // The label is kept as well as the edit, since SetProgramaVisivel has to hide both.
    std::tie(m_rotuloPrograma, EditPrograma) = edit("Programa:", "EditPrograma", 2);
    m_linhaPrograma = EditPrograma;
    ++linha;
    EditPalavraChave = edit("Palavras-chave:", "EditPalavraChave", 0).second;
    ComboResponsavel = combo("Responsável Produção:", "ComboResponsavel", 2);
    ++linha;
    EditDirecao = edit("Direção:", "EditDirecao", 0).second;
    EditEstreia = campoData("Estréia:", "EditEstreia", 2);
    ++linha;
    EditExpiracao = campoData("Expiração:", "EditExpiracao", 0);
    EditRemover = campoData("Remover em:", "EditRemover", 2);
    ++linha;

    // The flags, two columns.
    auto *opcoes = new QGridLayout;
    raiz->addLayout(opcoes);
    // Caption and field name. The field name also forms the object name, as in CheckPERMANENTE, so
    // renaming a field renames its check box.
    const std::pair<const char *, const char *> flags[] = {
        {"Requer Direitos de Exibição", "REQUER_DIREITO_EXIBICAO"},
        {"Enviar LTO", "ENVIAR_LTO"},
        {"Permanente", "PERMANENTE"},
        {"Não Enviar Controle de Qualidade", "NAO_ENVIAR_QC"},
        {"Enviar Direto para Edição", "ENVIAR_DIRETO_EDICAO"},
        {"Não Enviar para Produção", "NAO_ENVIAR_PRODUCAO"},
        {"Não Enviar para Decupagem", "NAO_ENVIAR_DECUPAGEM"},
        {"Priorizar Envio para Storage", "PRIORIZAR_ENVIO_STORAGE"},
    };
    int i = 0;
    for (const auto &[texto, campo] : flags) {
        auto *c = new QCheckBox(QString::fromUtf8(texto), this);
        c->setObjectName(QStringLiteral("Check") + QString::fromLatin1(campo));
        // Fills the grid row by row: the fifth flag has i = 4 and lands in row 2, column 0.
        opcoes->addWidget(c, i / 2, i % 2);
        new TCheckBinding(c, DataSource, QString::fromLatin1(campo));
        ++i;
    }

    // Web and mobile publishing.
    auto *publicar = new QHBoxLayout;
    raiz->addLayout(publicar);
    // The prefix builds the names of three fields: WEB gives WEB_PUBLICAR, WEB_INICIO and WEB_FIM.
    // The same names, with Check or Edit in front, become the object names.
    for (const auto &[texto, prefixo] : {std::pair{"Publicar na Web", "WEB"}, {"Publicar Mobile", "MOBILE"}}) {
        auto *grupo = new QGroupBox(this);
        auto *g = new QGridLayout(grupo);
        const QString p = QString::fromLatin1(prefixo);
        auto *c = new QCheckBox(QString::fromUtf8(texto), grupo);
        c->setObjectName(QStringLiteral("Check") + p + QStringLiteral("_PUBLICAR"));
        new TCheckBinding(c, DataSource, p + QStringLiteral("_PUBLICAR"));
        g->addWidget(c, 0, 0, 1, 4);
        int coluna = 0;
        // Takes columns 0 to 3, a label and a date for each end of the period, which is why the
        // check box above spans four columns.
        for (const auto &[rot, campo] : {std::pair{"de:", "_INICIO"}, {"até:", "_FIM"}}) {
            g->addWidget(new QLabel(QString::fromUtf8(rot), grupo), 1, coluna++);
            auto *d = new QDateTimeEdit(grupo);
            d->setObjectName(QStringLiteral("Edit") + p + QString::fromLatin1(campo));
            new TDateBinding(d, DataSource, p + QString::fromLatin1(campo));
            g->addWidget(d, 1, coluna++);
        }
        publicar->addWidget(grupo);
    }

    auto *rodape = new QFormLayout;
    raiz->addLayout(rodape);
    MemoObservacoes = sagaxControle<QPlainTextEdit>(this, "MemoObservacoes");
    MemoObservacoes->setMaximumHeight(70);
    rodape->addRow(QStringLiteral("Observações:"), MemoObservacoes);
    // The object name differs from the member's. The program-item hook searches the whole editor,
    // this page included, for "EditArquivo", and so cannot hit this control by mistake.
    EditArquivo = sagaxControle<QLineEdit>(this, "EditCaminhoEtere");
    EditArquivo->setReadOnly(true);
    rodape->addRow(QStringLiteral("Arquivo:"), EditArquivo);
    raiz->addStretch(1);

    // The lists come from the shared copy.
    auto *listas = GetLookup().Obter<TSagaxDM>();
    // The four Sagax lists are opened only if still closed, so a later page reuses the rows
    // already loaded.
    listas->OpenLookups();
    new TLookupComboBinding(ComboProdutora, DataSource, QStringLiteral("SAGAX_PRODUTORA_ID"), listas->cdsSagaxProdutora,
                            QStringLiteral("SAGAX_PRODUTORA_ID"), QStringLiteral("NOME"));
    new TLookupComboBinding(ComboTipo, DataSource, QStringLiteral("SAGAX_TIPO_ID"), listas->cdsSagaxTipo,
                            QStringLiteral("SAGAX_TIPO_ID"), QStringLiteral("NOME"));
    new TLookupComboBinding(ComboClasse, DataSource, QStringLiteral("SAGAX_CLASSE_ID"), listas->cdsSagaxClasse,
                            QStringLiteral("SAGAX_CLASSE_ID"), QStringLiteral("NOME"));
    // The key names differ here: RESPONSAVEL_ID of the content is matched with CODIGO of the list.
    new TLookupComboBinding(ComboResponsavel, DataSource, QStringLiteral("RESPONSAVEL_ID"), listas->cdsSagaxProdutores,
                            QStringLiteral("CODIGO"), QStringLiteral("NOMECOMPLETO"));
    new TEditBinding(EditPrograma, DataSource, QStringLiteral("PROGRAMA_MATERIAL"));
    new TEditBinding(EditPalavraChave, DataSource, QStringLiteral("PALAVRA_CHAVE"));
    new TEditBinding(EditDirecao, DataSource, QStringLiteral("DIRECAO"));
    new TDateBinding(EditEstreia, DataSource, QStringLiteral("ESTREIA"));
    new TDateBinding(EditExpiracao, DataSource, QStringLiteral("EXPIRACAO"));
    new TDateBinding(EditRemover, DataSource, QStringLiteral("REMOVER_STORAGE"));
    new TMemoBinding(MemoObservacoes, DataSource, QStringLiteral("OBSERVACOES"));

    // Both actions can throw, for instance with no service address or no content, so the clicks go
    // through ExecutarNaTela instead of calling them bare.
    connect(ButtonReproduzir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Reproduzir(); }); });
    connect(ButtonCancelarSubstituir, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { CancelarESubstituir(); }); });
    TQueryDataSet *ds = FSagaxDM->cdsConteudo;
    // Code, state and path have no binding, so every change of row, state or data must come
    // through atualizarBotoes or the page would show old values.
    for (auto sinal : {&TDataSet::dataSetChanged, &TDataSet::stateChanged, &TDataSet::scrolled})
        connect(ds, sinal, this, &TFrameSagaxConteudoMan::atualizarBotoes);
    connect(ds, &TDataSet::recordChanged, this, &TFrameSagaxConteudoMan::atualizarBotoes);
    // The dataset is still closed here, so this first call disables both buttons and empties the
    // three texts.
    atualizarBotoes();
}

void TFrameSagaxConteudoMan::SetProgramaVisivel(bool visivel)
{
    m_linhaPrograma->setVisible(visivel);
    m_rotuloPrograma->setVisible(visivel);
}

void TFrameSagaxConteudoMan::atualizarBotoes()
{
    const TQueryDataSet &ds = *FSagaxDM->cdsConteudo;
    // Active and IsEmpty come first, so no field is read without a row. A code of blanks counts as
    // none; new content has no code yet, so both buttons stay off.
    const bool temCodigo =
        ds.Active() && !ds.IsEmpty() && !ds.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed().isEmpty();
    ButtonReproduzir->setEnabled(temCodigo);
    // Replacing changes the record and is barred in a read-only editor; playing only needs the
    // code.
    ButtonCancelarSubstituir->setEnabled(temCodigo && !DataSource->SomenteLeitura());
    // Code, state and media path are Sagax's: shown, never edited.
    const auto valor = [&ds](const char *campo) {
        return ds.Active() && !ds.IsEmpty() ? ds.FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    EditCodigo->setText(valor("CODIGO"));
    LabelSituacao->setText(valor("SITUACAO"));
    EditArquivo->setText(valor("CAMINHO_ETERE"));
}

void TFrameSagaxConteudoMan::Reproduzir()
{
    FSagaxDM->ReproduzirConteudo();
}

void TFrameSagaxConteudoMan::CancelarESubstituir()
{
    if (!Confirmar(QStringLiteral("Confirma cancelamento do conteúdo atual e criação de um novo?")))
        return;
    // Throws before touching the record if there is nothing to replace; the reload below is then
    // skipped. When it succeeds, the current row is a new one and the controls must be read again.
    FSagaxDM->CancelarESubstituir();
    DataSource->ReloadAll();
    atualizarBotoes();
}

// ---- the adapter's hooks ----------------------------------------------------------------------

TFrameSagaxConteudoMan *TSagaxFactory::CriarFrameSagax(QTabWidget &pageControl) const
{
    auto *aba = new QWidget(&pageControl);
    aba->setObjectName(QStringLiteral("TabSagaxConteudo"));
    auto *layout = new QVBoxLayout(aba);
    auto *frame = new TFrameSagaxConteudoMan(aba);
    layout->addWidget(frame);
    pageControl.addTab(aba, NomeSistema());
    // Loads the content late: only when this tab is shown, the content is still closed and the
    // editor's record is open. Later visits find it active and fetch nothing. With the frame as
    // context object, Qt drops the connection when the frame is destroyed.
    QObject::connect(&pageControl, &QTabWidget::currentChanged, frame, [frame, aba, &pageControl](int index) {
        TSagaxDM *dm = frame->Sagax();
        if (pageControl.widget(index) != aba || dm->cdsConteudo->Active() || !dm->DataSetItem()
            || !dm->DataSetItem()->Active())
            return;
        ExecutarNaTela([dm] { dm->DataSetItem()->FetchDetail(*dm->cdsConteudo); });
    });
    return frame;
}

namespace {

// The page added once to an editor, bound to its record through `vincular`.
TFrameSagaxConteudoMan *sagaxPagina(const TSagaxFactory &factory, QWidget &form,
                                    void (TSagaxDM::*vincular)(TCustomDM *))
{
    // Gives null for a form of another class, an editor without tabs or data module, or one that
    // already has the page; the hooks then leave the form as it is. The last test is what makes a
    // repeated call harmless.
    auto *editor = qobject_cast<TFormBaseEditDx *>(&form);
    if (!editor || !editor->PageControl || !editor->DataModule() || form.findChild<TFrameSagaxConteudoMan *>())
        return nullptr;
    TFrameSagaxConteudoMan *frame = factory.CriarFrameSagax(*editor->PageControl);
    // Must come before the link: linking can append or fetch a row, and atualizarBotoes reads this
    // flag when the dataset signals.
    frame->DataSource->SetSomenteLeitura(editor->DataSource->SomenteLeitura());
    (frame->Sagax()->*vincular)(editor->DataModule());
    frame->DataSource->ReloadAll();
    return frame;
}

} // namespace

void TSagaxFactory::ConfigurarFormMaterialMan(QWidget &form) const
{
    TIntegracaoFactory::ConfigurarFormMaterialMan(form);
    if (!sagaxPagina(*this, form, &TSagaxDM::SetMaterial))
        return;
    // The audio code is the content's: its edit and its caption go, the rest of the audio row stays.
    QWidget *painel = form.findChild<QWidget *>(QStringLiteral("PanelAudio"));
    if (!painel)
        return;
    if (auto *codigo = painel->findChild<QLineEdit *>(QStringLiteral("EditArquivo")))
        codigo->hide();
    // Finds the caption by its exact text, so a reworded caption in the audio panel would stay
    // visible.
    for (QLabel *l : painel->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Código:"))
            l->hide();
}

void TSagaxFactory::ConfigurarFormMusicaMan(QWidget &form) const
{
    TIntegracaoFactory::ConfigurarFormMusicaMan(form);
    TFrameSagaxConteudoMan *frame = sagaxPagina(*this, form, &TSagaxDM::SetMusica);
    if (!frame)
        return;
    frame->SetProgramaVisivel(false);
    // The cast holds because sagaxPagina returns a frame only after its own qobject_cast to this
    // class succeeded.
    auto *editor = static_cast<TFormBaseEditDx *>(&form);
    // Works only while FrameAudioMan is itself a page of the tab control; nested inside a page, it
    // would have index -1 and stay visible.
    sagaxOcultarAba(editor->PageControl, form.findChild<QWidget *>(QStringLiteral("FrameAudioMan")));
}

void TSagaxFactory::ConfigurarFormItemDeProgramaArquivoMan(QWidget &form) const
{
    TIntegracaoFactory::ConfigurarFormItemDeProgramaArquivoMan(form);
    TFrameSagaxConteudoMan *frame = sagaxPagina(*this, form, &TSagaxDM::SetItemPrograma);
    if (!frame)
        return;
    frame->SetProgramaVisivel(false);
    // TSagaxDM::CancelarESubstituir accepts only materials and songs and throws for a program
    // item, so the button is not offered.
    frame->ButtonCancelarSubstituir->hide();
    auto *editor = static_cast<TFormBaseEditDx *>(&form);
    // The file and its duration are Sagax's.
    sagaxOcultar(editor->findChild<QWidget *>(QStringLiteral("EditArquivo")));
    // Takes the caption away with the edit when both form a row of a form layout.
    sagaxOcultar(editor->findChild<QLineEdit *>(QStringLiteral("EditTempo")));
    sagaxOcultarAba(editor->PageControl, editor->TabHistorico);
}

#include "moc_SagaxConteudoFrame.cpp"
