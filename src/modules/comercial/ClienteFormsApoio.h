#pragma once

// The small builders the persons register's screens share (ClienteForms.cpp, ContatoForms.cpp,
// ProdutoForms.cpp): grids, tab pages, lookup frames and detail tool bars, and the save of a
// master before a detail row is edited in its own form. Only those three files include it.

#include "core/CustomDM.h"
#include "core/ModuleManager.h"
#include "data/QueryDataSet.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/BaseEditForm.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace ClienteFormsApoio {

inline QTableView *clienteGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumHeight(140);
    return grid;
}

// A page of the form's tabs with a form layout.
inline QFormLayout *clientePagina(QTabWidget *tabs, QWidget *&pagina, const QString &titulo, int antes = -1)
{
    pagina = new QWidget(tabs);
    auto *layout = new QFormLayout(pagina);
    if (antes < 0)
        tabs->addTab(pagina, titulo);
    else
        tabs->insertTab(antes, pagina, titulo);
    return layout;
}

inline TFrameLookupV2 *clienteFrameLookup(QWidget *parent, const char *name)
{
    auto *frame = new TFrameLookupV2(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// Binds a lookup frame to the registered feature of that id, when the program registered it.
inline void clienteLigarFrame(TFrameLookupV2 *frame, const QString &moduloId, TField *campo)
{
    if (TModule *m = GetModuleManager().FindModule(moduloId)) {
        frame->SetEntityModuleClass(*m->metaObject());
        frame->SetDataBinding(campo);
    } else {
        frame->setEnabled(false);
    }
}

inline void clienteEmEdicao(TDataSet &ds)
{
    if (ds.State() != TDataSetState::dsEdit && ds.State() != TDataSetState::dsInsert)
        ds.Edit();
}

// Saves the master record and keeps it in edit, so a new detail row hangs on a stored record.
// What is typed in an editor not yet left goes into the record first.
inline bool clienteSalvarMestre(TFormBaseEdit &form, TCustomDM &dm, TDataSet &mestre)
{
    try {
        form.PrepararGravacao();
        PostarEdicoesPendentes(&form);
        if (mestre.State() == TDataSetState::dsEdit || mestre.State() == TDataSetState::dsInsert)
            mestre.Post();
        if (dm.ApplyUpdates(0) > 0)
            return false;
        clienteEmEdicao(mestre);
        return true;
    } catch (const std::exception &e) {
        TratarExcecaoDaTela(e);
        return false;
    }
}

// A detail row edited in its own form, applied at once; the data set then holds it stored.
template <class TForm> bool clienteEditarDetalhe(QWidget *owner, TCustomDM *dm, TQueryDataSet &detalhe, bool novo)
{
    auto *form = new TForm(owner);
    form->SetDataModule(dm);
    form->SetDataSet(&detalhe);
    return novo ? form->Novo(true) : form->Editar(true);
}

inline QString clienteTexto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

inline QToolBar *clienteBarra(QWidget *parent, QAction *&novo, QAction *&editar, QAction *&excluir,
                              const QString &textoNovo)
{
    auto *barra = new QToolBar(parent);
    novo = barra->addAction(textoNovo);
    editar = barra->addAction(QStringLiteral("Editar"));
    excluir = barra->addAction(QStringLiteral("Excluir"));
    return barra;
}

inline bool clienteTemLinha(const TDataSet *ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

} // namespace ClienteFormsApoio
