#pragma once

// The day every playout exporter writes: the commercial schedule, the music schedule and one
// merged list in airing order, in which each music break that has a commercial break at the
// same time points to that commercial break. Every object has one owner: the commercial
// schedule owns its breaks, the music schedule its entries; the merged list owns only the
// entries it made itself (a day without music, one entry per commercial break).
//
//   TProgramacao prog;
//   prog.SetData(QDate(2026, 12, 17));
//   TProgramacaoDAO().Carregar(prog);
//   for (TItemMus *item : prog.Items()) ...

#include "ProgCom.h"
#include "ProgMus.h"

#include <QDate>
#include <QStringList>

#include <memory>
#include <vector>

class TProgramacao
{
public:
    explicit TProgramacao(TProgComAmbiente ambiente = {});
    ~TProgramacao();
    TProgramacao(const TProgramacao &) = delete;
    TProgramacao &operator=(const TProgramacao &) = delete;

    const QDate &Data() const { return m_data; }
    // Sets the day on both schedules (the commercial one is cleared).
    void SetData(const QDate &data);
    const std::vector<TItemMus *> &Items() const { return m_items; }
    bool OwnsItems() const { return !m_proprios.empty(); }
    TProgCom &Comercial() { return *m_comercial; }
    const TProgCom &Comercial() const { return *m_comercial; }
    TProgMus &Musical() { return m_musical; }
    const TProgMus &Musical() const { return m_musical; }

    // Rebuilds the merged list from both schedules.
    void Mesclar();

    void LogarValidacaoComercial(QStringList &log) const;
    void LogarValidacaoMusical(QStringList &log) const;
    void LogarBreaksMusicalComercial(QStringList &log) const;
    // Placeholder vignettes (no vignette was valid for the break): they are not exported.
    void LogarVinhetasInvalidas(QStringList &log) const;
    // With no music entries and `bloquearSemMusical` (the setting "ExportacaoSemMusical"),
    // raises the missing-music-schedule EValidationError.
    void VerificarExistenciaProgramacaoMusical(bool bloquearSemMusical) const;

private:
    QDate m_data;
    std::unique_ptr<TProgCom> m_comercial;
    TProgMus m_musical;
    std::vector<TItemMus *> m_items;
    std::vector<std::unique_ptr<TItemMus>> m_proprios;
};

class TProgramacaoDAO
{
public:
    // Loads the day set on `prog`: the commercial schedule through its store, the music
    // schedule from the server, then the merge.
    void Carregar(TProgramacao &prog);
};
