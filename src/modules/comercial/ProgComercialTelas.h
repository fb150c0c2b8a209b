#pragma once

// What the commercial main window opens of the day's commercial schedule: the editor of a
// date (one tab per editor class and date), the deletion of a day on the server, and the
// registration of these screens under the names TFormPrincipal's actions look for.
//
//   ProgComercialTelas::Registrar();                              // at start-up
//   ProgComercialTelas::AbrirProgramacao(principal, QDate(2026, 12, 18));

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QMetaObject;
class QWidget;
class TBaseMainForm;
class TFormProgComercialBase;

namespace ProgComercialTelas {

// The questions and messages of the two actions; tests replace them.
struct TInteracao
{
    // The date of the dialog (titled, preset or not); nothing when cancelled.
    std::function<std::optional<QDate>(const QString &titulo, const std::optional<QDate> &inicial)> ObterData;
    std::function<bool(const QString &)> Confirmar;
    std::function<void(const QString &)> Informar;
    // The server's deletion of a day.
    std::function<void(const QDate &)> ExcluirNoServidor;
};
TInteracao &Interacao();

// The editor class of stations without fixed breaks (registered by its own unit); without
// one, days open in the editor with breaks.
void DefinirEditorSemBreaks(const QMetaObject *classe);
// The class the setting "ProgramacaoComercialSemBreaks" picks now.
const QMetaObject *ClasseEditor();

// The open editor of the current class for the date (its tab made current), else a new one
// docked in a new tab; gives the editor.
TFormProgComercialBase *AbrirProgramacao(TBaseMainForm &principal, const QDate &dia);
// "Abrir...": the date (today preset), right 19, then AbrirProgramacao.
void AbrirProgramacao(TBaseMainForm &principal);
// "Excluir": right 23, the date, the questions (two for today), the day's open editors saved
// and closed (an editor that refuses stops the deletion), the server's deletion.
void ExcluirProgramacao(TBaseMainForm &principal);
// Every open editor of the date, any class.
QList<TFormProgComercialBase *> EditoresAbertos(const TBaseMainForm &principal, const QDate &dia);

void Registrar();

} // namespace ProgComercialTelas
