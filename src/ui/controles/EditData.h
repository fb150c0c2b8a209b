#pragma once

// A date editor that can be empty: an empty editor shows nothing and gives an invalid QDate.
// `SetDataMinima` limits the dates it offers (the end of a period never before its start).
//
//   TEditData *inicio = new TEditData(this);
//   if (!inicio->Vazio()) ds->AddCondition("DATA", qcMajorOrEqual, TVariant(TDateTime::fromDate(inicio->Data())));

#include <QDateEdit>

class TEditData : public QDateEdit
{
    Q_OBJECT

public:
    explicit TEditData(QWidget *parent = nullptr);

    QDate Data() const;
    void SetData(const QDate &date);
    bool Vazio() const { return !Data().isValid(); }
    void Limpar() { SetData(QDate()); }
    QDate DataMinima() const { return m_minima; }
    void SetDataMinima(const QDate &date);

signals:
    void dataAlterada(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QDate vazia();
    QDate m_minima;
    bool m_setting = false;
};
