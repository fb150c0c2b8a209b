#pragma once

// The monthly music-rights report sent to ECAD: a fixed-width text file (Windows-1252, CR LF)
// with a header, per day an opening line, its song lines and a closing line, and a trailer;
// saved as "<station code, 9 digits><MMYYYY>.exp" and handed over zipped.
//
//   TECADExportacao ecad;
//   ecad.CodigoECAD = 123; ecad.RazaoSocial = ...; ecad.SetCNPJ(...); ecad.Email = ...;
//   QStringList linhas;
//   ecad.Gerar(dm, linhas);                            // EValidationError on missing data
//   const QString zip = ecad.Salvar(pasta, linhas);    // the .zip beside no .exp

#include "base/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TECADDataDM;
class TDataSet;

// One song line of the report.
class TECADMusica
{
public:
    QString CodigoMusicaNaRadio;
    qint64 CodigoECADDaObraMusical = 0;
    qint64 CodigoECADDoFonograma = 0;
    QString Nome;
    const QString &ReferenciaAutoral() const { return m_referenciaAutoral; }
    const QString &ReferenciaInterprete() const { return m_referenciaInterprete; }
    // Both references are normalised when set (see NormalizarReferencia).
    void SetReferenciaAutoral(const QString &texto) { m_referenciaAutoral = NormalizarReferencia(texto); }
    void SetReferenciaInterprete(const QString &texto) { m_referenciaInterprete = NormalizarReferencia(texto); }
    QString Gravadora;
    QString CodigoISWCDaObraMusical;
    QString CodigoISRCDoFonograma;
    QString TipoExecucao;
    TDateTime MomentoDaExecucao;
    int AnoGravacao = 0;

    // Trimmed, line breaks removed, ":" ";" "," made "/", then " /" and "/ " made "/": the
    // names of a reference are separated by "/" alone.
    static QString NormalizarReferencia(const QString &texto);

private:
    QString m_referenciaAutoral;
    QString m_referenciaInterprete;
};

class TECADExportacao
{
public:
    // Identifies this program to the collecting society in every header.
    static inline const QString CodigoSoftware = QStringLiteral("4F5242454E5441303031");

    int CodigoECAD = 0;
    QString RazaoSocial;
    QString Email;
    QString VersaoAplicacao;
    std::vector<TECADMusica> Programacao;

    const QString &CNPJ() const { return m_cnpj; }
    // Only the digits are kept.
    void SetCNPJ(const QString &cnpj);

    // Checks the station data, takes one song per row of the report's data set (in its order)
    // and writes the lines into `resultado` (emptied first). `hoje` is the header's date.
    void Gerar(TECADDataDM &dm, QStringList &resultado, const QDate &hoje = QDate::currentDate());
    // The same over the songs already in Programacao.
    void GerarLinhas(QStringList &resultado, const QDate &hoje = QDate::currentDate()) const;
    // Format("%.9d", code) + MMYYYY of the first song + ".exp".
    QString ObterNomeArquivo() const;
    // Writes the lines as folder/ObterNomeArquivo(), zips them into the same name with ".zip"
    // and removes the ".exp"; returns the archive's path. File errors raise.
    QString Salvar(const QString &pasta, const QStringList &linhas) const;

    // The songs of a data set with the report's fields (MUSICA_ID, DATA, HORARIO ...).
    static std::vector<TECADMusica> MusicasDoDataSet(TDataSet &ds);

private:
    void validarEmissora() const;
    QString m_cnpj;
};
