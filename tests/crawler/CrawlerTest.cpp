// Every module of the program, started as its user starts it (the module switch, the login, the
// main window) against orbenta-server run as its own process, crawled through every entry of its
// menus and tool bar: once on the empty database the server's init leaves, once after a little
// of everything was registered through the server (a person with a contact, a branch, a format,
// a program with a product and a price table, a contract, a music profile, a model of it, a
// style and songs). What it visited goes to <build>/crawler/<module>-<pass>.txt, its
// screenshots to <build>/screenshots/crawler-<module>-<pass>/.

#include "Rastreador.h"

#include "../journey/JornadaApoio.h"
#include "../journey/JornadaCadastros.h"

#include "app/FiltroExcecoes.h"
#include "app/Programa.h"
#include "comercial/ContratoData.h"
#include "core/CrashReport.h"
#include "core/ParamManager.h"
#include "musical/DmCadastrosMusica.h"
#include "musical/ModeloData.h"
#include "musical/MusicaDM.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <iostream>

using namespace jornada;

namespace {

bool crSalvo(TCustomDM &dm)
{
    return dm.ApplyUpdates(0) == 0;
}

// A little of everything, kept through the data modules the screens use (each a call of the
// server): the registers of a contract and the contract, and the music department's profile,
// model, style and songs.
void crSemear()
{
    TCadastrosContrato cadastros;
    criarCadastrosContrato(cadastros, QStringLiteral("Manhã"), QTime(6, 0), QTime(12, 0));
    if (::testing::Test::HasFatalFailure())
        return;
    {
        TContratoDM contrato;
        criarContrato(contrato, cadastros, QDate::currentDate(), QDate::currentDate().addDays(30), 10);
    }
    TDMPerfilMusical perfis;
    perfis.cdsPerfilMusica->Open();
    perfis.cdsPerfilMusica->Append();
    perfis.cdsPerfilMusica->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pop"));
    perfis.cdsPerfilMusica->Post();
    ASSERT_TRUE(crSalvo(perfis));
    const QString perfil = perfis.cdsPerfilMusica->FieldByName(QStringLiteral("CODIGO")).AsString();
    TDmModelo modelos;
    modelos.OpenLookups();
    modelos.cdsModelo->Append();
    modelos.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Dia útil"));
    modelos.cdsModelo->Post();
    ASSERT_TRUE(crSalvo(modelos));
    const QString modelo = modelos.cdsModelo->FieldByName(QStringLiteral("CODIGO")).AsString();
    modelos.CarregarItensModelo(modelo);
    for (int h = 0; h < 24; ++h)
        for (int p = 1; p <= 2; ++p) {
            modelos.cdsItenModelo->Append();
            modelos.cdsItenModelo->FieldByName(QStringLiteral("HORA")).SetAsInteger(h);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(p);
            modelos.cdsItenModelo->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("U"));
            modelos.cdsItenModelo->FieldByName(QStringLiteral("PERFIL_ID")).SetAsString(perfil);
            modelos.cdsItenModelo->Post();
        }
    ASSERT_TRUE(crSalvo(modelos));
    for (const char *dia : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"})
        GetParamManager().SetParamValue(QStringLiteral("ModeloMusical") + QLatin1String(dia), modelo);
    // The station keeps its CDs: "CDs" shows in the music window.
    GetParamManager().SetParamValue(QStringLiteral("ExibirCD"), true);
    TDmEstilo estilos;
    estilos.cdsEstilo->Open();
    estilos.cdsEstilo->Append();
    estilos.cdsEstilo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Samba"));
    estilos.cdsEstilo->Post();
    ASSERT_TRUE(crSalvo(estilos));
    // Execution hours that allow every hour, on the first song.
    THorasExecDM horas;
    horas.cdsHorasExec->Open();
    horas.cdsHorasExec->Append();
    horas.cdsHorasExec->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Sempre"));
    for (const char *dia : {"HORASDOM", "HORASSEG", "HORASTER", "HORASQUA", "HORASQUI", "HORASSEX", "HORASSAB"})
        horas.cdsHorasExec->FieldByName(QString::fromLatin1(dia)).SetAsString(QString(24, u'X'));
    horas.cdsHorasExec->Post();
    ASSERT_TRUE(crSalvo(horas));
    const QString sempre = horas.cdsHorasExec->FieldByName(QStringLiteral("CODIGO")).AsString();
    TMusicaDM musicas;
    musicas.FAtualizarAutomacao = false;
    musicas.cdsMusica->OpenEmpty();
    for (int i = 1; i <= 5; ++i) {
        musicas.cdsMusica->Append();
        musicas.cdsMusica->FieldByName(QStringLiteral("INTERPRETE"))
            .SetAsString(QStringLiteral("Intérprete %1").arg(i));
        musicas.cdsMusica->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Música %1").arg(i));
        musicas.cdsMusica->FieldByName(QStringLiteral("ARQUIVO"))
            .SetAsString(QStringLiteral("%1.mp3").arg(i, 4, 10, QChar(u'0')));
        if (i == 1)
            musicas.cdsMusica->FieldByName(QStringLiteral("HORASEXEC")).SetAsString(sempre);
        musicas.cdsMusica->Post();
    }
    ASSERT_TRUE(crSalvo(musicas));
}

// The administrator signs in to the module and turns down the password change it offers.
TBaseMainForm *crEntrar(TEstacaoJornada &estacao, TPrograma &programa, const QString &modulo)
{
    TOperador &operador = estacao.operador;
    prepararPrograma(programa, estacao.ini);
    const int recusadas = operador.trocasSenhaRecusadas;
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("rastreio@radio.com.br"));
    operador.timer.start(10);
    const QByteArray chave = (u'-' + modulo).toLatin1();
    if (!programa.Iniciar(jornada::modulo(chave.constData()))) {
        ADD_FAILURE() << modulo.toStdString() << " did not start: " << operador.mensagens.join(u'|').toStdString();
        return nullptr;
    }
    auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
    if (!janela) {
        ADD_FAILURE() << modulo.toStdString() << " shows no main window";
        return nullptr;
    }
    EXPECT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas > recusadas; }))
        << "the password change was not offered";
    operador.timer.stop();
    return janela;
}

class Crawler : public ::testing::TestWithParam<const char *>
{};

} // namespace

TEST_P(Crawler, EveryMenuEntryAndEveryScreenItOpensSurviveTheirFirstUse)
{
    const QString modulo = QString::fromLatin1(GetParam());
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    QStringList falhas;
    for (const QString &passagem : {QStringLiteral("vazio"), QStringLiteral("semeado")}) {
        const QString pastaTelas = QStringLiteral("crawler-") + modulo + u'-' + passagem;
        QDir(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/") + pastaTelas).removeRecursively();
        definirPastaTelas(pastaTelas);
        if (passagem == QLatin1String("semeado")) {
            // Seeded from the music module, whose registers the songs' data modules look up.
            TPrograma semeador(*estacao.app);
            ASSERT_NE(crEntrar(estacao, semeador, QStringLiteral("musical")), nullptr);
            crSemear();
            ASSERT_FALSE(HasFatalFailure());
        }
        TPrograma programa(*estacao.app);
        TBaseMainForm *janela = crEntrar(estacao, programa, modulo);
        ASSERT_NE(janela, nullptr);
        salvarTela(*janela, QStringLiteral("principal"));
        rastreio::TRastreador rastreador(*janela, modulo, passagem,
                                         QStringLiteral(ORBENTA_BUILD_DIR "/crawler/") + modulo + u'-' + passagem
                                             + QStringLiteral(".diario.txt"));
        rastreador.PercorrerMenus();
        const QString lista = rastreador.GravarLista(QStringLiteral(ORBENTA_BUILD_DIR "/crawler"));
        std::cout << modulo.toStdString() << '/' << passagem.toStdString() << ": " << rastreador.EntradasMenu()
                  << " menu entries, list in " << lista.toStdString() << "\n  slowest screens:\n";
        for (const QString &linha : rastreador.TemposAbertura().mid(0, 8))
            std::cout << "    " << linha.toStdString() << '\n';
        EXPECT_GT(rastreador.EntradasMenu(), 0);
        falhas << rastreador.Falhas();
        if (TFiltroExcecoesPrograma *filtro = TFiltroExcecoesPrograma::Atual()) {
            const QString relatorio = QDir(filtro->Relatorio().Folder()).filePath(CrashTexts::ArquivoRelatorio);
            if (QFile::exists(relatorio)) {
                QFile f(relatorio);
                f.open(QIODevice::ReadOnly);
                const QString texto = QString::fromUtf8(f.readAll());
                // The last report is the one of a fault seen on its window.
                QString mensagem;
                for (const QString &linha : texto.split(u'\n'))
                    if (linha.startsWith(QLatin1String("Mensagem: ")))
                        mensagem = linha.trimmed();
                const QStringList vistas = rastreador.Falhas();
                const bool vista = !mensagem.isEmpty()
                                   && std::any_of(vistas.begin(), vistas.end(),
                                                  [&](const QString &v) { return v.contains(mensagem); });
                if (!vista)
                    falhas << modulo + u'/' + passagem + QStringLiteral(": relatório de erro gravado: ")
                                  + texto.left(2000);
                QFile::remove(relatorio);
            }
        }
    }
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modulos, Crawler,
                         ::testing::Values("musical", "comercial", "ouvintes", "jornalismo", "locutor", "financeiro",
                                           "gravacao", "admin"),
                         [](const ::testing::TestParamInfo<const char *> &p) { return std::string(p.param); });
