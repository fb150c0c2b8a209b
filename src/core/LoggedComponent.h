#pragma once

// The base of the workers that run one job over a day's schedule and keep a run log a dialog
// shows as it grows (exporters, the placing of insertion orders, the placing of vignettes).
// A validation refusal of the job does not reach the user as a message box: it ends the job
// with the line "Erro: " + message and Executar returns normally. Any other failure passes on,
// after DoAposExecutar has run.
//
//   class TExportador : public TLoggedComponent { void DoExecutar() override { EscreverLog("..."); } };
//   exportador.OnLog = [&](TLoggedComponent &, const QString &linha, bool atualiza) { ... };
//   exportador.Executar();

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TLoggedComponent : public QObject
{
    Q_OBJECT

public:
    using TLogEvent = std::function<void(TLoggedComponent &sender, const QString &text, bool isUpdateText)>;

    explicit TLoggedComponent(QObject *owner = nullptr);

    // The lines of the current run; a job that wants a fresh log clears it itself.
    QStringList Log;
    TLogEvent OnLog;

    // Traces "<name> - <text>" to the program's log, then appends the line, or with
    // isUpdateText replaces the last one (a progress line that overwrites itself), then tells
    // OnLog.
    void EscreverLog(const QString &text, bool isUpdateText = false);
    void Executar();

protected:
    virtual void DoExecutar() = 0;
    virtual void DoAposExecutar() {}
};
