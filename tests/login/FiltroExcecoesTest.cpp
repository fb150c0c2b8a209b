// The program's error filter as the start-up installs it: what a screen hands over, and what a
// worker thread reports, reaches the user as the filter's message, and an unexpected failure as
// the crash report window with the report saved.

#include "app/FiltroExcecoes.h"
#include "app/FormRelatorioErro.h"

#include "core/BaseThread.h"
#include "core/CrashHooks.h"
#include "core/CrashReport.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <stdexcept>

namespace {

// Closes every box and report window the code under test opens, noting its text.
struct Janelas
{
    QStringList textos;
    QStringList detalhes;
    QTimer driver;
    Janelas()
    {
        QObject::connect(&driver, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                textos << box->text();
                box->reject();
            } else if (auto *form = qobject_cast<TFormRelatorioErro *>(modal)) {
                textos << form->findChild<QLabel *>(QStringLiteral("LabelMensagem"))->text();
                detalhes << form->TextoRelatorio();
                form->ButtonOk->click();
            }
        });
        driver.start(5);
    }
};

QString lerArquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Falha : public TBaseThread
{
protected:
    void DoExecute() override { throw EValidationError(QStringLiteral("Informe o período.")); }
};

} // namespace

TEST(FiltroExcecoes, ScreensAndWorkersGoThroughTheProgramsFilter)
{
    QTemporaryDir dir;
    Janelas janelas;
    QStringList &boxes = janelas.textos;

    {
        TFiltroExcecoesPrograma filtro(dir.path());
        filtro.Instalar();

        // A validation error of the server: only its text, with the date in the user's format.
        TratarExcecaoDaTela(EError(QStringLiteral("Erro ao gravar: ValidationError: Vence em #Date(45351)#")));
        // A lost connection: the communication message, no crash report.
        TratarExcecaoDaTela(EError(QStringLiteral("Connection refused")));
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0], QStringLiteral("Vence em 29/02/2024"));
        EXPECT_TRUE(boxes[1].startsWith(ErrorTexts::ComunicacaoServidor)) << boxes[1].toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bugreport.txt"))));

        // A worker's failure is shown on the main thread.
        Falha worker;
        worker.start();
        worker.wait();
        QElapsedTimer clock;
        clock.start();
        while (boxes.size() < 3 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(boxes.size(), 3);
        EXPECT_EQ(boxes[2], QStringLiteral("Informe o período."));

        // Anything else: the crash report window, the report saved beside the settings.
        TratarExcecaoDaTela(std::runtime_error("vector::_M_range_check"));
        ASSERT_EQ(boxes.size(), 4);
        // No mailbox is set: the window says where the report was saved, not that it was sent.
        EXPECT_EQ(boxes[3], TCrashReporter::WindowText(dir.filePath(QStringLiteral("bugreport.txt")), false));
        QFile report(dir.filePath(QStringLiteral("bugreport.txt")));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        EXPECT_TRUE(report.readAll().contains("vector::_M_range_check"));
    }

    // Without the program's filter the screens fall back to their plain boxes.
    TratarExcecaoDaTela(EError(QStringLiteral("ValidationError: x")));
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_EQ(boxes[4], QStringLiteral("ValidationError: x"));
}

// A child that dies of a fault leaves its report in the pending file, written by the hooks
// alone; the next start offers it in the report window and saves it as "bugreport.txt".
TEST(RelatorioNativo, FaultOfAChildProcessLeavesAReportTheNextStartOffers)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers handle the fault signals of this build themselves";
#endif
    const struct
    {
        const char *modo;
        const char *classe;
        const char *mensagem;
    } casos[] = {
        {"segv", "Classe: Sinal", "Mensagem: SIGSEGV"},
        {"abort", "Classe: Sinal", "Mensagem: SIGABRT"},
        {"terminate", "Classe: std::terminate", "falha sem tratamento"},
        {"overflow", "Classe: Sinal", "Mensagem: SIGSEGV"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modo);
        QTemporaryDir dir;
        const QString pendente = dir.filePath(TCrashHooks::ArquivoPendente);
        QProcess filho;
        filho.start(QStringLiteral(ORBENTA_CRASH_HELPER), {QString::fromLatin1(c.modo), pendente});
        ASSERT_TRUE(filho.waitForFinished(30'000));
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);
        const QString texto = lerArquivo(pendente);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Aplicativo: ajudante de teste\r\nEmpresa: Rádio Teste\r\n")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QLatin1String(c.classe))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QLatin1String(c.mensagem))) << texto.toStdString();
        // The stack, one frame a line.
        const qsizetype pilha = texto.indexOf(QStringLiteral("Pilha:\r\n"));
        ASSERT_GE(pilha, 0);
        EXPECT_GE(texto.mid(pilha).count(u'\n'), 3) << texto.toStdString();
        EXPECT_EQ(QFile(pendente).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

        if (std::strcmp(c.modo, "segv") != 0)
            continue;
        Janelas janelas;
        {
            TFiltroExcecoesPrograma filtro(dir.path());
            filtro.Instalar();
            filtro.IniciarRelatoriosNativos();
        }
        ASSERT_EQ(janelas.detalhes.size(), 1);
        EXPECT_TRUE(janelas.textos[0].startsWith(CrashTexts::Ocorreu));
        EXPECT_TRUE(janelas.detalhes[0].contains(QStringLiteral("Classe: Sinal")));
        EXPECT_TRUE(janelas.detalhes[0].contains(QStringLiteral("Pilha:")));
        EXPECT_FALSE(QFile::exists(pendente));
        EXPECT_TRUE(lerArquivo(dir.filePath(CrashTexts::ArquivoRelatorio)).contains(QStringLiteral("SIGSEGV")));
    }
}

// The main thread that stops answering: the report is on disk while it hangs (a run killed then
// is reported at the next start), and the window with the hang's message comes when it answers.
TEST(RelatorioNativo, HangOfTheMainThreadIsReportedWhenItAnswersAgain)
{
    QTemporaryDir dir;
    Janelas janelas;
    TFiltroExcecoesPrograma filtro(dir.path());
    filtro.Instalar();
    filtro.IniciarRelatoriosNativos(300);
    const QString pendente = dir.filePath(TCrashHooks::ArquivoPendente);
    QCoreApplication::processEvents();
    QThread::msleep(1200);
    const QString texto = lerArquivo(pendente);
    EXPECT_TRUE(texto.contains(QStringLiteral("Classe: Travamento"))) << texto.toStdString();

    QElapsedTimer clock;
    clock.start();
    while (janelas.textos.isEmpty() && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(janelas.textos.size(), 1);
    EXPECT_TRUE(janelas.textos[0].startsWith(CrashTexts::TravadoIntro)) << janelas.textos[0].toStdString();
    EXPECT_TRUE(janelas.detalhes[0].contains(QStringLiteral("Tempo sem resposta: ")))
        << janelas.detalhes[0].toStdString();
    EXPECT_FALSE(QFile::exists(pendente));
    EXPECT_TRUE(QFile::exists(dir.filePath(CrashTexts::ArquivoRelatorio)));

    // The program's limit: 60 s, or longer than a remote call may take.
    EXPECT_EQ(TFiltroExcecoesPrograma::LimiteTravamentoPadrao(30'000), 60'000);
    EXPECT_EQ(TFiltroExcecoesPrograma::LimiteTravamentoPadrao(120'000), 135'000);
}

// The report window: every way out, the details, a saved copy, the clipboard and the picture of
// the program's windows.
TEST(RelatorioNativo, ReportWindowOffersItsActionsAndCopiesTheReport)
{
    TCrashReport report;
    report.appName = QStringLiteral("Orbenta Comercial");
    report.className = QStringLiteral("ERangeError");
    report.message = QStringLiteral("índice fora do intervalo");
    report.shownMessage = TCrashReporter::WindowText(QStringLiteral("/tmp/bugreport.txt"), true);
    QWidget principal;
    principal.setWindowTitle(QStringLiteral("Principal"));
    principal.resize(300, 200);
    principal.show();
    report.screenshotPng = CapturarJanelasDoPrograma();
    const QImage imagem = QImage::fromData(report.screenshotPng, "PNG");
    EXPECT_EQ(imagem.size(), principal.frameGeometry().size());
    EXPECT_LE(imagem.depth(), 8);

    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia.txt"));
    const auto perguntar = TFormRelatorioErro::PerguntarArquivo();
    TFormRelatorioErro::PerguntarArquivo() = [&copia](QWidget *) { return copia; };
    for (bool podeEnviar : {true, false}) {
        TFormRelatorioErro janela(report, podeEnviar);
        janela.show();
        EXPECT_EQ(janela.ButtonEnviar->isVisible(), podeEnviar);
        for (QPushButton *b : {janela.ButtonSalvar, janela.ButtonExibir, janela.ButtonReiniciar, janela.ButtonFechar,
                               janela.ButtonOk, janela.ButtonDetalhes})
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), report.Text());
        EXPECT_FALSE(janela.MemoDetalhes->isVisible());
        janela.ButtonDetalhes->click();
        EXPECT_TRUE(janela.MemoDetalhes->isVisible());
        EXPECT_TRUE(janela.MemoDetalhes->toPlainText().contains(QStringLiteral("índice fora do intervalo")));
        if (podeEnviar) {
            QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
            janela.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/relatorio-erro.png"));
            janela.ButtonSalvar->click();
            EXPECT_EQ(lerArquivo(copia), report.Text());
            janela.ButtonEnviar->click();
            EXPECT_EQ(janela.EscolhaFeita(), TFormRelatorioErro::Escolha::Enviar);
        }
    }
    TFormRelatorioErro::PerguntarArquivo() = perguntar;
}

TEST(RelatorioNativo, TheStackNamesTheProgramsFunctions)
{
    const QString pilha = QStringLiteral("/opt/orbenta/bin/orbenta(_ZN15TLookupComboBox9escolhidoEi+0x1c) [0x55d1]\n"
                                         "/lib/libc.so.6(+0x3bfd0) [0x7f10]\n"
                                         "/opt/orbenta/bin/orbenta(main+0x2a) [0x55e0]\n");
    EXPECT_EQ(TFiltroExcecoesPrograma::NomesLegiveis(pilha),
              QStringLiteral("/opt/orbenta/bin/orbenta(TLookupComboBox::escolhido(int)+0x1c) [0x55d1]\n"
                             "/lib/libc.so.6(+0x3bfd0) [0x7f10]\n"
                             "/opt/orbenta/bin/orbenta(main+0x2a) [0x55e0]\n"));
}
