/*
 * Provides the settings page and the song import that reads an Access database. Loading reads both
 * tables from the configured file and joins them into Biblioteca, the data set the import form
 * works on. For a chosen song, the current row of Biblioteca is then copied into the fields of the
 * song record.
 */
#include "RAOnAirConfig.h"

#include "../AdaptadoresAccess.h"
#include "../RadioExp.h"

#include "playout/AccessBanco.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/CustomDM.h"

#include <QFormLayout>
#include <QHash>

TFrameConfigRAOnAir::TFrameConfigRAOnAir(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigRAOnAir"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Pasta(programacao, QStringLiteral("Caminhos:"), QStringLiteral("CAMINHO_EXPORTACAO"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
    QFormLayout *musicas = Grupo(QStringLiteral("Importação de Músicas"));
    Texto(musicas, QStringLiteral("Banco de Dados:"), QStringLiteral("RAOnAir_BancoMusicas"),
          QStringLiteral("Caminho de rede para o arquivo disco.mdb"));
}

TFormRAOnAirImportacaoMusicas::TFormRAOnAirImportacaoMusicas(QWidget *owner) : TFormImportacaoMusicasPlayer(owner)
{
    setObjectName(QStringLiteral("FormRAOnAirImportacaoMusicas"));
    setWindowTitle(QStringLiteral("Importação Músicas RA OnAir"));
}

void TFormRAOnAirImportacaoMusicas::Juntar(const TTabelaAccess &musicas, const TTabelaAccess &interpretes,
                                           TDataSet &destino)
{
    // Indexes the performers by code, so each song needs one lookup instead of a scan. Rows
    // without a code are skipped, and if a code repeats, the later row wins.
    QHash<QString, QString> nomes;
    for (int i = 0; i < interpretes.Linhas(); ++i)
        if (!interpretes.Nulo(i, QStringLiteral("Codigo")))
            nomes.insert(interpretes.Texto(i, QStringLiteral("Codigo")),
                         interpretes.Texto(i, QStringLiteral("Interprete")));
    QList<QVariantList> linhas;
    // Keeps a null column as a null value instead of turning it into empty text.
    const auto valor = [&musicas](int i, const char *coluna) {
        const QString c = QString::fromLatin1(coluna);
        return musicas.Nulo(i, c) ? QVariant() : QVariant(musicas.Texto(i, c));
    };
    for (int i = 0; i < musicas.Linhas(); ++i) {
        if (musicas.Nulo(i, QStringLiteral("Interprete")))
            continue;
        // Codes are compared as text, so they must be written identically in both tables.
        const auto nome = nomes.constFind(musicas.Texto(i, QStringLiteral("Interprete")));
        if (nome == nomes.constEnd())
            continue;
        // The values must stay in the order of the column names passed to PreencherBiblioteca
        // below.
        linhas.append({valor(i, "Musica"), *nome, valor(i, "Ano"), valor(i, "ArquivoAudio")});
    }
    PreencherBiblioteca(
        destino,
        {QStringLiteral("Musica"), QStringLiteral("Interprete"), QStringLiteral("Ano"), QStringLiteral("ArquivoAudio")},
        linhas);
}

QString TFormRAOnAirImportacaoMusicas::ArquivoAtual()
{
    return Biblioteca.FieldByName(QStringLiteral("ArquivoAudio")).AsString();
}

void TFormRAOnAirImportacaoMusicas::CarregarMusicasPlayer()
{
    // The setting is trimmed and mapped to a local path before use, and both tables come from that
    // same file.
    const QString banco = TMapeamentoCaminhos::CaminhoLocal(
        TRadioExp::Parametro(QStringLiteral("RAOnAir_BancoMusicas")).toString().trimmed());
    Juntar(TAccessBanco::LerTabela(banco, QStringLiteral("Musica")),
           TAccessBanco::LerTabela(banco, QStringLiteral("Interprete")), Biblioteca);
}

void TFormRAOnAirImportacaoMusicas::PreencherMusica()
{
    // Only assigns fields of the shared song data set; it neither starts an edit nor posts. The
    // file comes from ArquivoAtual, so the stored path is the same one the form reports for the
    // current row.
    TDataSet &c = *DM().DataSet();
    c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
    c.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(LerCampo(QStringLiteral("Interprete")));
    c.FieldByName(QStringLiteral("NOME")).SetAsString(LerCampo(QStringLiteral("Musica")));
    c.FieldByName(QStringLiteral("ANO")).SetAsString(Biblioteca.FieldByName(QStringLiteral("Ano")).AsString());
}
