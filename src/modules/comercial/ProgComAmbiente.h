#pragma once

// What the commercial schedule's objects take from outside: the company's settings, the clock
// and the contract balance check. The program fills it from its settings (DoPrograma); tests
// fix the clock and the settings so the read-only rule is checked at exact instants.
//
//   TProgComAmbiente a;
//   a.Agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(10, 0)); };
//   TBreakCom bk(QDate(2026, 12, 17), 9 * TTimeFormat::FramesPorHora(), a);

#include "core/SettingDeclaration.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

struct TProgComAmbiente
{
    bool ProgramacaoSemBreaks = false; // "ProgramacaoComercialSemBreaks"
    bool ProgramarComDataRetroativa = false; // "ProgramarComDataRetroativa"
    int EspacoLocutor = 1; // "ChoqueComercialEspacoLocutor"
    // Empty: the system clock.
    std::function<QDateTime()> Agora;
    // Checks one more insertion of the contract in that program and format; raises the balance
    // messages when there is none. Empty: no balance is consulted.
    std::function<void(const QString &contratoID, const QString &programaID, const QString &formatoID)> VerificarSaldo;

    // The other settings the store reads by name (the weekdays' break lists "BREAKS_DOM" ...).
    TSettingsSource Parametro;

    QDateTime AgoraOuRelogio() const { return Agora ? Agora() : QDateTime::currentDateTime(); }

    // The settings of the current company (the balance check stays empty; the store sets it).
    static TProgComAmbiente DoPrograma();
};

// The settings of the commercial schedule the program registers at start (those registered
// already keep their registration).
const QList<TSettingDeclaration> &DeclaracoesProgComercial();
