#pragma once

// Billing by mail: one invoice to its client (and its agency), with the printed invoice
// ("Nota Fiscal.pdf") and the slips of its entries ("Boletos.pdf") attached. The attachments are
// written into a private temporary folder (mode 0700, a fresh name of its own) that is removed
// with the builder whatever happens; EMAIL_ENVIADO_EM is set, once, only after the mail went out.
//
//   TFaturamentoPorEmailEmissor emissor;
//   emissor.Executar(&nf);            // the current invoice of nf.cdsNF

#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;
class TFormEnviarEmail;
class TNotaFiscalDM;

class TFaturamentoPorEmailGeradorAnexos
{
public:
    TFaturamentoPorEmailGeradorAnexos();
    // Deletes every attachment and the folder.
    ~TFaturamentoPorEmailGeradorAnexos();

    void Executar(TNotaFiscalDM *NotaFiscal, QStringList *Arquivos);
    QString PastaDestino() const;

private:
    std::unique_ptr<QTemporaryDir> FPastaDestino;
    QStringList *FListaArquivos = nullptr;
};

class TFaturamentoPorEmailEmissor
{
public:
    TFaturamentoPorEmailEmissor();
    ~TFaturamentoPorEmailEmissor();

    void Executar(const QString &NotaFiscalID);
    void Executar(TNotaFiscalDM *NotaFiscal);

    // Shows the filled dialog and answers whether the mail went out (the modal dialog unless
    // replaced by tests, which press its "Enviar").
    using TExibir = std::function<bool(TFormEnviarEmail &dialogo)>;
    static void SetExibir(TExibir exibir);

    // The texts of a mailing, as the dialog receives them.
    static QString Assunto(int anexos, const QString &empresa, const QString &contrato);
    static QString Corpo(const QString &contrato, const QString &cliente, const QString &emissao, double valor);
};
