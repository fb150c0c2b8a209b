/*
 * Answers questions about one audio code from the Orbenta audio library: its length, its file path
 * and the writing of its metadata. Each of these goes through Localizar, which connects when
 * needed and leaves the matching record current in the data module's dataset. A guard declared
 * before that call closes the connection on return or exception. A failed connection is remembered
 * in m_falhou, so later questions come back empty without another attempt.
 */
#include "OrbentaAutomacaoPlayer.h"

#include "playout/MapeamentoCaminhos.h"

#include "ArquivoDM.h"
#include "ServidorAutomacao.h"

#include "playout/AutomacaoUtils.h"

#include "base/Exceptions.h"

namespace {

// Every question ends disconnected, whatever its outcome.
struct TPlayerDesconectar
{
    TDmArquivo &dm;
    ~TPlayerDesconectar() { dm.Conexao().Fechar(); }
};

} // namespace

TOrbentaAutomacaoArquivoPlayer::TOrbentaAutomacaoArquivoPlayer() : FDmArquivo(std::make_unique<TDmArquivo>()) {}

TOrbentaAutomacaoArquivoPlayer::~TOrbentaAutomacaoArquivoPlayer() = default;

void TOrbentaAutomacaoArquivoPlayer::conectar() const
{
    TConexaoAutomacao &conexao = FDmArquivo->Conexao();
    if (conexao.Conectado())
        return;
    const TServidoresAutomacao servidores;
    const TServidorAutomacao *biblioteca = servidores.ServidorBibliotecaAudio();
    if (!biblioteca)
        throw EValidationError(
            QStringLiteral("Servidor de Biblioteca de Áudio do Orbenta Automação não está configurado."));
    biblioteca->ConfigurarConexao(conexao);
    // The name is kept because GetFileName builds the network path from it after the server list,
    // local to this method, is gone.
    m_servidor = biblioteca->Nome();
    try {
        conexao.Abrir();
    } catch (const EError &e) {
        m_falhou = true;
        throw EExpectedError(QStringLiteral("Erro de conexão com Orbenta Automação: %1").arg(e.message()));
    }
}

bool TOrbentaAutomacaoArquivoPlayer::Localizar() const
{
    const QString codigo = ID();
    // False means there is nothing to look up, and callers then return an empty result; a code
    // that is looked up but missing raises an exception instead.
    if (PlayerRemoto() || m_falhou || codigo.trimmed().isEmpty() || TAutomacaoUtils::IsComandoAutomacao(codigo))
        return false;
    conectar();
    TClientDataSet &ds = FDmArquivo->cdsArquivo;
    // A record already loaded for exactly this code is reused without another query.
    if (ds.Active() && !ds.IsEmpty() && ds.FieldByName(QStringLiteral("CODIGO")).AsString() == codigo)
        return true;
    if (FDmArquivo->CarregarArquivoPeloCodigo(codigo))
        return true;
    throw EValidationError(
        QStringLiteral(
            "Áudio não registrado no Orbenta Automação|Arquivo “%1” não foi localizado na biblioteca de áudios.")
            .arg(codigo));
}

std::int64_t TOrbentaAutomacaoArquivoPlayer::ObterDuracao() const
{
    const TPlayerDesconectar fim{*FDmArquivo};
    if (!Localizar())
        return 0;
    return OrbentaAutomacaoTempo::MsParaFrames(
        FDmArquivo->cdsArquivo.FieldByName(QStringLiteral("DURACAO")).AsInteger());
}

QString TOrbentaAutomacaoArquivoPlayer::GetFileName() const
{
    const TPlayerDesconectar fim{*FDmArquivo};
    if (!Localizar())
        return {};
    // The colon is removed so that the drive letter becomes a share name: "D:\Audio\0001.mp3" on
    // server "SRV" becomes "\\SRV\D\Audio\0001.mp3".
    QString local = FDmArquivo->cdsArquivo.FieldByName(QStringLiteral("LOCAL")).AsString();
    // The library server's share, as this workstation reaches it.
    return TMapeamentoCaminhos::CaminhoDoParametro(QStringLiteral("\\\\") + m_servidor + u'\\' + local.remove(u':'),
                                                   QStringLiteral("Biblioteca de Áudio"));
}

void TOrbentaAutomacaoArquivoPlayer::GravarMetadataAutomacao()
{
    const TPlayerDesconectar fim{*FDmArquivo};
    if (!Localizar())
        return;
    // EOM and intro are frames here and milliseconds in the library, at any units per second.
    FDmArquivo->GravarMetadata(ArtistaCliente(), NomeDescricao(), OrbentaAutomacaoTempo::FramesParaMs(EOM()),
                               OrbentaAutomacaoTempo::FramesParaMs(Introducao()));
    // Cleared only after the write has returned, so an exception leaves the update still pending.
    SetPrecisaAtualizarAutomacao(false);
}

void TOrbentaAutomacaoArquivoPlayer::Desconectar()
{
    FDmArquivo->Conexao().Fechar();
}
