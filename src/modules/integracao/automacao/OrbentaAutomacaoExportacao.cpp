/*
 * Turns one day's programme into the playlist file of the playout system and writes the texts read
 * live on air beside it. DoExecutar runs the steps: it checks the day's codes against the audio
 * library, has TOrbentaAutomacaoGerador build the lines in FProgramacao, saves them as a .pgm file
 * and exports the testimonial texts to a day folder in each destination. The library check and the
 * testimonials report EError failures to the log, so the playlist does not depend on a reachable
 * library. Times in the playlist are seconds of the day, converted from frames where the programme
 * stores frames.
 */
#include "OrbentaAutomacaoExportacao.h"

#include "ArquivoDM.h"
#include "ServidorAutomacao.h"

#include "comercial/MaterialData.h"
#include "comercial/ProgramacaoBO.h"
#include "comercial/VinhetaData.h"

#include "playout/AutomacaoUtils.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"
#include "base/Guid.h"
#include "base/Win1252Codec.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// The last second of the day, 82800 + 3540 + 59 = 86399.
constexpr std::int64_t pgmFimDoDia = 23 * 3600 + 59 * 60 + 59;

std::int64_t pgmSegundos(std::int64_t frames)
{
    return TTimeFormat::FramesToSeconds(frames);
}

// Linha encloses the texts in quotes without an escape for quotes inside them, so a quote left in
// a title would end its field early.
QString pgmSemAspas(const QString &t)
{
    QString s = t;
    return s.remove(u'"');
}

// The default serves both a parameter that is not registered and one whose value is invalid.
QVariant pgmParametro(const QString &nome, const QVariant &padrao)
{
    const TParamManager &m = GetParamManager();
    if (!m.HasParam(nome))
        return padrao;
    const QVariant v = m.GetParamValue(nome);
    return v.isValid() ? v : padrao;
}

// The next fixed point from item i: a break or a synchronism of its hour, else the next hour's
// start, else the end of the day.
std::int64_t pgmProximaAncora(const std::vector<TItemMus *> &itens, std::size_t i)
{
    // The scan starts at item i itself, so a break or synchronism is its own anchor. If item i is
    // a song of hour 10 and the next item belongs to hour 11, the anchor is 11 * 3600 = 39600. The
    // index must be within the list.
    const int hora = itens[i]->Hora;
    for (std::size_t j = i; j < itens.size(); ++j) {
        if (itens[j]->Hora != hora)
            return std::int64_t(itens[j]->Hora) * 3600;
        if (const auto *b = dynamic_cast<const TCustomBreak *>(itens[j]->Item))
            return pgmSegundos(b->Horario());
        if (const auto *s = dynamic_cast<const TSincronismo *>(itens[j]->Item))
            return s->Horario.ToSeconds();
    }
    return pgmFimDoDia;
}

// An item without a code still gets a line, carrying the OutroComando mark in place of the code.
QString pgmOuAsterisco(const QString &codigo)
{
    return codigo.trimmed().isEmpty() ? TAutomacaoUtils::OutroComando : codigo.trimmed();
}

} // namespace

QString TExportacaoItem::Linha() const
{
    // The clamp keeps the hour at two digits, so the time column has a fixed width: 3725 gives
    // 01:02:05, a negative time 00:00:00, and anything beyond 99:59:59 stays there.
    const std::int64_t t = std::clamp<std::int64_t>(Horario, 0, 99 * 3600 + 59 * 60 + 59);
    const QString hora = QStringLiteral("%1:%2:%3")
                             .arg(t / 3600, 2, 10, QLatin1Char('0'))
                             .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(t % 60, 2, 10, QLatin1Char('0'));
    const auto aspas = [](const QString &s) { return u'"' + s + u'"'; };
    return QStringList{hora,
                       aspas(Codigo),
                       aspas(pgmSemAspas(MusicaDescricao)),
                       aspas(pgmSemAspas(ClienteArtista)),
                       aspas(TestemunhalID),
                       aspas(OrigemBloco)}
        .join(u',');
}

// Walks the items with a running clock `t` in seconds. Hour changes, breaks and synchronisms set
// the clock to a fixed time; songs and insertions advance it by their length. `ancorado` tells
// that `t` comes from a fixed time and not from added lengths.
void TOrbentaAutomacaoGerador::Gerar(const TProgramacao &programacao, QStringList &resultado) const
{
    resultado.clear();
    const std::vector<TItemMus *> &itens = programacao.Items();
    std::int64_t t = 0;
    int horaAtual = 0;
    bool ancorado = true;
    const auto linha = [&resultado, &t](const QString &codigo, const QString &descricao, const QString &cliente,
                                        const QString &testemunhal, const QString &origem) {
        resultado << TExportacaoItem{t, codigo, descricao, cliente, testemunhal, origem}.Linha();
    };
    const QString c = QStringLiteral("C");
    const QString m = QStringLiteral("M");
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const TItemMus &item = *itens[i];
        const std::int64_t ancora = pgmProximaAncora(itens, i);
        // Keeps accumulated lengths from running past the next fixed point. With a break at
        // 10:15:00 (36900) and the clock at 36930, the next song is written at 36899. The flag
        // stays false, so further songs before that break get 36899 too. An anchored clock is left
        // alone, since pulling it back would place an item before the fixed time just written.
        if (t >= ancora && !ancorado)
            t = ancora - 1;
        // A new hour restarts the clock at its first second, whether the previous hour ended short
        // or ran over.
        if (item.Hora != horaAtual) {
            horaAtual = item.Hora;
            t = std::int64_t(horaAtual) * 3600;
            ancorado = true;
        }
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item.Item)) {
            // The break's own time replaces the clock, including a value just pulled back above.
            t = pgmSegundos(bk->Horario());
            const QString quando = QStringLiteral("Break %1:%2")
                                       .arg(t / 3600, 2, 10, QLatin1Char('0'))
                                       .arg(t / 60 % 60, 2, 10, QLatin1Char('0'));
            // The break's line is written even with the commercial export off, so the playlist
            // keeps its break marks; only the content below depends on the option.
            linha(bk->Rede() ? TAutomacaoUtils::BreakRede : TAutomacaoUtils::BreakLocal,
                  bk->Rede() ? quando + QStringLiteral(" (Rede)") : quando, {}, {}, c);
            ancorado = true;
            if (!ExportarComercial)
                continue;
            const bool gravada = bk->ExisteInsercaoGravada();
            // A network break with a recorded insertion is framed by FecharCanalRede before the
            // insertions and AbrirCanalRede after them. Without a recorded insertion neither line
            // is written, and no STOP either.
            if (gravada && bk->Rede())
                linha(TAutomacaoUtils::FecharCanalRede, TAutomacaoUtils::Descricao(TAutomacaoUtils::FecharCanalRede),
                      {}, {}, c);
            for (const TInsercao *ins : bk->Insercoes()) {
                // The placeholder of a break no vignette fitted is not aired.
                if (ins->Titulo == TituloNenhumaVinhetaValida)
                    continue;
                // Only a live insertion carries its material id here; exportarTestemunhais selects
                // the texts to write by the same condition.
                linha(pgmOuAsterisco(ins->Arquivo), ins->MaterialDescricao, ins->ClienteNome,
                      ins->AoVivo ? ins->MaterialID : QString(), c);
                // Capped at 23:59:59, so a long last break does not give times of the following
                // day.
                t = std::min(pgmFimDoDia, t + pgmSegundos(ins->Tempo));
                ancorado = false;
            }
            if (gravada) {
                if (bk->Rede())
                    linha(TAutomacaoUtils::AbrirCanalRede, TAutomacaoUtils::Descricao(TAutomacaoUtils::AbrirCanalRede),
                          {}, {}, c);
                // STOP comes last, after the network channel line, and follows the option for the
                // kind of break.
                if (bk->Rede() ? StopNoFinalBreakRede : StopNoFinalBreakLocal)
                    linha(TAutomacaoUtils::Stop, TAutomacaoUtils::Descricao(TAutomacaoUtils::Stop), {}, {}, c);
            }
            continue;
        }
        // This also leaves out the synchronism lines, which are handled below although they carry
        // the mark "C".
        if (!ExportarMusical)
            continue;
        if (const auto *s = dynamic_cast<const TMusica *>(item.Item)) {
            linha(pgmOuAsterisco(s->FArquivo), s->FNome, s->FInterprete, {}, m);
            // Songs are the one musical item that advances the clock. Programme items, comments
            // and voice-overs share the time of what follows them.
            t += pgmSegundos(s->FTempo);
            ancorado = false;
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item.Item)) {
            linha(pgmOuAsterisco(p->Arquivo), p->Descricao, p->Programa, {}, m);
        } else if (const auto *k = dynamic_cast<const TComentario *>(item.Item)) {
            linha(TAutomacaoUtils::OutroComando,
                  k->Descricao.trimmed().isEmpty() ? QStringLiteral("<< Nenhum Comentário >>") : k->Descricao, {}, {},
                  m);
        } else if (const auto *l = dynamic_cast<const TLocucao *>(item.Item)) {
            linha(pgmOuAsterisco(l->Arquivo), l->Descricao, QStringLiteral("Locução"), {}, m);
        } else if (const auto *y = dynamic_cast<const TSincronismo *>(item.Item)) {
            // Like a break, a synchronism sets the clock to its own time before its line is
            // written.
            t = y->Horario.ToSeconds();
            linha(dynamic_cast<const TSincronismoExato *>(y) ? TAutomacaoUtils::SincronismoExato
                                                             : TAutomacaoUtils::SincronismoAproximado,
                  {}, {}, {}, c);
            ancorado = true;
        }
    }
}

// --- testimonials ---------------------------------------------------------------------------

void TExportadorTestemunhais::Exportar(const std::vector<TTextoTestemunhal> &materiais, const QString &caminho)
{
    // OnLog is optional; without a receiver the messages are dropped.
    const auto log = [this](const QString &texto) {
        if (OnLog)
            OnLog(texto);
    };
    // mkpath succeeds when the folder already exists, so exporting the same day again is not an
    // error.
    if (!QDir().mkpath(caminho)) {
        log(QStringLiteral("Erro ao salvar testemunhal: não foi possível criar a pasta ") + caminho);
        return;
    }
    const QString pasta = TRadioExp::ComDelimitador(caminho);
    bool vazioNestaPasta = false;
    for (const TTextoTestemunhal &t : materiais) {
        try {
            QByteArray bytes;
            // Registered texts are written in Windows-1252, while the placeholder for a blank text
            // is UTF-8 with a byte order mark. The file is written for a blank text as well, so
            // the id in the playlist has something to open.
            if (!t.Texto.trimmed().isEmpty()) {
                bytes = TWin1252Codec::encode(t.Texto);
            } else {
                // The heading is logged before the first blank text of the folder.
                // m_vaziosListados is set after the loop and not here, otherwise just the first
                // blank text would be listed.
                if (!m_vaziosListados) {
                    if (!vazioNestaPasta)
                        log(QStringLiteral("Testemunhais com texto vazio:"));
                    log(QStringLiteral(" - %1 / %2").arg(t.Cliente, t.Descricao));
                    vazioNestaPasta = true;
                }
                bytes = QByteArray("\xEF\xBB\xBF") + QStringLiteral("<<< TEXTO NÃO CADASTRADO >>>").toUtf8();
            }
            const QString arquivo = pasta + Guid::strip(t.MaterialID);
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
            // write leaves the former text in place. The error is caught inside the loop, which
            // lets the remaining texts still be written.
            QSaveFile f(arquivo);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                throw EExpectedError(QStringLiteral("%1: %2").arg(arquivo, f.errorString()));
        } catch (const EError &e) {
            TLog::Instance().LogException(QStringLiteral("Exportação de testemunhais"), e);
            log(QStringLiteral("Erro ao salvar testemunhal: ") + e.message());
        }
    }
    // The blank texts are listed in the first folder only.
    if (vazioNestaPasta)
        m_vaziosListados = true;
}

// --- the exporter ---------------------------------------------------------------------------

TOrbentaAutomacaoExportacao::TOrbentaAutomacaoExportacao(QObject *owner)
    : TRadioExp(owner), FDmArquivo(std::make_unique<TDmArquivo>())
{
    setObjectName(QStringLiteral("OrbentaAutomacaoExportacao"));
    // Registration comes before LerParametros, which looks the parameters up by name.
    OrbentaAutomacaoParametros::Registrar(GetParamManager());
    TOrbentaAutomacaoExportacao::LerParametros();
    // Without a library server the export still runs; the audio check is skipped and logged.
    try {
        TServidoresAutomacao::ConfigurarConexaoBibliotecaAudio(FDmArquivo->Conexao());
        PossuiBibliotecaAudio = true;
    } catch (const EValidationError &) {
        PossuiBibliotecaAudio = false;
    }
    TDmArquivo *dm = FDmArquivo.get();
    // Answers which of the given codes the library knows. The codes must be upper case, as
    // CodigosDoDia delivers them, because the query is told to compare in upper case. The lambda
    // holds a plain pointer to the data module owned by FDmArquivo, so it must not be called after
    // the exporter is gone.
    CodigosNaBiblioteca = [dm](const QStringList &codigos) {
        dm->Conexao().Abrir();
        dm->CarregarBibliotecaPorCodigo(codigos, true);
        QStringList achados;
        TClientDataSet &ds = dm->cdsArquivo;
        if (ds.Active())
            for (ds.First(); !ds.Eof(); ds.Next())
                achados << ds.FieldByName(QStringLiteral("CODIGO")).AsString();
        dm->Conexao().Fechar();
        return achados;
    };
    // The rows are copied into plain structures because the data module lives only for the
    // duration of the call. Conditions are cleared before the id list is added, so the list alone
    // selects the materials.
    CarregarTextos = [](const QStringList &ids) {
        std::vector<TTextoTestemunhal> textos;
        TDmMaterial materiais;
        TQueryDataSet &ds = *materiais.DataSet();
        ds.Close();
        ds.ClearConditions();
        QStringList itens;
        for (const QString &id : ids)
            itens << u'\'' + id + u'\'';
        ds.AddCondition(QStringLiteral("CODIGO"), qcIn, TVariant(itens.join(u',')));
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next())
            textos.push_back({ds.FieldByName(QStringLiteral("CODIGO")).AsString(),
                              ds.FieldByName(QStringLiteral("CLIENTE")).AsString(),
                              ds.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                              ds.FieldByName(QStringLiteral("TEXTO")).AsString()});
        return textos;
    };
}

TOrbentaAutomacaoExportacao::~TOrbentaAutomacaoExportacao() = default;

// The network STOP defaults to true and the other options to false, so a missing parameter turns
// off the exports but not that STOP.
void TOrbentaAutomacaoExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    PastasDestino = pgmParametro(OrbentaAutomacaoParametros::CaminhoExportacao, QString()).toString();
    ParametroPastasDestino = OrbentaAutomacaoParametros::CaminhoExportacao;
    ExportarComercial = pgmParametro(OrbentaAutomacaoParametros::ExportarComercial, false).toBool();
    ExportarMusical = pgmParametro(OrbentaAutomacaoParametros::ExportarMusical, false).toBool();
    StopNoFinalBreakLocal = pgmParametro(OrbentaAutomacaoParametros::StopNoFinalBreakLocal, false).toBool();
    StopNoFinalBreakRede = pgmParametro(OrbentaAutomacaoParametros::StopNoFinalBreakRede, true).toBool();
}

// Year first and zero-padded, so the files sort by day.
QString TOrbentaAutomacaoExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pgm");
}

// Collects the distinct codes to look up in the library. Codes are trimmed and put in upper case
// before the duplicate test, so " abc1 " and "ABC1" count once; blanks and automation commands are
// left out because they name no audio file. Sorting gives the missing list in the log a stable
// order.
QStringList TOrbentaAutomacaoExportacao::CodigosDoDia(const TProgramacao &prog)
{
    QSet<QString> vistos;
    QStringList codigos;
    const auto incluir = [&](const QString &codigo) {
        const QString c = codigo.trimmed().toUpper();
        if (c.isEmpty() || TAutomacaoUtils::IsComandoAutomacao(c) || vistos.contains(c))
            return;
        vistos.insert(c);
        codigos << c;
    };
    for (const TItemMus *item : prog.Items()) {
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item))
            for (const TInsercao *ins : bk->Insercoes())
                incluir(ins->Arquivo);
        else if (const auto *s = dynamic_cast<const TMusica *>(item->Item))
            incluir(s->FArquivo);
        else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item))
            incluir(p->Arquivo);
    }
    codigos.sort();
    return codigos;
}

// FProgramacao is emptied first so a second run starts clean. The library check just writes to the
// log and does not stop the export; the playlist must be generated before salvarPlayList copies
// it.
void TOrbentaAutomacaoExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    FProgramacao.clear();
    verificarItensSemArquivoAudio();
    gerarProgramacao();
    salvarPlayList();
    exportarTestemunhais();
}

void TOrbentaAutomacaoExportacao::verificarItensSemArquivoAudio()
{
    const QString naoVerificada = QStringLiteral("Existência dos arquivos no automação não será verificada.");
    // CodigosNaBiblioteca needs the connection the constructor configured, so without a library
    // server the method ends before calling it.
    if (!PossuiBibliotecaAudio) {
        EscreverLog(QStringLiteral("Servidor de Biblioteca de Áudio não está configurado."));
        EscreverLog(naoVerificada);
        return;
    }
    const QStringList codigos = CodigosDoDia(*Prog());
    QStringList achados;
    // A library that cannot be read is logged and the method returns, because comparing against an
    // empty answer would report the whole day as missing.
    try {
        achados = CodigosNaBiblioteca(codigos);
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Verificação dos áudios no Orbenta Automação"), e);
        EscreverLog(QStringLiteral("Erro ao conectar ao automação: ") + e.message());
        EscreverLog(naoVerificada);
        return;
    }
    // The library's codes are brought to the same trimmed upper-case form as `codigos`, otherwise
    // a code stored in lower case would be reported as missing.
    QSet<QString> existentes;
    for (const QString &a : std::as_const(achados))
        existentes.insert(a.trimmed().toUpper());
    QStringList faltando;
    for (const QString &c : codigos)
        if (!existentes.contains(c))
            faltando << QStringLiteral("- %1").arg(c);
    if (faltando.isEmpty())
        return;
    EscreverLog(QStringLiteral("Não encontrado no Automação:"));
    for (const QString &f : std::as_const(faltando))
        EscreverLog(f);
}

void TOrbentaAutomacaoExportacao::gerarProgramacao()
{
    EscreverLog(QStringLiteral("Gerando playlist..."));
    TOrbentaAutomacaoGerador gerador;
    gerador.ExportarComercial = ExportarComercial;
    gerador.ExportarMusical = ExportarMusical;
    gerador.StopNoFinalBreakLocal = StopNoFinalBreakLocal;
    gerador.StopNoFinalBreakRede = StopNoFinalBreakRede;
    gerador.Gerar(*Prog(), FProgramacao);
}

// Hands the lines to the base class through FArquivosExportacaoLista, which owns the file object.
// The list is emptied after saving, so the next run does not write this file again.
void TOrbentaAutomacaoExportacao::salvarPlayList()
{
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome = NomeArquivo(Prog()->Data());
    arquivo->Conteudo = FProgramacao;
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    SalvarArquivos();
    FArquivosExportacaoLista.clear();
}

// Gathers each live material once, in order of appearance, even if it airs in several breaks. With
// none, no text is loaded and no day folder is created here.
void TOrbentaAutomacaoExportacao::exportarTestemunhais()
{
    QStringList ids;
    for (const TItemMus *item : Prog()->Items())
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item))
            for (const TInsercao *ins : bk->Insercoes())
                if (ins->AoVivo && !ins->MaterialID.isEmpty() && !ids.contains(ins->MaterialID))
                    ids << ins->MaterialID;
    if (ids.isEmpty())
        return;
    std::vector<TTextoTestemunhal> textos;
    // The texts are read once and reused for the destination folders; if reading fails there is
    // nothing to write and the method ends after logging.
    try {
        textos = CarregarTextos(ids);
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Exportação de testemunhais"), e);
        EscreverLog(QStringLiteral("Erro ao salvar testemunhal: ") + e.message());
        return;
    }
    // One exporter serves the whole loop because it remembers that the blank texts were already
    // listed; a new one per folder would repeat the list.
    TExportadorTestemunhais exportador;
    exportador.OnLog = [this](const QString &texto) { EscreverLog(texto); };
    const QString dia = Prog()->Data().toString(QStringLiteral("yyyyMMdd"));
    // The parameter holds folders separated by commas; "a, ,b" gives two, since the blank middle
    // part is skipped below.
    for (const QString &p : PastasDestino.split(u',', Qt::SkipEmptyParts)) {
        if (p.trimmed().isEmpty())
            continue;
        // The day is added to the folder before the path mapping is applied. The catch sits inside
        // the loop, so an expected error in one destination leaves the others to be tried.
        try {
            exportador.Exportar(textos, TMapeamentoCaminhos::CaminhoDoParametro(ComDelimitador(p.trimmed()) + dia,
                                                                                ParametroPastasDestino));
        } catch (const EExpectedError &e) {
            EscreverLog(QStringLiteral("Erro ao salvar testemunhal: ") + e.message());
        }
    }
}
