#pragma once

// Where this workstation finds the files the playout settings name the Windows way: a table of
// Windows share or drive prefixes ("\\servidor\audio", "M:") and the local folders they are
// mounted on ("/mnt/audio"), kept in the workstation's settings ("MapeamentoCaminhos", pairs
// "prefixo=pasta" separated by ";"). Only the paths the client itself opens go through it;
// paths written into playlists for the playout machine stay as the settings hold them.
//
//   TMapeamentoCaminhos::CaminhoLocal("\\\\servidor\\audio\\Rock\\x.mp3");   // "/mnt/audio/Rock/x.mp3"
//   TMapeamentoCaminhos::LocalizarArquivo("/mnt/audio/ROCK/X.MP3");            // the file as it is spelt

#include <QList>
#include <QString>
#include <QStringList>

class TParamManager;

struct TMapeamento
{
    QString Prefixo;
    QString Pasta;
};

namespace TMapeamentoCaminhos {

inline constexpr const char *NomeParametro = "MapeamentoCaminhos";

// Registers the workstation setting (empty: no mapping).
void Registrar(TParamManager &params);
// The table of a setting's text; pairs without "=" or with an empty side are left out.
QList<TMapeamento> Ler(const QString &texto);
QString Texto(const QList<TMapeamento> &tabela);
// The table in force: the setting's when it is registered, else the one set by Definir.
QList<TMapeamento> Tabela();
void Definir(const QList<TMapeamento> &tabela);

// The path with its longest matching prefix (letter case ignored, "\" and "/" alike, ending at
// a separator) replaced by the local folder and its separators made "/"; unchanged when no
// prefix matches.
QString CaminhoLocal(const QString &caminho, const QList<TMapeamento> &tabela);
QString CaminhoLocal(const QString &caminho);
// Whether the path is a Windows one ("\\servidor\pasta", "M:\pasta", "M:") that this
// workstation cannot open as it stands (always false on Windows).
bool CaminhoWindows(const QString &caminho);
// The name the settings screen shows for a setting ("Comprovante de Irradiação > Importar de"),
// used by every message about the setting; a setting without one is named by its key.
void DefinirRotulo(const QString &parametro, const QString &rotulo);
QString Rotulo(const QString &parametro);

// The path a setting holds as this workstation reaches it (CaminhoLocal, trimmed); raises
// EExpectedError naming the setting (its Rotulo) when it is a Windows path that no prefix of the table maps,
// so the run says why it finds nothing instead of finding no file. Empty stays empty.
QString CaminhoDoParametro(const QString &caminho, const QString &parametro, const QList<TMapeamento> &tabela);
QString CaminhoDoParametro(const QString &caminho, const QString &parametro);
// Each entry of a comma list of folders (blank entries left out) through CaminhoDoParametro.
QStringList PastasDoParametro(const QString &lista, const QString &parametro);
QStringList PastasDoParametro(const QStringList &pastas, const QString &parametro);

// The regular file at the path, or, when there is none, the one whose folders and name match
// it without regard to letter case (a folder copied from Windows); empty when none matches.
QString LocalizarArquivo(const QString &caminho);

} // namespace TMapeamentoCaminhos
