#pragma once

// TFormEnviarEmail is the one dialog through which the program sends mail: sender, recipients,
// subject, an HTML editor (a QTextEdit: it renders the message and runs nothing of it), the
// attachments and, while sending, a progress group; the page "Log" shows the sending job's log.
// Each recipient leaves the list as soon as his message went out; when some failed, the dialog
// offers to try the ones left again.
//
//   TFormEnviarEmail dlg(this);
//   dlg.AdicionarDestinatario("ana@radio.com.br", "Ana", {});
//   dlg.SetAssunto("Relatório");
//   dlg.SetTexto("<p>Segue o relatório.</p>");
//   dlg.Anexar(pdf);
//   dlg.exec();

#include "ui/forms/BaseDialog.h"

#include "core/SettingDeclaration.h"

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolBar;
class TClientDataSet;
class TDataSet;
class TDataSetModel;
class TEmail;
struct TEmailResultado;

class TFormEnviarEmail : public TFormBaseDialog
{
    Q_OBJECT

public:
    static constexpr int LimiteConfirmacaoSimples = 10;

    Q_INVOKABLE explicit TFormEnviarEmail(QWidget *owner = nullptr);
    TFormEnviarEmail(QWidget *owner, TDataSet &dataSet, const QString &nomeField, const QString &emailField);
    ~TFormEnviarEmail() override;

    static void Executar(TDataSet &dataSet, const QString &nomeField, const QString &emailField);

    // Where the dialog reads and stores settings (the parameter manager by default).
    static void SetSettings(TSettingsSource source, TSettingsSink sink);

    void AdicionarDestinatario(const QString &endereco, const QString &nome, const QString &texto);
    void Anexar(const QString &arquivo);

    QString Assunto() const;
    void SetAssunto(const QString &assunto);
    // The message's HTML source; setting it appends the signature and loads the editor.
    QString Texto() const;
    void SetTexto(const QString &html);
    bool CopiaRemetente() const { return m_copiaRemetente; }
    void SetCopiaRemetente(bool value) { m_copiaRemetente = value; }
    QString RemetenteNome() const;
    void SetRemetenteNome(const QString &nome);
    bool TextoIndividual() const { return m_textoIndividual; }
    void SetTextoIndividual(bool value);
    bool Enviado() const { return m_enviado; }
    bool Enviando() const { return m_enviando; }

    // The actions of the tool bar.
    void ActionEnviarExecute();
    void ActionSalvarExecute();
    void ActionAnexarExecute();
    void ActionAbrirArquivoExecute();
    void ActionAbrirEnderecoWebExecute();
    void ActionCopiarEnderecosExecute();
    void ActionCancelarEnvioExecute();

    // Loads an HTML file into the editor ("Erro ao abrir o arquivo. ..." when it cannot be read).
    void AbrirArquivo(const QString &arquivo);

    TClientDataSet &DataSet() const { return *m_dataSet; }

    QLineEdit *EditNome = nullptr;
    QLineEdit *EditEndereco = nullptr;
    QLineEdit *EditAssunto = nullptr;
    QTableView *GridDestinatarios = nullptr;
    QTabWidget *PageControlCorpo = nullptr;
    QTextEdit *Editor = nullptr;
    QPlainTextEdit *MemoHTML = nullptr;
    QPlainTextEdit *MemoTexto = nullptr;
    QTableWidget *GridAnexos = nullptr;
    QGroupBox *GroupProgresso = nullptr;
    QLabel *LabelProgresso = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *ButtonCancelarEnvio = nullptr;
    QPlainTextEdit *MemoLog = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *ActionEnviar = nullptr;

protected:
    void CarregarDataSet(TDataSet &dataSet, const QString &nomeField, const QString &emailField);
    // The checks of "Enviar"; a No to a question aborts silently.
    void Confirmar() override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void reject() override;

private:
    void montarTela();
    void adicionarAssinatura();
    void carregarEditor();
    void lerEditor();
    void iniciarEnvio();
    void fimDoEnvio(bool comJob);
    QString prepararHtml(TEmail &email);
    void removerEnviado(const QString &enderecos);

    std::unique_ptr<TClientDataSet> m_dataSet;
    TDataSetModel *m_model = nullptr;
    std::unique_ptr<TEmail> m_email;
    bool m_copiaRemetente = false;
    bool m_cancelar = false;
    bool m_enviado = false;
    bool m_enviando = false;
    bool m_textoIndividual = false;
    bool m_pedirConfirmacao = true;
};
