/*
 * Prepares one invoice as a mail with PDF attachments and records the first sending. The issuer
 * has the attachment builder write the invoice and, when it has entries, their slips into a
 * temporary folder, then fills the mail dialog from the invoice, the client and the agency. The
 * builder must stay alive until the dialog has closed, because its destructor deletes the files.
 * The sending date is stored after the dialog reports success, so a cancelled mail leaves the
 * invoice unchanged.
 */
#include "FaturamentoPorEmail.h"

#include "BoletoData.h"
#include "BoletoReport.h"
#include "CobrancaGeradorBoletos.h"
#include "NotaFiscalData.h"
#include "NotaFiscalReport.h"

#include "comercial/DmClientes.h"
#include "financeiro/FinanceiroData.h"

#include "core/Analytics.h"
#include "core/DmEmpresa.h"
#include "core/Logging.h"
#include "ui/mail/EnviarEmail.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Holds the replacement for showing the dialog; while empty, the modal dialog itself is run.
TFaturamentoPorEmailEmissor::TExibir &fatExibir()
{
    static TFaturamentoPorEmailEmissor::TExibir exibir;
    return exibir;
}

} // namespace

TFaturamentoPorEmailGeradorAnexos::TFaturamentoPorEmailGeradorAnexos() = default;

// Walks the caller's list through the stored pointer, so that list must outlive this object.
// Without a folder there is nothing to delete; a file that cannot be removed is logged and the
// clean-up goes on.
TFaturamentoPorEmailGeradorAnexos::~TFaturamentoPorEmailGeradorAnexos()
{
    if (!FPastaDestino)
        return;
    if (FListaArquivos)
        for (const QString &arquivo : *FListaArquivos)
            if (QFile::exists(arquivo) && !QFile::remove(arquivo))
                TLog::Instance().LogError(QStringLiteral("Erro ao excluir arquivo ") + arquivo);
    // The folder and anything left in it go with the temporary folder.
    FPastaDestino.reset();
}

QString TFaturamentoPorEmailGeradorAnexos::PastaDestino() const
{
    return FPastaDestino ? FPastaDestino->path() : QString();
}

// Requires an invoice already printed. Each path is appended after its PDF has been written, so
// the list names finished files even when a later step throws; the destructor then clears what was
// made.
void TFaturamentoPorEmailGeradorAnexos::Executar(TNotaFiscalDM *NotaFiscal, QStringList *Arquivos)
{
    ORBENTA_ASSERT(NotaFiscal && Arquivos);
    FListaArquivos = Arquivos;
    TQueryDataSet &nf = *NotaFiscal->cdsNF;
    if (nf.FieldByName(QStringLiteral("IMPRESSA_GERADA_EM")).IsNull())
        throw EValidationError(QStringLiteral("Nota Fiscal %1 precisa ser impressa antes de continuar.")
                                   .arg(nf.FieldByName(QStringLiteral("NUMERO")).AsInteger()));
    // A folder of its own with a name nobody can guess, readable by this user only.
    FPastaDestino = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orbenta-nf-XXXXXX"));
    if (!FPastaDestino->isValid())
        throw EValidationError(
            QStringLiteral("Não foi possível criar pasta temporária para geração dos anexos.\r\n\r\n%1")
                .arg(QDir::tempPath()));
    // The owner's execute bit is needed as well, since a directory cannot be entered without it.
    QFile::setPermissions(FPastaDestino->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString notaPdf = FPastaDestino->filePath(QStringLiteral("Nota Fiscal.pdf"));
    {
        // The report needs items and due dates; they are fetched if either set is still closed.
        if (NotaFiscal->cdsItens->Active() == false || NotaFiscal->cdsVencimentos->Active() == false)
            nf.FetchDetails();
        TDmNotaFiscalReport report;
        report.SetNF(NotaFiscal);
        QString erro;
        if (!report.ExportarPDF(notaPdf, &erro))
            throw EExpectedError(erro);
        Arquivos->append(notaPdf);
    }

    TDmFinanceiro financeiro;
    // An invoice without entries gets no Boletos.pdf, which leaves one attachment and selects the
    // shorter subject in Assunto.
    if (financeiro.CarregarLancamentosDaNotaFiscal(nf.FieldByName(QStringLiteral("NF_ID")).AsString().trimmed())) {
        // Indexed before the generator runs, so the slips are taken in order of due date.
        financeiro.cdsLanc->SetIndexFieldNames(QStringLiteral("VENCIMENTO"));
        TDmBoleto boletos;
        TCobrancaGeradorBoletos().Executar(&financeiro, &boletos);
        const QString boletosPdf = FPastaDestino->filePath(QStringLiteral("Boletos.pdf"));
        ExportarCobrancaPDF(boletos.cdsBoletos, boletosPdf);
        Arquivos->append(boletosPdf);
    }
}

TFaturamentoPorEmailEmissor::TFaturamentoPorEmailEmissor() = default;
TFaturamentoPorEmailEmissor::~TFaturamentoPorEmailEmissor() = default;

void TFaturamentoPorEmailEmissor::SetExibir(TExibir exibir)
{
    fatExibir() = std::move(exibir);
}

// More than one attachment means that slips are included. Both values go into one arg call, so a
// "%2" inside the company name is not taken for a placeholder.
QString TFaturamentoPorEmailEmissor::Assunto(int anexos, const QString &empresa, const QString &contrato)
{
    return (anexos > 1 ? QStringLiteral("Nota fiscal e boleto(s) da %1 - Contrato: %2")
                       : QStringLiteral("Nota fiscal da %1 - Contrato: %2"))
        .arg(empresa, contrato);
}

// The body is HTML, hence the escaping of the contract and client texts. The value is written the
// Brazilian way: 1234.5 becomes 1.234,50.
QString TFaturamentoPorEmailEmissor::Corpo(const QString &contrato, const QString &cliente, const QString &emissao,
                                           double valor)
{
    const QString texto = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
    return QStringLiteral("Contrato: %1<br>Cliente: %2<br>Emissão: %3<br>Valor: R$ %4")
        .arg(contrato.toHtmlEscaped(), cliente.toHtmlEscaped(), emissao, texto);
}

void TFaturamentoPorEmailEmissor::Executar(const QString &NotaFiscalID)
{
    TNotaFiscalDM nf;
    nf.cdsNF->GetRecordByPK(TVariant(NotaFiscalID));
    Executar(&nf);
}

void TFaturamentoPorEmailEmissor::Executar(TNotaFiscalDM *NotaFiscal)
{
    ORBENTA_ASSERT(NotaFiscal);
    TQueryDataSet &nf = *NotaFiscal->cdsNF;
    // Declared before the builder so that it is destroyed after it: the builder's destructor still
    // reads this list.
    QStringList arquivos;
    TFaturamentoPorEmailGeradorAnexos anexos;
    anexos.Executar(NotaFiscal, &arquivos);

    const auto texto = [&nf](const char *c) { return nf.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    TFormEnviarEmail dialogo;
    dialogo.SetAssunto(Assunto(int(arquivos.size()), GetDmEmpresa().EmpresaNome(), texto("CONTRATO_NUMERO")));
    const TField &emissao = nf.FieldByName(QStringLiteral("DATAEMISSAO"));
    dialogo.SetTexto(
        Corpo(texto("CONTRATO_NUMERO"), texto("RAZAOSOCIAL"),
              emissao.IsNull() ? QString() : emissao.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
              nf.FieldByName(QStringLiteral("VALORTOTAL")).AsCurrency().toDouble()));
    for (const QString &arquivo : arquivos)
        dialogo.Anexar(arquivo);
    TClienteDM clientes;
    // Client first, then agency. An empty key or a record not found is skipped, so the dialog can
    // open without any recipient.
    for (const QString &id : {texto("CLIENTE"), texto("AGENCIA_ID")}) {
        if (id.isEmpty() || !clientes.cdsClientes->TryGetRecordByPK(TVariant(id)))
            continue;
        const TQueryDataSet &c = *clientes.cdsClientes;
        dialogo.AdicionarDestinatario(c.FieldByName(QStringLiteral("EMAIL")).AsString().trimmed(),
                                      c.FieldByName(QStringLiteral("RAZAOSOCIAL")).AsString().trimmed(), QString());
    }
    dialogo.SetCopiaRemetente(true);
    // The comma expression runs the modal dialog first and then asks whether the mail was sent.
    const bool enviado = fatExibir() ? fatExibir()(dialogo) : (dialogo.exec(), dialogo.Enviado());
    if (!enviado)
        return;
    NotaFiscal->GravarDataPrimeiroEnvioPorEmail();
    // The mail is already out here, so a failed write cannot undo it: the reason is copied, the
    // pending change dropped, and the message tells the user that the sending itself succeeded.
    if (nf.ChangeCount() > 0 && nf.ApplyUpdates(0) > 0) {
        const QString motivo = nf.ReconcileMessage;
        nf.CancelUpdates();
        throw EValidationError(
            QStringLiteral("O e-mail foi enviado, mas a data de envio não foi gravada na nota fiscal.\r\n\r\n%1")
                .arg(motivo));
    }
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("Faturamento Por Email"));
}
