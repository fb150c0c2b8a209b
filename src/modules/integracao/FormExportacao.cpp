/*
 * Runs an export by hand and shows its log while it grows. The constructor builds the widgets and
 * takes an exporter from the integration factory; SetData presets the day and decides whether the
 * fillers box is offered. Exportar hands the day and hours to the exporter and runs it on the
 * calling thread, so messages come back through OnLog into log() during that call. m_linhas holds
 * the log text, Memo is its drawing, and both must be cleared together, because log() replaces the
 * last entry of one and the last block of the other.
 */
#include "FormExportacao.h"

#include "RadioExp.h"

#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/Abort.h"
#include "core/Logging.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Value of ModuloAtual() for which SetData looks for network breaks and Exportar stores the
// fillers choice.
constexpr int exportacaoModuloComercial = 2;

} // namespace

TFormExportacaoDialog::TFormExportacaoDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormExportacao"));
    auto *layout = new QVBoxLayout(this);
    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Data:"), this));
    EditData = new TEditData(this);
    linha->addWidget(EditData);
    GrupoHora = new QGroupBox(this);
    auto *horas = new QHBoxLayout(GrupoHora);
    horas->addWidget(new QLabel(QStringLiteral("Hora:"), GrupoHora));
    EditHoraInicio = new QSpinBox(GrupoHora);
    EditHoraInicio->setRange(0, 23);
    EditHoraFim = new QSpinBox(GrupoHora);
    EditHoraFim->setRange(0, 23);
    // Together with the other editor's initial 0 this preselects the whole day, 0 to 23.
    EditHoraFim->setValue(23);
    horas->addWidget(EditHoraInicio);
    horas->addWidget(EditHoraFim);
    linha->addWidget(GrupoHora);
    BotaoExportar = new QPushButton(QStringLiteral("Exportar"), this);
    BotaoExportar->setDefault(true);
    linha->addWidget(BotaoExportar);
    linha->addStretch();
    layout->addLayout(linha);
    CheckCalhaus = new QCheckBox(QStringLiteral("Programar calhaus nos breaks de rede durante a exportação"), this);
    layout->addWidget(CheckCalhaus);
    Memo = new QTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);
    resize(640, 420);
    // The silent abort of a cancelled run shows nothing; other errors reach the screen handler.
    connect(BotaoExportar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Exportar(); }); });
    // Must follow the creation of the widgets, since SetRadioExp shows or hides GrupoHora.
    SetRadioExp(GetIntegracaoFactory().CriarExportacao(this));
    setWindowTitle(QStringLiteral("Exportação - ") + GetIntegracaoFactory().NomeSistema());
    CheckCalhaus->setVisible(false);
}

void TFormExportacaoDialog::SetRadioExp(TRadioExp *exp)
{
    // The old exporter is deleted only if it is still this dialog's child and is really being
    // replaced; setting the same pointer again must not destroy it. One that has been given
    // another parent is left to that parent.
    if (m_exp && m_exp != exp && m_exp->parent() == this)
        delete m_exp;
    m_exp = exp;
    if (!m_exp) {
        GrupoHora->setVisible(false);
        return;
    }
    m_exp->setParent(this);
    // The handler keeps a bare pointer to the dialog, so the exporter must not log after the
    // dialog is gone; making it a child above ties the two lifetimes.
    m_exp->OnLog = [this](TLoggedComponent &, const QString &texto, bool atualiza) { log(texto, atualiza); };
    GrupoHora->setVisible(m_exp->PermitirExportacaoParcial());
}

QDate TFormExportacaoDialog::Data() const
{
    return EditData->Data();
}

void TFormExportacaoDialog::SetData(const QDate &dia)
{
    EditData->SetData(dia);
    // Without an exporter the day is still preset, but the fillers box and the log stay as they
    // were.
    if (!m_exp)
        return;
    m_exp->SetData(dia);
    bool rede = false;
    if (ModuloAtual() == exportacaoModuloComercial) {
        try {
            // An EError here is only logged: rede stays false, the box stays hidden and the dialog
            // remains usable for the export itself.
            rede = m_exp->ProgramacaoPossuiBreakDeRede();
        } catch (const EError &e) {
            TLog::Instance().LogException(QStringLiteral("Exportação da Programação"), e);
        }
    }
    CheckCalhaus->setVisible(rede);
    const TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("ProgramarCalhauAutomaticamente");
    CheckCalhaus->setChecked(params.HasParam(nome) && params.GetParamValue(nome).toBool());
    // The look at the day for its network breaks logged its load: the dialog starts empty.
    m_linhas.clear();
    Memo->clear();
}

void TFormExportacaoDialog::log(const QString &texto, bool atualiza)
{
    if (texto.isEmpty())
        return;
    // Only the new or updated line is drawn: a long run's log grows in linear time.
    const bool substituir = atualiza && !m_linhas.isEmpty();
    if (substituir)
        m_linhas.last() = texto;
    else
        m_linhas.append(texto);
    desenharLinha(texto, substituir);
    // The stored log is what the user saw.
    if (m_exp)
        m_exp->Log = m_linhas;
    // Executar blocks the event loop, so the view repaints only through this call. User input is
    // held back, otherwise a click or a close could arrive in the middle of the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormExportacaoDialog::desenharLinha(const QString &texto, bool substituir)
{
    QTextCursor c(Memo->document());
    c.movePosition(QTextCursor::End);
    // Selects back from the end to the start of the last block and deletes that text but not the
    // block, so the new text lands in the same place.
    if (substituir) {
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    } else if (!Memo->document()->isEmpty()) {
        c.insertBlock();
    }
    QTextCharFormat formato;
    formato.setForeground(LinhaDeErro(texto) ? QColor(0xff, 0, 0) : palette().color(QPalette::WindowText));
    // One line of the log, one block of the view (its own line breaks kept inside it).
    QString linha = texto;
    // A plain newline would start a new block, and a later replacement would then remove only the
    // tail of the line. "a\r\nb" becomes "a", a line separator and "b", all in one block.
    linha.replace(u'\n', QChar::LineSeparator);
    linha.remove(u'\r');
    c.insertText(linha, formato);
    Memo->moveCursor(QTextCursor::End);
}

void TFormExportacaoDialog::redesenhar()
{
    // Rebuilds the whole view from m_linhas, for lines put there without going through log(). The
    // text is escaped so that "<" or "&" in a message shows as typed instead of being read as
    // markup.
    Memo->clear();
    const QString normal = palette().color(QPalette::WindowText).name();
    QString html;
    for (const QString &l : std::as_const(m_linhas)) {
        const QString cor = LinhaDeErro(l) ? QStringLiteral("#ff0000") : normal;
        html += QStringLiteral("<div style=\"color:%1; white-space:pre-wrap\">%2</div>").arg(cor, l.toHtmlEscaped());
    }
    Memo->setHtml(html);
}

void TFormExportacaoDialog::Exportar()
{
    if (!m_exp)
        throw EValidationError(QStringLiteral("Sistema de automação não configurado!"));
    const QDate dia = EditData->Data();
    if (!dia.isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
    // The refusals above come first, so a run that never starts leaves the previous log on view
    // and the button enabled.
    BotaoExportar->setEnabled(false);
    // Re-enables the button on return and on an exception alike. Locals are destroyed in reverse
    // order, so the cursor is restored before the button comes back.
    struct TReativar
    {
        QPushButton *b;
        ~TReativar() { b->setEnabled(true); }
    } reativar{BotaoExportar};
    m_linhas.clear();
    Memo->clear();
    TParamManager &params = GetParamManager();
    const QString nome = QStringLiteral("ProgramarCalhauAutomaticamente");
    // isVisible() is also false while the dialog itself is not shown, so the stored setting is
    // then left alone and decides by itself below.
    if (ModuloAtual() == exportacaoModuloComercial && CheckCalhaus->isVisible() && params.HasParam(nome))
        params.SetParamValue(nome, CheckCalhaus->isChecked());
    // Called after the setting is stored, so that parameters read here already include the user's
    // choice.
    m_exp->LerParametros();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursor
    {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    if (params.HasParam(nome) && params.GetParamValue(nome).toBool()) {
        // The empty second entry separates this notice from the run's own lines. Both bypass
        // log(), hence the full redraw.
        m_linhas << QStringLiteral("Calhaus programados automaticamente.") << QString();
        redesenhar();
    }
    m_exp->SetData(dia);
    m_exp->HoraInicio = EditHoraInicio->value();
    m_exp->HoraFim = EditHoraFim->value();
    // The run clears the exporter's log; the log handler puts the dialog's lines back, so the
    // stored log starts with the fillers line too.
    m_exp->Executar();
    // Reached only when Executar returns; an exception skips this entry and goes on to the caller.
    TLog::Instance().LogMessage(QStringLiteral("Log exportar programação.\r\n")
                                + m_linhas.join(QStringLiteral("\r\n")));
}

#include "moc_FormExportacao.cpp"
