/*
 * Finds the path of an audio file by looking up the item's code in the AudioVAULT catalogue.
 * GetFileName reads the table afresh on each call and stops at the first matching row, whose path
 * is joined to the server name and then mapped for this workstation.
 */
#include "AudioVaultPlayer.h"

#include "playout/MapeamentoCaminhos.h"

#include "AudioVaultEventos.h"

#include "../RadioExp.h"

#include "playout/AccessBanco.h"

#include "base/Exceptions.h"

TAudioVaultArquivoPlayer::TAudioVaultArquivoPlayer()
    : TAudioVaultArquivoPlayer(TRadioExp::Parametro(QStringLiteral("AV_AVAirMDB"), QString()).toString(),
                               TRadioExp::Parametro(QStringLiteral("AV_ServidorAudio"), QString()).toString())
{}

TAudioVaultArquivoPlayer::TAudioVaultArquivoPlayer(QString conexao, QString servidor)
    : m_conexao(std::move(conexao)), m_servidor(std::move(servidor))
{}

QString TAudioVaultArquivoPlayer::GetFileName() const
{
    if (PlayerRemoto() || ID().isEmpty())
        return {};
    const TTabelaAccess tabela = TAudioVaultUtils::LerCatalogo(m_conexao, QStringLiteral("FILES"));
    for (int i = 0; i < tabela.Linhas(); ++i) {
        // The code must match exactly, letter case included, while FILETYPE may have blanks around
        // the 1.
        if (tabela.Texto(i, QStringLiteral("FILE")) != ID()
            || tabela.Texto(i, QStringLiteral("FILETYPE")).trimmed() != QLatin1String("1"))
            continue;
        // Tested only after a row has matched, so an unknown code gives an empty name even when
        // the column is absent.
        if (!tabela.PossuiColuna(QStringLiteral("Path")))
            throw EValidationError(
                QStringLiteral("Sua versão do AudioVAULT está desatualizada e não fornece caminho para o arquivo!"));
        // AudioVAULT's own share, as this workstation reaches it.
        return TMapeamentoCaminhos::CaminhoDoParametro(
            TAudioVaultUtils::CaminhoUNC(m_servidor, tabela.Texto(i, QStringLiteral("Path"))),
            QStringLiteral("AV_ServidorAudio"));
    }
    return {};
}
