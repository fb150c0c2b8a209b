/*
 * Runs the desk where a listener is found, edited and served, with songs, promotions, polls and a
 * message collected along the way. A search or a typed name puts a row in cdsOuvintes, and
 * registroAlterado then brings the dependent widgets in line with it. Song requests wait in
 * m_pedidos and ticked promotions in their dataset until the form is handed to
 * RegistrarAtendimento. LimparAtendimento drops what is pending and returns to the search. The
 * cursor and edit state of cdsOuvintes are shared by nearly all steps, so code that walks or
 * reopens it must put the served row back.
 */
#include "AtendimentoForm.h"

#include "EnqueteData.h"
#include "EnqueteForms.h"
#include "GeografiaData.h"
#include "MensagemOuvinte.h"
#include "OuvinteData.h"
#include "OuvinteMan.h"
#include "OuvintesModulos.h"
#include "PedidoMusicalData.h"
#include "PromocaoData.h"

#include "core/Analytics.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/NevraLib.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "core/StringUtils.h"
#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using F = TFieldType;

// Shared by the TrackEvent calls below, so that requested songs, rejected songs and registrations
// are counted under one category.
const QString categoriaAtendimento = QStringLiteral("Ouvintes");

// Gives the key as a plain string, with null and unassigned both turned into an empty string, so
// callers need a single isEmpty test. The trim lets a key padded with blanks compare equal to the
// bare one.
QString chaveAtendimento(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString().trimmed();
}

} // namespace

// Declares the fields and parameters of two small queries kept apart from the listener's own
// dataset. The reading methods look up POUVINTE, PMUSICA and the result fields by these names, so
// a rename has to be made in both places.
TDmAtendimento::TDmAtendimento(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmAtendimento"));
    cdsEnqueteOuvinte = &AddDataSet(QStringLiteral("cdsEnqueteOuvinte"), QStringLiteral("dspEnqueteOuvinte"));
    NovoCampo(*cdsEnqueteOuvinte, "PESQUISAID", F::ftFixedChar, 38, "Enquete");
    cdsEnqueteOuvinte->Params().CreateParam(F::ftFixedChar, QStringLiteral("POUVINTE"));
    cdsEnqueteOuvinte->Params().CreateParam(F::ftFixedChar, QStringLiteral("PEMPRESA"));
    cdsProgramadaHoje = &AddDataSet(QStringLiteral("cdsProgramadaHoje"), QStringLiteral("dspProgramadaHoje"));
    NovoCampo(*cdsProgramadaHoje, "HORA", F::ftSmallint, 0, "Hora");
    cdsProgramadaHoje->Params().CreateParam(F::ftFixedChar, QStringLiteral("PMUSICA"));
    cdsProgramadaHoje->Params().CreateParam(F::ftFixedChar, QStringLiteral("PEMPRESA"));
}

// Closes the dataset before setting the parameter, so that Open runs the query for this listener,
// and closes it again before returning. The caller gets a plain list and can show dialogs while
// looping over it, with no cursor left open.
QStringList TDmAtendimento::EnquetesPendentes(const QString &ouvinteId)
{
    TQueryDataSet &e = *cdsEnqueteOuvinte;
    e.Close();
    e.Params().ParamByName(QStringLiteral("POUVINTE")).SetValue(TVariant(ouvinteId));
    e.Open();
    QStringList ids;
    for (e.First(); !e.Eof(); e.Next())
        ids.append(CampoDe(e, "PESQUISAID").AsString().trimmed());
    e.Close();
    return ids;
}

// Returns one hour per row, in the order the query delivers them and with repeats kept; an empty
// list means the query found no row for the song.
QList<int> TDmAtendimento::HorasProgramadaHoje(const QString &musicaId)
{
    // A precondition on the caller, checked only in builds where Q_ASSERT is active.
    Q_ASSERT(!musicaId.isEmpty());
    TQueryDataSet &p = *cdsProgramadaHoje;
    p.Close();
    p.Params().ParamByName(QStringLiteral("PMUSICA")).SetValue(TVariant(musicaId));
    p.Open();
    QList<int> horas;
    for (p.First(); !p.Eof(); p.Next())
        horas.append(CampoDe(p, "HORA").AsInteger());
    p.Close();
    return horas;
}

// The order of the blocks matters: the data modules come first because the lookup combos and
// bindings take their datasets and fields, the widgets come before the signals that use them, and
// the search fields and settings are loaded last.
TFormAtendimento::TFormAtendimento(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("TFormAtendimento"));
    setWindowTitle(QStringLiteral("Atendimento"));

    // 1. The desk's own data modules and the shared ones of the lookup registry.
    FOuvintes = new TDmOuvinte(this);
    FParticipacao = new TDmParticipacao(this);
    FPromocoesAtivas = new TDmPromocaoAtiva(this);
    FPedidoMusical = new TDmPedidoMusical(this);
    m_leituras = new TDmAtendimento(this);
    // These two are fetched, not created here, and later code tests both pointers for null before
    // use: without them the ban check and the polls are simply skipped.
    FBanidos = GetLookup().Obter<TBanidoDM>();
    FEnquete = GetLookup().Obter<TDmEnquete>();
    // One source feeds the bound listener editors, so moving the cursor of cdsOuvintes changes
    // what they show.
    m_fonte = new TDataSource(this);
    m_fonte->SetDataSet(FOuvintes->cdsOuvintes);

    auto *raiz = new QVBoxLayout(this);

    // The search.
    auto *pesquisa = new QHBoxLayout;
    ComboCampoPesquisa = new QComboBox(this);
    ComboCampoPesquisa->setObjectName(QStringLiteral("ComboCampoPesquisa"));
    EditPesquisar = new QLineEdit(this);
    EditPesquisar->setObjectName(QStringLiteral("EditPesquisar"));
    EditPesquisar->installEventFilter(this);
    auto *lblCampo = new QLabel(QStringLiteral("Pesquisar em"), this);
    lblCampo->setBuddy(ComboCampoPesquisa);
    auto *lblPor = new QLabel(QStringLiteral("por"), this);
    lblPor->setBuddy(EditPesquisar);
    pesquisa->addWidget(lblCampo);
    pesquisa->addWidget(ComboCampoPesquisa);
    pesquisa->addWidget(lblPor);
    pesquisa->addWidget(EditPesquisar, 1);
    LabelTempoAtendimento = new QLabel(QStringLiteral("00:00"), this);
    LabelTempoAtendimento->setObjectName(QStringLiteral("LabelTempoAtendimento"));
    QFont relogio = LabelTempoAtendimento->font();
    relogio.setPointSize(relogio.pointSize() + 6);
    relogio.setBold(true);
    LabelTempoAtendimento->setFont(relogio);
    pesquisa->addWidget(LabelTempoAtendimento);
    raiz->addLayout(pesquisa);

    auto *corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // The listener.
    PainelOuvinte = new QGroupBox(QStringLiteral("Ouvinte"), this);
    PainelOuvinte->setObjectName(QStringLiteral("PainelOuvinte"));
    auto *form = new QFormLayout(PainelOuvinte);
    corpo->addWidget(PainelOuvinte, 3);
    // A width of 0 means no limit. The object name is set on each editor so that it can be found
    // by name from outside.
    const auto texto = [this](const char *nome, int largura = 0) {
        auto *e = new QLineEdit(PainelOuvinte);
        e->setObjectName(QString::fromLatin1(nome));
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    // The layout is created without a parent and passes to the form layout when the row is added.
    // The final stretch keeps the widgets together on the left instead of spreading them over the
    // row.
    const auto lado = [](std::initializer_list<QWidget *> ws) {
        auto *l = new QHBoxLayout;
        for (QWidget *w : ws)
            l->addWidget(w);
        l->addStretch();
        return l;
    };
    // The buddy receives the focus when the mnemonic in the caption is pressed. It is passed apart
    // from the layout because a row may hold several widgets while only one of them belongs to the
    // label.
    const auto linha = [this, form](const char *caption, QWidget *buddy, QLayout *l = nullptr) {
        auto *label = new QLabel(QString::fromUtf8(caption), PainelOuvinte);
        label->setBuddy(buddy);
        if (l)
            form->addRow(label, l);
        else
            form->addRow(label, buddy);
    };
    ComboNome = new QComboBox(this);
    ComboNome->setObjectName(QStringLiteral("ComboNome"));
    ComboNome->setEditable(true);
    // Typed text must not become an item: NomeDigitado uses the items to tell a listener already
    // found from a new name, and an inserted item would carry no CODIGO in its data.
    ComboNome->setInsertPolicy(QComboBox::NoInsert);
    ComboNome->setMinimumWidth(260);
    // In an editable combo the inner line edit receives the keys and the loss of focus, so the
    // filter is installed there and not on the combo.
    ComboNome->lineEdit()->installEventFilter(this);
    auto *buttonAbre = new QToolButton(PainelOuvinte);
    buttonAbre->setObjectName(QStringLiteral("ButtonAbreOuvinte"));
    cbBanido = new QCheckBox(QStringLiteral("Ban&ido"), PainelOuvinte);
    cbBanido->setObjectName(QStringLiteral("cbBanido"));
    cbBanido->setToolTip(QStringLiteral("Não será sorteado"));
    lblSituacaoSorteio = new QLabel(QStringLiteral("Bloqueado"), PainelOuvinte);
    lblSituacaoSorteio->setObjectName(QStringLiteral("lblSituacaoSorteio"));
    lblSituacaoSorteio->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblSituacaoSorteio->setVisible(false);
    auto *lblNome = new QLabel(QStringLiteral("N&ome:"), this);
    lblNome->setBuddy(ComboNome);
    form->addRow(lblNome, lado({ComboNome, buttonAbre, cbBanido, lblSituacaoSorteio}));
    EditTelefone = texto("EditTelefone", 150);
    EditCelular = texto("EditCelular", 150);
    linha("Telefone:", EditTelefone,
          lado({EditTelefone, new QLabel(QStringLiteral("Celular"), PainelOuvinte), EditCelular}));
    EditRG = texto("EditRG", 150);
    CheckPassaporte = new QCheckBox(QStringLiteral("Poss&ui Passaporte"), PainelOuvinte);
    CheckPassaporte->setObjectName(QStringLiteral("CheckPassaporte"));
    linha("RG:", EditRG, lado({EditRG, CheckPassaporte}));
    ComboSexo = new QComboBox(PainelOuvinte);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    linha("Sexo:", ComboSexo);
    EditNascimento = new TEditData(PainelOuvinte);
    EditNascimento->setObjectName(QStringLiteral("EditNascimento"));
    LabelSigno = new QLabel(PainelOuvinte);
    LabelSigno->setObjectName(QStringLiteral("LabelSigno"));
    linha("Nascimento:", EditNascimento, lado({EditNascimento, LabelSigno}));
    EditEndereco = texto("EditEndereco");
    linha("&Endereço:", EditEndereco);
    ComboCidade = new TLookupComboBox(PainelOuvinte);
    ComboCidade->setObjectName(QStringLiteral("ComboCidade"));
    TConfiguradorLookupComboBox::Executar(*ComboCidade, *GetLookup().Obter<TCidadeDM>()->cds, {ocComboListaFixa});
    ComboCidade->SetDisplayEmpty(QString());
    ComboCidade->setMinimumWidth(200);
    linha("Cidade:", ComboCidade);
    EditPraca = texto("EditPraca", 200);
    EditPraca->setReadOnly(true);
    linha("Praça:", EditPraca);
    ComboBairro = new TLookupComboBox(PainelOuvinte);
    ComboBairro->setObjectName(QStringLiteral("ComboBairro"));
    ComboBairro->setMinimumWidth(180);
    ButtonBairros = new QToolButton(PainelOuvinte);
    ButtonBairros->setObjectName(QStringLiteral("ButtonBairros"));
    linha("&Bairro:", ComboBairro, lado({ComboBairro, ButtonBairros}));
    EditCEP = texto("EditCEP", 100);
    linha("CEP:", EditCEP);
    EditEmail = texto("EditEmail");
    linha("E-mail:", EditEmail);
    MemoObservacoes = new QPlainTextEdit(PainelOuvinte);
    MemoObservacoes->setObjectName(QStringLiteral("MemoObservacoes"));
    MemoObservacoes->setMaximumHeight(60);
    linha("Observações:", MemoObservacoes);
    EditUltimaPremiacao = texto("EditUltimaPremiacao", 140);
    EditUltimaParticipacao = texto("EditUltimaParticipacao", 140);
    EditParticipacoes = texto("EditParticipacoes", 60);
    for (QLineEdit *e : {EditUltimaPremiacao, EditUltimaParticipacao, EditParticipacoes})
        e->setReadOnly(true);
    linha(
        "Último Prêmio:", EditUltimaPremiacao,
        lado({EditUltimaPremiacao, new QLabel(QStringLiteral("Última Participação:"), PainelOuvinte),
              EditUltimaParticipacao, new QLabel(QStringLiteral("Participações:"), PainelOuvinte), EditParticipacoes}));

    // Promotions, songs, polls and the message.
    auto *lado2 = new QVBoxLayout;
    corpo->addLayout(lado2, 2);
    auto *grupoPromocoes = new QGroupBox(QStringLiteral("Promoções"), this);
    auto *lp = new QVBoxLayout(grupoPromocoes);
    ListaPromocoes = new QListWidget(grupoPromocoes);
    ListaPromocoes->setObjectName(QStringLiteral("ListaPromocoes"));
    ListaPromocoes->installEventFilter(this);
    lp->addWidget(ListaPromocoes);
    lado2->addWidget(grupoPromocoes);

    auto *grupoPedidos = new QGroupBox(QStringLiteral("Músicas"), this);
    auto *lm = new QVBoxLayout(grupoPedidos);
    tvPedido = new QTreeWidget(grupoPedidos);
    tvPedido->setObjectName(QStringLiteral("tvPedido"));
    tvPedido->setHeaderLabels({QString(), QStringLiteral("Música"), QStringLiteral("Código")});
    // Column 2 holds the song id that mostrarPedidos writes into each row, kept out of the
    // operator's sight.
    tvPedido->setColumnHidden(2, true);
    tvPedido->setRootIsDecorated(false);
    tvPedido->header()->setStretchLastSection(false);
    tvPedido->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lm->addWidget(tvPedido);
    auto *botoes = new QHBoxLayout;
    ButtonPedir = new QPushButton(QStringLiteral("&Pedir"), grupoPedidos);
    ButtonPedir->setObjectName(QStringLiteral("ButtonPedir"));
    ButtonRejeitar = new QPushButton(QStringLiteral("&Rejeitar"), grupoPedidos);
    ButtonRejeitar->setObjectName(QStringLiteral("ButtonRejeitar"));
    botoes->addWidget(ButtonPedir);
    botoes->addWidget(ButtonRejeitar);
    botoes->addStretch();
    lm->addLayout(botoes);
    lado2->addWidget(grupoPedidos);

    auto *grupoEnquetes = new QGroupBox(QStringLiteral("Enquetes"), this);
    auto *le = new QVBoxLayout(grupoEnquetes);
    ListaEnquetes = new QListWidget(grupoEnquetes);
    ListaEnquetes->setObjectName(QStringLiteral("ListaEnquetes"));
    ListaEnquetes->setMaximumHeight(80);
    le->addWidget(ListaEnquetes);
    lado2->addWidget(grupoEnquetes);

    auto *grupoMensagem = new QGroupBox(QStringLiteral("Me&nsagem"), this);
    grupoMensagem->setObjectName(QStringLiteral("GrupoMensagem"));
    auto *lmsg = new QVBoxLayout(grupoMensagem);
    memMensagem = new QPlainTextEdit(grupoMensagem);
    memMensagem->setObjectName(QStringLiteral("memMensagem"));
    memMensagem->setMaximumHeight(80);
    memMensagem->installEventFilter(this);
    lmsg->addWidget(memMensagem);
    lado2->addWidget(grupoMensagem);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    ButtonRegistrarAtendimento = new QPushButton(QStringLiteral("Registrar Atendimento"), this);
    ButtonRegistrarAtendimento->setObjectName(QStringLiteral("ButtonRegistrarAtendimento"));
    // This is just the starting value: eventFilter turns it off while EditPesquisar has the focus
    // and on again when it leaves.
    ButtonRegistrarAtendimento->setDefault(true);
    rodape->addWidget(ButtonRegistrarAtendimento);
    raiz->addLayout(rodape);

    // Actions.
    const auto acao = [this](const char *nome, const char *caption, const char *atalho, const char *dica) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(nome));
        if (atalho)
            a->setShortcut(QKeySequence(QString::fromLatin1(atalho)));
        if (dica)
            a->setToolTip(QString::fromUtf8(dica));
        // Limits F2, F5 and F6 to this form and its child widgets, so the same keys stay free in
        // other windows.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut works only for an action that belongs to a widget. The push buttons do not
        // hold their actions, so without this call F5 and F6 would do nothing.
        addAction(a);
        return a;
    };
    ActionAbreOuvinte = acao("ActionAbreOuvinte", "...", "F2", "Abre o cadastro do ouvinte selecionado");
    ActionPedidoMusical = acao("ActionPedidoMusical", "&Pedir", "F5", "Música que o ouvinte GOSTA");
    ActionMusicaRejeitada = acao("ActionMusicaRejeitada", "&Rejeitar", "F6", "Música que o ouvinte NÃO gosta");
    ActionBairros = acao("ActionBairros", "...", nullptr, nullptr);
    buttonAbre->setDefaultAction(ActionAbreOuvinte);
    ButtonBairros->setDefaultAction(ActionBairros);
    // The actions have no icon: their "..." is what the buttons show (a derived icon text
    // would drop it).
    for (QAction *a : {ActionAbreOuvinte, ActionBairros})
        a->setIconText(QStringLiteral("..."));
    buttonAbre->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ButtonBairros->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A QPushButton has no default action, unlike the tool buttons above, so the tool tip is
    // copied by hand and the click is connected to trigger() further down.
    ButtonPedir->setToolTip(ActionPedidoMusical->toolTip());
    ButtonRejeitar->setToolTip(ActionMusicaRejeitada->toolTip());

    // Bindings of the listener fields.
    const auto ligar = [this](QLineEdit *e, const char *campo) {
        new TEditBinding(e, m_fonte, QString::fromLatin1(campo));
    };
    ligar(EditTelefone, "TELEFONE");
    ligar(EditCelular, "CELULAR");
    ligar(EditRG, "RG");
    ligar(EditEndereco, "ENDERECO");
    ligar(EditCEP, "CEP");
    ligar(EditEmail, "EMAIL");
    new TCheckBinding(CheckPassaporte, m_fonte, QStringLiteral("PASSAPORTE"));
    new TImageComboBinding(ComboSexo, m_fonte, QStringLiteral("SEXO"),
                           {{QStringLiteral("F"), QStringLiteral("Feminino"), {}},
                            {QStringLiteral("M"), QStringLiteral("Masculino"), {}}});
    new TDateBinding(EditNascimento, m_fonte, QStringLiteral("DATANASCIMENTO"));
    new TMemoBinding(MemoObservacoes, m_fonte, QStringLiteral("OBSERVACOES"));
    // The list comes from the form's own cdsBairros, which cidadeAlterada closes and reopens for
    // the chosen city, while the value is bound straight to the BAIRRO field of the listener.
    TConfiguradorLookupComboBox::Executar(*ComboBairro, *FOuvintes->cdsBairros, {ocComboListaFixa});
    ComboBairro->SetDataBinding(&CampoDe(*FOuvintes->cdsOuvintes, "BAIRRO"));
    // Letters and digits in the RG (the phones and the CEP keep their fields' masks).
    const auto filtrar = [](QLineEdit *e, QString (*regra)(const QString &)) {
        // textEdited is raised by the user's typing and not by setText, so writing the filtered
        // text back does not call this handler again. The text is replaced only when it differs,
        // because setText moves the cursor to the end.
        QObject::connect(e, &QLineEdit::textEdited, e, [e, regra](const QString &t) {
            const QString limpo = regra(t);
            if (limpo != t)
                e->setText(limpo);
        });
    };
    filtrar(EditRG, &TStringUtils::SomenteAZ09);
    // Applied on leaving the field and not at each key, so the text does not change under the
    // operator's hands. Text that is already formatted, or that is read-only, is left alone.
    connect(EditEndereco, &QLineEdit::editingFinished, this, [this] {
        const QString t = TStringUtils::FirstUpper(EditEndereco->text());
        if (t != EditEndereco->text() && !EditEndereco->isReadOnly())
            EditEndereco->setText(t);
    });

    // The program's dialogs; tests put their own in place.
    SelecionarMusica = [](TTipoPesquisa tipo, QString &codigo, QString &descricao) {
        TFormPesquisaMusica *p = TFormPesquisaMusica::Instancia();
        // On a cancelled choice codigo and descricao stay untouched, and the caller must look at
        // the result before using them.
        if (!p->Selecionar(tipo))
            return false;
        // The picker is a shared instance, so its fields are copied out at once, before another
        // use of it can change them.
        codigo = p->Codigo;
        descricao = p->Interprete + QStringLiteral(" / ") + p->Nome;
        return true;
    };
    // The result tells a cancelled question from an empty answer: both leave resposta empty, but
    // only a confirmed one returns true.
    PerguntarInformacao = [this](const QString &nome, const QString &pergunta, QString &resposta) {
        bool ok = false;
        resposta = QInputDialog::getText(this, nome, pergunta, QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    Avisar = [](const QString &t) { MostrarAlerta(t); };
    Informar = [](const QString &t) { MostrarInformacao(t); };

    // The timer only repaints the label. The time itself comes from m_cronometro, so a late tick
    // delays the display and not the count.
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { LabelTempoAtendimento->setText(m_cronometro.Texto()); });

    // Signals.
    connect(EditPesquisar, &QLineEdit::textEdited, this, [this](const QString &t) {
        // The first character typed starts the clock; further ones change nothing, since
        // IniciarCronometro returns while it is running. Text set or cleared by code does not
        // raise textEdited.
        if (!t.isEmpty())
            IniciarCronometro();
    });
    connect(EditPesquisar, &QLineEdit::returnPressed, this, [this] {
        if (!EditPesquisar->text().trimmed().isEmpty())
            ExecutarNaTela([this] { PesquisarOuvintes(EditPesquisar->text()); });
    });
    // Raised by the operator's choice, not by setCurrentIndex. Locate moves the cursor of
    // cdsOuvintes by the code in the item's data, and the change of row then refreshes the screen
    // through registroAlterado.
    connect(ComboNome, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (m_mostrandoNomes || i < 0)
            return;
        ExecutarNaTela([this, i] {
            FOuvintes->cdsOuvintes->Locate(QStringLiteral("CODIGO"), TVariant(ComboNome->itemData(i).toString()));
        });
    });
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this,
            [this] { ExecutarNaTela([this] { cidadeAlterada(); }); });
    connect(EditNascimento, &TEditData::dataAlterada, this, [this] { nascimentoAlterado(); });
    // The row is worked out before AlternarSelecaoPromocao does anything, because that call
    // rebuilds the list and destroys the clicked item.
    connect(ListaPromocoes, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        ExecutarNaTela([this, item] { AlternarSelecaoPromocao(ListaPromocoes->row(item)); });
    });
    connect(ActionAbreOuvinte, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirOuvinte(); }); });
    connect(ActionPedidoMusical, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AdicionarPedido(QStringLiteral("P")); }); });
    connect(ActionMusicaRejeitada, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AdicionarPedido(QStringLiteral("R")); }); });
    connect(ButtonPedir, &QPushButton::clicked, ActionPedidoMusical, &QAction::trigger);
    connect(ButtonRejeitar, &QPushButton::clicked, ActionMusicaRejeitada, &QAction::trigger);
    connect(ActionBairros, &QAction::triggered, this, [this] { ExecutarNaTela([this] { AbrirBairros(); }); });
    connect(ButtonRegistrarAtendimento, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ButtonRegistrarAtendimentoClick(); }); });
    // Row changes run the full refresh, a change of state only the test for F2. One operation may
    // raise several of these signals and some methods also call registroAlterado directly, so that
    // method must give the same result when repeated.
    TQueryDataSet *o = FOuvintes->cdsOuvintes;
    connect(o, &TDataSet::scrolled, this, [this] { registroAlterado(); });
    connect(o, &TDataSet::dataSetChanged, this, [this] { registroAlterado(); });
    connect(o, &TDataSet::stateChanged, this, [this] {
        ActionAbreOuvinte->setEnabled(FOuvintes->cdsOuvintes->Active() && !FOuvintes->cdsOuvintes->IsEmpty());
    });

    // 3. The search fields; 4. the settings.
    CarregarCamposPesquisa();
    // This setting and the next one are read here, while the form is built, and are not read again
    // when it is shown another time.
    FPermitirAtendimentoSemMusicaOuPromocao =
        GetParamManager().GetParamValue(QStringLiteral("ATEND_PROMO_MUSICA")).toBool();
    grupoMensagem->setVisible(GetParamManager().GetParamValue(QStringLiteral("OuvintesExibirCaixaMensagem")).toBool());

    if (FEnquete && !FEnquete->cdsEnquete->Active())
        FEnquete->cdsEnquete->Open();
    mostrarEnquetes();
    // The form starts in search mode, with the listener's fields disabled until a search has run.
    MostrarPainelOuvinte(false);
    ActionAbreOuvinte->setEnabled(false);
    resize(980, 620);
}

TFormAtendimento::~TFormAtendimento()
{
    m_cronometro.Parar();
}

void TFormAtendimento::CarregarCamposPesquisa()
{
    // "[ Todos ]" first, then the labels in alphabetical order, each carrying its field.
    QList<std::pair<QString, QString>> campos;
    for (const QString &c : CamposPesquisaOuvinte())
        campos.append({FOuvintes->cdsOuvintes->FieldByName(c).DisplayLabel(), c});
    // The comparison follows the locale, so a label that begins with an accented letter sorts
    // beside its plain letter; by character code it would fall after "Z".
    std::sort(campos.begin(), campos.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    ComboCampoPesquisa->clear();
    // The empty data of this entry reaches the search as an empty field name, while the other
    // entries carry the name of one field.
    ComboCampoPesquisa->addItem(QStringLiteral("[ Todos ]"), QString());
    for (const auto &[rotulo, campo] : campos)
        ComboCampoPesquisa->addItem(rotulo, campo);
    ComboCampoPesquisa->setCurrentIndex(0);
}

// Each showing starts a new service: whatever the last one left pending is dropped after the base
// class has done its own work.
void TFormAtendimento::FormShow()
{
    TFormBase::FormShow();
    ExecutarNaTela([this] { LimparAtendimento(); });
}

void TFormAtendimento::FormClose(bool &liberar)
{
    PararCronometro();
    TFormBase::FormClose(liberar);
}

void TFormAtendimento::keyPressEvent(QKeyEvent *event)
{
    // Escape ends the service and goes back to the search. The key is accepted and not passed on
    // to TFormBase, so it has no second effect there.
    if (event->key() == Qt::Key_Escape) {
        ExecutarNaTela([this] { LimparAtendimento(); });
        event->accept();
        return;
    }
    TFormBase::keyPressEvent(event);
}

// Catches the keys and focus changes of four editors. Returning true consumes the key, so the
// widget does not act on it as well; focus events are only observed and still go on to the widget.
bool TFormAtendimento::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditPesquisar && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        // Enter in the search box searches; it does not register.
        ButtonRegistrarAtendimento->setDefault(event->type() == QEvent::FocusOut);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // With no current row currentRow() is -1, which AlternarSelecaoPromocao rejects.
        if (watched == ListaPromocoes
            && (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ExecutarNaTela([this] { AlternarSelecaoPromocao(ListaPromocoes->currentRow()); });
            return true;
        }
        // Only Ctrl with Enter sends the message; Enter alone still breaks the line in the memo.
        if (watched == memMensagem && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & Qt::ControlModifier)) {
            ExecutarNaTela([this] { RegistrarMensagemAgora(); });
            return true;
        }
        // The filter is already installed on EditPesquisar before ComboNome is created, hence the
        // null test. The text is copied because NomeDigitado can change the combo while it runs.
        if (ComboNome && watched == ComboNome->lineEdit()
            && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            const QString t = ComboNome->currentText();
            ExecutarNaTela([this, t] { NomeDigitado(t); });
            return true;
        }
    }
    // NomeDigitado may open a modal dialog, which should not happen in the middle of a focus
    // change, so it runs from the event loop right after. The text is taken now, as the combo may
    // have changed by then, and the call is dropped if the form is destroyed first.
    if (ComboNome && watched == ComboNome->lineEdit() && event->type() == QEvent::FocusOut) {
        const QString t = ComboNome->currentText();
        QTimer::singleShot(0, this, [this, t] { ExecutarNaTela([this, t] { NomeDigitado(t); }); });
    }
    return TFormBase::eventFilter(watched, event);
}

// Switches between two exclusive modes: either the search can be used or the listener's fields
// can. ComboNome is set on its own because EditarOuvinte disables it directly, and enabling the
// panel around it would not undo that. The message box lies outside the panel and needs its own
// line as well.
void TFormAtendimento::MostrarPainelOuvinte(bool ouvinte)
{
    EditPesquisar->setEnabled(!ouvinte);
    ComboCampoPesquisa->setEnabled(!ouvinte);
    ComboNome->setEnabled(ouvinte);
    PainelOuvinte->setEnabled(ouvinte);
    memMensagem->setEnabled(ouvinte);
    ComboCidade->setEnabled(ouvinte);
}

// The global function of the same name receives the dataset, field and text first, and only then
// is the dataset opened here. If it throws, the form is still in search mode, since the panel is
// switched afterwards.
void TFormAtendimento::PesquisarOuvintes(const QString &texto)
{
    const QString campo = ComboCampoPesquisa->currentData().toString();
    ::PesquisarOuvintes(*FOuvintes->cdsOuvintes, campo, texto, EditPesquisar);
    ExecutarComCursorEspera([this] {
        MostrarPainelOuvinte(true);
        TQueryDataSet &o = *FOuvintes->cdsOuvintes;
        o.Open();
        o.First();
        mostrarNomes();
        // With nothing found the name box is left empty and gets the focus below, so the operator
        // can type a name and NomeDigitado takes over from there.
        if (o.IsEmpty())
            ComboNome->setEditText(QString());
        registroAlterado();
        // Several listeners need a choice, so the list drops down by itself; a single one is
        // already shown. The popup waits for the event loop, after the focus has moved to the
        // combo, and is skipped if the combo is hidden by then.
        if (o.RecordCount() > 1)
            QTimer::singleShot(0, ComboNome, [c = ComboNome] {
                if (c->isVisible())
                    c->showPopup();
            });
        ComboNome->setFocus();
    });
}

// Rebuilds the combo from the rows now in cdsOuvintes; a closed dataset gives an empty list.
void TFormAtendimento::mostrarNomes()
{
    // The listeners found by name, whatever the letter case.
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    QList<std::pair<QString, QString>> nomes;
    if (o.Active()) {
        // Reading the names moves the cursor that the bound fields follow, so the current row is
        // marked first and restored after the walk.
        const TBookmark marca = o.GetBookmark();
        for (o.First(); !o.Eof(); o.Next())
            nomes.append({CampoDe(o, "NOME").AsString(), CampoDe(o, "CODIGO").AsString()});
        if (o.BookmarkValid(marca))
            o.GotoBookmark(marca);
    }
    std::sort(nomes.begin(), nomes.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // While this is set, registroAlterado leaves the combo's index alone and the activated handler
    // ignores choices, so filling the list is not taken for picking a listener.
    m_mostrandoNomes = true;
    ComboNome->clear();
    // The code travels in the item's data, which keeps two listeners with the same name apart.
    for (const auto &[nome, codigo] : nomes)
        ComboNome->addItem(nome, codigo);
    m_mostrandoNomes = false;
}

// The one place that brings the screen in line with the current row of cdsOuvintes. It also has to
// work with no row at all: the name and city are then skipped, and the methods at the end clear
// their own widgets.
void TFormAtendimento::registroAlterado()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    const bool tem = o.Active() && !o.IsEmpty();
    ActionAbreOuvinte->setEnabled(tem);
    if (tem && !m_mostrandoNomes) {
        // A row just added by IncluirOuvinte is not in the combo yet: findData gives -1 and the
        // typed name stays as it is.
        const int i = ComboNome->findData(CampoDe(o, "CODIGO").AsString());
        if (i >= 0 && ComboNome->currentIndex() != i) {
            m_mostrandoNomes = true;
            ComboNome->setCurrentIndex(i);
            m_mostrandoNomes = false;
        }
        // The combo is written only when the city differs from the one it shows. cidadeAlterada
        // follows in both cases and returns at once if that city's lists are already open.
        const QString cidade = CampoDe(o, "CODCIDADE").AsString();
        if (!cidade.isEmpty() && cidade != chaveAtendimento(ComboCidade))
            ComboCidade->SetValor(TVariant(cidade));
        cidadeAlterada();
    }
    mostrarSomenteLeitura();
    ExibirBloqueio();
    VerificarBanimento();
    nascimentoAlterado();
}

// Fills the three fields that have no binding: the dates need a format of their own and must be
// blank when there is no row.
void TFormAtendimento::mostrarSomenteLeitura()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    if (!o.Active() || o.IsEmpty()) {
        EditUltimaPremiacao->clear();
        EditUltimaParticipacao->clear();
        EditParticipacoes->clear();
        return;
    }
    const auto data = [&o](const char *campo) {
        const TField &f = CampoDe(o, campo);
        // A null date shows as nothing instead of a formatted zero date. The hours run to 23, so
        // two in the afternoon reads 14:00.
        return f.IsNull() ? QString() : f.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    };
    EditUltimaPremiacao->setText(data("ULTIMAPREMIACAO"));
    EditUltimaParticipacao->setText(data("ULTIMA_PARTICIPACAO"));
    EditParticipacoes->setText(CampoDe(o, "PARTICIPACOES").AsString());
}

// Without a row, or without an expiry date, the warning is hidden.
void TFormAtendimento::ExibirBloqueio()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    bool bloqueado = false;
    // Only the day counts, and it must lie after today: a block that expires tomorrow is shown,
    // one that expires today is not. Hoje() returns a function, which the second pair of
    // parentheses calls.
    if (o.Active() && !o.IsEmpty() && !CampoDe(o, "VENCIMENTOSORTEIO").IsNull())
        bloqueado = CampoDe(o, "VENCIMENTOSORTEIO").AsDateTime().date() > TDmOuvinte::Hoje()();
    lblSituacaoSorteio->setVisible(bloqueado);
}

// A ban belongs to phone numbers and not to the listener: one banned number out of the two is
// enough to tick the box, and with no row it is unticked.
void TFormAtendimento::VerificarBanimento()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    bool banido = false;
    if (FBanidos && o.Active() && !o.IsEmpty()) {
        FBanidos->OpenLookups();
        // The banned list is searched for the numbers as stored.
        for (const char *campo : {"TELEFONE", "CELULAR"}) {
            const QString numero = CampoDe(o, campo).AsString();
            // An empty number is skipped before the search, so a listener without a phone cannot
            // match a blank entry.
            if (!numero.isEmpty() && FBanidos->cds->Locate(QStringLiteral("TELEFONE"), TVariant(numero))) {
                banido = true;
                break;
            }
        }
    }
    cbBanido->setChecked(banido);
}

// Reopens what depends on the city: the neighbourhood list and the name of the praça. An empty
// city leaves both datasets closed and the praça blank.
void TFormAtendimento::cidadeAlterada()
{
    const QString cidade = chaveAtendimento(ComboCidade);
    ActionBairros->setEnabled(true);
    // registroAlterado comes through here at each refresh, so the city already loaded is
    // remembered and its queries are not run again.
    if (cidade == FCidadeAberta)
        return;
    FOuvintes->cdsBairros->Close();
    TQueryDataSet &p = *FOuvintes->cdsPraca;
    p.Close();
    EditPraca->clear();
    if (!cidade.isEmpty()) {
        FOuvintes->AbrirBairrosPorCidade(cidade);
        p.Params().ParamByName(QStringLiteral("PCODCID")).SetValue(TVariant(cidade));
        p.Open();
        EditPraca->setText(p.IsEmpty() ? QString() : CampoDe(p, "PRACA_NOME").AsString());
    }
    // Stored last: if one of the queries throws, the new city does not count as loaded and the
    // next call tries again.
    FCidadeAberta = cidade;
}

// Shows age and sign from the date in the editor, not from the field, so the label follows the
// typing before the row is posted.
void TFormAtendimento::nascimentoAlterado()
{
    const QDate data = EditNascimento->Data();
    // A date at or before DataNula stands for no birth date, and an age must not be computed from
    // it.
    if (!data.isValid() || data <= TDateBinding::DataNula().date()) {
        LabelSigno->clear();
        return;
    }
    LabelSigno->setText(
        QStringLiteral("%1 anos, %2").arg(CalcularIdade(data, TDmOuvinte::Hoje()())).arg(SignoDoZodiaco(data)));
}

// Inserting counts as editing, so callers do not call Edit on a row that is still being added.
bool TFormAtendimento::emEdicao() const
{
    const TDataSetState s = FOuvintes->cdsOuvintes->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

// Decides what a typed name means. A name in the list or that of the current row needs nothing;
// any other is looked up by TFormPesNomeOuvinte, and then an existing listener is loaded or a new
// one begun. Enter and the loss of focus both lead here, so the same text may arrive twice; once
// EditarOuvinte has disabled the combo, the test on isEnabled stops it.
void TFormAtendimento::NomeDigitado(const QString &texto)
{
    const QString nome = texto.trimmed();
    if (nome.isEmpty() || !ComboNome->isEnabled())
        return;
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    // A listener of the list (or the one being served) is no typed name.
    if (ComboNome->findText(nome, Qt::MatchFixedString) >= 0)
        return;
    if (o.Active() && !o.IsEmpty() && CampoDe(o, "NOME").AsString().compare(nome, Qt::CaseInsensitive) == 0)
        return;
    // Another listener is about to be served, so unsent changes to the present rows are dropped
    // first.
    if (o.Active())
        o.CancelUpdates();
    // An empty code covers two outcomes: no listener has this name, or the dialog was left without
    // confirming one. Both go on to a new record.
    const QString codigo = TFormPesNomeOuvinte::Executar(nome);
    if (!codigo.isEmpty())
        EditarOuvinte(codigo);
    else
        IncluirOuvinte(nome);
}

// Starts a record from the typed name and keeps the address and phone already on the screen. The
// row exists only in the local dataset until GravarOuvinte applies it.
void TFormAtendimento::IncluirOuvinte(const QString &nome)
{
    PostarEdicoesPendentes(this);
    // Pending edits are written and the values copied before Append, because the bound editors
    // then follow the new, blank row and the texts would be lost.
    const QString endereco = EditEndereco->text();
    const QString cidade = chaveAtendimento(ComboCidade);
    const QString bairro = chaveAtendimento(ComboBairro);
    const QString cep = EditCEP->text();
    const QString telefone = EditTelefone->text();
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    // Append needs an open dataset, and here no existing rows have to be fetched for it.
    if (!o.Active())
        o.OpenEmpty();
    o.Append();
    // An empty text leaves its field null in the new row instead of storing an empty string.
    const auto definir = [&o](const char *campo, const QString &valor) {
        if (!valor.isEmpty())
            CampoDe(o, campo).SetAsString(valor);
    };
    definir("TELEFONE", TStringUtils::SomenteNumeros(telefone));
    definir("NOME", TStringUtils::FirstUpper(nome));
    definir("ENDERECO", endereco);
    definir("CODCIDADE", cidade);
    definir("BAIRRO", bairro);
    definir("CEP", cep);
    // At this point the row may hold little more than a name, so the required fields are lifted
    // for this one Post. They are restored on the error path too; otherwise later posts would
    // accept incomplete listeners.
    FOuvintes->ConfigurarRequired(false);
    try {
        o.Post();
    } catch (...) {
        FOuvintes->ConfigurarRequired(true);
        throw;
    }
    FOuvintes->ConfigurarRequired(true);
    // Goes straight back to editing, so the operator can complete the row and GravarOuvinte finds
    // it in edit state.
    o.Edit();
    m_mostrandoNomes = true;
    ComboNome->setEditText(TStringUtils::FirstUpper(nome));
    m_mostrandoNomes = false;
    registroAlterado();
}

// With a code it reads that listener by key in place of the search result. Without one it keeps
// the current row and writes the name from the combo into it. Both ways end with the row in edit
// and the name box locked; a closed dataset in the second case returns earlier and locks nothing.
void TFormAtendimento::EditarOuvinte(const QString &codigo)
{
    ExecutarComCursorEspera([this, &codigo] {
        TQueryDataSet &o = *FOuvintes->cdsOuvintes;
        if (!codigo.isEmpty()) {
            o.Close();
            // The conditions left by the last search are removed before the record is read by its
            // key.
            o.ClearConditions();
            o.GetRecordByPK(TVariant(codigo));
            mostrarNomes();
            registroAlterado();
        } else {
            if (!o.Active())
                return;
            const QString nome = ComboNome->currentText().trimmed();
            // Raised before the row is put in edit, so a missing name leaves the record as it was;
            // the exception carries the combo the message refers to.
            if (nome.isEmpty())
                throw EValidationError(QStringLiteral("Informe o nome do ouvinte!"), ComboNome);
            const QString formatado = TStringUtils::FirstUpper(nome);
            ComboNome->setEditText(formatado);
            if (!emEdicao())
                o.Edit();
            // Written only when different, so opening a listener does not by itself change the
            // field.
            if (CampoDe(o, "NOME").AsString() != formatado)
                CampoDe(o, "NOME").SetAsString(formatado);
        }
        if (!emEdicao() && o.Active() && !o.IsEmpty())
            o.Edit();
        // From here on the name box cannot start another listener. MostrarPainelOuvinte(true)
        // enables it again with the next search.
        ComboNome->setEnabled(false);
    });
}

// Opens the full registration form on the same data module, so what is changed there is already in
// the desk's row on return. Edits pending on this screen are written first, so the other form
// starts from them.
void TFormAtendimento::AbrirOuvinte()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    if (!o.Active() || o.IsEmpty())
        return;
    PostarEdicoesPendentes(this);
    auto form = std::make_unique<TFormOuvinteMan>(nullptr, false);
    form->SetDataModule(FOuvintes);
    form->exec();
    // The form is destroyed before the dataset is used again, so none of its widgets reacts to the
    // Edit and reload below.
    form.reset();
    if (o.Active() && !o.IsEmpty() && !emEdicao())
        o.Edit();
    m_fonte->ReloadAll();
    // A value unlike the current city takes cidadeAlterada past its early return. An empty string
    // would not do that for a listener without a city.
    FCidadeAberta = QStringLiteral("\x01"); // reload the neighbourhoods
    registroAlterado();
}

// Lets the operator pick or create a neighbourhood, limited to the current city if there is one.
// If the Bairros module is not registered, nothing happens.
void TFormAtendimento::AbrirBairros()
{
    const QString cidade = chaveAtendimento(ComboCidade);
    TEntityModule *modulo = qobject_cast<TEntityModule *>(GetModuleManager().FindModule(OuvintesModuloIDs::Bairros));
    if (!modulo)
        return;
    auto bairros = std::make_unique<TBairroDM>();
    // Declared after the data module it uses, so it is destroyed before it; the reverse order
    // would leave the form with a dangling pointer.
    auto con = std::make_unique<TFormBairroCon>();
    con->SetDataModule(bairros.get());
    con->SetModule(modulo);
    if (!cidade.isEmpty())
        con->SetCidadeID(cidade);
    con->exec();
    // Read while the form still exists and before the list is reopened. The list must be fresh
    // before the combo gets the new value, or a neighbourhood created just now would be missing
    // from it.
    const QString novo = con->FNovoBairroID();
    if (!cidade.isEmpty())
        FOuvintes->AbrirBairrosPorCidade(cidade);
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    if (o.Active() && !o.IsEmpty()) {
        // A field can be written only in edit state, and the row may still be in browse state if
        // the listener was only looked at.
        if (!emEdicao())
            o.Edit();
        if (novo.isEmpty())
            CampoDe(o, "BAIRRO").Clear();
        else
            CampoDe(o, "BAIRRO").SetAsString(novo);
    }
    ComboBairro->SetValor(novo.isEmpty() ? TVariant::null() : TVariant(novo));
    EditCEP->setFocus();
}

// Puts a song on the list, with "P" for a request and "R" for a rejection. Nothing is sent yet:
// RegistrarPedidosMusicais does that. The clock starts before the picker opens, so the time spent
// choosing counts even if the choice is cancelled.
void TFormAtendimento::AdicionarPedido(const QString &tipo)
{
    IniciarCronometro();
    QString codigo;
    QString descricao;
    if (!SelecionarMusica(tipo == u"P" ? tpPedidoMusical : tpGeral, codigo, descricao))
        return;
    m_pedidos.Adicionar(tipo, codigo, descricao);
    mostrarPedidos();
    if (tipo == u"P")
        AvisarMusicaProgramadaHoje(codigo);
}

// Only informs: the request stays on the list even if the song is already scheduled for today.
void TFormAtendimento::AvisarMusicaProgramadaHoje(const QString &musica)
{
    const QList<int> horas = m_leituras->HorasProgramadaHoje(musica);
    if (!horas.isEmpty())
        Informar(TextoMusicaProgramadaHoje(horas));
}

// The tree is a mere view, rebuilt from m_pedidos each time, so changes belong in m_pedidos and
// not in the items.
void TFormAtendimento::mostrarPedidos()
{
    tvPedido->clear();
    for (const TPedidoAtendimento &p : m_pedidos.Itens()) {
        auto *item = new QTreeWidgetItem(tvPedido, {p.Tipo, p.Descricao, p.MusicaID});
        item->setIcon(0,
                      style()->standardIcon(p.Tipo == u"P" ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
        item->setData(0, Qt::UserRole, p.Tipo);
        item->setToolTip(0, p.Tipo == u"P" ? QStringLiteral("Pedida") : QStringLiteral("Rejeitada"));
    }
}

// Rebuilds the list in dataset order without sorting. AlternarSelecaoPromocao relies on this,
// since it finds the record by the position of the row.
void TFormAtendimento::mostrarPromocoes()
{
    TQueryDataSet &c = *FPromocoesAtivas->cds;
    const int atual = ListaPromocoes->currentRow();
    ListaPromocoes->clear();
    if (!c.Active())
        return;
    // The walk below moves the cursor, so the record number is saved and restored if it still lies
    // within the dataset. The list's current row is kept the same way.
    const int posicao = c.RecNo();
    for (c.First(); !c.Eof(); c.Next()) {
        auto *item = new QListWidgetItem(CampoDe(c, "NOME").AsString(), ListaPromocoes);
        // ItemIsUserCheckable is left out on purpose of the click handler: Qt would otherwise
        // toggle the box itself, apart from the SELECT field that holds the real state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(Qt::CheckStateRole, CampoDe(c, "SELECT").AsString() == u"1" ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(CampoDe(c, "NOME").AsString() + QStringLiteral("\n\n") + CampoDe(c, "DESCRICAO").AsString());
    }
    if (posicao > 0 && posicao <= c.RecordCount())
        c.SetRecNo(posicao);
    if (atual >= 0 && atual < ListaPromocoes->count())
        ListaPromocoes->setCurrentRow(atual);
}

// Shows the active polls for information. The questions themselves are asked by ResponderEnquetes,
// which works from the pending polls of the listener and not from this list.
void TFormAtendimento::mostrarEnquetes()
{
    ListaEnquetes->clear();
    if (!FEnquete || !FEnquete->cdsEnqueteAtiva->Active())
        return;
    TQueryDataSet &e = *FEnquete->cdsEnqueteAtiva;
    for (e.First(); !e.Eof(); e.Next()) {
        auto *item = new QListWidgetItem(CampoDe(e, "DESCRICAO").AsString(), ListaEnquetes);
        item->setData(Qt::UserRole, CampoDe(e, "PESQUISAID").AsString());
    }
}

// Flips the tick of one promotion in the dataset and redraws the list from it. A row outside the
// dataset, such as -1 for no current row, is ignored and does not start the clock.
void TFormAtendimento::AlternarSelecaoPromocao(int linha)
{
    TQueryDataSet &c = *FPromocoesAtivas->cds;
    if (!c.Active() || linha < 0 || linha >= c.RecordCount())
        return;
    IniciarCronometro();
    // List rows count from 0 and records from 1, so row 2 is record 3.
    c.SetRecNo(linha + 1);
    c.Edit();
    TField &s = CampoDe(c, "SELECT");
    // Only "1" means ticked; whatever else the field holds becomes "1" on the first toggle.
    s.SetAsString(s.AsString() == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
    c.Post();
    mostrarPromocoes();
    // The rebuild has replaced the items, so the current row is set again to let the keyboard
    // carry on from the same promotion.
    ListaPromocoes->setCurrentRow(linha);
}

// Called by each action that may open a service: typing a search, choosing a song, ticking a
// promotion. The early return keeps the first of them as the start, as a restart would shorten the
// recorded time.
void TFormAtendimento::IniciarCronometro()
{
    if (m_cronometro.Rodando())
        return;
    m_cronometro.Iniciar();
    Timer->start();
    LabelTempoAtendimento->setText(m_cronometro.Texto());
}

// Stops both the count and the repainting. The label is reset by hand, since no further tick will
// do it.
void TFormAtendimento::PararCronometro()
{
    m_cronometro.Parar();
    Timer->stop();
    LabelTempoAtendimento->setText(QStringLiteral("00:00"));
}

// Passes this form to RegistrarAtendimento, which decides the outcome; the setting tells it
// whether a service without song or promotion is accepted.
TFimAtendimento TFormAtendimento::ButtonRegistrarAtendimentoClick()
{
    TFimAtendimento fim = faSemOuvinte;
    ExecutarComCursorEspera([this, &fim] {
        // Enter triggers the default button without moving the focus, so the editor in use may
        // still hold text the row does not have. It is written before the registration reads the
        // row.
        PostarEdicoesPendentes(this);
        fim = RegistrarAtendimento(*this, FPermitirAtendimentoSemMusicaOuPromocao);
    });
    return fim;
}

// A closed dataset counts as no listener. The registering methods below mostly read CODIGO without
// a check of their own, so this has to be false before they run.
bool TFormAtendimento::OuvinteVazio()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    return !o.Active() || o.IsEmpty();
}

bool TFormAtendimento::ValidarIdadeMinima()
{
    return FOuvintes->ValidarIdadeMinimaOuvinte();
}

// Applies the checkbox to the phone and the mobile alike: ticked, both numbers enter the banned
// list; unticked, both leave it. Empty numbers are passed over.
void TFormAtendimento::AtualizarBanimento()
{
    if (!FBanidos)
        return;
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    for (const char *campo : {"TELEFONE", "CELULAR"}) {
        const QString numero = CampoDe(o, campo).AsString();
        if (numero.isEmpty())
            continue;
        if (cbBanido->isChecked())
            FBanidos->IncluirTelefone(numero);
        else
            FBanidos->RemoverTelefone(numero);
    }
}

// Posts the served row, clears away abandoned ones and sends the changes. It returns false if the
// server refuses them, and on success leaves the row freshly read and in browse state.
bool TFormAtendimento::GravarOuvinte()
{
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    // Outside edit state EditarOuvinte does the whole preparation, including the error for a
    // missing name. In edit state only a name that differs from the field is copied, and an empty
    // box leaves the stored name alone.
    if (!emEdicao())
        EditarOuvinte();
    else if (!ComboNome->currentText().trimmed().isEmpty()
             && CampoDe(o, "NOME").AsString() != TStringUtils::FirstUpper(ComboNome->currentText().trimmed()))
        CampoDe(o, "NOME").SetAsString(TStringUtils::FirstUpper(ComboNome->currentText().trimmed()));
    if (emEdicao())
        o.Post();
    // New rows left half-made by typed names are dropped, the one served is kept.
    const TBookmark marca = o.GetBookmark();
    // Taken before any deletion or closing, because the code is what finds the served row again
    // afterwards.
    const QString atual = CampoDe(o, "CODIGO").AsString();
    o.First();
    // Delete already leaves the cursor on the following row, so Next is called only when nothing
    // was deleted: after removing the second of three rows, the cursor stands on the third, and a
    // further Next would skip it.
    while (!o.Eof()) {
        if (o.UpdateStatus() == TUpdateStatus::usInserted && CampoDe(o, "SEXO").IsNull()
            && CampoDe(o, "CODIGO").AsString() != atual)
            o.Delete();
        else
            o.Next();
    }
    // The code is tried first; the bookmark serves only if the search by code fails and the mark
    // is still valid.
    if (!o.Locate(QStringLiteral("CODIGO"), TVariant(atual)) && o.BookmarkValid(marca))
        o.GotoBookmark(marca);
    // The 0 allows no errors. On failure the method leaves before the row is closed and read
    // again, so what was typed is still there.
    if (o.ApplyUpdates(0) != 0)
        return false;
    // The server wrote its own columns (attendant, change time, counters): the row is read back,
    // so that a registration ended early can be made again on what the server holds.
    o.Close();
    o.ClearConditions();
    o.GetRecordByPK(TVariant(atual));
    mostrarNomes();
    registroAlterado();
    return true;
}

// The leading :: selects the free function; without it the name would mean this method. That
// function gets the dialogs as parameters and this method supplies the writing to the server, one
// promotion per call.
TResultadoPromocoes TFormAtendimento::IncluirNasPromocoes()
{
    const QString ouvinte = CampoDe(*FOuvintes->cdsOuvintes, "CODIGO").AsString();
    const TResultadoPromocoes r = ::IncluirNasPromocoes(
        *FPromocoesAtivas->cds, PerguntarInformacao, Avisar, [&ouvinte](const QString &promocao, const QString &info) {
            // ouvinte is captured by reference, so this callback must not be kept beyond the call
            // it is passed to.
            TOuvintesServidor::IncluirOuvinteEmPromocao(ouvinte, promocao, info);
        });
    // The list is drawn again because the run may have changed which promotions are ticked.
    mostrarPromocoes();
    return r;
}

// Sends the collected songs in the order they were added and tells whether there were any. The
// list is emptied by LimparAtendimento and not here.
bool TFormAtendimento::RegistrarPedidosMusicais()
{
    if (m_pedidos.Vazia())
        return false;
    const QString ouvinte = CampoDe(*FOuvintes->cdsOuvintes, "CODIGO").AsString();
    for (const TPedidoAtendimento &p : m_pedidos.Itens()) {
        if (p.Tipo == u"P") {
            FPedidoMusical->IncluirPedidoMusical(ouvinte, p.MusicaID);
            GetAnalytics().TrackEvent(categoriaAtendimento, QStringLiteral("Música Pedida"));
        } else {
            FPedidoMusical->IncluirMusicaRejeitada(ouvinte, p.MusicaID);
            GetAnalytics().TrackEvent(categoriaAtendimento, QStringLiteral("Música Rejeitada"));
        }
    }
    return true;
}

// Also serves Ctrl with Enter, which sends the message without ending the service. If no listener
// is open, the message goes with an empty code.
void TFormAtendimento::RegistrarMensagem()
{
    if (memMensagem->toPlainText().isEmpty())
        return;
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    const QString ouvinte = o.Active() && !o.IsEmpty() ? CampoDe(o, "CODIGO").AsString() : QString();
    GetDmMensagemOuvinte().Inserir(memMensagem->toPlainText(), ouvinte);
    // Cleared only after Inserir has returned, so a failure keeps the text. The empty box also
    // makes the next call do nothing, so a message sent early is not sent again at registration.
    memMensagem->clear();
}

void TFormAtendimento::RegistrarMensagemAgora()
{
    RegistrarMensagem();
}

// Records the call with the seconds on the clock at this moment, then counts it in the analytics;
// if the recording throws, no event is counted.
void TFormAtendimento::RegistrarParticipacao()
{
    const QString ouvinte = CampoDe(*FOuvintes->cdsOuvintes, "CODIGO").AsString();
    FParticipacao->RegistrarParticipacaoViaTelefone(ouvinte, m_cronometro.Segundos());
    GetAnalytics().TrackEvent(categoriaAtendimento, QStringLiteral("Atendimento Registrado"));
}

// Asks the polls one after the other. With no active poll it returns before running the query for
// the listener.
void TFormAtendimento::ResponderEnquetes()
{
    if (!FEnquete || !FEnquete->cdsEnqueteAtiva->Active() || FEnquete->cdsEnqueteAtiva->IsEmpty())
        return;
    const QString ouvinte = CampoDe(*FOuvintes->cdsOuvintes, "CODIGO").AsString();
    for (const QString &enquete : m_leituras->EnquetesPendentes(ouvinte))
        TFormEnquetePergunta::Executar(enquete, ouvinte);
}

// Returns the desk to its starting point: fresh promotions, no listener, no songs, clock at zero.
// It runs when the form is shown and on Escape.
void TFormAtendimento::LimparAtendimento()
{
    FPromocoesAtivas->CarregarPromocoes();
    mostrarPromocoes();
    TQueryDataSet &o = *FOuvintes->cdsOuvintes;
    // Changes not yet sent are given up before the dataset is closed, so an abandoned service
    // writes nothing.
    if (o.Active())
        o.CancelUpdates();
    o.Close();
    m_pedidos.Limpar();
    mostrarPedidos();
    m_mostrandoNomes = true;
    ComboNome->clear();
    ComboNome->setEditText(QString());
    m_mostrandoNomes = false;
    cbBanido->setChecked(false);
    // Clearing the city and then calling cidadeAlterada closes the neighbourhoods of the last
    // listener and resets the remembered city.
    ComboCidade->Limpar();
    cidadeAlterada();
    LabelSigno->clear();
    EditPraca->clear();
    // With the dataset closed, this call and the next take their no-listener branch: the warning
    // is hidden and the read-only fields are emptied.
    ExibirBloqueio();
    mostrarSomenteLeitura();
    MostrarPainelOuvinte(false);
    if (ListaPromocoes->count() > 0)
        ListaPromocoes->setCurrentRow(0);
    // A hidden form is not given the focus; when it is visible the operator can type the next
    // search at once.
    if (isVisible())
        EditPesquisar->setFocus();
    PararCronometro();
}

// The listeners of one exact name.

TFormPesNomeOuvinte::TFormPesNomeOuvinte(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormPesNomeOuvinte"));
    setWindowTitle(QStringLiteral("Nome de ouvinte encontrado"));
    // The dialog has its own data module, so its search does not disturb the rows and cursor of
    // the desk's cdsOuvintes.
    m_dm = new TDmOuvinte(this);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Já existem ouvintes cadastrados com este nome."), TabDetalhes));
    LayoutDetalhes->addRow(new QLabel(
        QStringLiteral("Verifique se o ouvinte não se encontra na lista abaixo para evitar cadastro duplicado."),
        TabDetalhes));
    ListaOuvintes = new QListWidget(TabDetalhes);
    ListaOuvintes->setObjectName(QStringLiteral("ListaOuvintes"));
    LayoutDetalhes->addRow(ListaOuvintes);
    connect(ListaOuvintes, &QListWidget::itemDoubleClicked, this, [this] { ActionOKExecute(); });
    resize(520, 360);
}

TFormPesNomeOuvinte::~TFormPesNomeOuvinte() = default;

// Returns a reference to a static function object, so a caller can replace exec() and answer the
// dialog without a window. The replacement stays in force for later calls until it is set again.
std::function<int(TFormPesNomeOuvinte &)> &TFormPesNomeOuvinte::Exibir()
{
    static std::function<int(TFormPesNomeOuvinte &)> exibir = [](TFormPesNomeOuvinte &f) { return f.exec(); };
    return exibir;
}

// Loads the listeners whose name equals the given one and tells whether there are any. Conditions
// of an earlier call are removed first, as they would otherwise narrow this search.
bool TFormPesNomeOuvinte::Carregar(const QString &nomeOuvinte)
{
    TQueryDataSet &o = *m_dm->cdsOuvintes;
    o.Close();
    o.ClearConditions();
    o.AddCondition(QStringLiteral("NOME"), qcEqual, TVariant(nomeOuvinte));
    o.Open();
    ListaOuvintes->clear();
    for (o.First(); !o.Eof(); o.Next()) {
        QStringList partes{CampoDe(o, "NOME").AsString()};
        // Only filled parts are joined, so a listener without a mobile reads "name - phone - city"
        // with no doubled dash.
        for (const char *campo : {"TELEFONE", "CELULAR", "CIDADE_NOME", "BAIRRO_NOME"}) {
            const QString v = CampoDe(o, campo).AsString();
            if (!v.isEmpty())
                partes.append(v);
        }
        auto *item = new QListWidgetItem(partes.join(QStringLiteral(" - ")), ListaOuvintes);
        item->setData(Qt::UserRole, CampoDe(o, "CODIGO").AsString());
    }
    // The first listener is selected from the start, so OK without a click returns that one.
    if (ListaOuvintes->count() > 0)
        ListaOuvintes->setCurrentRow(0);
    return !o.IsEmpty();
}

QString TFormPesNomeOuvinte::Escolhido() const
{
    QListWidgetItem *item = ListaOuvintes->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// The window appears only if the name exists. An empty result means no match or no confirmation,
// and NomeDigitado treats both as a new listener.
QString TFormPesNomeOuvinte::Executar(const QString &nomeOuvinte)
{
    TFormPesNomeOuvinte dialogo(nullptr);
    if (!dialogo.Carregar(nomeOuvinte))
        return QString();
    return Exibir()(dialogo) == mrOk ? dialogo.Escolhido() : QString();
}
