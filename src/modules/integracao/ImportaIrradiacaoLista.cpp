/*
 * Lists the files of a folder that match a mask, turns each into records through the subclass's
 * LerArquivo and passes them to AdicionarRegistro, then moves the ones read without error to a
 * second folder. CarregarRegistros fills the file list, the problem list and the resolved
 * destination; MoverArquivosProcessados relies on all three, so it has to run afterwards. The
 * static helpers split paths and parse fixed-width digits.
 */
#include "ImportaIrradiacaoLista.h"

#include "core/Logging.h"
#include "core/OrbentaLibArquivos.h"
#include "playout/MapeamentoCaminhos.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>

TImportaIrradiacaoLista::TImportaIrradiacaoLista(QString pastaImportar, QString pastaMover, QString mascara)
    : FPastaImportar(std::move(pastaImportar)), FPastaMoverImportados(std::move(pastaMover)),
      m_mascara(std::move(mascara))
{}

QString TImportaIrradiacaoLista::NomeArquivo(const QString &caminho)
{
    // Without a separator both searches give -1, so mid(0) returns the whole text; with both
    // kinds, as in "C:\logs/a.log", the later one wins and gives "a.log".
    const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.mid(barra + 1);
}

QString TImportaIrradiacaoLista::CodigoArquivo(const QString &caminho)
{
    const QString nome = NomeArquivo(caminho);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto < 0 ? nome : nome.left(ponto);
}

int TImportaIrradiacaoLista::Numero(QStringView t, qsizetype inicio, qsizetype digitos)
{
    // Checked before indexing: in "20240315", start 4 with 2 digits gives 3, while start 7 with 2
    // digits needs 9 characters and gives -1.
    if (inicio < 0 || inicio + digitos > t.size())
        return -1;
    int v = 0;
    for (qsizetype i = inicio; i < inicio + digitos; ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return -1;
        v = v * 10 + (t[i].unicode() - u'0');
    }
    return v;
}

void TImportaIrradiacaoLista::CarregarRegistros()
{
    FListaArquivos.clear();
    FListaArquivosComProblemas.clear();
    if (FPastaImportar.trimmed().isEmpty())
        return;
    const QDir dir(TMapeamentoCaminhos::CaminhoDoParametro(FPastaImportar, ParametroImportar));
    m_moverLocal = TMapeamentoCaminhos::CaminhoDoParametro(FPastaMoverImportados, ParametroMover);
    for (const QFileInfo &info : dir.entryInfoList({m_mascara}, QDir::Files, QDir::Name))
        FListaArquivos << info.absoluteFilePath();
    AvisarIgnorados(dir, {m_mascara});
    for (const QString &caminho : std::as_const(FListaArquivos)) {
        Rastrear(QStringLiteral("Importando arquivo ") + caminho);
        // Declared outside the try, so what LerArquivo appended before raising is still there for
        // the loop below.
        TRegistros registros;
        try {
            LerArquivo(caminho, registros);
        } catch (const EError &e) {
            // The records before the failure go; the file stays and is read again next time.
            FListaArquivosComProblemas << caminho;
            AvisarArquivo(caminho, TituloErro + caminho + QStringLiteral(": ") + e.message());
            TLog::Instance().LogError(TituloErro + caminho + QStringLiteral(": ") + e.message());
        }
        for (const auto &[arquivo, quando] : registros)
            AdicionarRegistro(arquivo, quando);
    }
}

void TImportaIrradiacaoLista::MoverArquivosProcessados()
{
    for (const QString &caminho : std::as_const(FListaArquivos)) {
        // The problem list is tested first, so PodeMover is asked only about files read without
        // error.
        if (FListaArquivosComProblemas.contains(caminho) || !PodeMover(caminho))
            continue;
        try {
            MoverArquivo(caminho, m_moverLocal, TPoliticaArquivoExistente::paeRenomear);
        } catch (const EError &e) {
            Avisar(QStringLiteral("Erro ao mover arquivo ") + caminho + QStringLiteral(": ") + e.message());
        }
    }
}
