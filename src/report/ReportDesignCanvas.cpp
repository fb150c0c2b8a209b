/*
 * Draws one page of the report layout and turns mouse, keyboard, wheel and drop events into calls
 * on the designer model. The model works in millimetres of the design view and the widget in
 * pixels, so events pass through paraMm() and painting through paraTela(). A press decides what
 * the drag will do and stores its starting state, moves recompute the result from that state, and
 * the release closes the edit. The model signals a change, and the canvas answers by resizing
 * itself and repainting. An edit opened on press must be closed on release, because the model
 * refuses ordinary edits in between.
 */
#include "ReportDesignCanvas.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DesignScreenDpi = 96.0;
constexpr double DesignMmPerInch = 25.4;
constexpr double DesignBorderPx = 12.0; // grey around the paper
constexpr double DesignHandlePx = 6.0; // side of a resize handle
constexpr double DesignMinSizeMm = 1.0; // a box is never resized below this

// The text painted inside an object's box: a memo shows its own text, while pictures and rich text
// show a placeholder with their field. Lines get none, and paintEvent() leaves them before it
// draws text.
QString designKindName(const TReportObject &o)
{
    switch (o.kind) {
    case okMemo: return o.text;
    case okPicture: return QStringLiteral("Imagem %1").arg(o.field);
    case okRichText: return QStringLiteral("Texto rico %1").arg(o.field);
    case okLine: return {};
    }
    return {};
}

} // namespace

TReportDesignCanvas::TReportDesignCanvas(TReportDesignerModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("PaginaDesenho"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // change over handles and objects.
    setMouseTracking(true);
    // Both signals go through atualizarTamanho(): an edit can change the height of the design, and
    // a selection change can bring another page with another size.
    connect(&m_model, &TReportDesignerModel::alterado, this, [this] { atualizarTamanho(); });
    connect(&m_model, &TReportDesignerModel::selecaoAlterada, this, [this] { atualizarTamanho(); });
    atualizarTamanho();
}

void TReportDesignCanvas::setZoom(double zoom)
{
    // The lower limit also keeps pxPorMm() above zero, which paraMm() divides by.
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    atualizarTamanho();
}

double TReportDesignCanvas::pxPorMm() const
{
    // At zoom 1 this is 96 / 25.4, about 3.78 pixels per millimetre; at zoom 2, about 7.56.
    return DesignScreenDpi / DesignMmPerInch * m_zoom;
}

QPointF TReportDesignCanvas::paraTela(QPointF mm) const
{
    // The border is fixed in pixels and does not scale: at zoom 1, 10 mm lands at 12 + 37.8 = 49.8
    // px. paraMm() must stay the exact inverse.
    return {DesignBorderPx + mm.x() * pxPorMm(), DesignBorderPx + mm.y() * pxPorMm()};
}

QPointF TReportDesignCanvas::paraMm(QPointF px) const
{
    return {(px.x() - DesignBorderPx) / pxPorMm(), (px.y() - DesignBorderPx) / pxPorMm()};
}

QSize TReportDesignCanvas::sizeHint() const
{
    const QSizeF s = m_model.TamanhoDesenho(m_model.PaginaAtual()) * pxPorMm();
    // Rounded up so that a fraction of a pixel never cuts off the right or bottom border.
    return {int(std::ceil(s.width() + 2 * DesignBorderPx)), int(std::ceil(s.height() + 2 * DesignBorderPx))};
}

void TReportDesignCanvas::atualizarTamanho()
{
    const QSize s = sizeHint();
    // The fixed size is set only when it differs, but the repaint below is always requested, since
    // most edits change the content and not the size.
    if (size() != s)
        setFixedSize(s);
    update();
}

double TReportDesignCanvas::ajustar(double mm, bool livre) const
{
    // Snaps to the nearest multiple of the grid: with a 5 mm grid, 7.4 becomes 5 and 7.6 becomes
    // 10. A grid of zero or less must leave here, before the division.
    if (livre || m_grade <= 0)
        return mm;
    return std::round(mm / m_grade) * m_grade;
}

// Handle positions in millimetres of the design view. The list order is the handle number used by
// alcaEm(), the cursor choice and the resize code, so changing it here means changing all of them.
QList<QPointF> TReportDesignCanvas::alcas(TReportDesignerModel::TObjetoRef ref) const
{
    const int page = m_model.PaginaAtual();
    const TReportObject *o = m_model.objeto(page, ref);
    if (!o)
        return {};
    const QRectF r = m_model.RetanguloObjeto(page, ref);
    // The corners are taken as stored, not normalized, so the two handles sit on the real ends
    // even when the line runs left or up.
    if (o->kind == okLine)
        return {r.topLeft(), r.bottomRight()};
    const QPointF c = r.center();
    return {r.topLeft(),     {c.x(), r.top()},    r.topRight(),   {r.right(), c.y()},
            r.bottomRight(), {c.x(), r.bottom()}, r.bottomLeft(), {r.left(), c.y()}};
}

int TReportDesignCanvas::alcaEm(TReportDesignerModel::TObjetoRef ref, QPointF px) const
{
    const QList<QPointF> lista = alcas(ref);
    for (int i = 0; i < lista.size(); ++i) {
        const QPointF d = paraTela(lista[i]) - px;
        // The test allows 6 px to each side of the centre, so the sensitive square is 12 px wide
        // around a painted handle of 6 px. Where handles of a small box overlap, the lowest number
        // wins.
        if (std::abs(d.x()) <= DesignHandlePx && std::abs(d.y()) <= DesignHandlePx)
            return i;
    }
    return -1;
}

// ---- painting ---------------------------------------------------------------------------------

void TReportDesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const int page = m_model.PaginaAtual();
    const TReportPage *pg = m_model.pagina(page);
    if (!pg)
        return;
    const double k = pxPorMm();
    const auto tela = [&](const QRectF &mm) { return QRectF(paraTela(mm.topLeft()), mm.size() * k); };
    const QSizeF tamanho = m_model.TamanhoDesenho(page);
    p.fillRect(tela(QRectF(QPointF(0, 0), tamanho)), Qt::white);
    p.setPen(QPen(QColor(180, 180, 180), 1, Qt::DashLine));
    // The height comes from the design size and not from the paper, so the margin frame stretches
    // along when the bands need more room than the page has.
    p.drawRect(tela(QRectF(pg->leftMargin, pg->topMargin, pg->paperWidth() - pg->leftMargin - pg->rightMargin,
                           tamanho.height() - pg->topMargin - pg->bottomMargin)));

    QFont legenda = font();
    // The caption text is 3.2 mm high, about 12 px at zoom 1, and is held at 8 px or more when
    // zoomed out.
    legenda.setPixelSize(std::max(8, int(3.2 * k)));
    for (int b = 0; b < pg->bands.size(); ++b) {
        const TReportBand &band = pg->bands[b];
        const QRectF titulo = tela(m_model.RetanguloTitulo(page, b));
        const QRectF corpo = tela(m_model.RetanguloBanda(page, b));
        // The caption is highlighted only when the band itself is selected; with an object
        // selected, the object's handles show it instead.
        const bool atual =
            m_model.Selecao().page == page && m_model.Selecao().band == b && m_model.Selecao().object < 0;
        p.fillRect(titulo, atual ? QColor(170, 200, 240) : QColor(222, 232, 245));
        p.setFont(legenda);
        p.setPen(QColor(40, 60, 90));
        QString texto = QStringLiteral("%1: %2").arg(bandTypeName(band.type), band.name);
        if (!band.dataSet.isEmpty())
            texto += QStringLiteral(" (%1)").arg(band.dataSet);
        p.drawText(titulo.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, texto);
        p.fillRect(corpo, QColor(252, 252, 252));
        p.setPen(QPen(QColor(150, 170, 200), 1));
        p.drawRect(corpo);
        // Dots closer than 6 px would merge into a grey surface and cost time to draw. A 1 mm grid
        // therefore appears from a zoom of about 1.6.
        if (m_grade > 0 && m_grade * k >= 6) {
            p.setPen(QColor(215, 215, 215));
            for (double y = 0; y <= band.height; y += m_grade)
                for (double x = 0; x <= corpo.width() / k; x += m_grade)
                    p.drawPoint(corpo.topLeft() + QPointF(x, y) * k);
        }
        p.save();
        // Objects are cut at the band's body, with one pixel to spare so that strokes on its
        // border stay visible.
        p.setClipRect(corpo.adjusted(-1, -1, 1, 1));
        for (int o = 0; o < band.objects.size(); ++o) {
            const TReportObject &obj = band.objects[o];
            const QRectF r = tela(m_model.RetanguloObjeto(page, {b, o}));
            if (obj.kind == okLine) {
                QPen pen(obj.font.color);
                // Thin strokes are kept at one pixel or more, so they do not fade when zoomed out.
                pen.setWidthF(std::max(1.0, obj.frameWidth * k));
                p.setPen(pen);
                p.drawLine(r.topLeft(), r.bottomRight());
                // A line has no fill, frame or text; what follows applies to boxes only.
                continue;
            }
            if (obj.fillColor.isValid())
                p.fillRect(r, obj.fillColor);
            else if (obj.kind == okPicture)
                p.fillRect(r, QColor(235, 235, 235));
            else if (obj.kind == okRichText)
                p.fillRect(r, QColor(255, 250, 225));
            // The dotted outline is a design aid that shows the extent of a box even when it has
            // no frame.
            p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
            p.drawRect(r);
            if (obj.frame != fsNone) {
                p.setPen(QPen(Qt::black, std::max(1.0, obj.frameWidth * k)));
                if (obj.frame & fsLeft)
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (obj.frame & fsTop)
                    p.drawLine(r.topLeft(), r.topRight());
                if (obj.frame & fsRight)
                    p.drawLine(r.topRight(), r.bottomRight());
                if (obj.frame & fsBottom)
                    p.drawLine(r.bottomLeft(), r.bottomRight());
            }
            QFont f(obj.font.family);
            // Points become millimetres and then pixels: 12 pt is 12 / 72 * 25.4 = 4.23 mm, or 16
            // px at zoom 1. Setting pixels keeps the text in proportion to the boxes at any zoom.
            f.setPixelSize(std::max(1, int(std::lround(obj.font.size / 72.0 * DesignMmPerInch * k))));
            f.setBold(obj.font.bold);
            f.setItalic(obj.font.italic);
            f.setUnderline(obj.font.underline);
            p.setFont(f);
            p.setPen(obj.kind == okMemo ? obj.font.color : QColor(110, 110, 110));
            int flags = int(obj.alignment);
            if (obj.wordWrap)
                flags |= Qt::TextWordWrap;
            // The text is clipped to its own box. setClipRect() replaces the band's clip, so the
            // inner save and restore are needed to bring it back for the next object.
            p.save();
            p.setClipRect(r);
            p.drawText(r.adjusted(0.5 * k, 0.5 * k, -0.5 * k, -0.5 * k), flags, designKindName(obj));
            p.restore();
        }
        p.restore();
    }

    // The selection on top: its outline and the handles.
    for (const TReportDesignerModel::TObjetoRef &ref : m_model.ObjetosSelecionados()) {
        const QRectF r = tela(m_model.RetanguloObjeto(page, ref));
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        if (m_model.objeto(page, ref)->kind == okLine)
            p.drawLine(r.topLeft(), r.bottomRight());
        else
            p.drawRect(r);
        p.setPen(QColor(0, 60, 160));
        p.setBrush(QColor(0, 120, 255));
        for (const QPointF &a : alcas(ref)) {
            const QPointF c = paraTela(a);
            p.drawRect(QRectF(c.x() - DesignHandlePx / 2, c.y() - DesignHandlePx / 2, DesignHandlePx, DesignHandlePx));
        }
    }
    // The rubber band appears only after the pointer has really moved, so a plain click does not
    // flash a rectangle.
    if (m_modo == mdSelecionarArea && m_moveu) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.setBrush(QColor(0, 120, 255, 40));
        p.drawRect(QRectF(paraTela(m_inicioMm), paraTela(m_atualMm)).normalized());
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void TReportDesignCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int page = m_model.PaginaAtual();
    const QPointF px = e->position();
    const QPointF mm = paraMm(px);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Start and current point are set together, so the rubber band begins empty.
    m_inicioMm = m_atualMm = mm;
    m_moveu = false;
    m_modo = mdNenhum;
    m_originais.clear();

    // Handles are tried before objects because they stick out of their box and may lie over a
    // neighbour. With shift held the click means adding or removing, so handles are ignored.
    if (!shift)
        for (const TReportDesignerModel::TObjetoRef &ref : m_model.ObjetosSelecionados()) {
            const int a = alcaEm(ref, px);
            if (a >= 0) {
                m_modo = mdRedimensionar;
                m_alvo = ref;
                m_alca = a;
                // The rectangle as it was at the press. Each move computes from it, so rounding to
                // the grid does not build up during the drag.
                m_originais = {m_model.objeto(page, ref)->rect};
                m_model.IniciarEdicao();
                return;
            }
        }
    // The tolerance of 4 px is converted to millimetres, about 1.06 at zoom 1, so thin lines are
    // equally easy to hit at every zoom.
    const TReportDesignerModel::TObjetoRef ref = m_model.ObjetoEm(page, mm, 4.0 / pxPorMm());
    if (ref.valido()) {
        if (shift) {
            m_model.AlternarObjeto(page, ref);
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so several
        // objects can be dragged together.
        if (!m_model.Selecionado(ref))
            m_model.SelecionarObjetos(page, {ref});
        m_modo = mdMover;
        // Stored in the order of the selection; the move code pairs rectangles and objects by
        // index.
        for (const TReportDesignerModel::TObjetoRef &r : m_model.ObjetosSelecionados())
            m_originais << m_model.objeto(page, r)->rect;
        m_model.IniciarEdicao();
        return;
    }
    const TReportPage *pg = m_model.pagina(page);
    for (int b = 0; pg && b < pg->bands.size(); ++b) {
        const QRectF corpo = m_model.RetanguloBanda(page, b);
        // The lower edge reacts within 3 px above or below it. It is tested after the objects, so
        // an object lying on the edge is picked first.
        if (std::abs(mm.y() - corpo.bottom()) * pxPorMm() <= 3 && mm.x() >= corpo.left() && mm.x() <= corpo.right()) {
            m_modo = mdAlturaBanda;
            m_bandaAlvo = b;
            m_model.Selecionar(page, b);
            m_model.IniciarEdicao();
            return;
        }
    }
    if (!shift) {
        // Outside all bands this is -1, which selects the page itself. With shift held the
        // selection stays, so the rubber band can add to it.
        const int b = m_model.BandaEm(page, mm);
        m_model.Selecionar(page, b);
    }
    m_modo = mdSelecionarArea;
}

void TReportDesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const int page = m_model.PaginaAtual();
    const QPointF mm = paraMm(e->position());
    if (m_modo == mdNenhum) {
        // The cursor tells what a press would do.
        Qt::CursorShape forma = Qt::ArrowCursor;
        for (const TReportDesignerModel::TObjetoRef &ref : m_model.ObjetosSelecionados()) {
            const int a = alcaEm(ref, e->position());
            // The cursor follows the handle numbers of alcas(): 1 and 5 are the top and bottom
            // middles, 3 and 7 the sides, 0 and 4 one diagonal, 2 and 6 the other.
            if (a >= 0 && m_model.objeto(page, ref)->kind != okLine)
                forma = (a == 1 || a == 5)   ? Qt::SizeVerCursor
                        : (a == 3 || a == 7) ? Qt::SizeHorCursor
                        : (a == 0 || a == 4) ? Qt::SizeFDiagCursor
                                             : Qt::SizeBDiagCursor;
            else if (a >= 0)
                forma = Qt::CrossCursor;
        }
        if (forma == Qt::ArrowCursor && m_model.ObjetoEm(page, mm, 4.0 / pxPorMm()).valido())
            forma = Qt::SizeAllCursor;
        setCursor(forma);
        return;
    }
    m_atualMm = mm;
    // Stays true once the pointer has gone 2 px, even if it comes back. Only the rubber band
    // depends on it.
    m_moveu = m_moveu || (mm - m_inicioMm).manhattanLength() * pxPorMm() >= 2;
    const bool livre = e->modifiers() & Qt::AltModifier;
    const QList<TReportDesignerModel::TObjetoRef> sel = m_model.ObjetosSelecionados();
    switch (m_modo) {
    case mdMover: {
        // The selection may have changed since the press; without one stored rectangle for each
        // object, the pairing by index below would go wrong.
        if (m_originais.isEmpty() || m_originais.size() != sel.size())
            return;
        // The first object lands on the grid; the others keep their distance to it.
        const QRectF primeiro = m_originais.first().normalized();
        // The first object's new position is snapped, not the distance: from 12.3 mm, a drag of
        // 4.4 gives 16.7, which snaps to 17, so all objects move by 4.7.
        double dx = ajustar(primeiro.left() + mm.x() - m_inicioMm.x(), livre) - primeiro.left();
        double dy = ajustar(primeiro.top() + mm.y() - m_inicioMm.y(), livre) - primeiro.top();
        for (const QRectF &r : std::as_const(m_originais)) {
            // Limits the common shift so that no object passes the band's left or top edge. An
            // object at 3 mm allows no more than -3 for the whole group.
            dx = std::max(dx, -r.normalized().left());
            dy = std::max(dy, -r.normalized().top());
        }
        const QList<QRectF> originais = m_originais;
        m_model.EditarProvisorio([&](TReportLayout &l) {
            for (int i = 0; i < sel.size(); ++i)
                l.pages[page].bands[sel[i].band].objects[sel[i].object].rect = originais[i].translated(dx, dy);
        });
        break;
    }
    case mdRedimensionar: {
        if (!m_model.objeto(page, m_alvo))
            return;
        // Object rectangles are relative to their band's body, so the band's origin is subtracted
        // before snapping.
        const QPointF origem = m_model.RetanguloBanda(page, m_alvo.band).topLeft();
        const QPointF p(std::max(0.0, ajustar(mm.x() - origem.x(), livre)),
                        std::max(0.0, ajustar(mm.y() - origem.y(), livre)));
        QRectF r = m_originais.first();
        // Only the dragged end of a line moves, and it may cross the other one; a line has no
        // minimum size.
        if (m_model.objeto(page, m_alvo)->kind == okLine) {
            if (m_alca == 0)
                r.setTopLeft(p);
            else
                r.setBottomRight(p);
        } else {
            // A corner handle matches two of these tests and moves two edges, a middle handle just
            // one. The opposite edge stays: with the right edge at 30, the left can go no further
            // than 29.
            if (m_alca == 0 || m_alca == 6 || m_alca == 7)
                r.setLeft(std::min(p.x(), r.right() - DesignMinSizeMm));
            if (m_alca >= 2 && m_alca <= 4)
                r.setRight(std::max(p.x(), r.left() + DesignMinSizeMm));
            if (m_alca <= 2)
                r.setTop(std::min(p.y(), r.bottom() - DesignMinSizeMm));
            if (m_alca >= 4 && m_alca <= 6)
                r.setBottom(std::max(p.y(), r.top() + DesignMinSizeMm));
        }
        const TReportDesignerModel::TObjetoRef alvo = m_alvo;
        m_model.EditarProvisorio(
            [&](TReportLayout &l) { l.pages[page].bands[alvo.band].objects[alvo.object].rect = r; });
        break;
    }
    case mdAlturaBanda: {
        if (!m_model.banda(page, m_bandaAlvo))
            return;
        const double topo = m_model.RetanguloBanda(page, m_bandaAlvo).top();
        // The height is measured from the top of the body, so it is the height that snaps and not
        // the position on the page.
        const double altura = std::max(0.0, ajustar(mm.y() - topo, livre));
        const int b = m_bandaAlvo;
        m_model.EditarProvisorio([&](TReportLayout &l) { l.pages[page].bands[b].height = altura; });
        break;
    }
    case mdSelecionarArea: update(); break;
    case mdNenhum: break;
    }
}

void TReportDesignCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The mode is cleared first, so the canvas is already idle when the model sends its signals
    // from ConcluirEdicao().
    const TModo modo = m_modo;
    m_modo = mdNenhum;
    switch (modo) {
    case mdMover: m_model.ConcluirEdicao(QStringLiteral("Mover")); break;
    case mdRedimensionar: m_model.ConcluirEdicao(QStringLiteral("Redimensionar")); break;
    case mdAlturaBanda: m_model.ConcluirEdicao(QStringLiteral("Altura da banda")); break;
    case mdSelecionarArea:
        if (m_moveu) {
            const int page = m_model.PaginaAtual();
            QList<TReportDesignerModel::TObjetoRef> lista = m_model.ObjetosEm(page, QRectF(m_inicioMm, m_atualMm));
            // The earlier selection goes first, so its first object stays the main one;
            // SelecionarObjetos() drops duplicates.
            if (e->modifiers() & Qt::ShiftModifier)
                lista = m_model.ObjetosSelecionados() + lista;
            // An area that catches nothing leaves the selection as the press set it.
            if (!lista.isEmpty())
                m_model.SelecionarObjetos(page, lista);
        }
        update();
        break;
    case mdNenhum: break;
    }
}

void TReportDesignCanvas::keyPressEvent(QKeyEvent *e)
{
    // The layout does not change under a drag in progress.
    if (m_modo != mdNenhum) {
        e->ignore();
        return;
    }
    // One arrow press moves by a grid step, or by 0.1 mm when Alt is held or the grid is off.
    const double passo = m_grade > 0 && !(e->modifiers() & Qt::AltModifier) ? m_grade : 0.1;
    switch (e->key()) {
    case Qt::Key_Delete: m_model.ExcluirSelecao(); break;
    case Qt::Key_Left: m_model.MoverSelecao({-passo, 0}); break;
    case Qt::Key_Right: m_model.MoverSelecao({passo, 0}); break;
    case Qt::Key_Up: m_model.MoverSelecao({0, -passo}); break;
    case Qt::Key_Down: m_model.MoverSelecao({0, passo}); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void TReportDesignCanvas::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        QWidget::wheelEvent(e); // the scroll area scrolls
        return;
    }
    // A notch up multiplies the zoom and a notch down divides by the same factor, so one of each
    // returns to the start unless setZoom() hit a limit. A purely horizontal turn does nothing.
    if (e->angleDelta().y() != 0)
        setZoom(e->angleDelta().y() > 0 ? m_zoom * 1.25 : m_zoom / 1.25);
    e->accept();
}

// ---- drops ------------------------------------------------------------------------------------

void TReportDesignCanvas::dragEnterEvent(QDragEnterEvent *e)
{
    // Entering checks only for text; whether there is a band under the pointer is decided on each
    // move.
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void TReportDesignCanvas::dragMoveEvent(QDragMoveEvent *e)
{
    if (e->mimeData()->hasText() && m_model.BandaEm(m_model.PaginaAtual(), paraMm(e->position())) >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TReportDesignCanvas::dropEvent(QDropEvent *e)
{
    // InserirMemo() returns false when the point is over no band, and the drop is then not
    // accepted.
    if (m_model.InserirMemo(e->mimeData()->text(), m_model.PaginaAtual(), paraMm(e->position())))
        e->acceptProposedAction();
}

#include "moc_ReportDesignCanvas.cpp"
