#pragma once

// Checks an audio file name against what the station's playout system accepts: a length range
// and a set of forbidden or allowed characters. The adapter makes one per check
// (TIntegracaoFactory::CriarValidadorArquivo) and the problems come back one a line.
//
//   TValidadorArquivo v;
//   v.CaracteresNaoPermitidos = QStringLiteral(" -");
//   QStringList problemas;
//   if (!v.ValidarNomeArquivo(QStringLiteral("A B.mp3"), problemas)) ...

#include <QString>
#include <QStringList>

class TValidadorArquivo
{
public:
    virtual ~TValidadorArquivo() = default;

    // Characters the name may not hold; each gives at most one problem.
    QString CaracteresNaoPermitidos;
    // When not empty, the only characters the upper-case name may hold (so letters are listed
    // in upper case); every offending position gives a problem.
    QString CaracteresPermitidos;
    int TamanhoMaximoNome = 260;
    // 0: no minimum.
    int TamanhoMinimoNome = 0;

    // Clears `resultado` and fills it with the problems of the name, extension not counted;
    // true when there is none.
    bool ValidarNomeArquivo(const QString &nomeArquivo, QStringList &resultado) const;

    // The name without folder and without its extension (from the last "." of the name on).
    static QString NomeSemExtensao(const QString &nomeArquivo);
};
