#pragma once

// The titles whose insertions left a removed break, placed again on the day: the titles and
// their programming of that day are read into a contract module, and one placer per title
// programs that day only, deleting nothing the title already has elsewhere. The placers run in
// the progress window "Programando...", shown when there is at least one.
//
//   ProgComReprogramar::Reprogramar({tituloA, tituloB}, QDate(2026, 12, 18), editor);

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TContratoDM;
class TFormProgramarInsercoes;
class TProgTitulo;
class TProgTituloConfig;
struct TProgTituloAmbiente;

namespace ProgComReprogramar {

// cdsTitulos of the listed codes, and cdsTituloProgramacao of those titles on the day.
void CarregarTitulosEmBreakExcluido(TContratoDM &contrato, const QStringList &titulos, const QDate &dia);

// One placer per loaded title, each fed by `config` for the day with ProgramarPeriodo on and
// PermitirExcluir off (nothing of the title is deleted and no balance is asked).
std::vector<std::unique_ptr<TProgTitulo>> PrepararTitulos(TContratoDM &contrato, TProgTituloConfig &config,
                                                          const QDate &dia, const TProgTituloAmbiente &ambiente);

// The window shown modally (tests replace it).
std::function<void(TFormProgramarInsercoes &)> &MostrarJanela();

// The whole run: load, prepare, show; the schedule notifications are off meanwhile.
void Reprogramar(const QStringList &titulos, const QDate &dia, QWidget *owner);

} // namespace ProgComReprogramar
