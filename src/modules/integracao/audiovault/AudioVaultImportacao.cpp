/*
 * Picks the dated Access history files of earlier days, turns their rows into broadcast records
 * for the base class, and later moves the files out of the source folders. CarregarRegistros keeps
 * two lists: the files chosen for the run and, out of those, the ones that were read without an
 * error. MoverArquivosProcessados works from the second list alone, so it has to run after
 * CarregarRegistros on the same object. An EError from one file becomes a warning, and the loop
 * goes on to the next file.
 */
#include "AudioVaultImportacao.h"

#include "../RadioExp.h"

#include "playout/AccessBanco.h"
#include "playout/MapeamentoCaminhos.h"

#include "remote/NevraLibrary.h"

#include "core/OrbentaLibArquivos.h"

#include "base/Exceptions.h"

#include <QDir>

TImportaIrradiacaoAudioVault::TImportaIrradiacaoAudioVault()
    : TImportaIrradiacaoAudioVault(TRadioExp::Parametro(QStringLiteral("AVPASTALERLOG"), QString()).toString(),
                                   TRadioExp::Parametro(QStringLiteral("AVPASTAMOVERLOG"), QString()).toString(),
                                   TRadioExp::Parametro(QStringLiteral("AV_ConverterUTCParaGMT"), false).toBool(),
                                   TRadioExp::Parametro(QStringLiteral("AV_ImportarItensParciais"), false).toBool())
{}

TImportaIrradiacaoAudioVault::TImportaIrradiacaoAudioVault(QString pastaImportar, QString pastaMover, bool utc,
                                                           bool parciais)
    : FPastaImportar(std::move(pastaImportar)), FPastaMover(std::move(pastaMover))
{
    FCarregador.ConverterUTCParaGMT = utc;
    FCarregador.ImportarItensTocadosParcialmente = parciais;
}

// Called before any file is read: without a usable target the imported files would stay in the
// source folder and be chosen again on the next run. A missing folder is created, parents
// included, and each way of failing gives its own warning.
bool TImportaIrradiacaoAudioVault::PastaMoverUsavel()
{
    if (FPastaMover.trimmed().isEmpty()) {
        Avisar(QStringLiteral("Pasta para mover arquivos não definida: %1").arg(FPastaMover));
        return false;
    }
    const QString pasta = TMapeamentoCaminhos::CaminhoDoParametro(FPastaMover, QStringLiteral("AVPASTAMOVERLOG"));
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta)) {
        Avisar(QStringLiteral("Pasta para mover arquivos não existe e não foi possível criar: %1").arg(FPastaMover));
        return false;
    }
    if (!PastaPermiteGravacao(pasta)) {
        Avisar(QStringLiteral("Usuário não tem permissão de escrita na pasta %1").arg(FPastaMover));
        return false;
    }
    return true;
}

void TImportaIrradiacaoAudioVault::CarregarRegistros()
{
    // Both lists start empty on each run, so files of an earlier call are neither read nor moved
    // again.
    FArquivosImportar.clear();
    FArquivosMover.clear();
    const QDate hoje = Hoje();
    // The setting may name several folders separated by commas; empty pieces are dropped.
    for (const QString &item : FPastaImportar.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QDir pasta(TMapeamentoCaminhos::CaminhoDoParametro(item, QStringLiteral("AVPASTALERLOG")));
        const QStringList nomes = pasta.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
        for (const QString &nome : nomes) {
            QDate dia;
            switch (TAudioVaultUtils::DataDoNomeHistorico(nome, dia)) {
            case TAudioVaultUtils::TNomeHistorico::Valido:
                // A day's history is complete only when the day is over, so the comparison is
                // strict: with today at 10 March, the file of 9 March is taken and the one of 10
                // March is left.
                if (dia < hoje)
                    FArquivosImportar << pasta.filePath(nome);
                break;
            case TAudioVaultUtils::TNomeHistorico::Invalido:
                Rastrear(QStringLiteral("Convertendo nome arquivo para data: ") + nome);
                break;
            case TAudioVaultUtils::TNomeHistorico::SemData: break;
            }
        }
    }
    // The order matters: with nothing to import, the target folder is neither checked nor created,
    // and no warning about it appears.
    if (FArquivosImportar.isEmpty() || !PastaMoverUsavel())
        return;
    Rastrear(QStringLiteral("Lista de arquivos para importar"));
    for (const QString &caminho : FArquivosImportar)
        Rastrear(caminho);
    QList<TRegistroIrradiacao> registros;
    for (const QString &caminho : FArquivosImportar) {
        try {
            // Read whole and closed before anything goes to the server.
            const TTabelaAccess tabela = TAccessBanco::LerTabela(caminho, QStringLiteral("History"));
            const int linhas = FCarregador.Carregar(tabela, registros);
            Rastrear(QStringLiteral("Arquivo processado: %1 - registros: %2").arg(caminho).arg(linhas));
            // Reached only when both reading and loading succeeded, so a file that threw an EError
            // is not moved and can be tried again on the next run.
            FArquivosMover << caminho;
        } catch (const EError &e) {
            AvisarArquivo(caminho,
                          QStringLiteral("Erro ao importar arquivo: ") + caminho + QStringLiteral(" - ") + e.message());
        }
    }
    // The records are handed over only after the loop has gone through the whole list of files.
    for (const TRegistroIrradiacao &r : registros)
        AdicionarRegistro(r.Arquivo, r.DataHora);
}

void TImportaIrradiacaoAudioVault::MoverArquivosProcessados()
{
    if (FArquivosMover.isEmpty())
        return;
    Rastrear(QStringLiteral("Lista de arquivos mover para ") + FPastaMover);
    const QString destino = TMapeamentoCaminhos::CaminhoLocal(FPastaMover.trimmed());
    // Each move has its own try block, so one file that cannot be moved does not hold back the
    // others.
    for (const QString &caminho : FArquivosMover) {
        try {
            MoverArquivo(caminho, destino, TPoliticaArquivoExistente::paeRenomear);
        } catch (const EError &e) {
            Avisar(QStringLiteral("Erro ao mover arquivo: ") + caminho + QStringLiteral(" - ") + e.message());
        }
    }
}
