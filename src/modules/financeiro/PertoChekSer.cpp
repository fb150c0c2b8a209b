/*
 * Prints a check by sending framed text commands over a serial port and waiting for an answer to
 * each one. The caller activates the port, fills in the public fields and calls Imprimir, which
 * validates the state, builds the commands and passes each through Enviar, Receber and
 * VerificarRetorno. A failure at any of these steps throws and ends the print. The list of
 * selectable ports is shared by the whole process and decides which devices Ativar may open, so a
 * replacement list has to be set before activation.
 */
#include "PertoChekSer.h"

#include "core/Logging.h"
#include "core/StringUtils.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <utility>

namespace {

constexpr char Stx = '\x02';
constexpr char Etx = '\x03';

// Holds the one list function of the process, created on first use. Each port is listed twice, by
// short name and by system location, so either form can be picked.
TPertoChekSer::TListaPortas &pertoListaPortas()
{
    static TPertoChekSer::TListaPortas lista = [] {
        QStringList portas;
        for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
            portas << p.portName() << p.systemLocation();
        return portas;
    };
    return lista;
}

// The device of a picked port: its system location when the list names it by either form.
QString pertoDispositivo(const QString &porta)
{
    // The match is exact, including case. A short name such as "ttyUSB0" becomes its system
    // location, a listed entry that is no Qt port name is returned as it stands, and an unlisted
    // one gives an empty string, which Ativar takes as nothing to open.
    const QStringList lista = TPertoChekSer::PortasDisponiveis();
    if (!lista.contains(porta))
        return QString();
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        if (p.portName() == porta)
            return p.systemLocation();
    return porta;
}

} // namespace

TPertoChekSer::TListaPortas TPertoChekSer::SetListaPortas(TListaPortas lista)
{
    return std::exchange(pertoListaPortas(), std::move(lista));
}

QStringList TPertoChekSer::PortasDisponiveis()
{
    // An empty function counts as an empty list, so no port can then be opened.
    return pertoListaPortas() ? pertoListaPortas()() : QStringList();
}

TPertoChekSer::TPertoChekSer() = default;

// Defined here because the header only forward-declares QSerialPort, and the unique_ptr needs the
// complete type to destroy it.
TPertoChekSer::~TPertoChekSer()
{
    if (m_porta && m_porta->isOpen())
        m_porta->close();
}

bool TPertoChekSer::Ativar(const QString &APorta)
{
    FErroCode = 0;
    // This text is for display and for ValidarEstado; the device is looked up from APorta in its
    // own case. It is set even if opening fails, so a filled FPorta does not mean an open port.
    FPorta = APorta.toUpper() + QStringLiteral(":4800,N,8,1");
    bool ativada = false;
    const QString dispositivo = pertoDispositivo(APorta.trimmed());
    if (!dispositivo.isEmpty()) {
        m_porta = std::make_unique<QSerialPort>();
        m_porta->setPortName(dispositivo);
        ativada = m_porta->open(QIODevice::ReadWrite);
        if (ativada) {
            m_porta->setBaudRate(QSerialPort::Baud4800);
            m_porta->setParity(QSerialPort::NoParity);
            m_porta->setDataBits(QSerialPort::Data8);
            m_porta->setStopBits(QSerialPort::OneStop);
            m_porta->setFlowControl(QSerialPort::NoFlowControl);
            // Drops bytes left in the buffers, which Receber could otherwise take for the answer
            // to the first command.
            m_porta->clear();
        }
    }
    TLog::Instance().LogValue(QStringLiteral("Porta Ativada"), ativada);
    return ativada;
}

bool TPertoChekSer::Desativar()
{
    FErroCode = 0;
    FPorta.clear();
    // Taken before closing, since the result tells whether there was an open port to close.
    const bool desativada = m_porta && m_porta->isOpen();
    if (m_porta)
        m_porta->close();
    m_porta.reset();
    TLog::Instance().LogValue(QStringLiteral("Porta Desativada"), desativada);
    return desativada;
}

void TPertoChekSer::ValidarEstado() const
{
    // Tests only that Ativar was called since the last Desativar; a port that failed to open is
    // caught later, in Enviar.
    if (FPorta.isEmpty())
        throw EPertoChekError(QStringLiteral("Porta \"COM\" não foi ativada."));
    if (FBanco.size() != 3)
        throw EPertoChekError(QStringLiteral("Banco precisa ter 3 dígitos."));
}

QStringList TPertoChekSer::Comandos() const
{
    const QDate dia = FData.date();
    // The amount in whole cents; a fraction of a cent is dropped.
    const std::int64_t centavos = FValor.raw() / (TCurrency::Scale / 100);
    // Padding keeps the bank code at a fixed position: 1234.56 with bank 341 gives "$0",
    // "000000123456" and "341", sent as "$0000000123456341". The free texts are normalized so that
    // they cannot carry the command marks "!", "%", "#" and "$".
    return {QStringLiteral("!") + dia.toString(QStringLiteral("ddMMyy")), QStringLiteral("%") + Normalizar(FFavorecido),
            QStringLiteral("#") + Normalizar(FCidade),
            QStringLiteral("$0") + QStringLiteral("%1").arg(centavos, 12, 10, QLatin1Char('0')) + FBanco};
}

void TPertoChekSer::Imprimir()
{
    TLogMethod log(QStringLiteral("TPertoChekSer"), QStringLiteral("Imprimir"));
    ValidarEstado();
    // The next command waits until the previous answer is accepted; an exception leaves the
    // remaining ones unsent.
    for (const QString &comando : Comandos()) {
        Enviar(comando);
        VerificarRetorno(Receber());
    }
}

void TPertoChekSer::Enviar(const QString &comando)
{
    const QByteArray quadro = Stx + comando.toLatin1() + Etx;
    bool enviado = m_porta && m_porta->isOpen() && m_porta->write(quadro) == quadro.size();
    // write only queues the bytes, so the frame counts as sent once the queue is empty or the wait
    // reports progress. FErroCode is 1 after a send and 0 after a failure.
    enviado = enviado && (m_porta->bytesToWrite() == 0 || m_porta->waitForBytesWritten(TempoResposta));
    FErroCode = enviado ? 1 : 0;
    if (!enviado)
        throw EPertoChekError(QStringLiteral("Erro no envio do comando (%1)").arg(comando));
    TLog::Instance().LogValue(QStringLiteral("Comando Enviado"), comando);
}

QString TPertoChekSer::Receber()
{
    QByteArray resposta;
    bool completa = false;
    QElapsedTimer relogio;
    // Started once for the whole answer, so an answer arriving in pieces does not renew the
    // allowed time with each piece.
    relogio.start();
    while (!completa && relogio.elapsed() < TempoResposta) {
        if (m_porta->bytesAvailable() == 0 && !m_porta->waitForReadyRead(int(TempoResposta - relogio.elapsed())))
            break;
        resposta += m_porta->readAll();
        // ETX may arrive several reads after STX, so the search runs over all the bytes gathered.
        // What follows ETX is discarded, and further down so is what precedes STX.
        const qsizetype fim = resposta.indexOf(Etx);
        if (fim >= 0) {
            resposta.truncate(fim);
            completa = true;
        }
    }
    if (const qsizetype inicio = resposta.indexOf(Stx); inicio >= 0)
        resposta.remove(0, inicio + 1);
    // Up to the first zero byte, at most 256 characters.
    if (const qsizetype zero = resposta.indexOf('\0'); zero >= 0)
        resposta.truncate(zero);
    resposta.truncate(256);
    // One more than the length, so that a complete but empty answer gives 1 and 0 stays reserved
    // for failure. An answer of "!000" gives 5.
    FErroCode = completa ? int(resposta.size()) + 1 : 0;
    if (!completa)
        throw EPertoChekError(QStringLiteral("Erro na recepção do comando"));
    const QString texto = QString::fromLatin1(resposta);
    TLog::Instance().LogValue(QStringLiteral("Retorno"), texto);
    return texto;
}

void TPertoChekSer::VerificarRetorno(const QString &retorno)
{
    bool numero = false;
    // The first character is skipped and the next three are the code: "!000" is accepted, and
    // "!011" throws the text of code 11. Fewer than three characters or no number becomes -1,
    // which DescricaoErro reports as unknown. A leading "=" is accepted whatever follows it.
    int codigo = retorno.mid(1, 3).toInt(&numero);
    if (!numero || retorno.mid(1, 3).size() != 3)
        codigo = -1;
    if (codigo == 0 || retorno.startsWith(u'='))
        return;
    TLog::Instance().LogError(QStringLiteral("Código do retorno com erro (%1)").arg(retorno));
    throw EPertoChekError(DescricaoErro(codigo));
}

QString TPertoChekSer::Normalizar(const QString &texto)
{
    static const QString proibidos = QStringLiteral("!@#$%¨&*()-_=+{}[]<>,.|?\\/ªº°§¬¢£³²`´^~");
    QString saida;
    // Works on a copy of each character, so the source text is unchanged. Only plain a to z are
    // upper-cased here; accented letters pass through to RemoverAcentos. Spaces are kept, so
    // "Silva & Cia." becomes "SILVA  CIA" with two spaces.
    for (QChar c : texto) {
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
        if (proibidos.contains(c))
            continue;
        saida += c;
    }
    return TStringUtils::RemoverAcentos(saida);
}

QString TPertoChekSer::DescricaoErro(int codigo)
{
    switch (codigo) {
    case 0: return QStringLiteral("Sucesso na execução do comando.");
    case 1: return QStringLiteral("Mensagem com dados inválidos.");
    case 2: return QStringLiteral("Tamanho de mensagem inválido.");
    case 5: return QStringLiteral("Leitura dos caracteres magnéticos inválida.");
    case 6: return QStringLiteral("Problemas no acionamento do motor 1.");
    case 8: return QStringLiteral("Problemas no acionamento do motor 2.");
    case 9: return QStringLiteral("Banco diferente do solicitado.");
    case 11: return QStringLiteral("Sensor 1 obstruído.");
    case 12: return QStringLiteral("Sensor 2 obstruído.");
    case 13: return QStringLiteral("Sensor 4 obstruído.");
    case 14: return QStringLiteral("Erro no posicionamento da cabeça de impressão (relativo a S4).");
    case 16: return QStringLiteral("Dígito verificador do cheque não confere.");
    case 17: return QStringLiteral("Ausência de caracteres magnéticos ou cheque na posição errada.");
    case 18: return QStringLiteral("Tempo esgotado.");
    case 19: return QStringLiteral("Documento mal inserido.");
    case 20: return QStringLiteral("Cheque preso durante o alinhamento (S1 e S2 desobstruídos).");
    case 21: return QStringLiteral("Cheque preso durante o alinhamento (S1 obstruído e S2 desobstruído).");
    case 22: return QStringLiteral("Cheque preso durante o alinhamento (S1 desobstruído e S2 obstruído).");
    case 23: return QStringLiteral("Cheque preso durante o alinhamento (S1 e S2 obstruídos).");
    case 24: return QStringLiteral("Cheque preso durante o preenchimento (S1 e S2 desobstruídos).");
    case 25: return QStringLiteral("Cheque preso durante o preenchimento (S1 obstruído e S2 desobstruído).");
    case 26: return QStringLiteral("Cheque preso durante o preenchimento (S1 desobstruído e S2 obstruído).");
    case 27: return QStringLiteral("Cheque preso durante o preenchimento (S1 e S2 obstruídos).");
    case 28: return QStringLiteral("Caractere inexistente.");
    case 30: return QStringLiteral("Não há cheques na memória.");
    case 31: return QStringLiteral("Lista negra interna cheia");
    case 42: return QStringLiteral("Cheque ausente.");
    case 43: return QStringLiteral("PINPad ou teclado ausente.");
    case 50: return QStringLiteral("Erro de transmissão.");
    case 51: return QStringLiteral("Erro de transmissão: Impressora offline, desconectada ou ocupada.");
    case 52: return QStringLiteral("Erro no pin pad.");
    case 60: return QStringLiteral("Cheque na lista negra.");
    case 73: return QStringLiteral("Cheque não encontrado na lista negra.");
    case 74: return QStringLiteral("Comando cancelado.");
    case 84: return QStringLiteral("Arquivo de layout´s cheio");
    case 85: return QStringLiteral("Layout inexistente na memória.");
    case 91: return QStringLiteral("Leitura de cartão inválida.");
    case 92: return QStringLiteral("Erro na leitura da trilha 1 (somente para leitora 2 trilhas)");
    case 93: return QStringLiteral("Erro na leitura da trilha 2 (somente para leitora 2 trilhas)");
    case 94: return QStringLiteral("Erro na leitura da trilha 3 (somente para leitora 2 trilhas)");
    case 97: return QStringLiteral("Cheque na posição errada.");
    case 111: return QStringLiteral("PINPad não retornou EOT.");
    case 150: return QStringLiteral("PINPad não retornou ACK.");
    case 155: return QStringLiteral("PINPad não responder.");
    case 171: return QStringLiteral("Tempo esgotado na resposta do PINPad.");
    case 253: return QStringLiteral("Erro em equipamento fiscal (Sem cidade, Falta redução Z, etc....)");
    case 255: return QStringLiteral("Comando inexistente.");
    // Keeps the number for codes without a text: 99 gives "99 - Erro desconhecido".
    default: return QStringLiteral("%1 - Erro desconhecido").arg(codigo);
    }
}
