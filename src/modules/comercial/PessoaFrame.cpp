/*
 * Loads the clients into packed text columns, narrows them as the user types and writes the picked
 * key into the bound field. Records go through Carregar into the model, where m_linhas maps shown
 * rows to loaded records, and Filtrar rebuilds just that map. A pick runs escolher, which writes
 * the field through escrever, lifts the filter and shows the name with SetValor; changes in the
 * bound data set come back through SetValor alone. While Timer runs or m_mostrando is set, a
 * change of the clients data set does not reload the list. A field must be bound before a pick, as
 * escrever throws without one.
 */
#include "PessoaFrame.h"

#include "ClienteModulos.h"
#include "DmClientes.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "data/ColumnStore.h"
#include "data/DataSet.h"
#include "data/QueryDataSet.h"
#include "ui/forms/EntityModule.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

// ---- model ----

TPessoaLookupModel::TPessoaLookupModel(QObject *parent) : QAbstractTableModel(parent) {}

// Empties the column and leaves the first start, 0, in place, so that adicionar has just the end
// of each text to record. The sizes are capacity only: longer texts still fit, at the cost of a
// reallocation.
void TPessoaLookupModel::TColunaTexto::limpar(std::size_t linhas, std::size_t caracteres)
{
    texto.clear();
    texto.reserve(caracteres);
    inicio.clear();
    inicio.reserve(linhas + 1);
    inicio.push_back(0);
}

// The end of this text is also the start of the next one. Adding "AB" and then "C" leaves inicio
// as 0, 2, 3; an empty value repeats the last offset, so every row keeps its entry.
void TPessoaLookupModel::TColunaTexto::adicionar(QStringView valor)
{
    texto.append(reinterpret_cast<const char16_t *>(valor.utf16()), std::size_t(valor.size()));
    inicio.push_back(std::uint32_t(texto.size()));
}

// Row 1 of the offsets 0, 2, 3 is the one character from 2 to 3. The view points into texto, so it
// ends with the next adicionar or limpar; linha must be below the number of rows added, since
// nothing checks it here.
QStringView TPessoaLookupModel::TColunaTexto::em(std::size_t linha) const
{
    return QStringView(texto.data() + inicio[linha], qsizetype(inicio[linha + 1] - inicio[linha]));
}

// Copies the records into the columns between beginResetModel and endResetModel, so attached views
// drop their old indexes. Afterwards every record is shown, whatever Filtrar had kept before.
void TPessoaLookupModel::Carregar(TDataSet &clientes)
{
    beginResetModel();
    const TField &codigo = clientes.FieldByName(QStringLiteral("CODIGO"));
    const TField &razao = clientes.FieldByName(QStringLiteral("RAZAOSOCIAL"));
    const TField &fantasia = clientes.FieldByName(QStringLiteral("NOMEFANTASIA"));
    const TField &codigo2 = clientes.FieldByName(QStringLiteral("CODIGO2"));
    const TField &cgc = clientes.FieldByName(QStringLiteral("CGC_CPF"));
    // The filter of the data set is lifted for the copy and set again afterwards, so RecordCount
    // and the row numbers below cover all its records.
    const bool filtrado = clientes.Filtered();
    if (filtrado)
        clientes.SetFiltered(false);
    // A closed data set loads as an empty list instead of failing.
    const std::size_t n = clientes.Active() ? std::size_t(clientes.RecordCount()) : 0;
    m_codigo.limpar(n, n * 38);
    m_razao.limpar(n, n * 32);
    m_fantasia.limpar(n, n * 24);
    m_cgc.limpar(n, n * 14);
    m_codigo2.assign(n, 0);
    m_texto.clear();
    m_inicio.clear();
    m_inicio.reserve(n + 1);
    m_texto.reserve(n * 60);
    // A name in lower case straight into the searched text; plain ASCII without the Unicode
    // tables, which the names are mostly made of.
    const auto minusculo = [this](QStringView nome) {
        // Each UTF-16 unit gives exactly one unit, so a name keeps its length in the searched
        // text; 'A' (65) becomes 'a' (97) by adding 32.
        for (const QChar c : nome) {
            const char16_t u = c.unicode();
            if (u < 0x80)
                m_texto.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
            else
                m_texto.push_back(char16_t(c.toLower().unicode()));
        }
    };
    QString valor; // a cell the store does not hold (a calculated field), read through the field
    for (std::size_t row = 0; row < n; ++row) {
        // The cells as the data set holds them; through the field where the store has none.
        const auto texto = [&](const TField &f) -> QStringView {
            std::uint32_t slot = 0;
            int coluna = -1;
            // A null cell becomes an empty view, so the columns stay aligned row by row.
            if (const TColumnStore *store = clientes.CellAt(int(row), f, slot, coluna))
                return store->isNull(coluna, slot) ? QStringView() : store->text(coluna, slot);
            // The returned view points into valor, which the next such read overwrites. Each
            // adicionar below copies the text at once, so no view outlives its value.
            valor = clientes.ValueAt(int(row), f).toString();
            return valor;
        };
        m_codigo.adicionar(texto(codigo));
        m_razao.adicionar(texto(razao));
        m_fantasia.adicionar(texto(fantasia));
        m_cgc.adicionar(texto(cgc));
        // The code is kept as a number so that Filtrar compares integers; a 0 is shown as an empty
        // cell by data().
        m_codigo2[row] = clientes.ValueAt(int(row), codigo2).toInt();
        // The start is noted before the names go in. "Sol" and "Sol SA" take 3 + 1 + 6 + 1 = 11
        // units with their two separators, so after a first row like that the second starts at 11.
        m_inicio.push_back(m_texto.size());
        minusculo(m_fantasia.em(row));
        m_texto.push_back(u'\x1f');
        minusculo(m_razao.em(row));
        m_texto.push_back(u'\x1e');
    }
    // One more offset closes the last row, because the search reads m_inicio[linha + 1] for
    // whichever row it hits.
    m_inicio.push_back(m_texto.size());
    if (filtrado)
        clientes.SetFiltered(true);
    m_linhas.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_linhas[i] = int(i);
    endResetModel();
}

// Looks through all loaded records, shown or not, and returns the record count when the key is
// unknown; callers must test for that before they index a column.
std::size_t TPessoaLookupModel::linhaDoCodigo(const QString &codigo) const
{
    const std::size_t n = m_codigo2.size();
    for (std::size_t i = 0; i < n; ++i)
        if (m_codigo.em(i) == codigo)
            return i;
    return n;
}

namespace {

// The pieces in order inside one name of a row (the text between two separators).
bool pessoaLookupNomeContem(std::u16string_view nome, const QStringList &partes)
{
    // Each piece is looked for after the end of the one before, so the pieces must come in order
    // and cannot overlap: "ma" then "silva" accepts "maria silva" but not "silva maria". An empty
    // list of pieces is accepted.
    std::size_t desde = 0;
    for (const QString &parte : partes) {
        const std::u16string_view p(reinterpret_cast<const char16_t *>(parte.utf16()), std::size_t(parte.size()));
        const std::size_t em = nome.find(p, desde);
        if (em == std::u16string_view::npos)
            return false;
        desde = em + p.size();
    }
    return true;
}

} // namespace

// Starts from all the records each time, not from the rows still shown, so deleting a letter
// brings rows back. Rows come from the numeric code or else from the names, and those whose tax id
// contains the typed digits are added. The text is lowered first because m_texto holds lower case.
void TPessoaLookupModel::Filtrar(const QString &texto)
{
    beginResetModel();
    const TFiltroPessoa filtro(texto.toLower());
    const std::size_t n = m_codigo2.size();
    m_linhas.clear();
    if (filtro.Vazio()) {
        m_linhas.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_linhas[i] = int(i);
        endResetModel();
        return;
    }
    std::vector<int> porNome;
    if (filtro.PorCodigo()) {
        for (std::size_t i = 0; i < n; ++i)
            if (m_codigo2[i] == filtro.Codigo())
                porNome.push_back(int(i));
    } else if (!filtro.Partes().isEmpty()) {
        // One search of the longest piece over every row's names at once; each row it lands in
        // is then checked piece by piece, name by name, and the search goes on at the next row.
        const QStringList &partes = filtro.Partes();
        // An accepted row must contain every piece, so searching for one of them misses none. The
        // longest is the rarest as a rule and lets the searcher skip furthest.
        const QString &maior = *std::max_element(
            partes.begin(), partes.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
        const char16_t *inicio = m_texto.data();
        const char16_t *fim = inicio + m_texto.size();
        const auto *agulha = reinterpret_cast<const char16_t *>(maior.utf16());
        // The searcher keeps pointers into maior, so the list of pieces has to live as long as the
        // loop.
        const std::boyer_moore_horspool_searcher busca(agulha, agulha + maior.size());
        std::size_t linha = 0;
        for (const char16_t *em = inicio; em < fim;) {
            const char16_t *achado = std::search(em, fim, busca);
            if (achado == fim)
                break;
            const std::size_t pos = std::size_t(achado - inicio);
            // upper_bound finds the first start beyond the hit, and the row before it holds the
            // hit. With starts 0, 11, 25 a hit at 14 gives index 2, hence row 1. Hits only move
            // forward, so the lookup can begin at the last row found.
            linha = std::size_t(std::upper_bound(m_inicio.begin() + std::ptrdiff_t(linha), m_inicio.end(), pos)
                                - m_inicio.begin())
                    - 1;
            // The view leaves out the closing separator. For the 11 units of "sol", U+001F, "sol
            // sa", U+001E it holds 10, and corte is 3.
            const std::u16string_view tudo(inicio + m_inicio[linha], m_inicio[linha + 1] - m_inicio[linha] - 1);
            const std::size_t corte = tudo.find(u'\x1f');
            // The names are tested apart: pieces found partly in one and partly in the other do
            // not make a match.
            if (pessoaLookupNomeContem(tudo.substr(0, corte), partes)
                || pessoaLookupNomeContem(tudo.substr(corte + 1), partes))
                porNome.push_back(int(linha));
            // Going on at the next row adds a row once at most and keeps porNome ascending, which
            // set_union needs.
            em = inicio + m_inicio[linha + 1];
        }
    }
    if (filtro.Digitos().isEmpty()) {
        m_linhas = std::move(porNome);
    } else {
        std::vector<int> porDocumento;
        for (std::size_t i = 0; i < n; ++i)
            if (m_cgc.em(i).contains(filtro.Digitos()))
                porDocumento.push_back(int(i));
        // Both lists are in ascending row order, as set_union requires, and a row found both ways
        // appears once: {1, 4} and {4, 7} give {1, 4, 7}.
        std::set_union(porNome.begin(), porNome.end(), porDocumento.begin(), porDocumento.end(),
                       std::back_inserter(m_linhas));
    }
    endResetModel();
}

// The result is a position in the shown list, not a record number: with m_linhas {4, 9} the key of
// record 9 gives 1.
int TPessoaLookupModel::LinhaDe(const QString &codigo) const
{
    for (std::size_t r = 0; r < m_linhas.size(); ++r)
        if (m_codigo.em(std::size_t(m_linhas[r])) == codigo)
            return int(r);
    return -1;
}

// A row outside the shown list, -1 included, gives an empty key, which escolher takes as no
// choice.
QString TPessoaLookupModel::CodigoDaLinha(int linha) const
{
    return linha >= 0 && linha < int(m_linhas.size())
               ? m_codigo.em(std::size_t(m_linhas[std::size_t(linha)])).toString()
               : QString();
}

bool TPessoaLookupModel::Contem(const QString &codigo) const
{
    return linhaDoCodigo(codigo) < m_codigo2.size();
}

// Searches the whole load, so the name of the bound person is found even while the list is
// filtered down to others.
QString TPessoaLookupModel::TextoDe(const QString &codigo) const
{
    const std::size_t i = linhaDoCodigo(codigo);
    return i < m_codigo2.size() ? m_razao.em(i).toString() : QString();
}

// A table has no rows below its cells, hence 0 for a valid parent.
int TPessoaLookupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int TPessoaLookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TPessoaLookupModel::data(const QModelIndex &index, int role) const
{
    // EditRole is answered like DisplayRole because an editable QComboBox takes the text of its
    // items from that role.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= int(m_linhas.size()))
        return {};
    const std::size_t i = std::size_t(m_linhas[std::size_t(index.row())]);
    switch (index.column()) {
    case 0: return m_razao.em(i).toString();
    case 1: return m_fantasia.em(i).toString();
    case 2: return m_codigo2[i] ? QVariant(qlonglong(m_codigo2[i])) : QVariant();
    default: return m_cgc.em(i).toString();
    }
}

QVariant TPessoaLookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titulos[] = {"Razão Social", "Nome Fantasia", "Código", "CNPJ / CPF"};
    return section >= 0 && section < 4 ? QString::fromUtf8(titulos[section]) : QVariant();
}

// ---- frame ----

TFramePessoa::TFramePessoa(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FramePessoa"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Combo = new QComboBox(this);
    Combo->setObjectName(QStringLiteral("Combo"));
    Combo->setEditable(true);
    // Without NoInsert, Return on a typed text would try to add it to the model as a new item.
    Combo->setInsertPolicy(QComboBox::NoInsert);
    // The combo's own completer would complete the text while the user types and get in the way of
    // the timed filter.
    Combo->setCompleter(nullptr);
    Combo->setMinimumWidth(280);
    Combo->setModel(&m_modelo);
    m_lista = new QTableView(Combo);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->verticalHeader()->hide();
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->setMinimumWidth(520);
    // The view receives the combo's model here, and so its columns; the column widths below have
    // no effect before that.
    Combo->setView(m_lista);
    Combo->setModelColumn(0);
    m_lista->setColumnWidth(0, 200);
    m_lista->setColumnWidth(1, 160);
    // Keys typed in an editable combo go to its line edit, so that is the widget to watch.
    Combo->lineEdit()->installEventFilter(this);
    layout->addWidget(Combo, 1);

    ButtonAcoes = new QToolButton(this);
    ButtonAcoes->setObjectName(QStringLiteral("ButtonAcoes"));
    ButtonAcoes->setText(QStringLiteral("..."));
    ButtonAcoes->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(ButtonAcoes);
    ActionNovo = menu->addAction(QStringLiteral("Novo"));
    ActionEditar = menu->addAction(QStringLiteral("Editar"));
    menu->addSeparator();
    ActionPesquisar = menu->addAction(QStringLiteral("Pesquisar"));
    ButtonAcoes->setMenu(menu);
    layout->addWidget(ButtonAcoes);
    connect(ActionNovo, &QAction::triggered, this, &TFramePessoa::Novo);
    connect(ActionEditar, &QAction::triggered, this, &TFramePessoa::Editar);
    connect(ActionPesquisar, &QAction::triggered, this, &TFramePessoa::Pesquisar);

    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(IntervaloMs);
    connect(Timer, &QTimer::timeout, this, &TFramePessoa::FiltrarAgora);
    // activated comes from a choice by the user, not from setCurrentIndex, so clearing the index
    // in code picks nobody. The key is copied out of the model before escolher resets the rows.
    connect(Combo, qOverload<int>(&QComboBox::activated), this,
            [this](int linha) { escolher(m_modelo.CodigoDaLinha(linha)); });
    setFocusProxy(Combo);

    m_module = qobject_cast<TEntityModule *>(GetModuleManager().FindModule(ClienteModuloIDs::Clientes));
    m_clienteDM = GetLookup().Clonar<TClienteDM>(this);
    m_modelo.Carregar(*m_clienteDM->cdsClientes);
    // The shared persons change (a save anywhere): the list follows.
    connect(m_clienteDM->cdsClientes, &TDataSet::dataSetChanged, this, [this] {
        // A reload now would put all rows back under a user who is typing or while the list is
        // being filtered, so this change is skipped, not queued.
        if (!Timer->isActive() && !m_mostrando)
            m_modelo.Carregar(*m_clienteDM->cdsClientes);
    });
    if (SelecionarAutomaticamenteQuandoApenasUm && m_modelo.Total() == 1)
        escolher(m_modelo.CodigoDaLinha(0));
    mostrarValor();
    atualizarAcoes();
}

// Qt would drop these links only in the base destructor, when the members that the lambdas read
// are already gone.
TFramePessoa::~TFramePessoa()
{
    for (auto &c : m_conexoes)
        disconnect(c);
}

void TFramePessoa::SetDataBinding(TField *field)
{
    // The old links go first, otherwise the frame would follow the previous data set as well as
    // the new one.
    for (auto &c : m_conexoes)
        disconnect(c);
    m_field = field;
    if (m_field) {
        TDataSet *ds = m_field->DataSet();
        const auto seguir = [this] {
            // With the data set closed, the last value stays on show.
            if (m_field && m_field->DataSet()->Active())
                SetValor(m_field->AsString());
        };
        m_conexoes[0] = connect(ds, &TDataSet::scrolled, this, seguir);
        m_conexoes[1] = connect(ds, &TDataSet::recordChanged, this, [this, seguir](TField *f) {
            // A signal without a field is taken as a change of the whole record, so the value is
            // read again then too.
            if (!f || f == m_field)
                seguir();
        });
        // Shows the current record at once, without waiting for the first signal.
        seguir();
    }
    // Total counts the loaded persons, not the filtered rows. The pick goes through escolher, so
    // it also writes the field and can put the data set into edit.
    if (SelecionarAutomaticamenteQuandoApenasUm && m_modelo.Total() == 1 && m_valor.isEmpty())
        escolher(m_modelo.CodigoDaLinha(0));
}

void TFramePessoa::ConfigureInMemoryDataSource()
{
    // The data set is made once; a later call binds the same record again and keeps its value. The
    // posted empty record is there so that escrever has something to edit.
    if (!m_memData) {
        m_memData = new TQueryDataSet(this);
        m_memData->AddField(QStringLiteral("ID"), TFieldType::ftString, 38);
        m_memData->CreateDataSet();
        m_memData->Append();
        m_memData->Post();
    }
    SetDataBinding(&m_memData->FieldByName(QStringLiteral("ID")));
}

TDataSet *TFramePessoa::InMemoryDataSet() const
{
    return m_memData;
}

// Changes the display alone and leaves the field untouched, so following the data set cannot write
// back into it.
void TFramePessoa::SetValor(const QString &codigo)
{
    m_valor = codigo;
    mostrarValor();
    atualizarAcoes();
}

void TFramePessoa::mostrarValor()
{
    // An active timer means a text being typed; showing the value now would wipe it out.
    if (Timer->isActive())
        return;
    const QSignalBlocker bloqueio(Combo);
    // Clearing the index empties the edit, so the name is set after it. A key that is not loaded
    // shows as an empty text.
    Combo->setCurrentIndex(-1);
    Combo->lineEdit()->setText(m_modelo.TextoDe(m_valor));
}

void TFramePessoa::atualizarAcoes()
{
    // m_module turns null if the module is destroyed, and all three actions depend on it; editing
    // needs a chosen person as well.
    ActionEditar->setEnabled(!m_valor.isEmpty() && m_module);
    ActionNovo->setEnabled(m_module);
    ActionPesquisar->setEnabled(m_module);
}

bool TFramePessoa::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Combo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Letters, digits and Backspace restart the wait, while arrows, Tab or Return do not. The
        // key arrives here before the edit has taken it, and the delay lets the text be complete
        // when it is read.
        if (key == Qt::Key_Backspace || (key >= Qt::Key_0 && key <= Qt::Key_9)
            || (key >= Qt::Key_A && key <= Qt::Key_Z))
            Timer->start();
    }
    return QWidget::eventFilter(watched, event);
}

void TFramePessoa::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    Combo->setFocus();
}

void TFramePessoa::FiltrarAgora()
{
    // Stops a wait still running when this is called directly, so the same text is not filtered
    // twice.
    Timer->stop();
    m_mostrando = true;
    Combo->hidePopup();
    QLineEdit *edit = Combo->lineEdit();
    // Clearing the index empties the edit, so the text and the cursor are saved first and put back
    // after the filter, and typing goes on where it was.
    const QString texto = edit->text();
    const int cursor = edit->cursorPosition();
    try {
        const QSignalBlocker bloqueio(Combo);
        m_modelo.Filtrar(texto);
        Combo->setCurrentIndex(-1);
        edit->setText(texto);
        edit->setCursorPosition(cursor);
    } catch (...) {
        // On failure the list opens again and the flag is cleared before the exception goes on; a
        // flag left set would block every later reload from the data set.
        Combo->showPopup();
        m_mostrando = false;
        throw;
    }
    Combo->showPopup();
    m_mostrando = false;
}

void TFramePessoa::escolher(const QString &codigo)
{
    if (codigo.isEmpty())
        return;
    // The write comes first because it can throw; the filter and the shown value are then still as
    // they were. After it the filter is lifted, so the next opening lists everybody.
    escrever(codigo);
    m_modelo.Filtrar(QString());
    SetValor(codigo);
}

void TFramePessoa::escrever(const QString &codigo)
{
    if (!m_field)
        throw EError(QStringLiteral("Databinding não configurado"));
    TDataSet *ds = m_field->DataSet();
    ORBENTA_ASSERT_MSG(m_clienteDM, QStringLiteral("PessoaFrame: sem o módulo de clientes"));
    // A field can be written only while its record is in edit or insert. The data set of a screen
    // is left in that state for the screen to save; the frame's own record is posted here, as no
    // screen does it.
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    m_field->SetAsString(codigo);
    if (ds == m_memData)
        ds->Post();
}

void TFramePessoa::Recarregar()
{
    TQueryDataSet &ds = *m_clienteDM->cdsClientes;
    ds.DisableControls();
    try {
        ds.Refresh();
    } catch (...) {
        // Controls are enabled again on both ways out, otherwise the data set would stay mute
        // after a failed refresh.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
    // Loads the model directly, so the new persons arrive even when the signal handler would skip
    // the reload.
    m_modelo.Carregar(ds);
}

void TFramePessoa::Editar()
{
    if (m_valor.isEmpty() || !m_module)
        return;
    const bool salvo = m_module->Editar(m_valor);
    if (salvo)
        Recarregar();
    // Runs after a cancelled edit too, and so does AfterEdit; a callback must not take its call as
    // proof of a save.
    mostrarValor();
    if (AfterEdit)
        AfterEdit(this);
}

void TFramePessoa::Novo()
{
    if (!m_module)
        return;
    TCustomDM *dm = m_module->GetDataModule(this);
    auto *clientes = qobject_cast<TClienteDM *>(dm);
    if (!clientes)
        return;
    clientes->OpenLookups();
    if (!m_module->Novo(clientes))
        return;
    // The key is read from the module that created the person, then looked up in the reloaded
    // list. If it is not there, the bound field keeps its value.
    const QString novo = clientes->cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
    Recarregar();
    m_modelo.Filtrar(QString());
    if (m_modelo.Contem(novo))
        escolher(novo);
}

void TFramePessoa::Pesquisar()
{
    if (!m_module)
        return;
    auto *clientes = qobject_cast<TClienteDM *>(m_module->GetDataModule(this));
    if (!clientes)
        return;
    if (m_module->Selecionar(clientes)) {
        const QString escolhido = clientes->cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();
        // The search uses another data module, so it can return a person this list has not loaded
        // yet; a reload comes first, since the name shown is taken from the model.
        if (!m_modelo.Contem(escolhido))
            Recarregar();
        escolher(escolhido);
    } else if (!m_valor.isEmpty() && !m_modelo.Contem(m_valor) && m_field) {
        // Nobody was chosen and the bound key matches no loaded person, so the field is emptied
        // instead of keeping a key without a name. A key that is still loaded stays as it is.
        TDataSet *ds = m_field->DataSet();
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            ds->Edit();
        m_field->Clear();
        SetValor(QString());
    }
}
