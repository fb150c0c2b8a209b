#pragma once

// One run of the generator of a station without breaks, as the screen "Gerar Programação"
// starts it: the checks and the loading on the caller's (main) thread, the search on a worker
// thread of its own, then the save and the server's material rotation back on the main thread.
// Progress lines arrive through `Linha` on the job's thread; `Terminou` says whether the day was
// made whole (an incomplete day is saved, listed and reported as a failure).
//
//   TGeracaoSemBreak job(TFontesGeracao::DoPrograma());
//   connect(&job, &TGeracaoSemBreak::Linha, memo, &QPlainTextEdit::appendPlainText);
//   job.Iniciar(data);          // "Informe a data!" ... raise here, before anything runs
//
// The sources are plain functions so the tests run the job over an in-memory day store.

#include "GeradorSemBreak.h"
#include "ProgComAmbiente.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TProgCom;

struct TFontesGeracao
{
    TProgComAmbiente Ambiente;
    // Whether the server holds a commercial schedule for the date.
    std::function<bool(const QDate &)> ExisteProgramacao;
    // The programmes and their time table.
    std::function<void(std::vector<TProgramaGerador> &, std::vector<THorarioPrograma> &)> CarregarProgramas;
    // The titles to program on the date, ordered by client.
    std::function<std::vector<TLinhaTituloProgramar>(const QDate &)> CarregarTitulos;
    std::function<void(TProgCom &)> Salvar;
    // The server's material rotation of the day's titles; a failure raises, and `cancelado`
    // true asks the server to stop.
    std::function<void(TProgCom &, QStringList &log, const std::function<bool()> &cancelado)> Rodizio;
    // The search's budget of steps (0: the generator's own).
    std::int64_t OrcamentoPassos = 0;

    // The program's: its settings, the commercial service, the registry and the store.
    static TFontesGeracao DoPrograma();
};

class TGeracaoSemBreak : public QObject
{
    Q_OBJECT

public:
    explicit TGeracaoSemBreak(TFontesGeracao fontes, QObject *parent = nullptr);
    ~TGeracaoSemBreak() override;

    // Validates and loads, then starts the search and returns; EValidationError before anything
    // runs ("Informe a data!", "Programação comercial do dia %s já existe.", the rotating
    // programme's checks, "Programa não encontrado!").
    void Iniciar(const QDate &data);
    bool Executando() const { return m_thread != nullptr; }
    // After the search: the day's material rotation waits for the server; Cancelar stops it too.
    bool EmRodizio() const { return m_rodizio; }
    // Asks the search to give up at its next step (what was placed is saved), and the material
    // rotation that follows it to stop.
    void Cancelar() { m_cancelado = true; }
    const TResultadoGeracao &Resultado() const { return m_resultado; }
    // Waits for the end of the run, serving events (tests, shutting down).
    bool Aguardar(int limiteMs = 600'000);

    // Re-times an existing day through the program's (or the given) programmes; progress lines
    // go to `saida`. Nothing is saved here.
    static TResultadoGeracao Reajustar(TProgCom &prog, const std::function<void(const QString &)> &saida,
                                       const TFontesGeracao &fontes = TFontesGeracao::DoPrograma());

signals:
    void Linha(const QString &linha);
    void Terminou(bool sucesso);

private:
    void concluir();

    TFontesGeracao m_fontes;
    std::unique_ptr<TProgCom> m_prog;
    std::unique_ptr<TGeradorSemBreak> m_gerador;
    TEntradaGeracao m_entrada;
    TResultadoGeracao m_resultado;
    QString m_erro;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancelado{false};
    // The day's material rotation is waiting for the server (on this object's thread).
    bool m_rodizio = false;
    bool m_terminou = false;
};
