#pragma once

// File and folder helpers of the program's own routines: the running executable, unique and
// temporary names, listing by mask, moving with a policy for an existing target and deleting a
// folder to the trash.
//
//   QString destino = MoverArquivo(arquivo, pastaProcessados, TPoliticaArquivoExistente::paeRenomear);

#include <QString>
#include <QStringList>

#include <functional>

// What MoverArquivo does when the target folder already has a file of that name.
enum class TPoliticaArquivoExistente {
    paeErro = 0, // raise "Arquivo destino já existe: ..."
    paeSubstituir = 1, // replace it (atomically: the old file stays until the new one is in place)
    paeRenomear = 2, // take the first free "name-2.ext", "name-3.ext", ...
};

// The full path of the running executable.
QString NomeArquivoModulo();

// The single-instance marker: a lock file named after the executable (with extension) in the
// user's runtime folder (`pasta` in tests), held for the life of the process. Nothing in the
// program depends on it; it only tells other tools that an instance runs. Returns whether this
// process holds it.
bool CriarMarcaInstancia(const QString &pasta = {});

// True when a small file can be written into the folder and deleted again.
bool PastaPermiteGravacao(const QString &pasta);

// Appends to `lista` the folder of the mask followed by the name of every entry (files and
// folders, hidden ones too) that matches the mask's wildcards, ignoring letter case.
void ListarArquivos(const QString &mascara, QStringList *lista);

// The name itself when no such file exists, else the first free "<name>-<n><ext>", n = 2, 3, ...
QString NomeArquivoUnico(const QString &nomeArquivo);

// The temporary folder, with a trailing "/".
QString PastaTemporaria();

// Creates an empty unique file with the prefix in the temporary folder and returns its path.
// Raises EError with the system's error code and text when it cannot.
QString ArquivoTemporario(const QString &prefixo);

// Moves the file into the folder (created with its parents when missing) and returns the path
// it now has. Raises EError when the folder cannot be created, when the target exists under
// paeErro, and when the move itself fails (naming both paths).
QString MoverArquivo(const QString &origem, const QString &pastaDestino, TPoliticaArquivoExistente politica);

// Deletes the folder with everything in it, to the trash. When the trash cannot take it, the
// question below is asked and the folder deleted for good only on yes. False when the path is not
// a folder, the answer was no, or it could not be removed.
bool ExcluirPasta(const QString &pasta);
// The same with the move to the trash given (the one above uses the desktop's).
bool ExcluirPasta(const QString &pasta, const std::function<bool(const QString &pasta)> &paraLixeira);

// Asked before a folder that could not go to the trash is deleted for good. The program sets it
// to a confirmation box at start-up; without one nothing is deleted for good.
using TPerguntaExclusaoDefinitiva = std::function<bool(const QString &pasta)>;
void DefinirPerguntaExclusaoDefinitiva(TPerguntaExclusaoDefinitiva pergunta);
