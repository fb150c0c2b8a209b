#pragma once

// The rules of the call desk apart from its form: the order in which a call is registered with
// each way out (`RegistrarAtendimento` over the steps of `IPassosAtendimento`), the enrolment in
// the ticked promotions with the extra-information prompt (`IncluirNasPromocoes`), the list of
// songs asked for or rejected during a call (`TListaPedidos`), the listener search with its
// messages and conditions (`PesquisarOuvintes`), the stopwatch of the call
// (`TCronometroAtendimento`) and the notice of a song already in today's schedule.
//
//   TCronometroAtendimento relogio;
//   relogio.Iniciar();                 // the first key in the search box
//   PesquisarOuvintes(*dm.cdsOuvintes, QString(), "Ana");
//   RegistrarAtendimento(passos, permitirSemMusicaOuPromocao);

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;
class TQueryDataSet;

enum TResultadoPromocoes { rpIncluido, rpNenhumaSelecionada, rpCancelado };

// How a registration ended.
enum TFimAtendimento {
    faRegistrado, // stored and the desk reset
    faSemOuvinte, // no listener: at most the message was tried
    faIdadeRecusada, // the attendant refused a listener below the minimum age: nothing stored
    faOuvinteNaoGravado, // the server refused the listener (its message shown by the reconciling)
    faPromocaoCancelada // an extra-information prompt cancelled: the listener stays saved
};

// The steps of a registration, each what the desk does for it.
class IPassosAtendimento
{
public:
    virtual ~IPassosAtendimento() = default;
    virtual bool OuvinteVazio() = 0;
    virtual bool ValidarIdadeMinima() = 0;
    virtual void AtualizarBanimento() = 0;
    // False when the server refused the listener.
    virtual bool GravarOuvinte() = 0;
    virtual TResultadoPromocoes IncluirNasPromocoes() = 0;
    // True when the request list had any row.
    virtual bool RegistrarPedidosMusicais() = 0;
    virtual void RegistrarMensagem() = 0;
    virtual void RegistrarParticipacao() = 0;
    virtual void ResponderEnquetes() = 0;
    virtual void LimparAtendimento() = 0;
};

// Runs the steps in their order. Neither a song nor a promotion while `permitirSemMusicaOuPromocao`
// is false raises "É preciso indicar uma música ou participar de uma promoção!" after the
// listener, the bans, the enrolments and the requests were stored; a failing step raises
// through, keeping what it applied before.
TFimAtendimento RegistrarAtendimento(IPassosAtendimento &passos, bool permitirSemMusicaOuPromocao);

// The prompt for a promotion's extra information (caption, prompt, answer): false when cancelled.
using TPerguntarInformacao = std::function<bool(const QString &nome, const QString &pergunta, QString &resposta)>;
using TInscreverEmPromocao = std::function<void(const QString &promocao, const QString &infoAdicional)>;

// Enrols in every row of `promocoes` whose SELECT is "1", in the data set's order (position
// kept): asks the extra information of a promotion with SOLICITARINFORMACOES "1" again while the
// answer is over 250 characters (warning "Informação adicional grande demais, máximo 250
// caracteres!" through `avisar`), stops at a cancel; each enrolled row is unticked in memory.
TResultadoPromocoes IncluirNasPromocoes(TDataSet &promocoes, const TPerguntarInformacao &perguntar,
                                        const std::function<void(const QString &)> &avisar,
                                        const TInscreverEmPromocao &inscrever);

// The songs of one call: "P" asked for, "R" rejected.
struct TPedidoAtendimento
{
    QString Tipo;
    QString Descricao; // "performer / title"
    QString MusicaID;
};

class TListaPedidos
{
public:
    // Not added when the list already holds a row of that kind and a row of that song (not
    // necessarily the same row); true when added.
    bool Adicionar(const QString &tipo, const QString &musicaId, const QString &descricao);
    void Limpar() { m_itens.clear(); }
    bool Vazia() const { return m_itens.isEmpty(); }
    const QList<TPedidoAtendimento> &Itens() const { return m_itens; }

private:
    QList<TPedidoAtendimento> m_itens;
};

// The listener fields the desk searches in, in the order of "Pesquisar em" after "[ Todos ]".
QStringList CamposPesquisaOuvinte();

// Checks the typed text ("Informe pelo menos 3 caracteres para pesquisar!" when fewer than 3
// letters or digits remain, "O texto a ser pesquisado é muito longo." over 100 characters, both
// on `controle`), then closes `ouvintes` and leaves it with the search's conditions: "containing"
// the text as typed and its letters and digits without accents, on `campo` or, when empty, on
// every field of CamposPesquisaOuvinte, joined by OR. The caller opens it.
void PesquisarOuvintes(TQueryDataSet &ouvintes, const QString &campo, const QString &texto,
                       QWidget *controle = nullptr);

// The stopwatch of a call: "nn:ss" since it started (the minutes again from 0 after an hour),
// "00:00" at rest. The clock is a seam.
class TCronometroAtendimento
{
public:
    explicit TCronometroAtendimento(std::function<QDateTime()> agora = {});

    void SetAgora(std::function<QDateTime()> agora) { m_agora = std::move(agora); }
    // Nothing while running.
    void Iniciar();
    void Parar();
    bool Rodando() const { return m_rodando; }
    QDateTime Inicio() const { return m_inicio; }
    // Whole seconds from the start to now; 0 when never started.
    int Segundos() const;
    QString Texto() const;

private:
    std::function<QDateTime()> m_agora;
    QDateTime m_inicio;
    bool m_rodando = false;
};

// "Música programada hoje!", "Horas:" and each hour on a line of its own.
QString TextoMusicaProgramadaHoje(const QList<int> &horas);
