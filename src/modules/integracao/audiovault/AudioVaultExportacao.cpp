/*
 * Turns a day's programme into AudioVAULT's EVR and Scheduler playlists, saves them, and registers
 * the settings and the two adapters. Percorrer walks the programme and calls a hook for each kind
 * of item; the hooks build events through Adicionar, which stamps them from the clock FRelogio, so
 * an item with a fixed time needs the clock set before its event is added. Gerar holds the events
 * until the walk ends, corrects them against the synchronisms and only then writes lines. The
 * Scheduler's exporter can first load the playlist in place for a merge.
 */
#include "AudioVaultExportacao.h"

#include "playout/MapeamentoCaminhos.h"

#include "AudioVaultComandos.h"
#include "AudioVaultConfig.h"
#include "AudioVaultImportacao.h"
#include "AudioVaultImportacaoMusicas.h"
#include "AudioVaultPlayer.h"

#include "comercial/ProgramacaoBO.h"
#include "comercial/ServicoComercial.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/CamposFixos.h"
#include "playout/FormatoDataHora.h"
#include "playout/ValidadorArquivo.h"

#include "remote/LibROProxies.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::int64_t avSegundos(std::int64_t frames)
{
    return TTimeFormat::FramesToSeconds(frames);
}

QString avHoraMinuto(std::int64_t ms)
{
    return TAudioVaultUtils::HoraMinutoSegundo(ms).left(5);
}

// "14:30:15" gives "30:15".
QString avMinutoSegundo(std::int64_t ms)
{
    return TAudioVaultUtils::HoraMinutoSegundo(ms).mid(3);
}

} // namespace

// The break's time comes in frames and is brought to a whole second. Break() goes before the
// insertions because it moves the clock to the break's time, and they run on from there.
void TAudioVaultGerador::PercorrerBreak(const TBreakCom &bk)
{
    Break(avSegundos(bk.Horario()) * 1000);
    for (const TInsercao *ins : bk.Insercoes())
        Insercao(*ins);
}

void TAudioVaultGerador::Percorrer(const TProgramacao &programacao)
{
    FData = programacao.Data();
    // A fresh clock lets the same generator run again and puts the date line of Inicio() at
    // 00:00:00.
    FRelogio = TRelogioAudioVault();
    Inicio();
    // Without the musical part the breaks come from the commercial programme instead of Items(),
    // and comments, synchronisms, commands and programme items are left out.
    if (!ExportarMusical) {
        if (ExportarComercial)
            for (const auto &bk : programacao.Comercial().Breaks())
                PercorrerBreak(*bk);
        return;
    }
    for (const TItemMus *entrada : programacao.Items()) {
        const TObservavel *item = entrada->Item;
        if (const auto *m = dynamic_cast<const TMusica *>(item)) {
            // A song with FPedidoMusical set adds no event and leaves the clock where it is.
            if (!m->FPedidoMusical)
                Musica(m->FArquivo, m->FNome, m->FInterprete, m->FTempo, m->FIntroducao);
        } else if (const auto *bk = dynamic_cast<const TBreakCom *>(item)) {
            if (ExportarComercial)
                PercorrerBreak(*bk);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item)) {
            ItemPrograma(p->Programa, p->Descricao, p->Arquivo, p->Tempo);
        } else if (const auto *c = dynamic_cast<const TComentario *>(item)) {
            Comentario(c->Descricao);
        } else if (const auto *s = dynamic_cast<const TSincronismo *>(item)) {
            const std::int64_t ms = std::int64_t(s->Horario.ToSeconds()) * 1000;
            // Set before the hook, because the event is stamped from the clock. It may jump back:
            // if the songs have run to 10:03:00 and the synchronism is at 10:00:00, the next items
            // start from 10:00:00, and AjustarSincronismos later pulls songs that began after
            // 10:00:00 to 09:59:59.
            FRelogio.Definir(ms);
            Sincronismo(ms, dynamic_cast<const TSincronismoExato *>(s) != nullptr);
        } else if (const auto *l = dynamic_cast<const TLocucao *>(item)) {
            Locucao(l->Arquivo);
        } else if (const auto *cmd = dynamic_cast<const TComandoEspecifico *>(item)) {
            const std::int64_t ms = std::int64_t(cmd->Horario.ToSeconds()) * 1000;
            FRelogio.Definir(ms);
            // "RMO;X" arrives as "RMO" and "X": the first part is the command, the next its
            // argument.
            Comando(cmd->Comando.split(QLatin1Char(';')), ms);
        }
    }
}

// EVR

void TAudioVaultGeradorEVR::Adicionar(const QString &comando, const QString &descricao, const QString &arquivo,
                                      std::int64_t tempoFrames)
{
    auto e = std::make_unique<TEventoEVR>();
    e->Comando = comando;
    e->Descricao = descricao;
    e->Arquivo = arquivo;
    e->Data = TDateTime::fromDate(FData);
    // Must be set before Posicionar, which reads it to move the clock on.
    e->TempoSegundos = avSegundos(tempoFrames);
    FRelogio.Posicionar(*e);
    m_eventos.push_back(std::move(e));
}

void TAudioVaultGeradorEVR::Gerar(const TProgramacao &programacao, QStringList &resultado)
{
    m_eventos.clear();
    resultado.clear();
    Percorrer(programacao);
    // The plain pointers stay valid because m_eventos owns the events and does not change until
    // the lines are written.
    std::vector<TEventoAudioVault *> eventos;
    for (const auto &e : m_eventos)
        eventos.push_back(e.get());
    AjustarSincronismos(eventos);
    for (const auto &e : m_eventos)
        resultado << e->Linha();
    m_eventos.clear();
}

void TAudioVaultGeradorEVR::Inicio()
{
    Adicionar(QStringLiteral("SMS"), QStringLiteral("DATA ") + FData.toString(QStringLiteral("dd/MM/yyyy")));
}

// The performer and the introduction are ignored: an EVR event has no field for them.
void TAudioVaultGeradorEVR::Musica(const QString &arquivo, const QString &nome, const QString &, std::int64_t tempo,
                                   std::int64_t)
{
    Adicionar(QStringLiteral("PLY"), nome, arquivo, tempo);
}

// A break at 14:30:00 reads "BREAK 14:30". With UpdBreak a synchronism goes in first, so
// AjustarSincronismos moves events that overrun the break to before it; without one they are not
// held back by the break.
void TAudioVaultGeradorEVR::Break(std::int64_t horarioMs)
{
    FRelogio.Definir(horarioMs);
    if (UpdBreak)
        Sincronismo(horarioMs, false);
    Adicionar(QStringLiteral("SMS"), QStringLiteral("BREAK ") + avHoraMinuto(horarioMs));
}

// Without a file, a live insertion becomes an "SMS" line with no file, while any other stays "PLY"
// with the file "SEM_TEXTO". A live insertion that has a file is still played, with the prefix in
// its description.
void TAudioVaultGeradorEVR::Insercao(const TInsercao &ins)
{
    QString comando = QStringLiteral("PLY");
    QString descricao;
    if (ins.AoVivo) {
        descricao = QStringLiteral("Ao Vivo: ");
        if (ins.Arquivo.isEmpty())
            comando = QStringLiteral("SMS");
    }
    descricao += ins.AsString();
    const QString arquivo = !ins.Arquivo.isEmpty() || ins.AoVivo ? ins.Arquivo : QStringLiteral("SEM_TEXTO");
    Adicionar(comando, descricao, arquivo, ins.Tempo);
}

void TAudioVaultGeradorEVR::ItemPrograma(const QString &programa, const QString &descricao, const QString &arquivo,
                                         std::int64_t tempo)
{
    // Without a file the item is only a message, yet its duration still moves the clock.
    Adicionar(arquivo.isEmpty() ? QStringLiteral("SMS") : QStringLiteral("PLY"),
              programa + QStringLiteral(" - ") + descricao, arquivo, tempo);
}

void TAudioVaultGeradorEVR::Comentario(const QString &texto)
{
    Adicionar(QStringLiteral("SMS"), texto);
}

// The command "UPD" is what TEventoEVR::Sincronismo() tests, so this event limits the ones before
// it. The text reads "14:30:00 FGM" when exact, else "14:30:00 GTL".
void TAudioVaultGeradorEVR::Sincronismo(std::int64_t horarioMs, bool exato)
{
    Adicionar(QStringLiteral("UPD"), TAudioVaultUtils::HoraMinutoSegundo(horarioMs)
                                         + (exato ? QStringLiteral(" FGM") : QStringLiteral(" GTL")));
}

void TAudioVaultGeradorEVR::Locucao(const QString &arquivo)
{
    Adicionar(QStringLiteral("PLY"), QStringLiteral("Locução - ") + arquivo, arquivo);
}

// value() gives an empty text for a missing part, so a command without its argument is still
// written. "STR" goes out as "UPD" and so counts as a synchronism; its text of 9 + 4 + 17 + 17 =
// 47 characters fits the 52 of the description.
void TAudioVaultGeradorEVR::Comando(const QStringList &partes, std::int64_t horarioMs)
{
    const QString comando = partes.value(0);
    if (comando == QLatin1String("RMO"))
        Adicionar(comando, QStringLiteral("Ind. Mom. ") + partes.value(1), partes.value(1));
    else if (comando == QLatin1String("STR"))
        Adicionar(QStringLiteral("UPD"),
                  TCamposFixos::Formatar(QStringLiteral("%-9.9s%-4.4s%-17.17s%-17.17s"),
                                         {TAudioVaultUtils::HoraMinutoSegundo(horarioMs), QStringLiteral("STR"),
                                          QStringLiteral("Start"), QStringLiteral("Start")}));
    else if (comando == QLatin1String("STP"))
        Adicionar(comando, QStringLiteral("Stop"));
    else
        Adicionar(comando, QString());
}

// Scheduler

TEventoScheduler &TAudioVaultGeradorScheduler::Adicionar(QChar tipo, const QString &midia, std::int64_t tempoFrames)
{
    auto e = std::make_unique<TEventoScheduler>();
    e->TipoEvento = tipo;
    e->Midia = midia;
    e->TempoFrames = tempoFrames;
    e->TempoSegundos = avSegundos(tempoFrames);
    FRelogio.Posicionar(*e);
    // The vector holds pointers, so the returned reference survives later additions. Callers fill
    // in the texts through it, but the duration has to be passed in, because the clock has already
    // moved on.
    m_eventos.push_back(std::move(e));
    return *m_eventos.back();
}

// On entry `resultado` holds the lines of the playlist in place, if one was loaded. It must not be
// cleared here: PrepararMergeScheduler needs those lines and empties the list itself when there is
// no merge.
void TAudioVaultGeradorScheduler::Gerar(const TProgramacao &programacao, QStringList &resultado)
{
    m_eventos.clear();
    Percorrer(programacao);
    std::vector<TEventoAudioVault *> eventos;
    for (const auto &e : m_eventos)
        eventos.push_back(e.get());
    AjustarSincronismos(eventos);
    const bool merge = PrepararMergeScheduler(resultado, programacao.Data(), Referencia);
    // The filter has to see the corrected times: with a reference of 14:30:00, an event pulled
    // from 14:31:00 back to 14:29:59 is left out.
    for (const auto &e : m_eventos)
        if (EventoEntraNoMerge(merge, e->HorarioMs, Referencia))
            resultado << e->Linha();
    m_eventos.clear();
}

void TAudioVaultGeradorScheduler::Inicio()
{
    Adicionar(QLatin1Char('~'), QStringLiteral("LMS")).Titulo =
        QStringLiteral("DATA ") + FData.toString(QStringLiteral("dd/MM/yyyy"));
}

void TAudioVaultGeradorScheduler::Musica(const QString &arquivo, const QString &nome, const QString &interprete,
                                         std::int64_t tempo, std::int64_t introducao)
{
    TEventoScheduler &e = Adicionar(QLatin1Char('>'), QString(), tempo);
    e.Arquivo = arquivo;
    e.ClienteInterprete = interprete;
    e.Titulo = nome;
    e.Introducao = int(introducao);
}

void TAudioVaultGeradorScheduler::Break(std::int64_t horarioMs)
{
    FRelogio.Definir(horarioMs);
    if (UpdBreak)
        Sincronismo(horarioMs, false);
    Adicionar(QLatin1Char('~'), QStringLiteral("LMS")).Titulo =
        QStringLiteral("Break ") + TAudioVaultUtils::HoraMinutoSegundo(horarioMs);
}

void TAudioVaultGeradorScheduler::Insercao(const TInsercao &ins)
{
    TEventoScheduler &e = Adicionar(QLatin1Char('$'), QString(), ins.Tempo);
    e.ClienteInterprete = ins.ClienteNome;
    e.Titulo = ins.MaterialDescricao;
    e.Arquivo = ins.Arquivo;
    const TTipoInsercao tipo = ins.Tipo();
    // These three kinds take the insertion's own title and become '~', which also changes the
    // line's layout: 13 characters of file and 4 of media instead of 8 of file and 9 of id.
    if (tipo == tiVinhetaIntra || tipo == tiVinhetaAbre || tipo == tiVinhetaFecha) {
        e.Titulo = ins.Titulo;
        e.TipoEvento = QLatin1Char('~');
    }
    // Comes after the choice of title, so the prefix lands on the final one. It takes 9 of the
    // title's 20 columns and leaves 11.
    if (ins.AoVivo) {
        e.Titulo = QStringLiteral("Ao Vivo: ") + e.Titulo;
        // Type and media change together: a '$' line does not print its media, so "LMS" alone
        // would not reach the file.
        if (ins.Arquivo.isEmpty()) {
            e.TipoEvento = QLatin1Char('~');
            e.Midia = QStringLiteral("LMS");
        }
    } else if (ins.Arquivo.isEmpty()) {
        e.Arquivo = QStringLiteral("SEM_TEXTO");
    }
}

void TAudioVaultGeradorScheduler::ItemPrograma(const QString &programa, const QString &descricao,
                                               const QString &arquivo, std::int64_t tempo)
{
    // "LMS" marks an item without a file; the duration moves the clock in both cases.
    TEventoScheduler &e = Adicionar(QLatin1Char('~'), arquivo.isEmpty() ? QStringLiteral("LMS") : QString(), tempo);
    e.ClienteInterprete = programa;
    e.Titulo = descricao;
    e.Arquivo = arquivo;
}

void TAudioVaultGeradorScheduler::Comentario(const QString &texto)
{
    Adicionar(QLatin1Char('~'), QStringLiteral("LMS")).Titulo = texto;
}

// For 14:30:15 the title starts with "14:30" and MinSegCmd holds "30:15". The media "UPD" makes
// the event a synchronism and also lets Linha() print MinSegCmd.
void TAudioVaultGeradorScheduler::Sincronismo(std::int64_t horarioMs, bool exato)
{
    TEventoScheduler &e = Adicionar(QLatin1Char('~'), QStringLiteral("UPD"));
    e.Titulo = avHoraMinuto(horarioMs) + (exato ? QStringLiteral(" FGM") : QStringLiteral(" GTL"));
    e.MinSegCmd = avMinutoSegundo(horarioMs);
}

void TAudioVaultGeradorScheduler::Locucao(const QString &arquivo)
{
    TEventoScheduler &e = Adicionar(QLatin1Char('~'), QString());
    e.ClienteInterprete = QStringLiteral("Locução - ") + arquivo;
    e.Arquivo = arquivo;
}

void TAudioVaultGeradorScheduler::Comando(const QStringList &partes, std::int64_t horarioMs)
{
    const QString comando = partes.value(0);
    TEventoScheduler &e = Adicionar(QLatin1Char('~'), QStringLiteral("CMD"));
    // The command's name serves as both file and title unless a case below replaces them.
    e.Arquivo = comando;
    e.Titulo = comando;
    if (comando == QLatin1String("RMO")) {
        e.Arquivo.clear();
        e.Titulo = QStringLiteral("RMO ") + partes.value(1);
    } else if (comando == QLatin1String("STR")) {
        e.MinSegCmd = avMinutoSegundo(horarioMs);
        // Replacing "CMD" makes the event a synchronism. It can be done after Adicionar because
        // AjustarSincronismos runs only once the walk has ended.
        e.Midia = QStringLiteral("UPD");
        e.Titulo = QStringLiteral("STR ") + e.MinSegCmd;
    }
}

// Exporters

TAudioVaultExportacaoEVR::TAudioVaultExportacaoEVR(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("AudioVaultExportacaoEVR"));
    // Read once, at construction, while AV_UPD_BREAK is read again at each run.
    FFormatoNomeArquivo = Parametro(QStringLiteral("AVS_FORMATO"), QString()).toString();
}

void TAudioVaultExportacaoEVR::DoExecutar()
{
    TRadioExp::DoExecutar();
    TAudioVaultGeradorEVR gerador;
    gerador.ExportarMusical = ExportarMusical;
    gerador.ExportarComercial = ExportarComercial;
    gerador.UpdBreak = Parametro(QStringLiteral("AV_UPD_BREAK"), false).toBool();
    gerador.Gerar(*Prog(), FPlaylist);
    SalvarArquivo(TFormatoDataHora::Formatar(FFormatoNomeArquivo, Prog()->Data()) + QStringLiteral(".EVR"), FPlaylist);
    EscreverLog(QStringLiteral("Exportação concluída!"));
}

TAudioVaultExportacaoScheduler::TAudioVaultExportacaoScheduler(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("AudioVaultExportacaoScheduler"));
    FFormatoNomeArquivo = Parametro(QStringLiteral("AVS_FORMATO"), QString()).toString();
    FPermitirMerge = Parametro(QStringLiteral("AV_PermitirMerge"), false).toBool();
    // The merge goes by the server's clock, not this machine's. The function is called only when
    // merging is allowed, and looks up the channel at that moment.
    DataHoraServidor = [] {
        const TCanalComercial canal = CanalComercial();
        return CoDataSnapService::Create(*canal.Message, *canal.Channel)->GetServerDateTime();
    };
}

// Only the part before the last point is formatted, so letters of the extension are not taken for
// date codes: in "yymmdd.sdd" the ".sdd" stays as it is. Without a point the whole text is
// formatted.
QString TAudioVaultExportacaoScheduler::NomeArquivo(const QString &formato, const QDate &dia)
{
    const qsizetype ponto = formato.lastIndexOf(QLatin1Char('.'));
    if (ponto < 0)
        return TFormatoDataHora::Formatar(formato, dia);
    return TFormatoDataHora::Formatar(formato.left(ponto), dia) + formato.mid(ponto);
}

void TAudioVaultExportacaoScheduler::DoExecutar()
{
    TRadioExp::DoExecutar();
    // Lines left from an earlier run would otherwise be taken for the playlist in place.
    FPlaylist.clear();
    TAudioVaultGeradorScheduler gerador;
    gerador.ExportarMusical = ExportarMusical;
    gerador.ExportarComercial = ExportarComercial;
    gerador.UpdBreak = Parametro(QStringLiteral("AV_UPD_BREAK"), false).toBool();
    const QString nome = NomeArquivo(FFormatoNomeArquivo, Prog()->Data());
    if (FPermitirMerge) {
        gerador.Referencia = DataHoraServidor();
        // Folders are tried in the order listed, and the first that has the file ends the search,
        // even if it cannot be opened. The list then stays empty and the whole day is generated.
        for (const QString &pasta : PastasDestino.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString caminho = TMapeamentoCaminhos::CaminhoLocal(ComDelimitador(pasta.trimmed()) + nome);
            if (!QFileInfo::exists(caminho))
                continue;
            EscreverLog(QStringLiteral("Carregando programação existente: ") + caminho);
            QFile arquivo(caminho);
            if (!arquivo.open(QIODevice::ReadOnly))
                EscreverLog(QStringLiteral("ERRO ao carregar ") + caminho + QStringLiteral(": ")
                            + arquivo.errorString());
            else
                FPlaylist = TArquivoTextoPlayout::Decodificar(arquivo.readAll());
            break;
        }
    }
    gerador.Gerar(*Prog(), FPlaylist);
    SalvarArquivo(nome, FPlaylist);
    EscreverLog(QStringLiteral("Exportação concluída!"));
}

// Adapters

std::unique_ptr<TValidadorArquivo> TAudioVaultFactoryBase::Validador(int tamanhoMaximo)
{
    auto v = std::make_unique<TValidadorArquivo>();
    v->TamanhoMaximoNome = tamanhoMaximo;
    return v;
}

void TAudioVaultFactoryBase::AdicionarComandosEspecificos(QMenu &menuInserir,
                                                          std::function<void(const QString &comando)> inserir) const
{
    TAudioVaultComandosEspeciais::Adicionar(menuInserir, std::move(inserir));
}

std::unique_ptr<TValidadorArquivo> TAudioVaultFactoryBase::CriarValidadorArquivo() const
{
    return Validador(TamanhoMusica);
}

void TAudioVaultFactoryBase::ValidarComTamanho(const QString &nomeArquivo, int tamanhoMaximo) const
{
    QStringList problemas;
    // The problems are gathered in a list and raised as one error, one problem to a line.
    if (!Validador(tamanhoMaximo)->ValidarNomeArquivo(nomeArquivo, problemas))
        throw EValidationError(DisplayLabelCampoArquivo() + QStringLiteral(" inválido: \r\n\r\n")
                               + problemas.join(QStringLiteral("\r\n")));
}

void TAudioVaultFactoryBase::ValidarComercial(const QString &nomeArquivo) const
{
    ValidarComTamanho(nomeArquivo, TamanhoComercial);
}

void TAudioVaultFactoryBase::ValidarMusica(const QString &nomeArquivo) const
{
    ValidarComTamanho(nomeArquivo, TamanhoMusica);
}

void TAudioVaultFactoryBase::ValidarItensDeProgramas(const QString &nomeArquivo) const
{
    ValidarComTamanho(nomeArquivo, TamanhoMusica);
}

const QMetaObject *TAudioVaultFactoryBase::FrameClassConfig() const
{
    // Handing out the meta-object lets a caller create the page through its Q_INVOKABLE
    // constructor without including the class.
    return &TFrameAudioVaultConfig::staticMetaObject;
}

const QMetaObject *TAudioVaultFactoryBase::FormClassImportacaoMusica() const
{
    return &TFormAudioVaultImportacaoMusicas::staticMetaObject;
}

std::unique_ptr<IImportadorIrradiacao> TAudioVaultFactoryBase::CriarImportaIrradiacao() const
{
    return std::make_unique<TImportaIrradiacaoAudioVault>();
}

std::unique_ptr<TArquivoPlayer> TAudioVaultFactoryBase::CriarArquivoPlayer() const
{
    return std::make_unique<TAudioVaultArquivoPlayer>();
}

// Settings and adapters already present are left as they are, so a second call changes nothing.
void RegistrarAudioVault()
{
    TParamManager &m = GetParamManager();
    const auto registrar = [&m](const char *nome, const QVariant &padrao) {
        const QString chave = QString::fromLatin1(nome);
        if (!m.HasParam(chave))
            m.RegisterParam(chave, padrao, ssCompany, psRemote);
    };
    for (const char *nome : {"AVS_FORMATO", "AVPASTALERLOG", "AVPASTAMOVERLOG", "AV_ServidorAudio"})
        registrar(nome, QString());
    for (const char *nome : {"AV_UPD_BREAK", "AV_ImportarItensParciais", "AV_ConverterUTCParaGMT", "AV_PermitirMerge"})
        registrar(nome, false);
    // The catalogue's connection string may carry a password: a secret setting, sealed on the
    // server and masked in the log.
    if (!m.HasParam(QStringLiteral("AV_AVAirMDB")))
        m.RegisterParam(QStringLiteral("AV_AVAirMDB"), QString(), ssCompany, psRemote, peEncryptionOn);
    TIntegracaoManager &manager = GetIntegracaoManager();
    const auto adaptador = [&manager](auto fabrica) {
        // The ID is read before std::move leaves `fabrica` empty.
        if (!manager.Localizar(fabrica->ID()))
            manager.RegisterFactory(std::move(fabrica));
    };
    adaptador(std::make_unique<TAudioVaultFactoryEVR>());
    adaptador(std::make_unique<TAudioVaultFactoryScheduler>());
}
