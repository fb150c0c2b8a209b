#pragma once

// The one-row strip of the commercial and music main windows with the export state of today and
// the next six days, coloured by urgency. A schedule change the server announces for one of
// those days marks the strip stale; a timer (5 s, running while the server is reachable)
// refreshes it then. A double click on a day opens the playout adapter's export of that day.
//
//   auto *frame = new TFrameLogExportacaoPendenteFrame(this);
//   frame->Atualizar();          // also after every company switch

#include "remote/LibROEvents.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QTableWidget;
class QTimer;
class TDmLogExportacaoPendente;

class TFrameLogExportacaoPendenteFrame : public QWidget, public IEvents
{
    Q_OBJECT

public:
    explicit TFrameLogExportacaoPendenteFrame(QWidget *owner = nullptr);
    ~TFrameLogExportacaoPendenteFrame() override;

    // Clears the stale mark, reopens the data and rebuilds the row.
    void Atualizar();
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override;

    bool PrecisaAtualizar() const { return m_precisaAtualizar; }
    // The calendar and the current company; tests pin them.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };
    std::function<QString()> EmpresaAtual;

    TDmLogExportacaoPendente *DataModule() const { return m_dm; }
    QTableWidget *Grid = nullptr;
    QTimer *TimerAtualizar = nullptr;

protected:
    // A skin chosen after the row was built paints it again in its colours.
    void changeEvent(QEvent *event) override;

private:
    void reconstruirLinha();
    void aoAtivar(QObject *);
    void aoDesativar(QObject *);
    void aoProgramacaoAlterada(QObject *);
    void exportarDia(int coluna);

    TDmLogExportacaoPendente *m_dm = nullptr;
    bool m_precisaAtualizar = false;
    bool m_registrado = false;
};
