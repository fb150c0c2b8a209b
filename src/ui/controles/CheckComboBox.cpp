/*
 * Keeps the ticks of a combo box in its item model and turns them into a list of codes for a
 * filter. A click in the open list flips the item's check state, the model reports the change, and
 * itemMarcado carries it to the helper, which keeps "all" and the single items exclusive. The
 * helper pairs items with m_codigos by position, so both must keep the same order. Reading the
 * selection validates it first.
 */
#include "CheckComboBox.h"

#include "base/Exceptions.h"
#include "data/SQLUtils.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

TCheckComboBox::TCheckComboBox(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // Mouse events of the open list go to the view's viewport, not to the combo, so the filter has
    // to sit there.
    view()->viewport()->installEventFilter(this);
    // Changes made by a click and by SetMarcado both arrive here; the repaint is needed because
    // the closed combo's text is built from the ticks.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        emit itemMarcado(item->row(), item->checkState() == Qt::Checked);
        update();
    });
}

void TCheckComboBox::AdicionarItem(const QString &texto, bool marcado)
{
    auto *item = new QStandardItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_model->appendRow(item);
}

bool TCheckComboBox::Marcado(int index) const
{
    // An index outside the model gives a null item, which counts as unticked.
    const QStandardItem *item = m_model->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TCheckComboBox::SetMarcado(int index, bool marcado)
{
    if (QStandardItem *item = m_model->item(index))
        item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TCheckComboBox::Limpar()
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        SetMarcado(i, false);
}

QString TCheckComboBox::Estados() const
{
    QString out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out += Marcado(i) ? u'1' : u'0';
    return out;
}

QString TCheckComboBox::TextoMarcados() const
{
    QStringList texts;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (Marcado(i))
            texts.append(m_model->item(i)->text());
    return texts.join(QStringLiteral("; "));
}

void TCheckComboBox::hidePopup()
{
    // After a tick one request to hide is swallowed; the flag is reset here, so the following
    // request closes the list.
    if (m_keepOpen) {
        m_keepOpen = false;
        return;
    }
    QComboBox::hidePopup();
}

bool TCheckComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid()) {
            SetMarcado(index.row(), !Marcado(index.row()));
            m_keepOpen = true;
            // Consuming the release keeps the combo from treating the click as the choice of a
            // current item.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Replaces the current item's caption, which initStyleOption filled in, with the captions of
    // all ticked items.
    option.currentText = TextoMarcados();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- helper -------------------------------------------------------------------------------------

TCheckComboHelper::TCheckComboHelper(TCheckComboBox *combo) : QObject(combo), m_combo(combo)
{
    ORBENTA_ASSERT(combo);
}

// Criar calls this after construction because the hooks below are virtual: from the base
// constructor they would not reach the descendant.
void TCheckComboHelper::Inicializar()
{
    connect(m_combo, &TCheckComboBox::itemMarcado, this, &TCheckComboHelper::marcado);
    Configurar();
    m_atualizando = true;
    m_combo->clear();
    QString todos;
    TextoItemTodos(todos);
    m_combo->AdicionarItem(todos, true);
    m_codigos.clear();
    CarregarCodigos();
    // One item per code, in list order, after "all" at item 0; this gives the offset of one that
    // Selecionadas and Selecionar rely on.
    for (const QString &codigo : m_codigos) {
        QString descricao;
        DescricaoDoCodigo(codigo, descricao);
        m_combo->AdicionarItem(descricao);
    }
    m_atualizando = false;
}

void TCheckComboHelper::marcado(int index, bool on)
{
    // Unticking is let through without a reaction, so the user can leave nothing ticked; Validar
    // refuses that state when the selection is read. The flag stops the changes made below from
    // re-entering.
    if (m_atualizando || !on)
        return;
    m_atualizando = true;
    if (index == 0) {
        for (int i = 1; i < m_combo->count(); ++i)
            m_combo->SetMarcado(i, false);
    } else {
        m_combo->SetMarcado(0, false);
    }
    m_atualizando = false;
}

void TCheckComboHelper::Limpar()
{
    m_combo->Limpar();
}

void TCheckComboHelper::Validar() const
{
    if (!m_combo->Estados().contains(u'1')) {
        QString texto;
        MensagemValidacao(texto);
        throw EValidationError(texto, m_combo);
    }
}

QStringList TCheckComboHelper::Selecionadas() const
{
    Validar();
    // "All" returns every loaded code, though the items of those codes are themselves unticked.
    if (m_combo->Marcado(0))
        return m_codigos;
    QStringList out;
    // With codes A, B, C and states "0101", items 1 and 3 are ticked and give A and C.
    for (int i = 1; i < m_combo->count() && i - 1 < m_codigos.size(); ++i)
        if (m_combo->Marcado(i))
            out.append(m_codigos[i - 1]);
    return out;
}

QString TCheckComboHelper::SelecionadasToInConditional() const
{
    QStringList quoted;
    for (const QString &codigo : Selecionadas())
        quoted.append(QuotedStr(codigo));
    return quoted.join(QStringLiteral(", "));
}

void TCheckComboHelper::Selecionar(const QString &id)
{
    ORBENTA_ASSERT(!id.isEmpty());
    const int i = int(m_codigos.indexOf(id));
    if (i < 0)
        throw EValidationError(QStringLiteral("Registro não encontrado."), m_combo);
    // Adds to the ticks already set rather than replacing them; "all" is unticked through marcado.
    // A code at position 2 is item 3.
    m_combo->SetMarcado(i + 1, true);
}

void TCheckComboHelper::PreencherFiltroPadrao()
{
    // Clearing alone would leave a selection that Validar refuses, so "all" is ticked afterwards.
    Limpar();
    m_combo->SetMarcado(0, true);
}

#include "moc_CheckComboBox.cpp"
