#pragma once

// The crawler: a person who knows nothing of the program and opens everything it offers. It
// takes a module's main window as the program's start-up shows it and walks every entry of its
// menus and tool bar; on every screen an entry opens it visits each tab and clicks each enabled
// action of the screen's tool bars and context menus (new records first, deletes last), then
// closes the screen. Every window that comes up modal is answered: a question with "Sim" (or
// OK), a file dialog with a file of its own temporary folder, a form by filling the empty
// editors with valid values of their kind and confirming it (or cancelling it when the crawl
// asked for a cancel, or when the confirmation was refused).
//
// What it counts as a fault: a crash report window, an error box whose text names a fault of
// the program rather than of the input (a closed data set, a missing field, an assertion), a Qt
// warning about a missing object or model, and a menu entry that opens nothing.
//
//   TRastreador r(*janela, QStringLiteral("musical"), QStringLiteral("vazio"));
//   r.PercorrerMenus();
//   EXPECT_TRUE(r.Falhas().isEmpty()) << r.Falhas().join(u'\n').toStdString();
//   r.GravarLista(pasta);

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TBaseMainForm;

namespace rastreio {

// The Qt warnings of the process from now on (collected until the end of the process).
void InstalarCapturaAvisos();
QStringList AvisosCapturados();
// Warnings that name a fault (a missing object, a null model, a failed connection).
bool AvisoDeFalha(const QString &aviso);
// An error box text that names a fault of the program, not of what was typed.
bool MensagemDeFalha(const QString &texto);

class TRastreador : public QObject
{
    Q_OBJECT

public:
    // What it visits is also written, line by line as it goes, to `diario` (a crash leaves it
    // showing the last step).
    TRastreador(TBaseMainForm &janela, QString modulo, QString passagem, const QString &diario = {});
    ~TRastreador() override;

    // Every entry of the main menu (and of its sub-menus) and of the main tool bar.
    void PercorrerMenus();

    const QStringList &Falhas() const { return m_falhas; }
    // Faults of screens whose fix belongs to another change, reported apart and not failed on:
    // they stay visible in every run's list until their fix lands.
    const QStringList &Visitados() const { return m_visitados; }
    int EntradasMenu() const { return m_entradasMenu; }
    // "1234 ms  Cadastros > Músicas (TFormMusicaCon)", the slowest first.
    QStringList TemposAbertura() const;
    // The list of what was visited, in <pasta>/<modulo>-<passagem>.txt.
    QString GravarLista(const QString &pasta) const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    enum class TModoModal { Confirmar, Cancelar };

    void percorrerMenu(QMenu *menu, const QString &caminho);
    void visitarEntrada(QAction *acao, const QString &caminho);
    void percorrerTela(QWidget *tela, const QString &caminho, int profundidade);
    void percorrerAbas(QWidget *tela, const QString &caminho);
    QList<QAction *> acoesDaTela(QWidget *tela) const;
    void clicarAcaoDaTela(QWidget *tela, QAction *acao, const QString &caminho, int profundidade, TModoModal modo);
    // Runs the event loop until what the last click posted was handled (bounded).
    void assentar(int minimoMs = 60);
    void fecharAbasDesde(int indice, const QString &caminho, int profundidade);
    void fecharJanelasNovas(const QSet<QWidget *> &antes, const QString &caminho);

    // The person at the keyboard, on a timer: answers the modal window on top.
    void responder();
    void responderModal(QWidget *modal);
    void preencher(QWidget *form);
    bool confirmar(QWidget *form);
    void cancelar(QWidget *form);
    void falha(const QString &texto);
    void registrar(const QString &linha);

    TBaseMainForm &m_janela;
    QString m_modulo;
    QString m_passagem;
    QString m_contexto;
    QTemporaryDir m_pastaArquivos;
    QFile m_diario;
    QTimer m_timer;
    bool m_ocioso = false;
    QMetaObject::Connection m_aoBloquear;
    QMetaObject::Connection m_aoAcordar;
    QPointer<QWidget> m_modalVisto;
    QElapsedTimer m_desdeVisto;
    QElapsedTimer m_relogioEntrada;
    QString m_entradaAtual;
    TModoModal m_modoPrimeiro = TModoModal::Confirmar;
    int m_modaisAbertos = 0;
    int m_acoesModais = 0;
    int m_caixas = 0;
    int m_urlsAbertas = 0;
    int m_entradasMenu = 0;
    int m_contadorTexto = 0;
    QStringList m_falhas;
    QStringList m_visitados;
    QList<QPair<qint64, QString>> m_tempos;
    QSet<QAction *> m_visitadas;

public slots:
    // The desktop's opener of documents and addresses (QDesktopServices::setUrlHandler).
    void abrirUrl(const QUrl &url);
};

} // namespace rastreio
