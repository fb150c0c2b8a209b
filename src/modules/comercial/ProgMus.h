#pragma once

// The music half of a day for export: plain objects the playout exporters walk instead of data
// sets. TProgMus holds the day's entries (TItemMus) in hour and position order; each entry holds
// one object of the exported kinds: a song, a music break, a program item, a comment, a clock
// synchronisation, an announcement or a specific command. TProgMusDAO fills a TProgMus from the
// day's schedule rows on the server (the music schedule's provider "dspMusical").
//
//   TProgMus musical(QDate(2026, 12, 17));
//   TProgMusDAO().Carregar(musical);
//   for (const auto &item : musical.Items) if (auto *m = dynamic_cast<TMusica *>(item->Item)) ...

#include "core/CustomBreak.h"
#include "core/ObserverClass.h"
#include "core/Tempo.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDataSet;

// A song ("M").
class TMusica : public TObservavel
{
public:
    QString FInterprete;
    QString FArquivo;
    QString FNome;
    std::int64_t FTempo = 0;
    QString FEstilo;
    QString FAutor;
    QString FID;
    QString FCaminho;
    std::int64_t FIntroducao = 0;
    bool FPedidoMusical = false;
};

// A break of the music schedule ("B"); its time is frames from midnight.
class TBreakMus : public TCustomBreak
{
public:
    using TCustomBreak::TCustomBreak;
};

// A program item ("I") with the audio file chosen for it.
class TItemPrograma : public TObservavel
{
public:
    QString Programa;
    QString Descricao;
    std::int64_t Tempo = 0;
    QString Arquivo;
    QString Caminho;
};

class TComentario : public TObservavel
{
public:
    QString Descricao;
};

class TSincronismo : public TObservavel
{
public:
    TTempo Horario;
};
class TSincronismoAproximado : public TSincronismo
{};
class TSincronismoExato : public TSincronismo
{};

// An announcement ("L"): its file name comes from the hour and its number in the hour.
class TLocucao : public TObservavel
{
public:
    QString Arquivo;
    QString Descricao;
};

class TComandoEspecifico : public TObservavel
{
public:
    TTempo Horario;
    QString Comando;
};

// One entry of the day. It frees its object when it owns it; an entry that points to an object
// another list owns (a commercial break) has FOwnItem false.
class TItemMus
{
public:
    TItemMus() = default;
    TItemMus(int hora, int posicao, TObservavel *item, bool ownItem = true);
    ~TItemMus();
    TItemMus(const TItemMus &) = delete;
    TItemMus &operator=(const TItemMus &) = delete;

    bool FOwnItem = true;
    int Hora = 0;
    int Posicao = 0;
    TObservavel *Item = nullptr;

    // Frees the object when owned and points to another one, not owned.
    void SubstituirItem(TObservavel *item);
};

class TProgMus
{
public:
    TProgMus() = default;
    explicit TProgMus(const QDate &data) : m_data(data) {}

    const QDate &Data() const { return m_data; }
    void SetData(const QDate &data) { m_data = data; }

    std::vector<std::unique_ptr<TItemMus>> Items;

    void LogarItensProgramasSemArquivo(QStringList &log) const;
    void LogarMusicasSemArquivo(QStringList &log) const;

private:
    QDate m_data;
};

class TProgMusDAO
{
public:
    // Raises "Programação sem data!" for an undated day; fills the day of the session's company.
    void Carregar(TProgMus &prog);
    // Builds the entries from rows in hour and position order (the columns of "dspMusical");
    // the announcement prefix names the announcement files.
    void Montar(TProgMus &prog, TDataSet &linhas, const QString &prefixoLocucao);

private:
    int m_horaLocucao = 0;
    int m_locucoesHora = 0;
};

// One audio file of a program item, as the item-files register holds it.
struct TArquivoItemPrograma
{
    QString Id;
    QString Arquivo;
    QString Caminho;
    std::int64_t Tempo = 0;
    int Ritmo = 0;
};

// A program-item row of the day as the file choice sees and changes it.
struct TLinhaItemPrograma
{
    QString ItemID;
    QString ArquivoID;
    QString Automatico;
    const TArquivoItemPrograma *Escolhido = nullptr; // set when the choice changed the row
};

// Chooses the audio file of every program item of the day by rotation: for each item, its
// files in a shuffled deck, never the same file twice in a row unless it is the only one; a
// file chosen by hand or earlier stays. Trocar changes one row's file by hand, walking the
// item's files in order. The editor keeps one object for its life, so the deck carries over.
class TProgMusItensDeProgramas
{
public:
    using TArquivos = std::vector<TArquivoItemPrograma>;
    // An index below n; empty: the system's random source.
    std::function<int(int n)> Sorteio;

    // `linhas` in the day's order; `arquivos` by item id. A changed row's `Escolhido` points into
    // `arquivos`, which must outlive the rows' use of it.
    void Preencher(const std::vector<TLinhaItemPrograma *> &linhas, const std::map<QString, TArquivos> &arquivos);
    void Trocar(TLinhaItemPrograma &linha, const TArquivos &arquivos);
    // The files of an open item-files data set (ARQUIVOS_ID, CODIGOITEM, ARQUIVO, CAMINHO,
    // TEMPO, RITMO) by item id, from its current row to its end.
    static std::map<QString, TArquivos> ArquivosPorItem(TDataSet &arquivos);

private:
    void escolher(TLinhaItemPrograma &linha, const TArquivos &arquivos, bool forcado);

    QStringList m_sorteados;
    QString m_ultimoArquivo;
    QString m_ultimoItem;
};
