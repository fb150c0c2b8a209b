#pragma once

// The crash report window: the report's message, and the ways out the user chooses from:
// "Enviar relatório de erro" (only when it can be sent), "Salvar relatório de erro" (a copy where
// the user wants it), "Exibir relatório de erro" (the whole text in a window), "Reiniciar
// aplicativo", "Fechar aplicativo" and "&OK"; "&Detalhes" shows the report under the message.
// The report is copied to the clipboard when the window opens.
//
//   TFormRelatorioErro janela(report, podeEnviar);
//   if (janela.Executar() == TFormRelatorioErro::Escolha::Enviar) ...

#include <QDialog>

#include <functional>

struct TCrashReport;
class QPlainTextEdit;
class QPushButton;

class TFormRelatorioErro : public QDialog
{
    Q_OBJECT

public:
    enum class Escolha { Ok, Enviar, Reiniciar, Fechar };

    TFormRelatorioErro(const TCrashReport &report, bool podeEnviar, QWidget *parent = nullptr);

    Escolha Executar();
    Escolha EscolhaFeita() const { return m_escolha; }
    QString TextoRelatorio() const { return m_texto; }

    // Where "Salvar relatório de erro" writes (a file dialog; empty: not saved). Tests replace it.
    static std::function<QString(QWidget *parent)> &PerguntarArquivo();

    QPushButton *ButtonEnviar = nullptr;
    QPushButton *ButtonSalvar = nullptr;
    QPushButton *ButtonExibir = nullptr;
    QPushButton *ButtonReiniciar = nullptr;
    QPushButton *ButtonFechar = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonDetalhes = nullptr;
    QPlainTextEdit *MemoDetalhes = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void salvar();
    void exibir();
    void escolher(Escolha escolha);

    QString m_texto;
    QString m_titulo;
    Escolha m_escolha = Escolha::Ok;
};

// The program's own visible windows as one PNG of 8 bits per pixel, placed as on the screen;
// empty off the main thread or without windows.
QByteArray CapturarJanelasDoPrograma();
