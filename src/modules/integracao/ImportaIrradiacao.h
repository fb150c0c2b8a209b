#pragma once

// The broadcast-log import: read what the playout system aired, send it to the server, then
// move what was read, in that order. The adapter's importer supplies the reading and the
// moving; the base sends the records in batches (each far below the message limit) and waits
// for each answer with a time limit. A batch goes as soon as it is full, while the logs are
// still being read: one call at the server at a time, in the order the records were read, and
// the reading waits while LotesEmVoo batches are read and not yet stored. Anything that fails,
// the wait included, raises before the move (a failure while reading stops the sending, and
// the reading goes on to its end as before), so a log whose records did not all reach the
// server stays where it was and is read again at the next run (the server stores a repeated
// record once).
//
//   class TMeuImportador : public TImportaIrradiacao { void CarregarRegistros() override; ... };
//   TImportaIrradiacaoThread(adaptador.CriarImportaIrradiacao()).start();

#include "ui/main/IntegracaoFactory.h"

#include "remote/NevraLibrary.h"

#include "base/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRpcChannel;
class TRpcMessage;

class TImportaIrradiacao : public IImportadorIrradiacao
{
public:
    // Takes a message of its own (the session's client id) over the current connection's
    // channel, when there is a connection.
    TImportaIrradiacao();
    ~TImportaIrradiacao() override;

    TRpcChannel *ROChannel = nullptr;
    std::shared_ptr<TRpcMessage> ROMessage;

    int TamanhoLote = 5000;
    // Most batches read and not yet stored (the one at the server included); the reading waits
    // for an answer while that many are.
    int LotesEmVoo = 3;
    int IntervaloEsperaMs = 5000;
    // How long one batch may wait for the server's answer.
    int LimiteEsperaMs = 10 * 60 * 1000;
    // The pause between two tests of the answer; tests shorten it. Empty (the program's): the
    // importer waits on the answer itself for at most that long, so it goes on as soon as the
    // server answered.
    std::function<void(int ms)> Esperar;
    // The trace lines of the run (also written to the program's log).
    QStringList Rastro;

    // The records added (those already sent included).
    qsizetype RegistroCount() const { return m_registros; }
    // An empty file name is ignored. The moment is the log's wall clock, as the record carries it.
    void AdicionarRegistro(const QString &arquivo, const QDateTime &dataHora);
    void AdicionarRegistro(const QString &arquivo, TDateTime dataHora);
    void Executar();
    void Importar() override { Executar(); }
    // The notices of this run (refused files and lines, a run stopped), for the import log.
    QStringList Avisos() const override { return m_avisos; }
    // Forgets what this session said (as a new start of the program does); a file's notice
    // already said for its state stays said, since the workstation keeps it.
    static void EsquecerAvisosDaSessao();

protected:
    virtual void CarregarRegistros() = 0;
    virtual void MoverArquivosProcessados() = 0;
    virtual void EnviarRegistros();
    void Rastrear(const QString &texto);
    // A notice for the user (traced too). Said once while the program runs: a later run with
    // the same text only traces it.
    void Avisar(const QString &texto);
    // A refused file's notice, said once for each state of the file (its size and time), in
    // this session and the next ones: a file left in place for the next run is not reported at
    // every run nor at every start, one changed and still refused is reported again.
    void AvisarArquivo(const QString &caminho, const QString &texto);
    // Each file of the folder whose name matches none of the masks is said to be left unread
    // (once for each state of the file): a log the playout system named otherwise is not
    // silently never imported.
    void AvisarIgnorados(const QDir &pasta, const QStringList &mascaras);
    // Stops the run for a file that cannot be read whole: nothing of the run is sent and
    // nothing moves (raises EImportacaoInterrompida with `texto`); the notice names the file.
    [[noreturn]] void Interromper(const QString &caminho, const QString &texto);

private:
    struct TEnvio;
    // The batch being filled is complete: encoded now, while the server may still be busy with
    // the one before, so it goes the moment the answer is in.
    void FecharLote();
    // Sends the complete batches, one call at the server at a time; with `tudo`, until every
    // one was stored, otherwise waiting only while the read-ahead is full. A failure is kept in
    // the send, which then sends nothing more.
    void Bombear(bool tudo);

    // The batch being filled.
    TRegistroIrradicaoArray m_lote;
    // The complete batches not yet stored, encoded, in the order they are sent (the first at
    // the server while a call is pending).
    std::deque<QByteArray> m_completos;
    qsizetype m_registros = 0;
    // While Executar runs.
    std::unique_ptr<TEnvio> m_envio;
    QStringList m_avisos;
    bool m_interrompida = false;
};

// A run stopped by a file that cannot be read whole; nothing was sent, nothing moved.
ORBENTA_EXCEPTION(EImportacaoInterrompida, EValidationError)

// An importer of log files in one folder, or several: each file matching the mask is read
// whole; a file that cannot be read is moved to the subfolder "erros" and logged while the
// others are imported (one that cannot be opened now stays for the next run); after the server
// stored every record, the files read go to the subfolder "processados" (or where MoverLido
// puts them).
class TImportaIrradiacaoPasta : public TImportaIrradiacao
{
public:
    TImportaIrradiacaoPasta(QString pasta, QStringList mascaras);
    // Several folders, read in turn (blank entries skipped).
    TImportaIrradiacaoPasta(const QStringList &pastas, QStringList mascaras);

    // A file changed less than this many seconds ago is left for the next run: the playout
    // system may still be writing it.
    int SegundosSemAlteracao = 0;
    // The files left for the next run (still being written).
    const QStringList &ArquivosAdiados() const { return m_adiados; }
    // A malformed file stops the run (Interromper) in place of going to "erros", and the
    // records are sent only once every file was read: nothing of a run with a bad file goes.
    bool ErroInterrompe = false;
    // The setting the folders come from: each is mapped (CaminhoDoParametro) when read, and a
    // Windows path that maps to nothing names it.
    QString Parametro;

    const QStringList &ArquivosLidos() const { return m_lidos; }
    const QStringList &ArquivosComErro() const { return m_comErro; }

protected:
    // Reads one file's aired items (their moments as the log's wall clock, no time zone: a
    // local QDateTime costs a zone conversion each way) into `registros`; raises EValidationError naming the line
    // for a malformed file.
    virtual void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) = 0;
    void CarregarRegistros() override;
    void MoverArquivosProcessados() override;
    // Whether the file is left where it is, unread, until a later run; the base: it changed
    // within SegundosSemAlteracao.
    virtual bool Adiar(const QFileInfo &arquivo) const;
    // Where a file goes once the server stored its records; the base: the subfolder "processados".
    virtual void MoverLido(const QString &caminho);
    // Moves the file into that folder under a free name ("x.log", then "x-2.log" ...), creating
    // the folder; raises EExpectedError when it cannot.
    static void MoverPara(const QString &caminho, const QString &pastaDestino);
    // The whole file; raises EArquivoIndisponivel when it cannot be opened (the file then stays
    // where it is and is tried again at the next run).
    static QByteArray LerBytes(const QString &caminho);

private:
    void mover(const QString &caminho, const QString &subpasta);

    QStringList m_pastas;
    QStringList m_mascaras;
    QStringList m_lidos;
    QStringList m_comErro;
    QStringList m_adiados;
};

// A log that cannot be opened now (locked, no permission): left in place, not set aside.
ORBENTA_EXCEPTION(EArquivoIndisponivel, EExpectedError)

// The plain text broadcast log: one aired item a line, "dd/mm/yyyy hh:nn:ss;file"
// (Windows-1252, blank lines skipped).
class TImportaIrradiacaoTexto : public TImportaIrradiacaoPasta
{
public:
    explicit TImportaIrradiacaoTexto(QString pasta)
        : TImportaIrradiacaoPasta(std::move(pasta), {QStringLiteral("*.log")})
    {}
    static std::vector<std::pair<QString, TDateTime>> Ler(const QByteArray &bytes, const QString &nome);
    // "dd/mm/yyyy hh:nn:ss" digit by digit into the wall clock; anything else gives nothing.
    static std::optional<TDateTime> LerDataHora(QStringView texto);

protected:
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
};
