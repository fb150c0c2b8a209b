#pragma once

// The program-wide exception filter as the running program installs it: every exception a
// screen, a worker thread, the refresher, the pinger or an event handler hands over goes through
// one TErrorFilter, which shows it as a message, a balloon on its control or a crash report
// ("bugreport.txt" in the user's settings folder) whose header names the current company and user.
//
//   TOrbentaApplication app(argc, argv);   // exceptions leaving an event handler reach the filter
//   TFiltroExcecoes filtro;                // installed while it lives

#include <QApplication>

#include <exception>
#include <memory>

class TCrashReporter;
class TErrorFilter;
class IErrorPresenter;

class TFiltroExcecoes
{
public:
    TFiltroExcecoes();
    ~TFiltroExcecoes();
    TFiltroExcecoes(const TFiltroExcecoes &) = delete;
    TFiltroExcecoes &operator=(const TFiltroExcecoes &) = delete;

    // The installed filter, null when none.
    static TFiltroExcecoes *Instance();
    void TratarExcecao(const std::exception &e);

private:
    std::unique_ptr<IErrorPresenter> m_presenter;
    std::unique_ptr<TCrashReporter> m_reporter;
    std::unique_ptr<TErrorFilter> m_filter;
};

// The application object of the program: an exception that leaves an event handler goes to the
// installed filter instead of ending the program.
class TOrbentaApplication : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
