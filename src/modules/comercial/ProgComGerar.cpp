/*
 * Builds the window that starts a schedule generation for one date, shows its progress lines and
 * lets the user cancel. A click on the start button checks the date, switches the window to its
 * busy state and hands the run to m_geracao. The engine's Linha signal feeds the memo, and its
 * Terminou signal brings the window back to idle through terminou, which also serves a start that
 * throws. Closing asks a running search to stop and waits for it.
 */
#include "ProgComGerar.h"

#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormProgComGerar::TFormProgComGerar(TFontesGeracao fontes, QWidget *owner)
    : TFormOvbExec(owner), m_geracao(new TGeracaoSemBreak(std::move(fontes), this))
{
    setObjectName(QStringLiteral("FormProgComGerar"));
    setWindowTitle(QStringLiteral("Gerar Programação"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Data:"), this);
    EditData = new TEditData(this);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setMinimumWidth(EditData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    rotulo->setBuddy(EditData);
    ButtonIniciar = new QPushButton(QStringLiteral("&Iniciar Programação"), this);
    ButtonIniciar->setObjectName(QStringLiteral("ButtonIniciar"));
    ButtonIniciar->setDefault(true);
    topo->addWidget(rotulo);
    topo->addWidget(EditData);
    topo->addStretch();
    topo->addWidget(ButtonIniciar);
    ButtonCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    ButtonCancelar->setEnabled(false);
    topo->addWidget(ButtonCancelar);
    layout->addLayout(topo);
    MemoSaida = new QPlainTextEdit(this);
    MemoSaida->setObjectName(QStringLiteral("MemoSaida"));
    MemoSaida->setReadOnly(true);
    MemoSaida->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(MemoSaida);
    connect(ButtonIniciar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { IniciarProgramacao(); }); });
    // Disabled at once, so one run takes one request from this button; IniciarProgramacao enables
    // it again.
    connect(ButtonCancelar, &QPushButton::clicked, this, [this] {
        m_geracao->Cancelar();
        ButtonCancelar->setEnabled(false);
    });
    connect(m_geracao, &TGeracaoSemBreak::Linha, MemoSaida, &QPlainTextEdit::appendPlainText);
    connect(m_geracao, &TGeracaoSemBreak::Terminou, this, &TFormProgComGerar::terminou);
}

void TFormProgComGerar::IniciarProgramacao()
{
    if (EditData->Vazio())
        throw EValidationError(QStringLiteral("Informe a data!"), EditData);
    MemoSaida->clear();
    ButtonIniciar->setEnabled(false);
    ButtonCancelar->setEnabled(true);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Remembers that this window pushed an override cursor; Qt stacks them, so terminou must pop
    // exactly one.
    m_cursor = true;
    try {
        m_geracao->Iniciar(EditData->Data());
    } catch (...) {
        // When Iniciar throws, the buttons and the cursor go back here before the caller sees the
        // exception; m_cursor keeps a repeated call from popping another cursor.
        terminou(false);
        throw;
    }
}

void TFormProgComGerar::terminou(bool)
{
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    ButtonIniciar->setEnabled(true);
    ButtonCancelar->setEnabled(false);
}

void TFormProgComGerar::FormClose(bool &liberar)
{
    // The search owns the day it builds: the window waits for it.
    if (m_geracao->Executando()) {
        // Cancelling first keeps the wait short: Aguardar alone would sit until the search ended
        // by itself.
        m_geracao->Cancelar();
        m_geracao->Aguardar();
    } else if (m_geracao->EmRodizio()) {
        // The rotation's wait serves this close: it asks the server to stop and ends.
        m_geracao->Cancelar();
    }
    TFormOvbExec::FormClose(liberar);
}

TResultadoGeracao TFormProgComGerar::ReajustarHorarios(TProgCom &prog, QPlainTextEdit *saida)
{
    // Null `saida` is allowed: the re-timing still runs and its lines are dropped.
    return TGeracaoSemBreak::Reajustar(prog, [saida](const QString &l) {
        if (saida)
            saida->appendPlainText(l);
    });
}
