// To air and back through the program's own start-up: orbenta-server runs as its own process,
// the administrator starts "orbenta -musical" with the M3U playout system chosen and two
// destination folders; tomorrow has a song in the music schedule and a break opened and closed
// by vignettes. The export dialog writes the playlist into both folders (the M3U system keeps no
// history copies: the earlier file is replaced); the run log is on the server and shows in "Log Exportação". A folder
// of aired logs is then imported, and importing the same files again stores nothing twice.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "comercial/ListaBreakData.h"
#include "comercial/LogExportacaoData.h"
#include "comercial/ProgCom.h"
#include "comercial/ProgComData.h"
#include "comercial/ProgComVinhetas.h"
#include "comercial/VinhetaData.h"
#include "integracao/FormExportacao.h"
#include "integracao/FormLogExportacao.h"
#include "integracao/ImportaIrradiacao.h"
#include "integracao/m3u/M3UExportacao.h"
#include "musical/MusicaDM.h"
#include "ui/controles/EditData.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace jornada;

// A day's rows of a schedule provider read and written as any data module does.
class TDiaJornada : public TCustomDM
{
public:
    TDiaJornada(const QString &provider, const QDate &dia)
    {
        cds = &AddDataSet(QStringLiteral("cds"), provider);
        cds->Params()
            .CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"))
            .SetValue(TVariant(TDateTime::fromDate(dia)));
        cds->Open();
    }
    TQueryDataSet *cds = nullptr;
};

QByteArray exportacaoJornadaLer(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void exportacaoJornadaEscrever(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ExportacaoJourney, TheDayGoesToAirAsAPlaylistAndTheAiredLogsComeBackOnce)
{
    definirPastaTelas(QStringLiteral("exportacao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-musical"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    // The first start's questions (her e-mail, the password change she declines) come first.
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas > 0 && !QApplication::activeModalWidget(); }));
    salvarTela(*janela, QStringLiteral("musical"));

    // The station's settings, as the general settings dialog stores them.
    QTemporaryDir pastas;
    const QString destinoA = pastas.filePath(QStringLiteral("playout-a"));
    const QString destinoB = pastas.filePath(QStringLiteral("playout-b"));
    ASSERT_TRUE(QDir().mkpath(destinoA) && QDir().mkpath(destinoB));
    TParamManager &params = GetParamManager();
    params.SetParamValue(QStringLiteral("PlayerID"), TM3UFactory::IdM3U);
    params.SetParamValue(QStringLiteral("CAMINHO_EXPORTACAO"), destinoA + u',' + destinoB);
    params.SetParamValue(QStringLiteral("CAMINHO_MUSICAS"), QStringLiteral("/srv/musicas"));
    params.SetParamValue(QStringLiteral("CAMINHO_COM"), QStringLiteral("/srv/comerciais"));
    ASSERT_EQ(GetIntegracaoFactory().NomeSistema(), QStringLiteral("M3U"));

    // Tomorrow: one network break at 10:00, opened and closed by a vignette.
    const QDate amanha = QDate::currentDate().addDays(1);
    {
        TDmListaBreak listas;
        listas.cdsListasBreaks->Open();
        listas.cdsListasBreaks->Append();
        listas.cdsListasBreaks->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Semana"));
        listas.cdsListasBreaks->Post();
        const QString lista = listas.cdsListasBreaks->FieldByName(QStringLiteral("CODIGO")).AsString();
        listas.cdsBreaksLista->OpenEmpty();
        listas.InserirBreak(TTimeFormat::DateTimeToFrames(QTime(10, 0)), 120 * TTimeFormat::FramesPorSegundo(), true);
        ASSERT_EQ(listas.ApplyUpdates(0), 0);
        for (const QString &dia : TDmListaBreak::ParametrosDiasSemana())
            params.SetParamValue(dia, lista);
    }
    {
        TDmVinheta vinhetas;
        vinhetas.OpenLookups();
        vinhetas.cdsVinhetas->Append();
        vinhetas.cdsVinhetas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Rádio Jornada"));
        vinhetas.cdsVinhetas->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("vinheta.mp3"));
        vinhetas.cdsVinhetas->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(5 * TTimeFormat::FramesPorSegundo());
        vinhetas.cdsVinhetas->FieldByName(QStringLiteral("ABRE")).SetAsString(QStringLiteral("1"));
        vinhetas.cdsVinhetas->FieldByName(QStringLiteral("FECHA")).SetAsString(QStringLiteral("1"));
        vinhetas.cdsVinhetas->Post();
        ASSERT_EQ(vinhetas.ApplyUpdates(0), 0);

        TProgComData store;
        TProgCom dia(amanha, TProgComAmbiente::DoPrograma());
        store.Carregar(dia);
        ASSERT_EQ(dia.BreakCount(), 1);
        TProgComVinhetas programar;
        programar.Prog = &dia;
        programar.Vinhetas = &vinhetas;
        programar.InserirVinhetaAbre = programar.InserirVinhetaFecha = programar.InserirEmBreakVazio = true;
        programar.Executar();
        ASSERT_EQ(dia.Break(0).Insercoes().Count(), 2);
        store.Salvar(dia);
    }
    // The music schedule: a song at 9:01 and the 10:00 break.
    {
        TMusicaDM musicas;
        musicas.FAtualizarAutomacao = false;
        musicas.cdsMusica->OpenEmpty();
        musicas.cdsMusica->Append();
        musicas.cdsMusica->FieldByName(QStringLiteral("INTERPRETE")).SetAsString(QStringLiteral("Beth Carvalho"));
        musicas.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Coisinha do Pai"));
        musicas.cdsMusica->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("0001.mp3"));
        musicas.cdsMusica->Post();
        ASSERT_EQ(musicas.ApplyUpdates(0), 0);
        const QString musica = musicas.cdsMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
        TDiaJornada dia(QStringLiteral("dspMusical"), amanha);
        const auto linha = [&](int hora, int posicao, const char *codigo) {
            dia.cds->Append();
            dia.cds->FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
            dia.cds->FieldByName(QStringLiteral("DATA")).SetAsDateTime(TDateTime::fromDate(amanha));
            dia.cds->FieldByName(QStringLiteral("HORA")).SetAsInteger(hora);
            dia.cds->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(posicao);
            dia.cds->FieldByName(QStringLiteral("CODIGO")).SetAsString(QString::fromLatin1(codigo));
            dia.cds->FieldByName(QStringLiteral("AUTOMATICO")).SetAsString(QStringLiteral("0"));
            dia.cds->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("0"));
        };
        linha(9, 1, "M");
        dia.cds->FieldByName(QStringLiteral("MUSICA_ID")).SetAsString(musica);
        dia.cds->Post();
        linha(10, 1, "B");
        dia.cds->FieldByName(QStringLiteral("HORARIO"))
            .SetAsDateTime(TDateTime::compose(QDate(1899, 12, 30), QTime(10, 0)));
        dia.cds->Post();
        ASSERT_EQ(dia.ApplyUpdates(0), 0);
    }

    // An earlier export of the day in the first folder: the M3U system keeps no history, so the
    // new playlist replaces it.
    const QString nome = amanha.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".m3u");
    exportacaoJornadaEscrever(destinoA + u'/' + nome, "antigo");

    // The export dialog, opened for the day as the pending-export strip opens it.
    QStringList linhas;
    comModal([&] { TFormExportacao::Exportar(GetIntegracaoFactory().FormClassExportacao(), amanha); },
             [&](QWidget *w) {
                 auto *dialog = qobject_cast<TFormExportacaoDialog *>(w);
                 ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exportação - M3U"));
                 EXPECT_EQ(dialog->EditData->Data(), amanha);
                 dialog->BotaoExportar->click();
                 linhas = dialog->Linhas();
                 salvarTela(*dialog, QStringLiteral("exportacao"));
                 dialog->reject();
             });
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(linhas.last(), LinhaExportacaoConcluida) << linhas.join(u'\n').toStdString();
    const QByteArray esperado("#EXTM3U\r\n"
                              "#EXTINF:0,Beth Carvalho - Coisinha do Pai\r\n"
                              "/srv/musicas/0001.mp3\r\n"
                              "#EXTINF:0,Vinheta Abre Break - R\xE1"
                              "dio Jornada\r\n"
                              "/srv/comerciais/vinheta.mp3\r\n"
                              "#EXTINF:0,Vinheta Fecha Break - R\xE1"
                              "dio Jornada\r\n"
                              "/srv/comerciais/vinheta.mp3\r\n");
    EXPECT_EQ(exportacaoJornadaLer(destinoA + u'/' + nome), esperado);
    EXPECT_EQ(exportacaoJornadaLer(destinoB + u'/' + nome), esperado);
    EXPECT_FALSE(QFile::exists(destinoA + u'/' + nome.left(8) + QStringLiteral("-2.m3u")));

    // The run log, on the server, in "Log Exportação".
    janela->AbrirTela(QStringLiteral("TFormLogExportacao"));
    auto *consulta = telaAtual<TFormLogExportacao>(*janela);
    ASSERT_NE(consulta, nullptr);
    consulta->EditData->SetData(amanha);
    consulta->ActionPesquisar->trigger();
    ASSERT_EQ(consulta->CartaoCount(), 1) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(consulta->Dm->cds->FieldByName(QStringLiteral("LOG")).AsString(), linhas.join(QStringLiteral("\r\n")));
    // A consult like the others: no free-text search, printable under the caption and the day.
    EXPECT_TRUE(consulta->GrupoPesquisarEm->isHidden());
    EXPECT_TRUE(consulta->ActionImprimir->isEnabled());
    EXPECT_EQ(consulta->GetTituloRelatorio(),
              QStringLiteral("Log Exportação - ") + amanha.toString(QStringLiteral("dd/MM/yyyy")));
    salvarTela(*janela, QStringLiteral("log-exportacao"));

    // The aired logs come back, through the import's own message over the program's connection.
    QTemporaryDir logs;
    const QString dia = amanha.toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray registros =
        (dia + QStringLiteral(" 09:01:00;0001.mp3\r\n") + dia + QStringLiteral(" 10:00:00;vinheta.mp3\r\n")).toLatin1();
    exportacaoJornadaEscrever(logs.filePath(QStringLiteral("ar.log")), registros);
    const auto importar = [&] {
        TImportaIrradiacaoTexto importador(logs.path());
        importador.Executar();
        return importador.Rastro;
    };
    importar();
    EXPECT_TRUE(QFile::exists(logs.filePath(QStringLiteral("processados/ar.log"))));
    const auto irradiados = [&] { return TDiaJornada(QStringLiteral("dspIrradiacao"), amanha).cds->RecordCount(); };
    EXPECT_EQ(irradiados(), 2);
    exportacaoJornadaEscrever(logs.filePath(QStringLiteral("ar.log")), registros);
    importar();
    EXPECT_EQ(irradiados(), 2);
    EXPECT_TRUE(importar().contains(QStringLiteral("Nada para enviar")));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    janela->close();
}
