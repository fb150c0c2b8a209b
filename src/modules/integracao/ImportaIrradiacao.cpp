/*
 * Sends the aired items that a derived importer reads to the server in encoded batches, while the
 * reading still goes on. AdicionarRegistro fills a batch, FecharLote encodes it into the queue
 * m_completos, and Bombear sends the front of that queue, one call at a time. EnviarRegistros
 * drains the queue and raises the first failure kept by the send, so Executar reaches the move of
 * the files read only when all was stored. The folder importer chooses and sorts the files, and
 * the text importer parses them. Notices pass through one set shared by the whole program.
 */
#include "ImportaIrradiacao.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/ClientConnection.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

#include "remote/NevraLibraryProxies.h"

#include "rpc/RpcMessage.h"
#include "rpc/RpcProxy.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <optional>

TImportaIrradiacao::TImportaIrradiacao()
{
    // Without a connection both stay null, and Executar then stops at its assertion unless the
    // caller set them. The channel is only borrowed: it belongs to the connection, which has to
    // outlive the import.
    if (TClientConnection *conexao = TClientConnection::Current()) {
        ROMessage = std::make_shared<TRpcMessage>(conexao->Message().copy());
        ROChannel = &conexao->Channel();
    }
}

TImportaIrradiacao::~TImportaIrradiacao() = default;

void TImportaIrradiacao::Rastrear(const QString &texto)
{
    Rastro << texto;
    TLog::Instance().LogMessage(QStringLiteral("ImportaIrradiacao - ") + texto);
}

namespace {
// The notices already said. A file's notice is said once for each state of the file, also across
// sessions: the workstation keeps a digest of each such notice in "AvisosImportacao.txt" of its
// settings folder, so a log left in place is not reported again at every start of the program.
struct TAvisosDitos
{
    // Guards both the set and the loaded flag; avisoNovo and EsquecerAvisosDaSessao hold it for
    // their whole work.
    QMutex mutex;
    QSet<QByteArray> ditos;
    bool carregado = false;
};
TAvisosDitos &avisosDitos()
{
    static TAvisosDitos a;
    return a;
}
QString avisosArquivo()
{
    return QDir(GetParamManager().AppDataFolder()).filePath(QStringLiteral("AvisosImportacao.txt"));
}
// The stored digests, the newest last; a station running for years keeps the last few thousand.
constexpr qsizetype avisosGuardados = 4000;
// Reads the stored digests at most once until the flag is reset. The caller must hold the mutex.
void avisosCarregar(TAvisosDitos &a)
{
    if (a.carregado)
        return;
    // Set before the file is opened, so a missing or unreadable file is not tried again at each
    // notice.
    a.carregado = true;
    QFile f(avisosArquivo());
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &linha : f.readAll().split('\n'))
            if (!linha.trimmed().isEmpty())
                a.ditos.insert(linha.trimmed());
}
void avisosGuardar(const QByteArray &digesto)
{
    const QString caminho = avisosArquivo();
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    // A line is 40 hexadecimal digits and a line break, 41 bytes, so the limit is 4000 * 41 * 2 =
    // 328000 bytes, or 8000 lines.
    if (f.size() > avisosGuardados * 41 * 2 && f.open(QIODevice::ReadOnly)) {
        // Too long: the older half goes.
        QList<QByteArray> linhas = f.readAll().split('\n');
        f.close();
        // The text ends in a line break, so the split leaves an empty last element. With 8001
        // digests there are 8002 elements and the last 4000 are kept: 3999 digests and the empty
        // one, which makes the joined text end in a line break again and lets the append below
        // start on a line of its own.
        linhas = linhas.mid(qMax<qsizetype>(0, linhas.size() - avisosGuardados));
        // QSaveFile replaces the file only at commit, so a failed rewrite leaves the old list in
        // place and the new digest is still appended to it.
        QSaveFile novo(caminho);
        if (novo.open(QIODevice::WriteOnly)) {
            novo.write(linhas.join('\n'));
            novo.commit();
        }
    }
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(digesto + '\n');
    else
        TLog::Instance().LogWarning(QStringLiteral("Não foi possível guardar o aviso da importação em ") + caminho);
}
// Tells whether the notice is new and records it in the same step. The lock covers the test, the
// insert and the file write, so two importers running at once cannot both report the same notice.
// With `guardar` false the digest stays in memory only.
bool avisoNovo(const QString &chave, bool guardar)
{
    TAvisosDitos &a = avisosDitos();
    QMutexLocker lock(&a.mutex);
    if (guardar)
        avisosCarregar(a);
    const QByteArray digesto = QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Sha1).toHex();
    if (a.ditos.contains(digesto))
        return false;
    // A station running for months: the oldest are forgotten, not kept for ever.
    if (a.ditos.size() > 10000)
        a.ditos.clear();
    // Inserted after the size check, so the current notice is remembered even when the set was
    // just emptied.
    a.ditos.insert(digesto);
    if (guardar)
        avisosGuardar(digesto);
    return true;
}
} // namespace

void TImportaIrradiacao::EsquecerAvisosDaSessao()
{
    TAvisosDitos &a = avisosDitos();
    QMutexLocker lock(&a.mutex);
    a.ditos.clear();
    // Makes the next file notice load the stored digests again, which keeps those notices said
    // while the session's own are forgotten.
    a.carregado = false;
}

void TImportaIrradiacao::Avisar(const QString &texto)
{
    Rastrear(texto);
    // The leading "|" keeps these keys apart from those of AvisarArquivo, which begin with a path.
    if (avisoNovo(QStringLiteral("|") + texto, false))
        m_avisos << texto;
}

void TImportaIrradiacao::AvisarArquivo(const QString &caminho, const QString &texto)
{
    Rastrear(texto);
    const QFileInfo info(caminho);
    // Path, size and modification time are part of the key. A log that grows from 100 to 150 bytes
    // gets a new key and is reported again; untouched, it gives the same key and is only traced.
    const QString estado = QStringLiteral("%1|%2|%3|")
                               .arg(info.absoluteFilePath())
                               .arg(info.size())
                               .arg(info.lastModified().toMSecsSinceEpoch());
    if (avisoNovo(estado + texto, true))
        m_avisos << texto;
}

// Looks at the files directly in the folder, not in its subfolders, so files already moved to
// "processados" or "erros" below it are not reported. A folder that does not exist lists nothing
// and gives no notice.
void TImportaIrradiacao::AvisarIgnorados(const QDir &pasta, const QStringList &mascaras)
{
    // The names are compared as the playout system's Windows would: without regard to case.
    for (const QFileInfo &info : pasta.entryInfoList(QDir::Files, QDir::Name))
        if (!QDir::match(mascaras, info.fileName()))
            AvisarArquivo(info.absoluteFilePath(),
                          QStringLiteral("Arquivo ignorado, o log de irradiação deste sistema é %1: %2")
                              .arg(mascaras.join(QStringLiteral(", ")), info.absoluteFilePath()));
}

void TImportaIrradiacao::Interromper(const QString &caminho, const QString &texto)
{
    AvisarArquivo(caminho, QStringLiteral("Importação interrompida, nada foi enviado nem movido: ") + texto);
    // Set before the raise, so the handler in Executar knows that a notice was already given and
    // does not add a second one.
    m_interrompida = true;
    throw EImportacaoInterrompida(texto);
}

void TImportaIrradiacao::AdicionarRegistro(const QString &arquivo, const QDateTime &dataHora)
{
    AdicionarRegistro(arquivo, TDateTime::fromDateTime(dataHora));
}

// The send of one run.
struct TImportaIrradiacao::TEnvio
{
    // ImportarIrradicao with a batch encoded beforehand: the same parameter the proxy sends.
    class TServico : public TComercialService_AsyncProxy
    {
    public:
        using TComercialService_AsyncProxy::TComercialService_AsyncProxy;
        // Takes bytes that FecharLote already encoded, so nothing is encoded again at the moment
        // of sending. It only starts the call; Bombear tests for the answer and retrieves it.
        void Invocar(const QByteArray &registros)
        {
            beginCall(QStringLiteral("ImportarIrradicao"),
                      TRpcParams().addEncoded(QStringLiteral("Registros"), registros));
        }
    };

    // Dereferences both pointers, so the message and the channel must be set before a send is
    // created.
    explicit TEnvio(TImportaIrradiacao &imp) : servico(*imp.ROMessage, *imp.ROChannel) {}
    TServico servico;
    // The first complete batch is at the server, sent when `relogio` started.
    bool pendente = false;
    // Restarted at each invoke, so the time limit applies to one batch and not to the whole run.
    QElapsedTimer relogio;
    // The first failure; nothing is sent after it, and EnviarRegistros raises it.
    std::exception_ptr erro;
};

// With batches of 5000, 12000 records close a batch at 5000 and at 10000, and EnviarRegistros
// closes the last 2000. Between full batches the answer is tested at every 256th record. Outside
// Executar there is no send yet, so complete batches just queue up.
void TImportaIrradiacao::AdicionarRegistro(const QString &arquivo, TDateTime dataHora)
{
    if (arquivo.isEmpty())
        return;
    // Counted even after a failed send: a count of zero would make EnviarRegistros return early,
    // without raising the kept failure.
    ++m_registros;
    // After a failed send nothing more goes this run: the records need not be kept.
    if (m_envio && m_envio->erro)
        return;
    TRegistroIrradiacao *r = m_lote.Add();
    r->Arquivo = arquivo;
    r->DataHora = dataHora;
    // A batch size of zero or less works as 1.
    if (m_lote.Count() >= qMax(1, TamanhoLote)) {
        FecharLote();
        if (m_envio)
            Bombear(false);
    } else if (m_envio && m_envio->pendente && (m_registros & 255) == 0) {
        // An answer that came in meanwhile lets the next batch go at once.
        Bombear(false);
    }
}

// Does nothing when the batch is empty, as when the record count is an exact multiple of the batch
// size, so no empty call is made.
void TImportaIrradiacao::FecharLote()
{
    if (m_lote.Count() == 0)
        return;
    m_completos.push_back(m_lote.encoded());
    m_lote = TRegistroIrradicaoArray();
}

// Each turn of the loop either deals with the call at the server or starts the next one. It needs
// m_envio to exist. Failures are kept in the send instead of raised, so the reading that calls
// this is not cut short.
void TImportaIrradiacao::Bombear(bool tudo)
{
    TEnvio &envio = *m_envio;
    while (!envio.erro) {
        if (envio.pendente) {
            if (!envio.servico.AnswerReceived()) {
                // The queue includes the batch at the server. With a limit of 3, reading goes on
                // while one or two batches are queued; the third makes it wait here until an
                // answer removes the first.
                if (!tudo && m_completos.size() < std::size_t(qMax(1, LotesEmVoo)))
                    return;
                // Tested before each pause, so the wait can run past the limit by up to about one
                // pause. At the default 600000 ms the message says 600 s.
                if (envio.relogio.elapsed() >= LimiteEsperaMs) {
                    envio.erro = std::make_exception_ptr(EExpectedError(
                        QStringLiteral("O servidor não respondeu à importação do log de irradiação em %1 s;"
                                       " nenhum arquivo foi movido.")
                            .arg(LimiteEsperaMs / 1000)));
                    return;
                }
                Rastrear(QStringLiteral("Aguardando processamento pelo servidor"));
                if (Esperar)
                    Esperar(IntervaloEsperaMs);
                else
                    envio.servico.waitForAnswer(IntervaloEsperaMs);
                continue;
            }
            // Cleared before the answer is retrieved, since the call is over whether it succeeded
            // or raised.
            envio.pendente = false;
            try {
                // A failure of the server raises here.
                envio.servico.Retrieve_ImportarIrradicao();
            } catch (...) {
                envio.erro = std::current_exception();
                return;
            }
            // Removed only after the retrieve succeeded, so a batch leaves the queue once the
            // server confirmed it.
            m_completos.pop_front();
        }
        if (m_completos.empty())
            return;
        try {
            envio.servico.Invocar(m_completos.front());
        } catch (...) {
            envio.erro = std::current_exception();
            return;
        }
        // Reached only when the invoke did not raise, so a call that failed to start is not waited
        // for.
        envio.pendente = true;
        envio.relogio.start();
        // The first test is made right after the invoke.
    }
}

void TImportaIrradiacao::Executar()
{
    ORBENTA_ASSERT(ROChannel && ROMessage);
    Rastrear(QStringLiteral("Executando importação do log de irradiação."));
    // Created before the reading, because AdicionarRegistro sends during it only when a send
    // exists.
    m_envio = std::make_unique<TEnvio>(*this);
    // The send of the run ends with it, also when it raises (a call still pending is forgotten).
    struct TFimEnvio
    {
        // A reference to the member itself, so the reset clears m_envio and a later run starts
        // without the old failure.
        std::unique_ptr<TEnvio> &envio;
        ~TFimEnvio() { envio.reset(); }
    } fimEnvio{m_envio};
    m_interrompida = false;
    try {
        // The order matters: a raise in the reading or the sending skips the move, so the files
        // read stay where they are. A send that fails during the reading shows up only in
        // EnviarRegistros.
        CarregarRegistros();
        EnviarRegistros();
        MoverArquivosProcessados();
    } catch (const EError &e) {
        // The import log says why nothing more happened (once, as long as the reason stays).
        if (!m_interrompida)
            Avisar(QStringLiteral("Importação do log de irradiação interrompida: ") + e.message());
        throw;
    }
}

void TImportaIrradiacao::EnviarRegistros()
{
    // Returning normally lets Executar go on to the move, so files that were read but held no
    // records are moved too.
    if (RegistroCount() == 0) {
        Rastrear(QStringLiteral("Nada para enviar"));
        return;
    }
    // Called outside Executar: everything is sent now.
    const bool desta = !m_envio;
    // Remembers whether the send was made here; one made by Executar is ended by Executar's own
    // guard.
    if (desta)
        m_envio = std::make_unique<TEnvio>(*this);
    Rastrear(QStringLiteral("Enviando %1 registros para servidor").arg(RegistroCount()));
    // The last batch is complete now.
    if (!m_envio->erro)
        FecharLote();
    Bombear(true);
    // Copied out first, because the reset below destroys the send that holds it.
    const std::exception_ptr erro = m_envio->erro;
    if (desta)
        m_envio.reset();
    if (erro)
        std::rethrow_exception(erro);
    Rastrear(QStringLiteral("Processamento dos registros finalizado"));
}

// The single folder is taken as given, while the constructor for several trims each entry and
// drops the blank ones.
TImportaIrradiacaoPasta::TImportaIrradiacaoPasta(QString pasta, QStringList mascaras)
    : m_pastas{std::move(pasta)}, m_mascaras(std::move(mascaras))
{}

TImportaIrradiacaoPasta::TImportaIrradiacaoPasta(const QStringList &pastas, QStringList mascaras)
    : m_mascaras(std::move(mascaras))
{
    for (const QString &p : pastas)
        if (!p.trimmed().isEmpty())
            m_pastas << p.trimmed();
}

bool TImportaIrradiacaoPasta::Adiar(const QFileInfo &arquivo) const
{
    // Zero or less turns the check off. With 60, a file changed 59 seconds ago waits and one
    // changed 60 seconds ago is read. A modification time in the future gives a negative age, so
    // that file waits too.
    return SegundosSemAlteracao > 0
           && arquivo.lastModified().secsTo(QDateTime::currentDateTime()) < SegundosSemAlteracao;
}

// The exception type matters: CarregarRegistros catches it apart from other errors and leaves the
// file in place instead of moving it to "erros".
QByteArray TImportaIrradiacaoPasta::LerBytes(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EArquivoIndisponivel(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString()));
    return f.readAll();
}

void TImportaIrradiacaoPasta::CarregarRegistros()
{
    // The lists describe one run; a name left over in m_lidos would be moved again by
    // MoverArquivosProcessados.
    m_lidos.clear();
    m_comErro.clear();
    m_adiados.clear();
    QFileInfoList arquivos;
    for (const QString &pasta : std::as_const(m_pastas)) {
        // Without a setting name the folder is used as it stands.
        const QString local = Parametro.isEmpty() ? pasta : TMapeamentoCaminhos::CaminhoDoParametro(pasta, Parametro);
        arquivos += QDir(local).entryInfoList(m_mascaras, QDir::Files, QDir::Name);
        AvisarIgnorados(QDir(local), m_mascaras);
    }
    // With ErroInterrompe, held until every file was read.
    std::vector<std::pair<QString, TDateTime>> retidos;
    for (const QFileInfo &info : std::as_const(arquivos)) {
        // A postponed file is neither read nor added to m_lidos, so it stays in place, and it does
        // not stop the run even with ErroInterrompe.
        if (Adiar(info)) {
            m_adiados << info.absoluteFilePath();
            continue;
        }
        // Filled for one file at a time and handed on only after LerArquivo returned, so a file
        // that fails halfway adds none of its records.
        std::vector<std::pair<QString, TDateTime>> registros;
        try {
            LerArquivo(info.absoluteFilePath(), registros);
        } catch (const EArquivoIndisponivel &e) {
            // Locked or not readable now: it stays for the next run.
            TLog::Instance().LogError(QStringLiteral("Erro ao abrir arquivo ") + info.absoluteFilePath()
                                      + QStringLiteral(": ") + e.message());
            AvisarArquivo(info.absoluteFilePath(), QStringLiteral("Arquivo não lido: ") + info.absoluteFilePath()
                                                       + QStringLiteral(": ") + e.message());
            continue;
        } catch (const EError &e) {
            if (ErroInterrompe) {
                TLog::Instance().LogError(QStringLiteral("Log de irradiação inválido: ") + e.message());
                // This raises, so the held records are dropped before any of them reaches
                // AdicionarRegistro.
                Interromper(info.absoluteFilePath(), info.absoluteFilePath() + QStringLiteral(": ") + e.message());
            }
            // One bad file never stops the others; it waits in "erros" for a person.
            TLog::Instance().LogError(QStringLiteral("Log de irradiação inválido, movido para \"erros\": ")
                                      + e.message());
            Avisar(QStringLiteral("Arquivo com erro, movido para \"erros\": ") + info.absoluteFilePath()
                   + QStringLiteral(": ") + e.message());
            m_comErro << info.absoluteFilePath();
            // A failed move is only logged: the file stays in the folder, the other files go on,
            // and the next run meets it again.
            try {
                mover(info.absoluteFilePath(), QStringLiteral("erros"));
            } catch (const EError &m) {
                TLog::Instance().LogError(m.message());
            }
            continue;
        }
        if (ErroInterrompe)
            retidos.insert(retidos.end(), registros.begin(), registros.end());
        else
            for (const auto &[arquivo, quando] : registros)
                AdicionarRegistro(arquivo, quando);
        // Listed only after a full read, since this list decides what moves once the server has
        // the records.
        m_lidos << info.absoluteFilePath();
    }
    // Empty unless ErroInterrompe is set; then this is where the batches first fill and start to
    // go.
    for (const auto &[arquivo, quando] : retidos)
        AdicionarRegistro(arquivo, quando);
}

void TImportaIrradiacaoPasta::mover(const QString &caminho, const QString &subpasta)
{
    // The subfolder is made beside the file itself, so with several folders each one gets its own
    // "processados" and "erros".
    MoverPara(caminho, QFileInfo(caminho).absoluteDir().filePath(subpasta));
}

void TImportaIrradiacaoPasta::MoverPara(const QString &caminho, const QString &pastaDestino)
{
    const QFileInfo info(caminho);
    QDir destino(pastaDestino);
    // mkpath also succeeds when the folder already exists.
    if (!destino.mkpath(QStringLiteral(".")))
        throw EExpectedError(QStringLiteral("Não foi possível criar a pasta %1.").arg(pastaDestino));
    QString alvo = destino.filePath(info.fileName());
    // The number goes before the last suffix: if "a.b.log" is taken, "a.b-2.log" is tried, then
    // "a.b-3.log".
    for (int n = 2; QFileInfo::exists(alvo); ++n)
        alvo = destino.filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    // QFile::rename does not overwrite an existing file, so a name taken since the test above
    // makes it fail. When a plain rename is not possible, it copies the file and removes the
    // source.
    if (!QFile::rename(caminho, alvo))
        throw EExpectedError(QStringLiteral("Não foi possível mover %1 para %2.").arg(caminho, alvo));
}

void TImportaIrradiacaoPasta::MoverLido(const QString &caminho)
{
    mover(caminho, QStringLiteral("processados"));
}

// A move that fails raises and leaves the remaining files where they are, although the server
// already has their records; the next run reads and sends them again.
void TImportaIrradiacaoPasta::MoverArquivosProcessados()
{
    for (const QString &caminho : std::as_const(m_lidos))
        MoverLido(caminho);
}

// Digit by digit: the format parser of QDateTime costs more than the rest of a line, and a
// local QDateTime a zone conversion.
std::optional<TDateTime> TImportaIrradiacaoTexto::LerDataHora(QStringView t)
{
    // The length is tested first, which keeps the fixed positions used below in range.
    if (t.size() != 19 || t[2] != u'/' || t[5] != u'/' || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    const auto numero = [t](int inicio, int digitos) {
        int v = 0;
        for (int i = inicio; i < inicio + digitos; ++i) {
            if (!t[i].isDigit())
                return -1;
            v = v * 10 + t[i].digitValue();
        }
        return v;
    };
    // For "05/03/2024 14:07:09" the date takes 2024, 3 and 5 from positions 6, 3 and 0, and the
    // time takes 14, 7 and 9 from positions 11, 14 and 17.
    const QDate data(numero(6, 4), numero(3, 2), numero(0, 2));
    const QTime hora(numero(11, 2), numero(14, 2), numero(17, 2));
    // The calendar is checked here: "31/02/2024 10:00:00" has the right shape but is no date, and
    // an hour of 24 is refused as well.
    if (!data.isValid() || !hora.isValid())
        return std::nullopt;
    return TDateTime::compose(data, hora);
}

// One bad line refuses the whole file, since the raise discards the records gathered so far.
std::vector<std::pair<QString, TDateTime>> TImportaIrradiacaoTexto::Ler(const QByteArray &bytes, const QString &nome)
{
    std::vector<std::pair<QString, TDateTime>> registros;
    const QStringList linhas = TArquivoTextoPlayout::Decodificar(bytes);
    for (int i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        if (linha.isEmpty())
            continue;
        // Only the first ";" splits the line, so a file name may contain more of them. A line
        // without one ends up with an empty name and is refused below.
        const qsizetype separador = linha.indexOf(u';');
        const std::optional<TDateTime> quando = LerDataHora(QStringView(linha).left(separador).trimmed());
        const QString arquivo = separador < 0 ? QString() : linha.mid(separador + 1).trimmed();
        // Blank lines are skipped but still counted, so the number in the message matches the one
        // a text editor shows: a bad line after two blank ones is "linha 3".
        if (!quando || arquivo.isEmpty())
            throw EValidationError(
                QStringLiteral("%1, linha %2: esperado \"dd/mm/aaaa hh:nn:ss;arquivo\".").arg(nome).arg(i + 1));
        registros.emplace_back(arquivo, *quando);
    }
    return registros;
}

void TImportaIrradiacaoTexto::LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EExpectedError(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    registros = Ler(f.readAll(), QFileInfo(caminho).fileName());
}
