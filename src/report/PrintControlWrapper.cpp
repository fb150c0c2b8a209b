/*
 * Prints a grid, a pivot grid or a table view by turning it into a prepared report and showing
 * that. PrintPreview calls Preparar, which gathers title, company, paper direction, time and
 * filter line, takes the table from TGridReport and hands both to TTabelaReport. The company name
 * is shared by all wrappers through two function-local statics.
 */
#include "PrintControlWrapper.h"

#include "core/SeamRegistry.h"

#include "GridReport.h"
#include "ReportPreview.h"

#include "core/StringUtils.h"
#include "pivot/PivotGrid.h"
#include "pivot/PivotMatrix.h"
#include "ui/grid/GridView.h"

#include <QTableView>

namespace {

// A static inside a function is built on first use, so code that runs during static initialisation
// can already call it.
QString &nomeEmpresa()
{
    static QString nome;
    return nome;
}

std::function<QString()> &fonteNomeEmpresa()
{
    static std::function<QString()> fonte;
    return fonte;
}

} // namespace

// Each constructor sets just one of the three widget pointers, and Preparar picks its source by
// the one that is not null.
TPrintControlWrapper::TPrintControlWrapper(QObject *owner, TGridView &grid) : QObject(owner), m_grid(&grid)
{
    setObjectName(QStringLiteral("PrintControl"));
}

TPrintControlWrapper::TPrintControlWrapper(QObject *owner, TPivotGrid &pivot) : QObject(owner), m_pivot(&pivot)
{
    setObjectName(QStringLiteral("PrintControl"));
}

TPrintControlWrapper::TPrintControlWrapper(QObject *owner, QTableView &tabela) : QObject(owner), m_tabela(&tabela)
{
    setObjectName(QStringLiteral("PrintControl"));
}

void TPrintControlWrapper::SetNomeEmpresaAtual(const QString &nome)
{
    nomeEmpresa() = nome;
}

static const TSeamDeclaration seamFonteNomeEmpresa(QStringLiteral("TPrintControlWrapper::SetFonteNomeEmpresa"),
                                                   [] { return bool(fonteNomeEmpresa()); });

void TPrintControlWrapper::SetFonteNomeEmpresa(std::function<QString()> fonte)
{
    fonteNomeEmpresa() = std::move(fonte);
}

// An installed source wins over the stored name and is called each time, so a change of company
// shows in the next printout.
QString TPrintControlWrapper::NomeEmpresaAtual()
{
    if (fonteNomeEmpresa())
        return fonteNomeEmpresa()();
    return nomeEmpresa();
}

TPreparedReport TPrintControlWrapper::Preparar(const QString &titulo) const
{
    TConfiguracaoPagina pagina;
    pagina.titulo = titulo;
    pagina.empresa = NomeEmpresaAtual();
    pagina.orientacao = Orientation == poLandscape ? roLandscape : roPortrait;
    pagina.dataHora = Relogio ? Relogio() : QDateTime::currentDateTime();
    TTabelaImpressa tabela;
    // The pointers are QPointers and turn null when their widget is destroyed; the report is then
    // prepared from an empty table.
    if (m_grid) {
        TGridView *grid = m_grid;
        const TGridDataController &c = grid->Controller();
        // An active filter without conditions prints no filter line.
        if (c.FiltroAtivo() && !c.Filtro().empty())
            pagina.filtro = c.TextoFiltro();
        tabela = TGridReport::Tabela(c, [grid](const TGridGroup &g) { return grid->GrupoExpandido(g); });
    } else if (m_pivot) {
        // The pivot's field areas do not print, so the values its filters leave out are named.
        pagina.filtro = TGridReport::TextoFiltro(m_pivot->engine());
        tabela = TGridReport::Tabela(TPivotMatrix::build(m_pivot->engine()));
    } else if (m_tabela) {
        tabela = TGridReport::Tabela(*m_tabela);
    }
    // The report is named by its title, which the preview shows as it stands; its exports take
    // a file name made from it.
    return TTabelaReport::Preparar(tabela, pagina);
}

void TPrintControlWrapper::PrintPreview(const QString &titulo)
{
    const TPreparedReport report = Preparar(titulo);
    if (Visualizar)
        Visualizar(report);
    else
        TReportPreview::Executar(report, nullptr, qobject_cast<QWidget *>(parent()));
}

// The wrappers made here belong to the owner passed in, which deletes them as their QObject
// parent; without an owner the caller must.
void TPrintControlWrapper::Registrar()
{
    PrintControl::SetFabricaGrid([](QObject *owner, TGridView &grid, bool paisagem) -> IPrintControl * {
        auto *p = new TPrintControlWrapper(owner, grid);
        p->Orientation = paisagem ? poLandscape : poPortrait;
        return p;
    });
    PrintControl::SetFabricaPivot([](QObject *owner, TPivotGrid &pivot) -> IPrintControl * {
        auto *p = new TPrintControlWrapper(owner, pivot);
        p->Orientation = poLandscape; // pivots always print across the page
        return p;
    });
}

#include "moc_PrintControlWrapper.cpp"
