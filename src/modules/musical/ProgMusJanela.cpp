/*
 * Connects the music schedule to the main window: it opens, reloads, saves and closes the editors
 * in the window's tabs, and supplies the dialogs around them for choosing a model, deleting a day,
 * copying a day and viewing a month at a glance. RegistrarTelasProgramacaoMusical has to run
 * before the menu entries and the "open" links of other screens reach this code. An open editor is
 * found by looking through the tabs for its date, so no separate list is kept, and deleting or
 * copying uses that search to bring the affected tab up to date.
 */
#include "ProgMusJanela.h"

#include "MusicalParametros.h"
#include "ECADForm.h"
#include "ModeloData.h"
#include "ModeloForm.h"
#include "ProgMusDialogos.h"
#include "MusicalServidor.h"
#include "ProgMusData.h"
#include "ProgMusGerarForm.h"
#include "ProgMusicalForm.h"

#include "core/Abort.h"
#include "core/Autenticacao.h"
#include "core/ClientConnection.h"
#include "rpc/RpcChannel.h"
#include "core/Logging.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "remote/NevraLibraryProxies.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/PequenosDialogos.h"
#include "ui/forms/InputForm.h"
#include "ui/main/BaseMain.h"
#include "ui/main/FormTabSheet.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Asks the server on each call, so the answer includes days that other stations have created or
// deleted.
bool progMusJanelaExiste(const QString &empresa, const QDate &data)
{
    const TMusicalServidor::TCanal canal = TMusicalServidor::Canal();
    return CoMusicalService::Create(*canal.message, *canal.channel)
        ->ExisteProgMusical(TDateTime::fromDate(data), empresa);
}

} // namespace

namespace ProgMusJanela {

// Searches each tab to any depth, since the editor sits inside a tab sheet. Null when the day is
// not open.
TFormProgMusical *EditorDaData(TBaseMainForm &janela, const QDate &data)
{
    for (int i = 0; i < janela.PageControl->count(); ++i)
        for (TFormProgMusical *f : janela.PageControl->widget(i)->findChildren<TFormProgMusical *>())
            if (f->Data() == data)
                return f;
    return nullptr;
}

// Keeps one editor per day: an open one is brought to the front, otherwise a missing schedule is
// first created from a model and a new tab is opened. Callers pass -1 as the hour when none was
// chosen.
void AbrirProgMusical(TBaseMainForm &janela, int hora, const QDate &data)
{
    if (janela.FechandoFormPrincipal() || !data.isValid())
        return;
    if (TFormProgMusical *f = EditorDaData(janela, data)) {
        for (int i = 0; i < janela.PageControl->count(); ++i)
            if (janela.PageControl->widget(i)->isAncestorOf(f))
                janela.PageControl->setCurrentIndex(i);
        // Reloaded before the hour is set, so that SetHora works on the current rows.
        f->AtualizarProgramacao();
        f->SetHora(hora);
        return;
    }
    if (!progMusJanelaExiste(GetParamManager().CompanyID(), data)) {
        if (!Confirmar(QStringLiteral("Programação musical de %1 não existe. Deseja criar?")
                           .arg(QLocale().toString(data, QLocale::ShortFormat))))
            return;
        TDmModelo modelos;
        modelos.OpenLookups();
        // The model of that day of the week is offered as the selected entry; the user may pick
        // another. Cancelling the chooser leaves with nothing created.
        QString modelo = modelos.DiaSemanaModelo(data), nome;
        if (!TFormAbrirModelo::SelecionarModelo(modelo, nome))
            return;
        // A temporary data module creates the day on its own. This has to finish before the editor
        // below loads the date.
        ExecutarComCursorEspera([&] {
            TProgMusData dm;
            dm.CriarProgramacao(data, modelo);
        });
    }
    auto *sheet = new TFormTabSheet(janela.PageControl);
    auto *f = new TFormProgMusical(sheet);
    try {
        f->SetData(data);
        f->SetHora(hora);
    } catch (...) {
        // The editor is a child of the sheet, so this removes both and no empty tab is left behind
        // when loading fails.
        delete sheet;
        throw;
    }
    ExibirFormNaAba(f, sheet);
}

void AbrirProgMusical(TBaseMainForm &janela)
{
    const TDateTime d =
        TFormDialogData::ObterData(QStringLiteral("Abrir Programação"), TDateTime::fromDate(QDate::currentDate()));
    if (d.value() == TFormDialogData::DataVazia || !d.date().isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
    AbrirProgMusical(janela, -1, d.date());
}

void AtualizarProgramacao(TBaseMainForm &janela, const QDate &data)
{
    if (TFormProgMusical *f = EditorDaData(janela, data))
        f->AtualizarProgramacao();
}

// Closes the tab without saving the editor in it. Excluir relies on this when the whole day is
// about to be deleted.
void FecharProgramacao(TBaseMainForm &janela, const QDate &data)
{
    TFormProgMusical *f = EditorDaData(janela, data);
    if (!f)
        return;
    for (int i = 0; i < janela.PageControl->count(); ++i) {
        QWidget *w = janela.PageControl->widget(i);
        if (w->isAncestorOf(f)) {
            // removeTab only takes the page out of the control; the page and the editor inside it
            // are freed by the delete. The loop must end here, because the tab count has changed
            // and f no longer exists.
            janela.PageControl->removeTab(i);
            delete w;
            return;
        }
    }
}

void SalvarProgramacoes(TBaseMainForm &janela)
{
    for (int i = 0; i < janela.PageControl->count(); ++i)
        for (TFormProgMusical *f : janela.PageControl->widget(i)->findChildren<TFormProgMusical *>())
            f->SalvarProgramacao();
}

void Exportar(TBaseMainForm &janela)
{
    // Saves every open editor first, so the export does not miss changes that are only on the
    // screen.
    SalvarProgramacoes(janela);
    // The dialog starts on the day of the current tab, or on today when that tab holds no schedule
    // editor.
    QDate dia = QDate::currentDate();
    if (QWidget *atual = janela.PageControl->currentWidget())
        if (auto *f = atual->findChild<TFormProgMusical *>())
            dia = f->Data();
    TFormExportacao::Exportar(GetIntegracaoFactoryAtualizada().FormClassExportacao(), dia);
}

} // namespace ProgMusJanela

// The callbacks receive just a day, or a day and an hour, so they look for the main window at the
// moment of the call; if there is none, nothing happens.
void RegistrarTelasProgramacaoMusical()
{
    // The generator's "Abrir" opens the day in the music main window.
    TFormProgMusGerar::DefinirAbrirProgramacao([](const QDate &dia) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *janela = qobject_cast<TBaseMainForm *>(w)) {
                ProgMusJanela::AbrirProgMusical(*janela, -1, dia);
                return;
            }
    });
    // The ECAD consult's "Abrir programação" opens the day and hour of its row there too.
    TFormECADCon::SetAbrirProgramacao([](const QDate &dia, int hora) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *janela = qobject_cast<TBaseMainForm *>(w)) {
                ProgMusJanela::AbrirProgMusical(*janela, hora, dia);
                return;
            }
    });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaAbrir,
                                 [](TBaseMainForm &j) { ProgMusJanela::AbrirProgMusical(j); });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaExcluir, [](TBaseMainForm &j) {
        TFormExcluirProgMusical f(&j);
        f.exec();
    });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaCopiar, [](TBaseMainForm &j) {
        ExigirAutorizacao(86);
        TFormProgMusCopiar f(&j);
        f.exec();
    });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaModelos, [](TBaseMainForm &j) {
        QString id, nome;
        if (!TFormAbrirModelo::SelecionarModelo(id, nome))
            return;
        // One tab per model: when the chosen one is already open, its tab is brought forward and
        // its content is left as it is.
        for (int i = 0; i < j.PageControl->count(); ++i)
            for (TFormModeloMan *f : j.PageControl->widget(i)->findChildren<TFormModeloMan *>())
                if (f->CodigoModelo() == id) {
                    j.PageControl->setCurrentIndex(i);
                    return;
                }
        auto *sheet = new TFormTabSheet(j.PageControl);
        auto *f = new TFormModeloMan(sheet);
        try {
            f->SetCodigoModelo(id);
            f->SetNomeModelo(nome);
        } catch (...) {
            delete sheet;
            throw;
        }
        ExibirFormNaAba(f, sheet);
    });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaExportar, [](TBaseMainForm &j) { ProgMusJanela::Exportar(j); });
    TBaseMainForm::RegistrarTela(ProgMusJanela::TelaPainel, [](TBaseMainForm &j) {
        // The panel is opened once; a second request only shows its tab.
        for (int i = 0; i < j.PageControl->count(); ++i)
            if (j.PageControl->widget(i)->findChild<TFormMusicalGradeDias *>()) {
                j.PageControl->setCurrentIndex(i);
                return;
            }
        j.AbrirForm(&TFormMusicalGradeDias::staticMetaObject);
    });
}

// ---- model chooser ----------------------------------------------------------------------------

TFormAbrirModelo::TFormAbrirModelo(QWidget *parent)
    : QDialog(parent ? parent : ObterJanelaAtiva()), m_dm(std::make_unique<TDmModelo>())
{
    setObjectName(QStringLiteral("TFormAbrirModelo"));
    setWindowTitle(QStringLiteral("Abrir Modelo"));
    auto *box = new QVBoxLayout(this);
    Lista = new QListWidget(this);
    box->addWidget(Lista);
    auto *botoes = new QDialogButtonBox(this);
    ButtonOK = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ButtonOK->setDefault(true);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ButtonNovo = botoes->addButton(QStringLiteral("&Novo"), QDialogButtonBox::ActionRole);
    ButtonEditar = botoes->addButton(QStringLiteral("Editar"), QDialogButtonBox::ActionRole);
    ButtonExcluir = botoes->addButton(QStringLiteral("E&xcluir"), QDialogButtonBox::ActionRole);
    ButtonCopiar = botoes->addButton(QStringLiteral("Co&piar"), QDialogButtonBox::ActionRole);
    // Pressing OK with nothing selected does nothing. A double click needs no such check, as it
    // happens on an item.
    connect(botoes, &QDialogButtonBox::accepted, this, [this] {
        if (Lista->currentItem())
            accept();
    });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Lista, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // These four buttons have the action role, so the button box does not close the dialog for
    // them; Novo closes it by itself.
    connect(ButtonNovo, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Novo(); }); });
    connect(ButtonEditar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Editar(); }); });
    connect(ButtonExcluir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Excluir(); }); });
    connect(ButtonCopiar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Copiar(); }); });
    connect(Lista, &QListWidget::currentRowChanged, this, [this](int r) {
        for (QPushButton *b : {ButtonOK, ButtonEditar, ButtonExcluir, ButtonCopiar})
            b->setEnabled(r >= 0);
    });
    box->addWidget(botoes);
    // Carregar only walks the records, so the data set has to be open before it.
    m_dm->OpenLookups();
    Carregar();
}

// Defined here, where TDmModelo is a complete type, as the unique_ptr needs that to delete it.
TFormAbrirModelo::~TFormAbrirModelo() = default;

// Rebuilds the list from the records already in cdsModelo, without asking the server. The code to
// focus may be empty or gone; the first model is selected then.
void TFormAbrirModelo::Carregar(const QString &focar)
{
    Lista->clear();
    TQueryDataSet &ds = *m_dm->cdsModelo;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto *item = new QListWidgetItem(ds.FieldByName(QStringLiteral("DESCRICAO")).AsString(), Lista);
        // The code travels with the item, so sorting by name cannot separate a model from its
        // code.
        item->setData(Qt::UserRole, ds.FieldByName(QStringLiteral("CODIGO")).AsString());
    }
    // Sorts before the selection below, which goes by row number.
    Lista->sortItems();
    for (int i = 0; i < Lista->count(); ++i)
        if (Lista->item(i)->data(Qt::UserRole).toString() == focar)
            Lista->setCurrentRow(i);
    if (!Lista->currentItem() && Lista->count() > 0)
        Lista->setCurrentRow(0);
    // Set directly as well, because an empty list stays at row -1 and sends no change signal that
    // would disable the buttons.
    for (QPushButton *b : {ButtonOK, ButtonEditar, ButtonExcluir, ButtonCopiar})
        b->setEnabled(Lista->currentItem() != nullptr);
}

// An empty result means no selection, and the actions below stop on it.
QString TFormAbrirModelo::focado() const
{
    return Lista->currentItem() ? Lista->currentItem()->data(Qt::UserRole).toString() : QString();
}

// Asks until the name is usable or the user cancels. After a refusal the typed text stays in nome
// and is offered again for correction. On true, nome is trimmed.
bool TFormAbrirModelo::PerguntarNome(QString &nome)
{
    for (;;) {
        if (!TFormInput::Text(QStringLiteral("Modelo"), QStringLiteral("Entre com o nome do modelo:"), nome))
            return false;
        if (nome.trimmed().isEmpty()) {
            MostrarAlerta(QStringLiteral("Você precisa digitar um nome!"));
            continue;
        }
        bool existe = false;
        // Compares without regard to case or outer blanks, so " manhã" is refused when "Manhã" is
        // in the list.
        for (int i = 0; i < Lista->count(); ++i)
            existe = existe || Lista->item(i)->text().compare(nome.trimmed(), Qt::CaseInsensitive) == 0;
        if (existe) {
            MostrarAlerta(QStringLiteral("Já existe um modelo com esse nome!"));
            continue;
        }
        nome = nome.trimmed();
        return true;
    }
}

void TFormAbrirModelo::Novo()
{
    QString nome;
    if (!PerguntarNome(nome))
        return;
    TQueryDataSet &ds = *m_dm->cdsModelo;
    ds.Append();
    ds.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(nome);
    ds.Post();
    // Read while the new record is still current; Carregar moves through the data set and would
    // lose the place.
    const QString id = ds.FieldByName(QStringLiteral("CODIGO")).AsString();
    ds.ApplyUpdates(0);
    Carregar(id);
    // A new model counts as the choice: the dialog closes with it selected and SelecionarModelo
    // returns it.
    accept();
}

void TFormAbrirModelo::Editar()
{
    const QString id = focado();
    QString nome = Lista->currentItem() ? Lista->currentItem()->text() : QString();
    if (id.isEmpty() || !PerguntarNome(nome))
        return;
    TQueryDataSet &ds = *m_dm->cdsModelo;
    // Loading the list left the data set at its end, so the selected record has to be found again
    // before it is edited.
    if (!ds.Locate(QStringLiteral("CODIGO"), TVariant(id)))
        return;
    ds.Edit();
    ds.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(nome);
    ds.Post();
    ds.ApplyUpdates(0);
    Carregar(id);
}

void TFormAbrirModelo::Excluir()
{
    const QString id = focado();
    if (id.isEmpty() || !::Confirmar(QStringLiteral("Confirma exclusão deste modelo?")))
        return;
    TQueryDataSet &ds = *m_dm->cdsModelo;
    if (!ds.Locate(QStringLiteral("CODIGO"), TVariant(id)))
        return;
    ds.Delete();
    ds.ApplyUpdates(0);
    // No code to focus, as the model is gone; the selection goes to the first one left.
    Carregar();
}

void TFormAbrirModelo::Copiar()
{
    const QString id = focado();
    QString nome;
    if (id.isEmpty() || !PerguntarNome(nome))
        return;
    const TMusicalServidor::TCanal canal = TMusicalServidor::Canal();
    CoMusicalService::Create(*canal.message, *canal.channel)->CopiarModelo(id, nome);
    // The server made the copy, so the local records do not have it until they are read again. The
    // copy's code is not returned, which is why the original stays focused.
    m_dm->cdsModelo->Close();
    m_dm->cdsModelo->Open();
    Carregar(id);
}

// The code is both input and output: it selects the model shown first and receives the one chosen.
// On false both texts are unchanged, but models created, renamed or deleted in the meantime stay
// so.
bool TFormAbrirModelo::SelecionarModelo(QString &codigoModelo, QString &nomeModelo)
{
    TFormAbrirModelo f;
    f.Carregar(codigoModelo);
    if (f.exec() != QDialog::Accepted || !f.Lista->currentItem())
        return false;
    codigoModelo = f.focado();
    nomeModelo = f.Lista->currentItem()->text();
    return true;
}

// ---- deletion dialog --------------------------------------------------------------------------

TFormExcluirProgMusical::TFormExcluirProgMusical(TBaseMainForm *janela, QWidget *owner)
    : TFormBaseDialog(owner ? owner : janela), m_janela(janela)
{
    setObjectName(QStringLiteral("TFormExcluirProgMusical"));
    setWindowTitle(QStringLiteral("Excluir Programação"));
    EditData = new QDateEdit(QDate::currentDate(), this);
    EditData->setCalendarPopup(true);
    RadioToda = new QRadioButton(QStringLiteral("Excluir &TODA programação"), this);
    RadioAutomatica = new QRadioButton(QStringLiteral("Excluir apenas a programação &automática"), this);
    RadioToda->setChecked(true);
    ComboHoraInicio = ProgMusComboHoras(this, nullptr, 0);
    ComboHoraFim = ProgMusComboHoras(this, nullptr, 23);
    auto *horas = new QWidget(this);
    auto *linha = new QHBoxLayout(horas);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(ComboHoraInicio);
    linha->addWidget(new QLabel(QStringLiteral("a"), horas));
    linha->addWidget(ComboHoraFim);
    LayoutDetalhes->addRow(QStringLiteral("&Data:"), EditData);
    LayoutDetalhes->addRow(RadioToda);
    LayoutDetalhes->addRow(RadioAutomatica);
    LayoutDetalhes->addRow(QStringLiteral("&Hora:"), horas);
    // The hours count only when the automatic rows alone are deleted; deleting everything takes
    // the whole day.
    const auto habilitar = [this] {
        ComboHoraInicio->setEnabled(RadioAutomatica->isChecked());
        ComboHoraFim->setEnabled(RadioAutomatica->isChecked());
    };
    connect(RadioAutomatica, &QRadioButton::toggled, this, habilitar);
    // RadioAutomatica starts unchecked and sends no signal, so the first state is set by hand.
    habilitar();
    // OK asks and deletes (accept); the base's OK would only close the dialog.
    disconnect(ButtonOK, &QPushButton::clicked, this, &TFormBaseDialog::ActionOKExecute);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormExcluirProgMusical::accept);
}

// The checks come first and throw, each naming the date editor; the questions follow, and
// declining one returns false. Nothing is changed before both stages have passed.
bool TFormExcluirProgMusical::Excluir()
{
    const QDate dia = EditData->date();
    if (!dia.isValid())
        throw EValidationError(QStringLiteral("Data inválida."), EditData);
    if (!progMusJanelaExiste(GetParamManager().CompanyID(), dia))
        throw EValidationError(QStringLiteral("Não existe programação nesta data."), EditData);
    // Past days can be deleted only while this parameter is on. Today is not a past day, but it
    // gets a second question below.
    if (dia < QDate::currentDate() && !MusicalParametros::Ligado("ProgramacaoMusicalRetroativa"))
        throw EValidationError(QStringLiteral("Você não pode alterar uma programação passada."), EditData);
    if (!::Confirmar(
            QStringLiteral("Confirma exclusão da programação de %1?").arg(dia.toString(QStringLiteral("dd/MM/yyyy")))))
        return false;
    if (dia == QDate::currentDate()
        && !::Confirmar(QStringLiteral("Esta programação é de HOJE. Confirma realmente a exclusão?")))
        return false;
    ExecutarComCursorEspera([&] {
        TProgMusData dm;
        if (RadioToda->isChecked()) {
            // The editor goes before the day does, so no tab is left showing or saving rows that
            // no longer exist.
            if (m_janela)
                ProgMusJanela::FecharProgramacao(*m_janela, dia);
            dm.ExcluirProgramacao(dia, false, 0, 23);
        } else {
            // Here the day remains, so its open editor is reloaded, and only after the deletion,
            // or it would read the old rows. The combo indexes are the hours.
            dm.ExcluirProgramacao(dia, true, ComboHoraInicio->currentIndex(), ComboHoraFim->currentIndex());
            if (m_janela)
                ProgMusJanela::AtualizarProgramacao(*m_janela, dia);
        }
    });
    MostrarInformacao(QStringLiteral("Programação excluída com sucesso."));
    return true;
}

void TFormExcluirProgMusical::accept()
{
    // Declining a question closes the dialog too, with nothing deleted; a refused check is
    // shown on its editor and keeps the dialog open.
    bool excluiu = false;
    // A false from ExecutarNaTela means a check threw, which is different from excluiu being false
    // after a declined question.
    if (ExecutarNaTela([&] { excluiu = Excluir(); }))
        done(excluiu ? mrOk : mrCancel);
}

// ---- panel of days ----------------------------------------------------------------------------

TDmMusicalGradeDias::TDmMusicalGradeDias(QObject *owner) : TCustomDM(owner)
{
    cdsMusicalGradeDias = &AddDataSet(QStringLiteral("cdsMusicalGradeDias"), QStringLiteral("dspMusicalGradeDias"));
    // The parameters are created once, with their types; Abrir just fills in the values.
    cdsMusicalGradeDias->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATAINICIO"));
    cdsMusicalGradeDias->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("DATAFIM"));
    SetDataSet(cdsMusicalGradeDias);
}

void TDmMusicalGradeDias::Abrir(const QDate &inicio, const QDate &fim)
{
    // Closed first so that opening runs the query again with the new dates.
    cdsMusicalGradeDias->Close();
    cdsMusicalGradeDias->Params()
        .ParamByName(QStringLiteral("DATAINICIO"))
        .SetValue(TVariant(TDateTime::fromDate(inicio)));
    cdsMusicalGradeDias->Params().ParamByName(QStringLiteral("DATAFIM")).SetValue(TVariant(TDateTime::fromDate(fim)));
    cdsMusicalGradeDias->Open();
}

// Reads name=value pairs separated by commas, in any order and any case; unknown names are
// skipped. For example, "Provider=ProgMusical,Empresa=01,Data=45000" is accepted when the company
// is 01 and day number 45000 lies between inicio and fim, both included. Without a readable "Data"
// the event is refused.
bool GradeDiasAceitarEvento(const QString &texto, const QString &empresa, const QDate &inicio, const QDate &fim)
{
    QString provider, empresaEvento;
    std::optional<QDate> dia;
    for (const QString &par : texto.split(u',')) {
        const int igual = par.indexOf(u'=');
        if (igual < 0)
            continue;
        // Splits at the first equals sign, so another one further on belongs to the value.
        const QString nome = par.left(igual).trimmed(), valor = par.mid(igual + 1).trimmed();
        if (nome.compare(u"Provider", Qt::CaseInsensitive) == 0)
            provider = valor;
        else if (nome.compare(u"Empresa", Qt::CaseInsensitive) == 0)
            empresaEvento = valor;
        else if (nome.compare(u"Data", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int serial = valor.toInt(&ok);
            // A "Data" that is no day number names no day.
            if (ok)
                dia = TDateTime(double(serial)).date();
        }
    }
    return provider.compare(u"ProgMusical", Qt::CaseInsensitive) == 0
           && empresaEvento.compare(empresa, Qt::CaseInsensitive) == 0 && dia && *dia >= inicio && *dia <= fim;
}

TFormMusicalGradeDias::TFormMusicalGradeDias(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormMusicalGradeDias"));
    setWindowTitle(QStringLiteral("Programação Musical"));
    m_dm = new TDmMusicalGradeDias(this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Column 0 is the date and hour h is in column h + 1. Carregar and AbrirCelula both depend on
    // this shift.
    Grid = new QTableWidget(0, 25, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    QStringList titulos{QStringLiteral("Data")};
    for (int h = 0; h < 24; ++h)
        titulos << QString::number(h);
    Grid->setHorizontalHeaderLabels(titulos);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to come after the call that stretches all columns, as it takes the date column out of
    // that rule and lets its fixed width hold.
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    Grid->setColumnWidth(0, 100);
    Grid->horizontalHeader()->setSectionsMovable(false);
    box->addWidget(Grid);
    connect(Grid, &QTableWidget::cellDoubleClicked, this,
            [this](int l, int c) { ExecutarNaTela([&] { AbrirCelula(l, c); }); });
    TimerAtualizar = new QTimer(this);
    TimerAtualizar->setInterval(2000);
    // Events only set a flag and this timer does the reload, so a burst of events costs one query
    // per two-second tick at most.
    connect(TimerAtualizar, &QTimer::timeout, this, [this] {
        if (!m_precisaAtualizar)
            return;
        // A background reload: a failure is logged and the next event tries again.
        try {
            Carregar();
        } catch (const EError &e) {
            TLog::Instance().LogMessage(QStringLiteral("Grade de dias não recarregada: ") + e.message());
        }
    });
    TNotificationService &bus = TNotificationService::Instance();
    bus.Subscribe(MsgRequisicoesRemotasAtivadas, this, &TFormMusicalGradeDias::ativar);
    bus.Subscribe(MsgRequisicoesRemotasDesativadas, this, &TFormMusicalGradeDias::desativar);
    // Without a connection the panel works but receives no events. m_registrado tells the
    // destructor whether there is a handler to remove.
    if (TClientConnection *conn = TClientConnection::Current()) {
        conn->Channel().events().registerHandler(TEvents_Invoker::EventName, this);
        m_registrado = true;
    }
    TimerAtualizar->start();
}

// Both registrations point at this object and have to go before it does. The connection is looked
// up again because it may have ended meanwhile.
TFormMusicalGradeDias::~TFormMusicalGradeDias()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    if (m_registrado)
        if (TClientConnection *conn = TClientConnection::Current())
            conn->Channel().events().unregisterHandler(TEvents_Invoker::EventName, this);
}

void TFormMusicalGradeDias::ativar(QObject *)
{
    TimerAtualizar->start();
}

// Stops the reloads, not the events: the flag can still be set meanwhile, and the first tick after
// ativar serves it.
void TFormMusicalGradeDias::desativar(QObject *)
{
    TimerAtualizar->stop();
}

// The first load waits until the form is shown. It also sets the range of days that events are
// compared with.
void TFormMusicalGradeDias::DoAfterShow()
{
    ExecutarNaTela([this] { Carregar(); });
}

// The first argument carries the event's whole text of pairs, not just a provider's name. Nothing
// is loaded here; the timer picks up the flag.
void TFormMusicalGradeDias::RefreshDataTable(const QString &ProviderName, const QString &)
{
    TLog::Instance().LogMessage(QStringLiteral("Grade recebeu evento: ") + ProviderName);
    if (GradeDiasAceitarEvento(ProviderName, GetParamManager().CompanyID(), m_inicio, m_fim))
        m_precisaAtualizar = true;
}

void TFormMusicalGradeDias::Carregar()
{
    // Cleared before the query, so an event that arrives after this point asks for another reload
    // instead of being lost.
    m_precisaAtualizar = false;
    m_inicio = QDate::currentDate();
    // The range ends on the same day of the next month, both ends included. Qt shortens it where
    // that day does not exist: from 31 January it runs to the end of February.
    m_fim = m_inicio.addMonths(1);
    m_dm->Abrir(m_inicio, m_fim);
    // date -> hour -> open slots; a day present with no slot in an hour shows "-".
    QHash<QDate, QHash<int, int>> espacos;
    TQueryDataSet &ds = *m_dm->cdsMusicalGradeDias;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QDate d = ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date();
        // Creates the day's entry for every record, even one that is not counted below. That entry
        // is what separates a day without open slots from a day with no schedule.
        QHash<int, int> &horas = espacos[d];
        if (ds.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed() == u"U")
            horas[int(ds.FieldByName(QStringLiteral("HORA")).AsInteger())] +=
                int(ds.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger());
    }
    // daysTo leaves out one end, hence the + 1: from 10 March to 10 April is 31 days and gives 32
    // rows.
    const int dias = int(m_inicio.daysTo(m_fim)) + 1;
    Grid->setRowCount(dias);
    const QColor vermelho(255, 128, 128), amarelo(255, 255, 128), verde(128, 255, 128);
    for (int r = 0; r < dias; ++r) {
        const QDate d = m_inicio.addDays(r);
        auto *celData = new QTableWidgetItem(QLocale().toString(d, QStringLiteral("dd/MM ddd")));
        // Qt numbers the days from Monday as 1, so 6 and 7 are the weekend.
        if (d.dayOfWeek() >= 6)
            celData->setBackground(palette().button());
        // The grid takes ownership and deletes the item it replaces, so reloading over the old
        // cells does not leak.
        Grid->setItem(r, 0, celData);
        const auto it = espacos.constFind(d);
        for (int h = 0; h < 24; ++h) {
            auto *cel = new QTableWidgetItem;
            cel->setTextAlignment(Qt::AlignCenter);
            cel->setForeground(palette().windowText());
            // Red is a day with no records at all, green shows the number of open slots, and
            // yellow an hour with none. Two counted records of 2 and 1 for hour 8 show as a green
            // 3 in column 9; an hour missing from the hash reads as 0.
            if (it == espacos.cend()) {
                cel->setBackground(vermelho);
            } else if (const int n = it->value(h); n > 0) {
                cel->setText(QString::number(n));
                cel->setBackground(verde);
            } else {
                cel->setText(QStringLiteral("-"));
                cel->setBackground(amarelo);
            }
            Grid->setItem(r, h + 1, cel);
        }
    }
}

// Takes the day from m_inicio and not from today, so a grid left open past midnight still opens
// the day its row shows. The date column gives hour -1, that is, no particular hour. Outside a
// main window the double click does nothing.
void TFormMusicalGradeDias::AbrirCelula(int linha, int coluna)
{
    QWidget *w = this;
    TBaseMainForm *janela = nullptr;
    while (w && !(janela = qobject_cast<TBaseMainForm *>(w)))
        w = w->parentWidget();
    if (janela)
        ProgMusJanela::AbrirProgMusical(*janela, coluna - 1, m_inicio.addDays(linha));
}

// ---- copy -------------------------------------------------------------------------------------

void TProgMusCopiaHoras::recalcular()
{
    // The destination gets as many hours as the source. Source 8 to 12 with a start at 14 ends at
    // 18; with a start at 20 it would end at 24, past the day, and becomes -1.
    const int fim = inicioDestino + (fimOrigem - inicioOrigem);
    fimDestino = fim > 23 || fim < 0 ? -1 : fim;
    // The block option needs both ranges to start at the same hour. Once they differ it is
    // switched off, and it stays off when they match again until the user marks it.
    blocoHabilitado = inicioOrigem == inicioDestino;
    if (!blocoHabilitado)
        bloco = false;
}

void TProgMusCopiaHoras::MudarInicioOrigem(int hora)
{
    // The destination follows the source as long as the two starts are equal: from 0 and 0, a
    // source of 5 moves both. A destination already set to another hour stays. The comparison must
    // come before the assignment below, which overwrites the old start.
    if (inicioDestino == inicioOrigem)
        inicioDestino = hora;
    inicioOrigem = hora;
    recalcular();
}

// Moves the end of the destination too, through recalcular, but not its start.
void TProgMusCopiaHoras::MudarFimOrigem(int hora)
{
    fimOrigem = hora;
    recalcular();
}

void TProgMusCopiaHoras::MudarInicioDestino(int hora)
{
    inicioDestino = hora;
    recalcular();
}

TFormProgMusCopiar::TFormProgMusCopiar(TBaseMainForm *janela, QWidget *parent)
    : QDialog(parent ? parent : static_cast<QWidget *>(janela)), m_janela(janela)
{
    setObjectName(QStringLiteral("TFormProgMusCopiar"));
    setWindowTitle(QStringLiteral("Copiar Programação Musical"));
    auto *form = new QFormLayout(this);
    ComboEmpresaOrigem = new QComboBox(this);
    ComboEmpresaDestino = new QComboBox(this);
    QList<TEmpresaSessao> empresas;
    if (TAutenticacao *a = TAutenticacao::Instance())
        empresas = a->EmpresasDisponiveis();
    const QString atual = GetParamManager().CompanyID();
    bool temAtual = false;
    for (const TEmpresaSessao &e : empresas)
        temAtual = temAtual || e.codigo == atual;
    // Both combos select the current company below, so it has to be in the list even when there is
    // no session or the session does not offer it.
    if (!temAtual)
        empresas.prepend({atual, QStringLiteral("Empresa atual"), true});
    for (const TEmpresaSessao &e : empresas) {
        ComboEmpresaOrigem->addItem(e.nome, e.codigo);
        ComboEmpresaDestino->addItem(e.nome, e.codigo);
    }
    ComboEmpresaOrigem->setCurrentIndex(ComboEmpresaOrigem->findData(atual));
    ComboEmpresaDestino->setCurrentIndex(ComboEmpresaDestino->findData(atual));
    // Choosing a source selects the same company as destination; the reverse is not linked, so
    // copying to another company means setting the destination last.
    connect(ComboEmpresaOrigem, &QComboBox::currentIndexChanged, this, [this](int i) {
        ComboEmpresaDestino->setCurrentIndex(ComboEmpresaDestino->findData(ComboEmpresaOrigem->itemData(i)));
    });
    DateEditOrigem = new QDateEdit(this);
    DateEditDestino = new QDateEdit(this);
    // A date at its minimum shows the blank special text, so both editors start out looking empty.
    // Copiar refuses that minimum, which makes the user choose each date.
    for (QDateEdit *d : {DateEditOrigem, DateEditDestino}) {
        d->setCalendarPopup(true);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setDate(d->minimumDate());
    }
    EditHoraIniOrigem = ProgMusComboHoras(this, nullptr, 0);
    EditHoraFimOrigem = ProgMusComboHoras(this, nullptr, 23);
    EditHoraIniDestino = ProgMusComboHoras(this, nullptr, 0);
    EditHoraFimDestino = ProgMusComboHoras(this, nullptr, 23);
    // Adds a blank entry at index 24, after the hours 0 to 23, to show that the destination has no
    // valid end. The combo is disabled because its value is always calculated.
    EditHoraFimDestino->addItem(QString());
    EditHoraFimDestino->setEnabled(false);
    cbSobrescreverModelo = new QCheckBox(QStringLiteral("Sobrescrever modelo da programação destino"), this);
    cbSobrescreverModelo->setChecked(true);
    const auto par = [this](QWidget *a, QWidget *b) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        l->addWidget(new QLabel(QStringLiteral("a"), w));
        l->addWidget(b);
        return w;
    };
    form->addRow(QStringLiteral("Empresa origem:"), ComboEmpresaOrigem);
    form->addRow(QStringLiteral("De:"), DateEditOrigem);
    form->addRow(QStringLiteral("Horas:"), par(EditHoraIniOrigem, EditHoraFimOrigem));
    form->addRow(QStringLiteral("Empresa destino:"), ComboEmpresaDestino);
    form->addRow(QStringLiteral("Para:"), DateEditDestino);
    form->addRow(QStringLiteral("Horas:"), par(EditHoraIniDestino, EditHoraFimDestino));
    form->addRow(cbSobrescreverModelo);
    auto *botoes = new QDialogButtonBox(this);
    ButtonCopiar = botoes->addButton(QStringLiteral("&Copiar"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButtonCopiar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Copiar(); }); });
    form->addRow(botoes);
    // The three hour handlers pass the change to m_horas and then redraw the dependent fields.
    // They ignore changes made by mostrarHoras itself, which would otherwise come back as if the
    // user had made them.
    connect(EditHoraIniOrigem, &QComboBox::currentIndexChanged, this, [this](int h) {
        if (!m_mostrando) {
            m_horas.MudarInicioOrigem(h);
            mostrarHoras();
        }
    });
    connect(EditHoraFimOrigem, &QComboBox::currentIndexChanged, this, [this](int h) {
        if (!m_mostrando) {
            m_horas.MudarFimOrigem(h);
            mostrarHoras();
        }
    });
    connect(EditHoraIniDestino, &QComboBox::currentIndexChanged, this, [this](int h) {
        if (!m_mostrando) {
            m_horas.MudarInicioDestino(h);
            mostrarHoras();
        }
    });
    connect(cbSobrescreverModelo, &QCheckBox::toggled, this, [this](bool b) {
        if (!m_mostrando)
            m_horas.bloco = b;
    });
    // Brings the fields in line with m_horas from the start, so what is shown is what would be
    // copied.
    mostrarHoras();
}

// Writes only the fields that m_horas can change by itself; the source hours come from the user
// and are left alone.
void TFormProgMusCopiar::mostrarHoras()
{
    m_mostrando = true;
    EditHoraIniDestino->setCurrentIndex(m_horas.inicioDestino);
    EditHoraFimDestino->setCurrentIndex(m_horas.fimDestino < 0 ? 24 : m_horas.fimDestino);
    cbSobrescreverModelo->setEnabled(m_horas.blocoHabilitado);
    cbSobrescreverModelo->setChecked(m_horas.bloco);
    m_mostrando = false;
}

// Returns false only when the user declines the question; a refused check or a failed copy throws.
bool TFormProgMusCopiar::Copiar()
{
    const QDate origem = DateEditOrigem->date(), destino = DateEditDestino->date();
    if (origem <= DateEditOrigem->minimumDate())
        throw EValidationError(QStringLiteral("Data inválida."), DateEditOrigem);
    if (destino <= DateEditDestino->minimumDate())
        throw EValidationError(QStringLiteral("Data inválida."), DateEditDestino);
    // Both tests are needed. A source of 12 to 8 with a destination start of 14 gives an end of
    // 10, which is a valid hour, so only the second test catches the reversed range.
    if (m_horas.fimDestino < 0 || m_horas.fimOrigem < m_horas.inicioOrigem)
        throw EValidationError(QStringLiteral("Faixa horária inválida! Elas precisam ser do mesmo tamanho!"));
    if (destino < QDate::currentDate() && !MusicalParametros::Ligado("ProgramacaoMusicalRetroativa"))
        throw EValidationError(QStringLiteral("Data não pode ser no passado!"), DateEditDestino);
    if (!::Confirmar(QStringLiteral("Confirma cópia? Se existir programação no destino, será substituída.")))
        return false;
    // The destination's end is not sent: it follows from its start and the length of the source
    // range, as checked above.
    ExecutarComCursorEspera([&] {
        try {
            const TMusicalServidor::TCanal canal = TMusicalServidor::Canal();
            CoMusicalService::Create(*canal.message, *canal.channel)
                ->CopiarProgramacao(ComboEmpresaOrigem->currentData().toString(), TDateTime::fromDate(origem),
                                    m_horas.inicioOrigem, m_horas.fimOrigem,
                                    ComboEmpresaDestino->currentData().toString(), TDateTime::fromDate(destino),
                                    m_horas.inicioDestino, m_horas.bloco);
        } catch (const EError &e) {
            // Gives every failure of the copy one type of its own while keeping the message.
            throw EProgMusCopiar(e.message());
        }
    });
    // The open tabs are found by date alone, so they are reloaded only when the copy went to the
    // current company.
    if (m_janela && ComboEmpresaDestino->currentData().toString() == GetParamManager().CompanyID())
        ProgMusJanela::AtualizarProgramacao(*m_janela, destino);
    MostrarInformacao(QStringLiteral("Cópia realizada com sucesso!"));
    return true;
}
