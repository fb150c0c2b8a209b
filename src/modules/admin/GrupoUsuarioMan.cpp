/*
 * Fills the user group editor from the server and writes its changes back by two routes. Members
 * go straight to the server through GetAdminOperacoes, and the grid is then queried again. Rights
 * are edited one company at a time: the ticks in ListaDireitos belong to the company in
 * m_empresaAnterior and are copied into cdsDireito when another company is chosen or OK is
 * pressed. SetDataModule has to supply a TDireitosDM before the form is shown, since FormShow
 * opens the queries on it. OkGrupo applies the pending rights first and goes on to the base OK
 * only if that succeeded.
 */
#include "GrupoUsuarioMan.h"

#include "AdminOperacoes.h"
#include "EmpresaFaturamentoData.h"

#include "core/Direitos.h"
#include "core/DireitosData.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"
#include "data/DataSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kCodigo = QStringLiteral("CODIGO");
}

TFormGrupoUsuarioMan::TFormGrupoUsuarioMan(QWidget *owner, bool destruirAoFechar)
    : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormGrupoUsuarioMan"));
    setWindowTitle(QStringLiteral("Manutenção de Grupo de Usuários"));
    EditNome = new QLineEdit(cxTabSheetDetalhes);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditNome->setMinimumWidth(320);
    LayoutDetalhes->addRow(QStringLiteral("Nome:"), EditNome);
    cbAcessoTotal = new QCheckBox(QStringLiteral("Este grupo tem direitos totais no sistema"), cxTabSheetDetalhes);
    cbAcessoTotal->setObjectName(QStringLiteral("cbAcessoTotal"));
    LayoutDetalhes->addRow(cbAcessoTotal);
    // The clicked signal fires for the user's own clicks, not when code sets the box, so FormShow
    // also calls AplicarAcessoTotal to match the lists to the loaded value.
    connect(cbAcessoTotal, &QCheckBox::clicked, this, &TFormGrupoUsuarioMan::AplicarAcessoTotal);

    auto *grupos = new QWidget(cxTabSheetDetalhes);
    auto *lado = new QHBoxLayout(grupos);
    lado->setContentsMargins(0, 0, 0, 0);

    GroupUsuarios = new QGroupBox(QStringLiteral("Usuários"), grupos);
    auto *usuarios = new QVBoxLayout(GroupUsuarios);
    ComboUsuario = new QComboBox(GroupUsuarios);
    ComboUsuario->setObjectName(QStringLiteral("ComboUsuario"));
    ComboUsuario->setMaxVisibleItems(30);
    BarraUsuarios = new QToolBar(GroupUsuarios);
    ActionIncluir = BarraUsuarios->addAction(QStringLiteral("Incluir"));
    ActionIncluir->setObjectName(QStringLiteral("ActionIncluir"));
    ActionExcluir = BarraUsuarios->addAction(QStringLiteral("Excluir"));
    ActionExcluir->setObjectName(QStringLiteral("ActionExcluir"));
    // IncluirUsuario rejects a bad choice by throwing, and Qt does not support exceptions leaving
    // a slot, so the call runs inside ExecutarNaTela. That wrapper returns false on failure, a
    // result OkGrupo relies on.
    connect(ActionIncluir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { IncluirUsuario(); }); });
    connect(ActionExcluir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ExcluirUsuario(); }); });
    GridUsuarios = new QTableView(GroupUsuarios);
    GridUsuarios->setObjectName(QStringLiteral("GridUsuarios"));
    GridUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridUsuarios->horizontalHeader()->setStretchLastSection(true);
    usuarios->addWidget(ComboUsuario);
    usuarios->addWidget(BarraUsuarios);
    usuarios->addWidget(GridUsuarios);

    GroupDireitos = new QGroupBox(QStringLiteral("Direitos"), grupos);
    auto *direitos = new QFormLayout(GroupDireitos);
    ComboEmpresa = new QComboBox(GroupDireitos);
    ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
    ListaDireitos = new QListWidget(GroupDireitos);
    ListaDireitos->setObjectName(QStringLiteral("ListaDireitos"));
    direitos->addRow(QStringLiteral("Empresa:"), ComboEmpresa);
    direitos->addRow(ListaDireitos);
    connect(ComboEmpresa, &QComboBox::currentIndexChanged, this,
            [this] { ExecutarNaTela([this] { EmpresaAlterada(); }); });

    lado->addWidget(GroupUsuarios, 2);
    lado->addWidget(GroupDireitos, 3);
    LayoutDetalhes->addRow(grupos);

    // OK stores the ticks and applies the rights before the group's own save.
    disconnect(ActionOk, &QAction::triggered, this, nullptr);
    // OkGrupo ends by calling ActionOkExecute itself, so a base connection left in place would run
    // the OK twice.
    connect(ActionOk, &QAction::triggered, this, &TFormGrupoUsuarioMan::OkGrupo);

    m_usuarios = new TDmUsuario(this);
    m_empresas = new TDmEmpresa(this);
    resize(820, 560);
}

TFormGrupoUsuarioMan::~TFormGrupoUsuarioMan() = default;

// Gives null when no data module is set or when it is of another type. SetDataModule and
// atualizarAcoesUsuarios check for that; the other callers count on the module being there.
TDireitosDM *TFormGrupoUsuarioMan::Direitos() const
{
    return qobject_cast<TDireitosDM *>(DataModule());
}

void TFormGrupoUsuarioMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    new TCheckBinding(cbAcessoTotal, DataSource, QStringLiteral("ACESSOTOTAL"));
    if (TDireitosDM *dm = Direitos()) {
        dm->cdsUsuario->FieldByName(QStringLiteral("NOME")).SetDisplayLabel(QStringLiteral("Nome"));
        m_membros = new TDataSetModel(dm->cdsUsuario, this);
        GridUsuarios->setModel(m_membros);
        // Connected after setModel because a view gets a new selection model with each model; an
        // earlier connection would stay on the old one. Rows count from 0 and records from 1, so
        // clicking row 0 moves cdsUsuario to record 1, the member ExcluirUsuario then removes. An
        // invalid index means no current row, and the record is left where it is.
        connect(GridUsuarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &i) {
                    if (i.isValid())
                        Direitos()->cdsUsuario->SetRecNo(i.row() + 1);
                    atualizarAcoesUsuarios();
                });
    }
}

void TFormGrupoUsuarioMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TDireitosDM *dm = Direitos();
    ORBENTA_ASSERT(dm);
    dm->AbrirConsultaUsuarios();
    dm->AbrirConsultaDireitos();

    // All users, by name, for the member choice.
    TQueryDataSet &todos = *m_usuarios->cdsUsuarios;
    if (!todos.Active())
        todos.Open();
    ComboUsuario->clear();
    // The blank first entry carries an empty code, so no user is preselected and IncluirUsuario
    // refuses to add until one is picked.
    ComboUsuario->addItem(QString(), QString());
    todos.First();
    while (!todos.Eof()) {
        ComboUsuario->addItem(todos.FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(" - ")
                                  + todos.FieldByName(QStringLiteral("NOMECOMPLETO")).AsString(),
                              todos.FieldByName(kCodigo).AsString().trimmed());
        todos.Next();
    }

    // The companies the administrator works with.
    TQueryDataSet &empresas = *m_empresas->cdsEmpresas;
    if (!empresas.Active())
        empresas.Open();
    // Refilling the combo changes its current index, first to -1 on clear and then to 0 on the
    // first item. Unblocked, each change would run EmpresaAlterada and store ticks while the form
    // is still being set up. The blocker lasts to the end of the method.
    const QSignalBlocker bloqueio(ComboEmpresa);
    ComboEmpresa->clear();
    ComboEmpresa->addItem(QString(), QString());
    empresas.First();
    while (!empresas.Eof()) {
        ComboEmpresa->addItem(empresas.FieldByName(QStringLiteral("NOME")).AsString(),
                              empresas.FieldByName(kCodigo).AsString().trimmed());
        empresas.Next();
    }
    // No company is listed yet; the empty value keeps ArmazenarDireitos from writing rows for one
    // left from an earlier showing.
    m_empresaAnterior.clear();
    ListaDireitos->clear();
    AplicarAcessoTotal();
    atualizarAcoesUsuarios();
}

void TFormGrupoUsuarioMan::AplicarAcessoTotal()
{
    const bool total = cbAcessoTotal->isChecked();
    ListaDireitos->setEnabled(!total);
    ComboEmpresa->setEnabled(!total);
}

// By the time this runs the combo already holds the new company while the list still shows the old
// one's ticks. They must be stored before listarDireitos clears the list and moves
// m_empresaAnterior on.
void TFormGrupoUsuarioMan::EmpresaAlterada()
{
    // A group shown read-only is only looked at: nothing to store.
    if (!SomenteLeitura())
        ArmazenarDireitos();
    listarDireitos(ComboEmpresa->currentData().toString());
}

// Rebuilds the list from the whole catalogue, ticking the rights that have a row for this company.
// With one row for company A and right 3, a catalogue of 3 and 4 shows 3 ticked and 4 unticked.
// The blank company leaves the list empty. Locate moves the cursor of cdsDireito, so callers can't
// count on its position afterwards.
void TFormGrupoUsuarioMan::listarDireitos(const QString &empresa)
{
    ListaDireitos->clear();
    m_empresaAnterior = empresa;
    if (empresa.isEmpty())
        return;
    TQueryDataSet &rows = *Direitos()->cdsDireito;
    for (const Direito &d : TDireito::Lista()) {
        auto *item = new QListWidgetItem(d.Descricao, ListaDireitos);
        item->setData(Qt::UserRole, d.Codigo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool tem = rows.Locate(QStringLiteral("EMPRESA;CODIGO_DIREITO"), {TVariant(empresa), TVariant(d.Codigo)});
        item->setCheckState(tem ? Qt::Checked : Qt::Unchecked);
    }
}

// Replaces the previous company's rows in cdsDireito with the ticks on screen; nothing is sent to
// the server for them until OkGrupo applies the updates. GravarEContinuar comes first, even with
// no company listed, and so before the group's CODIGO is read for the new rows.
void TFormGrupoUsuarioMan::ArmazenarDireitos()
{
    GravarEContinuar();
    if (m_empresaAnterior.isEmpty())
        return;
    TQueryDataSet &rows = *Direitos()->cdsDireito;
    const QString grupo = DataSet()->FieldByName(kCodigo).AsString().trimmed();
    rows.DisableControls();
    try {
        // Each pass deletes the first row still found for the company, until none is left. If A
        // had rights 3 and 4 and the user swapped 4 for 7, both old rows go and 3 and 7 are
        // appended. With full access ticked nothing is appended, so this company ends with no
        // rows.
        while (rows.Locate(QStringLiteral("EMPRESA"), {TVariant(m_empresaAnterior)}))
            rows.Delete();
        if (!cbAcessoTotal->isChecked()) {
            for (int i = 0; i < ListaDireitos->count(); ++i) {
                const QListWidgetItem *item = ListaDireitos->item(i);
                if (item->checkState() != Qt::Checked)
                    continue;
                rows.Append();
                rows.FieldByName(QStringLiteral("EMPRESA")).SetAsString(m_empresaAnterior);
                rows.FieldByName(QStringLiteral("CODIGO_GRUPO")).SetAsString(grupo);
                rows.FieldByName(QStringLiteral("CODIGO_DIREITO")).SetAsInteger(item->data(Qt::UserRole).toInt());
                rows.Post();
            }
        }
    } catch (...) {
        // Controls are enabled again on the failure path too, to pair with DisableControls;
        // otherwise views of the data set would stay frozen after an error.
        rows.EnableControls();
        throw;
    }
    rows.EnableControls();
}

void TFormGrupoUsuarioMan::OkGrupo()
{
    // A read-only group skips the rights and goes straight to the base OK.
    if (!SomenteLeitura()) {
        const bool ok = ExecutarNaTela([this] {
            ArmazenarDireitos();
            TQueryDataSet &rows = *Direitos()->cdsDireito;
            // The call is skipped when no change is pending. A result above zero means rows were
            // refused, and the throw makes ExecutarNaTela return false, so the group's own save
            // below is not reached.
            if (rows.ChangeCount() > 0 && rows.ApplyUpdates(0) > 0)
                throw EValidationError(rows.ReconcileMessage.isEmpty()
                                           ? QStringLiteral("Não foi possível gravar os direitos.")
                                           : rows.ReconcileMessage);
        });
        if (!ok)
            return;
    }
    ActionOkExecute();
}

void TFormGrupoUsuarioMan::IncluirUsuario()
{
    const QString usuario = ComboUsuario->currentData().toString();
    if (usuario.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um usuário!"), ComboUsuario);
    // The search covers the members already loaded in the grid, so a duplicate is refused before
    // anything is saved or sent.
    if (Direitos()->cdsUsuario->Locate(kCodigo, {TVariant(usuario)}))
        throw EValidationError(QStringLiteral("Usuário já incluso no grupo!"), ComboUsuario);
    // The membership needs the group's CODIGO, so the group is saved before the server call that
    // uses it.
    GravarEContinuar();
    GetAdminOperacoes().IncluirUsuarioGrupo(usuario, DataSet()->FieldByName(kCodigo).AsString().trimmed());
    Direitos()->AbrirConsultaUsuarios();
    atualizarAcoesUsuarios();
}

void TFormGrupoUsuarioMan::ExcluirUsuario()
{
    TQueryDataSet &membros = *Direitos()->cdsUsuario;
    if (!membros.Active() || membros.IsEmpty())
        return;
    GetAdminOperacoes().ExcluirUsuarioGrupo(membros.FieldByName(kCodigo).AsString().trimmed(),
                                            DataSet()->FieldByName(kCodigo).AsString().trimmed());
    // The change was made on the server, not in cdsUsuario, so the members are queried again to
    // make the grid show it.
    Direitos()->AbrirConsultaUsuarios();
    atualizarAcoesUsuarios();
}

// Removal is offered only while the member query is open and has rows. Called again after each
// query and row change, because either can alter that.
void TFormGrupoUsuarioMan::atualizarAcoesUsuarios()
{
    TQueryDataSet *membros = Direitos() ? Direitos()->cdsUsuario : nullptr;
    ActionExcluir->setEnabled(membros && membros->Active() && !membros->IsEmpty());
}
