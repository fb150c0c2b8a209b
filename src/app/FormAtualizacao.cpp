/*
 * Runs a download behind a modal window: Executar starts the downloader, stays in the dialog's
 * loop while the progress signal moves both bars, and returns after the downloader has ended. The
 * success, abort and error signals each close the dialog, as does a confirmed cancel, but only
 * success closes it with mrOk.
 */
#include "FormAtualizacao.h"

#include "core/UpdateDownloader.h"
#include "ui/MessageBoxes.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormAtualizacao::TFormAtualizacao(std::unique_ptr<TDownloader> downloader, QWidget *parent)
    : TFormBase(parent), m_downloader(std::move(downloader))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("FormAtualizacao"));
    setWindowTitle(QStringLiteral("Atualização"));
    cxProgressBar = new QProgressBar(this);
    cxProgressBar->setRange(0, 100);
    ButtonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(ButtonCancelar, &QPushButton::clicked, this, &TFormAtualizacao::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Por favor, aguarde enquanto seu aplicativo é atualizado."), this));
    layout->addWidget(cxProgressBar);
    layout->addWidget(ButtonCancelar, 0, Qt::AlignRight);

    connect(m_downloader.get(), &TBaseDownloader::progresso, this, [this](int p) {
        cxProgressBar->setValue(p);
        m_barraTarefas.SetProgresso(p);
        m_downloader->SetAbort(m_abortado);
    });
    connect(m_downloader.get(), &TBaseDownloader::sucesso, this, [this] { done(mrOk); });
    connect(m_downloader.get(), &TBaseDownloader::abortado, this, [this] { done(mrCancel); });
    connect(m_downloader.get(), &TBaseDownloader::erro, this, [this](const QString &e) {
        // Only kept here; Executar shows it once the dialog is closed and the downloader has
        // ended.
        m_erro = e;
        done(mrCancel);
    });
}

TFormAtualizacao::~TFormAtualizacao() = default;

bool TFormAtualizacao::Executar()
{
    m_downloader->start();
    const bool ok = exec() == mrOk;
    // A cancel closes the dialog while the downloader may still be running, so it is told to stop
    // and waited for before m_erro is read.
    m_downloader->SetAbort(true);
    m_downloader->wait();
    if (!m_erro.isEmpty())
        MostrarErro(m_erro);
    return ok;
}

void TFormAtualizacao::reject()
{
    // After a confirmed cancel, a further call closes without asking again.
    if (!m_abortado && !Confirmar(QStringLiteral("Tem certeza que deseja cancelar o download?")))
        return;
    m_abortado = true;
    m_downloader->SetAbort(true);
    TFormBase::reject();
}
