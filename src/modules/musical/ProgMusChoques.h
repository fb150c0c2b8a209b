#pragma once

// The music conflict rules: a candidate song for a slot of the day is checked against the songs
// of the day, the day before and the day after (same song, same performer or one of his
// group, two female vocals in a row), against the hours it may air and its own minimum
// interval. The performer groups are read into a map once per engine; the songs' nearest
// executions outside the day come in a hash map; each check walks only its interval window.
//
//   TDmProgMusChoques choques(config, grupos);
//   choques.CarregarIntervaloParaTodasMusicas(execucoes);
//   if (choques.Chocando(hoje, indiceDoEspaco, ontem, amanha, musica, true))
//       log(choques.ChoquesAsString());

#include "ProgMusDia.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum TTipoChoque { tcInterprete = 0, tcMusica = 1, tcFeminino = 2, tcIntervalo = 3, tcHorasExec = 4 };
enum TTipoIntervaloChoqueMusical { tcmHoras = 0, tcmMusicas = 1 };

struct TChoque
{
    TDateTime Data;
    int Hora = 0;
    TTipoChoque Tipo = tcMusica;
    QString MusicaInterprete, MusicaNome;
};

// The candidate's fields the rules read.
struct TProgMusCandidata
{
    QString codigo, interprete, nome, sexo;
    int intervalo = 0; // own minimum interval in hours, 0 none
    QStringList horasExec; // the seven weekdays' "X" hours, Sunday first; empty: any hour
};

struct TProgMusConfigChoques
{
    int inicioLista = 7, fimLista = 18; // "InicioLista", "FimLista"
    int intervaloInterpreteLista = 2,
        intervaloMusicaLista = 4; // "MUSICAL_INT_INTERP_LISTA", "MUSICAL_INT_MUSICA_LISTA"
    int intervaloInterprete = 2, intervaloMusica = 4; // "MUSICAL_INT_INTERPRETE", "MUSICAL_INT_MUSICA"
    int mesmaHoraDiaAnterior = 1; // "CHOQUEHORADIAANT": 0 none, 1 song, 2 performer
    bool choqueVocalFeminino = false; // "EVITAR_CHOQUE_FEMININO"
    TTipoIntervaloChoqueMusical tipoIntervalo = tcmHoras; // "TIPO_CHOQUE_MUSICAL"
    bool utilizarIntervaloLista = false;
};

// A day and its date, as the engine reads it.
struct TProgMusDiaRef
{
    const TProgMusDia *linhas = nullptr;
    QDate data;
};

struct TProgMusExecucoes
{
    std::optional<TDateTime> anterior, posterior;
};

class TDmProgMusChoques
{
public:
    // `grupos`: each performer group's members. `perfisIgnorar`: profiles whose songs do not
    // count for performer conflicts (IGNORARCHOQUE "1").
    TDmProgMusChoques(const TProgMusConfigChoques &config, const std::vector<QStringList> &grupos,
                      QSet<QString> perfisIgnorar = {});

    TProgMusConfigChoques &Config() { return m_config; }
    void CarregarIntervaloParaTodasMusicas(QHash<QString, TProgMusExecucoes> execucoes);
    // Checks `musica` for the slot at `indice` of `hoje`; fills Choques; true when any.
    bool Chocando(const TProgMusDiaRef &hoje, int indice, const TProgMusDiaRef &ontem, const TProgMusDiaRef &amanha,
                  const TProgMusCandidata &musica, bool pararNoPrimeiroChoque);
    const std::vector<TChoque> &Choques() const { return m_choques; }
    QString ChoquesAsString() const;
    // The performer and the members of his group, trimmed and upper case.
    QStringList Expandir(const QString &interprete) const;

private:
    struct TContexto;
    // The songs at the same hour of the day before or after (mesmaHoraDiaAnterior 1 or 2).
    void regraMesmaHora(const TProgMusDia &dia, const QDate &data, TContexto &c);
    void regraOntem(TContexto &c);
    void regraHoje(TContexto &c);
    void regraAmanha(TContexto &c);
    void regraMusicas(TContexto &c);
    void regraHorasExec(TContexto &c);
    void regraIntervalo(TContexto &c);
    bool mesmaMusica(const TProgMusLinha &l, const TContexto &c) const;
    bool mesmoInterprete(const TProgMusLinha &l, const TContexto &c) const;
    void testarMusica(const TProgMusLinha &l, const QDate &data, TContexto &c);
    void testarInterprete(const TProgMusLinha &l, const QDate &data, TContexto &c);
    void adicionar(TTipoChoque tipo, const QDate &data, int hora, const QString &interprete, const QString &nome);
    const QStringList &expandido(const QString &texto) const;

    TProgMusConfigChoques m_config;
    QHash<QString, int> m_grupoDe; // upper-case performer -> group index
    std::vector<QStringList> m_membros; // upper case
    QSet<QString> m_perfisIgnorar;
    QHash<QString, TProgMusExecucoes> m_execucoes;
    mutable QHash<QString, QStringList> m_cacheInterpretes; // a row's performer text, expanded
    std::vector<TChoque> m_choques;
};

QString ProgMusTextoTipoChoque(TTipoChoque tipo);
