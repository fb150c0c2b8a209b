/*
 * Compresses and expands byte arrays as GZIP and packs files into zip or 7z archives, all through
 * libarchive handles held by unique_ptr, so each early return or exception frees them. Writing
 * failures go through falha, which turns the handle's error text into an exception, while
 * expanding reports bad input by returning false. Outputs count as complete only after the archive
 * has been closed without error.
 */
#include "ZipUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

struct WriteDeleter
{
    void operator()(archive *a) const { archive_write_free(a); }
};
struct ReadDeleter
{
    void operator()(archive *a) const { archive_read_free(a); }
};
using TWriteArchive = std::unique_ptr<archive, WriteDeleter>;
using TReadArchive = std::unique_ptr<archive, ReadDeleter>;

struct EntryDeleter
{
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// The text is copied from the handle before the exception unwinds the caller and frees that
// handle, so it must be called while the archive is still alive.
[[noreturn]] void falha(archive *a, const QString &contexto)
{
    throw EValidationError(QStringLiteral("%1: %2").arg(contexto, QString::fromUtf8(archive_error_string(a))));
}

// Write callback: client is the QByteArray given to archive_write_open. Returning the full length
// tells libarchive that the whole block was taken.
la_ssize_t appendToArray(archive *, void *client, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(client)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

int openNothing(archive *, void *)
{
    return ARCHIVE_OK;
}

} // namespace

// Both arguments must be different objects, since destino is cleared before origem is read. The
// array also has to outlive the handle, which writes into it until it is closed.
void TZipUtils::CompactarStream(const QByteArray &origem, QByteArray &destino)
{
    destino.clear();
    TWriteArchive a(archive_write_new());
    archive_write_add_filter_gzip(a.get());
    archive_write_set_format_raw(a.get());
    // The raw format writes its bytes in blocks; a block of one byte keeps the stream exact.
    archive_write_set_bytes_per_block(a.get(), 0);
    if (archive_write_open(a.get(), &destino, openNothing, appendToArray, nullptr) != ARCHIVE_OK)
        falha(a.get(), QStringLiteral("Erro ao compactar"));
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
        falha(a.get(), QStringLiteral("Erro ao compactar"));
    if (!origem.isEmpty() && archive_write_data(a.get(), origem.constData(), size_t(origem.size())) < 0)
        falha(a.get(), QStringLiteral("Erro ao compactar"));
    // Closing flushes the last compressed bytes and the gzip trailer, so its result is checked
    // here instead of leaving the close to the deleter, which would drop an error.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        falha(a.get(), QStringLiteral("Erro ao compactar"));
}

bool TZipUtils::DescompactarStream(const QByteArray &origem, QByteArray &destino, qint64 maxBytes)
{
    destino.clear();
    TReadArchive a(archive_read_new());
    // Only GZIP: the raw format would otherwise pass any bytes through as they are.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_raw(a.get());
    // The raw format needs one byte to recognise its data: the compressed form of nothing is
    // read by the empty format, so it decompresses to nothing instead of failing.
    archive_read_support_format_empty(a.get());
    if (archive_read_open_memory(a.get(), origem.constData(), size_t(origem.size())) != ARCHIVE_OK)
        return false;
    archive_entry *entry = nullptr;
    const int header = archive_read_next_header(a.get(), &entry);
    // Tested before the end-of-file case below, so that input without a gzip layer returns false
    // even when the empty format accepted it.
    if (archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_GZIP)
        return false;
    if (header == ARCHIVE_EOF)
        return true; // the compressed form of nothing
    if (header != ARCHIVE_OK)
        return false;
    QByteArray out;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Checked before appending, so out never grows past the cap. With maxBytes at 100, a total
        // of exactly 100 bytes passes and 101 returns false.
        if (out.size() + n > maxBytes)
            return false;
        out.append(buffer, qsizetype(n));
    }
    // Assigned only once the whole stream has been read; after a false result destino is empty
    // rather than partly filled.
    destino = out;
    return true;
}

QString TZipUtils::Zipar(const QString &caminho, const QString &nomeArquivo, bool &arquivoCriado, int formato)
{
    ORBENTA_ASSERT_MSG(!caminho.isEmpty(), QStringLiteral("ZipUtils: caminho vazio"));
    // Stays false until the archive is closed, so a caller that catches an exception can tell that
    // no finished archive exists.
    arquivoCriado = false;
    const bool seteZip = formato == 1;
    const QString extensao = seteZip ? QStringLiteral(".7z") : QStringLiteral(".zip");
    const QFileInfo info(caminho);
    QStringList arquivos;
    QString destino = nomeArquivo;
    if (info.fileName().contains(u'*')) {
        if (destino.isEmpty())
            throw EValidationError(seteZip ? QStringLiteral("Informe o nome do arquivo 7z")
                                           : QStringLiteral("Informe o nome do arquivo zip"));
        // A pattern without a slash is searched from the program's own folder, not the current
        // directory.
        const QString pasta = caminho.contains(u'/') ? info.path() : QCoreApplication::applicationDirPath();
        QDirIterator it(pasta, {info.fileName()}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            arquivos << it.next();
        // Sorting gives the entries a fixed order whatever the directory iteration returns. The
        // list is complete before the archive is opened, so an archive newly created in the same
        // folder is not picked up.
        arquivos.sort();
    } else {
        arquivos << caminho;
        // Only the last suffix is replaced: "/tmp/a.b.log" becomes "/tmp/a.b.zip".
        if (destino.isEmpty())
            destino = QDir(info.path()).filePath(info.completeBaseName() + extensao);
    }

    TWriteArchive a(archive_write_new());
    if (seteZip) {
        archive_write_set_format_7zip(a.get());
        archive_write_set_format_option(a.get(), "7zip", "compression", "lzma2");
    } else {
        archive_write_set_format_zip(a.get());
        archive_write_set_format_option(a.get(), "zip", "compression", "deflate");
    }
    const QByteArray destinoLocal = QFile::encodeName(destino);
    if (archive_write_open_filename(a.get(), destinoLocal.constData()) != ARCHIVE_OK)
        falha(a.get(), QStringLiteral("Não foi possível criar o arquivo %1").arg(destino));
    for (const QString &arquivo : std::as_const(arquivos)) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EValidationError(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
        const QByteArray bytes = f.readAll();
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), QFileInfo(arquivo).fileName().toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size comes from the bytes already read, so header and data agree even if the file
        // changes on disk meanwhile. Each file is held in memory whole.
        archive_entry_set_size(entry.get(), bytes.size());
        archive_entry_set_mtime(entry.get(), QFileInfo(arquivo).lastModified().toSecsSinceEpoch(), 0);
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK
            || archive_write_data(a.get(), bytes.constData(), size_t(bytes.size())) < 0)
            falha(a.get(), QStringLiteral("Erro ao compactar %1").arg(arquivo));
    }
    // The zip central directory is written at close, so an archive is unreadable to most tools
    // until this succeeds.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        falha(a.get(), QStringLiteral("Erro ao compactar"));
    arquivoCriado = true;
    return destino;
}
