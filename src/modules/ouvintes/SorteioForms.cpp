/*
 * Screens for drawing a raffle, accepting or discarding its result, listing raffles held and
 * awarding a prize by hand. In the raffle's window, saving copies the unbound controls into the
 * record, has `TDmSorteio` draw it on the server, and then asks whether the result stands; a
 * refusal cancels the raffle already stored. The same window shows a held raffle with its controls
 * locked. The list cancels through a data module of its own, so its search is left alone, and the
 * manual award looks the listener up by telephone and checks for a block first.
 */
#include "SorteioForms.h"

#include "GeografiaData.h"
#include "OuvinteCon.h"
#include "OuvinteData.h"
#include "OuvintesModulos.h"
#include "PremioData.h"
#include "PromocaoData.h"
#include "SorteioData.h"

#include "core/Analytics.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QCheckBox *sorteioCheck(QWidget *parent, const char *texto, const char *nome, const char *dica = nullptr)
{
    auto *c = new QCheckBox(QString::fromUtf8(texto), parent);
    c->setObjectName(QString::fromLatin1(nome));
    if (dica)
        c->setToolTip(QString::fromUtf8(dica));
    return c;
}

QComboBox *sorteioCombo(QWidget *parent, const char *nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// A fixed list of a data set's rows: the text of `texto`, the key of `chave`; first an empty entry.
void sorteioPreencher(QComboBox *combo, TQueryDataSet &ds, const char *chave, const char *texto, bool vazio = true)
{
    combo->clear();
    // The blank key is what the rest of the window reads as "nothing chosen". It also matters
    // while filling: the first item added to an empty combo becomes current and fires
    // `currentIndexChanged`, and with a blank key `promocaoEscolhida` does not move the data set
    // being walked here.
    if (vazio)
        combo->addItem(QString(), QString());
    for (ds.First(); !ds.Eof(); ds.Next())
        combo->addItem(CampoDe(ds, texto).AsString(), CampoDe(ds, chave).AsString());
}

// A parameter that does not exist counts as off.
bool sorteioParametroLigado(const char *nome)
{
    const TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) && p.GetParamValue(n).toBool();
}

bool sorteioPerguntarImportar(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Atenção"),
                    QStringLiteral("Deseja importar as inscrições antes do sorteio?"), QMessageBox::NoButton, parent);
    QPushButton *importar = box.addButton(QStringLiteral("Importar"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    box.exec();
    // Only the import button gives true; answering "Não" or dismissing the box goes on without
    // importing.
    return box.clickedButton() == importar;
}

// Gives empty text for a null, and the field's display form otherwise.
QString sorteioTexto(const TField &f)
{
    return f.IsNull() ? QString() : f.DisplayText();
}

} // namespace

// ---- accepting the draw ----

TFormConfirmarSorteio::TFormConfirmarSorteio(TDmSorteio *dm, QWidget *owner) : TFormBaseDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("TFormConfirmarSorteio"));
    setWindowTitle(QStringLiteral("Sorteio Realizado"));
    GridGanhadores = new TGridView(TabDetalhes);
    GridGanhadores->setObjectName(QStringLiteral("GridGanhadores"));
    // The winners come from the caller's data module, which `Sortear` has just reopened on the
    // raffle. The dialog fetches nothing itself.
    GridGanhadores->SetDataSet(dm->cdsSorteado);
    GridGanhadores->Controller().CriarColunasDosCampos(GridGanhadores->objectName());
    LayoutDetalhes->addRow(GridGanhadores);
    ButtonAbrirOuvinte = new QPushButton(QStringLiteral("Abrir cadastro de ouvinte"), this);
    ButtonAbrirOuvinte->setObjectName(QStringLiteral("ButtonAbrirOuvinte"));
    ButtonAbrirOuvinte->setEnabled(false);
    LayoutDetalhes->addRow(ButtonAbrirOuvinte);
    ButtonOK->setText(QStringLiteral("Aceitar"));
    // The raffle is already stored when this dialog appears. Discarding therefore only returns
    // false, and the caller has to cancel it.
    ButtonCancelar->setText(QStringLiteral("Descartar e realizar outro"));
    connect(GridGanhadores, &TGridView::focusedRecordChanged, this,
            [this](int r) { ButtonAbrirOuvinte->setEnabled(r >= 0); });
    connect(ButtonAbrirOuvinte, &QPushButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            TQueryDataSet &w = *m_dm->cdsSorteado;
            if (GridGanhadores->FocusedRecord() < 0 || w.IsEmpty())
                return;
            // The grid counts records from 0 and the data set from 1: focused record 2 is RecNo 3.
            w.SetRecNo(GridGanhadores->FocusedRecord() + 1);
            GetModuleManager().GetModule<TOuvinteConModule>().Editar(CampoDe(w, "OUVINTE").AsString());
        });
    });
    resize(460, 380);
}

// Shows the dialog modally. Closing the window without "Aceitar" counts as discarding, so
// `PrepararGravacao` then cancels the raffle.
bool TFormConfirmarSorteio::Executar(TDmSorteio *dm, QWidget *owner)
{
    TFormConfirmarSorteio f(dm, owner);
    return f.exec() == QDialog::Accepted;
}

// ---- the raffle ----

std::function<void(QWidget *)> &TFormSorteioMan::ImportarInscricoes()
{
    // One function shared by all raffle windows, handed out by reference so that it can be
    // assigned from outside. It is empty until then, and `FormShow` tests it before offering the
    // import.
    static std::function<void(QWidget *)> importar;
    return importar;
}

// Builds the controls and their signals only. Bindings wait for `SetDataModule`, and lists and
// values for `FormShow`, when it is known whether the raffle is new.
TFormSorteioMan::TFormSorteioMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormSorteioMan"));
    setWindowTitle(QStringLiteral("Sorteio"));
    QWidget *d = cxTabSheetDetalhes;
    GrupoSorteio = new QGroupBox(QStringLiteral("Sorteio"), d);
    GrupoSorteio->setObjectName(QStringLiteral("GrupoSorteio"));
    auto *g = new QFormLayout(GrupoSorteio);
    ComboPromocao = sorteioCombo(GrupoSorteio, "ComboPromocao");
    EditInfoAdicional = new QLineEdit(GrupoSorteio);
    EditInfoAdicional->setObjectName(QStringLiteral("EditInfoAdicional"));
    // Matches the 30 characters of the INFO_ADICIONAL field.
    EditInfoAdicional->setMaxLength(30);
    ComboPremio = sorteioCombo(GrupoSorteio, "ComboPremio");
    EditQuantidade = new QSpinBox(GrupoSorteio);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    // Zero can be typed here but is refused by `ValidarSorteio` when drawing.
    EditQuantidade->setRange(0, 9999);
    Idade = new TIdadeFrame(GrupoSorteio);
    // The raffle's limits; the frame's open maximum (999) becomes 250, no upper limit.
    for (QSpinBox *s : {Idade->EditIdadeInicio, Idade->EditIdadeFim})
        s->setRange(0, TDmSorteio::IdadeLimite);
    ComboSexo = sorteioCombo(GrupoSorteio, "ComboSexo");
    // These texts are themselves the values stored in SEXO, so rewording one changes what the
    // server receives. "Ambos" comes first to agree with the new record's default.
    ComboSexo->addItems({QStringLiteral("Ambos"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    ComboCidade = sorteioCombo(GrupoSorteio, "ComboCidade");
    ComboPraca = sorteioCombo(GrupoSorteio, "ComboPraca");
    ComboTipo = sorteioCombo(GrupoSorteio, "ComboTipo");
    // The item data is the value of POR_PARTICIPACAO. `FormShow` picks the entry by position, so
    // "0" has to stay first and "1" second.
    ComboTipo->addItem(QStringLiteral("Somente inscritos na promoção"), QStringLiteral("0"));
    ComboTipo->addItem(QStringLiteral("Qualquer ouvinte que participou no período"), QStringLiteral("1"));
    EditInicio = new QDateTimeEdit(GrupoSorteio);
    EditInicio->setObjectName(QStringLiteral("EditInicio"));
    EditFim = new QDateTimeEdit(GrupoSorteio);
    EditFim->setObjectName(QStringLiteral("EditFim"));
    CheckAutomatico = sorteioCheck(GrupoSorteio, "Automático", "CheckAutomatico");
    // Display only: `Sortear` sets the flag to "1" itself.
    CheckAutomatico->setEnabled(false);
    CheckRg = sorteioCheck(GrupoSorteio, "Somente com RG", "CheckRg", "Sorteio apenas ouvintes com RG no cadastro");
    CheckPassaporte = sorteioCheck(GrupoSorteio, "Somente com Passaporte", "CheckPassaporte",
                                   "Sorteio apenas ouvintes com passaporte no cadastro");
    CheckExcluir =
        sorteioCheck(GrupoSorteio, "E&xcluir inscrições dos ouvintes que não forem sorteados", "CheckExcluir");
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(EditInicio);
    periodo->addWidget(new QLabel(QStringLiteral("e"), GrupoSorteio));
    periodo->addWidget(EditFim);
    g->addRow(QStringLiteral("Promoção:"), ComboPromocao);
    g->addRow(QStringLiteral("Informação Adicional:"), EditInfoAdicional);
    g->addRow(QStringLiteral("Prêmio:"), ComboPremio);
    g->addRow(QStringLiteral("Quantidade:"), EditQuantidade);
    g->addRow(QStringLiteral("Idade:"), Idade);
    g->addRow(QStringLiteral("Sexo:"), ComboSexo);
    g->addRow(QStringLiteral("Cidade:"), ComboCidade);
    g->addRow(QStringLiteral("Praça:"), ComboPraca);
    g->addRow(QStringLiteral("Tipo de Sorteio:"), ComboTipo);
    g->addRow(QStringLiteral("Participações entre:"), periodo);
    for (QCheckBox *c : {CheckAutomatico, CheckRg, CheckPassaporte, CheckExcluir})
        g->addRow(c);
    GrupoDetalhes = new QGroupBox(QStringLiteral("Detalhes"), d);
    GrupoDetalhes->setObjectName(QStringLiteral("GrupoDetalhes"));
    auto *gd = new QFormLayout(GrupoDetalhes);
    LabelRealizado = new QLabel(GrupoDetalhes);
    LabelRealizado->setObjectName(QStringLiteral("LabelRealizado"));
    LabelCancelado = new QLabel(GrupoDetalhes);
    LabelCancelado->setObjectName(QStringLiteral("LabelCancelado"));
    LabelDias = new QLabel(GrupoDetalhes);
    LabelDias->setObjectName(QStringLiteral("LabelDias"));
    gd->addRow(QStringLiteral("Realizado por:"), LabelRealizado);
    gd->addRow(QStringLiteral("Cancelado por:"), LabelCancelado);
    gd->addRow(QStringLiteral("Dias Sem Ganhar:"), LabelDias);
    LayoutDetalhes->addRow(GrupoSorteio);
    LayoutDetalhes->addRow(GrupoDetalhes);

    TabOuvintes = new QWidget(PageControl);
    TabOuvintes->setObjectName(QStringLiteral("TabOuvintes"));
    auto *ol = new QVBoxLayout(TabOuvintes);
    ol->addWidget(new QLabel(QStringLiteral("Ganhadores"), TabOuvintes));
    GridGanhadores = new TGridView(TabOuvintes);
    GridGanhadores->setObjectName(QStringLiteral("GridGanhadores"));
    ol->addWidget(GridGanhadores, 1);
    ol->addWidget(new QLabel(QStringLiteral("Participantes"), TabOuvintes));
    GridParticipantes = new TGridView(TabOuvintes);
    GridParticipantes->setObjectName(QStringLiteral("GridParticipantes"));
    ol->addWidget(GridParticipantes, 2);
    PageControl->insertTab(1, TabOuvintes, QStringLiteral("Ouvintes"));

    // A city and a praça exclude each other.
    connect(ComboCidade, &QComboBox::currentIndexChanged, this, [this](int) {
        // Choosing a city sets the praça back to its blank entry 0. That fires the praça's own
        // handler, which finds no key, enables the city and stops, so the two handlers do not
        // chase each other. The praça is then locked until the city is blank again.
        const bool escolhida = !ComboCidade->currentData().toString().isEmpty();
        if (escolhida)
            ComboPraca->setCurrentIndex(0);
        ComboPraca->setEnabled(!escolhida);
    });
    connect(ComboPraca, &QComboBox::currentIndexChanged, this, [this](int) {
        const bool escolhida = !ComboPraca->currentData().toString().isEmpty();
        if (escolhida)
            ComboCidade->setCurrentIndex(0);
        ComboCidade->setEnabled(!escolhida);
    });
    connect(ComboPromocao, &QComboBox::currentIndexChanged, this, [this](int) { promocaoEscolhida(); });
    // Held in a replaceable function, so the acceptance step can be swapped without changing
    // `PrepararGravacao`; the dialog is the default.
    ConfirmarSorteio = [this](TDmSorteio *dm) { return TFormConfirmarSorteio::Executar(dm, this); };
    // The promotions have to outlive the filling of the combo, because `promocaoEscolhida`
    // searches them again at each choice.
    m_promocoes = new TDmPromocao(this);
    m_premios = new TDMPremio(this);
    resize(560, 680);
}

// A data module of another type leaves `m_dm` null, and the methods that test it then skip their
// raffle work.
void TFormSorteioMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmSorteio *>(value);
    if (!m_dm)
        return;
    // Only these controls follow the record by themselves. The combos and the age frame are not
    // bound, so `copiarConfiguracao` has to carry them over before the draw.
    new TSpinBinding(EditQuantidade, DataSource, QStringLiteral("QUANTIDADE_OUVINTES"));
    new TEditBinding(EditInfoAdicional, DataSource, QStringLiteral("INFO_ADICIONAL"));
    new TCheckBinding(CheckAutomatico, DataSource, QStringLiteral("AUTOMATICO"));
    new TCheckBinding(CheckRg, DataSource, QStringLiteral("SOMENTE_RG"));
    new TCheckBinding(CheckPassaporte, DataSource, QStringLiteral("SOMENTE_PASSAPORTE"));
    new TCheckBinding(CheckExcluir, DataSource, QStringLiteral("EXCLUIR_INSCRICOES"));
    new TDateBinding(EditInicio, DataSource, QStringLiteral("PARTICIPACAO_INICIO"), true);
    new TDateBinding(EditFim, DataSource, QStringLiteral("PARTICIPACAO_FIM"), true);
}

void TFormSorteioMan::carregarListas()
{
    // The lists are filled once per window; filling them again would reset what the operator has
    // chosen.
    if (m_listas)
        return;
    m_listas = true;
    m_promocoes->OpenLookups();
    sorteioPreencher(ComboPromocao, *m_promocoes->cdsPromocoes, "PROMOCAO_ID", "NOME");
    m_premios->AbrirPremiosDisponiveis();
    sorteioPreencher(ComboPremio, *m_premios->cdsPremio, "IDPREMIO", "DESCRICAO");
    // Cities and praças may be local, unlike the promotions: the combo keeps its own copy of text
    // and key, and nothing reads these data sets later.
    TCidadeDM cidades;
    cidades.cds->Open();
    sorteioPreencher(ComboCidade, *cidades.cds, "CODIGO", "NOME");
    TDmPraca pracas;
    pracas.cds->Open();
    sorteioPreencher(ComboPraca, *pracas.cds, "PRACA_ID", "PRACA_NOME");
}

// Runs at each change of the combo and once more from `FormShow`. With no promotion chosen, or one
// not found, the field ends up disabled.
void TFormSorteioMan::promocaoEscolhida()
{
    // The extra information is asked only of a promotion that collects it.
    TQueryDataSet &p = *m_promocoes->cdsPromocoes;
    const QString id = ComboPromocao->currentData().toString();
    bool solicita = false;
    if (!id.isEmpty() && p.Active())
        for (p.First(); !p.Eof(); p.Next())
            if (CampoDe(p, "PROMOCAO_ID").AsString() == id) {
                solicita = CampoDe(p, "SOLICITARINFORMACOES").AsString() == u"1";
                break;
            }
    EditInfoAdicional->setEnabled(solicita);
    // Text typed for an earlier promotion would otherwise go into the draw's settings. The state
    // test keeps the record of a held raffle untouched.
    if (!solicita && m_dm && m_dm->cdsSorteio->State() == TDataSetState::dsInsert)
        CampoDe(*m_dm->cdsSorteio, "INFO_ADICIONAL").Clear();
}

// Has two paths. A raffle in insert mode gets its lists and perhaps the offer to import entries;
// any other is filled from its own row and locked.
void TFormSorteioMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!m_dm)
        return;
    TQueryDataSet &s = *m_dm->cdsSorteio;
    const bool novo = s.State() == TDataSetState::dsInsert;
    // Before the draw there are no winners, participants or details to show.
    PageControl->setTabVisible(PageControl->indexOf(TabOuvintes), !novo);
    GrupoDetalhes->setVisible(!novo);
    if (novo) {
        carregarListas();
        // Sets the extra information field even when the lists were already loaded and no combo
        // signal fired.
        promocaoEscolhida();
        const TParamManager &params = GetParamManager();
        const bool palisto = params.HasParam(QStringLiteral("PalistoAPIKey"))
                             && !params.GetParamValue(QStringLiteral("PalistoAPIKey")).toString().trimmed().isEmpty();
        // The question comes last in the test, so the operator is asked only when the key
        // parameter has text and an import function is assigned.
        if (palisto && ImportarInscricoes() && sorteioPerguntarImportar(this))
            ImportarInscricoes()(this);
        return;
    }
    // A raffle held is only looked at.
    ButtonOk->setEnabled(false);
    GrupoSorteio->setEnabled(false);
    // The full lists are not loaded for a held raffle; each combo gets the one name found in the
    // row. These entries carry no key, so the city and praça handlers treat both as unchosen.
    ComboPromocao->addItem(sorteioTexto(CampoDe(s, "PROMOCAO_NOME")));
    ComboPremio->addItem(sorteioTexto(CampoDe(s, "PREMIO_DESCRICAO")));
    ComboCidade->addItem(sorteioTexto(CampoDe(s, "CIDADE_NOME")));
    ComboPraca->addItem(sorteioTexto(CampoDe(s, "PRACA_NOME")));
    ComboSexo->setCurrentText(CampoDe(s, "SEXO").AsString());
    ComboTipo->setCurrentIndex(CampoDe(s, "POR_PARTICIPACAO").AsString() == u"1" ? 1 : 0);
    Idade->EditIdadeInicio->setValue(CampoDe(s, "IDADE_MINIMA").AsInteger());
    // A raffle stored without a maximum age is shown with 250, the value that stands for no upper
    // limit.
    Idade->EditIdadeFim->setValue(CampoDe(s, "IDADE_MAXIMA").IsNull() ? TDmSorteio::IdadeLimite
                                                                      : CampoDe(s, "IDADE_MAXIMA").AsInteger());
    LabelRealizado->setText(sorteioTexto(CampoDe(s, "REALIZADO_POR_NOME")) + QStringLiteral(" em: ")
                            + sorteioTexto(CampoDe(s, "REALIZADO_EM")));
    // A raffle that was not cancelled gets an empty label; otherwise it reads as the name, " em: "
    // and the date.
    LabelCancelado->setText(CampoDe(s, "CANCELADO_EM").IsNull()
                                ? QString()
                                : sorteioTexto(CampoDe(s, "CANCELADO_POR_NOME")) + QStringLiteral(" em: ")
                                      + sorteioTexto(CampoDe(s, "CANCELADO_EM")));
    LabelDias->setText(sorteioTexto(CampoDe(s, "DIAS_SEM_GANHAR")));
    // `AbrirSorteio` has already fetched the details, but a raffle that reached this window by
    // another way may not have them yet. The test avoids fetching them twice.
    if (!m_dm->cdsSorteado->Active())
        s.FetchDetail(*m_dm->cdsSorteado);
    if (!m_dm->cdsParticipante->Active())
        s.FetchDetail(*m_dm->cdsParticipante);
    GridGanhadores->SetDataSet(m_dm->cdsSorteado);
    GridGanhadores->Controller().CriarColunasDosCampos(GridGanhadores->objectName());
    GridParticipantes->SetDataSet(m_dm->cdsParticipante);
    GridParticipantes->Controller().CriarColunasDosCampos(GridParticipantes->objectName());
}

// Refuses to save outside insert mode, whatever the state of the OK button, so `PrepararGravacao`
// finds a record that `Sortear` accepts.
void TFormSorteioMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (!m_dm || m_dm->cdsSorteio->State() != TDataSetState::dsInsert)
        throw EValidationError(QStringLiteral("Você não pode alterar um sorteio realizado!"));
}

// Carries the unbound controls into the record. It writes fields, so the record must be in insert
// mode, which `Validar` requires.
void TFormSorteioMan::copiarConfiguracao()
{
    TDataSet &s = *m_dm->cdsSorteio;
    // Comes before the first assignment, so ages refused here leave the record as it was.
    Idade->Validar();
    CampoDe(s, "IDADE_MINIMA").SetAsInteger(Idade->GetIdadeMinima());
    CampoDe(s, "IDADE_MAXIMA").SetAsInteger(Idade->GetIdadeMaxima());
    // A blank choice becomes null and not empty text. For city and praça the setting is then left
    // out of what is sent; for promotion and prize `ValidarSorteio` reports it as missing.
    auto chave = [&](const char *campo, QComboBox *combo) {
        const QString v = combo->currentData().toString();
        if (v.isEmpty())
            CampoDe(s, campo).Clear();
        else
            CampoDe(s, campo).SetAsString(v);
    };
    chave("PROMOCAO_ID", ComboPromocao);
    chave("PREMIO_ID", ComboPremio);
    chave("CIDADE_ID", ComboCidade);
    chave("PRACA_ID", ComboPraca);
    // SEXO takes the visible text, while the raffle type takes the item's key.
    CampoDe(s, "SEXO").SetAsString(ComboSexo->currentText());
    CampoDe(s, "POR_PARTICIPACAO").SetAsString(ComboTipo->currentData().toString());
}

// Draws, asks, and cancels if refused, in that order, because the winners can be shown only once
// the server has drawn them. An exception from `Sortear` ends the method before the question, with
// the record still in insert mode.
void TFormSorteioMan::PrepararGravacao()
{
    // The raffle is the server's to draw: nothing is applied as a change; the raffle held is
    // the current row afterwards, accepted or stored as cancelled.
    copiarConfiguracao();
    ExecutarComCursorEspera([this] { m_dm->Sortear(); });
    // Asked outside the wait cursor, since the operator has to work in the dialog. Without a
    // function assigned the result counts as accepted.
    const bool aceito = ConfirmarSorteio ? ConfirmarSorteio(m_dm) : true;
    // Discarding deletes nothing here: the raffle stays stored, marked as cancelled.
    if (!aceito)
        ExecutarComCursorEspera([this] { m_dm->CancelarSorteio(); });
    // Reached for discarded raffles as well, so the event counts draws and not accepted results.
    GetAnalytics().TrackEvent(QStringLiteral("Ouvintes"), QStringLiteral("Sorteio Realizado"));
}

// ---- the raffles held ----

TFormSorteioCon::TFormSorteioCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormSorteioCon"));
    setWindowTitle(QStringLiteral("Sorteios"));
    auto *label = new QLabel(QStringLiteral("Realizado em:"), LayoutControlFiltros);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    label->setBuddy(Periodo);
    LayoutFiltros->addWidget(label);
    LayoutFiltros->addWidget(Periodo);
    ActionCancelarSorteio = BarraFerramentas->addAction(QStringLiteral("Cancelar"));
    ActionCancelarSorteio->setObjectName(QStringLiteral("ActionCancelarSorteio"));
    connect(ActionCancelarSorteio, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { CancelarSorteio(); }); });
    // Held in a replaceable function, so `CancelarSorteio` can be run with another way of asking.
    Perguntar = [](const QString &p) { return ::Confirmar(p); };
    ManFormClass = &TFormSorteioMan::staticMetaObject;
}

// Starts with today at both ends, so the first search shows only the raffles held today.
void TFormSorteioCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    Periodo->SetDataInicio(QDate::currentDate());
    Periodo->SetDataFim(QDate::currentDate());
}

// Adds the period to the base form's own conditions, and an empty end adds none. REALIZADO_EM
// carries a time, so the end is "before the next day": with 10 March at both ends the limits are
// the 10th and the 11th, and a raffle held at 18:30 on the 10th is found.
void TFormSorteioCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    auto *dm = qobject_cast<TDmSorteio *>(DataModule());
    TQueryDataSet &s = *dm->cdsSorteio;
    if (!Periodo->InicioVazio())
        s.AddCondition(QStringLiteral("REALIZADO_EM"), qcMajorOrEqual,
                       TVariant(TDateTime::fromDate(Periodo->DataInicio())), false);
    if (!Periodo->FimVazio())
        s.AddCondition(QStringLiteral("REALIZADO_EM"), qcLess,
                       TVariant(TDateTime::fromDate(Periodo->DataFim().addDays(1))), false);
}

// Takes a grid record, counted from 0, and reads it by position without moving the current row. A
// row counts as cancelled when it has the name of who cancelled it; a record out of range, or a
// closed data set, gives false.
bool TFormSorteioCon::RegistroCancelado(int record)
{
    auto *dm = qobject_cast<TDmSorteio *>(DataModule());
    if (!dm || !dm->cdsSorteio->Active())
        return false;
    TQueryDataSet &ds = *dm->cdsSorteio;
    return record >= 0 && record < ds.RecordCount()
           && !ds.ValueAt(record, ds.FieldByName(QStringLiteral("CANCELADO_POR_NOME"))).toString().isEmpty();
}

QString TFormSorteioCon::GetTituloRelatorio()
{
    return windowTitle() + QLatin1Char(' ') + Periodo->PeriodoPorExtenso();
}

// Does nothing when there is no raffle to cancel. The question comes before the server is touched,
// and a refusal leaves the list as it is, apart from the current row.
void TFormSorteioCon::CancelarSorteio()
{
    auto *dm = qobject_cast<TDmSorteio *>(DataModule());
    if (!dm || !dm->cdsSorteio->Active() || dm->cdsSorteio->IsEmpty())
        return;
    // Brings the data set to the row marked in the grid, so the id read below is that of the
    // raffle the operator sees selected.
    if (Grid->FocusedRecord() >= 0)
        dm->cdsSorteio->SetRecNo(Grid->FocusedRecord() + 1);
    if (!Perguntar(QStringLiteral("Confirma o cancelamento deste sorteio?")))
        return;
    const QString id = CampoDe(*dm->cdsSorteio, "SORTEIO_ID").AsString();
    {
        // A separate data module is used because `AbrirSorteio` replaces the conditions and rows
        // of the one it runs on, which would reduce the list to a single raffle. It must be opened
        // first, as `TDmSorteio::CancelarSorteio` takes the id from its current row.
        TDmSorteio proprio;
        proprio.AbrirSorteio(id);
        proprio.CancelarSorteio();
    }
    // The list still holds the old values, so it is searched again to show the cancellation.
    Pesquisar();
}

// ---- the manual award ----

TFormManPremiados::TFormManPremiados(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormManPremiados"));
    setWindowTitle(QStringLiteral("Premiação Manual"));
    m_ouvintes = new TDmOuvinte(this);
    m_premios = new TDMPremio(this);
    m_sorteio = new TDmSorteio(this);
    EditTelefone = new QLineEdit(TabDetalhes);
    EditTelefone->setObjectName(QStringLiteral("EditTelefone"));
    // Lets only digits in. The pattern also accepts an empty field, so `editingFinished` still
    // fires there and `BuscarPorTelefone` returns at once.
    EditTelefone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditTelefone));
    ComboNome = sorteioCombo(TabDetalhes, "ComboNome");
    ComboPremio = sorteioCombo(TabDetalhes, "ComboPremio");
    LayoutDetalhes->addRow(QStringLiteral("&Telefone:"), EditTelefone);
    LayoutDetalhes->addRow(QStringLiteral("&Nome:"), ComboNome);
    LayoutDetalhes->addRow(QStringLiteral("&Prêmio:"), ComboPremio);
    m_premios->AbrirPremiosDisponiveis();
    sorteioPreencher(ComboPremio, *m_premios->cdsPremio, "IDPREMIO", "DESCRICAO");
    connect(EditTelefone, &QLineEdit::editingFinished, this,
            [this] { ExecutarNaTela([this] { BuscarPorTelefone(); }); });
    // The leading `::` is needed: a plain `Confirmar` here would name this class's own method,
    // which takes no text.
    Perguntar = [](const QString &p) { return ::Confirmar(p); };
}

// Fills the name combo with the listeners whose telephone or mobile contains the digits, so part
// of a number is enough: "9876" finds 987654321. The data set stays open afterwards, because
// `Premiar` reads the block date from it.
void TFormManPremiados::BuscarPorTelefone()
{
    const QString digitos = EditTelefone->text().trimmed();
    if (digitos.isEmpty())
        return;
    TQueryDataSet &o = *m_ouvintes->cdsOuvintes;
    ExecutarComCursorEspera([&] {
        o.Close();
        o.ClearConditions();
        // The two conditions form a group joined by OR, since the number may be in either field.
        // The operator goes back to AND after the group, so that conditions added later narrow the
        // search instead of widening it.
        o.StartGroupConditions();
        o.DefaultOperator = qoOR;
        o.AddCondition(QStringLiteral("TELEFONE"), qcContaining, TVariant(digitos));
        o.AddCondition(QStringLiteral("CELULAR"), qcContaining, TVariant(digitos));
        o.EndGroupConditions();
        o.DefaultOperator = qoAND;
        o.Open();
    });
    // Cleared before the result is tested, so a number without listeners leaves no earlier name to
    // be awarded by mistake.
    ComboNome->clear();
    for (o.First(); !o.Eof(); o.Next())
        ComboNome->addItem(CampoDe(o, "NOME").AsString(), CampoDe(o, "CODIGO").AsString());
    if (ComboNome->count() == 0)
        throw EValidationError(QStringLiteral("Não há ouvinte cadastrado neste telefone."), EditTelefone);
    ComboNome->showPopup();
}

// Returns false only when the operator declines to award a blocked listener. A missing choice or a
// block that may not be overruled throws, and true means that the server call has returned.
bool TFormManPremiados::Premiar()
{
    const QString ouvinte = ComboNome->currentData().toString();
    if (ouvinte.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um ouvinte!"), ComboNome);
    TQueryDataSet &o = *m_ouvintes->cdsOuvintes;
    // Stops on the chosen listener, so the field read below belongs to that row. Reaching the end
    // means the listener was not found, which the `Eof` test excludes from the block check.
    for (o.First(); !o.Eof(); o.Next())
        if (CampoDe(o, "CODIGO").AsString() == ouvinte)
            break;
    const TField &venc = CampoDe(o, "VENCIMENTOSORTEIO");
    // The block holds while VENCIMENTOSORTEIO is in the future; a null or past date goes straight
    // on to the prize. With a block until 20:00 and the time at 19:00, the award is refused if the
    // parameter is off or absent, and put to the operator if it is on.
    if (!o.Eof() && !venc.IsNull() && venc.AsDateTime().toDateTime() > QDateTime::currentDateTime()) {
        const QString ate = venc.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!sorteioParametroLigado("PermitirBloqueadosManual"))
            throw EValidationError(
                QStringLiteral("Desculpe, este ouvinte não pode ser premiado antes de %1.").arg(ate));
        if (!Perguntar(QStringLiteral("Este ouvinte não deveria ser premiado antes de ") + ate
                       + QStringLiteral(". Confirma premiação mesmo assim?")))
            return false;
    }
    const QString premio = ComboPremio->currentData().toString();
    if (premio.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um prêmio!"), ComboPremio);
    m_sorteio->RealizarPremiacaoManual(ouvinte, premio);
    return true;
}

// The dialog closes only after an award. A declined question leaves it open with its choices, so
// another listener can be picked.
void TFormManPremiados::Confirmar()
{
    if (Premiar())
        TFormBaseDialog::Confirmar();
}
