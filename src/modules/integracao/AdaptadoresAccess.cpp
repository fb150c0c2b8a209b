/*
 * Starts the adapters of this group of playout systems and gives them shared row and file
 * handling. A log import runs in two steps: LerArquivos adds the records and answers the files it
 * read, and MoverArquivos moves the files it is given. In both steps an EError costs one file, and
 * the loop goes on with the next.
 */
#include "AdaptadoresAccess.h"

#include "audioplay/AudioPlayExportacao.h"
#include "digiradio/DigiradioExportacao.h"
#include "digispot/DigiSpotExportacao.h"
#include "ecoplayer/EcoPlayerExportacao.h"
#include "infoaudio/InfoAudioExportacao.h"
#include "ra/RAExportacao.h"

#include "data/DataSet.h"

#include "playout/AccessEscritor.h"

void RegistrarAdaptadoresAccess()
{
    RegistrarRA();
    RegistrarInfoAudio();
    RegistrarAudioPlay();
    RegistrarDigiradio();
    RegistrarDigiSpot();
    RegistrarEcoPlayer();
}

void PreencherBiblioteca(TDataSet &ds, const QStringList &colunas, const QList<QVariantList> &linhas)
{
    ds.Close();
    ds.ClearFields();
    for (const QString &c : colunas)
        ds.AddField(c, TFieldType::ftString, 0);
    ds.CreateDataSet();
    ds.DisableControls();
    for (const QVariantList &linha : linhas) {
        ds.Append();
        // A short row leaves its last fields null and surplus values are ignored: with columns
        // NOME and ARQUIVO, a row of one value sets only NOME.
        for (int i = 0; i < colunas.size() && i < linha.size(); ++i)
            if (linha[i].isValid() && !linha[i].isNull())
                ds.FieldByName(colunas[i]).SetAsString(linha[i].toString());
        ds.Post();
    }
    ds.EnableControls();
    ds.First();
}

int ExcluirLinhasLidas(const QString &arquivo, const QString &tabela, const QList<QVariantList> &lidas)
{
    // Each match uses up one entry of this copy, so duplicates are counted: with A, A read and A,
    // A, A, B in the table, two A rows go while one A and B stay.
    QList<QVariantList> pendentes = lidas;
    return TAccessEscritor::ExcluirLinhas(arquivo, tabela, [&pendentes](const QVariantList &linha) {
        const qsizetype i = pendentes.indexOf(linha);
        if (i < 0)
            return false;
        pendentes.removeAt(i);
        return true;
    });
}

QStringList TImportaIrradiacaoLogs::LerArquivos(const QStringList &arquivos)
{
    QStringList lidos;
    for (const QString &caminho : arquivos) {
        Rastrear(QStringLiteral("Importando arquivo ") + caminho);
        // Records are gathered per file and added only after the whole file was read, so one that
        // fails halfway contributes nothing.
        std::vector<std::pair<QString, TDateTime>> registros;
        try {
            LerArquivo(caminho, registros);
        } catch (const EError &e) {
            AvisarArquivo(caminho,
                          QStringLiteral("Erro ao importar arquivo: ") + caminho + QStringLiteral(": ") + e.message());
            continue;
        }
        for (const auto &[codigo, momento] : registros)
            AdicionarRegistro(codigo, momento);
        lidos << caminho;
    }
    return lidos;
}

void TImportaIrradiacaoLogs::MoverArquivos(const QStringList &arquivos,
                                           const std::function<QString(const QString &)> &pastaDestino)
{
    for (const QString &caminho : arquivos) {
        try {
            MoverPara(caminho, pastaDestino(caminho));
        } catch (const EError &e) {
            Avisar(QStringLiteral("Erro ao mover arquivo: ") + caminho + QStringLiteral(": ") + e.message());
        }
    }
}
