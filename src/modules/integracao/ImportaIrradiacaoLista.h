#pragma once

// The log importers of the playout systems that leave their logs in one folder and want them
// moved into another once read (Playbox, Playlist Digital): every file matching the mask is
// read into records of its own; a file that failed sends the records read before the failing
// line, is reported in the import log with its name and line (once for each state of the file)
// and stays where it is, to be read again at the next run (the server stores a repeated record
// once). After the server stored every record the files read move into the "move to" folder
// under a free name ("x.log", else "x-2.log" ...). Both folders go through the workstation's
// path mapping.
//
//   class TMeuImportador : public TImportaIrradiacaoLista { void LerArquivo(...) override; };

#include "ImportaIrradiacao.h"

#include <optional>
#include <utility>
#include <vector>

class TImportaIrradiacaoLista : public TImportaIrradiacao
{
public:
    TImportaIrradiacaoLista(QString pastaImportar, QString pastaMover, QString mascara);

    const QStringList &ListaArquivos() const { return FListaArquivos; }
    const QStringList &ArquivosComProblemas() const { return FListaArquivosComProblemas; }

    using TRegistros = std::vector<std::pair<QString, TDateTime>>;

    // The file's name after the last "/" or "\"; its name without the extension.
    static QString NomeArquivo(const QString &caminho);
    static QString CodigoArquivo(const QString &caminho);
    // Digits of `t` from `inicio`, or -1 when one is not a digit.
    static int Numero(QStringView t, qsizetype inicio, qsizetype digitos);

protected:
    // Reads one log, appending to `registros` as it goes; raises EError (the file's name and
    // line in the message) when it cannot, the records read before staying.
    virtual void LerArquivo(const QString &caminho, TRegistros &registros) = 0;
    // False keeps a file read without problems where it is (the message is the importer's).
    virtual bool PodeMover(const QString &) { return true; }
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;
    // Mensagem of a file that failed, before its path.
    QString TituloErro = QStringLiteral("Erro ao importar arquivo ");

    QString FPastaImportar, FPastaMoverImportados;
    // The settings the two folders come from (named when one maps to nothing).
    QString ParametroImportar, ParametroMover;

private:
    QString m_mascara;
    QString m_moverLocal;
    QStringList FListaArquivos, FListaArquivosComProblemas;
};
