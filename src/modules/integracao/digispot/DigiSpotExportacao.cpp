/*
 * Turns a day's schedule into an Access database for DigiSpot and reads DigiSpot's playback logs
 * back as pairs of code and moment. On export, DoExecutar calls exportar, which loads the spot
 * catalogue, has Linhas build the rows with the durations found there, and copies the finished
 * database from a temporary folder to the configured ones. On import, CarregarRegistros chooses
 * and reads the logs, and MoverArquivosProcessados later moves the files remembered from that
 * step, so it has nothing to do unless loading ran first. The parameter keys tie the parts
 * together: the settings form, the code that reads them and the registration must spell them
 * alike.
 */
#include "DigiSpotExportacao.h"

#include "../AdaptadoresTexto.h"
#include "../RegistroAdaptador.h"
#include "../digiradio/DigiradioExportacao.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/AccessBanco.h"
#include "playout/MapeamentoCaminhos.h"
#include "playout/ValidadorArquivo.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>

// --- catalogue --------------------------------------------------------------------------------

void TDigiSpot::SetCaminhoBanco(const QString &caminho)
{
    // This PLAYLIST belongs to the catalogue database. It shares its name with the table described
    // in Definicao but is a different one, read here for the durations.
    Carregar(TAccessBanco::LerTabela(TMapeamentoCaminhos::CaminhoLocal(caminho), QStringLiteral("PLAYLIST")));
}

// Rebuilds the catalogue from nothing, so loading twice doesn't mix two tables. Rows with a null
// code are skipped, and when a code occurs twice the first row wins. Codes are kept exactly as
// read, so the lookup is sensitive to case and spaces.
void TDigiSpot::Carregar(const TTabelaAccess &t)
{
    m_spots.clear();
    for (int i = 0; i < t.Linhas(); ++i) {
        if (t.Nulo(i, QStringLiteral("Codigo")))
            continue;
        const auto numero = [&t, i](const char *c) { return int(t.Inteiro(i, QString::fromLatin1(c))); };
        const QString codigo = t.Texto(i, QStringLiteral("Codigo"));
        if (!m_spots.contains(codigo))
            m_spots.insert(codigo, {numero("HOR"), numero("MNT"), numero("SEG"), numero("DCM")});
    }
}

// Throws before m_atual is assigned, so after a failed lookup Hora, Minuto, Segundo and Dcm still
// answer for the previous spot. Callers must not use them after the exception.
void TDigiSpot::SetCodigoSpot(const QString &codigo)
{
    const auto s = m_spots.constFind(codigo);
    if (s == m_spots.constEnd())
        throw ESpotNaoEncontrado(QStringLiteral("Spot %1 não foi encontrado no cadastro!").arg(codigo));
    m_atual = *s;
}

// --- export -----------------------------------------------------------------------------------

TDigiSpotExportacao::TDigiSpotExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("DigiSpotExportacao"));
    // Virtual dispatch doesn't reach a more derived override during construction; the qualified
    // name makes that explicit.
    TDigiSpotExportacao::LerParametros();
}

void TDigiSpotExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    ExportarDigiSpot = Parametro(QStringLiteral("DigiSpot_ExportarComercial"), false).toBool();
    BancoVSpot = Parametro(QStringLiteral("DigiSpot_BancoDadosVSpot")).toString().trimmed();
    // SkipEmptyParts drops the gap in "a,,b" but keeps a part made of spaces, which is why
    // exportar trims and tests each folder again.
    PastasCopia =
        Parametro(QStringLiteral("DigiSpot_CaminhoComercial")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The column order is a contract with Linhas, whose rows list their values by position: a column
// added or moved here needs the same change in both append calls there.
TTabelaAccessDef TDigiSpotExportacao::Definicao()
{
    using T = TColunaAccessDef::TTipo;
    return {QStringLiteral("PLAYLIST"),
            {{QStringLiteral("N"), T::Inteiro},
             {QStringLiteral("C"), T::Texto, 3},
             {QStringLiteral("Codigo"), T::Texto, 10},
             {QStringLiteral("Descrição"), T::Texto, 60},
             {QStringLiteral("Hor"), T::Texto, 2},
             {QStringLiteral("Mnt"), T::Texto, 2},
             {QStringLiteral("Seg"), T::Texto, 2},
             {QStringLiteral("Dcm"), T::Texto, 2},
             {QStringLiteral("OI"), T::Texto, 6}},
            QStringLiteral("N")};
}

// Walks the schedule in order and returns rows ready for Definicao's columns. Both counters
// restart at zero, so a second call numbers its rows from 1 again.
QList<QVariantList> TDigiSpotExportacao::Linhas(const TProgramacao &prog, TDigiSpot &catalogo)
{
    NumeroBloco = 0;
    OrdemSpot = 0;
    QList<QVariantList> linhas;
    const QString data = prog.Data().toString(QStringLiteral("dd/MM/yyyy"));
    const auto dois = [](int n) { return QString::asprintf("%.2d", n); };
    const auto intervalo = [&](const QString &hora) {
        ++OrdemSpot;
        ++NumeroBloco;
        // The block number goes to OI with at least three digits, so the first break gets "001".
        // Spot rows leave that column null.
        linhas.append({OrdemSpot, QVariant(), QStringLiteral("Break"), QStringLiteral("Break: %1 - %2").arg(hora, data),
                       QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("0"),
                       QString::asprintf("%.3d", NumeroBloco)});
    };
    const auto spot = [&](const QString &codigo, const QString &texto) {
        if (codigo.isEmpty())
            return;
        // The number is taken before the lookup, so a spot missing from the catalogue leaves a gap
        // in N: break 1, missing spot 2, next spot 3. An empty code returns earlier and uses no
        // number.
        ++OrdemSpot;
        try {
            catalogo.SetCodigoSpot(codigo);
        } catch (const ESpotNaoEncontrado &e) {
            EscreverLog(QStringLiteral("ERRO: ") + e.message());
            return;
        }
        // The cut at 60 characters matches the width of the description column. The duration parts
        // are padded, so 5 seconds becomes "05".
        linhas.append({OrdemSpot, QVariant(), codigo, texto.left(60), dois(catalogo.Hora()), dois(catalogo.Minuto()),
                       dois(catalogo.Segundo()), dois(catalogo.Dcm()), QVariant()});
    };
    for (const TItemMus *item : prog.Items()) {
        if (const auto *com = dynamic_cast<const TBreakCom *>(item->Item)) {
            if (!ExportarComercial)
                continue;
            // A break is written only if it has an insertion that isn't live and an insertion with
            // a file; different insertions may meet the two conditions. An empty break meets
            // neither and is skipped.
            bool gravada = false, comArquivo = false;
            for (const TInsercao *ins : com->Insercoes()) {
                gravada = gravada || !ins->AoVivo;
                comArquivo = comArquivo || !ins->Arquivo.isEmpty();
            }
            if (!gravada || !comArquivo)
                continue;
            intervalo(TTimeFormat::HoraMinutoComPontos(com->Horario()));
            for (const TInsercao *ins : com->Insercoes())
                spot(ins->Arquivo, ins->ClienteNome + QStringLiteral(" - ") + ins->Titulo);
        } else if (!ExportarMusical) {
            continue;
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            // Rows must start with a break, so a song or program item that comes first opens one
            // without a time. Later items simply follow the last break written.
            if (linhas.isEmpty())
                intervalo(QString());
            spot(m->FArquivo, m->FInterprete + QStringLiteral(" - ") + m->FNome);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            if (linhas.isEmpty())
                intervalo(QString());
            spot(p->Arquivo, p->Programa + QStringLiteral(" - ") + p->Descricao);
        }
    }
    return linhas;
}

void TDigiSpotExportacao::exportar()
{
    TDigiSpot catalogo;
    catalogo.SetCaminhoBanco(BancoVSpot);
    NomeBanco = Prog()->Data().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".mdb");
    // The file name carries the schedule's date: 5 March 2024 gives "05032024.mdb".
    CaminhoArquivoTemp = QDir(PastaTemporaria.isEmpty() ? QDir::tempPath() : PastaTemporaria).filePath(NomeBanco);
    QString erro;
    // Linhas runs as an argument, before the database is created, so missing spots are logged
    // first. A failure in either step returns before the copy loop and leaves the destination
    // folders untouched.
    switch (DigiradioArquivos::CriarBancoDoDia(CaminhoArquivoTemp, Definicao(), Linhas(*Prog(), catalogo), erro)) {
    case DigiradioArquivos::TEtapaBanco::Nenhuma: break;
    case DigiradioArquivos::TEtapaBanco::Criar:
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Não foi possível criar arquivo: ") + CaminhoArquivoTemp + QStringLiteral(": ")
                    + erro);
        return;
    case DigiradioArquivos::TEtapaBanco::Preencher:
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Não foi possível abrir arquivo da programação! ") + erro);
        return;
    }
    int copias = 0;
    for (const QString &pasta : std::as_const(PastasCopia)) {
        if (pasta.trimmed().isEmpty())
            continue;
        // Counted before the copy is tried, so zero means that no folder is configured, not that
        // the copies failed.
        ++copias;
        const QString alvo = ComDelimitador(pasta.trimmed()) + NomeBanco;
        // Each folder has its own try block, so one that can't be written costs a failure but
        // doesn't stop the remaining copies.
        try {
            DigiradioArquivos::SubstituirArquivo(CaminhoArquivoTemp, pasta.trimmed(), NomeBanco);
            EscreverLog(QStringLiteral("Copiando arquivos para: ") + alvo);
        } catch (const EError &e) {
            ++Falhas;
            EscreverLog(QStringLiteral("ERRO: Não foi possível copiar arquivo: ") + pasta + QStringLiteral(": ")
                        + e.message());
        }
    }
    if (copias == 0) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Nenhuma pasta de destino configurada para o banco do DigiSpot."));
    }
}

void TDigiSpotExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    if (!ExportarDigiSpot)
        return;
    // Reset for each run, since the closing message depends on this run's failures alone.
    Falhas = 0;
    try {
        // An error while reading the catalogue arrives here. Missing spots and failed copies are
        // already handled further down and don't end the export.
        exportar();
    } catch (const EError &e) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Não foi possível abrir banco do DigiSpot. ") + e.message());
    }
    EscreverLog(Falhas == 0 ? QStringLiteral("Exportação concluída!")
                            : QStringLiteral("Erro: %1 etapa(s) da exportação falharam.").arg(Falhas));
}

// --- import -----------------------------------------------------------------------------------

TDigiSpotImportacao::TDigiSpotImportacao()
    : TDigiSpotImportacao(
        TRadioExp::Parametro(QStringLiteral("DigiSpot_ComprovanteOrigem")).toString().split(QLatin1Char(',')),
        TRadioExp::Parametro(QStringLiteral("DigiSpot_ComprovanteDestino")).toString())
{}

// A blank destination stays an empty string instead of going through the path functions, because
// CarregarRegistros tests for empty to detect a missing setting.
TDigiSpotImportacao::TDigiSpotImportacao(const QStringList &origem, const QString &destino)
    : TImportaIrradiacaoLogs(PastasLocais(origem), {QStringLiteral("*.mdb")}), FPastaOrigem(PastasLocais(origem)),
      FPastaDestino(destino.trimmed().isEmpty()
                        ? QString()
                        : TRadioExp::ComDelimitador(TMapeamentoCaminhos::CaminhoLocal(destino.trimmed())))
{}

// Takes the day from fixed positions in the name: "05032024.mdb" gives 05, 03 and 2024. A name
// without numbers there throws, but an impossible date such as 31022024 doesn't: its rows are all
// skipped and the result is empty.
std::vector<std::pair<QString, TDateTime>> TDigiSpotImportacao::Ler(const TTabelaAccess &t, const QString &nome)
{
    bool okD = false, okM = false, okA = false;
    const int dia = nome.mid(0, 2).toInt(&okD), mes = nome.mid(2, 2).toInt(&okM), ano = nome.mid(4, 4).toInt(&okA);
    if (!okD || !okM || !okA)
        throw EError(QStringLiteral("o nome não começa com a data (ddmmyyyy)."));
    const QDate data(ano, mes, dia);
    std::vector<std::pair<QString, TDateTime>> registros;
    for (int i = 0; i < t.Linhas(); ++i) {
        bool okH = false, okN = false, okS = false;
        const int h = t.Texto(i, QStringLiteral("HORCPV")).trimmed().toInt(&okH);
        const int n = t.Texto(i, QStringLiteral("MINCPV")).trimmed().toInt(&okN);
        const int s = t.Texto(i, QStringLiteral("SEGCPV")).trimmed().toInt(&okS);
        const QTime hora(h, n, s);
        // The ok flags matter because toInt answers 0 on failure; without them a row with blank
        // time fields would count as midnight.
        if (!data.isValid() || !okH || !okN || !okS || !QTime::isValid(h, n, s))
            continue;
        registros.emplace_back(t.Texto(i, QStringLiteral("CODIGO")).trimmed(), TDateTime::compose(data, hora));
    }
    return registros;
}

void TDigiSpotImportacao::LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros)
{
    // Only the file name is passed on, since Ler expects the date at its start. If reading or
    // parsing throws, the assignment doesn't happen and registros keeps its content.
    registros = Ler(TAccessBanco::LerTabela(caminho, QStringLiteral("CPVLIST")), QFileInfo(caminho).fileName());
}

void TDigiSpotImportacao::CarregarRegistros()
{
    FListaArquivos.clear();
    FArquivosMover.clear();
    const QString hoje = Hoje().toString(QStringLiteral("ddMMyyyy"));
    for (const QString &pasta : std::as_const(FPastaOrigem))
        for (const QFileInfo &f : QDir(pasta).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name))
            if (!f.filePath().contains(hoje))
                FListaArquivos << f.filePath();
    Rastrear(QStringLiteral("Arquivos Importar: ") + FListaArquivos.join(QStringLiteral(", ")));
    if (FListaArquivos.isEmpty())
        return;
    // The destination is checked, and created if needed, before any log is read. Logs that can't
    // be moved would stay in the origin folders and be picked up again by the next run.
    if (FPastaDestino.isEmpty() || !QDir().mkpath(FPastaDestino)) {
        TLog::Instance().LogError(
            QStringLiteral("Pasta para mover os comprovantes de irradiação não existe: %1").arg(FPastaDestino));
        Avisar(QStringLiteral("Pasta para mover os comprovantes de irradiação não existe: %1").arg(FPastaDestino));
        return;
    }
    FArquivosMover = LerArquivos(FListaArquivos);
}

void TDigiSpotImportacao::MoverArquivosProcessados()
{
    MoverArquivos(FArquivosMover, [this](const QString &) { return FPastaDestino; });
    // Emptied after the move so that a repeated call doesn't try to move the same files again.
    FArquivosMover.clear();
}

// --- settings and factory ---------------------------------------------------------------------

TFrameDigiSpotConfig::TFrameDigiSpotConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameDigiSpotConfig"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("DigiSpot_ExportarComercial"));
    // The flag is true for the two fields whose values are split at commas, and false for the
    // single destination folder.
    Pasta(programacao, QStringLiteral("Caminhos:"), QStringLiteral("DigiSpot_CaminhoComercial"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    Texto(programacao, QStringLiteral("Banco de Dados:"), QStringLiteral("DigiSpot_BancoDadosVSpot"),
          QStringLiteral("Caminho de rede onde está o banco de dados (vspot.mdb) do DigiSpot"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Exibição"));
    Pasta(comprovante, QStringLiteral("Origem:"), QStringLiteral("DigiSpot_ComprovanteOrigem"), true,
          QStringLiteral("Caminho de rede onde o Orbenta irá importar os arquivos do exibidor"));
    Pasta(comprovante, QStringLiteral("Destino:"), QStringLiteral("DigiSpot_ComprovanteDestino"), false,
          QStringLiteral("Caminho de rede onde o Orbenta irá mover os arquivos importados"));
}

std::unique_ptr<TValidadorArquivo> TDigiSpotFactory::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    v->CaracteresNaoPermitidos = QStringLiteral("\"!@#$%&*()-_=§¹²³£¢¬§ªº\\|<>;:/?*-+.,");
    // Equals the width of the Codigo column in Definicao, where the file name is stored as the
    // code; change both together.
    v->TamanhoMaximoNome = 10;
    return v;
}

void RegistrarDigiSpot()
{
    // The commercial export starts switched off, the same fallback LerParametros uses, so
    // DoExecutar does no more than the base class until it is enabled.
    RegistrarAdaptador<TDigiSpotFactory>({{"DigiSpot_ExportarComercial", false},
                                          {"DigiSpot_CaminhoComercial", QString()},
                                          {"DigiSpot_BancoDadosVSpot", QString()},
                                          {"DigiSpot_ComprovanteOrigem", QString()},
                                          {"DigiSpot_ComprovanteDestino", QString()}});
}
