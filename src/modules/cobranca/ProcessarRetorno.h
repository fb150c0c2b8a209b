#pragma once

// The return processing: a bank's return file applied to the receivable entries, title by
// title, with one log line per title and a summary of counters at the end. The whole file is
// read first, so a file that cannot be read applies nothing; the titles then go to the server
// (FinanceiroService.BaixarRetorno), which applies each one by itself, so a run cut off leaves
// every title applied or untouched and the same file run again completes the rest (titles
// settled by the first run are logged as settled before). The file gets ".processado" appended
// to its name only when the run ends.
//
//   TRetorno retorno;
//   TProcessarRetorno processar(&financeiro, arquivo, &retorno);
//   processar.Executar();
//   TFormLogResultado::LogResultado(QStringLiteral("Processamento de Retorno"), processar.ResultadoLog());

#include "base/Currency.h"

#include <QCborArray>
#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

class TDmFinanceiro;
class TRpcChannel;
class TRpcMessage;
class QWidget;
class TRetorno;

// The data of the title in hand, for its log line.
struct TTituloLog
{
    QString Boleto;
    QString Vencimento;
    QString Cliente;
    QString Mensagem;
};

class TProcessarRetorno
{
public:
    TProcessarRetorno(TDmFinanceiro *Financeiro, const QString &Arquivo, TRetorno *Retorno);

    void Executar();
    const QStringList &ResultadoLog() const { return FResultadoLog; }

    int MarcadoComoExcluido = 0;
    int EntradaConfirmada = 0;
    int Rejeitados = 0;
    int Liquidados = 0;
    int Ignorados = 0;
    int CaixaFechado = 0;
    int LiquidadosAnteriormente = 0;
    int EmissaoMaiorVencimento = 0;

    // Titles sent to the server in one call.
    static constexpr int TitulosPorChamada = 500;
    // Where the titles are applied: by default the current connection's
    // FinanceiroService.BaixarRetorno (the titles, whether settled entries may be settled again;
    // one answer per title).
    using TBaixarRetorno = std::function<QCborArray(const QCborArray &titulos, bool baixarLiquidado)>;
    static void SetBaixarRetorno(TBaixarRetorno baixar);
    // The call itself, on a connection's message and channel.
    static QCborArray BaixarRetorno(TRpcMessage &message, TRpcChannel &channel, const QCborArray &titulos,
                                    bool baixarLiquidado);

private:
    void processar();
    void escreverResumo();
    void logTitulo();
    TDmFinanceiro *FFinanceiro = nullptr;
    QString FArquivo;
    TRetorno *FRetorno = nullptr;
    QStringList FResultadoLog;
    TTituloLog FTituloLog;
};

// The slip number of a record: its Numero as an integer, else its NumeroBanco without the last
// character (the bank's check digit) as an integer; none when neither is a number.
std::optional<qint64> NumeroBoletoRetorno(const QString &numero, const QString &numeroBanco);
// "Processar Retorno" of the entries consult: the open dialog, the run and its log.
void ProcessarRetornoDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent);
// Fills the consult's "Processar Retorno" (called by RegistrarModulosCobranca).
void RegistrarProcessarRetorno();
