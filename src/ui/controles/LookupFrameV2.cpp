/*
 * Keeps a lookup combo and the field it is bound to in step, and runs search, create and edit
 * through an entity module. SetEntityModuleClass has to come before those three actions, as they
 * assert the module it stores; it also fills the combo from a shared list. From then on
 * sincronizar carries the field's value to the combo, and atribuir carries the key of the record
 * picked or created in the frame's data module to the field and then to the combo.
 */
#include "LookupFrameV2.h"

#include "core/CustomDM.h"
#include "core/LookupData.h"
#include "core/OrbentaLib.h"
#include "data/QueryDataSet.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/EntityModule.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

TFrameLookupV2::TFrameLookupV2(QWidget *parent) : QWidget(parent), m_memData(std::make_unique<TQueryDataSet>())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Combo = new TLookupComboBox(this);
    Combo->setObjectName(QStringLiteral("Combo"));
    // The frame takes the width its form gives it, and is never narrower than a usual name: as
    // wide as its empty list it cut every text chosen later.
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMinimumContentsLength(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(Combo, 1);
    ButtonAcoes = new QToolButton(this);
    ButtonAcoes->setObjectName(QStringLiteral("ButtonAcoes"));
    ButtonAcoes->setText(QStringLiteral("..."));
    ButtonAcoes->setFocusPolicy(Qt::NoFocus);
    ButtonAcoes->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(ButtonAcoes);
    auto *menu = new QMenu(ButtonAcoes);
    ActionNovo = menu->addAction(QStringLiteral("Novo"));
    ActionEditar = menu->addAction(QStringLiteral("Editar"));
    menu->addSeparator();
    ActionPesquisar = menu->addAction(QStringLiteral("Pesquisar"));
    ButtonAcoes->setMenu(menu);
    // The button takes no focus, so focus given to the frame goes to the combo.
    setFocusProxy(Combo);
    connect(ActionNovo, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Novo(); }); });
    connect(ActionEditar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Editar(); }); });
    connect(ActionPesquisar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Pesquisar(); }); });
    // SetValor emits this signal as well as a pick by the user, so Editar is enabled or disabled
    // for both.
    connect(Combo, &TLookupComboBox::valorAlterado, this, &TFrameLookupV2::atualizarAcoes);

    m_memData->setObjectName(QStringLiteral("dxMemData"));
    m_memData->AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
    m_memData->CreateDataSet();
    // The in-memory data set needs one record to hold a value: sincronizar reads an empty data set
    // as null, whatever was chosen.
    m_memData->Append();
    m_memData->Post();
    atualizarAcoes();
}

TFrameLookupV2::~TFrameLookupV2()
{
    // m_memData and the other members are destroyed before the QObject base drops its connections,
    // so a signal sent in between would still reach sincronizar.
    for (const auto &c : m_fieldConnections)
        disconnect(c);
}

void TFrameLookupV2::SetEntityModuleClass(const QMetaObject &moduleClass)
{
    auto *module = qobject_cast<TEntityModule *>(&GetModuleManager().GetModule(moduleClass));
    ORBENTA_ASSERT_MSG(module,
                       QStringLiteral("%1 não é um TEntityModule").arg(QLatin1StringView(moduleClass.className())));
    m_module = module;
    atualizarAcoes();
    const QMetaObject *repositorio = module->RepositorioClass ? module->RepositorioClass : module->DataModuleClass;
    ORBENTA_ASSERT(repositorio);
    TCustomDM *shared = GetLookup().Obter(*repositorio);
    ORBENTA_ASSERT(shared->DataSet());
    m_lista = shared->DataSet();
    TConfiguradorLookupComboBox::Executar(*Combo, *m_lista, {ocComboListaFixa});
    // The automatic choice is made only in this call, so SetDataBinding has to run first for it to
    // take effect. A list of one record writes that record's key into the field; with none or two
    // the field is left as it is.
    if (SelecionarAutomaticamenteQuandoApenasUm && m_field && m_lista->Active() && m_lista->RecordCount() == 1
        && m_lista->PKField()) {
        TDataSet *ds = m_field->DataSet();
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        m_field->SetValue(m_lista->ValueAt(0, *m_lista->PKField()));
    }
    sincronizar();
}

void TFrameLookupV2::SetDataBinding(TField *field)
{
    // Signals of the previously bound data set must not go on driving the combo. Entries never
    // connected are default connections, for which disconnect does nothing.
    for (auto &c : m_fieldConnections)
        disconnect(c);
    m_field = field;
    Combo->SetFiltro(field && field->DataSet() == m_memData.get());
    Combo->SetDataBinding(field);
    if (field) {
        TDataSet *ds = field->DataSet();
        m_fieldConnections[0] = connect(ds, &TDataSet::scrolled, this, &TFrameLookupV2::sincronizar);
        m_fieldConnections[1] = connect(ds, &TDataSet::dataSetChanged, this, &TFrameLookupV2::sincronizar);
        m_fieldConnections[2] = connect(ds, &TDataSet::recordChanged, this, [this](TField *f) {
            if (f == m_field)
                sincronizar();
        });
        // A new record emits no scroll: without this the frame kept the previous record's value.
        m_fieldConnections[3] = connect(ds, &TDataSet::stateChanged, this, &TFrameLookupV2::sincronizar);
    }
    sincronizar();
}

void TFrameLookupV2::ConfigureInMemoryDataSource()
{
    SetDataBinding(&m_memData->FieldByName(QStringLiteral("ID")));
}

void TFrameLookupV2::sincronizar()
{
    if (!m_field)
        return;
    const TDataSet *ds = m_field->DataSet();
    // An inactive or empty data set has no current record to read, so the combo is cleared
    // instead.
    const TVariant value = ds->Active() && !ds->IsEmpty() ? m_field->Value() : TVariant::null();
    // SetValor rebuilds the closed list and emits valorAlterado, so it is called only on a
    // difference. The second test catches a change between null and a value whatever compare makes
    // of that pair.
    if (TVariant::compare(value, Combo->Valor(), true) != 0
        || value.isNullOrUnassigned() != Combo->Valor().isNullOrUnassigned())
        Combo->SetValor(value);
}

void TFrameLookupV2::atualizarAcoes()
{
    // New, edit and search work through the register's module; a frame without one offers none.
    ActionNovo->setEnabled(m_module != nullptr);
    ActionPesquisar->setEnabled(m_module != nullptr);
    // Matches the early return in Editar, which does nothing without a key.
    ActionEditar->setEnabled(m_module && !Combo->Valor().isNullOrUnassigned() && !Combo->Valor().toString().isEmpty());
}

TCustomDM *TFrameLookupV2::DataModule()
{
    // m_dataModule is a QPointer: if the data module is destroyed elsewhere it reads null, and the
    // next call gets a new one.
    if (!m_dataModule) {
        ORBENTA_ASSERT(m_module);
        m_dataModule = m_module->GetDataModule(this);
    }
    return m_dataModule;
}

void TFrameLookupV2::recarregarLista()
{
    if (!m_lista || !m_lista->Active())
        return;
    m_lista->DisableControls();
    // The controls are enabled again on both paths, since a failed Refresh would otherwise leave
    // the shared list disabled for its other users.
    try {
        m_lista->Refresh();
    } catch (...) {
        m_lista->EnableControls();
        throw;
    }
    m_lista->EnableControls();
    Combo->SetValor(Combo->Valor()); // the list may hold new texts
}

void TFrameLookupV2::atribuir()
{
    // Relies on the caller having gone through DataModule() and left the wanted record current
    // there, because the key is read from that data set's current record.
    ORBENTA_ASSERT(m_dataModule && m_dataModule->DataSet());
    ORBENTA_ASSERT_MSG(m_field, QStringLiteral("Databinding não configurado"));
    TQueryDataSet &origem = *m_dataModule->DataSet();
    ORBENTA_ASSERT(origem.PKField());
    TDataSet *ds = m_field->DataSet();
    if (ds->State() == TDataSetState::dsBrowse)
        ds->Edit();
    m_field->SetValue(origem.PKField()->Value());
    // Read back from the field, so the combo holds the key as the field returns it.
    Combo->SetValor(m_field->Value());
}

void TFrameLookupV2::Pesquisar()
{
    ORBENTA_ASSERT(m_module);
    // What is typed into the window but not yet left belongs to the record the inline form meets.
    PostarEdicoesPendentes(window());
    TCustomDM *dm = DataModule();
    if (m_module->Selecionar(dm)) {
        atribuir();
        return;
    }
    // A cancelled search drops a value the list no longer holds.
    const TVariant atual = Combo->Valor();
    // Without a value there is nothing to drop, and without an active list there is no way to tell
    // whether the record still exists.
    if (!m_field || atual.isNullOrUnassigned() || !m_lista || !m_lista->Active())
        return;
    bool existe = false;
    if (TField *key = m_lista->FindField(Combo->KeyFieldNames()))
        for (int r = 0; r < m_lista->RecordCount() && !existe; ++r)
            existe = TVariant::compare(m_lista->ValueAt(r, *key), atual, true) == 0;
    if (!existe) {
        TDataSet *ds = m_field->DataSet();
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        m_field->SetValue(TVariant::null());
        Combo->Limpar();
    }
}

void TFrameLookupV2::Novo()
{
    ORBENTA_ASSERT(m_module);
    PostarEdicoesPendentes(window());
    TCustomDM *dm = DataModule();
    if (!m_module->Novo(dm))
        return;
    // The list is reloaded before the key is assigned: rowOfKey would not find a record the list
    // lacks, and the combo would show no text for it.
    recarregarLista();
    atribuir();
}

void TFrameLookupV2::Editar()
{
    ORBENTA_ASSERT(m_module);
    PostarEdicoesPendentes(window());
    // Read after the pending edits are posted, as they may change the value.
    const QString id = Combo->Valor().toString();
    if (id.isEmpty())
        return;
    // The key is not assigned again after an edit; only the list's texts are refreshed.
    // OnAfterEdit runs even when the module's Editar returns false, but not when there was no key.
    if (m_module->Editar(DataModule(), id))
        recarregarLista();
    if (OnAfterEdit)
        OnAfterEdit(this);
}

#include "moc_LookupFrameV2.cpp"
