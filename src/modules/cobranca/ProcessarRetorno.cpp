/*
 * Settles bank return titles on the server and builds a readable log of what happened to each one.
 * `Executar` drives the run: the return file is read into `TRetorno`, `processar` sends the
 * records in parts and turns the answers into log lines and counters, the file is renamed, and
 * `escreverResumo` prints the counters. Answers carry no position of their own in this code, so
 * they are paired with records purely by order. `ProcessarRetornoDosLancamentos` wraps the run
 * with a file dialog and a log window, and `SetBaixarRetorno` can replace the server call for the
 * whole process.
 */
#include "ProcessarRetorno.h"

#include "LogResultado.h"
#include "Retorno.h"

#include "financeiro/FinanceiroData.h"
#include "financeiro/LancCon.h"

#include "core/ClientConnection.h"
#include "core/ParamManager.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcValue.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QCborMap>
#include <QFile>
#include <QFileDialog>
#include <QLocale>

namespace {

// Returned by reference so that `SetBaixarRetorno` and the call below share one function object;
// it stays empty until one is set.
TProcessarRetorno::TBaixarRetorno &procRetBaixar()
{
    static TProcessarRetorno::TBaixarRetorno baixar;
    return baixar;
}

QCborArray procRetBaixarNoServidor(const QCborArray &titulos, bool baixarLiquidado)
{
    // The replacement is tried before the connection is looked up, so it works with no connection
    // at all.
    if (procRetBaixar())
        return procRetBaixar()(titulos, baixarLiquidado);
    TClientConnection *conexao = TClientConnection::Current();
    if (!conexao)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    return TProcessarRetorno::BaixarRetorno(conexao->Message(), conexao->Channel(), titulos, baixarLiquidado);
}

// Display only, hence the conversion to double: 1234.5 gives "R$ 1.234,50".
QString procRetDinheiro(TCurrency valor)
{
    return QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDouble(), 'f', 2);
}

// A missing date travels as an explicit CBOR null, so the key is present in the title's map either
// way.
QCborValue procRetData(const QDate &d)
{
    return d.isNull() ? QCborValue(QCborValue::Null) : RpcValue::fromDateTime(TDateTime::fromDate(d));
}

// Event codes sent to the server. `orIgnorar` would also fall into 2, so it has to be filtered out
// first, as `processar` does.
int procRetEvento(TOcorrenciaRetorno o)
{
    switch (o) {
    case TOcorrenciaRetorno::orEntradaConfirmada: return 0;
    case TOcorrenciaRetorno::orEntradaRejeitada: return 1;
    default: return 2;
    }
}

} // namespace

// Calls the service over the given message and channel and does not consult the replacement
// function.
QCborArray TProcessarRetorno::BaixarRetorno(TRpcMessage &message, TRpcChannel &channel, const QCborArray &titulos,
                                            bool baixarLiquidado)
{
    return CoFinanceiroService::Create(message, channel)->BaixarRetorno(titulos, baixarLiquidado);
}

// Passing an empty function brings back the call over the current connection.
void TProcessarRetorno::SetBaixarRetorno(TBaixarRetorno baixar)
{
    procRetBaixar() = std::move(baixar);
}

// Gets the slip number from the record's own field or, when that is not a plain number, from the
// bank's number without its last character. For example "000123" gives 123; a blank field with
// bank number "0001234" also gives 123. With neither usable the result is empty.
std::optional<qint64> NumeroBoletoRetorno(const QString &numero, const QString &numeroBanco)
{
    const auto inteiro = [](const QString &t) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        // `toLongLong` accepts a sign, so signed text is refused separately; blank, non-numeric
        // and overflowing text already leaves `ok` false.
        if (!ok || t.trimmed().startsWith(u'+') || t.trimmed().startsWith(u'-'))
            return std::nullopt;
        return n;
    };
    if (auto n = inteiro(numero))
        return n;
    return inteiro(numeroBanco.left(numeroBanco.size() - 1));
}

// An empty `Arquivo` means `Retorno` already holds its records: `Executar` then neither reads nor
// renames anything. `Retorno` stays with the caller and must live until the run ends.
TProcessarRetorno::TProcessarRetorno(TDmFinanceiro *Financeiro, const QString &Arquivo, TRetorno *Retorno)
    : FFinanceiro(Financeiro), FArquivo(Arquivo), FRetorno(Retorno)
{}

void TProcessarRetorno::logTitulo()
{
    // The four values go into a single `arg` call, which substitutes them in one pass, so a "%1"
    // inside a client name or message is left as text.
    FResultadoLog << QStringLiteral("Boleto %1 - %2 - %3: %4")
                         .arg(FTituloLog.Boleto, FTituloLog.Vencimento, FTituloLog.Cliente, FTituloLog.Mensagem);
}

// Counters and log are not reset here, so a second run on the same object would add to the first.
// After an `ECNAB` the log keeps the lines already written and gets the error instead of the
// summary.
void TProcessarRetorno::Executar()
{
    ORBENTA_ASSERT(FRetorno);
    ORBENTA_ASSERT(FFinanceiro);
    try {
        if (!FArquivo.isEmpty())
            FRetorno->LerRetorno(FArquivo);
        processar();
        // Renamed only now: a run that stops earlier leaves the file to be run again.
        if (!FArquivo.isEmpty())
            QFile::rename(FArquivo, FArquivo + QStringLiteral(".processado"));
        escreverResumo();
    } catch (const ECNAB &e) {
        FResultadoLog << QStringLiteral("Erro ao processar retorno.");
        // The title in hand whenever a record was read, named by its slip number as the title
        // lines name it (the field's leading zeros go).
        if (FRetorno->RegistrosCount() > 0) {
            // The last record in the list is taken as the one being handled when the error came.
            const TRegistroRetorno &r = FRetorno->GetRegistros(FRetorno->RegistrosCount() - 1);
            const std::optional<qint64> n = NumeroBoletoRetorno(r.Numero(), r.NumeroBanco());
            FResultadoLog << QStringLiteral("Boleto %1: %2").arg(n ? QString::number(*n) : r.Numero(), e.message());
        } else {
            FResultadoLog << e.message();
        }
    }
}

void TProcessarRetorno::processar()
{
    // Read once, before the loop, so that all parts of one file are settled under the same
    // setting.
    const bool baixarLiquidado = GetParamManager().GetParamValue(QStringLiteral("BaixarLancamentoLiquidado")).toBool();
    const int total = FRetorno->RegistrosCount();
    // Each part is sent and logged before the next one is built. With a part size of 100, 250
    // records would go as 0-99, 100-199 and 200-249.
    for (int inicio = 0; inicio < total; inicio += TitulosPorChamada) {
        const int fim = std::min(total, inicio + TitulosPorChamada);
        // The titles of this part that go to the server, in file order.
        QCborArray titulos;
        std::vector<std::optional<qint64>> numeros;
        for (int i = inicio; i < fim; ++i) {
            const TRegistroRetorno &r = FRetorno->GetRegistros(i);
            // Pushed before either `continue`, so `numeros` keeps one entry per record of the part
            // and `i - inicio` finds it later, even for records that are not sent.
            numeros.push_back(std::nullopt);
            if (r.Ocorrencia == TOcorrenciaRetorno::orIgnorar)
                continue;
            numeros.back() = NumeroBoletoRetorno(r.Numero(), r.NumeroBanco());
            if (!numeros.back())
                continue;
            QCborMap t;
            t.insert(QStringLiteral("Numero"), RpcValue::fromInt64(*numeros.back()));
            t.insert(QStringLiteral("Ocorrencia"), procRetEvento(r.Ocorrencia));
            t.insert(QStringLiteral("NumeroBanco"), r.NumeroBanco());
            t.insert(QStringLiteral("DataOcorrencia"), procRetData(r.DataOcorrencia));
            t.insert(QStringLiteral("DataCredito"), procRetData(r.DataCredito));
            t.insert(QStringLiteral("ValorFinal"), RpcValue::fromCurrency(r.ValorFinal));
            titulos.append(t);
        }
        // A part with nothing to send makes no server call, and the size check below then compares
        // zero with zero.
        const QCborArray respostas =
            titulos.isEmpty() ? QCborArray() : procRetBaixarNoServidor(titulos, baixarLiquidado);
        // With one answer too few or too many, results would be logged against the wrong titles,
        // so the run stops before any line of this part is written.
        if (respostas.size() != titulos.size())
            throw EError(QStringLiteral("O servidor respondeu %1 de %2 títulos do retorno.")
                             .arg(respostas.size())
                             .arg(titulos.size()));
        // Index of the next answer; it advances only for records that were sent, so the skips in
        // this loop must match those of the loop above. For the records ignored, 123, invalid,
        // 456, two titles are sent: answer 0 belongs to the second record and answer 1 to the
        // fourth.
        qsizetype k = 0;
        for (int i = inicio; i < fim; ++i) {
            const TRegistroRetorno &r = FRetorno->GetRegistros(i);
            if (r.Ocorrencia == TOcorrenciaRetorno::orIgnorar) {
                ++Ignorados;
                continue;
            }
            const std::optional<qint64> numero = numeros[std::size_t(i - inicio)];
            if (!numero) {
                // Shows the bank number without its last character, the same text the fallback in
                // `NumeroBoletoRetorno` tried.
                FResultadoLog << QStringLiteral("Boleto '%1' com número inválido.")
                                     .arg(r.NumeroBanco().left(r.NumeroBanco().size() - 1));
                continue;
            }
            const QCborMap resposta = respostas.at(k++).toMap();
            const QString situacao = resposta.value(QStringLiteral("Situacao")).toString();
            // Logged on its own line and left out of the counters, since there is no due date or
            // client to show.
            if (situacao == u"NAO_ENCONTRADO") {
                FResultadoLog << QStringLiteral("Boleto '%1' não encontrado no sistema.").arg(*numero);
                continue;
            }
            FTituloLog.Boleto = QString::number(*numero);
            // An absent key reads as undefined and leaves the due date blank in the log line.
            const QCborValue venc = resposta.value(QStringLiteral("Vencimento"));
            FTituloLog.Vencimento = venc.isUndefined() ? QString()
                                                       : RpcValue::toDateTime(venc, QStringLiteral("Vencimento"))
                                                             .date()
                                                             .toString(QStringLiteral("dd/MM/yyyy"));
            FTituloLog.Cliente = resposta.value(QStringLiteral("Cliente")).toString();
            // `FTituloLog` is reused from title to title, so the previous message must go.
            FTituloLog.Mensagem.clear();
            if (situacao == u"EXCLUIDO") {
                FTituloLog.Mensagem = QStringLiteral("Não é possível editar registros excluidos.");
                ++MarcadoComoExcluido;
            } else if (situacao == u"CONFIRMADO") {
                FTituloLog.Mensagem = QStringLiteral("Entrada confirmada;");
                ++EntradaConfirmada;
            } else if (situacao == u"REJEITADO") {
                FTituloLog.Mensagem = QStringLiteral("Entrada rejeitada;");
                ++Rejeitados;
            } else if (situacao == u"JA_LIQUIDADO") {
                FTituloLog.Mensagem = QStringLiteral("Lançamento já liquidado, será ignorado;");
                ++LiquidadosAnteriormente;
            } else if (situacao == u"LIQUIDADO") {
                QString m = QStringLiteral("Liquidado");
                const QCborValue acrescimo = resposta.value(QStringLiteral("Acrescimo"));
                const QCborValue desconto = resposta.value(QStringLiteral("Desconto"));
                // Surcharge and discount are independent and each is added only when its key is
                // present, giving for example "Liquidado, com acréscimo de R$ 1,50;".
                if (!acrescimo.isUndefined())
                    m = QStringLiteral("%1, com acréscimo de %2")
                            .arg(m, procRetDinheiro(RpcValue::toCurrency(acrescimo, QStringLiteral("Acrescimo"))));
                if (!desconto.isUndefined())
                    m = QStringLiteral("%1, com desconto de %2")
                            .arg(m, procRetDinheiro(RpcValue::toCurrency(desconto, QStringLiteral("Desconto"))));
                FTituloLog.Mensagem = m + u';';
                ++Liquidados;
            } else if (situacao == u"CAIXA_FECHADO") {
                FTituloLog.Mensagem =
                    QStringLiteral("O caixa já foi fechado! Você precisa reabrir para poder alterar.");
                ++CaixaFechado;
            } else if (situacao == u"EMISSAO_MAIOR_VENCIMENTO") {
                FTituloLog.Mensagem = QStringLiteral("Data de emissão maior que o vencimento!");
                ++EmissaoMaiorVencimento;
            } else {
                // A status not listed above shows the server's own text and increases no counter,
                // so it does not appear in the summary.
                FTituloLog.Mensagem = resposta.value(QStringLiteral("Mensagem")).toString();
            }
            logTitulo();
        }
    }
}

// Starts with an empty line to set the totals apart from the title lines.
void TProcessarRetorno::escreverResumo()
{
    FResultadoLog << QString();
    // Zero counters print nothing; 1 picks the singular text and 3 gives "3 títulos liquidados."
    const auto linha = [this](int n, const char *singular, const char *plural) {
        if (n != 0)
            FResultadoLog << QString::fromUtf8(n == 1 ? singular : plural).arg(n);
    };
    linha(MarcadoComoExcluido, "%1 título marcado como excluído.", "%1 títulos marcado como excluído.");
    linha(CaixaFechado, "%1 título dentro do período de caixa fechado.",
          "%1 títulos dentro do período de caixa fechado.");
    linha(EmissaoMaiorVencimento, "%1 título com emissão maior que vencimento.",
          "%1 títulos com emissão maior que vencimento.");
    linha(LiquidadosAnteriormente, "%1 título liquidado anteriormente.", "%1 títulos liquidados anteriormente.");
    linha(Ignorados, "%1 ocorrência ignorada.", "%1 ocorrências ignoradas.");
    linha(Rejeitados, "%1 título rejeitado.", "%1 títulos rejeitados.");
    linha(Liquidados, "%1 título liquidado.", "%1 títulos liquidados.");
    linha(EntradaConfirmada, "%1 entrada confirmada.", "%1 entradas confirmada.");
}

// Cancelling the dialog ends here with nothing read or logged. An `ECNAB` is already turned into
// log lines by `Executar`, so the window still opens; an exception it does not catch leaves before
// the window.
void ProcessarRetornoDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent)
{
    QFileDialog dialogo(parent, QStringLiteral("Processar Retorno"), QString(),
                        QStringLiteral("Arquivos de retorno (*.ret *.RET *.txt *.TXT);;Todos os arquivos (*)"));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString arquivo = dialogo.selectedFiles().first();
    TRetorno retorno;
    TProcessarRetorno processar(&financeiro, arquivo, &retorno);
    processar.Executar();
    TFormLogResultado::LogResultado(QStringLiteral("Processamento de Retorno"), processar.ResultadoLog(), parent);
}

// Hands the function to the form through its setter, so the form can start the processing without
// calling this code by name.
void RegistrarProcessarRetorno()
{
    TFormLancamentosCon::SetProcessarRetorno(ProcessarRetornoDosLancamentos);
}
