#pragma once

// The small "Aguarde..." window of a long piece of work on the main thread: a message, a bar
// and, when the work allows it, "Cancelar". The user cannot close it; the code that runs it does.
//
//   TFormProgressoDX::ExecutarComProgresso([&](TFormProgressoDX &p) {
//       p.setPodeCancelar(true);
//       p.ConfigurarProgresso("Anexando arquivos...", arquivos.size(), 0);
//       ...
//   });

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormProgressoDX : public QDialog
{
    Q_OBJECT
public:
    explicit TFormProgressoDX(QWidget *parent = nullptr);

    bool PodeCancelar() const { return m_podeCancelar; }
    void setPodeCancelar(bool pode) { m_podeCancelar = pode; }
    std::function<void()> OnCancelar;

    void ConfigurarProgresso(const QString &mensagem, int total, int atual);
    void AtualizarProgresso(int atual);
    void MostrarMensagem(const QString &texto, bool mostrarBarra);
    // What "Cancelar" does (also callable from tests).
    void Cancelar();

    QString Mensagem() const;
    QProgressBar *Barra() const { return m_barra; }
    QPushButton *BotaoCancelar() const { return m_cancelar; }

    // Runs `procedimento` with the window shown and the other windows disabled; everything is
    // put back, and the window freed, also when the procedure raises.
    static void ExecutarComProgresso(const std::function<void(TFormProgressoDX &)> &procedimento,
                                     QWidget *owner = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}

private:
    QLabel *m_mensagem;
    QProgressBar *m_barra;
    QPushButton *m_cancelar;
    bool m_podeCancelar = false;
};
