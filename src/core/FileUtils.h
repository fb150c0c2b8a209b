#pragma once

// Small file routines: the files of a drop, a text saved to a fresh temporary file, reading that
// tolerates the expected failures of an outside file, and a local path seen from another computer.
//
//   const QString path = TFileUtils::SalvarArquivoTextoTemporario(html, "html", "email");

#include "base/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;

// The content of a file is not in the encoding it should be.
ORBENTA_EXCEPTION(EEncodingError, EError)
// A file could not be opened.
ORBENTA_EXCEPTION(EFOpenError, EError)

namespace TFileUtils {

// The local files of a drop, in drop order (addresses that are not local files are left out).
QStringList ListarNomesArquivos(const QMimeData *dados);
// Writes the text (UTF-8) to a new file "<temp>/<prefix>XXXXXX.<extension>" and returns its path.
QString SalvarArquivoTextoTemporario(const QString &conteudo, const QString &extensao, const QString &prefixo);
// Runs `proc`: an encoding error deletes `arquivo` and is swallowed, as is a file-open error;
// every other exception passes on.
void TratarErroLeituraArquivo(const std::function<void()> &proc, const QString &arquivo);
// "\\server\" + the local path without ":" ("C:\dados" on "srv" is "\\srv\C\dados"); a blank
// server name leaves the path unchanged.
QString SubstituirCaminhoLocalPorRede(const QString &caminhoLocal, const QString &nomeServidor);

} // namespace TFileUtils
