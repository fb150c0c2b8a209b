#pragma once

// A day's commercial schedule: its breaks in time order, each with its insertions, and the
// insertions taken out that the store must delete at the next save. At a station without
// breaks the day is one break at 00:00 whose maximum is a whole day. Observers (the editors)
// hear of a change of the schedule or of one of its breaks; between BeginUpdate and EndUpdate
// those notifications are held back and EndUpdate sends one.
//
//   TProgCom dia(QDate(2026, 12, 17), TProgComAmbiente::DoPrograma());
//   store.Carregar(dia);
//   dia.MoverInsercao(bk1, 0, bk2, -1);

#include "BreakCom.h"
#include "ProgComAmbiente.h"

#include "core/ObserverClass.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TProgCom;

// The server's material rotation as the day runs it: start the call, ask whether the answer has
// arrived, collect it (a server failure raises there), keep the connection alive, wait.
struct TRodizioServidor
{
    std::function<void(const QString &titulos)> Iniciar;
    std::function<bool()> Respondeu;
    std::function<void()> Recolher;
    std::function<void()> ManterConexao;
    std::function<void(int ms)> Esperar;
    // Asks the server to stop the running rotation (it undoes itself and answers a fault).
    std::function<void()> Cancelar;
};

// The schedule's observer of its breaks: a break's notification becomes the schedule's own.
class TProgComObsvr : public TObserver
{
public:
    explicit TProgComObsvr(TProgCom *progCom) : m_progCom(progCom) {}
    void Update(TObservavel *subject) override;

private:
    TProgCom *m_progCom;
};

class TProgCom : public TObservavel
{
public:
    explicit TProgCom(TProgComAmbiente ambiente = {});
    TProgCom(const QDate &data, TProgComAmbiente ambiente);
    ~TProgCom() override;
    TProgCom(const TProgCom &) = delete;
    TProgCom &operator=(const TProgCom &) = delete;

    TSubject &Subject() { return m_subject; }
    const QString &CodigoLista() const { return m_codigoLista; }
    void SetCodigoLista(const QString &v) { m_codigoLista = v; }
    const QDate &Data() const { return m_data; }
    // A new day throws away every break and every deleted insertion.
    void SetData(const QDate &data);
    TProgComObsvr &Observer() { return m_observer; }
    bool ProgramacaoSemBreaks() const { return m_ambiente.ProgramacaoSemBreaks; }
    const TProgComAmbiente &Ambiente() const { return m_ambiente; }
    bool Updating() const { return m_updating; }

    int BreakCount() const { return int(m_breaks.size()); }
    TBreakCom &Break(int index) const;
    const std::vector<std::unique_ptr<TBreakCom>> &Breaks() const { return m_breaks; }
    TInsercaoList &Excluidas() { return m_excluidas; }

    std::int64_t TempoMax() const;
    std::int64_t TempoDisponivel() const;
    TTempoOcupado TempoOcupado() const;

    void Clear();
    // Takes the break and listens to it.
    TBreakCom &AdicionarBreak(std::unique_ptr<TBreakCom> bk);
    // Without breaks the day break (an empty schedule is a programming error); with breaks the
    // break starting at `horario` frames, or none.
    TBreakCom *LocalizarBreak(std::int64_t horario) const;
    // Sorts the breaks by time (after loading).
    void OrdenarBreaks();
    // The break holding this very insertion, or none.
    TBreakCom *BreakDaInsercao(const TInsercao *ins) const;

    // Both breaks are tested for read-only before either is touched; posDestino -1 appends.
    void MoverInsercao(TBreakCom *bkOrigem, int posOrigem, TBreakCom *bkDestino, int posDestino);
    // A stored insertion goes to Excluidas, an unsaved one is freed; an unknown one is ignored.
    void ExcluirInsercao(TInsercao *ins);
    void ExcluirInsercaoPorID(const QString &id);
    // Takes the removed break's insertions out (ExcluirInsercao) except fixed-time contract
    // insertions; gives the title ids taken out (a title may repeat) and whether a fixed-time
    // insertion stayed.
    QStringList RetirarInsercoesBreakExcluido(TBreakCom &bk, bool &determinadaFicou);
    void ObterInsercoesTitulo(const QString &tituloID, TInsercaoList &insercoes, bool limparLista) const;
    void ObterInsercoesCliente(const QString &clienteID, TInsercaoList &insercoes, bool limparLista) const;

    void BeginUpdate() { m_updating = true; }
    void EndUpdate();
    void UpdateBreakCom(TObservavel *subject);

    void LogarInsercoesSemMaterial(QStringList &log) const;
    void LogarBreakDeRedeComTempoDisponivelDiferenteDeZero(QStringList &log) const;
    // The titles of every insertion of the day, in order, duplicates and empty ids kept, as
    // the comma text the server's material rotation takes.
    QString TitulosDoDia() const;
    // The server assigns materials to the day's titles; waits for it a second at a time, keeping
    // the connection alive after every eleventh wait. A failure of the server raises.
    // `cancelado` true asks the server to stop (it undoes the run and its fault is raised when
    // the answer is collected); a server silent 30 s after that raises EExpectedError.
    void ExecutarRodizioTodosTitulos(const TRodizioServidor &servidor, QStringList *log = nullptr,
                                     const std::function<bool()> &cancelado = {}) const;

private:
    void notificar();

    TProgComAmbiente m_ambiente;
    TSubject m_subject{this};
    QString m_codigoLista;
    QDate m_data;
    TProgComObsvr m_observer{this};
    bool m_updating = false;
    std::vector<std::unique_ptr<TBreakCom>> m_breaks;
    TInsercaoList m_excluidas{true};
};
