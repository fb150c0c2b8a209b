#pragma once

// TPrintControlWrapper prints a consult's grid or pivot grid through the report engine: the
// table of TGridReport under the standard page (company and title, "Página n de N", the
// system's line and the date and time), margins of 15 mm, automatic column widths. A grid
// prints its filter line when its view is filtered; a pivot grid prints without its field
// areas. The consult screens make it through PrintControl (see ui/grid/PrintControl.h) once
// Registrar() has run.
//
//   TPrintControlWrapper print(form, *grid);
//   print.Orientation = poLandscape;
//   print.PrintPreview(QStringLiteral("Clientes"));

#include "PreparedReport.h"
#include "TabelaReport.h"

#include "ui/grid/PrintControl.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QTableView;

enum TPrintOrientation { poPortrait, poLandscape, poDefault };

class TPrintControlWrapper : public QObject, public IPrintControl
{
    Q_OBJECT
public:
    TPrintControlWrapper(QObject *owner, TGridView &grid);
    TPrintControlWrapper(QObject *owner, TPivotGrid &pivot);
    // A plain table view (an editor's grid not bound to a data set).
    TPrintControlWrapper(QObject *owner, QTableView &tabela);

    // poDefault leaves the paper as the page setup has it (portrait).
    TPrintOrientation Orientation = poPortrait;
    // The preview window; tests look at the page model instead.
    std::function<void(const TPreparedReport &)> Visualizar;
    // The clock of the footer's date and time; now when not set.
    std::function<QDateTime()> Relogio;

    // The page model of the printout under `titulo`.
    TPreparedReport Preparar(const QString &titulo) const;
    void PrintPreview(const QString &titulo) override;

    // The current company's name, which the companies module sets when it loads the company.
    static void SetNomeEmpresaAtual(const QString &nome);
    // Or where the name is read at each printout (the program's companies module).
    static void SetFonteNomeEmpresa(std::function<QString()> fonte);
    static QString NomeEmpresaAtual();
    // Installs the makers of the consults' print controls.
    static void Registrar();

private:
    QPointer<TGridView> m_grid;
    QPointer<TPivotGrid> m_pivot;
    QPointer<QTableView> m_tabela;
};
