/*
 * Carries the call desk's rules without touching its widgets. RegistrarAtendimento drives the
 * steps of an IPassosAtendimento and turns their answers into one TFimAtendimento; the order
 * matters, because nothing done by an earlier step is undone when a later one stops the run.
 * IncluirNasPromocoes walks a data set and leaves both prompting and enrolling to the callbacks it
 * is given. The request list, the search conditions and the stopwatch are independent of each
 * other and hold only their own state.
 */
#include "AtendimentoRegras.h"

#include "core/StringUtils.h"
#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

TFimAtendimento RegistrarAtendimento(IPassosAtendimento &passos, bool permitirSemMusicaOuPromocao)
{
    if (!passos.OuvinteVazio()) {
        if (!passos.ValidarIdadeMinima())
            return faIdadeRecusada;
        passos.AtualizarBanimento();
        if (!passos.GravarOuvinte())
            return faOuvinteNaoGravado;
        const TResultadoPromocoes promocoes = passos.IncluirNasPromocoes();
        if (promocoes == rpCancelado)
            return faPromocaoCancelada;
        // Called on its own line, not inside the condition below, where short-circuiting would
        // skip storing the requests whenever a promotion had been enrolled.
        const bool pedidos = passos.RegistrarPedidosMusicais();
        if (promocoes != rpIncluido && !pedidos && !permitirSemMusicaOuPromocao)
            throw EValidationError(QStringLiteral("É preciso indicar uma música ou participar de uma promoção!"));
    }
    // A message without a listener is refused by the message record itself.
    passos.RegistrarMensagem();
    // Asked again because the message step above also runs for an empty listener, while a
    // participation and polls need one.
    if (passos.OuvinteVazio())
        return faSemOuvinte;
    passos.RegistrarParticipacao();
    passos.ResponderEnquetes();
    passos.LimparAtendimento();
    return faRegistrado;
}

TResultadoPromocoes IncluirNasPromocoes(TDataSet &promocoes, const TPerguntarInformacao &perguntar,
                                        const std::function<void(const QString &)> &avisar,
                                        const TInscreverEmPromocao &inscrever)
{
    if (!promocoes.Active())
        return rpNenhumaSelecionada;
    TResultadoPromocoes resultado = rpNenhumaSelecionada;
    const int posicao = promocoes.RecNo();
    // The loop moves the cursor, so every return after it goes through here; the range check
    // covers a set that had no current row.
    const auto voltar = [&] {
        if (posicao > 0 && posicao <= promocoes.RecordCount())
            promocoes.SetRecNo(posicao);
    };
    for (promocoes.First(); !promocoes.Eof(); promocoes.Next()) {
        if (CampoDe(promocoes, "SELECT").AsString() != u"1")
            continue;
        QString info;
        if (CampoDe(promocoes, "SOLICITARINFORMACOES").AsString() == u"1") {
            for (;;) {
                info.clear();
                if (!perguntar(CampoDe(promocoes, "NOME").AsString(),
                               CampoDe(promocoes, "INFORMACOESADICIONAIS").AsString(), info)) {
                    // Rows enrolled before the cancel stay enrolled and unticked, yet the result
                    // is rpCancelado, not rpIncluido.
                    voltar();
                    return rpCancelado;
                }
                if (info.size() <= 250)
                    break;
                avisar(QStringLiteral("Informação adicional grande demais, máximo 250 caracteres!"));
            }
        }
        inscrever(CampoDe(promocoes, "PROMOCAO_ID").AsString(), info);
        // Unticked only after inscrever returned: if it throws, this row stays ticked, while rows
        // already done are not enrolled twice on a retry.
        promocoes.Edit();
        CampoDe(promocoes, "SELECT").SetAsString(QStringLiteral("0"));
        promocoes.Post();
        resultado = rpIncluido;
    }
    voltar();
    return resultado;
}

bool TListaPedidos::Adicionar(const QString &tipo, const QString &musicaId, const QString &descricao)
{
    bool temTipo = false;
    bool temMusica = false;
    for (const TPedidoAtendimento &p : m_itens) {
        temTipo = temTipo || p.Tipo == tipo;
        temMusica = temMusica || p.MusicaID == musicaId;
    }
    if (temTipo && temMusica)
        return false;
    // The values follow the field order of TPedidoAtendimento, not the parameter order; all three
    // are QString, so a swap would still compile.
    m_itens.append({tipo, descricao, musicaId});
    return true;
}

QStringList CamposPesquisaOuvinte()
{
    return {QStringLiteral("CELULAR"), QStringLiteral("EMAIL"), QStringLiteral("NOME"), QStringLiteral("RG"),
            QStringLiteral("TELEFONE")};
}

void PesquisarOuvintes(TQueryDataSet &ouvintes, const QString &campo, const QString &texto, QWidget *controle)
{
    const QString digitado = texto.trimmed();
    const QString reduzido = TStringUtils::SomenteAZ09(digitado);
    if (reduzido.size() < 3)
        throw EValidationError(QStringLiteral("Informe pelo menos 3 caracteres para pesquisar!"), controle);
    if (digitado.size() > 100)
        throw EValidationError(QStringLiteral("O texto a ser pesquisado é muito longo."), controle);
    // Reached only after both checks, so a refused text leaves the previous result open.
    ouvintes.Close();
    ouvintes.ClearConditions();
    // Set before the conditions are added and put back to AND afterwards. With no field chosen,
    // five fields times two texts give ten alternatives.
    ouvintes.DefaultOperator = qoOR;
    const QStringList campos = campo.isEmpty() ? CamposPesquisaOuvinte() : QStringList{campo};
    for (const QString &c : campos) {
        ouvintes.AddCondition(c, qcContaining, TVariant(digitado));
        ouvintes.AddCondition(c, qcContaining, TVariant(reduzido));
    }
    ouvintes.DefaultOperator = qoAND;
}

TCronometroAtendimento::TCronometroAtendimento(std::function<QDateTime()> agora) : m_agora(std::move(agora))
{
    if (!m_agora)
        m_agora = [] { return QDateTime::currentDateTime(); };
}

void TCronometroAtendimento::Iniciar()
{
    if (m_rodando)
        return;
    m_inicio = m_agora();
    m_rodando = true;
}

void TCronometroAtendimento::Parar()
{
    m_rodando = false;
}

int TCronometroAtendimento::Segundos() const
{
    if (!m_inicio.isValid())
        return 0;
    // Clamped at 0 in case the clock is set back during a call. Parar keeps m_inicio, so this goes
    // on counting after a stop, unlike Texto.
    return int(qMax<qint64>(0, m_inicio.secsTo(m_agora())));
}

QString TCronometroAtendimento::Texto() const
{
    if (!m_rodando)
        return QStringLiteral("00:00");
    const int s = Segundos();
    // 3725 seconds are 62 minutes and 5 seconds, shown as "02:05".
    return QStringLiteral("%1:%2").arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TextoMusicaProgramadaHoje(const QList<int> &horas)
{
    QString texto = QStringLiteral("Música programada hoje!\nHoras:\n\n");
    for (int h : horas)
        texto += QString::number(h) + QLatin1Char('\n');
    return texto;
}
