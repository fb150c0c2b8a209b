/*
 * Fills two consult screens from data modules that they create and own as children, and hands the
 * same data module to the edit form when a record is added or changed. Each screen sets itself as
 * Editor, which is how the base class reaches its private Novo and Editar. Both go through editar,
 * so list and form work on one set of rows rather than on copies.
 */
#include "UsuarioCon.h"

#include "EmpresaFaturamentoData.h"
#include "GrupoUsuarioMan.h"
#include "UsuarioMan.h"

#include "core/DireitosData.h"
#include "ui/grid/GridDataController.h"

namespace {

// The data module goes in before Novo or Editar because TFormUsuarioMan binds its edits in
// SetDataModule. The form is not deleted here; TFormUsuarioMan takes destruirAoFechar as true by
// default.
template <class TForm> bool editar(QWidget *owner, TCustomDM *dm, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    return novo ? form->Novo(true) : form->Editar(true);
}

} // namespace

TFormUsuarioCon::TFormUsuarioCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormUsuarioCon"));
    setWindowTitle(QStringLiteral("Usuários"));
    m_dm = new TDmUsuario(this);
    TQueryDataSet &ds = *m_dm->cdsUsuarios;
    // The grid shows the login name and the active flag.
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.Fields(i).SetVisible(ds.Fields(i).FieldName() == u"NOME" || ds.Fields(i).FieldName() == u"ATIVO");
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(&ds);
}

TFormUsuarioCon::~TFormUsuarioCon() = default;

bool TFormUsuarioCon::RegistroCancelado(int record)
{
    // Read from the grid's rows: moving the cursor while painting would scroll the data set.
    const TGridDataController &rows = *Grid->Model().Controller();
    const auto &columns = rows.Columns();
    // A row counts as cancelled only when ATIVO reads exactly "0"; an empty value, or a grid with
    // no ATIVO column, gives false.
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[std::size_t(c)].field && columns[std::size_t(c)].field->FieldName() == u"ATIVO")
            return rows.Value(record, c).toString() == u"0";
    return false;
}

bool TFormUsuarioCon::Novo(TQueryDataSet &)
{
    return editar<TFormUsuarioMan>(this, m_dm, true);
}

bool TFormUsuarioCon::Editar(TQueryDataSet &)
{
    return editar<TFormUsuarioMan>(this, m_dm, false);
}

TFormGrupoUsuarioCon::TFormGrupoUsuarioCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormGrupoUsuarioCon"));
    setWindowTitle(QStringLiteral("Grupos de Usuários"));
    m_dm = new TDireitosDM(this);
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsGruposUsuario);
}

TFormGrupoUsuarioCon::~TFormGrupoUsuarioCon() = default;

bool TFormGrupoUsuarioCon::Novo(TQueryDataSet &)
{
    return editar<TFormGrupoUsuarioMan>(this, m_dm, true);
}

bool TFormGrupoUsuarioCon::Editar(TQueryDataSet &)
{
    return editar<TFormGrupoUsuarioMan>(this, m_dm, false);
}
