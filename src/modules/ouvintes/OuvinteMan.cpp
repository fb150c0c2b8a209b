/*
 * Edits a listener, and the cities and neighbourhoods a listener refers to. The listener form
 * builds its editors first, binds them once the data module arrives, and on each edit sets the
 * city box from the record, which in turn opens the neighbourhoods and the praça in data sets
 * shared with TDmOuvinte. Its "..." button runs the neighbourhood consult as a modal dialog over a
 * data module of its own; that module notes the key of a neighbourhood added there, and the
 * listener form reads it back when the dialog ends. The city and neighbourhood forms extend the
 * generic edit form with one lookup box each.
 */
#include "OuvinteMan.h"

#include "GeografiaData.h"
#include "OuvinteData.h"

#include "core/Abort.h"
#include "core/LookupData.h"
#include "data/CamposDataSet.h"
#include "ui/controles/LookupComboBox.h"

#include "base/Guid.h"

#include "OuvintesModulos.h"

#include "core/ModuleManager.h"
#include "core/NevraLib.h"
#include "core/OrbentaLib.h"
#include "core/StringUtils.h"
#include "ui/controles/EditData.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list comes from a data set the caller supplies, and the box is not tied to any field: a
// caller that wants its choice stored calls SetDataBinding afterwards.
TLookupComboBox *manLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(160);
    return combo;
}

// The names the server gives for the places are shown by the boxes of the places.
void retirarEditor(TFormAutoEdit &form, QFormLayout &layout, const char *campo)
{
    if (QWidget *w = form.Editor(QString::fromLatin1(campo)))
        layout.setRowVisible(w, false);
}

// Turns null and unassigned alike into an empty string, so callers have one test, isEmpty(), for
// "nothing chosen".
QString manChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

// Only builds and connects the widgets; there is no data module yet, so nothing is bound here. The
// handlers connected below ask dm() for the module when they run, instead of holding one from
// construction.
TFormOuvinteMan::TFormOuvinteMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormOuvinteMan"));
    setWindowTitle(QStringLiteral("Ouvinte"));
    QWidget *d = cxTabSheetDetalhes;
    const auto texto = [d](const char *nome, int largura = 0) {
        auto *e = new QLineEdit(d);
        e->setObjectName(QString::fromLatin1(nome));
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    // Boxes that only show text. They have no binding: mostrarSomenteLeitura() fills them from the
    // record, except EditPraca, which follows the city box in cidadeAlterada().
    const auto leitura = [&texto](const char *nome) {
        QLineEdit *e = texto(nome, 160);
        e->setReadOnly(true);
        return e;
    };
    const auto check = [d](const char *caption, const char *nome) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), d);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    const auto lado = [](std::initializer_list<QWidget *> ws) {
        auto *l = new QHBoxLayout;
        for (QWidget *w : ws)
            l->addWidget(w);
        l->addStretch();
        return l;
    };
    EditNome = texto("EditNome");
    EditTelefone = texto("EditTelefone", 160);
    EditCelular = texto("EditCelular", 160);
    EditRG = texto("EditRG", 160);
    CheckPassaporte = check("Possui Passaporte", "CheckPassaporte");
    ComboSexo = new QComboBox(d);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    EditNascimento = new TEditData(d);
    EditNascimento->setObjectName(QStringLiteral("EditNascimento"));
    LabelSigno = new QLabel(d);
    LabelSigno->setObjectName(QStringLiteral("LabelSigno"));
    EditEndereco = texto("EditEndereco");
    ComboCidade = manLookup(d, "ComboCidade", *GetLookup().Obter<TCidadeDM>()->cds);
    // A listener's city box is no filter: without a city it shows nothing, not "[ Todos ]".
    ComboCidade->SetDisplayEmpty(QString());
    EditPraca = leitura("EditPraca");
    ComboBairro = new TLookupComboBox(d);
    ComboBairro->setObjectName(QStringLiteral("ComboBairro"));
    ComboBairro->setMinimumWidth(160);
    ButtonBairros = new QToolButton(d);
    ButtonBairros->setObjectName(QStringLiteral("ButtonBairros"));
    ButtonBairros->setText(QStringLiteral("..."));
    EditCEP = texto("EditCEP", 100);
    EditEmail = texto("EditEmail");
    CheckNaoEnviarEmail = check("Não en&viar E-mail", "CheckNaoEnviarEmail");
    MemoObservacoes = new QPlainTextEdit(d);
    MemoObservacoes->setObjectName(QStringLiteral("MemoObservacoes"));
    MemoObservacoes->setMaximumHeight(70);
    EditUltimaPremiacao = leitura("EditUltimaPremiacao");
    EditForaSorteio = leitura("EditForaSorteio");
    EditCadastradoEm = leitura("EditCadastradoEm");
    EditParticipacoes = leitura("EditParticipacoes");
    EditCadastradoPor = leitura("EditCadastradoPor");
    EditAlteracao = leitura("EditAlteracao");
    // Lifts the 160 pixel limit set by leitura(), because this line carries the name of a person
    // after the date and hour.
    EditAlteracao->setMaximumWidth(QWIDGETSIZE_MAX);
    EditUltimaParticipacao = leitura("EditUltimaParticipacao");

    const auto linha = [this, d](const char *caption, QWidget *editor) {
        auto *label = new QLabel(QString::fromUtf8(caption), d);
        label->setBuddy(editor);
        LayoutDetalhes->addRow(label, editor);
    };
    const auto linhaLayout = [this, d](const char *caption, QWidget *buddy, QLayout *l) {
        auto *label = new QLabel(QString::fromUtf8(caption), d);
        label->setBuddy(buddy);
        LayoutDetalhes->addRow(label, l);
    };
    linha("No&me:", EditNome);
    linhaLayout("Telefone:", EditTelefone, lado({EditTelefone, new QLabel(QStringLiteral("Celular"), d), EditCelular}));
    linhaLayout("RG:", EditRG, lado({EditRG, CheckPassaporte}));
    linha("Sexo:", ComboSexo);
    linhaLayout("Nascimento:", EditNascimento, lado({EditNascimento, LabelSigno}));
    linha("&Endereço:", EditEndereco);
    linha("Cidade:", ComboCidade);
    linha("Praça:", EditPraca);
    linhaLayout("&Bairro:", ComboBairro, lado({ComboBairro, ButtonBairros}));
    linha("CEP:", EditCEP);
    linhaLayout("E-mail:", EditEmail, lado({EditEmail, CheckNaoEnviarEmail}));
    linha("Observações:", MemoObservacoes);
    linhaLayout("Última Premiação:", EditUltimaPremiacao,
                lado({EditUltimaPremiacao, new QLabel(QStringLiteral("Fora de Sorteio até:"), d), EditForaSorteio}));
    linhaLayout("Cadastrado em:", EditCadastradoEm,
                lado({EditCadastradoEm, new QLabel(QStringLiteral("por"), d), EditCadastradoPor}));
    linhaLayout("Participações:", EditParticipacoes,
                lado({EditParticipacoes, new QLabel(QStringLiteral("Última:"), d), EditUltimaParticipacao}));
    linha("Última alteração:", EditAlteracao);

    TabParticipacoes = new QWidget(PageControl);
    TabParticipacoes->setObjectName(QStringLiteral("TabParticipacoes"));
    auto *lp = new QVBoxLayout(TabParticipacoes);
    GridParticipacoes = new TGridView(TabParticipacoes);
    GridParticipacoes->setObjectName(QStringLiteral("GridParticipacoes"));
    lp->addWidget(GridParticipacoes);
    PageControl->insertTab(1, TabParticipacoes, QStringLiteral("Participações"));

    // Qt does not support exceptions leaving a slot, so the handlers that open data sets run
    // inside ExecutarNaTela. The birth date handler only works out a label and is connected
    // directly.
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this,
            [this] { ExecutarNaTela([this] { cidadeAlterada(); }); });
    connect(ButtonBairros, &QToolButton::clicked, this, [this] { ExecutarNaTela([this] { AbrirBairros(); }); });
    connect(EditNascimento, &TEditData::dataAlterada, this, [this] { nascimentoAlterado(); });
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int i) { ExecutarNaTela([this, i] { abaAlterada(i); }); });
    // Leaving the name or the address capitalises each word.
    for (QLineEdit *e : {EditNome, EditEndereco})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // The text is replaced only when it really differs, and not in a read-only box. For
            // the name BeforePost does the same again; the address has no such step there, so this
            // is where it gets its capitals.
            const QString t = TStringUtils::FirstUpper(e->text());
            if (t != e->text() && !e->isReadOnly())
                e->setText(t);
        });
    resize(620, 640);
}

// Null while no data module is set or when it is of another class, which is why most handlers
// return early on it.
TDmOuvinte *TFormOuvinteMan::dm() const
{
    return qobject_cast<TDmOuvinte *>(DataModule());
}

// The base goes first, since dm() and DataSource are used right after it. ComboBairro lists
// cdsBairros and writes BAIRRO, so its choices follow whatever city AbrirBairrosPorCidade opened.
// ComboCidade gets no binding: the city only narrows the neighbourhoods, and the listener stores
// the neighbourhood.
void TFormOuvinteMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TDmOuvinte *m = dm();
    if (!m)
        return;
    const auto ligar = [this](QLineEdit *e, const char *campo) {
        new TEditBinding(e, DataSource, QString::fromLatin1(campo));
    };
    ligar(EditNome, "NOME");
    ligar(EditTelefone, "TELEFONE");
    ligar(EditCelular, "CELULAR");
    ligar(EditRG, "RG");
    ligar(EditEndereco, "ENDERECO");
    ligar(EditCEP, "CEP");
    ligar(EditEmail, "EMAIL");
    new TCheckBinding(CheckPassaporte, DataSource, QStringLiteral("PASSAPORTE"));
    new TCheckBinding(CheckNaoEnviarEmail, DataSource, QStringLiteral("NAOENVIAREMAIL"));
    new TImageComboBinding(ComboSexo, DataSource, QStringLiteral("SEXO"),
                           {{QStringLiteral("F"), QStringLiteral("Feminino"), {}},
                            {QStringLiteral("M"), QStringLiteral("Masculino"), {}}});
    new TDateBinding(EditNascimento, DataSource, QStringLiteral("DATANASCIMENTO"));
    new TMemoBinding(MemoObservacoes, DataSource, QStringLiteral("OBSERVACOES"));
    TConfiguradorLookupComboBox::Executar(*ComboBairro, *m->cdsBairros, {ocComboListaFixa});
    ComboBairro->SetDataBinding(&CampoDe(*m->cdsOuvintes, "BAIRRO"));
    GridParticipacoes->SetDataSet(m->cdsOuvinteParticipacao);
    GridParticipacoes->Controller().CriarColunasDosCampos(GridParticipacoes->objectName());
}

// Copies values once instead of following the record, so it has to be called again when another
// record is edited. It needs a TDmOuvinte already set.
void TFormOuvinteMan::mostrarSomenteLeitura()
{
    TDmOuvinte *m = dm();
    TDataSet &o = *m->cdsOuvintes;
    if (!o.Active())
        return;
    const auto data = [&o](const char *campo, bool comHora) {
        // A null date must become empty text here, before the conversion, or the box would show a
        // date the record does not have.
        const TField &f = CampoDe(o, campo);
        if (f.IsNull())
            return QString();
        const QDateTime dt = f.AsDateTime().toDateTime();
        return dt.toString(comHora ? QStringLiteral("dd/MM/yyyy hh:mm") : QStringLiteral("dd/MM/yyyy"));
    };
    EditUltimaPremiacao->setText(data("ULTIMAPREMIACAO", true));
    EditForaSorteio->setText(data("VENCIMENTOSORTEIO", false));
    EditCadastradoEm->setText(data("CADASTRADO_EM", true));
    EditCadastradoPor->setText(CampoDe(o, "CADASTRADO_POR_NOME").AsString());
    EditParticipacoes->setText(CampoDe(o, "PARTICIPACOES").AsString());
    EditUltimaParticipacao->setText(data("ULTIMA_PARTICIPACAO", true));
    // The last change "por" whom, when the server knows him.
    QString alteracao = data("ALTERACAO", true);
    if (!alteracao.isEmpty() && !CampoDe(o, "ATENDENTE_NOME").IsNull())
        alteracao += QStringLiteral(" por ") + CampoDe(o, "ATENDENTE_NOME").AsString();
    EditAlteracao->setText(alteracao);
}

void TFormOuvinteMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    mostrarSomenteLeitura();
    // Works out age and sign for the date already in the box, without waiting for the user to
    // change it.
    nascimentoAlterado();
}

// Both keys are read before the city box is touched, because setting it can reopen the list behind
// the neighbourhood box, which is bound to BAIRRO. The neighbourhood is put back last, when the
// list of its city is open and can show its name.
void TFormOuvinteMan::IniciarEdicao()
{
    TFormBaseEditDx::IniciarEdicao();
    TDmOuvinte *m = dm();
    if (!m)
        return;
    const QString bairro = CampoDe(*m->cdsOuvintes, "BAIRRO").AsString();
    const QString cidade = CampoDe(*m->cdsOuvintes, "CODCIDADE").AsString();
    ComboCidade->SetValor(cidade.isEmpty() ? TVariant::null() : TVariant(cidade));
    // Called directly so the list and the praça are right even if the box already showed this
    // city. Should the box have signalled as well, the second pass finds the same city open and
    // only fetches the praça again.
    cidadeAlterada();
    if (!bairro.isEmpty())
        ComboBairro->SetValor(TVariant(bairro));
    mostrarSomenteLeitura();
}

void TFormOuvinteMan::cidadeAlterada()
{
    TDmOuvinte *m = dm();
    if (!m)
        return;
    const QString cidade = manChave(ComboCidade);
    ButtonBairros->setEnabled(!cidade.isEmpty());
    if (cidade.isEmpty()) {
        m->cdsBairros->Close();
        EditPraca->clear();
        return;
    }
    // The same city is not fetched twice. The Active() test covers a city cleared and chosen
    // again: clearing closes the list but CidadeBairros() still holds the old key, so comparing
    // keys alone would leave the list closed.
    if (cidade != m->CidadeBairros() || !m->cdsBairros->Active())
        m->AbrirBairrosPorCidade(cidade);
    // The praça of the chosen city, whatever the stored one.
    TQueryDataSet &p = *m->cdsPraca;
    p.Close();
    p.Params().ParamByName(QStringLiteral("PCODCID")).SetValue(TVariant(cidade));
    p.Open();
    EditPraca->setText(p.IsEmpty() ? QString() : CampoDe(p, "PRACA_NOME").AsString());
}

void TFormOuvinteMan::nascimentoAlterado()
{
    // The field's binding shows a missing birth date as its own null stand-in, not the
    // editor's, so both mean no date here.
    const QDate data = EditNascimento->Data();
    if (!data.isValid() || data <= TDateBinding::DataNula().date()) {
        LabelSigno->clear();
        return;
    }
    // Takes the day from the data module's Hoje(), so the age shown and the minimum age rule count
    // from the same date.
    LabelSigno->setText(
        QStringLiteral("%1 %2").arg(CalcularIdade(data, TDmOuvinte::Hoje()())).arg(SignoDoZodiaco(data)));
}

// Fetches the calls when their tab is shown, so opening a listener does not wait for them. It
// compares the page, not its number, so moving the tab does no harm; index -1, when no tab is
// current, gives a null widget and also returns.
void TFormOuvinteMan::abaAlterada(int index)
{
    TDmOuvinte *m = dm();
    if (!m || PageControl->widget(index) != TabParticipacoes || !m->cdsOuvintes->Active())
        return;
    m->cdsOuvintes->FetchDetail(*m->cdsOuvinteParticipacao);
}

void TFormOuvinteMan::AbrirBairros()
{
    TDmOuvinte *m = dm();
    const QString cidade = manChave(ComboCidade);
    if (!m || cidade.isEmpty())
        return;
    // Without the neighbourhood module registered the button does nothing, since the consult needs
    // it in SetModule.
    TEntityModule *modulo = qobject_cast<TEntityModule *>(GetModuleManager().FindModule(OuvintesModuloIDs::Bairros));
    if (!modulo)
        return;
    auto *bairros = new TBairroDM;
    // Declared before the form so that it is destroyed after it: the form holds a pointer to this
    // data module.
    std::unique_ptr<TBairroDM> dono(bairros);
    std::unique_ptr<TFormBairroCon> con(new TFormBairroCon);
    con->SetDataModule(bairros);
    con->SetModule(modulo);
    // Has to follow SetDataModule: choosing the city starts a search, and the search writes its
    // condition into the data module.
    con->SetCidadeID(cidade);
    con->exec();
    const QString novo = con->FNovoBairroID();
    // Reopened even though the city is the same, unlike in cidadeAlterada(), because rows may have
    // been added or changed in the dialog and the box must find the new key.
    m->AbrirBairrosPorCidade(cidade);
    TDataSet &o = *m->cdsOuvintes;
    // BAIRRO is written directly below, and a field can be changed only while the record is in
    // edit or insert.
    if (o.State() != TDataSetState::dsEdit && o.State() != TDataSetState::dsInsert)
        o.Edit();
    ComboBairro->SetValor(novo.isEmpty() ? TVariant::null() : TVariant(novo));
    if (novo.isEmpty())
        CampoDe(o, "BAIRRO").Clear();
    else
        CampoDe(o, "BAIRRO").SetAsString(novo);
    EditCEP->setFocus();
}

// The age question comes after the base's checks, so the user is not asked about a record those
// checks already refuse. Answering no ends in Abort(), which keeps the save from going on.
void TFormOuvinteMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (TDmOuvinte *m = dm(); m && !m->ValidarIdadeMinimaOuvinte())
        Abort();
}

TFormCidadeMan::TFormCidadeMan(QWidget *owner) : TFormAutoEdit(owner)
{
    setObjectName(QStringLiteral("TFormCidadeMan"));
    setWindowTitle(QStringLiteral("Cidade"));
}

// Runs again whenever the editors are rebuilt. The base lays out its rows first and the praça row
// is added below them; without a data set or a PRACA_ID field the pointer stays null, and
// IniciarEdicao() relies on that.
void TFormCidadeMan::CriarEditores()
{
    // The form's rows go when the editors are made again, and this box with them.
    ComboPraca = nullptr;
    TFormAutoEdit::CriarEditores();
    if (!DataSet() || !DataSet()->FindField(QStringLiteral("PRACA_ID")))
        return;
    ComboPraca = manLookup(cxTabSheetDetalhes, "ComboPraca", *GetLookup().Obter<TDmPraca>()->cds);
    ComboPraca->SetDataBinding(&CampoDe(*DataSet(), "PRACA_ID"));
    auto *label = new QLabel(QStringLiteral("Praça:"), cxTabSheetDetalhes);
    label->setBuddy(ComboPraca);
    LayoutDetalhes->addRow(label, ComboPraca);
}

void TFormCidadeMan::IniciarEdicao()
{
    TFormAutoEdit::IniciarEdicao();
    // The box writes the field; what the record holds it is told.
    if (ComboPraca)
        ComboPraca->SetValor(CampoDe(*DataSet(), "PRACA_ID").Value());
}

TFormBairroMan::TFormBairroMan(QWidget *owner) : TFormAutoEdit(owner)
{
    setObjectName(QStringLiteral("TFormBairroMan"));
    setWindowTitle(QStringLiteral("Bairro"));
}

void TFormBairroMan::CriarEditores()
{
    // The form's rows go when the editors are made again, and this box with them.
    ComboZona = nullptr;
    TFormAutoEdit::CriarEditores();
    if (!DataSet() || !DataSet()->FindField(QStringLiteral("ZONAID")))
        return;
    // Hides the read-only name the base made a row for, as the box added below shows the same zone
    // and lets it be changed.
    retirarEditor(*this, *LayoutDetalhes, "ZONA_NOME");
    ComboZona = manLookup(cxTabSheetDetalhes, "ComboZona", *GetLookup().Obter<TZonaDM>()->cds);
    ComboZona->SetDataBinding(&CampoDe(*DataSet(), "ZONAID"));
    auto *label = new QLabel(QStringLiteral("Zona:"), cxTabSheetDetalhes);
    label->setBuddy(ComboZona);
    LayoutDetalhes->addRow(label, ComboZona);
}

// The value is passed on even when null, so the box does not keep the zone of the record edited
// before.
void TFormBairroMan::IniciarEdicao()
{
    TFormAutoEdit::IniciarEdicao();
    if (ComboZona)
        ComboZona->SetValor(CampoDe(*DataSet(), "ZONAID").Value());
}

// Reads the same provider as the neighbourhoods of TDmOuvinte, but in a data set of its own, so
// searching and editing in the consult does not move the list behind the listener form.
TBairroDM::TBairroDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("BairroDM"));
    cdsBairros = &AddDataSet(QStringLiteral("cdsBairros"), QStringLiteral("dspBairros"));
    TQueryDataSet &b = *cdsBairros;
    using F = TFieldType;
    NovoCampo(b, "CODIGO", F::ftString, 38, "Código").SetVisible(false);
    NovoCampo(b, "NOME", F::ftString, 20, "Nome").SetRequired(true);
    NovoCampo(b, "CIDADE", F::ftString, 38, "Cidade").SetRequired(true).SetVisible(false);
    NovoCampo(b, "ZONAID", F::ftString, 38, "Zona").SetVisible(false);
    NovoCampo(b, "ZONA_NOME", F::ftString, 30, "Zona").SetReadOnly(true);
    b.SetPKField(QStringLiteral("CODIGO"));
    b.AddErrorMessage(QStringLiteral("UNQ_BAIRROS_NOME_CIDADE"), QStringLiteral("Bairro já cadastrado!"));
    // Cidade is read when the row is created, so it must already hold the city on screen; the
    // consult updates it each time its box changes.
    b.OnNewRecord = [this](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "CIDADE").SetAsString(Cidade);
    };
    // Notes the key of inserted rows only, so editing an existing neighbourhood leaves it as it
    // was. After several inserts the last one counts, and that is the one the listener form
    // selects.
    b.BeforePost = [this](TDataSet &d) {
        if (d.State() == TDataSetState::dsInsert)
            NovoBairroID = CampoDe(d, "CODIGO").AsString();
    };
    SetDataSet(cdsBairros);
}

TFormBairroCon::TFormBairroCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormBairroCon"));
    setWindowTitle(QStringLiteral("Bairros"));
    auto *label = new QLabel(QStringLiteral("&Cidade:"), LayoutControlFiltros);
    ComboCidade = manLookup(LayoutControlFiltros, "ComboCidade", *GetLookup().Obter<TCidadeDM>()->cds);
    label->setBuddy(ComboCidade);
    LayoutFiltros->addWidget(label);
    LayoutFiltros->addWidget(ComboCidade);
    connect(ComboCidade, &TLookupComboBox::valorAlterado, this, [this] {
        executar([this] {
            // The city reaches the data module before the search and before "new" is enabled, so a
            // row created from here on belongs to the city shown. The test is for a change made
            // before SetDataModule.
            if (m_dm)
                m_dm->Cidade = CidadeID();
            if (!CidadeID().isEmpty())
                Pesquisar();
            atualizarAcoes();
        });
    });
}

// m_dm is set before the base runs, so AplicarFiltros() and AposPesquisar() find it ready if the
// base starts a search. Only a TBairroDM is accepted.
void TFormBairroCon::SetDataModule(TCustomDM *value)
{
    m_dm = qobject_cast<TBairroDM *>(value);
    ORBENTA_ASSERT(m_dm != nullptr);
    TFormBaseConsultaCadastro::SetDataModule(value);
    atualizarAcoes();
}

QString TFormBairroCon::CidadeID() const
{
    return manChave(ComboCidade);
}

// Goes through the box, so the handler connected in the constructor does the rest: it passes the
// city to the data module and searches.
void TFormBairroCon::SetCidadeID(const QString &cidade)
{
    ComboCidade->SetValor(cidade.isEmpty() ? TVariant::null() : TVariant(cidade));
}

// Empty when no neighbourhood was inserted while the dialog was open.
QString TFormBairroCon::FNovoBairroID() const
{
    return m_dm ? m_dm->NovoBairroID : QString();
}

void TFormBairroCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    // Without a city no neighbourhood is listed.
    const QString cidade = CidadeID();
    // "-" stands in for a missing city: keys come from Guid::create(), so no row matches and the
    // list comes back empty instead of showing every city's neighbourhoods.
    m_dm->cdsBairros->AddCondition(QStringLiteral("CIDADE"), qcEqual,
                                   TVariant(cidade.isEmpty() ? QStringLiteral("-") : cidade), false);
}

// Applies the city rule again after the base's own work, so a search cannot leave "new" enabled
// without a city.
void TFormBairroCon::AposPesquisar()
{
    TFormBaseConsultaCadastro::AposPesquisar();
    atualizarAcoes();
}

// A neighbourhood needs a city: OnNewRecord copies the chosen one into the required and hidden
// CIDADE, which the user could not fill in. ActionNovo may be null, hence the test.
void TFormBairroCon::atualizarAcoes()
{
    if (ActionNovo)
        ActionNovo->setEnabled(!CidadeID().isEmpty());
}
