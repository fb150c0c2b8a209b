/*
 * Moves files, makes unique and temporary names, probes folders for writing, holds the instance
 * lock and deletes folders. MoverArquivo chooses between failing, replacing and renaming when the
 * target exists, and uses NomeArquivoUnico or substituirAtomicamente for the last two. Two things
 * live as long as the process: the lock taken by CriarMarcaInstancia and the question set by
 * DefinirPerguntaExclusaoDefinitiva, without which ExcluirPasta never deletes beyond the trash.
 */
#include "OrbentaLibArquivos.h"

#include "Logging.h"
#include "SeamRegistry.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

// The folder part of a path with its trailing delimiter, as the mask helpers return it; empty
// for a bare name.
QString pastaDe(const QString &caminho)
{
    const int barra = caminho.lastIndexOf(u'/');
    return barra < 0 ? QString() : caminho.left(barra + 1);
}

QString comBarraFinal(QString pasta)
{
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

std::filesystem::path caminhoNativo(const QString &caminho)
{
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
}

[[noreturn]] void falhaAoMover(const QString &origem, const QString &destino, const QString &motivo)
{
    throw EError(QStringLiteral("Não foi possível mover o arquivo %1 para %2: %3").arg(origem, destino, motivo));
}

// Replaces `destino` by `origem` without a moment in which neither exists: a rename over the
// target, or, across file systems, a copy beside the target renamed over it.
void substituirAtomicamente(const QString &origem, const QString &destino)
{
    // The error_code form doesn't throw, so that a move between file systems can be told from a
    // real failure below.
    std::error_code erro;
    std::filesystem::rename(caminhoNativo(origem), caminhoNativo(destino), erro);
    if (!erro)
        return;
    if (erro != std::errc::cross_device_link)
        falhaAoMover(origem, destino, QString::fromStdString(erro.message()));

    // The copy lies in the target's own folder so that the second rename stays within one file
    // system; the GUID keeps it from meeting an existing name.
    const QString copia = pastaDe(destino) + QStringLiteral(".") + Guid::createHex() + QStringLiteral(".tmp");
    if (!QFile::copy(origem, copia)) {
        QFile::remove(copia);
        falhaAoMover(origem, destino, QStringLiteral("a cópia para a pasta destino falhou"));
    }
    std::filesystem::rename(caminhoNativo(copia), caminhoNativo(destino), erro);
    if (erro) {
        QFile::remove(copia);
        falhaAoMover(origem, destino, QString::fromStdString(erro.message()));
    }
    // The target already has the new content here, so this failure leaves the file in both places.
    if (!QFile::remove(origem))
        falhaAoMover(origem, destino, QStringLiteral("o arquivo foi copiado, mas a origem não pôde ser removida"));
}

} // namespace

QString NomeArquivoModulo()
{
    // applicationFilePath needs the application object; before that exists, the link in /proc
    // gives the path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

bool CriarMarcaInstancia(const QString &pasta)
{
    // Static because QLockFile unlocks in its destructor: a local one would give the mark up on
    // return.
    static std::unique_ptr<QLockFile> marca;
    QString folder = pasta;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString nome = QFileInfo(NomeArquivoModulo()).fileName();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(nome + QStringLiteral(".lock")));
    // A lock a dead process left behind is taken over; a live one is only noted.
    lock->setStaleLockTime(0);
    // Doesn't wait. On failure the mark already held, if there is one, stays as it was.
    if (!lock->tryLock(0))
        return false;
    marca = std::move(lock);
    return true;
}

bool PastaPermiteGravacao(const QString &pasta)
{
    const QString nome = comBarraFinal(pasta) + Guid::create();
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    const bool gravou = arquivo.write("Teste\r\n") == 7;
    arquivo.close();
    // The removal stands first so that the probe file goes even when the write fell short. A
    // folder where files can be created but not deleted counts as not writable.
    return QFile::remove(nome) && gravou;
}

void ListarArquivos(const QString &mascara, QStringList *lista)
{
    ORBENTA_ASSERT(lista != nullptr);
    const QString prefixo = pastaDe(mascara);
    const QString filtro = mascara.mid(prefixo.size());
    const QDir pasta(prefixo.isEmpty() ? QStringLiteral(".") : prefixo);
    const QStringList nomes = pasta.entryList(
        QStringList{filtro}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &nome : nomes)
        lista->append(prefixo + nome);
}

QString NomeArquivoUnico(const QString &nomeArquivo)
{
    if (!QFileInfo::exists(nomeArquivo))
        return nomeArquivo;
    // The extension is the text from the last "." of the file name (not of the folder).
    const QString pasta = pastaDe(nomeArquivo);
    const QString nome = nomeArquivo.mid(pasta.size());
    const int ponto = nome.lastIndexOf(u'.');
    const QString base = pasta + (ponto < 0 ? nome : nome.left(ponto));
    const QString extensao = ponto < 0 ? QString() : nome.mid(ponto);
    // Counting starts at 2, the existing file being the first: "/a/b.tar.gz" becomes
    // "/a/b.tar-2.gz", then "-3". The name is only looked up, not reserved.
    for (int n = 2;; ++n) {
        const QString candidato = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(extensao);
        if (!QFileInfo::exists(candidato))
            return candidato;
    }
}

QString PastaTemporaria()
{
    // TMPDIR as it is set: QDir::tempPath() gives an empty path for a folder that does not
    // exist, which would put temporary files at the root.
    const QString pasta = qEnvironmentVariable("TMPDIR");
    return comBarraFinal(pasta.isEmpty() ? QDir::tempPath() : pasta);
}

QString ArquivoTemporario(const QString &prefixo)
{
    QByteArray modelo = QFile::encodeName(PastaTemporaria() + prefixo + QStringLiteral("XXXXXX.tmp"));
    // mkstemps replaces the six X in place and creates the file; 4 is the length of ".tmp" after
    // them. The file stays behind, empty, for the caller to use and remove.
    const int fd = ::mkstemps(modelo.data(), 4);
    if (fd < 0) {
        // Read at once, since later calls may change errno.
        const int codigo = errno;
        throw EError(
            QStringLiteral("Win32 Error %1: %2").arg(codigo).arg(QString::fromLocal8Bit(std::strerror(codigo))));
    }
    ::close(fd);
    return QFile::decodeName(modelo);
}

QString MoverArquivo(const QString &origem, const QString &pastaDestino, TPoliticaArquivoExistente politica)
{
    ORBENTA_ASSERT(!origem.isEmpty());
    ORBENTA_ASSERT(!pastaDestino.isEmpty());
    if (!QDir().mkpath(pastaDestino))
        throw EError(QStringLiteral("Não foi possível criar pasta destino para mover arquivo: %1").arg(pastaDestino));

    QString destino = comBarraFinal(pastaDestino) + QFileInfo(origem).fileName();
    if (QFileInfo::exists(destino)) {
        switch (politica) {
        case TPoliticaArquivoExistente::paeErro:
            throw EError(QStringLiteral("Arquivo destino já existe: %1").arg(destino));
        // Returns here because the rename further down refuses an existing target.
        case TPoliticaArquivoExistente::paeSubstituir: substituirAtomicamente(origem, destino); return destino;
        case TPoliticaArquivoExistente::paeRenomear: destino = NomeArquivoUnico(destino); break;
        }
    }
    // QFile::rename never overwrites and copies across file systems.
    QFile arquivo(origem);
    if (!arquivo.rename(destino))
        falhaAoMover(origem, destino, arquivo.errorString());
    return destino;
}

static TPerguntaExclusaoDefinitiva &perguntaExclusaoDefinitiva()
{
    // Built at first use, so it is there even when another static object asks for it during
    // start-up.
    static TPerguntaExclusaoDefinitiva pergunta;
    return pergunta;
}

// The lambda looks when it is called, so it tells whether a question is set at that moment.
static const TSeamDeclaration seamPerguntaExclusaoDefinitiva(QStringLiteral("DefinirPerguntaExclusaoDefinitiva"),
                                                             [] { return bool(perguntaExclusaoDefinitiva()); });

void DefinirPerguntaExclusaoDefinitiva(TPerguntaExclusaoDefinitiva pergunta)
{
    // An empty function takes the question away; folders that the trash refuses are then kept.
    perguntaExclusaoDefinitiva() = std::move(pergunta);
}

bool ExcluirPasta(const QString &pasta)
{
    return ExcluirPasta(pasta, [](const QString &p) { return QFile::moveToTrash(p); });
}

bool ExcluirPasta(const QString &pasta, const std::function<bool(const QString &)> &paraLixeira)
{
    const QFileInfo info(pasta);
    // isDir follows links, so a link to a folder needs its own test to be refused.
    if (!info.isDir() || info.isSymLink())
        return false;
    if (paraLixeira(pasta))
        return true;
    // No trash for it (another device, a full or missing trash): nothing is lost unasked.
    const TPerguntaExclusaoDefinitiva pergunta = perguntaExclusaoDefinitiva();
    if (!pergunta || !pergunta(info.absoluteFilePath())) {
        TLog::Instance().LogWarning(QStringLiteral("Pasta não excluída (a lixeira a recusou): ") + pasta);
        return false;
    }
    // False may also mean a partial deletion: it goes on past entries that it can't remove.
    return QDir(pasta).removeRecursively();
}
