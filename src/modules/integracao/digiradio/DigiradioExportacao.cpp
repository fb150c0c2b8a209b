/*
 * Exports a day's programming as Access databases in two layouts: a wide table with one row per
 * block of up to 30 files, and a flat playlist with one row per break or audio item. In both, the
 * programme is walked separately for the commercial and the musical export, the rows go into a
 * database in the temporary folder, and that file is copied to its destination and renamed into
 * place. A failed step is logged and counted in Falhas without stopping the other export, and the
 * count decides the closing log line. The settings forms and the registration at the end supply
 * the parameters the exports read.
 */
#include "DigiradioExportacao.h"

#include "../RegistroAdaptador.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/MapeamentoCaminhos.h"
#include "playout/ValidadorArquivo.h"

#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>

#include <filesystem>
#include <system_error>

namespace {

// Pads to two digits, as the two-character time columns expect: 7 becomes "07". A longer number is
// not cut.
QString digiradioDois(std::int64_t n)
{
    return QString::asprintf("%.2d", int(n));
}

QString digiradioFim(int falhas)
{
    // The count is of failed steps, not of exports: one export with several destination folders
    // can add more than one.
    return falhas == 0
               ? QStringLiteral("Exportação concluída!")
               : QStringLiteral("Erro: %1 etapa(s) da exportação falharam; os arquivos anteriores foram mantidos.")
                     .arg(falhas);
}

// The day's database in the temporary folder; the failure logged in the adapter's words.
bool criar(const QString &tipo, const QString &temp, const TTabelaAccessDef &def, const QList<QVariantList> &linhas,
           const std::function<void(const QString &)> &log)
{
    // The text is logged here, so a caller getting false only has to add to its failure count.
    QString erro;
    switch (DigiradioArquivos::CriarBancoDoDia(temp, def, linhas, erro)) {
    case DigiradioArquivos::TEtapaBanco::Nenhuma: return true;
    case DigiradioArquivos::TEtapaBanco::Criar:
        log(QStringLiteral("ERRO: Não foi possível criar arquivo de exportação") + erro);
        break;
    case DigiradioArquivos::TEtapaBanco::Preencher:
        log(QStringLiteral("Erro ao criar Playlist %1: %2: %3").arg(tipo, temp, erro));
        break;
    }
    return false;
}

QString digiradioTemp(const QString &pasta)
{
    // A relative folder is resolved against the working directory, so later steps and log lines
    // carry the full path.
    return QDir(pasta.isEmpty() ? QDir::tempPath() : pasta).absolutePath();
}

} // namespace

void DigiradioArquivos::SubstituirArquivo(const QString &origem, const QString &pasta, const QString &nome)
{
    // The mapped path is used for the work, while the error below names the folder as it was
    // configured, which is what the user can look up.
    QDir destino(TMapeamentoCaminhos::CaminhoLocal(pasta));
    // "." stands for the folder itself: missing parents are created too, and an existing folder
    // counts as success.
    if (!destino.mkpath(QStringLiteral(".")))
        throw EError(QStringLiteral("Não foi possível acessar/criar pasta: ") + pasta);
    const QString alvo = destino.filePath(nome);
    // The copy is made beside the target because a rename replaces a file in one step only within
    // the same file system. A reader then doesn't meet a half-copied database, and a failed copy
    // leaves the old file alone.
    const QString copia = alvo + QStringLiteral(".novo");
    // QFile::copy refuses to overwrite, so a copy left by an interrupted run would block this one.
    QFile::remove(copia);
    if (!QFile::copy(origem, copia))
        throw EError(QStringLiteral("Não foi possível copiar %1 para %2.").arg(origem, copia));
    std::error_code erro;
    // Unlike QFile::rename, this replaces an existing target. The error_code form reports failure
    // without throwing, so the side copy can be removed first.
    std::filesystem::rename(copia.toStdString(), alvo.toStdString(), erro);
    if (erro) {
        QFile::remove(copia);
        throw EError(
            QStringLiteral("Não foi possível substituir %1: %2").arg(alvo, QString::fromStdString(erro.message())));
    }
}

// Writes the database twice, first without rows and then with them, so that the result tells which
// stage failed. erro is set only when the result is not Nenhuma.
DigiradioArquivos::TEtapaBanco DigiradioArquivos::CriarBancoDoDia(const QString &arquivo, const TTabelaAccessDef &def,
                                                                  const QList<QVariantList> &linhas, QString &erro)
{
    QFile::remove(arquivo);
    // The table and its rows in one write, so the file gets its primary index (a file changed
    // afterwards would be refused for its text key).
    TTabelaAccessDef cheia = def;
    cheia.Linhas = linhas;
    try {
        // The trial with the bare table: a failure here means that the file itself cannot be made,
        // for instance in a folder without write access.
        TAccessEscritor::CriarBanco(arquivo, {def});
    } catch (const EError &e) {
        erro = e.message();
        return TEtapaBanco::Criar;
    }
    // The trial file has served its purpose, and the full database starts from nothing.
    QFile::remove(arquivo);
    try {
        TAccessEscritor::CriarBanco(arquivo, {cheia});
    } catch (const EError &e) {
        erro = e.message();
        // The bare table could be written just before, so the failure is put down to the rows.
        return TEtapaBanco::Preencher;
    }
    return TEtapaBanco::Nenhuma;
}

// --- Digiradio --------------------------------------------------------------------------------

TTabelaAccessDef TDigiradioTabela::Definicao()
{
    using T = TColunaAccessDef::TTipo;
    TTabelaAccessDef def{QStringLiteral("PLAYPROG"),
                         {{QStringLiteral("Nbloco"), T::Texto, 3},
                          {QStringLiteral("Exibido"), T::Texto, 1},
                          {QStringLiteral("Hora"), T::Texto, 2},
                          {QStringLiteral("Minuto"), T::Texto, 2}},
                         QStringLiteral("Nbloco"),
                         QStringLiteral("iNbloco")};
    // The columns come to 4 + 30 + 30 = 64, and NovoBloco has to build rows of the same length and
    // order. Spot1 sits at index 4 and Oi1 at index 34.
    for (int n = 1; n <= 30; ++n)
        def.Colunas.append({QStringLiteral("Spot%1").arg(n), T::Texto, 10});
    for (int n = 1; n <= 30; ++n)
        def.Colunas.append({QStringLiteral("Oi%1").arg(n), T::Texto, 6});
    return def;
}

void TDigiradioTabela::NovoBloco(int hora, int minuto)
{
    // The block number is the row count plus one as text, "001" for the first. The zeros keep the
    // text key in numeric order up to 999.
    QVariantList linha{QString::asprintf("%.3d", int(Linhas.size()) + 1), QStringLiteral("N"), digiradioDois(hora),
                       digiradioDois(minuto)};
    // Fills the 30 Spot and 30 Oi columns with nulls, so AdicionarSpot can assign by index. The Oi
    // columns stay null.
    for (int n = 0; n < 60; ++n)
        linha.append(QVariant());
    Linhas.append(linha);
    // Counts the places used in the last row only, so it restarts with each row.
    m_spots = 0;
}

void TDigiradioTabela::AdicionarSpot(const QString &arquivo, const QString &descricao)
{
    // An item without a file takes no place in the block and leaves no log line.
    if (arquivo.isEmpty())
        return;
    // The limit is the width of the Spot columns and is measured with the extension: "ABCDEFG.mp3"
    // has 11 characters, so it is logged and left out. The rest of the block goes on.
    if (arquivo.size() > 10) {
        m_log(QStringLiteral("- Nome do arquivo com mais de 10 caracteres: ") + descricao);
        return;
    }
    // A full row continues in a new one with the same hour and minute: 35 files fill one row and
    // put 5 in the next. A block must already be open, since the last row is read here and written
    // below.
    if (m_spots == 30)
        NovoBloco(Linhas.last()[2].toInt(), Linhas.last()[3].toInt());
    // With m_spots at 0 the file goes to index 4, which is Spot1, and the counter then moves to
    // the next free place.
    Linhas.last()[4 + m_spots++] = TValidadorArquivo::NomeSemExtensao(arquivo);
}

QList<QVariantList> TDigiradioTabela::Comercial(const TProgramacao &prog, const TLog &log)
{
    TDigiradioTabela t(log);
    for (const TItemMus *item : prog.Items()) {
        const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item);
        if (!bk)
            continue;
        // Every break opens a block, even one that is not a TBreakCom; that one keeps its time and
        // no spots.
        t.NovoBloco(int(TTimeFormat::ExtractHora(bk->Horario())), int(TTimeFormat::ExtractMinuto(bk->Horario())));
        if (const auto *com = dynamic_cast<const TBreakCom *>(bk)) {
            for (const TInsercao *ins : com->Insercoes())
                t.AdicionarSpot(ins->Arquivo, ins->ClienteNome + QStringLiteral(" - ") + ins->Titulo);
            // Closes the commercial block with its command word. It takes a place like a file
            // does, so after 30 insertions it lands in a second row with the same time.
            t.AdicionarSpot(QStringLiteral("Digon"), QStringLiteral("Digon"));
        }
    }
    return t.Linhas;
}

QList<QVariantList> TDigiradioTabela::Musical(const TProgramacao &prog, const TLog &log)
{
    TDigiradioTabela t(log);
    // A song at hour 6 ahead of the first break opens a block at "06" and "00"; once a block is
    // open this does nothing, and songs join the current one.
    const auto bloco = [&t](const TItemMus &item) {
        // Songs before the first break go into a block at their hour.
        if (!t.BlocoAberto())
            t.NovoBloco(item.Hora, 0);
    };
    for (const TItemMus *item : prog.Items()) {
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            // The music block before this break is ended with its command word while its row is
            // still the last one. A break that starts the day has no block to end.
            if (t.BlocoAberto())
                t.AdicionarSpot(QStringLiteral("Digoff"), QStringLiteral("Digoff"));
            // The break only gives the new block its time: the insertions inside it are not listed
            // in the musical table.
            t.NovoBloco(int(TTimeFormat::ExtractHora(bk->Horario())), int(TTimeFormat::ExtractMinuto(bk->Horario())));
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            bloco(*item);
            t.AdicionarSpot(m->FArquivo, m->FInterprete + QStringLiteral(" - ") + m->FNome);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            bloco(*item);
            t.AdicionarSpot(p->Arquivo, p->Programa + QStringLiteral(" - ") + p->Descricao);
        }
    }
    // No break follows the last block, so it is ended here. A programme that opened no block
    // yields no rows.
    if (t.BlocoAberto())
        t.AdicionarSpot(QStringLiteral("Digoff"), QStringLiteral("Digoff"));
    return t.Linhas;
}

TDigiradioExportacao::TDigiradioExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("DigiradioExportacao"));
}

void TDigiradioExportacao::exportar(const QString &tipo, const QString &temp, const QString &final,
                                    const QList<QVariantList> &linhas)
{
    // The database is built before the destination is looked at, so a missing folder setting still
    // leaves the day's file in the temporary folder.
    if (!criar(tipo, temp, TDigiradioTabela::Definicao(), linhas, [this](const QString &t) { EscreverLog(t); })) {
        ++Falhas;
        return;
    }
    if (final.isEmpty()) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Pasta de destino da programação %1 não configurada.").arg(tipo));
        return;
    }
    try {
        const QFileInfo alvo(final);
        DigiradioArquivos::SubstituirArquivo(temp, alvo.path(), alvo.fileName());
        // Reached only when the replacement worked; after a failed copy the temporary file stays.
        QFile::remove(temp);
    } catch (const EError &e) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Não foi possível copiar arquivo: ") + e.message());
    }
}

void TDigiradioExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    // Starts from zero so that a second run of the same object does not report the failures of the
    // first.
    Falhas = 0;
    const QString nome = Prog()->Data().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".mdb");
    const QString temp = digiradioTemp(PastaTemporaria);
    // Both exports share the same day name, so the prefixes "C" and "M" keep them apart in the
    // temporary folder. The final files have no prefix and are told apart by their folders.
    FArquivoTempComercial = QDir(temp).filePath(QStringLiteral("C") + nome);
    FArquivoTempMusical = QDir(temp).filePath(QStringLiteral("M") + nome);
    // A blank setting must give an empty path and not the bare file name, because exportar takes
    // empty to mean that no folder is configured.
    const auto final = [&nome](const QString &pasta) {
        return pasta.trimmed().isEmpty() ? QString() : ComDelimitador(pasta.trimmed()) + nome;
    };
    FArquivoComercial = final(Parametro(QStringLiteral("DIGIRADIOCOMERCIAL")).toString());
    FArquivoMusical = final(Parametro(QStringLiteral("DIGIRADIOMUSICAL")).toString());
    const auto log = [this](const QString &t) { EscreverLog(t); };
    // The rows are built as arguments, so files left out are logged before any message about the
    // database.
    if (ExportarComercial)
        exportar(QStringLiteral("Comercial"), FArquivoTempComercial, FArquivoComercial,
                 TDigiradioTabela::Comercial(*Prog(), log));
    if (ExportarMusical)
        exportar(QStringLiteral("Musical"), FArquivoTempMusical, FArquivoMusical,
                 TDigiradioTabela::Musical(*Prog(), log));
    EscreverLog(digiradioFim(Falhas));
}

// --- DigiradioOnAir ---------------------------------------------------------------------------

TTabelaAccessDef TDigiradioOnAirExportacao::Definicao()
{
    using T = TColunaAccessDef::TTipo;
    // The 12 columns match, in number and order, the values that TOnAirLinhas::linha appends; a
    // change in one needs the same change in the other.
    return {QStringLiteral("PLAYLIST"),
            {{QStringLiteral("N"), T::Inteiro},
             {QStringLiteral("C"), T::Texto, 3},
             {QStringLiteral("Codigo"), T::Texto, 110},
             {QStringLiteral("Descrição"), T::Texto, 110},
             {QStringLiteral("Hor"), T::Texto, 2},
             {QStringLiteral("Min"), T::Texto, 2},
             {QStringLiteral("Seg"), T::Texto, 2},
             {QStringLiteral("Dsg"), T::Texto, 2},
             {QStringLiteral("Mix"), T::Texto, 6},
             {QStringLiteral("FadeIn"), T::Texto, 6},
             {QStringLiteral("FadeOut"), T::Texto, 6},
             {QStringLiteral("OI"), T::Texto, 20}},
            QStringLiteral("N"),
            QStringLiteral("PK_PLAYLIST_N")};
}

namespace {

// Collects the playlist rows of one export, for commercial and musical alike. It is filled by
// position with the rows first and the log second, so the field order matters. The log is held by
// reference and must outlive the object.
struct TOnAirLinhas
{
    QList<QVariantList> linhas;
    const std::function<void(const QString &)> &log;

    void linha(const QString &codigo, const QString &descricao, std::int64_t frames)
    {
        // Numbers are given when a row is appended, so skipped items leave no gaps. The third row
        // carries 3 as its key and "003" in the last column.
        const int n = int(linhas.size()) + 1;
        // The time is split into hours, minutes and seconds; what is left below a second is not
        // written, and "Dsg" gets "00".
        linhas.append({n, QString(), codigo, descricao, digiradioDois(TTimeFormat::ExtractHora(frames)),
                       digiradioDois(TTimeFormat::ExtractMinuto(frames)),
                       digiradioDois(TTimeFormat::ExtractSegundo(frames)), QStringLiteral("00"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0"), QString::asprintf("%.3d", n)});
    }
    void intervalo(const TCustomBreak &bk)
    {
        // For a break the time columns hold its start time, whereas for an audio item they hold
        // its length.
        linha(QStringLiteral("Break"), QStringLiteral("Programa:"), bk.Horario());
    }
    void item(const QString &arquivo, std::int64_t tempo, const QString &descricao)
    {
        if (arquivo.isEmpty())
            return;
        // A file name cannot be cut to fit without naming another file, so the item is logged and
        // skipped; a long description is simply cut at 110 characters.
        if (arquivo.size() > 110) {
            log(QStringLiteral("- Nome do arquivo com mais de 110 caracteres: ") + descricao);
            return;
        }
        linha(TValidadorArquivo::NomeSemExtensao(arquivo), descricao.left(110), tempo);
    }
};

} // namespace

QList<QVariantList> TDigiradioOnAirExportacao::Comercial(const TProgramacao &prog,
                                                         const std::function<void(const QString &)> &log)
{
    TOnAirLinhas t{{}, log};
    for (const TItemMus *item : prog.Items())
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            // The break's own row comes first and its insertions follow. A break that is not a
            // TBreakCom gets just that row.
            t.intervalo(*bk);
            if (const auto *com = dynamic_cast<const TBreakCom *>(bk))
                for (const TInsercao *ins : com->Insercoes())
                    t.item(ins->Arquivo, ins->Tempo, ins->ClienteNome + QStringLiteral(" - ") + ins->Titulo);
        }
    return t.linhas;
}

QList<QVariantList> TDigiradioOnAirExportacao::Musical(const TProgramacao &prog,
                                                       const std::function<void(const QString &)> &log)
{
    TOnAirLinhas t{{}, log};
    for (const TItemMus *item : prog.Items()) {
        // Breaks appear only as time marks, without their insertions. Songs and programme items
        // ahead of the first break need no special case here, as each row stands alone.
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item))
            t.intervalo(*bk);
        else if (const auto *m = dynamic_cast<const TMusica *>(item->Item))
            t.item(m->FArquivo, m->FTempo, m->FInterprete + QStringLiteral(" - ") + m->FNome);
        else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item))
            t.item(p->Arquivo, p->Tempo, p->Programa + QStringLiteral(" - ") + p->Descricao);
    }
    return t.linhas;
}

QString TDigiradioOnAirExportacao::NomeComercial(const QDate &dia)
{
    // "M1" and the "M2" of the musical file keep the two names apart, even where both exports use
    // the same folder.
    return dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral("M1.mdb");
}

QString TDigiradioOnAirExportacao::NomeMusical(const QDate &dia)
{
    return dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral("M2.mdb");
}

TDigiradioOnAirExportacao::TDigiradioOnAirExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("DigiradioOnAirExportacao"));
    // Named with its class because an override further down would not be reached from a
    // constructor anyway.
    TDigiradioOnAirExportacao::LerParametros();
}

void TDigiradioOnAirExportacao::LerParametros()
{
    // The base class reads first, so the values set below have the last word.
    TRadioExp::LerParametros();
    ExportarComercial = Parametro(QStringLiteral("DigRdioOnAir_ExportarComercial"), true).toBool();
    ExportarMusical = Parametro(QStringLiteral("DigRdioOnAir_ExportarMusical"), true).toBool();
    // Several destinations are stored in one setting, separated by commas: "a,,b" gives two
    // folders. Pieces made only of spaces survive the split and are skipped in exportar.
    PastasComercial = Parametro(QStringLiteral("DigRdioOnAir_CaminhoComercial"))
                          .toString()
                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
    PastasMusical =
        Parametro(QStringLiteral("DigRdioOnAir_CaminhoMusical")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void TDigiradioOnAirExportacao::exportar(const QString &tipo, const QString &temp, const QStringList &pastas,
                                         const QList<QVariantList> &linhas)
{
    if (!criar(tipo, temp, Definicao(), linhas, [this](const QString &t) { EscreverLog(t); })) {
        ++Falhas;
        return;
    }
    // Counts the folders tried, not the copies that worked, so a failed copy is not reported a
    // second time as a missing setting.
    int copias = 0;
    for (const QString &pasta : pastas) {
        if (pasta.trimmed().isEmpty())
            continue;
        ++copias;
        // Caught inside the loop, so that one unreachable folder does not keep the file from the
        // others: with three folders and one failing, two are updated and Falhas grows by 1.
        try {
            // The temporary file already has its final name. It is kept after the copies, and the
            // next export of that day to the same folder replaces it.
            DigiradioArquivos::SubstituirArquivo(temp, pasta.trimmed(), QFileInfo(temp).fileName());
        } catch (const EError &e) {
            ++Falhas;
            EscreverLog(QStringLiteral("ERRO: Não foi possível copiar arquivo: ") + e.message());
        }
    }
    if (copias == 0) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Pasta de destino da programação %1 não configurada.").arg(tipo));
    }
}

void TDigiradioOnAirExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    Falhas = 0;
    // The temporary names need no prefix here, since the date and the "M1" or "M2" ending already
    // differ.
    const QDir temp(digiradioTemp(PastaTemporaria));
    const auto log = [this](const QString &t) { EscreverLog(t); };
    if (ExportarComercial)
        exportar(QStringLiteral("Comercial"), temp.filePath(NomeComercial(Prog()->Data())), PastasComercial,
                 Comercial(*Prog(), log));
    if (ExportarMusical)
        exportar(QStringLiteral("Musical"), temp.filePath(NomeMusical(Prog()->Data())), PastasMusical,
                 Musical(*Prog(), log));
    EscreverLog(digiradioFim(Falhas));
}

// --- settings ---------------------------------------------------------------------------------

TFrameConfigDigiradio::TFrameConfigDigiradio(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigDigiradio"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    // The folder keys have to be the ones DoExecutar reads, or a folder entered here would have no
    // effect.
    Pasta(programacao, QStringLiteral("Comercial:"), QStringLiteral("DIGIRADIOCOMERCIAL"), false,
          QStringLiteral("Caminho de rede para salvar a programação comercial"));
    Pasta(programacao, QStringLiteral("Musical:"), QStringLiteral("DIGIRADIOMUSICAL"), false,
          QStringLiteral("Caminho de rede para salvar a programação musical"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
}

TFrameDigiradioOnAirConfig::TFrameDigiradioOnAirConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameDigiradioOnAirConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"),
           QStringLiteral("DigRdioOnAir_ExportarComercial"));
    // This setting may hold several folders separated by commas, which LerParametros splits. A
    // folder whose own name has a comma would be read as two.
    Pasta(programacao, QStringLiteral("Comercial:"), QStringLiteral("DigRdioOnAir_CaminhoComercial"), true,
          QStringLiteral("Caminho de rede para salvar a programação comercial"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("DigRdioOnAir_ExportarMusical"));
    Pasta(programacao, QStringLiteral("Musical:"), QStringLiteral("DigRdioOnAir_CaminhoMusical"), true,
          QStringLiteral("Caminho de rede para salvar a programação musical"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
}

void RegistrarDigiradio()
{
    // Both folders start out empty, and exportar reports an empty one as not configured.
    RegistrarAdaptador<TDigiradioFactory>({{"DIGIRADIOCOMERCIAL", QString()}, {"DIGIRADIOMUSICAL", QString()}});
    // The defaults of true repeat the fallbacks in LerParametros, so the two places should be
    // changed together.
    RegistrarAdaptador<TDigiradioOnAirFactory>({{"DigRdioOnAir_ExportarComercial", true},
                                                {"DigRdioOnAir_CaminhoComercial", QString()},
                                                {"DigRdioOnAir_ExportarMusical", true},
                                                {"DigRdioOnAir_CaminhoMusical", QString()}});
}
