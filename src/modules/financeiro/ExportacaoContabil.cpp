/*
 * Formats the fixed-width fields of accounting lines, then encodes and saves the finished lines.
 * SalvarArquivo runs them through Codificar and passes the bytes to SalvarBytes, the one place
 * that writes to disk. No state is kept between calls.
 */
#include "ExportacaoContabil.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QSaveFile>

namespace ExportacaoContabil {

QString Numero(std::int64_t valor, int largura)
{
    const bool negativo = valor < 0;
    // The magnitude as unsigned, so the smallest 64-bit value has one too.
    const std::uint64_t magnitude = negativo ? std::uint64_t(0) - std::uint64_t(valor) : std::uint64_t(valor);
    QString digitos = QString::number(magnitude);
    // The sign comes on top of the width: -5 at width 3 becomes "-005", four characters.
    if (digitos.size() < largura)
        digitos.prepend(QString(largura - digitos.size(), QLatin1Char('0')));
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

QString Texto(const QString &texto, int largura)
{
    return texto.left(largura).leftJustified(largura, QLatin1Char(' '));
}

// 12.3456 is held as 123456, and 123456 / 100 gives 1234 cents; -12.3456 gives -1234.
std::int64_t CentavosTruncados(TCurrency valor)
{
    // Ten-thousandths to cents; C++ division truncates toward zero.
    return valor.raw() / (TCurrency::Scale / 100);
}

QString Data(const QDate &data, const QString &formato)
{
    return data.toString(formato);
}

void ValidarMesmoAno(const QDate &inicio, const QDate &fim)
{
    if (inicio.year() != fim.year())
        throw EValidationError(QStringLiteral("O período tem que estar dentro do mesmo ano."));
}

QByteArray Codificar(const QStringList &linhas)
{
    QByteArray bytes;
    qsizetype tamanho = 0;
    // Two more bytes a line for CR LF, so the buffer is allocated once.
    for (const QString &l : linhas)
        tamanho += l.size() + 2;
    bytes.reserve(tamanho);
    for (const QString &l : linhas) {
        bytes += TWin1252Codec::encode(l);
        bytes += "\r\n";
    }
    return bytes;
}

void SalvarArquivo(const QString &caminho, const QStringList &linhas)
{
    SalvarBytes(caminho, Codificar(linhas));
}

void SalvarBytes(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile arquivo(caminho);
    // The tests run in order and stop at the first failure, so commit, which replaces the target,
    // is reached only after a full write.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw EExpectedError(
            QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}

} // namespace ExportacaoContabil
