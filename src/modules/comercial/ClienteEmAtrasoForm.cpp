/*
 * Shows overdue and protested titles per company in a grid that cannot be edited. The dialog reads
 * the caller's dataset through a model and does not open it, so the rows have to be loaded before
 * Executar is called.
 */
#include "ClienteEmAtrasoForm.h"

#include "data/DataSet.h"
#include "data/DataSetModel.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

TFormClienteTituloAtrasado::TFormClienteTituloAtrasado(TDataSet &titulos, QWidget *owner)
    : TFormBaseDialog(owner), Grid(new QTableView(this))
{
    setWindowTitle(QStringLiteral("Títulos Atrasados"));
    auto *modelo = new TDataSetModel(&titulos, Grid);
    modelo->setFields(titulos.FieldList(QStringLiteral("EMPRESA;TITULOS_ATRASADOS;TITULOS_PROTESTADOS")));
    Grid->setModel(modelo);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 220);
    Grid->setColumnWidth(1, 120);
    LayoutDetalhes->addRow(Grid);
    // A list that is only read has nothing to cancel. The button is tested because it may be null.
    if (ButtonCancelar)
        ButtonCancelar->hide();
    resize(520, 300);
}

void TFormClienteTituloAtrasado::Executar(TDataSet &titulos,
                                          const std::function<int(TFormClienteTituloAtrasado &)> &executar)
{
    // The dialog lives on the stack and is gone when Executar returns; the result of either way of
    // running it is ignored.
    TFormClienteTituloAtrasado dialogo(titulos);
    executar ? executar(dialogo) : dialogo.exec();
}
