/*
 * Lists the companies and opens the company form to add or edit one. The screen is its own editor:
 * the base class calls Novo and Editar through Editor, and both pass the form the same data module
 * the grid shows, so list and form share one current record.
 */
#include "EmpresaCon.h"

#include "EmpresaFaturamentoData.h"
#include "EmpresaMan.h"

#include "ui/grid/GridDataController.h"

TFormEmpresaCon::TFormEmpresaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormEmpresaCon"));
    setWindowTitle(QStringLiteral("Empresas"));
    m_dm = new TDmEmpresa(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsEmpresas);
}

TFormEmpresaCon::~TFormEmpresaCon() = default;

// Finds the ATIVA column by field name, not position. A record counts as cancelled when it holds
// "0"; without that column in the grid the answer is false.
bool TFormEmpresaCon::RegistroCancelado(int record)
{
    const TGridDataController &rows = *Grid->Model().Controller();
    const auto &columns = rows.Columns();
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[std::size_t(c)].field && columns[std::size_t(c)].field->FieldName() == u"ATIVA")
            return rows.Value(record, c).toString() == u"0";
    return false;
}

bool TFormEmpresaCon::Novo(TQueryDataSet &)
{
    auto *form = new TFormEmpresaMan(this);
    form->SetDataModule(m_dm);
    return form->Novo(true);
}

bool TFormEmpresaCon::Editar(TQueryDataSet &)
{
    auto *form = new TFormEmpresaMan(this);
    form->SetDataModule(m_dm);
    return form->Editar(true);
}
