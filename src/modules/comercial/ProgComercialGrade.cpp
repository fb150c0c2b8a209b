/*
 * Keeps one object per table row and lets the current row of one grid be dropped on a row of
 * another grid or of the same one. A press stores the starting point, a move past the threshold
 * starts the drag, and the target tests source and row before OnSoltar receives the row number.
 * The object pointers sit in column 0 and are not owned, so whoever fills a grid must renew them
 * when the objects go. Cells are drawn by the delegate from what Estilo returns.
 */
#include "ProgComercialGrade.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString MimeInsercao = QStringLiteral("application/x-orbenta-insercao");

} // namespace

TGradeProgCom::TGradeProgCom(QWidget *parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setAcceptDrops(true);
    setItemDelegate(new TDelegateProgCom(this));
}

// A row outside the table, such as a currentRow() of -1, or one without a first cell gives null.
// The pointer comes back untyped, so the caller must cast it to the same type that was given to
// SetObjeto.
void *TGradeProgCom::Objeto(int linha) const
{
    const QTableWidgetItem *it = linha >= 0 && linha < rowCount() ? item(linha, 0) : nullptr;
    return it ? it->data(Qt::UserRole + 1).value<void *>() : nullptr;
}

void TGradeProgCom::SetObjeto(int linha, void *objeto)
{
    if (!item(linha, 0))
        setItem(linha, 0, new QTableWidgetItem);
    item(linha, 0)->setData(Qt::UserRole + 1, QVariant::fromValue(objeto));
}

// An existing cell just gets the new text: replacing the item in column 0 would delete the row's
// object pointer with it.
void TGradeProgCom::SetTexto(int linha, int coluna, const QString &texto)
{
    if (QTableWidgetItem *it = item(linha, coluna))
        it->setText(texto);
    else
        setItem(linha, coluna, new QTableWidgetItem(texto));
}

void TGradeProgCom::mousePressEvent(QMouseEvent *event)
{
    m_pressionado = event->button() == Qt::LeftButton;
    m_inicio = event->position().toPoint();
    QTableWidget::mousePressEvent(event);
}

void TGradeProgCom::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressionado || !(event->buttons() & Qt::LeftButton) || !PodeArrastar || !PodeArrastar()) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    // A move of (1, 0) adds up to 1 and waits; (1, 1) adds up to 2 and starts the drag.
    if ((event->position().toPoint() - m_inicio).manhattanLength() < 2)
        return;
    // Cleared before exec, which blocks until the drop, so one press starts one drag at most.
    m_pressionado = false;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(MimeInsercao, QByteArray::number(currentRow()));
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TGradeProgCom::aceita(const QPoint &pos, QObject *fonte) const
{
    if (!OrigemArraste || fonte != OrigemArraste || !OrigemArraste->Objeto(OrigemArraste->currentRow()))
        return false;
    // Below the last row rowAt gives -1, which is refused like a row without an object.
    const int linha = rowAt(pos.y());
    return linha >= 0 && Objeto(linha);
}

void TGradeProgCom::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering tests the format alone, because the pointer may come in over an empty area; the row
    // is judged on each move and again at the drop.
    if (event->mimeData()->hasFormat(MimeInsercao))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGradeProgCom::dragMoveEvent(QDragMoveEvent *event)
{
    if (aceita(event->position().toPoint(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGradeProgCom::dropEvent(QDropEvent *event)
{
    if (!aceita(event->position().toPoint(), event->source())) {
        event->ignore();
        return;
    }
    // The base class is not called for a drop, so Qt moves no cells itself and the change is left
    // to OnSoltar.
    event->acceptProposedAction();
    if (OnSoltar)
        OnSoltar(rowAt(event->position().toPoint().y()));
}

TDelegateProgCom::TDelegateProgCom(TGradeProgCom *grade) : QStyledItemDelegate(grade), m_grade(grade) {}

void TDelegateProgCom::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_grade->Estilo) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The whole cell is painted here, so a selected row looks selected just as far as Estilo gives
    // it other colours. A colour left invalid falls back to the palette.
    const bool selecionada = option.state & QStyle::State_Selected;
    const TGradeProgCom::TEstilo e = m_grade->Estilo(index.row(), index.column(), selecionada);
    painter->save();
    QColor fundo = e.fundo.isValid() ? e.fundo : option.palette.color(QPalette::Base);
    painter->fillRect(option.rect, fundo);
    QFont fonte = option.font;
    fonte.setBold(e.negrito);
    fonte.setItalic(e.italico);
    fonte.setStrikeOut(e.riscado);
    painter->setFont(fonte);
    painter->setPen(e.texto.isValid() ? e.texto : option.palette.color(QPalette::WindowText));
    const QString texto = index.data(Qt::DisplayRole).toString();
    // A cell 100 wide and 20 high leaves a text area 90 wide and 18 high.
    const QRect r = option.rect.adjusted(2, 2, -8, 0);
    painter->drawText(r, (e.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, texto);
    painter->restore();
}
