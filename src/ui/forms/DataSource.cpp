/*
 * Passes changes between one data set and the bindings registered with it. Signals of the data set
 * lead to Recarregar on the bindings, while IniciarAlteracao and UpdateRecord serve the opposite
 * way, opening the edit and posting what is pending. m_writer marks the binding whose own change
 * is under way; the field and state handlers do not reload it, as that would drop what the user
 * typed.
 */
#include "DataSource.h"

#include "DataBinding.h"

#include "core/DataSetAttributes.h"
#include "data/DataSet.h"

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    // Bindings belong to their widgets and can outlive the data source, so their pointer back to
    // it is cleared.
    for (TFieldBinding *b : m_bindings)
        b->m_source = nullptr;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &TDataSet::dataSetChanged, this, &TDataSource::ReloadAll)
                      << connect(dataSet, &TDataSet::scrolled, this, &TDataSource::ReloadAll)
                      << connect(dataSet, &TDataSet::rowChanged, this, [this](int) { ReloadAll(); })
                      << connect(dataSet, &TDataSet::recordChanged, this, &TDataSource::fieldChanged)
                      << connect(dataSet, &TDataSet::stateChanged, this, &TDataSource::stateChanged)
                      << connect(dataSet, &QObject::destroyed, this, [this] { SetDataSet(nullptr); });
    }
    // Fields are looked up again before the reload, since the bindings still point to fields of
    // the previous data set.
    for (TFieldBinding *b : m_bindings)
        b->resolveField();
    ReloadAll();
    emit dataSetReplaced();
}

void TDataSource::SetSomenteLeitura(bool value)
{
    m_somenteLeitura = value;
    refreshReadOnly();
}

bool TDataSource::PodeEditar(const TField &field) const
{
    // Being in edit state is not required here. Fields of other kinds than fkData, such as
    // calculated ones, are refused.
    return !m_somenteLeitura && m_dataSet && m_dataSet->Active() && !DataSetReadOnly(*m_dataSet) && !field.ReadOnly()
           && field.FieldKind() == TFieldKind::fkData;
}

bool TDataSource::IniciarAlteracao()
{
    if (m_somenteLeitura || !m_dataSet || !m_dataSet->Active() || DataSetReadOnly(*m_dataSet))
        return false;
    const TDataSetState s = m_dataSet->State();
    if (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert)
        return true;
    // AutoEdit matters just for opening a new edit; a data set already in edit or insert state was
    // accepted above.
    if (!AutoEdit)
        return false;
    m_dataSet->Edit();
    return true;
}

void TDataSource::UpdateRecord()
{
    // Looping over a copy keeps the iteration valid if the list of bindings changes during a post.
    for (TFieldBinding *b : QList<TFieldBinding *>(m_bindings))
        b->PostarPendente();
}

void TDataSource::ReloadAll()
{
    for (TFieldBinding *b : m_bindings)
        b->Recarregar();
}

void TDataSource::fieldChanged(TField *field)
{
    // A null field means that the whole record may have changed, so the bindings other than the
    // writer are reloaded.
    for (TFieldBinding *b : m_bindings)
        if (b != m_writer && (!field || b->Field() == field))
            b->Recarregar();
}

void TDataSource::stateChanged()
{
    // A new record, a cancel or a post shows other values than the editors hold; the editor
    // whose typing started the edit keeps what the user typed.
    for (TFieldBinding *b : m_bindings) {
        if (b == m_writer)
            b->AtualizarSomenteLeitura();
        else
            b->Recarregar();
    }
}

void TDataSource::refreshReadOnly()
{
    for (TFieldBinding *b : m_bindings)
        b->AtualizarSomenteLeitura();
}

TFieldBinding *TDataSource::BindingOf(const QObject *editor) const
{
    for (TFieldBinding *b : m_bindings)
        if (static_cast<const QObject *>(b->Editor()) == editor)
            return b;
    return nullptr;
}

#include "moc_DataSource.cpp"
