/*
 * Turns the day's programme into the commercial map and the music grid, and reads the broadcast
 * logs back into records. An export run first fills both line lists through the static generator,
 * then saves each one to its own folders under its own name pattern. The generator takes the
 * commercial extension and the missing-file log from two file-level variables, so they have to be
 * set before generating. On the import side a loader parses the lines, and the same fixed "today"
 * decides which records are left out and which log stays in its folder.
 */
#include "PlaylistExportacao.h"

#include "FramePlaylistConfig.h"
#include "../RegistroAdaptador.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/FormatoDataHora.h"
#include "playout/ValidadorArquivo.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>

namespace {

// Shared by the whole process and kept between runs: GerarComercial uses whatever was set last, so
// DoExecutar sets it again before each map.
QString playlistExtensaoComercial;
QStringList *playlistLogMusical = nullptr;

// The extension of a name: from its last "." on (after the last folder separator), or empty.
QString playlistExtensao(const QString &arquivo)
{
    // A dot inside a folder name must not count: "D:\a.b\502" has its last "." before the last
    // separator and gives an empty result. With neither a dot nor a separator both positions are
    // -1, which is also empty.
    const qsizetype barra = std::max(arquivo.lastIndexOf(u'/'), arquivo.lastIndexOf(u'\\'));
    const qsizetype ponto = arquivo.lastIndexOf(u'.');
    return ponto > barra ? arquivo.mid(ponto) : QString();
}

QString playlistLinha(const QString &horario, const QStringList &entradas)
{
    return horario + u' ' + entradas.join(QStringLiteral(", "));
}

} // namespace

namespace PlaylistDigital {

void TGerador::DefinirExtensaoComercial(const QString &extensao)
{
    const QString e = extensao.trimmed();
    // "mp3" becomes ".mp3". A blank setting stays empty instead of turning into a lone ".",
    // because empty is what switches the extension handling off in EntradaComercial.
    playlistExtensaoComercial = e.isEmpty() || e.startsWith(u'.') ? e : u'.' + e;
}

void TGerador::DefinirLogMusical(QStringList *log)
{
    playlistLogMusical = log;
}

QString TGerador::Entrada(const QString &arquivo)
{
    if (playlistExtensao(arquivo).isEmpty())
        return arquivo;
    // The copy is needed because replace() changes the string in place. As an example, SPOT
    // "A".mp3 is written as "SPOT ""A"".mp3".
    return u'"' + QString(arquivo).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString TGerador::EntradaComercial(const QString &arquivo, const QString &extensao)
{
    // A command is written bare and never gets the extension: in "{BlocoVazio}" the closing brace
    // is at 11, so the 10 characters from position 1 are taken. With several closing braces the
    // first one ends the command.
    if (arquivo.startsWith(u'{') && arquivo.endsWith(u'}') && arquivo.size() >= 2) {
        const qsizetype fim = arquivo.indexOf(u'}', 1);
        return arquivo.mid(1, fim - 1);
    }
    if (extensao.isEmpty())
        return Entrada(arquivo);
    // Only these endings count as a real extension, since a name may contain a dot of its own.
    // With ".mp3" configured, "SPOT01.wav" is kept, while "SPOT.01" becomes "SPOT.01.mp3".
    static const QStringList conhecidas{QStringLiteral(".mp3"), QStringLiteral(".wav"), QStringLiteral(".wma"),
                                        QStringLiteral(".aac"), QStringLiteral(".tkm")};
    if (conhecidas.contains(playlistExtensao(arquivo).toLower()))
        return Entrada(arquivo);
    QString nome = arquivo;
    // "SPOT01." would otherwise become "SPOT01..mp3".
    if (nome.endsWith(u'.'))
        nome.chop(1);
    // Matters for a configured extension outside the known list: with ".ogg", "a.ogg" is not
    // extended a second time.
    if (!nome.endsWith(extensao, Qt::CaseInsensitive))
        nome += extensao;
    return Entrada(nome);
}

void TGerador::GerarComercial(const TProgramacao &prog, QStringList &linhas)
{
    linhas.clear();
    // Items other than commercial breaks are ignored, and a break whose insertions all lack a file
    // gives no line at all.
    for (const TItemMus *item : prog.Items()) {
        const auto *bk = dynamic_cast<const TBreakCom *>(item->Item);
        if (!bk)
            continue;
        QStringList entradas;
        for (const TInsercao *ins : bk->Insercoes())
            if (!ins->Arquivo.trimmed().isEmpty())
                entradas << EntradaComercial(ins->Arquivo.trimmed(), playlistExtensaoComercial);
        if (!entradas.isEmpty())
            linhas << playlistLinha(TTimeFormat::HoraMinutoComPontos(bk->Horario()), entradas);
    }
}

// Collects files under the current time and writes them as one line whenever a break or a new hour
// begins. For example, songs of hour 7 go under "07:00", those after a 07:30 break under "07:30",
// and the first item of hour 8 starts "08:00".
void TGerador::GerarMusical(const TProgramacao &prog, QStringList &linhas)
{
    ORBENTA_ASSERT_MSG(playlistLogMusical, QStringLiteral("Log da exportação musical não definido."));
    linhas.clear();
    QString horario;
    QStringList arquivos;
    // Ends the line being collected. A block holding nothing but "{BlocoVazio}" keeps its time
    // followed by a space, a block without files is dropped, and the list is emptied for the next
    // block in every case. It must run before `horario` changes, or the files would get the next
    // block's time.
    const auto fechar = [&] {
        if (arquivos == QStringList{QStringLiteral("{BlocoVazio}")})
            linhas << horario + u' ';
        else if (!arquivos.isEmpty()) {
            QStringList entradas;
            for (const QString &a : std::as_const(arquivos))
                entradas << Entrada(a);
            linhas << playlistLinha(horario, entradas);
        }
        arquivos.clear();
    };
    // No hour of the day equals -1, so the first item sets a time even when it is not a break.
    int horaAnterior = -1;
    for (const TItemMus *item : prog.Items()) {
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            fechar();
            horario = TTimeFormat::HoraMinutoComPontos(bk->Horario());
        } else if (item->Hora != horaAnterior) {
            fechar();
            horario = QStringLiteral("%1:00").arg(item->Hora, 2, 10, QLatin1Char('0'));
        }
        // Updated for breaks too: if a break is the first item of an hour, the songs after it stay
        // on the break's line instead of starting a new one at minute 0.
        horaAnterior = item->Hora;
        if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            // A song without a file is reported and left out of the grid; a programme item without
            // one is skipped silently.
            if (m->FArquivo.trimmed().isEmpty())
                playlistLogMusical->append(QStringLiteral("Música sem arquivo: ") + m->FInterprete
                                           + QStringLiteral(" - ") + m->FNome);
            else
                arquivos << m->FArquivo.trimmed();
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            if (!p->Arquivo.trimmed().isEmpty())
                arquivos << p->Arquivo.trimmed();
        }
    }
    // The loop closes a block only when the next one starts, so the last block is written here.
    fechar();
}

} // namespace PlaylistDigital

using PlaylistDigital::TGerador;

TPlaylistExportacao::TPlaylistExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("PlaylistExportacao"));
}

void TPlaylistExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    if (ExportarComercial) {
        EscreverLog(QStringLiteral("Gerando playlist comercial..."));
        TGerador::DefinirExtensaoComercial(
            TRadioExp::Parametro(QStringLiteral("PlaylistExtensaoExpComercial")).toString());
        TGerador::GerarComercial(*Prog(), Comercial);
    }
    if (ExportarMusical) {
        EscreverLog(QStringLiteral("Gerando playlist musical..."));
        QStringList semArquivo;
        // The generator keeps only a pointer to this local list, so it is reset right after use; a
        // later GerarMusical without a list of its own then fails its assertion.
        TGerador::DefinirLogMusical(&semArquivo);
        TGerador::GerarMusical(*Prog(), Musical);
        TGerador::DefinirLogMusical(nullptr);
        for (const QString &linha : std::as_const(semArquivo))
            EscreverLog(linha);
    }
    // The destination members are shared by both files, so they are set immediately before each
    // save. Both lists are complete before the first save, so an exception while generating leaves
    // neither file written.
    const auto salvar = [this](const QString &pastas, const QString &formato, const QStringList &conteudo) {
        PastasDestino = Parametro(pastas).toString();
        ParametroPastasDestino = pastas;
        SalvarArquivo(TFormatoDataHora::Formatar(Parametro(formato).toString(), Prog()->Data()), conteudo);
    };
    if (ExportarMusical)
        salvar(QStringLiteral("CaminhoExpMusical"), QStringLiteral("PlaylistMusicalFormato"), Musical);
    if (ExportarComercial)
        salvar(QStringLiteral("CaminhoExpComercial"), QStringLiteral("PlaylistComercialFormato"), Comercial);
}

TImportaIrradiacaoLista::TRegistros TPlaylistImportacaoCarregador::Carregar(const QStringList &linhas,
                                                                            const QString &nome) const
{
    // The list is local, so when a bad line raises, the caller gets no records; the overload that
    // appends keeps the earlier ones.
    TImportaIrradiacaoLista::TRegistros registros;
    Carregar(linhas, nome, registros);
    return registros;
}

void TPlaylistImportacaoCarregador::Carregar(const QStringList &linhas, const QString &nome,
                                             TImportaIrradiacaoLista::TRegistros &registros) const
{
    // Starts at 1 because the first line carries no record. Messages show i + 1, the line number
    // counted from 1 as a text editor does.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        if (linhas[i].trimmed().isEmpty())
            continue;
        const QStringList campos = linhas[i].split(u';');
        const auto recusar = [&](const QString &porque) {
            throw EValidationError(QStringLiteral("%1, linha %2: %3").arg(nome).arg(i + 1).arg(porque));
        };
        // Field 12 is read below as campos[11]. `recusar` always throws, so the code after each
        // check can rely on it.
        if (campos.size() < 12)
            recusar(QStringLiteral("esperados ao menos 12 campos separados por \";\"."));
        // "yyyy-mm-ddThh:mm:ss", then an optional fraction and zone, which do not change the
        // wall clock the log shows.
        const QString t = campos[0].trimmed();
        using L = TImportaIrradiacaoLista;
        // The length is tested first so that the fixed positions exist. "T14:30:10.250-03:00"
        // gives 14:30:10, as nothing past position 18 is read.
        const bool forma =
            t.size() >= 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u'T' && t[13] == u':' && t[16] == u':';
        const QDate d = forma ? QDate(L::Numero(t, 0, 4), L::Numero(t, 5, 2), L::Numero(t, 8, 2)) : QDate();
        const QTime h = forma ? QTime(L::Numero(t, 11, 2), L::Numero(t, 14, 2), L::Numero(t, 17, 2)) : QTime();
        if (!d.isValid() || !h.isValid())
            recusar(QStringLiteral("data e hora inválidas: ") + t);
        // Today's records are left for a run after the day.
        if (d == FDataHoje)
            break;
        const QString arquivo = campos[11].trimmed();
        // Undoes what the map added: "502" exported as "502.mp3" comes back as "502".
        const QString codigo = FRemoverExtensaoArquivos ? TValidadorArquivo::NomeSemExtensao(arquivo) : arquivo;
        // A line without a file name is no record (as the import base ignores one).
        if (!codigo.isEmpty())
            registros.emplace_back(codigo, TDateTime::compose(d, h));
    }
}

TPlaylistImportacao::TPlaylistImportacao(QString pastaImportar, QString pastaMover, const QDate &hoje,
                                         bool removerExtensao)
    : TImportaIrradiacaoLista(std::move(pastaImportar), std::move(pastaMover), QStringLiteral("*.csv")),
      FCarregador(hoje, removerExtensao)
{
    ParametroImportar = QStringLiteral("PlaylistImportacao");
    ParametroMover = QStringLiteral("PlaylistMoverImportados");
}

// Extensions are removed exactly when the export setting is filled in. The current date is taken
// once here, so reading and moving agree even if midnight passes during the run.
TPlaylistImportacao::TPlaylistImportacao()
    : TPlaylistImportacao(TRadioExp::Parametro(QStringLiteral("PlaylistImportacao")).toString(),
                          TRadioExp::Parametro(QStringLiteral("PlaylistMoverImportados")).toString(),
                          QDate::currentDate(),
                          !TRadioExp::Parametro(QStringLiteral("PlaylistExtensaoExpComercial")).toString().isEmpty())
{}

QString TPlaylistImportacao::NomeLogDoDia(const QDate &dia)
{
    return u'C' + dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

void TPlaylistImportacao::LerArquivo(const QString &caminho, TRegistros &registros)
{
    // Playlist Digital may still be writing the file: it is opened for reading only.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EExpectedError(QStringLiteral("Não foi possível ler o arquivo: ") + f.errorString());
    // The file name is passed on only for the error messages.
    FCarregador.Carregar(TArquivoTextoPlayout::Decodificar(f.readAll()), QFileInfo(caminho).fileName(), registros);
}

bool TPlaylistImportacao::PodeMover(const QString &caminho)
{
    // Compares the bare name without regard to case, so "c….CSV" is recognised too. Carregar
    // leaves out today's records, and they would be lost to later runs if this file were moved.
    if (QFileInfo(caminho).fileName().compare(NomeLogDoDia(FCarregador.FDataHoje), Qt::CaseInsensitive) != 0)
        return true;
    Rastrear(QStringLiteral("Comprovante de irradiação de hoje não pode ser movido: ") + caminho);
    return false;
}

std::unique_ptr<TValidadorArquivo> TPlaylistFactory::CriarValidadorArquivo() const
{
    auto v = TIntegracaoFactory::CriarValidadorArquivo();
    // These are the characters Windows does not accept in a file name.
    v->CaracteresNaoPermitidos = QStringLiteral("\\/:*?\"<>|");
    return v;
}

const QMetaObject *TPlaylistFactory::FrameClassConfig() const
{
    return &TFramePlaylistConfig::staticMetaObject;
}

void RegistrarPlaylistDigital()
{
    // The quoted parts of the default patterns are literal text, so on the 5th the names are
    // "Mapa05.txt" and "Grade05.txt".
    RegistrarAdaptador<TPlaylistFactory>({{"CaminhoExpComercial", QString()},
                                          {"PlaylistComercialFormato", QStringLiteral("\"Mapa\"dd\".txt\"")},
                                          {"PlaylistExtensaoExpComercial", QString()},
                                          {"CaminhoExpMusical", QString()},
                                          {"PlaylistMusicalFormato", QStringLiteral("\"Grade\"dd\".txt\"")},
                                          {"PlaylistImportacao", QString()},
                                          {"PlaylistMoverImportados", QString()}});
}
