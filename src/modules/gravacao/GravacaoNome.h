#pragma once

// The file name a recording is stored under: the prefix the studio types, then the material's
// number (or the name it already has), with the extension the playout system asks for replacing
// the name's own. The name check refuses blanks around the prefix and a name longer than the
// material's file field, then lets the playout adapter apply its own file rules.
//
//   ComporNomeArquivo("CLI", "1234", "mp3");      // "CLI1234.mp3"
//   ValidarNomeArquivo(prefixo, nome, 50, editPrefixo);

#include <QString>

class QWidget;

QString ComporNomeArquivo(const QString &prefixo, const QString &sufixo, const QString &extensao);

// "Não é permitido espaço no prefixo!" (on `controlePrefixo`) for a prefix that begins or ends
// with a blank or a control character; "Prefixo muito grande. ..." when the trimmed name is
// longer than `tamanho`; then the current playout adapter's rules for a material's file.
void ValidarNomeArquivo(const QString &prefixo, const QString &nome, int tamanho, QWidget *controlePrefixo = nullptr);
