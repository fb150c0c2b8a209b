#pragma once

// A date editor that can be empty: an empty editor shows nothing and gives an invalid QDate.
// `SetDataMinima` limits the dates it offers (the end of a period never before its start); a date
// typed below it is moved up only when the typing ends, never section by section on the way.
//
//   TEditData *inicio = new TEditData(this);
//   if (!inicio->Vazio()) ds->AddCondition("DATA", qcMajorOrEqual, TVariant(TDateTime::fromDate(inicio->Data())));

#include <QDateEdit>
#include <QString>

#include <functional>

class QCalendarWidget;
class QCoreApplication;

// Typing a date as staff do, shared by every date editor: a digit typed into an empty editor
// starts a date of today on its day section, and the day typed first is kept while the month
// and year are typed after it (29, then 02, then 2028 is the leap day; the editor alone would
// clamp it to 28 on the way). The separators may be typed too ("10/10/2026", "1/9/2026").
// `Digito` takes one key press: true when it handled it.
class TDigitacaoData
{
public:
    // `processar` hands the key to the editor's own handling.
    bool Digito(QDateTimeEdit &edit, QKeyEvent &event, bool vazio, const std::function<void()> &processar);
    // Watches the editor's clicks and focus, after which a date is typed anew.
    static void Vigiar(QDateTimeEdit &edit);
    // A plain date editor (a dialog's, a grid cell's) typed the same way, unless TEditData or a
    // data binding, which mark it `Propria`, type it themselves.
    static void Instalar(QDateTimeEdit &edit);
    static constexpr const char *Propria = "orbentaDigitacaoPropria";
    static constexpr const char *NovaDigitacao = "orbentaNovaDigitacao";
    static constexpr const char *Vigiado = "orbentaDigitacaoVigiada";
    void Esquecer()
    {
        m_dia = 0;
        m_avancou = false;
        m_estado.clear();
    }
    // Puts a calendar shown for an empty editor on this month (not on the empty stand-in's).
    static void CalendarioDeVazio(QCalendarWidget &calendario);

private:
    int m_dia = 0;
    // The last digit completed its section and the editor moved on by itself.
    bool m_avancou = false;
    // The editor's text, cursor and selection as the last key left them.
    QString m_estado;
};

// Every date editor of the program typed as staff do: each one gets `TDigitacaoData::Instalar`
// when it is first polished. The program's start-up calls it once.
void InstalarDigitacaoDeDatas(QCoreApplication &app);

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
    bool eventFilter(QObject *watched, QEvent *event) override;
    static QDate vazia();
    QDate m_minima;
    bool m_setting = false;
    TDigitacaoData m_digitacao;
};
