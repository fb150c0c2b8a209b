#include "LookupComboBox.h"

#include "data/QueryDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

// The open list: an optional empty row (the display-empty text) then the list data set's
// records in the order of the first list field.
class TLookupListModel : public QAbstractTableModel
{
public:
    explicit TLookupListModel(TLookupComboBox *combo) : QAbstractTableModel(combo), m_combo(combo)
    {
        m_collator = QCollator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    void rebuild(bool emptyRow)
    {
        beginResetModel();
        m_emptyRow = emptyRow;
        m_fields.clear();
        m_rows.clear();
        TDataSet *ds = m_combo->ListSource();
        if (ds && ds->Active()) {
            for (const QString &n : m_combo->ListFieldNames())
                if (TField *f = ds->FindField(n))
                    m_fields.push_back(f);
            for (int r = 0; r < ds->RecordCount(); ++r)
                m_rows.push_back(r);
            if (!m_fields.empty()) {
                TField *first = m_fields.front();
                std::vector<QString> texts(ds->RecordCount());
                for (int r : m_rows)
                    texts[r] = ds->ValueAt(r, *first).toString();
                std::stable_sort(m_rows.begin(), m_rows.end(),
                                 [&](int a, int b) { return m_collator.compare(texts[a], texts[b]) < 0; });
            }
            // The empty entry is offered once, and not when the list already starts with it.
            if (m_emptyRow && !m_rows.empty() && !m_fields.empty()
                && ds->ValueAt(m_rows.front(), *m_fields.front()).toString() == m_combo->DisplayEmpty())
                m_emptyRow = false;
        }
        endResetModel();
    }

    int recordOf(int row) const
    {
        const int r = row - (m_emptyRow ? 1 : 0);
        return r >= 0 && r < int(m_rows.size()) ? m_rows[r] : -1;
    }
    int rowOfRecord(int record) const
    {
        const auto it = std::find(m_rows.begin(), m_rows.end(), record);
        return it == m_rows.end() ? -1 : int(it - m_rows.begin()) + (m_emptyRow ? 1 : 0);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size()) + (m_emptyRow ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max<int>(1, int(m_fields.size()));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (m_emptyRow && index.row() == 0)
            return index.column() == 0 ? QVariant(m_combo->DisplayEmpty()) : QVariant();
        const int record = recordOf(index.row());
        if (record < 0 || index.column() >= int(m_fields.size()))
            return {};
        return m_combo->ListSource()->ValueAt(record, *m_fields[index.column()]).toString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= int(m_fields.size()))
            return {};
        return m_fields[section]->DisplayLabel();
    }

private:
    TLookupComboBox *m_combo;
    QCollator m_collator;
    std::vector<TField *> m_fields;
    std::vector<int> m_rows;
    bool m_emptyRow = false;
};

namespace {
// The filter of the one list open at a time, put back when it closes.
struct TFiltroAberto
{
    QString texto;
    bool filtrado = false;
};
TFiltroAberto g_filtroAberto;
} // namespace

TLookupComboBox::TLookupComboBox(QWidget *parent) : QComboBox(parent), m_model(new TLookupListModel(this))
{
    auto *view = new QTreeView(this);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    setView(view);
    setModel(m_model);
    setMaxVisibleItems(16);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, qOverload<int>(&QComboBox::activated), this, &TLookupComboBox::escolhido);
}

void TLookupComboBox::SetListSource(TDataSet *dataSet)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = dataSet;
    if (m_list)
        connect(m_list, &TDataSet::dataSetChanged, this, [this] {
            if (!m_aberta)
                mostrarValor();
        });
    mostrarValor();
}

void TLookupComboBox::SetListFieldNames(const QStringList &names)
{
    m_listFields = names;
    auto *tree = static_cast<QTreeView *>(view());
    const bool several = names.size() > 1;
    tree->header()->setVisible(several);
    tree->setStyleSheet(several ? QString() : QStringLiteral("QTreeView { gridline-color: transparent; }"));
    mostrarValor();
}

bool TLookupComboBox::CabecalhoVisivel() const
{
    return !static_cast<QTreeView *>(view())->header()->isHidden();
}

void TLookupComboBox::SetDisplayEmpty(const QString &text)
{
    m_displayEmpty = text;
    setPlaceholderText(text);
}

void TLookupComboBox::SetListaFixa(bool fixa)
{
    m_fixa = fixa;
    setEditable(!fixa);
}

void TLookupComboBox::mostrarValor()
{
    m_model->rebuild(false);
    int row = -1;
    if (m_list && m_list->Active() && !m_value.isNullOrUnassigned() && !m_keyField.isEmpty())
        if (TField *key = m_list->FindField(m_keyField))
            for (int r = 0; r < m_list->RecordCount(); ++r)
                if (TVariant::compare(m_list->ValueAt(r, *key), m_value, true) == 0) {
                    row = m_model->rowOfRecord(r);
                    break;
                }
    const QSignalBlocker block(this);
    setCurrentIndex(row);
}

void TLookupComboBox::SetValor(const TVariant &key)
{
    m_value = key.isUnassigned() ? TVariant::null() : key;
    mostrarValor();
    emit valorAlterado(m_value);
}

void TLookupComboBox::escolhido(int row)
{
    TVariant key = TVariant::null();
    const int record = m_model->recordOf(row);
    if (record >= 0 && m_list)
        if (TField *f = m_list->FindField(m_keyField))
            key = m_list->ValueAt(record, *f);
    if (m_field) {
        TDataSet *ds = m_field->DataSet();
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        m_field->SetValue(key);
    }
    m_value = key;
    emit valorAlterado(m_value);
}

QStringList TLookupComboBox::TextosDaLista() const
{
    QStringList out;
    for (int r = 0; r < m_model->rowCount(); ++r)
        out.append(m_model->data(m_model->index(r, 0), Qt::DisplayRole).toString());
    return out;
}

void TLookupComboBox::showPopup()
{
    if (m_list && m_list->Active() && !m_aberta) {
        m_aberta = true;
        g_filtroAberto = {m_list->Filter(), m_list->Filtered()};
        const QString campo = m_list->FindField(QStringLiteral("ATIVO"))   ? QStringLiteral("ATIVO")
                              : m_list->FindField(QStringLiteral("ATIVA")) ? QStringLiteral("ATIVA")
                                                                            : QString();
        if (!campo.isEmpty()) {
            const QString saved = g_filtroAberto.filtrado ? g_filtroAberto.texto : QString();
            const QString filtro = saved.trimmed().isEmpty()
                                       ? QStringLiteral("%1 = %2").arg(campo, QStringLiteral("1"))
                                       : saved + QStringLiteral(" and %1 = %2 ").arg(campo, QStringLiteral("1"));
            m_list->DisableControls();
            m_list->SetFilter(filtro);
            m_list->SetFiltered(true);
            m_list->EnableControls();
        }
        m_model->rebuild(!m_displayEmpty.isEmpty());
    }
    QComboBox::showPopup();
}

void TLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_aberta)
        return;
    m_aberta = false;
    if (m_list && m_list->Active()) {
        m_list->DisableControls();
        m_list->SetFilter(g_filtroAberto.texto);
        m_list->SetFiltered(g_filtroAberto.filtrado);
        m_list->EnableControls();
    }
    const TVariant keep = m_value;
    m_value = keep;
    mostrarValor();
}

void TLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_fixa && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (m_field) {
            TDataSet *ds = m_field->DataSet();
            if (ds->State() == TDataSetState::dsBrowse)
                ds->Edit();
            m_field->Clear();
        }
        Limpar();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- configurator -------------------------------------------------------------------------------

QStringList TConfiguradorLookupComboBox::CamposLista(const TDataSet &dataSet)
{
    const QStringList lookup = dataSet.property("camposLookup").toStringList();
    if (!lookup.isEmpty())
        return lookup;
    for (const char *name : {"DESCRICAO", "NOME"})
        if (dataSet.FindField(QString::fromLatin1(name)))
            return {QString::fromLatin1(name)};
    ORBENTA_ASSERT_MSG(false, QStringLiteral("DataSet sem campos lookup"));
    return {};
}

void TConfiguradorLookupComboBox::Executar(TLookupComboBox &combo, TDataSet &dataSet, const TOpcoesConfigurador &opcoes)
{
    TConfiguradorLookupComboBox().Configurar(combo, dataSet, opcoes);
}

void TConfiguradorLookupComboBox::Configurar(TLookupComboBox &combo, TDataSet &dataSet, const TOpcoesConfigurador &opcoes)
{
    auto *query = qobject_cast<TQueryDataSet *>(&dataSet);
    QString key;
    if (query && query->PKField())
        key = query->PKField()->FieldName();
    else if (!dataSet.KeyFieldNames().isEmpty())
        key = dataSet.KeyFieldNames().front();
    ORBENTA_ASSERT_MSG(!key.isEmpty(), QStringLiteral("DataSet sem chave primária: ") + dataSet.Name());
    combo.SetKeyFieldNames(key);
    combo.SetListFieldNames(CamposLista(dataSet));
    combo.SetDisplayEmpty(opcoes.count(ocExibirItemTodas) ? QStringLiteral("[ Todas ]") : QStringLiteral("[ Todos ]"));
    combo.SetListSource(&dataSet);
    ConfigurarPropriedades(combo, opcoes);
}

void TConfiguradorLookupComboBox::ConfigurarPropriedades(TLookupComboBox &combo, const TOpcoesConfigurador &opcoes)
{
    combo.setMaxVisibleItems(16);
    if (opcoes.count(ocComboListaFixa))
        combo.SetListaFixa(true);
    else if (opcoes.count(ocComboListaEditavel))
        combo.SetListaFixa(false);
}

#include "moc_LookupComboBox.cpp"
