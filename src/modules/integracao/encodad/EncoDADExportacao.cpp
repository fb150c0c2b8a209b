/*
 * Turns a day's programme into a timed text playlist and reads daily play logs back into records.
 * For the export, DoExecutar copies the switches into the generator, which walks the items with a
 * running clock, and the lines are saved under the day's name. For the import, a log's name
 * supplies the date and its lines the cuts and times; Adiar decides whether a log waits,
 * LerArquivo parses it and MoverLido puts it away.
 */
#include "EncoDADExportacao.h"

#include "EncoDADConfig.h"
#include "../AdaptadoresTexto.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/CamposFixos.h"
#include "playout/ValidadorArquivo.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include <QDir>

namespace {

// 86399, the last second of the day; used when no later fixed time is found.
constexpr std::int64_t encoFimDoDia = 23 * 3600 + 59 * 60 + 59;

// The moment, in seconds of the day, before which the events of item `i` must end: the next
// break or synchronism of its hour, else the next hour, else the end of the day.
std::int64_t encoProximoHorarioFixo(const std::vector<TItemMus *> &itens, std::size_t i)
{
    const int hora = itens[i]->Hora;
    // Starts at `i` itself, so a break or synchronism is its own limit. The first item of another
    // hour ends the search: from hour 8, an item of hour 9 gives 32400, and if hour 9 is empty an
    // item of hour 10 gives 36000.
    for (std::size_t j = i; j < itens.size(); ++j) {
        if (itens[j]->Hora != hora)
            return std::int64_t(itens[j]->Hora) * 3600;
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(itens[j]->Item))
            return TTimeFormat::FramesToSeconds(bk->Horario());
        if (const auto *s = dynamic_cast<const TSincronismo *>(itens[j]->Item))
            return s->Horario.ToSeconds();
    }
    return encoFimDoDia;
}

QString encoCampo(const QString &texto)
{
    // The text is cleaned before the quotes go on, so the cleaning applies to the content alone.
    return u'"' + TCamposFixos::LimparTexto(texto) + u'"';
}

} // namespace

QString TEncoDADExportacaoGerador::Codigo(const QString &arquivo)
{
    bool inteiro = false;
    // "123.wav" gives "00123". "ABC.wav" is not an integer and comes back whole, extension
    // included.
    const qlonglong n = TValidadorArquivo::NomeSemExtensao(arquivo).toLongLong(&inteiro);
    return inteiro ? TCamposFixos::Formatar(QStringLiteral("%.5d"), {n}) : arquivo;
}

void TEncoDADExportacaoGerador::Gerar(const TProgramacao &programacao, QStringList &resultado) const
{
    resultado.clear();
    const std::vector<TItemMus *> &itens = programacao.Items();
    std::int64_t horario = 0; // seconds from midnight
    int horaAtual = 0;
    // True while the clock stands on a fixed time (hour start, break or synchronism), false once
    // an audio has moved it. Only a computed time may be pulled back.
    bool fixo = true;
    // Writes the event at the current clock, then advances the clock by its duration, so each
    // audio starts where the previous one ended.
    const auto audio = [&](const QString &arquivo, const QString &titulo, const QString &artista, std::int64_t tempo) {
        resultado << TTimeFormat::HoraMinutoSegundoComPontos(horario * TTimeFormat::FramesPorSegundo()) + u','
                         + encoCampo(Codigo(arquivo)) + u',' + encoCampo(titulo) + u',' + encoCampo(artista);
        horario += TTimeFormat::FramesToSeconds(tempo);
        fixo = false;
    };
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const TItemMus &item = *itens[i];
        const std::int64_t limite = encoProximoHorarioFixo(itens, i);
        // Keeps overrunning audio ahead of the next fixed time. With a break at 08:30:00 (30600),
        // a three-minute song started at 08:28:00 leaves the clock at 30660, so another song
        // before the break is written at 30599, 08:29:59. Further late songs get that same second.
        if (!fixo && horario >= limite)
            horario = limite - 1;
        // A new hour restarts the clock at its first second, whether the previous hour ran over or
        // fell short.
        if (item.Hora != horaAtual) {
            horaAtual = item.Hora;
            horario = std::int64_t(horaAtual) * 3600;
            fixo = true;
        }
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item.Item)) {
            // The clock moves to the break even when commercials are not exported, so the music
            // after it still starts from the break's time. Insertions then follow one another by
            // duration, with no limit check between them.
            horario = TTimeFormat::FramesToSeconds(bk->Horario());
            fixo = true;
            if (const auto *com = dynamic_cast<const TBreakCom *>(bk); com && FExportarComercial)
                for (const TInsercao *ins : com->Insercoes())
                    if (!ins->Arquivo.trimmed().isEmpty())
                        audio(ins->Arquivo.trimmed(), ins->MaterialDescricao, ins->ClienteNome, ins->Tempo);
            continue;
        }
        // Synchronisms are handled below this test, so a commercial-only export contains no HARD
        // or SOFT lines and its clock ignores them.
        if (!FExportarMusical)
            continue;
        if (const auto *m = dynamic_cast<const TMusica *>(item.Item)) {
            audio(m->FArquivo, m->FNome, m->FInterprete, m->FTempo);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item.Item)) {
            audio(p->Arquivo, p->Descricao, p->Programa, p->Tempo);
        } else if (const auto *s = dynamic_cast<const TSincronismo *>(item.Item)) {
            // Set even if the clock had already passed this time; the audio after it counts from
            // here.
            horario = s->Horario.ToSeconds();
            fixo = true;
            // The approximate kind derives from TSincronismo, so the cast above accepts both and
            // this one tells them apart.
            const bool aproximado = dynamic_cast<const TSincronismoAproximado *>(s) != nullptr;
            resultado << TTimeFormat::HoraMinutoSegundoComPontos(horario * TTimeFormat::FramesPorSegundo()) + u','
                             + encoCampo(aproximado ? QStringLiteral("SOFT") : QStringLiteral("HARD"));
        }
    }
}

TEncoDADExportacao::TEncoDADExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("EncoDADExportacao"));
    TEncoDADExportacao::LerParametros();
}

void TEncoDADExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    // Called after the base has read its settings, so that this adapter's own folder and switches
    // take effect; the order is folder, music, commercials.
    UsarParametrosProprios(QStringLiteral("EncoDAD_PastaExportacao"), QStringLiteral("EncoDAD_ExportarMusical"),
                           QStringLiteral("EncoDAD_ExportarComercial"));
}

QString TEncoDADExportacao::NomeArquivo(const QDate &dia)
{
    // 5 March 2024 gives "20240305.pgm".
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pgm");
}

void TEncoDADExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    EscreverLog(QStringLiteral("Gerando playlist..."));
    // The generator holds its own copies of the switches, so they are refreshed on each run before
    // Gerar.
    FGerador.FExportarComercial = ExportarComercial;
    FGerador.FExportarMusical = ExportarMusical;
    FGerador.Gerar(*Prog(), FProgramacao);
    SalvarArquivo(NomeArquivo(Prog()->Data()), FProgramacao);
}

QDate TEncoDADImportacaoCarregador::DataArquivo(const QString &nome)
{
    if (nome.size() < 6)
        return {};
    int partes[3] = {};
    for (int p = 0; p < 3; ++p) {
        bool ok = false;
        partes[p] = nome.mid(p * 2, 2).toInt(&ok);
        // toInt alone would accept a sign, as in "+3", so both characters must be digits too.
        if (!ok || !nome[p * 2].isDigit() || !nome[p * 2 + 1].isDigit())
            return {};
    }
    // The name runs month, day, year: "030524.PLY" gives 5 March 2024. An impossible month or day
    // gives an invalid QDate, which callers must test; text after the sixth character is not
    // examined.
    return QDate(2000 + partes[2], partes[0], partes[1]);
}

namespace {

QString encoSemAspas(const QString &campo)
{
    const QString t = campo.trimmed();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2).trimmed();
    return t;
}

// "hh:nn:ss" or "hh:nn", digits only.
QTime encoHora(const QString &texto)
{
    const QStringList partes = texto.split(u':');
    if (partes.size() < 2 || partes.size() > 3)
        return {};
    // Missing seconds stay 0, so "8:05" is 08:05:00. Out-of-range values such as "24:00" give an
    // invalid QTime, which Carregar rejects.
    int v[3] = {0, 0, 0};
    for (int i = 0; i < partes.size(); ++i) {
        const QString &p = partes[i];
        if (p.isEmpty() || p.size() > 2)
            return {};
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return {};
        v[i] = p.toInt();
    }
    return QTime(v[0], v[1], v[2]);
}

} // namespace

std::vector<std::pair<QString, TDateTime>>
TEncoDADImportacaoCarregador::Carregar(const QDate &dia, const QByteArray &conteudo, const QString &nome)
{
    std::vector<std::pair<QString, TDateTime>> registros;
    const QStringList linhas = TArquivoTextoPlayout::Decodificar(conteudo);
    // Finds the last line with text, so blank lines at the end do not hide the closing line from
    // the test below.
    int ultima = int(linhas.size()) - 1;
    while (ultima >= 0 && linhas[ultima].trimmed().isEmpty())
        --ultima;
    for (int i = 0; i <= ultima; ++i) {
        if (linhas[i].trimmed().isEmpty())
            continue;
        const QStringList campos = linhas[i].split(u'|');
        // A line with fewer than two fields gets an empty cut and so fails the same check as a
        // malformed one. Fields after the second are ignored.
        const QString cut = campos.size() >= 2 ? encoSemAspas(campos[0]) : QString();
        const QTime hora = campos.size() >= 2 ? encoHora(encoSemAspas(campos[1])) : QTime();
        if (cut.isEmpty() || !hora.isValid()) {
            if (i == ultima)
                break; // the closing line of the log
            // Throwing abandons the records gathered so far, so a damaged log is never half
            // imported.
            throw EValidationError(QStringLiteral("%1, linha %2: esperado \"cut|hh:nn:ss\".").arg(nome).arg(i + 1));
        }
        registros.emplace_back(cut, TDateTime::compose(dia, hora));
    }
    return registros;
}

// The origin setting is a comma-separated list of folders; the destination is a single folder.
TEncoDADImportacao::TEncoDADImportacao()
    : TEncoDADImportacao(
        TRadioExp::Parametro(QStringLiteral("EncoDAD_PastaIrradiacaoOrigem"), QString()).toString().split(u','),
        TRadioExp::Parametro(QStringLiteral("EncoDAD_PastaIrradiacaoDestino"), QString()).toString())
{}

TEncoDADImportacao::TEncoDADImportacao(const QStringList &origem, QString destino)
    : TImportaIrradiacaoPasta(PastasLocais(origem), {QStringLiteral("*.PLY")}),
      m_destino(PastasLocais({destino}).value(0))
{
    // Sets how long a log must have gone unchanged before it is read.
    SegundosSemAlteracao = SegundosLogEmUso;
}

bool TEncoDADImportacao::Adiar(const QFileInfo &arquivo) const
{
    // Today's log is still being written; a later day's is the playout clock running ahead.
    const QDate dia = TEncoDADImportacaoCarregador::DataArquivo(arquivo.fileName());
    // An undated name is not held back here; if the base lets it through, LerArquivo rejects it.
    if (dia.isValid() && dia >= Hoje())
        return true;
    return TImportaIrradiacaoPasta::Adiar(arquivo);
}

void TEncoDADImportacao::LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros)
{
    const QString nome = QFileInfo(caminho).fileName();
    const QDate dia = TEncoDADImportacaoCarregador::DataArquivo(nome);
    if (!dia.isValid()) {
        TLog::Instance().LogError(QStringLiteral("Convertendo nome do arquivo para data: ") + nome);
        throw EValidationError(QStringLiteral("%1: o nome não é uma data \"mmddaa.PLY\".").arg(nome));
    }
    Rastrear(QStringLiteral("Importando arquivo ") + caminho);
    // If Carregar throws, the assignment does not happen and the caller's list keeps its contents.
    registros = TEncoDADImportacaoCarregador::Carregar(dia, LerBytes(caminho), nome);
}

void TEncoDADImportacao::MoverLido(const QString &caminho)
{
    // Without a destination folder, the base class's own handling of read files applies.
    if (m_destino.isEmpty())
        TImportaIrradiacaoPasta::MoverLido(caminho);
    else
        MoverPara(caminho, m_destino);
}

TRadioExp *TEncoDADFactory::CriarExportacao(QObject *owner) const
{
    return new TEncoDADExportacao(owner);
}

std::unique_ptr<IImportadorIrradiacao> TEncoDADFactory::CriarImportaIrradiacao() const
{
    return std::make_unique<TEncoDADImportacao>();
}

std::unique_ptr<TValidadorArquivo> TEncoDADFactory::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    // Names of 1 to 5 characters fit the five-digit cut codes. One with "#" or "@" is valid too,
    // but it is not an integer, so Codigo exports it unpadded.
    v->CaracteresPermitidos = QStringLiteral("1234567890#@");
    v->TamanhoMinimoNome = 1;
    v->TamanhoMaximoNome = 5;
    return v;
}

const QMetaObject *TEncoDADFactory::FrameClassConfig() const
{
    // Handing over the meta-object lets Qt create the page through its Q_INVOKABLE constructor.
    return &TFrameEncoDADConfig::staticMetaObject;
}
