#pragma once

// "Gerar Horários": times at chosen minutes of a range of hours. The frame
// holds the editors and its generator (the break-list editor may use the frame
// alone); the dialog wraps the frame. The generated list grows with every read
// and is emptied only by LimparControles.
//
//   TFormGeradorHorarios d(this);
//   if (d.exec() == mrOk) for (int m : d.Horarios()) ...   // minutes of the
//   day

#include "TituloGrade.h"

#include "ui/forms/BaseDialog.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFrameGeradorHorarios : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameGeradorHorarios(QWidget *parent = nullptr);

    // Generates from the ticked minutes into the list and gives it; a free minute
    // outside 0 .. 59 raises "Valor inválido. Deve ser entre 0 e 59." on its
    // editor.
    const std::vector<int> &Horarios();
    // Empties the list, unticks every box and clears the free minute.
    void LimparControles();

    QComboBox *ComboHoraInicio = nullptr;
    QComboBox *ComboHoraFim = nullptr;
    // "hh:00", "hh:15", "hh:20", "hh:30", "hh:40", "hh:45", in that order.
    std::vector<QCheckBox *> ChecksMinutos;
    QCheckBox *CheckMinutoLivre = nullptr; // "hh:"
    QLineEdit *EditMinutoLivre = nullptr;

private:
    TGeradorHorarios FGerador;
};

class TFormGeradorHorarios : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormGeradorHorarios(QWidget *owner = nullptr);

    // The list generated on OK (minutes of the day, in the order made).
    const std::vector<int> &Horarios() const { return m_horarios; }

    TFrameGeradorHorarios *Frame = nullptr;

protected:
    void Confirmar() override;

private:
    std::vector<int> m_horarios;
};
