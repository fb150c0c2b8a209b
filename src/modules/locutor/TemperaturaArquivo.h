#pragma once

// The file "Temperatura.txt" that the studio's other programs read: the temperature in decimal
// digits and a line break (CR LF), in the ANSI code page, written whole into each folder of the
// company's list; empty (zero bytes) when no temperature is known. A folder that does not exist
// is skipped, and a folder that fails does not stop the others.
//
//   TTemperaturaArquivo::Salvar(-5, "/srv/playout,\"/srv/estúdio 2\"");   // "-5\r\n" in each
//   int t = TTemperaturaArquivo::Ler("/srv/playout");                        // -5

#include <QString>

#include <memory>

namespace TTemperaturaArquivo {

inline const QString NomeArquivo = QStringLiteral("Temperatura.txt");

// The file's path in a folder.
QString ArquivoTemperatura(const QString &caminho);
// The file's bytes for a temperature.
QByteArray Conteudo(int temperatura);
void Salvar(int temperatura, const QString &pastas);
// The temperature of a folder's file; -99 when there is none or it holds no number.
int Ler(const QString &caminho);

} // namespace TTemperaturaArquivo

class IArquivoUtils
{
public:
    virtual ~IArquivoUtils() = default;
    virtual QString Conteudo(const QString &caminho) = 0;
};

// A file's whole text, read as the ANSI code page.
class TArquivo : public IArquivoUtils
{
public:
    QString Conteudo(const QString &caminho) override;
};

namespace TArquivoUtils {

QString Conteudo(const QString &caminho);
// Replaces the reader (tests); gives back the previous one.
std::shared_ptr<IArquivoUtils> SetArquivo(std::shared_ptr<IArquivoUtils> arquivo);

} // namespace TArquivoUtils
