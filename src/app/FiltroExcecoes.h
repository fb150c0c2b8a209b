#pragma once

// The program-wide exception filter as the desktop program installs it: every exception that a
// screen hands over (TratarExcecaoDaTela), that escapes an event handler (TOrbentaApplication),
// or that a worker thread reports (TBaseThread) goes through one TErrorFilter, which logs it and
// shows the message its rules give, a balloon on its control, or the crash report window.
//
//   TOrbentaApplication app(argc, argv);
//   TFiltroExcecoesPrograma filtro;     // installed until it goes
//   filtro.Instalar();

#include "core/ErrorHandling.h"
#include "core/VigiaTravamento.h"

#include <QApplication>

#include <QMutex>

#include <memory>

// The application object of the program: an exception raised inside an event handler goes to
// the filter instead of crossing Qt's event loop.
class TOrbentaApplication : public QApplication
{
public:
    TOrbentaApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

// The boxes of the filter, on widgets.
class TApresentadorErros : public IErrorPresenter
{
public:
    void MostrarErro(const QString &text) override;
    void MostrarAlerta(const QString &text) override;
    void MostrarErroNoControle(QObject *control, const QString &text) override;
    void TerminarProcesso() override;
};

class TFiltroExcecoesPrograma
{
public:
    // The crash report is saved in `pastaRelatorio` (the user's settings folder when empty).
    explicit TFiltroExcecoesPrograma(QString pastaRelatorio = {});
    ~TFiltroExcecoesPrograma();
    TFiltroExcecoesPrograma(const TFiltroExcecoesPrograma &) = delete;
    TFiltroExcecoesPrograma &operator=(const TFiltroExcecoesPrograma &) = delete;

    // Makes this filter the one of the screens, of the event loop and of the worker threads.
    void Instalar();
    // Once the report folder is known: offers the report the last run left when it ended in a
    // fault or a hang, then installs the fatal-signal and terminate hooks and the watch over
    // the main thread. A hang is `limiteTravamentoMs` without an answer; 0: 60 s, or the
    // connection file's call time-out and 15 s more when that is longer (a remote call that
    // is still within its time-out ends with its own message, not as a hang).
    void IniciarRelatoriosNativos(int limiteTravamentoMs = 0);
    static int LimiteTravamentoPadrao(int timeoutChamadaMs);
    // Shows the report left in TCrashHooks::ArquivoPendente, if any, and removes the file.
    bool OferecerRelatorioPendente();
    // A native stack as the crash hooks wrote it, with the mangled function names made readable.
    static QString NomesLegiveis(const QString &pilha);
    // The company switch: the header of a fault's report names the new company and user.
    void EmpresaAlterada(QObject *sender);

    // The filter object installed by the program, or none.
    static TFiltroExcecoesPrograma *Atual();

    TErrorFilter &Filtro() { return *m_filtro; }
    TCrashReporter &Relatorio() { return *m_relatorio; }

private:
    std::unique_ptr<IErrorPresenter> m_apresentador;
    std::unique_ptr<TCrashReporter> m_relatorio;
    std::unique_ptr<TErrorFilter> m_filtro;
    QString cabecalhoNativo() const;
    void gravarTravamento(qint64 ms);
    void relatarTravamento(qint64 ms);

    bool m_instalado = false;
    bool m_ganchosNativos = false;
    QString m_pendente;
    std::unique_ptr<TVigiaTravamento> m_vigia;
    mutable QMutex m_mutexCabecalho;
    QString m_cabecalho;
    QMetaObject::Connection m_fimDoPrograma;
    bool m_encerrando = false;
};

// The filter installed by the program, or none.
TErrorFilter *FiltroExcecoesAtual();
