#pragma once

// The Playlist Digital adapter. The day goes out as two text files (Windows-1252, CR LF): the
// commercial "map" (one line per break: its start and its audio files) into the folders of
// "CaminhoExpComercial", and the music "grid" (a line per hour and per break) into those of
// "CaminhoExpMusical", each named by a date pattern, the earlier file of a name kept as a
// history copy. Its broadcast logs ("*.csv", semicolon-separated, one a day, today's still
// being written) are read and moved away.
//
//   14:30 "SPOT01.mp3", "SPOT02.mp3", BlocoVazio
//   07:00 "musica1.mp3", "musica2.mp3"

#include "../ImportaIrradiacaoLista.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

namespace PlaylistDigital {

// The line generators of the map and of the grid.
class TGerador
{
public:
    TGerador() = delete;
    // The extension given to commercial files without a known one ("PlaylistExtensaoExpComercial";
    // a missing "." is added); empty: the files go as they are.
    static void DefinirExtensaoComercial(const QString &extensao);
    // The list that receives the "Música sem arquivo: " lines; GerarMusical requires it.
    static void DefinirLogMusical(QStringList *log);

    static void GerarComercial(const TProgramacao &prog, QStringList &linhas);
    static void GerarMusical(const TProgramacao &prog, QStringList &linhas);

    // One entry: a name with an extension in double quotes (quotes inside doubled), else bare.
    static QString Entrada(const QString &arquivo);
    // A commercial file as the map writes it: a "{command}" unwrapped, the extension applied.
    static QString EntradaComercial(const QString &arquivo, const QString &extensao);
};

} // namespace PlaylistDigital

class TPlaylistExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TPlaylistExportacao(QObject *owner = nullptr);
    QStringList Comercial;
    QStringList Musical;

protected:
    void DoExecutar() override;
};

// Reads the lines of one log: from the second on, field 1 the moment (XML Schema date-time,
// taken as the wall clock it shows) and field 12 the file. A line of today ends the reading.
class TPlaylistImportacaoCarregador
{
public:
    TPlaylistImportacaoCarregador(const QDate &hoje, bool removerExtensao)
        : FDataHoje(hoje), FRemoverExtensaoArquivos(removerExtensao)
    {}
    // Raises EValidationError naming the file and line of a line that cannot be read.
    TImportaIrradiacaoLista::TRegistros Carregar(const QStringList &linhas, const QString &nome) const;
    // The same, appending to `registros` as it reads: the records before a bad line stay.
    void Carregar(const QStringList &linhas, const QString &nome, TImportaIrradiacaoLista::TRegistros &registros) const;

    QDate FDataHoje;
    bool FRemoverExtensaoArquivos = false;
};

class TPlaylistImportacao : public TImportaIrradiacaoLista
{
public:
    // The folders of "PlaylistImportacao" and "PlaylistMoverImportados".
    TPlaylistImportacao();
    TPlaylistImportacao(QString pastaImportar, QString pastaMover, const QDate &hoje, bool removerExtensao);

    static QString NomeLogDoDia(const QDate &dia);

protected:
    void LerArquivo(const QString &caminho, TRegistros &registros) override;
    // Today's log is still being written: it stays.
    bool PodeMover(const QString &caminho) override;

private:
    TPlaylistImportacaoCarregador FCarregador;
};

class TPlaylistFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdPlaylist = QStringLiteral("{F341F487-AEE3-44DF-81CC-B66D68657880}");
    QString ID() const override { return IdPlaylist; }
    QString NomeSistema() const override { return QStringLiteral("Playlist Digital"); }
    TRadioExp *CriarExportacao(QObject *owner) const override { return new TPlaylistExportacao(owner); }
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override
    {
        return std::make_unique<TPlaylistImportacao>();
    }
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    bool ManterHistoricoExportacao() const override { return true; }
    bool SolicitarExtensaoGravacao() const override { return true; }
    const QMetaObject *FrameClassConfig() const override;
};

void RegistrarPlaylistDigital();
