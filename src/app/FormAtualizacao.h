#pragma once

// The modal window of the client update: the progress of the download and "Cancelar" (or
// Esc), which asks first and stops the download before its next chunk. The task-bar button shows
// the same progress where the desktop listens for it. A form of the program's base, without
// border icons.

#include "BarraTarefasProgresso.h"

#include "ui/forms/BaseForm.h"

#include <memory>

class QProgressBar;
class QPushButton;
class TDownloader;

class TFormAtualizacao : public TFormBase
{
    Q_OBJECT

public:
    explicit TFormAtualizacao(std::unique_ptr<TDownloader> downloader, QWidget *parent = nullptr);
    ~TFormAtualizacao() override;

    // Runs the download; true when the installer was started.
    bool Executar();
    void reject() override;

    QProgressBar *cxProgressBar = nullptr;
    QPushButton *ButtonCancelar = nullptr;

private:
    std::unique_ptr<TDownloader> m_downloader;
    TBarraTarefasProgresso m_barraTarefas;
    QString m_erro;
    bool m_abortado = false;
};
