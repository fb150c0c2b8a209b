#pragma once

// Plain routines of the client: times typed as digits, zodiac signs, file names of
// announcements, weekday masks, the status caption of a material, year lists and the split of
// an audio file name into performer and title, the next position of a schedule, the caption of
// a commission and the cell rectangle of custom drawing.
//
//   QString titulo, interprete;
//   SepararTexto(QStringLiteral("/musicas/Elis Regina - Madalena.mp3"), titulo, interprete);

#include "base/DateTime.h"

class TDataSet;
class TField;

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>

// "hhmm" to a time of day (the text must have 4 characters); a part that is not a valid hour or
// minute raises EConvertError.
QTime HoraMinutoParaTime(const QString &texto);

// True for "hhmm", "hh:mm", "hhmmss" or "hh:mm:ss" with hour 0-23 and minutes and seconds 0-59
// (any character may stand between the parts).
bool HorarioValido(const QString &texto);

QString SignoDoZodiaco(const QDate &data);

// `prefixo` (the setting "PrefixoArquivoLocucao") + "ddmm.hh.ss": 14 December, hour 9, sequence 3
// give "1412.09.03".
QString NomeArquivoLocucao(int hora, int sequencia, const QDate &data, const QString &prefixo);

// Seven "_" with a "1" at the weekday: place 1 Sunday ... place 7 Saturday.
QString MascaraDiaSemana(const QDate &data);

// The caption of the state of a material: "Novo", "Inativo", "Rejeitado", "Vencido", "Gravar",
// "Antecipado" or "No Ar". Flags are the texts "1" and "0"; a date of 0 is no date.
QString StatusMaterialTexto(const QString &ativo, const QString &rejeitado, const QString &gravado, TDateTime dataFim,
                            TDateTime dataInicio, bool novo, const QString &aoVivo,
                            TDateTime hoje = TDateTime::today());

// Clears the list; with `comTodos` first "[ Todos ]"; then the years from `anoAtual` down to 1950.
void ListarAnos(QStringList &lista, bool comTodos, int anoAtual = QDate::currentDate().year());

// From a file name "performer - title.ext" (or "performer-title.ext"): the trimmed performer and
// title. Without a separator the performer is empty and the title is the whole name.
void SepararTexto(const QString &caminho, QString &titulo, QString &interprete);

// On a data set indexed by (HORA, POSICAO): moves to the record with that key (staying where it
// is when there is none) and steps to the record before it. At the start of the data set the
// result is hour 0, position 1; otherwise that record's HORA and its POSICAO + 1.
void ProximaPosicao(TDataSet &dataSet, int &hora, int &posicao);
// The insertion point just before the current record of such a data set: the record before
// it's HORA and POSICAO + 1, or hour 0, position 1 at the first record.
void CalcularPosicaoInsercao(TDataSet &dataSet, int &hora, int &posicao);

// "Paga" when the payment date is set; else "Gerar lançamento" without an entry, else
// "Lançamento em aberto".
QString StatusComissaoTexto(const TField &dataPagamento, const TField &lancamento);

// The cell rectangle of custom drawing with its left edge 4 pixels further left.
QRect AjustarRetanguloCelula(const QRect &retangulo);
