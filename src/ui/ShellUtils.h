#pragma once

// Opens a document, folder or web address with the desktop's default application, or starts a
// program with arguments (split like a command line, never handed to a shell).
//
//   TShellUtils::Executar(QStringLiteral("../doc/Novidades.html"));

#include <QString>

namespace TShellUtils {

// Raises EValidationError "Não foi possível executar o arquivo %s." when nothing opens it.
void Executar(const QString &arquivo, const QString &parametros = {});

} // namespace TShellUtils
