#pragma once

// A start and end time of day for the filter areas (start 00:00:00, end 23:59:59 by default);
// either may be left empty, and Validar refuses an end before the start.
//
//   horario->SetHoraInicio(QTime(8, 0));
//   horario->Validar();     // "Intervalo de horário inválido!"

#include <QTime>
#include <QWidget>

class QCheckBox;
class QTimeEdit;

class THorarioFrame : public QWidget
{
    Q_OBJECT

public:
    explicit THorarioFrame(QWidget *parent = nullptr);

    QTimeEdit *EditInicio = nullptr;
    QTimeEdit *EditFim = nullptr;

    QTime HoraInicio() const;
    QTime HoraFim() const;
    void SetHoraInicio(const QTime &hora);
    void SetHoraFim(const QTime &hora);
    // An edit holds no value once the user cleared it (SetInicioVazio / SetFimVazio).
    bool InicioVazio() const { return m_inicioVazio; }
    bool FimVazio() const { return m_fimVazio; }
    void SetInicioVazio(bool vazio);
    void SetFimVazio(bool vazio);
    void Validar() const;

private:
    bool m_inicioVazio = false;
    bool m_fimVazio = false;
};
