#pragma once

// The export log: one row per export of a schedule day, with the run log the user saw, who
// exported and when ("dspLogExportacao"). The server keeps the rows of the last 90 days, and
// the log of an older day is refused before it is asked for.
//
//   TDmLogExportacao log;
//   log.Adicionar(QDate(2026, 12, 15), linhas.join("\r\n"));

#include "core/CustomDM.h"

#include <QDate>
#include <QDateTime>

#include <functional>

class TDmLogExportacao : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLogExportacao(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    // Empty: the system clock. Tests fix it.
    std::function<QDateTime()> Agora;

    // Whether the log of that day is still kept at `agora`: 2160 hours back, a day exactly 90
    // days back included.
    static bool DiaArmazenado(const QDate &dataProgramacao, const QDateTime &agora);
    // Refuses a day older than 90 days ("O sistema só armazena os registros dos últimos 90
    // dias."); reopens the rows of that schedule day.
    void Abrir(const QDate &dataProgramacao);
    // Stores one row for the day (its time dropped) with the text, at once.
    void Adicionar(const QDate &dataProgramacao, const QString &log);

private:
    QDateTime agora() const { return Agora ? Agora() : QDateTime::currentDateTime(); }
};
