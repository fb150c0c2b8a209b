#pragma once

// The page of the report designer: the paper with its margins, the bands stacked under their
// captions and the objects in them. A click selects (shift adds or takes out), a drag on empty
// paper selects by a rubber band, a drag on a selected object moves the selection, the handles
// of a selected object resize it, a drag on a band's lower edge sets its height; positions snap
// to the grid unless Alt is held. Delete removes the selection and the arrow keys move it;
// Ctrl and the wheel zoom. A text
// dropped on a band (a field or function from the designer's lists) becomes a memo there. All
// changes go through the model, so each drag is one undo step.

#include "ReportDesignerModel.h"

#include <QWidget>

class TReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TReportDesignCanvas(TReportDesignerModel &model, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double grade() const { return m_grade; } // mm; 0 turns snapping off
    void setGrade(double mm)
    {
        m_grade = mm;
        update();
    }

    // Screen pixels of a point of the design view in millimetres, and back.
    QPointF paraTela(QPointF mm) const;
    QPointF paraMm(QPointF px) const;
    double pxPorMm() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

private:
    enum TModo { mdNenhum, mdMover, mdRedimensionar, mdAlturaBanda, mdSelecionarArea };

    void atualizarTamanho();
    double ajustar(double mm, bool livre) const;
    // The handle under a point: 0..7 clockwise from the top-left for a box, 0 and 1 for the ends
    // of a line; -1 when none.
    int alcaEm(TReportDesignerModel::TObjetoRef ref, QPointF px) const;
    QList<QPointF> alcas(TReportDesignerModel::TObjetoRef ref) const;

    TReportDesignerModel &m_model;
    double m_zoom = 1.0;
    double m_grade = 1.0;
    TModo m_modo = mdNenhum;
    QPointF m_inicioMm;
    QPointF m_atualMm;
    TReportDesignerModel::TObjetoRef m_alvo;
    int m_alca = -1;
    int m_bandaAlvo = -1;
    QList<QRectF> m_originais;
    bool m_moveu = false;
};
