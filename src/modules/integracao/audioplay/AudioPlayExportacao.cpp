/*
 * Turns a day's schedule into AudioPlay playlists and reads back from its database what was aired.
 * The exporter lets the base class load and check the schedule, builds the lines with two static
 * functions that need no exporter, and queues the files for SalvarArquivos. The importer works in
 * two steps: CarregarRegistros collects records and remembers the source rows in FLidas, and
 * MoverArquivosProcessados later deletes those same rows. The settings page and the registration
 * share the setting "AP_IRRADIACAO" with the importer.
 */
#include "AudioPlayExportacao.h"

#include "../AdaptadoresAccess.h"
#include "../RegistroAdaptador.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/AccessBanco.h"
#include "playout/AccessEscritor.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/TimeFormat.h"

#include <QFileInfo>
#include <QFormLayout>

TAudioPlayExportacao::TAudioPlayExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("AudioPlayExportacao"));
}

QStringList TAudioPlayExportacao::PlaylistMusical(const TProgramacao &prog,
                                                  const std::function<void(const QString &)> &log)
{
    QStringList linhas;
    QString bloco;
    // No hour equals -1, so the first item always sets the block time.
    int horaAnterior = -1;
    for (const TItemMus *item : prog.Items()) {
        // A new hour resets the block to its minute 0, and a break moves it on without giving a
        // line. In hour 10, a song before the 10:30 break gets "10:00", one after it "10:30", and
        // the first song of hour 11 "11:00". "%.2d" pads hour 9 to "09".
        if (item->Hora != horaAnterior)
            bloco = QString::asprintf("%.2d:00", item->Hora);
        horaAnterior = item->Hora;
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            bloco = TTimeFormat::HoraMinutoComPontos(bk->Horario());
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            if (m->FArquivo.isEmpty())
                log(QStringLiteral("Música sem arquivo: ") + m->FInterprete + QStringLiteral(" - ") + m->FNome);
            else
                linhas << bloco + m->FArquivo;
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            if (!p->Arquivo.isEmpty())
                linhas << bloco + p->Arquivo;
        }
    }
    return linhas;
}

// Every insertion carries its break's start time, not a time of its own: two files in the 10:30
// break give two lines that begin with "10:30". Insertions without a file are left out and not
// logged.
QStringList TAudioPlayExportacao::PlaylistComercial(const TProgramacao &prog)
{
    QStringList linhas;
    for (const auto &bk : prog.Comercial().Breaks())
        for (const TInsercao *ins : bk->Insercoes())
            if (!ins->Arquivo.isEmpty())
                linhas << TTimeFormat::HoraMinutoComPontos(bk->Horario()) + ins->Arquivo;
    return linhas;
}

void TAudioPlayExportacao::DoExecutar()
{
    // Must come first: it loads the schedule that Prog() returns below and empties the file list.
    TRadioExp::DoExecutar();
    // Taken from the schedule because Data() is empty when the schedule came through SetProg. Day
    // 5 of month 3 in a year ending in 24 gives "050324", hence "M050324.AP".
    const QString dia = Prog()->Data().toString(QStringLiteral("ddMMyy"));
    const auto adicionar = [this](const QString &nome, const QStringList &linhas) {
        auto arquivo = std::make_unique<TArquivoExportacao>();
        arquivo->Nome = nome;
        arquivo->Conteudo = linhas;
        FArquivosExportacaoLista.push_back(std::move(arquivo));
    };
    // Both lists are emptied even if only one kind is exported, so no lines of an earlier run
    // remain.
    Musical.clear();
    Comercial.clear();
    if (ExportarMusical) {
        EscreverLog(QStringLiteral("Gerando playlist musical..."));
        Musical = PlaylistMusical(*Prog(), [this](const QString &t) { EscreverLog(t); });
        // Queued even when the playlist has no lines.
        adicionar(QStringLiteral("M") + dia + QStringLiteral(".AP"), Musical);
    }
    if (ExportarComercial) {
        EscreverLog(QStringLiteral("Gerando playlist comercial..."));
        Comercial = PlaylistComercial(*Prog());
        adicionar(QStringLiteral("C") + dia + QStringLiteral(".AP"), Comercial);
    }
    SalvarArquivos();
}

// --- proof of play ----------------------------------------------------------------------------

TAudioPlayImportaIrradiacao::TAudioPlayImportaIrradiacao()
    : TAudioPlayImportaIrradiacao(TRadioExp::Parametro(QStringLiteral("AP_IRRADIACAO")).toString())
{}

// Trimming makes a path of blanks only count as empty, and CarregarRegistros then reads nothing.
TAudioPlayImportaIrradiacao::TAudioPlayImportaIrradiacao(QString caminho) : FCaminho(caminho.trimmed()) {}

void TAudioPlayImportaIrradiacao::CarregarRegistros()
{
    FLidas.clear();
    // The mapped path replaces the configured one in the field, so MoverArquivosProcessados
    // deletes from the very file read here.
    FCaminho = TMapeamentoCaminhos::CaminhoDoParametro(FCaminho, QStringLiteral("AP_IRRADIACAO"));
    // A missing file is not an error; the import simply finds no records.
    if (FCaminho.isEmpty() || !QFileInfo(FCaminho).isFile())
        return;
    // AudioPlay holding its database stops the run: nothing is sent and nothing deleted.
    TAccessEscritor::VerificarLivre(FCaminho);
    const TTabelaAccess t = TAccessBanco::LerTabela(FCaminho, QStringLiteral("Comprovante"));
    for (int i = 0; i < t.Linhas(); ++i) {
        if (t.Nulo(i, QStringLiteral("Tipo")) || t.Texto(i, QStringLiteral("Tipo")) != QLatin1String("Spot"))
            continue;
        // The whole row is kept, before the test on dia and hora: a "Spot" row lacking either
        // gives no record but is still among the rows to delete.
        FLidas << t.Valores[i];
        if (t.Nulo(i, QStringLiteral("dia")) || t.Nulo(i, QStringLiteral("hora")))
            continue;
        // The date comes from "dia" and the time of day from "hora"; the other half of each value
        // is ignored.
        AdicionarRegistro(t.Texto(i, QStringLiteral("Codigo")),
                          TDateTime::compose(t.DataHora(i, QStringLiteral("dia")).date(),
                                             t.DataHora(i, QStringLiteral("hora")).time()));
    }
}

void TAudioPlayImportaIrradiacao::MoverArquivosProcessados()
{
    if (!FLidas.isEmpty())
        ExcluirLinhasLidas(FCaminho, QStringLiteral("Comprovante"), FLidas);
    // Reached only if the deletion did not throw, and it keeps a second call from deleting again.
    FLidas.clear();
}

// --- settings ---------------------------------------------------------------------------------

TFrameConfigAudioPlay::TFrameConfigAudioPlay(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigAudioPlay"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Pasta(programacao, QStringLiteral("Caminhos:"), QStringLiteral("CAMINHO_EXPORTACAO"), true,
          QStringLiteral("Caminho de rede para salvar a programação"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Texto(comprovante, QStringLiteral("Banco de Dados:"), QStringLiteral("AP_IRRADIACAO"),
          QStringLiteral("Caminho de rede para ler os registros de irradiação"));
}

void RegistrarAudioPlay()
{
    // Registers only the setting that belongs to this adapter; the general export settings shown
    // on the page are not registered here.
    RegistrarAdaptador<TAudioPlayFactory>({{"AP_IRRADIACAO", QString()}});
}
