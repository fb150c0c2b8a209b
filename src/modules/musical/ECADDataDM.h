#pragma once

// The songs of the ECAD report for a period and an hour range: as aired (the playout system's
// broadcast log stored on the server, "dspECADAutomacao") or as scheduled ("dspECADProgramacao",
// whose times are predicted from the songs' durations and the breaks). Every row starts as a
// mechanical execution ("M"); the user may make it live ("V").
//
//   TECADDataDM dm;
//   dm.AbrirMusical(QDate(2026, 6, 1), QDate(2026, 6, 30), 0, 23);
//   const QString dias = dm.DiasSemProgramacao();   // "05, 17"

#include "core/CustomDM.h"

#include <QDate>

class TECADDataDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TECADDataDM(QObject *owner = nullptr);

    static inline const QString ProviderAutomacao = QStringLiteral("dspECADAutomacao");
    static inline const QString ProviderProgramacao = QStringLiteral("dspECADProgramacao");

    TQueryDataSet *cdsECAD = nullptr;

    // Aired songs; only the main channel's unless auxiliary channels are wanted.
    void AbrirAutomacao(const QDate &DataInicio, const QDate &DataFim, int HoraInicio, int HoraFim,
                        bool CarregarCanaisAuxiliares);
    // Scheduled songs with their predicted times (CalcularHorarioPrevisto).
    void AbrirMusical(const QDate &DataInicio, const QDate &DataFim, int HoraInicio, int HoraFim);

    // Over the rows as the schedule gives them (songs and breaks "B", in order): each song's
    // time becomes the end of the song counted from its hour's start or from the last break;
    // songs predicted to end after the next break's time, songs without time and the breaks
    // are removed.
    void CalcularHorarioPrevisto();
    // The days of the current row's month without rows, as "05, 17"; their count goes to
    // QtdeDiasSemProgramacao.
    QString DiasSemProgramacao();
    int QtdeDiasSemProgramacao() const { return m_qtdeDiasSemProgramacao; }
    // Some row has TEMPO 0.
    bool TempoInvalido();

    QString ProviderName() const { return m_providerName; }
    QDate DataInicio() const { return m_dataInicio; }
    QDate DataFim() const { return m_dataFim; }
    int HoraInicio() const { return m_horaInicio; }
    int HoraFim() const { return m_horaFim; }

private:
    void abrir(const QString &provider, const QString &condicao);
    void removerLinhas(const std::function<bool()> &remover);

    QDate m_dataInicio;
    QDate m_dataFim;
    int m_horaInicio = 0;
    int m_horaFim = 23;
    bool m_carregarCanaisAuxiliares = false;
    QString m_providerName;
    int m_qtdeDiasSemProgramacao = 0;
};
