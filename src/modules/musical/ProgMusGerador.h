#pragma once

// The generator of the day's music schedule as a job: for each day of a period it opens the
// day (creating it from the weekday's model when it does not exist), places the chosen work
// list's songs the wanted number of times spread over the list hours, then fills every empty
// song slot from the candidates of the slot's music profile, each candidate checked under the
// conflict rules, and stores the day. It reports progress lines, stops between days when
// cancelled and signals its result; it opens no dialog. The days come and go through
// IProgMusFonte; random source (seed) and clock are given, so a seeded run repeats itself.
//
//   TProgMusGerador job(fonte, catalogo, perfis, lista, config, grupos, relogio);
//   connect(&job, &TProgMusGerador::Progresso, list, &addLine);
//   job.Iniciar(parametros);   // or Executar() to run on the spot

#include "ProgMusChoques.h"
#include "ProgMusSorteio.h"

#include <QDateTime>
#include <QHash>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <atomic>
#include <functional>
#include <random>
#include <vector>

// A song of the catalogue as the generator reads it.
struct TProgMusMusica : TProgMusCandidata
{
    QString ano, estilo, origem, arquivo;
    int ritmo = 0;
    std::int64_t tempo = 0;
    QSet<QString> grupos; // music groups (MUSICASGRUPO)
    std::optional<TDateTime> ultimaExecucao;
};

struct TProgMusPerfil
{
    QString codigo, descricao, grupo, estilo, origem, anoIni, anoFim;
    int ritmoIni = 0, ritmoFim = 0;
    bool gravadas = false, listaTrabalho = false, ignorarChoque = false;
};

// Where the generator reads and stores days.
class IProgMusFonte
{
public:
    virtual ~IProgMusFonte() = default;
    virtual bool Existe(const QDate &dia) = 0;
    virtual QString ModeloDoDia(const QDate &dia) = 0; // empty: none
    virtual void Criar(const QDate &dia, const QString &modelo) = 0;
    virtual TProgMusDia Abrir(const QDate &dia) = 0;
    virtual QHash<QString, TProgMusExecucoes> Execucoes(const QDate &dia) = 0;
    virtual void Gravar(const QDate &dia, const TProgMusDia &linhas) = 0;
    // Deletes the whole day (a day this run made from its model and then gave up).
    virtual void Excluir(const QDate &dia) = 0;
};

struct TProgMusGeracaoParametros
{
    QDate inicio, fim;
    int horaInicio = 0, horaFim = 23;
    int inicioLista = 7, fimLista = 18;
    bool usarLista = false; // a list is chosen
    bool apenasLista = false; // "Programar Apenas a Lista" ticked
    quint32 semente = 0;
};

struct TProgMusResultadoLista
{
    QDate data;
    QString musicaId, musica;
    int hora = 0, posicao = 0;
    QString motivo;
};

struct TMusicaNaoProgramada
{
    QDate Data;
    QString MusicaID, Musica;
};

struct TProgMusResultadoGeracao
{
    int dias = 0, programadas = 0, anteriores = 0, naoProgramadas = 0;
    bool cancelado = false;
    bool listaUsada = false;
    QString erro; // the failure that stopped the run
    std::vector<TProgMusResultadoLista> lista; // the work-list attempts ("Resultado Lista")
    std::vector<TMusicaNaoProgramada> faltantes;
};

class TProgMusGerador : public QObject
{
    Q_OBJECT
public:
    TProgMusGerador(IProgMusFonte &fonte, std::vector<TProgMusMusica> catalogo, QHash<QString, TProgMusPerfil> perfis,
                    std::vector<TProgMusItemLista> lista, const TProgMusConfigChoques &config,
                    const std::vector<QStringList> &grupos, std::function<QDateTime()> relogio,
                    QObject *parent = nullptr);

    // The form's checks before a run; the message, empty when the run may start.
    static QString Validar(const TProgMusGeracaoParametros &p, bool retroativa, const QDate &hoje);
    // Whether a chosen list is used: the generation hours cover the list hours.
    static bool ProgramarLista(const TProgMusGeracaoParametros &p);

    // One day per turn of the event loop; within a day the window's events are handled every
    // 50 ms between slots and candidates, so a cancel is heard at once and the window answers.
    void Iniciar(const TProgMusGeracaoParametros &p);
    TProgMusResultadoGeracao Executar(const TProgMusGeracaoParametros &p); // all days now
    void Cancelar() { m_cancelar = true; }
    bool Executando() const { return m_executando; }
    const TProgMusResultadoGeracao &Resultado() const { return m_resultado; }

    // The fit of a song to a profile: empty when it fits, else the message.
    QString MusicaEnquadraPerfil(const TProgMusMusica &m, const TProgMusPerfil &perfil, int hora, int posicao) const;

signals:
    void Progresso(const QString &linha);
    void Concluido(const TProgMusResultadoGeracao &resultado);

private:
    void comecar(const TProgMusGeracaoParametros &p);
    void proximoDia();
    void terminar();
    void programarData(const QDate &dia);
    void programarListaTrabalho();
    void programarPerfis();
    bool sortearMusica(int indice, std::vector<int> &candidatos, const TProgMusPerfil &perfil);
    bool tentarLista(int indice, int musica, int &placed);
    void gravarMusica(int indice, int musica);
    std::vector<int> candidatos(const TProgMusPerfil &perfil) const;
    int espacosNaHora(int hora, std::vector<int> &indices) const;
    void linha(const QString &texto);
    void pausa();

    IProgMusFonte &m_fonte;
    std::vector<TProgMusMusica> m_catalogo;
    QHash<QString, int> m_porCodigo;
    QHash<QString, TProgMusPerfil> m_perfis;
    std::vector<TProgMusItemLista> m_listaTodas, m_lista;
    TDmProgMusChoques m_choques;
    std::function<QDateTime()> m_relogio;
    std::mt19937 m_aleatorio;
    TProgMusGeracaoParametros m_p;
    bool m_programarLista = false, m_apenasLista = false;
    bool m_executando = false;
    // Set by another thread when the run is on a worker (TProgMusGeracaoThread).
    std::atomic<bool> m_cancelar{false};
    bool m_assincrono = false; // started by Iniciar: pauses for the window's events
    QElapsedTimer m_desdePausa;
    QDate m_dia;
    QDateTime m_inicioRun;
    TProgMusDia m_hoje, m_ontem, m_amanha;
    TProgMusResultadoGeracao m_resultado;
    QSet<QString> m_tentadas; // the day's work-list attempts: song|hour|position
    int m_programadasDia = 0, m_anterioresDia = 0, m_naoProgramadasDia = 0;
};

Q_DECLARE_METATYPE(TProgMusResultadoGeracao)
