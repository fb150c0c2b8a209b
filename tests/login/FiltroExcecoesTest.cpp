// The program's error filter as the start-up installs it: what a screen hands over, and what a
// worker thread reports, reaches the user as the filter's message, and an unexpected failure as
// the crash report window with the report saved.

#include "app/FiltroExcecoes.h"

#include "core/BaseThread.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

namespace {

class Falha : public TBaseThread
{
protected:
    void DoExecute() override { throw EValidationError(QStringLiteral("Informe o período.")); }
};

} // namespace

TEST(FiltroExcecoes, ScreensAndWorkersGoThroughTheProgramsFilter)
{
    QTemporaryDir dir;
    QStringList boxes;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    driver.start(5);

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
