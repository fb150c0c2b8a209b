/*
 * Takes a remittance from generation to a saved file, keeping the database and the disk in step.
 * Executar collects the lines and a suggested name and puts the question through its callback; the
 * chosen path then decides between undoing and writing. One generator object serves the whole run,
 * because ConfirmarExportacao and DesfazerAlteracaoNoBancoDeDados settle what its Executar began.
 */
#include "GeracaoRemessa.h"

#include "CNABComum.h"
#include "CobrancaGeradorRemessa.h"

#include "core/Abort.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QSaveFile>

namespace {

// Built on first use, so a chooser can be set at any point of the start-up.
TEscolherArquivoRemessa &escolherArquivoRemessa()
{
    static TEscolherArquivoRemessa f;
    return f;
}

// Brazilian separators whatever the system's locale: 2 gives "2,00".
QString percentual(TCurrency valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDouble(), 'f', 2);
}

} // namespace

void SetEscolherArquivoRemessa(TEscolherArquivoRemessa escolher)
{
    escolherArquivoRemessa() = std::move(escolher);
}

QString TextoConfirmacaoRemessa(int registros, int diasProtesto, TCurrency multa, TCurrency juros)
{
    QString texto =
        QStringLiteral("A remessa será gerada com %1 título(s) usando a configuração abaixo. Confirma?\r\n\r\n")
            .arg(registros);
    // Zero or negative days read as disabled.
    texto += diasProtesto > 0
                 ? QStringLiteral(" - Protesto Automático: Após %1 dia(s) do Vencimento\r\n").arg(diasProtesto)
                 : QStringLiteral(" - Protesto Automático: Desativado\r\n");
    texto += QStringLiteral(" - Multa por Atraso: %1%\r\n").arg(percentual(multa));
    texto += QStringLiteral(" - Juros ao Mês: %1%").arg(percentual(juros));
    return texto;
}

void GerarRemessaDosLancamentos(TDmFinanceiro &financeiro, QWidget *parent)
{
    TCobrancaGeradorRemessa gerador;
    gerador.OnConfirmarExportacao = [](int registros, int dias, TCurrency multa, TCurrency juros) {
        if (!Confirmar(TextoConfirmacaoRemessa(registros, dias, multa, juros)))
            Abort();
    };
    QStringList linhas;
    QString sugestao;
    ExecutarComCursorEspera([&] { gerador.Executar(&financeiro, linhas, sugestao); });
    // A replaced chooser gets the bare suggestion; the dialog gets it placed in the home folder.
    const QString arquivo =
        escolherArquivoRemessa()
            ? escolherArquivoRemessa()(sugestao, parent)
            : QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar remessa"), QDir::home().filePath(sugestao),
                                           QStringLiteral("Remessa (*.REM *.CRM);;Todos (*)"));
    if (arquivo.isEmpty()) {
        gerador.DesfazerAlteracaoNoBancoDeDados();
        return;
    }
    // The file is written aside first and takes its name only after the server stored the
    // entries and the number: a refused number never leaves a file behind.
    ExecutarComCursorEspera([&] {
        QSaveFile f(arquivo);
        const QByteArray bytes = ConteudoArquivoCNAB(linhas);
        try {
            // A short write fails just like a file that does not open. Both reach the catch, which
            // drops the temporary file and undoes the generation before passing the error on.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw EValidationError(
                    QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
            gerador.ConfirmarExportacao();
        } catch (...) {
            f.cancelWriting();
            gerador.DesfazerAlteracaoNoBancoDeDados();
            throw;
        }
        // The commit stands outside the try: the entries are confirmed by now, so a failure here
        // is reported and not undone.
        if (!f.commit())
            throw EValidationError(
                QStringLiteral(
                    "A remessa foi registrada, mas o arquivo \"%1\" não pôde ser gravado: %2. Os lançamentos "
                    "já constam como enviados.")
                    .arg(arquivo, f.errorString()));
    });
    MostrarInformacao(QStringLiteral("Remessa gerada com sucesso!\nEnvie o arquivo para o banco."));
}
