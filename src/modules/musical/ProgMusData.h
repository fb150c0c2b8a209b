#pragma once

// One day's music schedule of one company on the client: the rows of "dspMusical" in hour and
// position order, the day created from a model or deleted on the server, and the refresh on
// other users' changes. The rules (positions, forecast, before-post checks) are those of
// ProgMusDia.h; this module moves rows between them and its data set.
//
//   TProgMusData dm;
//   dm.Abrir(QDate(2026, 12, 21));
//   TProgMusDia linhas = dm.Linhas();
//   ... change rows ...
//   if (dm.Gravar(linhas) > 0) show(dm.Erros());

#include "ProgMusDia.h"

#include "core/CustomDM.h"

#include <QDate>

enum TTipoAtualizacao { taAtualizacaoImediata, taAtualizacaoProgramada };

class TProgMusData : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TProgMusData(QObject *owner = nullptr);

    TQueryDataSet *cdsMusical = nullptr;

    // Opens the day of the company (the current one when empty). A day from today on is
    // repaired (headers, gap-free positions); the repairs go with the next save.
    void Abrir(const QDate &data, const QString &empresaId = QString());
    // The day is created by the server from the model. On the window's thread the open model
    // editors save first (MsgProgramacaoMusicalCriada); a worker's caller sends that before it
    // starts.
    void CriarProgramacao(const QDate &data, const QString &modelo);
    // The module's reads and writes go through `provedor` (a worker thread's own).
    void UsarProvedor(IDataSetProvider *provedor);
    void ExcluirProgramacao(const QDate &data, bool automatica, int horaInicio, int horaFim);
    // For modules that only read or copy a day: no repair, no computed values.
    void DesativarCalculos() { m_calculosDesativados = true; }

    // The open day's rows, computed values filled in.
    TProgMusDia Linhas() const;
    // Writes the changed and new rows of `linhas` into the data set, drops the rows it no longer
    // holds, and saves in one call that stops at the first refused row (the generator's save of
    // a day: nothing of it is stored then). Returns the refused count; the changes stay pending
    // and the messages are in Erros() (nothing is cancelled behind the user's back).
    int Gravar(const TProgMusDia &linhas);
    QStringList Erros() const { return m_erros; }

    // The editor's road: `Escrever` puts the rows into the data set as pending changes (the
    // next Salvar sends them); `Salvar` sends every pending change and, when the server refuses
    // any, cancels them all (the day is then as the server has it) and returns the refused
    // count with the messages in Erros(). A call that fails (the link lost) raises and keeps
    // the changes.
    void Escrever(const TProgMusDia &linhas);
    int Salvar();
    bool TemAlteracoes() const { return cdsMusical->Active() && cdsMusical->ChangeCount() > 0; }
    // One place up or down, and the swap of two rows, as pending changes; false when the row
    // cannot move.
    bool MoverParaCima(int hora, int posicao) { return mover(hora, posicao, true); }
    bool MoverParaBaixo(int hora, int posicao) { return mover(hora, posicao, false); }
    void TrocarPosicao(int horaOrigem, int posicaoOrigem, int horaDestino, int posicaoDestino);
    // Reads the settings of the forecast again ("MusicalZerarPrevisaoBlocos", ...).
    void CarregarParametros() { carregarParametros(); }

    // A schedule change event: sets PrecisaAtualizar for another user's change of the open day.
    void RefreshDataTable(const QString &texto);
    bool PrecisaAtualizar() const { return m_precisaAtualizar; }
    // Saves and reloads: with taAtualizacaoProgramada only after another user's change. False
    // when nothing was done or the save was refused (the changes then stay, see Erros()).
    bool Refresh(TTipoAtualizacao tipo);

    QDate Data() const { return m_data; }
    QString EmpresaID() const { return m_empresaId; }
    TProgMusOpcoesPrevisao &Opcoes() { return m_opcoes; }
    TProgMusRegras Regras() const;

private:
    int aplicar(TQueryDataSet &ds, int maxErros);
    IDataSetProvider *m_provedor = nullptr;
    struct TEscrevendo
    {
        explicit TEscrevendo(bool &f) : flag(f) { flag = true; }
        ~TEscrevendo() { flag = false; }
        bool &flag;
    };
    void carregarParametros();
    bool mover(int hora, int posicao, bool paraCima);
    // Deletes the rows absent from linhas and writes the altered ones.
    void sincronizar(const TProgMusDia &linhas);
    void escrever(const TProgMusLinha &l);

    QDate m_data;
    QString m_empresaId;
    bool m_precisaAtualizar = false;
    bool m_calculosDesativados = false;
    bool m_escrevendo = false;
    TProgMusOpcoesPrevisao m_opcoes;
    QStringList m_erros;
};

// The row of the data set's current record.
TProgMusLinha ProgMusLinhaDoRegistro(const TDataSet &ds);
