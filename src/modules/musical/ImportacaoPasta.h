#pragma once

// Registering the audio files of one folder as new songs. CarregarMusicas lists the folder's
// audio files (".mp3", ".m4a", ".wav", ".wma"; letter case of the extension ignored,
// subfolders not searched) that no song refers to yet (ARQUIVO compared without letter case,
// deleted songs included; the files left out are listed with their reason, Ignorados),
// reads durations and tags through the audio layer, fills performer and title from the file
// name where tags are missing and validates every row. ImportarMusicas stores the ticked valid
// rows as songs with the shared values of a TMusicaParam and answers how many the server took.
//
//   TDmImportacaoMusicasPasta dm;
//   dm.CarregarMusicas(QStringLiteral("/srv/musicas"));
//   const int gravadas = dm.ImportarMusicas(&param);

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDmEstilo;
class TMusicaDM;
class TMusicaParam;

struct TLinhaImportacao
{
    bool Importar = true;
    QString Interprete;
    QString Nome;
    std::int64_t Duracao = 0; // frames
    QString Ano;
    QString Genero;
    QString Arquivo; // full path
    QString Erro; // empty: importable
};

// A file of the folder that is not offered for import, and why.
struct TArquivoIgnorado
{
    QString Arquivo; // full path
    QString Motivo;
};

namespace ImportacaoPasta {
inline constexpr int TamanhoArquivo = 260; // the song's ARQUIVO
inline constexpr int TamanhoCaminho = 100; // the song's CAMINHO
inline constexpr int TamanhoInterprete = 250;
inline constexpr int TamanhoNome = 100;

// Performer and title from a file name without folder and extension: split at the first
// " - ", else at the first "-"; without either the whole name is the title.
std::pair<QString, QString> DividirNome(const QString &nomeSemExtensao);
// The row's checks in order, the last failing one's message kept in Erro; an empty year
// becomes empty. A row being inserted is ticked exactly when it is valid; an edited row keeps
// the user's choice.
void Validar(TLinhaImportacao &linha, bool inserindo);
// The extensions registered from a folder, without the dot, in their order.
const QStringList &ExtensoesImportadas();
// The folder's audio files to register (".mp3", ".m4a", ".wav", ".wma" in this order; each group
// by name), full paths.
QStringList ListarArquivos(const QString &pasta);
// Which of these file names (no folder) the company's catalogue holds, deleted songs included,
// in lower case, each with its song as "Interprete - Nome"; asked of the server a few hundred at
// a time.
QHash<QString, QString> Cadastrados(const QStringList &nomes);
} // namespace ImportacaoPasta

class TDmImportacaoMusicasPasta : public QObject
{
    Q_OBJECT

public:
    explicit TDmImportacaoMusicasPasta(QObject *owner = nullptr);
    ~TDmImportacaoMusicasPasta() override;

    // Progress and cancel hook after every step: message, position, cancel (set it to stop
    // after the current row), maximum.
    std::function<void(const QString &mensagem, int posicao, bool &cancelar, int maximo)> OnLog;

    bool FExtrairTAGs = true;

    void CarregarMusicas(const QString &Pasta);
    // Imports the ticked valid rows (only those of `linhas` when given: the grid's selection)
    // and removes them from the list; answers the count the server stored.
    int ImportarMusicas(const TMusicaParam *MusicaParam, const std::vector<int> &linhas = {});
    // Ticks or unticks the valid rows (those of `linhas` when given).
    void MarcarDesmarcarTodos(bool Valor, const std::vector<int> &linhas = {});
    // The user's correction of a row: validated as an edit.
    void AlterarLinha(int indice, const TLinhaImportacao &linha);

    const std::vector<TLinhaImportacao> &Linhas() const { return m_linhas; }
    // The folder's other files of the last load, each with its reason: a name some song
    // already has (whatever its performer), or a type the import does not read.
    const std::vector<TArquivoIgnorado> &Ignorados() const { return m_ignorados; }
    const QString &UltimaMensagem() const { return m_mensagem; }
    // The server's messages for the rows it refused in the last import.
    const QStringList &Recusas() const { return m_recusas; }
    TMusicaDM &Musica() { return *m_musica; }

private:
    bool log(const QString &mensagem);
    TLinhaImportacao lerArquivo(const QString &arquivo) const;
    void ignorarOutrosTipos(const QStringList &listados);
    bool importarLinha(const TLinhaImportacao &linha, const TMusicaParam *param);

    std::unique_ptr<TMusicaDM> m_musica;
    TDmEstilo *m_estilo = nullptr; // a clone of the styles registry, made on the first import
    std::vector<TLinhaImportacao> m_linhas;
    std::vector<TArquivoIgnorado> m_ignorados;
    QString m_pasta;
    QString m_mensagem;
    QStringList m_recusas;
    int m_posicao = 0;
    int m_maximo = 0;
    int m_importados = 0;
    bool m_cancelar = false;
};
