#pragma once

// The string grids of the commercial schedule editors: one object per row (a break or an
// insertion, kept in the row's first cell), a drag of the current row that starts once the
// mouse moved 2 pixels, and drops from the insertions grid handed to the editor by row.
// Painting rules come in as a function per cell, so the grid knows nothing of the schedule.

#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

class TGradeProgCom : public QTableWidget
{
public:
    explicit TGradeProgCom(QWidget *parent = nullptr);

    // The object of a row (null for an empty row).
    void *Objeto(int linha) const;
    void SetObjeto(int linha, void *objeto);
    void SetTexto(int linha, int coluna, const QString &texto);

    // The grid whose current row is dragged onto this one; the drop of a row holding an object.
    TGradeProgCom *OrigemArraste = nullptr;
    std::function<bool()> PodeArrastar;
    std::function<void(int linha)> OnSoltar;

    struct TEstilo
    {
        bool negrito = false, italico = false, riscado = false;
        QColor texto, fundo;
        bool direita = false;
    };
    std::function<TEstilo(int linha, int coluna, bool selecionada)> Estilo;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool aceita(const QPoint &pos, QObject *fonte) const;
    QPoint m_inicio;
    bool m_pressionado = false;
};

// Paints a TGradeProgCom's cells from its Estilo function (text 2 pixels in, or right-aligned
// 8 pixels before the right edge).
class TDelegateProgCom : public QStyledItemDelegate
{
public:
    explicit TDelegateProgCom(TGradeProgCom *grade);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TGradeProgCom *m_grade;
};
