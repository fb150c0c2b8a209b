#pragma once

// Feeds the placer (TProgTitulo) with one title of a contract data module: the title's data
// once, and one slot (TTitulo) per programming row of the title dated inside the range. With
// PermitirExcluir the contract's balance is checked first, counting as free again the
// insertions the deletion will give back, and only then the title's earlier insertions of the
// range (or all of them) are deleted on the server. Nothing is deleted when the range holds no
// slot or the balance is short.
//
//   TProgTituloConfig config(contratoDM, TProgTituloConfigAmbiente::DoPrograma());
//   config.DataInicio = inicio; config.DataFim = fim; config.TituloID = id;
//   config.PermitirExcluir = true;
//   config.Executar(prog);                         // prog.TitulosCount() == 0: nothing to program

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TContratoDM;
class TDmSaldoInsercoes;
class TProgTitulo;
struct TProgManualAmbiente;

namespace TituloDireitos {
inline constexpr int ProgramarContratos = 20; // "Comercial - Programar Contratos"
} // namespace TituloDireitos

// A company setting that is on ("ProgramarComDataRetroativa", "ProgramarQuandoTiverSaldo" ...).
bool ProgTituloParametroAtivo(const char *nome);
// The manual page's environment wired to the program's own: the program running at a time of
// the day, the contract's balance (checked when "ProgramarQuandoTiverSaldo") and right 20.
TProgManualAmbiente ProgManualAmbienteDoPrograma(const QString &contratoID);

// What the feeding takes from outside: the format's duration and live flag, the server's
// deletions, the company's settings and the server's notifications with the bus message after
// a run. DoPrograma wires the program's own.
struct TProgTituloConfigAmbiente
{
    // The format's TEMPO (frames) and AO_VIVO; false when the format is unknown.
    std::function<bool(const QString &formatoID, std::int64_t &tempo, bool &aoVivo)> Formato;
    std::function<void(const QString &tituloID)> ExcluirInsercoes;
    std::function<void(const QString &tituloID, const QDate &inicio, const QDate &fim)> ExcluirInsercoesPorPeriodo;
    bool ProgramacaoRetroativa = false; // "ProgramarComDataRetroativa"
    bool ProgramarQuandoTiverSaldo = false;
    std::function<void()> DesativarNotificacoes;
    std::function<void()> AtivarNotificacoes;
    // MsgProgramacaoTitulosAlterada and the usage event, after EndUpdate.
    std::function<void()> ProgramacaoAlterada;

    static TProgTituloConfigAmbiente DoPrograma();
};

class TProgTituloConfig
{
public:
    TProgTituloConfig(TContratoDM &contrato, TProgTituloConfigAmbiente ambiente);
    ~TProgTituloConfig();

    QDate DataInicio;
    QDate DataFim;
    QString TituloID;
    bool ProgramarPeriodo = false;
    bool PermitirExcluir = false;

    void BeginUpdate();
    void EndUpdate();
    void Executar(TProgTitulo &prog);

    TDmSaldoInsercoes &SaldoInsercoes() { return *FSaldoInsercoes; }

private:
    void copiarTitulo(TProgTitulo &prog);
    void adicionarSlots(TProgTitulo &prog);

    TContratoDM &FContrato;
    TProgTituloConfigAmbiente m_ambiente;
    std::unique_ptr<TDmSaldoInsercoes> FSaldoInsercoes;
    bool m_aoVivo = false;
};

// The dates a programming run takes (the period dialog's choice applied): an empty start is
// the contract's, a start before today is today, an empty end or one past the contract's end
// is the contract's end.
void AjustarPeriodoProgramacao(QDate &inicio, QDate &fim, const QDate &inicioContrato, const QDate &fimContrato,
                               const QDate &hoje);
