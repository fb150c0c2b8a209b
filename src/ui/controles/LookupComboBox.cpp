#include "LookupComboBox.h"

#include "data/QueryDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeView>

#include <QScopeGuard>

#include <algorithm>
#include <optional>

// The open list: an optional empty row (the display-empty text) then the list data set's
// records in the order of the first list field. The rows are a copy of the keys and texts taken
// when the list is built, so a row chosen in the pop-up still names its record after the list
// data set's filter was put back (a mouse pick arrives after the pop-up has closed). An empty
// list opens as one blank row that cannot be chosen: without a row there is no pop-up, and the
// Escape meant to close it reached the form.
class TLookupListModel : public QAbstractTableModel
{
public:
    explicit TLookupListModel(TLookupComboBox *combo) : QAbstractTableModel(combo), m_combo(combo)
    {
        m_collator = QCollator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    void rebuild(bool emptyRow, bool aberta = false)
    {
        beginResetModel();
        m_emptyRow = emptyRow;
        m_linhaEmBranco = false;
        m_rows.clear();
        m_headers.clear();
        TDataSet *ds = m_combo->ListSource();
        if (ds && ds->Active()) {
            std::vector<TField *> fields;
            for (const QString &n : m_combo->ListFieldNames())
                if (TField *f = ds->FindField(n)) {
                    fields.push_back(f);
                    m_headers.append(f->DisplayLabel());
                }
            TField *key = m_combo->KeyFieldNames().isEmpty() ? nullptr : ds->FindField(m_combo->KeyFieldNames());
            m_rows.reserve(ds->RecordCount());
            for (int r = 0; r < ds->RecordCount(); ++r) {
                TLinha linha;
                linha.key = key ? ds->ValueAt(r, *key) : TVariant::null();
                for (TField *f : fields)
                    linha.texts.append(ds->ValueAt(r, *f).toString());
                m_rows.push_back(std::move(linha));
            }
            if (!fields.empty())
                std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TLinha &a, const TLinha &b) {
                    return m_collator.compare(a.texts.front(), b.texts.front()) < 0;
                });
            // The empty entry is offered once, and not when the list already starts with it.
            if (m_emptyRow && !m_rows.empty() && !m_rows.front().texts.isEmpty()
                && m_rows.front().texts.front() == m_combo->DisplayEmpty())
                m_emptyRow = false;
        }
        m_linhaEmBranco = aberta && m_rows.empty() && !m_emptyRow;
        endResetModel();
    }

    bool TemLinhaVazia() const { return m_emptyRow; }
    // The key of a row; null for the empty row and rows out of range.
    std::optional<TVariant> keyOf(int row) const
    {
        const int r = row - (m_emptyRow ? 1 : 0);
        if (m_emptyRow && row == 0)
            return TVariant::null();
        if (r < 0 || r >= int(m_rows.size()))
            return std::nullopt;
        return m_rows[r].key;
    }
    int rowOfKey(const TVariant &key) const
    {
        for (int r = 0; r < int(m_rows.size()); ++r)
            if (TVariant::compare(m_rows[r].key, key, true) == 0)
                return r + (m_emptyRow ? 1 : 0);
        return -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size()) + (m_emptyRow || m_linhaEmBranco ? 1 : 0);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return m_linhaEmBranco ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max<int>(1, int(m_headers.size()));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || m_linhaEmBranco)
            return {};
        if (m_emptyRow && index.row() == 0)
            return index.column() == 0 ? QVariant(m_combo->DisplayEmpty()) : QVariant();
        const int r = index.row() - (m_emptyRow ? 1 : 0);
        if (r < 0 || r >= int(m_rows.size()) || index.column() >= m_rows[r].texts.size())
            return {};
        return m_rows[r].texts[index.column()];
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= m_headers.size())
            return {};
        return m_headers[section];
    }

private:
    struct TLinha
    {
        TVariant key;
        QStringList texts;
    };
    TLookupComboBox *m_combo;
    QCollator m_collator;
    std::vector<TLinha> m_rows;
    QStringList m_headers;
    bool m_emptyRow = false;
    bool m_linhaEmBranco = false;
};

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
            if (!m_aberta && !m_restaurando)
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
    // Never an empty placeholder: QComboBox then picks the first row by itself.
    setPlaceholderText(ExibeVazio() && !text.isEmpty() ? text : QStringLiteral(" "));
}

void TLookupComboBox::SetDataBinding(TField *field)
{
    m_field = field;
    SetDisplayEmpty(m_displayEmpty);
    mostrarValor();
}

void TLookupComboBox::SetFiltro(bool filtro)
{
    m_filtro = filtro;
    SetDisplayEmpty(m_displayEmpty);
    mostrarValor();
}

void TLookupComboBox::SetListaFixa(bool fixa)
{
    m_fixa = fixa;
    setEditable(!fixa);
}

void TLookupComboBox::mostrarValor()
{
    // A filter's closed list holds its empty row too, so Up and Down reach "[ Todos ]".
    m_model->rebuild(ExibeVazio() && !m_displayEmpty.isEmpty());
    const int row = m_value.isNullOrUnassigned() ? -1 : m_model->rowOfKey(m_value);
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
    const std::optional<TVariant> key = m_model->keyOf(row);
    if (!key)
        return;
    m_value = *key;
    if (m_field) {
        TDataSet *ds = m_field->DataSet();
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        m_field->SetValue(*key);
    }
    emit valorAlterado(m_value);
    // Back to the closed list, on the chosen record (the pop-up offered other rows).
    if (!m_aberta)
        mostrarValor();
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
        m_filtroAntes = m_list->Filter();
        m_filtradoAntes = m_list->Filtered();
        const QString campo = m_list->FindField(QStringLiteral("ATIVO"))   ? QStringLiteral("ATIVO")
                              : m_list->FindField(QStringLiteral("ATIVA")) ? QStringLiteral("ATIVA")
                                                                           : QString();
        if (!campo.isEmpty()) {
            const QString saved = m_filtradoAntes ? m_filtroAntes : QString();
            const QString filtro = saved.trimmed().isEmpty()
                                       ? QStringLiteral("%1 = %2").arg(campo, QStringLiteral("1"))
                                       : saved + QStringLiteral(" and %1 = %2 ").arg(campo, QStringLiteral("1"));
            m_list->DisableControls();
            m_list->SetFilter(filtro);
            m_list->SetFiltered(true);
            m_list->EnableControls();
        }
        m_model->rebuild(ExibeVazio() && !m_displayEmpty.isEmpty(), true);
        // The open list starts on the chosen record.
        const QSignalBlocker block(this);
        setCurrentIndex(m_value.isNullOrUnassigned() ? -1 : m_model->rowOfKey(m_value));
    }
    QComboBox::showPopup();
    // An empty list opens no pop-up, and no hidePopup follows: the list is put back at once.
    if (m_aberta && !view()->isVisible())
        hidePopup();
}

void TLookupComboBox::hidePopup()
{
    // A mouse or Enter pick reaches the combo right after this, as the view's current index:
    // the key under it is read first, and the view is put on the same record of the closed list.
    std::optional<TVariant> pendente;
    if (m_aberta && view()->currentIndex().isValid())
        pendente = m_model->keyOf(view()->currentIndex().row());
    QComboBox::hidePopup();
    if (!m_aberta)
        return;
    m_aberta = false;
    if (m_list && m_list->Active()) {
        m_restaurando = true;
        const auto fim = qScopeGuard([this] { m_restaurando = false; });
        m_list->DisableControls();
        m_list->SetFilter(m_filtroAntes);
        m_list->SetFiltered(m_filtradoAntes);
        m_list->EnableControls();
    }
    mostrarValor();
    if (pendente) {
        const int row =
            pendente->isNullOrUnassigned() ? (m_model->TemLinhaVazia() ? 0 : -1) : m_model->rowOfKey(*pendente);
        if (row >= 0)
            view()->setCurrentIndex(m_model->index(row, 0));
    }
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

void TConfiguradorLookupComboBox::Configurar(TLookupComboBox &combo, TDataSet &dataSet,
                                             const TOpcoesConfigurador &opcoes)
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
