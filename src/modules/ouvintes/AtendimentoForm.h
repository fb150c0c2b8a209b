#pragma once

// The call desk ("Atendimento"): while a listener is on the phone the attendant finds him
// ("Pesquisar em" ... "por", Enter) or registers him (a name not in the list), corrects his data,
// says whether his phones are banned, ticks the promotions of today, notes the songs he asks for
// ("&Pedir", F5) or rejects ("&Rejeitar", F6), types a message for the announcer and presses
// "Registrar Atendimento". The registration (AtendimentoRegras.h) stores everything in order,
// records the call as a phone participation lasting what the stopwatch shows, asks the polls he
// has not answered and clears the desk. Esc clears it too.
//
// `TFormPesNomeOuvinte` ("Nome de ouvinte encontrado") lists the listeners of a typed name so
// that the attendant takes one of them rather than registering him twice.
//
// The dialogs the desk opens are seams the start-up leaves as they are and tests replace:
// `SelecionarMusica`, `PerguntarInformacao`, `Avisar`, `Informar`, `TFormPesNomeOuvinte::Seletor`.

#include "AtendimentoRegras.h"

#include "core/CustomDM.h"
#include "musical/MusicaForms.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseForm.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class TBanidoDM;
class TDataSource;
class TDmEnquete;
class TDmOuvinte;
class TDmParticipacao;
class TDmPedidoMusical;
class TDmPromocaoAtiva;
class TEditData;
class TLookupComboBox;
class TQueryDataSet;

// The desk's own reads: the polls a listener still has to answer ("dspEnqueteOuvinte", POUVINTE)
// and the hours of today's schedule holding a song ("dspProgramadaHoje", PMUSICA); the server
// takes PEMPRESA from the session.
class TDmAtendimento : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmAtendimento(QObject *owner = nullptr);

    TQueryDataSet *cdsEnqueteOuvinte = nullptr;
    TQueryDataSet *cdsProgramadaHoje = nullptr;

    QStringList EnquetesPendentes(const QString &ouvinteId);
    QList<int> HorasProgramadaHoje(const QString &musicaId);
};

class TFormAtendimento : public TFormBase, private IPassosAtendimento
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormAtendimento(QWidget *parent = nullptr);
    ~TFormAtendimento() override;

    QComboBox *ComboCampoPesquisa = nullptr;
    QLineEdit *EditPesquisar = nullptr;
    QComboBox *ComboNome = nullptr;
    QLineEdit *EditTelefone = nullptr;
    QLineEdit *EditCelular = nullptr;
    QLineEdit *EditRG = nullptr;
    QCheckBox *CheckPassaporte = nullptr;
    QComboBox *ComboSexo = nullptr;
    TEditData *EditNascimento = nullptr;
    QLabel *LabelSigno = nullptr;
    QLineEdit *EditEndereco = nullptr;
    TLookupComboBox *ComboCidade = nullptr;
    QLineEdit *EditPraca = nullptr;
    TLookupComboBox *ComboBairro = nullptr;
    QToolButton *ButtonBairros = nullptr;
    QLineEdit *EditCEP = nullptr;
    QLineEdit *EditEmail = nullptr;
    QPlainTextEdit *MemoObservacoes = nullptr;
    QLineEdit *EditUltimaPremiacao = nullptr;
    QLineEdit *EditUltimaParticipacao = nullptr;
    QLineEdit *EditParticipacoes = nullptr;
    QCheckBox *cbBanido = nullptr;
    QLabel *lblSituacaoSorteio = nullptr;
    QListWidget *ListaPromocoes = nullptr;
    QTreeWidget *tvPedido = nullptr;
    QPushButton *ButtonPedir = nullptr;
    QPushButton *ButtonRejeitar = nullptr;
    QListWidget *ListaEnquetes = nullptr;
    QPlainTextEdit *memMensagem = nullptr;
    QLabel *LabelTempoAtendimento = nullptr;
    QPushButton *ButtonRegistrarAtendimento = nullptr;
    QWidget *PainelOuvinte = nullptr;
    QAction *ActionAbreOuvinte = nullptr;
    QAction *ActionPedidoMusical = nullptr;
    QAction *ActionMusicaRejeitada = nullptr;
    QAction *ActionBairros = nullptr;
    QTimer *Timer = nullptr;

    TDmOuvinte *Ouvintes() const { return FOuvintes; }
    TDmPromocaoAtiva *PromocoesAtivas() const { return FPromocoesAtivas; }
    const TListaPedidos &Pedidos() const { return m_pedidos; }
    TCronometroAtendimento &Cronometro() { return m_cronometro; }
    bool PermitirAtendimentoSemMusicaOuPromocao() const { return FPermitirAtendimentoSemMusicaOuPromocao; }

    // The song search (kind, then the chosen song's code and "performer / title"): false when
    // none was chosen.
    std::function<bool(TTipoPesquisa tipo, QString &codigo, QString &descricao)> SelecionarMusica;
    TPerguntarInformacao PerguntarInformacao;
    std::function<void(const QString &)> Avisar;
    std::function<void(const QString &)> Informar;

    void PesquisarOuvintes(const QString &texto);
    // The name box's text is no listener of the list: one of that exact name, or a new one.
    void NomeDigitado(const QString &texto);
    void IncluirOuvinte(const QString &nome);
    void EditarOuvinte(const QString &codigo = QString());
    void AdicionarPedido(const QString &tipo);
    void AlternarSelecaoPromocao(int linha);
    TFimAtendimento ButtonRegistrarAtendimentoClick();
    void RegistrarMensagemAgora();
    void LimparAtendimento() override;
    void AbrirBairros();
    void AbrirOuvinte();

protected:
    void FormShow() override;
    void FormClose(bool &liberar) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool OuvinteVazio() override;
    bool ValidarIdadeMinima() override;
    void AtualizarBanimento() override;
    bool GravarOuvinte() override;
    TResultadoPromocoes IncluirNasPromocoes() override;
    bool RegistrarPedidosMusicais() override;
    void RegistrarMensagem() override;
    void RegistrarParticipacao() override;
    void ResponderEnquetes() override;

    void CarregarCamposPesquisa();
    void MostrarPainelOuvinte(bool ouvinte);
    void AvisarMusicaProgramadaHoje(const QString &musica);
    void VerificarBanimento();
    void ExibirBloqueio();
    void IniciarCronometro();
    void PararCronometro();
    void registroAlterado();
    void cidadeAlterada();
    void nascimentoAlterado();
    void mostrarPromocoes();
    void mostrarPedidos();
    void mostrarEnquetes();
    void mostrarNomes();
    void mostrarSomenteLeitura();
    bool emEdicao() const;

    TDmOuvinte *FOuvintes = nullptr;
    TDmParticipacao *FParticipacao = nullptr;
    TDmPromocaoAtiva *FPromocoesAtivas = nullptr;
    TDmPedidoMusical *FPedidoMusical = nullptr;
    TBanidoDM *FBanidos = nullptr;
    TDmEnquete *FEnquete = nullptr;
    TDmAtendimento *m_leituras = nullptr;
    TDataSource *m_fonte = nullptr;
    QString FCidadeAberta;
    bool FPermitirAtendimentoSemMusicaOuPromocao = true;
    TListaPedidos m_pedidos;
    TCronometroAtendimento m_cronometro;
    bool m_mostrandoNomes = false;
};

class TFormPesNomeOuvinte : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormPesNomeOuvinte(QWidget *owner = nullptr);
    ~TFormPesNomeOuvinte() override;

    // The code of the listener of exactly that name the attendant chose; empty when there is
    // none of that name or he chose none.
    static QString Executar(const QString &nomeOuvinte);
    // What Executar shows the dialog with (the program: exec); tests answer in its place.
    static std::function<int(TFormPesNomeOuvinte &)> &Exibir();

    QListWidget *ListaOuvintes = nullptr;
    TDmOuvinte *DmOuvinte() const { return m_dm; }
    // False when no listener has the name.
    bool Carregar(const QString &nomeOuvinte);
    QString Escolhido() const;

private:
    TDmOuvinte *m_dm = nullptr;
};
