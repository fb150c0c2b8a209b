// The dialogs of ProgTituloForms.h that program a title's insertions: the period to program and
// the window that runs the placer and shows its log.

#include "ProgTituloForms.h"

#include "ComercialDireitos.h"
#include "ComercialModulos.h"
#include "ComercialTypes.h"
#include "ContratoData.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "BreakCom.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "ProgManualTitulo.h"
#include "ProgTitulo.h"
#include "ProgTituloConfig.h"
#include "RodizioMateriais.h"

#include "ui/ProgressoDX.h"
#include "SaldoInsercoes.h"
#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"
#include "TituloGrade.h"
#include "TituloGradeDados.h"
#include "TituloMateriais.h"
#include "TituloPreencherGrades.h"

#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellUtils.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"
#include "data/Field.h"

#include "core/Logging.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- period dialog ------------------------------------------------------------------------

TFormProgramarInsercoesPeriodo::TFormProgramarInsercoesPeriodo(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("FormProgramarInsercoesPeriodo"));
    setWindowTitle(QStringLiteral("Programar Inserções"));
    rbTodo = new QRadioButton(QStringLiteral("Programar Todo o Contrato"), TabDetalhes);
    rbTodo->setObjectName(QStringLiteral("rbTodo"));
    rbTodo->setChecked(true);
    rbPeriodo = new QRadioButton(QStringLiteral("Programar Apenas Período:"), TabDetalhes);
    rbPeriodo->setObjectName(QStringLiteral("rbPeriodo"));
    PeriodoFrame = new TPeriodoFrame(TabDetalhes);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    // Disabled to match rbTodo, the initial choice; escolhaAlterada enables the frame when the
    // user picks the period.
    PeriodoFrame->setEnabled(false);
    LayoutDetalhes->addRow(rbTodo);
    LayoutDetalhes->addRow(rbPeriodo);
    LayoutDetalhes->addRow(PeriodoFrame);
    // clicked is emitted for the user's clicks and not for setChecked, so code that checks a radio
    // button itself must also bring the frame's enabled state into line.
    connect(rbTodo, &QRadioButton::clicked, this, &TFormProgramarInsercoesPeriodo::escolhaAlterada);
    connect(rbPeriodo, &QRadioButton::clicked, this, &TFormProgramarInsercoesPeriodo::escolhaAlterada);
}

void TFormProgramarInsercoesPeriodo::escolhaAlterada()
{
    PeriodoFrame->setEnabled(rbPeriodo->isChecked());
    if (rbPeriodo->isChecked())
        PeriodoFrame->setFocus();
}

void TFormProgramarInsercoesPeriodo::Confirmar()
{
    TFormBaseDialog::Confirmar();
    PeriodoFrame->Validar(true);
}

// ---- the programming window ---------------------------------------------------------------

TFormProgramarInsercoes::TFormProgramarInsercoes(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormProgramarInsercoes"));
    setWindowTitle(QStringLiteral("Programando..."));
    auto *layout = new QVBoxLayout(this);
    MemoLog = new QListWidget(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    LabelLog = new QLabel(QStringLiteral("<a href=\"#\">Relatório de falhas</a>"), this);
    LabelLog->setObjectName(QStringLiteral("LabelLog"));
    LabelLog->setVisible(false);
    ButtonFechar = new QPushButton(QStringLiteral("Fechar"), this);
    ButtonFechar->setObjectName(QStringLiteral("ButtonFechar"));
    ButtonFechar->setDefault(true);
    // The button's enabled state is also the permission to close: closeEvent and reject both read
    // it. It stays off until Executar ends, with or without an error.
    ButtonFechar->setEnabled(false);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(LabelLog);
    rodape->addStretch();
    rodape->addWidget(ButtonFechar);
    layout->addWidget(MemoLog);
    layout->addLayout(rodape);
    connect(ButtonFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(LabelLog, &QLabel::linkActivated, this, [this] { ExecutarNaTela([this] { AbrirRelatorioFalhas(); }); });
    resize(640, 420);
}

TFormProgramarInsercoes::~TFormProgramarInsercoes() = default;

// Takes ownership of the placer. Placers run in the order they were added, and Executar runs once,
// so all of them must be added before the window is shown; adding one during the run would
// invalidate the loop over FProgs.
void TFormProgramarInsercoes::AdicionarProg(std::unique_ptr<TProgTitulo> prog)
{
    FProgs.push_back(std::move(prog));
}

QStringList TFormProgramarInsercoes::LinhasLog() const
{
    QStringList l;
    for (int i = 0; i < MemoLog->count(); ++i)
        l << MemoLog->item(i)->text();
    return l;
}

// Appends one line to the log and repaints. With several placers, "{TITULO}Spot A" becomes a bold
// "Spot A"; with a single placer the marker is not looked for.
void TFormProgramarInsercoes::adicionarLinha(const QString &linha)
{
    const bool varios = FProgs.size() > 1;
    QString texto = linha;
    auto *item = new QListWidgetItem;
    if (varios && texto.contains(QStringLiteral("{TITULO}"))) {
        texto.remove(QStringLiteral("{TITULO}"));
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    // A case-sensitive search of the whole text, so the wording of the placer's log lines decides
    // the colour: changing "FALHOU" there loses the red here.
    if (texto.contains(QStringLiteral("FALHOU")))
        item->setForeground(Qt::red);
    item->setText(texto);
    MemoLog->addItem(item);
    // Making the new line current also scrolls the list to it, so a long run shows its latest
    // line.
    MemoLog->setCurrentRow(MemoLog->count() - 1);
    // The placer runs on the window's own thread, so nothing would be painted until it ended
    // without this call. User input is held back, so a click cannot start something else in the
    // middle of a placement.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormProgramarInsercoes::emoldurarRelatorio(const TProgTitulo &prog)
{
    m_relatorio =
        MontarRelatorioFalhas(prog.LogUsuario(), prog.CodigoContrato, prog.NomeCliente, QDateTime::currentDateTime());
    // An empty report hides the link, so the user cannot ask for a file with nothing in it.
    LabelLog->setVisible(!m_relatorio.isEmpty());
}

// Runs the placers one after another on the calling thread. The first one that fails ends the run:
// its report is still built, the placers after it are not started, and the exception is shown from
// here instead of leaving the method.
void TFormProgramarInsercoes::Executar()
{
    // Showing the window again, or a second queued call, must not program the insertions twice.
    // The flag is set before the work because processEvents in adicionarLinha can deliver such a
    // call during the run.
    if (m_executou)
        return;
    m_executou = true;
    m_rodando = true;
    try {
        for (const auto &prog : FProgs) {
            if (FProgs.size() > 1)
                adicionarLinha(QStringLiteral("{TITULO}") + prog->TituloDescricao);
            prog->OnLog = [this](TLoggedComponent &, const QString &linha, bool atualiza) {
                // An updating line replaces the last one: "10 de 50" followed by an updating "11
                // de 50" leaves one row. takeItem gives the item to the caller, hence the delete.
                if (atualiza && MemoLog->count() > 0)
                    delete MemoLog->takeItem(MemoLog->count() - 1);
                adicionarLinha(linha);
            };
            try {
                prog->Executar();
            } catch (...) {
                // The callback holds this window, so it is detached on both ways out. The report
                // is built from what the placer logged up to the failure, and the rethrow lets the
                // outer handler end the loop.
                prog->OnLog = nullptr;
                emoldurarRelatorio(*prog);
                throw;
            }
            prog->OnLog = nullptr;
            adicionarLinha(QString());
            emoldurarRelatorio(*prog);
        }
    } catch (const std::exception &e) {
        // The window becomes closable before the exception is handled, so the user is not locked
        // in whatever the handling does.
        m_rodando = false;
        ButtonFechar->setEnabled(true);
        TratarExcecaoDaTela(e);
        return;
    }
    m_rodando = false;
    ButtonFechar->setEnabled(true);
}

// Writes the report to the user's report folder on each call, asks the shell to open it and
// returns the path used.
QString TFormProgramarInsercoes::AbrirRelatorioFalhas()
{
    const QString caminho = SalvarRelatorioFalhas(m_relatorio, PastaRelatoriosUsuario());
    TShellUtils::Executar(caminho);
    return caminho;
}

void TFormProgramarInsercoes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued, so the window is on the screen before the first line.
    if (!m_executou)
        QTimer::singleShot(0, this, &TFormProgramarInsercoes::Executar);
}

void TFormProgramarInsercoes::closeEvent(QCloseEvent *event)
{
    // The button is tested too because m_rodando is still false between the showing of the window
    // and the queued start of Executar; closing must be refused then as well.
    if (m_rodando || !ButtonFechar->isEnabled())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Esc reaches a QDialog through reject, where a close event cannot refuse it, so the condition of
// closeEvent is repeated. ButtonFechar goes through accept and is not affected.
void TFormProgramarInsercoes::reject()
{
    if (!m_rodando && ButtonFechar->isEnabled())
        QDialog::reject();
}
