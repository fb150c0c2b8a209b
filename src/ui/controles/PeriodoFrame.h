#pragma once

// A start-date and end-date pair for the filter areas: the end never before the start, the
// period's length and text, and its validation with the messages the user sees.
//
//   periodo->Validar(false);
//   ds->AddCondition("DATA", qcBetween, {TVariant(TDateTime::fromDate(periodo->DataInicio())),
//                                         TVariant(TDateTime::fromDate(periodo->DataFim()))});

#include <QDate>
#include <QWidget>

class TEditData;

class TPeriodoFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TPeriodoFrame(QWidget *parent = nullptr);

    TEditData *EditInicio = nullptr;
    TEditData *EditFim = nullptr;

    QDate DataInicio() const;
    QDate DataFim() const;
    void SetDataInicio(const QDate &date);
    void SetDataFim(const QDate &date);
    bool InicioVazio() const;
    bool FimVazio() const;
    // Days of the period, both ends included; 0 when an end is empty.
    int Intervalo() const;
    // True when the period holds at least one whole calendar year: the end on or after the
    // start's date one year later (1 January to the next 1 January; 1 January to 31 December
    // is not, in a leap year neither).
    bool ExcedeUmAno() const;
    QString PeriodoPorExtenso() const;
    void Validar(bool permitirVazios) const;

signals:
    void dataInicioChanged();
    void dataFimChanged();

private:
    void inicioAlterado();
};
