// The Sagax (Etere) adapter: the day's XML playlist against its golden file and the frame
// arithmetic of its positions, the hour range and the file name; the content rules of the data
// module (defaults, linked flags, the checks before a post, a deletion the server refuses); the
// check before an export; the CSV log reader; the streaming service's SOAP call against a
// local fake; the content as a detail of its item with "Cancelar e Substituir"; the editors'
// content page; the consults of contents and of contents not used with "Expirar"; and the
// producer's form.

#include "../core/MemoryProvider.h"
#include "../main/MainTestSupport.h"

#include "integracao/IntegracaoModulo.h"
#include "integracao/sagax/SagaxConfig.h"
#include "integracao/sagax/SagaxExportacao.h"
#include "integracao/sagax/SagaxPlayboxExportacao.h"
#include "integracao/sagax/SagaxStreaming.h"
#include "integracao/sagax/SagaxConteudoFrame.h"
#include "integracao/sagax/SagaxTelas.h"
#include "integracao/sagax/SagaxModulos.h"
#include "core/ModuleManager.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "core/Abort.h"
#include "core/DmLogClient.h"
#include "core/DmUsuario.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/SQLUtils.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace sagaxteste {

// The fixture folder is built at compile time from ORBENTA_SOURCE_DIR, so the golden file is found
// whatever directory the tests run from.
const QString SagaxFixtures = QStringLiteral(ORBENTA_SOURCE_DIR "/tests/integracao/fixtures/");
const QDate SagaxDia(2025, 3, 15);

// Builds one entry of the content list the generators search. The braces fill the struct by
// position, so a reordered field there would shift these values. Durations are in frames. Ids and
// codes are plain ASCII, while the path and the situation go through UTF-8 because "Disponível"
// has an accent. A null expiry leaves the generator to work the date out.
TSagaxConteudoExportacao sgConteudo(const char *id, const char *codigo, std::int64_t duracao, const char *caminho = "",
                                    QDate expira = {}, const char *situacao = "Disponível")
{
    return {QString::fromLatin1(id),     QString::fromLatin1(codigo), duracao, QString::fromUtf8(caminho), expira,
            QString::fromUtf8(situacao), QStringLiteral("Clipe")};
}

// Gives the column definitions from which the memory provider makes the table behind a data set.
// Tests take column positions from that table by name, so both sides agree on the layout without
// listing it by hand.
TFieldDefs sgDefs(TQueryDataSet &ds)
{
    TFieldDefs d;
    // Only data fields are copied. Fields of another kind, such as calculated ones, are worked out
    // on the data set's side and have no column in the table.
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i).FieldKind() == TFieldKind::fkData)
            d.append(ds.Fields(i).Def());
    return d;
}

// The song's file is set to its id. An empty id gives a song without any reference, which is how
// the excluded song of the day is made. The object is created on the heap and handed to a TItemMus
// by the callers.
TMusica *sgMusica(const char *id, const QString &nome, const QString &interprete)
{
    auto *m = new TMusica;
    m->FID = QString::fromLatin1(id);
    m->FArquivo = m->FID;
    m->FNome = nome;
    m->FInterprete = interprete;
    return m;
}

// Adds an insertion to the break and returns it, so a caller could still change it. The client
// name is the same for each, and it appears in the expected diagnostics such as "Material Padaria
// Sol - Sem Sagax - {T9}". The time is in frames: 150 is 5 seconds and 900 is 30 seconds at the
// rate the fixture sets.
TInsercao *sgInsercao(TBreakCom &bk, const char *arquivo, const char *material, const QString &descricao,
                      std::int64_t tempo, TTipoInsercao tipo = tiContrato)
{
    auto *i = new TInsercao;
    i->Arquivo = QString::fromLatin1(arquivo);
    i->MaterialID = QString::fromLatin1(material);
    i->MaterialDescricao = descricao;
    i->ClienteNome = QStringLiteral("Padaria Sol");
    i->Tempo = tempo;
    i->SetTipo(tipo);
    bk.AdicionarInsercao(i, -1);
    return i;
}

// Runs each test against an in-memory provider and a fixed rate of 30 frames a second. Both are
// process-wide settings, so SetUp installs them and TearDown puts them back. The day and the
// content list it offers belong together: each id or code in one is either matched in the other or
// left unmatched to produce an expected log line.
class SagaxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rate is global to the process, so the value found here is kept and restored in
        // TearDown. Otherwise later tests would count at 30.
        m_taxa = int(TTimeFormat::FramesPorSegundo());
        // The frame numbers in the tests depend on this rate: 06:00 is 6 x 3600 x 30 = 648000, and
        // a content of 900 frames lasts 30 seconds.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        RegistrarIntegracao();
        // From here on data modules that choose no provider of their own use the memory tables, so
        // it must come before a test creates one.
        TCustomDM::SetDefaultProvider(&memoria);
        // GetSQLUtils throws when no SQL dialect is installed yet. The first test to get here
        // installs the SQL Server one, and since TearDown leaves it in place the later ones find
        // it and skip the installation.
        try {
            GetSQLUtils();
        } catch (const EError &) {
            TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        }
    }
    void TearDown() override
    {
        // The shared lists and the users read through this test's provider.
        GetLookup().LiberarInstancias();
        // The lists and the users are released while the memory provider is still the default one,
        // before the next line takes it away.
        LiberarDmUsuario();
        // The provider is a member of this fixture and dies with it, so the global pointer is
        // cleared first and cannot be left pointing at a destroyed object.
        TCustomDM::SetDefaultProvider(nullptr);
        TTimeFormat::DefinirUnidadesPorSegundo(m_taxa);
    }

    // Hour 6: a song, a song whose content has no duration, a missing song and one without id, a
    // program item, and a break with a vignette, a live insertion and a material without
    // duration; hour 23: a song that runs past midnight, then another.
    void dia(TProgramacao &prog)
    {
        // The date is set before items and breaks are added, and the same date is given to the
        // commercial break below.
        prog.SetData(SagaxDia);
        TProgMus &mus = prog.Musical();
        // Positions run on through the whole day instead of restarting at each hour. The size is
        // read before the item is pushed, so the first gets 1 and the excluded song, pushed
        // fourth, gets the 4 that the log line "hora 6 posição 4" reports.
        const auto item = [&mus](int hora, TObservavel *obj) {
            mus.Items.push_back(std::make_unique<TItemMus>(hora, int(mus.Items.size()) + 1, obj));
        };
        item(6, sgMusica("{M1}", QStringLiteral("Águas de Março"), QStringLiteral("Elis")));
        // Its content AB2 has a duration of 0, which produces "AB2 sem timecode!" and a step of a
        // single frame in the playlist.
        item(6, sgMusica("{M2}", QStringLiteral("Sem Tempo"), QStringLiteral("Duo & Cia")));
        // No entry of conteudos() has the id {M9}, so this song writes no row and gives a "Música
        // não encontrada" line instead.
        item(6, sgMusica("{M9}", QStringLiteral("Ausente"), QStringLiteral("Ninguém")));
        item(6, sgMusica("", QStringLiteral("Excluída"), QStringLiteral("X")));
        auto *p = new TItemPrograma;
        p->Programa = QStringLiteral("Jornal");
        p->Descricao = QStringLiteral("Manchetes");
        // The item holds only a file code, and the content with that code has the id {I1}, which
        // no item uses. It can therefore be matched by code alone.
        p->Arquivo = QStringLiteral("IP01");
        item(6, p);
        // The musical side holds only a marker for the break, at 06:10, or 22200 seconds x 30 =
        // 666000 frames. The insertions come from the commercial break created below with the same
        // time.
        item(6, new TBreakMus(TTimeFormat::DateTimeToFrames(QTime(6, 10))));
        // Its content lasts 18 hours. Starting shortly after 06:00, it ends shortly after
        // midnight, so the song that follows it falls outside the day's 24 hours although both are
        // listed under hour 23.
        item(23, sgMusica("{M3}", QStringLiteral("Longa"), QStringLiteral("Banda")));
        item(23, sgMusica("{M1}", QStringLiteral("Águas de Março"), QStringLiteral("Elis")));
        TProgCom &com = prog.Comercial();
        auto bk = std::make_unique<TBreakCom>(SagaxDia, TTimeFormat::DateTimeToFrames(QTime(6, 10)), com.Ambiente());
        // The opening vignette has no material id, so like the program item it can be matched only
        // through its file code, VH01.
        sgInsercao(*bk, "VH01", "", QStringLiteral("Abertura"), 150, tiVinhetaAbre);
        // With neither file nor material there is nothing to look up. The live insertion gives no
        // line in the log or in the diagnostics the golden test expects.
        sgInsercao(*bk, "", "", QStringLiteral("Ao vivo"), 600);
        // The material id {T1} leads to the content CM01, whose code differs from the insertion's
        // own file 501. An export that prints CM01 has therefore gone through the content list.
        sgInsercao(*bk, "501", "{T1}", QStringLiteral("Pão Quente"), 900);
        // {T9} has no content, which gives the one "não encontrado no Sagax" diagnostic of the
        // day.
        sgInsercao(*bk, "502", "{T9}", QStringLiteral("Sem Sagax"), 900);
        com.AdicionarBreak(std::move(bk));
        // Joins the musical and commercial sides into the one sequence the exports walk, so it has
        // to come after both are filled.
        prog.Mesclar();
    }

    std::vector<TSagaxConteudoExportacao> conteudos() const
    {
        // The ids {M9} and {T9} of the day are absent here, and {M2} and {T1} have no duration.
        // {M1} alone has an expiry of its own. {M3} lasts 30 x 3600 x 18 = 1944000 frames, enough
        // to carry the day past midnight.
        return {sgConteudo("{M1}", "AB1", 900, "\\\\srv\\media\\AB1.mxf", QDate(2025, 4, 1)),
                sgConteudo("{M2}", "AB2", 0, "\\\\srv\\media\\AB2.mxf"),
                sgConteudo("{M3}", "AB3", 30 * 3600 * 18, "D:\\Etere\\AB3.mxf"),
                sgConteudo("{I1}", "IP01", 300, "\\\\srv\\itens\\IP01.mxf"),
                sgConteudo("{V1}", "VH01", 150, "\\\\srv\\vinhetas\\VH01.mxf"),
                sgConteudo("{T1}", "CM01", 0)};
    }

    // Holds the tables by provider name, records what was applied and can be told to refuse a
    // change. A fixture is created anew for each test, so rows do not pass from one to another.
    TMemoryProvider memoria;
    // The frame rate found in SetUp, kept for TearDown.
    int m_taxa = 1;
};

} // namespace sagaxteste

using namespace sagaxteste;

TEST_F(SagaxTest, TheDayIsWrittenAsTheGoldenPlaylist)
{
    TProgramacao prog;
    dia(prog);
    TSagaxEtereGerador g;
    // The generator works on this list alone, without a database, so the output depends only on
    // the day and the contents.
    g.Conteudos = conteudos();
    QStringList log, diagnostico;
    // The generator reports through two channels: one for what the operator reads in the export
    // log, one for contents that could not be matched. Checking both lists whole also catches a
    // message sent to the wrong channel or an extra one.
    g.OnLog = [&log](const QString &t) { log << t; };
    g.Diagnostico = [&diagnostico](const QString &t) { diagnostico << t; };
    const QByteArray xml = g.Gerar(prog);
    QFile golden(SagaxFixtures + QStringLiteral("sagax-etere.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The comparison is byte by byte, so encoding, line ends and element order count as well as
    // the values. A deliberate change to the output needs the fixture updated with it.
    EXPECT_EQ(xml.toStdString(), golden.readAll().toStdString());
    EXPECT_EQ(
        log, (QStringList{QStringLiteral("AB2 sem timecode!"), QStringLiteral("Música excluída na hora 6 posição 4")}));
    EXPECT_EQ(diagnostico,
              (QStringList{QStringLiteral("Música não encontrada {M9}"),
                           QStringLiteral("Material Padaria Sol - Sem Sagax - {T9} não encontrado no Sagax")}));
    // Hour 6 at 30 frames a second; 900 frames and one more; a content without duration takes
    // one frame; the program item follows.
    for (const char *ora : {"<ORA>648000</ORA>", "<ORA>648901</ORA>", "<ORA>648902</ORA>"})
        EXPECT_TRUE(xml.contains(ora)) << ora;
    // The blanks around the channel id are trimmed, and the date goes in front as year, month and
    // day without separators.
    EXPECT_EQ(TSagaxEtereGerador::NomeArquivo(SagaxDia, QStringLiteral(" CANAL1 ")),
              QStringLiteral("20250315_CANAL1.xml"));
}

TEST_F(SagaxTest, PositionsAndTheHourRange)
{
    // Two contents of 900 frames from midnight: 0 and 901.
    TProgramacao prog;
    prog.SetData(SagaxDia);
    prog.Musical().Items.push_back(
        std::make_unique<TItemMus>(0, 1, sgMusica("{A}", QStringLiteral("a"), QStringLiteral("A"))));
    prog.Musical().Items.push_back(
        std::make_unique<TItemMus>(0, 2, sgMusica("{B}", QStringLiteral("b"), QStringLiteral("B"))));
    prog.Mesclar();
    TSagaxEtereGerador g;
    // Neither content is given an expiry, so the DATA_SCAD checked below comes from the
    // generator's own fallback: 15 March plus three days.
    g.Conteudos = {sgConteudo("{A}", "A1", 900), sgConteudo("{B}", "B1", 900)};
    const QByteArray xml = g.Gerar(prog);
    EXPECT_TRUE(xml.contains("<ORA>0</ORA>"));
    // Each content takes its duration plus one frame, so the second starts at 0 + 900 + 1 = 901.
    EXPECT_TRUE(xml.contains("<ORA>901</ORA>"));
    // The expiry falls back to three days after the day.
    EXPECT_TRUE(xml.contains("<DATA_SCAD>18/03/2025</DATA_SCAD>"));

    // The day runs on from its first hour: the 18-hour content starts in hour 6, the song after
    // it past midnight. From 10 to 23: hour 6 is left out, what runs past midnight is written.
    TProgramacao longo;
    dia(longo);
    TSagaxEtereGerador parcial;
    parcial.Conteudos = conteudos();
    // Only the first hour is narrowed here; the last hour keeps its default.
    parcial.HoraInicio = 10;
    const QByteArray noite = parcial.Gerar(longo);
    // Both songs start in hour 6. AB3 is listed under hour 23, so its absence shows that the range
    // is applied to the computed start and not to the hour the item was scheduled in.
    EXPECT_FALSE(noite.contains("<COD_PROGRA>AB2</COD_PROGRA>"));
    EXPECT_FALSE(noite.contains("<COD_PROGRA>AB3</COD_PROGRA>"));
    // The single row left is the second airing of AB1, which begins after midnight once the 18
    // hours of AB3 are over.
    EXPECT_EQ(noite.count("<row>"), 1);
    EXPECT_TRUE(noite.contains("<COD_PROGRA>AB1</COD_PROGRA>"));
    // From 6 to 6: only hour 6.
    parcial.HoraInicio = 6;
    // Both ends of the range are inclusive, so 6 to 6 is one full hour and not an empty range.
    parcial.HoraFim = 6;
    const QByteArray manha = parcial.Gerar(longo);
    EXPECT_TRUE(manha.contains("<COD_PROGRA>AB2</COD_PROGRA>"));
    EXPECT_TRUE(manha.contains("<COD_PROGRA>AB3</COD_PROGRA>"));
    // The night run wrote one row, so six are expected here: the contents that start within hour
    // 6, including AB3, which only ends after midnight.
    EXPECT_EQ(manha.count("<row>"), noite.count("<row>") + 5);
}

TEST_F(SagaxTest, TheExportWritesTheFileAndStopsOnTape)
{
    TProgramacao prog;
    dia(prog);
    // This parameter is the part of the file name after the date, which gives 20250315_TV1.xml.
    GetParamManager().SetParamValue(QStringLiteral("SAGAX_ID_XML"), QStringLiteral("TV1"));
    QTemporaryDir pasta;
    // Replaces the export's hooks so that it runs on the test's day without a database or
    // questions to the user, then runs it. The outcome is read afterwards from the export's log
    // and from the folder. The loader captures the export by reference, which holds because it is
    // used while Executar runs.
    const auto exportar = [&](TSagaxExportacao &exp, const char *situacao) {
        exp.SetProg(&prog);
        exp.PastasDestino = pasta.path();
        exp.ProgramarCalhaus = [](TProgramacao &) {};
        exp.BloquearSemMusical = [] { return false; };
        exp.ManterHistoricoExportacao = [] { return false; };
        exp.GravarLog = [](const QDate &, const QString &) {};
        exp.CarregarConteudo = [&exp, situacao](const QDate &) {
            // The loader fills the data set the export reads its contents from. One row for {M1}
            // is enough: the other items have no content here, and the first run still completes.
            TQueryDataSet &ds = *exp.FSagaxDM->cdsSagaxExportacao;
            ds.OpenEmpty();
            ds.Append();
            ds.FieldByName(QStringLiteral("ID")).SetAsString(QStringLiteral("{M1}"));
            ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("AB1"));
            ds.FieldByName(QStringLiteral("DURACAO")).SetAsInteger(900);
            ds.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QString::fromUtf8(situacao));
            ds.Post();
        };
        // An export that stops may leave by EAbort, which is accepted here because the log and the
        // folder tell the result. Another kind of exception would still fail the test.
        try {
            exp.Executar();
        } catch (const EAbort &) {
        }
    };
    TSagaxExportacao exp;
    exportar(exp, "Disponível");
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("20250315_TV1.xml")))) << exp.Log.join(u'\n').toStdString();
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("Enviando playlist ao ETERE...")));
    EXPECT_EQ(exp.Log.last(), LinhaExportacaoConcluida);

    // The file of the first run has to go, or the check that the tape run wrote nothing would find
    // the old one.
    QFile::remove(pasta.filePath(QStringLiteral("20250315_TV1.xml")));
    TSagaxExportacao lto;
    exportar(lto, "LTO");
    // The content on tape is named first, then the error that stops the export. The code in the
    // line tells the operator which content to bring back.
    EXPECT_TRUE(lto.Log.contains(QStringLiteral("AB1 em LTO!")));
    EXPECT_TRUE(lto.Log.contains(
        QStringLiteral("Erro: Exportação não pode ser realizada enquanto existirem conteúdos em LTO.")));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("20250315_TV1.xml"))));

    // With the block off the content on tape is only listed.
    GetParamManager().SetParamValue(QStringLiteral("Sagax_BloquearExportacaoLTO"), false);
    TSagaxExportacao livre;
    exportar(livre, "LTO");
    EXPECT_TRUE(livre.Log.contains(QStringLiteral("AB1 em LTO!")));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("20250315_TV1.xml"))));
    // The parameter manager is shared by the whole process, so the block is turned on again for
    // whatever runs next.
    GetParamManager().SetParamValue(QStringLiteral("Sagax_BloquearExportacaoLTO"), true);
}

TEST_F(SagaxTest, ContentRules)
{
    TSagaxDM dm;
    // A fixed today makes the date rules exact: the removal default, the refusal of a past removal
    // date and the value of 31 March derived from the expiry.
    dm.Hoje = [] { return QDate(2025, 3, 1); };
    // An empty id means the user belongs to no producer, so Append gives the general defaults and
    // leaves SAGAX_PRODUTORA_ID null.
    dm.ProdutoraDoUsuario = [] { return QString(); };
    TQueryDataSet &c = *dm.cdsConteudo;
    c.OpenEmpty();
    c.Append();
    // A user without producer: the defaults, and nothing of a producer.
    EXPECT_EQ(c.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Novo"));
    // The default removal is three calendar months after today: 1 March becomes 1 June. Ninety
    // days would give 30 May.
    EXPECT_EQ(c.FieldByName(QStringLiteral("REMOVER_STORAGE")).AsDateTime().date(), QDate(2025, 6, 1));
    EXPECT_TRUE(c.FieldByName(QStringLiteral("NAO_ENVIAR_QC")).AsBoolean());
    EXPECT_FALSE(c.FieldByName(QStringLiteral("ENVIAR_LTO")).AsBoolean());
    EXPECT_TRUE(c.FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).IsNull());

    // The linked flags: both "não enviar" tick "direto"; unticking one leaves it ticked.
    c.FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO")).SetAsBoolean(true);
    EXPECT_FALSE(c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).AsBoolean());
    c.FieldByName(QStringLiteral("NAO_ENVIAR_DECUPAGEM")).SetAsBoolean(true);
    // Ticking either flag alone is not enough; it is the second of the two that ticks "direto".
    EXPECT_TRUE(c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).AsBoolean());
    c.FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO")).SetAsBoolean(false);
    EXPECT_TRUE(c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).AsBoolean());
    // "Direto" is still ticked at this point, so it is cleared first to make the next assignment a
    // real change. That change then ticks NAO_ENVIAR_PRODUCAO again, which shows the link also
    // works from "direto" towards the other flags.
    c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).SetAsBoolean(false);
    c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).SetAsBoolean(true);
    EXPECT_TRUE(c.FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO")).AsBoolean());
    // Expiry on 10 March: removal on 31 March.
    c.FieldByName(QStringLiteral("EXPIRACAO")).SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 10)));
    // The removal follows the expiry by 21 days, replacing the default set on Append.
    EXPECT_EQ(c.FieldByName(QStringLiteral("REMOVER_STORAGE")).AsDateTime().date(), QDate(2025, 3, 31));

    // The checks before a post, in their order; the record stays in edit state.
    for (const char *f : {"SAGAX_PRODUTORA_ID", "RESPONSAVEL_ID", "SAGAX_TIPO_ID", "SAGAX_CLASSE_ID"})
        c.FieldByName(QString::fromLatin1(f)).SetAsString(QStringLiteral("{X}"));
    c.FieldByName(QStringLiteral("ESTREIA")).SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 2)));
    // Expects the post to be refused with exactly this text. Comparing the whole message also
    // fixes the order of the checks, since a record with several faults reports only the first.
    // The state is checked because the lines after each call correct the same open record and post
    // it again.
    const auto recusa = [&c](const char *texto) {
        try {
            c.Post();
            ADD_FAILURE() << "aceito: " << texto;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(texto));
        }
        EXPECT_TRUE(c.State() == TDataSetState::dsInsert || c.State() == TDataSetState::dsEdit);
    };
    recusa("Música, cliente ou arquivo são obrigatórios para o Sagax!");
    // A client satisfies the first check, but a client's content also needs its material, so the
    // next message appears.
    c.FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(QStringLiteral("{C}"));
    recusa("Conteúdo de cliente precisa estar associado ao um material!");
    c.FieldByName(QStringLiteral("MATERIAL_ID")).SetAsString(QStringLiteral("{T}"));
    // One day before the fixed today, the nearest date that must be refused.
    c.FieldByName(QStringLiteral("REMOVER_STORAGE")).SetAsDateTime(TDateTime::fromDate(QDate(2025, 2, 28)));
    recusa("Data para remoção não pode ser menor quer a data atual!");
    c.FieldByName(QStringLiteral("REMOVER_STORAGE")).SetAsDateTime(TDateTime::fromDate(QDate(2025, 3, 31)));
    // With the link complete and the removal date ahead again, the same record that was refused
    // three times is accepted.
    c.Post();
    EXPECT_FALSE(c.FieldByName(QStringLiteral("CADASTRADO_EM")).IsNull());
    c.MergeChangeLog(); // as stored

    // Produced: the item's duration is frozen.
    EXPECT_NO_THROW(dm.ValidarTempoItem(true));
    c.Edit();
    // The situation is changed and merged as stored because the duration and removal rules that
    // follow depend on the content being already on tape.
    c.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("LTO"));
    c.Post();
    c.MergeChangeLog();
    // The same call passed while the situation was "Novo". With the content on tape it throws for
    // true and still passes for false.
    EXPECT_THROW(dm.ValidarTempoItem(true), EValidationError);
    EXPECT_NO_THROW(dm.ValidarTempoItem(false));
    // On tape other fields change, the removal date does not.
    c.Edit();
    c.FieldByName(QStringLiteral("PALAVRA_CHAVE")).SetAsString(QStringLiteral("novela"));
    c.Post();
    c.Edit();
    c.FieldByName(QStringLiteral("REMOVER_STORAGE")).SetAsDateTime(TDateTime::fromDate(QDate(2025, 5, 1)));
    recusa("Não é permitido alterar data de remoção de conteúdo em LTO.");
    // The refused edit is still open, so it is dropped instead of posted.
    c.Cancel();
}

TEST_F(SagaxTest, ANewContentTakesTheUsersProducerDefaults)
{
    TSagaxDM dm;
    // The id must equal that of the producer record created below, from which the new content
    // takes its defaults.
    dm.ProdutoraDoUsuario = [] { return QStringLiteral("{P1}"); };
    TQueryDataSet &p = *dm.cdsSagaxProdutora;
    // The producer is entered straight into the data module's own data set, so no table of the
    // memory provider is needed for it.
    p.OpenEmpty();
    p.Append();
    EXPECT_FALSE(p.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).AsBoolean());
    p.FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).SetAsString(QStringLiteral("{P1}"));
    p.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Jornalismo"));
    p.FieldByName(QStringLiteral("SAGAX_ID")).SetAsInteger(4);
    p.FieldByName(QStringLiteral("ABREVIACAO")).SetAsString(QStringLiteral("JO "));
    // The abbreviation is "JO" and a blank, and the type, class and responsible are still empty.
    // Only the kind of exception is checked here, not its text. The record stays open and is
    // completed below.
    EXPECT_THROW(p.Post(), EValidationError);
    p.FieldByName(QStringLiteral("ABREVIACAO")).SetAsString(QStringLiteral("JOR"));
    p.FieldByName(QStringLiteral("SAGAX_TIPO_ID")).SetAsString(QStringLiteral("{T}"));
    p.FieldByName(QStringLiteral("SAGAX_CLASSE_ID")).SetAsString(QStringLiteral("{K}"));
    p.FieldByName(QStringLiteral("RESPONSAVEL_ID")).SetAsString(QStringLiteral("{U}"));
    p.FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO")).SetAsBoolean(true);
    p.Post();
    TQueryDataSet &c = *dm.cdsConteudo;
    c.OpenEmpty();
    // Append is the moment the defaults are taken: the content receives the producer's id, type,
    // class, responsible and flags as they stand in the posted record.
    c.Append();
    EXPECT_EQ(c.FieldByName(QStringLiteral("SAGAX_PRODUTORA_ID")).AsString(), QStringLiteral("{P1}"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("SAGAX_TIPO_ID")).AsString(), QStringLiteral("{T}"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("RESPONSAVEL_ID")).AsString(), QStringLiteral("{U}"));
    // The producer has this flag ticked and "direto" not. Copying must keep that pair instead of
    // running it through the rules that link the flags when a user ticks them.
    EXPECT_TRUE(c.FieldByName(QStringLiteral("NAO_ENVIAR_PRODUCAO")).AsBoolean());
    // Taken as they are: one "não enviar" alone does not tick "direto".
    EXPECT_FALSE(c.FieldByName(QStringLiteral("ENVIAR_DIRETO_EDICAO")).AsBoolean());
    c.Cancel();
}

TEST_F(SagaxTest, TheCsvLogReader)
{
    // The sample holds a full line, one with an empty code and one that ends right after the code.
    // The header is skipped, the empty code is dropped, and three columns are enough, so two
    // records come out.
    const auto registros =
        TSagaxImportaIrradiacao::Carregar("Data;Hora;Codigo;Titulo\r\n15/03/2025;08:10:00:12;AB1;Elis\r\n"
                                          "15/03/2025;08:12:00;;sem codigo\r\n15/03/2025;08:13:00;AB3\r\n",
                                          QStringLiteral("log.csv"));
    ASSERT_EQ(registros.size(), 2U);
    EXPECT_EQ(registros[0].first, QStringLiteral("AB1"));
    // The time in the file is 08:10:00:12. The fourth part, the frames, is left out, so the record
    // reads 08:10:00.
    EXPECT_EQ(registros[0].second, TDateTime::compose(QDate(2025, 3, 15), QTime(8, 10)));
    EXPECT_EQ(registros[1].first, QStringLiteral("AB3"));
    // A file with a header and no data is valid and gives an empty list, not an error.
    EXPECT_TRUE(TSagaxImportaIrradiacao::Carregar("Data;Hora;Codigo\r\n", QStringLiteral("h.csv")).empty());
    // A date or time that does not read stops the file, naming it and the line.
    for (const char *ruim : {"Data;Hora;Codigo\r\n15/03/2025;08:10:00;A\r\n31/02/2025;08:11:00;AB2;x\r\n",
                             "Data;Hora;Codigo\r\n15/03/2025;08:10:00;A\r\n15/03/2025;25:11:00;AB2\r\n"}) {
        try {
            TSagaxImportaIrradiacao::Carregar(ruim, QStringLiteral("log.csv"));
            ADD_FAILURE() << "accepted " << ruim;
        } catch (const EValidationError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("log.csv, linha 3:"))) << e.message().toStdString();
        }
    }
}

TEST_F(SagaxTest, AContentDeletionTheServerRefusesStopsWithItsMessage)
{
    TSagaxDM dm;
    TColumnStore &tabela = memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*dm.cdsConteudo));
    // One value for each column, all empty at first. Only the key and the link to the song are
    // filled, which is what the deletion searches by.
    std::vector<TVariant> linha(std::size_t(tabela.columnCount()));
    linha[std::size_t(tabela.indexOf(QStringLiteral("SAGAX_CONTEUDO_ID")))] = TVariant(QStringLiteral("{C1}"));
    linha[std::size_t(tabela.indexOf(QStringLiteral("MUSICA_ID")))] = TVariant(QStringLiteral("{M1}"));
    TMemoryProvider::addRow(tabela, linha);
    // Refuses whatever change arrives, with a server-style text that must reach the user.
    memoria.refuse = [](const QString &, const TDeltaChange &) {
        return std::optional<QString>(QStringLiteral("Conteúdo em uso no Sagax."));
    };
    try {
        // Finds the content by the given field and value, deletes it and applies the deletion at
        // once, so the server's refusal comes out of this call as an exception.
        dm.ExcluirConteudoDe(QStringLiteral("MUSICA_ID"), QStringLiteral("{M1}"));
        ADD_FAILURE() << "a recusa passou em silêncio";
    } catch (const EError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Conteúdo em uso no Sagax."))) << e.message().toStdString();
    }
    // Accepted, it is gone; a song without content deletes nothing.
    memoria.refuse = {};
    // A second data module starts clean, without the refused deletion the first one may still hold
    // in its change log.
    TSagaxDM outro;
    outro.ExcluirConteudoDe(QStringLiteral("MUSICA_ID"), QStringLiteral("{M1}"));
    EXPECT_EQ(memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*dm.cdsConteudo)).rowCount(), 0);
    // Counting the applies shows that a song without content causes no trip to the server at all,
    // not merely an empty one.
    const int aplicacoes = memoria.applyCalls;
    outro.ExcluirConteudoDe(QStringLiteral("MUSICA_ID"), QStringLiteral("{M2}"));
    EXPECT_EQ(memoria.applyCalls, aplicacoes);
}

TEST_F(SagaxTest, TheStreamingCallAgainstALocalService)
{
    // A real HTTP server on the loopback address answers the call, so the request body, the
    // headers and the time limit are exercised as they go over the wire.
    httplib::Server servico;
    // The handler fills the first two from the request and answers with resposta and status. They
    // are shared with the server's thread without a lock: the test sets them before a call and
    // reads them after it returns.
    std::string corpo, acao;
    std::string resposta;
    int status = 200;
    servico.Post("/StreamingService.asmx", [&](const httplib::Request &req, httplib::Response &res) {
        corpo = req.body;
        acao = req.get_header_value("SOAPAction");
        // A code containing "lento" delays the answer by 3 seconds, well beyond the limit of 1
        // second used in the time-out case.
        if (req.body.find("lento") != std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        res.status = status;
        res.set_content(resposta, "text/xml; charset=utf-8");
    });
    // The port is chosen by the system, which avoids clashes with other programs. Binding before
    // the thread starts makes the number known in time to build the address.
    const int porta = servico.bind_to_any_port("127.0.0.1");
    std::thread t([&servico] { servico.listen_after_bind(); });
    const QString url = QStringLiteral("http://127.0.0.1:%1/StreamingService.asmx").arg(porta);
    // The result is inserted as raw XML, so the caller has to escape it: a "&" in an address is
    // written "&amp;" here and must come back as "&".
    const auto envelope = [](const std::string &resultado) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><GetUrlStreamingResponse "
               "xmlns=\"http://sagax.com.br/sagax/StreamingService\"><GetUrlStreamingResult>"
               + resultado + "</GetUrlStreamingResult></GetUrlStreamingResponse></soap:Body></soap:Envelope>";
    };
    // Returns the message of a refused call. If the call is accepted it returns "<aceito>", which
    // matches none of the expected texts, so the comparison fails and shows why.
    const auto erro = [&](const QString &codigo, int limite = 15000) -> QString {
        try {
            TSagaxStreaming::ObterUrl(url, codigo, limite);
        } catch (const EValidationError &e) {
            return e.message();
        }
        return QStringLiteral("<aceito>");
    };

    resposta = envelope("https://stream.exemplo/AB1.m3u8?t=1&amp;q=2");
    EXPECT_EQ(TSagaxStreaming::ObterUrl(url, QStringLiteral("A<B&1")).toString(),
              QStringLiteral("https://stream.exemplo/AB1.m3u8?t=1&q=2"));
    // The material's code is text inside the request's XML. Unescaped, the "<" and "&" of "A<B&1"
    // would break the envelope.
    EXPECT_NE(corpo.find("<codigoMaterial>A&lt;B&amp;1</codigoMaterial>"), std::string::npos) << corpo;
    // SOAP 1.1 expects the action in this header between double quotes, so they are part of the
    // value.
    EXPECT_EQ(acao, "\"http://sagax.com.br/sagax/StreamingService/GetUrlStreaming\"");

    resposta = envelope("");
    // An empty result is a normal answer of the service meaning there is nothing to play, so it
    // has its own message without the "Erro ao obter URL" prefix.
    EXPECT_EQ(erro(QStringLiteral("AB1")), QStringLiteral("Conteúdo não disponível!"));
    // Only http and https are opened.
    resposta = envelope("file:///etc/passwd");
    EXPECT_TRUE(
        erro(QStringLiteral("AB1")).startsWith(QStringLiteral("Erro ao obter URL para reprodução do conteúdo: ")));
    // An entity is not expanded (nor a file read).
    resposta = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
               "<Envelope><Body><GetUrlStreamingResult>&x;</GetUrlStreamingResult></Body></Envelope>";
    EXPECT_EQ(erro(QStringLiteral("AB1")), QStringLiteral("Conteúdo não disponível!"));
    // The service's fault, with its text.
    status = 500;
    // SOAP sends a fault with HTTP status 500. The body has to be read in spite of the status, or
    // the user would get a bare HTTP error instead of the service's faultstring.
    resposta = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
               "<faultcode>soap:Server</faultcode><faultstring>Material "
               "inexistente</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    EXPECT_EQ(erro(QStringLiteral("AB1")),
              QStringLiteral("Erro ao obter URL para reprodução do conteúdo: Material inexistente"));
    // The time limit.
    status = 200;
    // This answer is valid, so the delay alone can make the call fail.
    resposta = envelope("https://stream.exemplo/x");
    EXPECT_TRUE(erro(QStringLiteral("lento"), 1000)
                    .startsWith(QStringLiteral("Erro ao obter URL para reprodução do conteúdo: ")));
    // No address set.
    GetParamManager().SetParamValue(QStringLiteral("SAGAX_STREAMING_WS"), QString());
    // No content is open in this data module, yet the message is the one about the address: the
    // setting is what the user hears about first.
    TSagaxDM dm;
    try {
        dm.ReproduzirConteudo();
        ADD_FAILURE();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("URL do web service de streaming não configurada!"));
    }
    // Stopping the server lets the listening thread return. Then it is joined, because destroying
    // a std::thread that is still joinable ends the program.
    servico.stop();
    t.join();
}

TEST_F(SagaxTest, TheAdapterAndItsSettingsPage)
{
    // The adapter is looked up by its id, which works because SetUp has called
    // RegistrarIntegracao.
    TIntegracaoFactory *f = GetIntegracaoManager().Localizar(QStringLiteral("{e1771aa6-94e8-44b1-b2a5-1bbd0940d0d3}"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->NomeSistema(), QStringLiteral("Sagax (Etere)"));
    EXPECT_FALSE(f->ArmazenarCaminhoArquivos());
    EXPECT_TRUE(TSagaxUtils::UsaSagax(QStringLiteral("{d411f425-9aab-402e-886f-d423072625e3}")));
    EXPECT_FALSE(TSagaxUtils::UsaSagax(QString()));
    // Set before LerParametros, which copies the stored parameters into the page's controls.
    GetParamManager().SetParamValue(QStringLiteral("SAGAX_ID_XML"), QStringLiteral("CANAL9"));
    TFrameSagaxConfig frame;
    frame.LerParametros();
    // The page gives its controls by parameter name. The cast checks that this one is a line edit
    // before its text is read.
    auto *id = qobject_cast<QLineEdit *>(frame.Controle(QStringLiteral("SAGAX_ID_XML")));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text(), QStringLiteral("CANAL9"));
    qobject_cast<QLineEdit *>(frame.Controle(QStringLiteral("SAGAX_DIAS_EXPIRACAO")))->setText(QStringLiteral("5"));
    // Typing changes only the control; the parameter is written here.
    frame.GravarParametros();
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("SAGAX_DIAS_EXPIRACAO")).toInt(), 5);
    frame.resize(640, 420);
    frame.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/sagax-config.png"));
}

TEST_F(SagaxTest, SagaxPlayboxNamesEachItemByItsContent)
{
    TProgramacao prog;
    dia(prog);
    QTemporaryDir pasta;
    // The commercial path receives the finished file, while Playbox_Caminho and Playbox_Extensao
    // only form the names written inside it. D:\Midia therefore need not exist on the machine
    // running the test.
    GetParamManager().SetParamValue(QStringLiteral("Playbox_CaminhoExpComercial"), pasta.path());
    GetParamManager().SetParamValue(QStringLiteral("Playbox_ExportarMusical"), true);
    GetParamManager().SetParamValue(QStringLiteral("Playbox_ExportarComercial"), true);
    GetParamManager().SetParamValue(QStringLiteral("Playbox_Caminho"), QStringLiteral("D:\\Midia"));
    GetParamManager().SetParamValue(QStringLiteral("Playbox_Extensao"), QStringLiteral("mxf"));
    TSagaxPlayboxExportacao exp;
    exp.SetProg(&prog);
    exp.ProgramarCalhaus = [](TProgramacao &) {};
    exp.BloquearSemMusical = [] { return false; };
    exp.ManterHistoricoExportacao = [] { return false; };
    exp.GravarLog = [](const QDate &, const QString &) {};
    const std::vector<TSagaxConteudoExportacao> lista = conteudos();
    // Fills the data set from the shared list. The contents' own paths are not copied, so the file
    // names in the result can come only from the folder, the code and the extension: D:\Midia, AB1
    // and mxf give D:\Midia\AB1.mxf.
    exp.CarregarConteudo = [&exp, &lista](const QDate &) {
        TQueryDataSet &ds = *exp.FSagax->cdsSagaxExportacao;
        ds.OpenEmpty();
        for (const TSagaxConteudoExportacao &c : lista) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID")).SetAsString(c.ID);
            ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(c.Codigo);
            ds.FieldByName(QStringLiteral("DURACAO")).SetAsInteger(c.Duracao);
            // AB2 alone is given the situation "Novo", which produces the log line "Conteúdo AB2:
            // Novo". The item is still written to the playlist.
            ds.FieldByName(QStringLiteral("SITUACAO"))
                .SetAsString(c.Codigo == QStringLiteral("AB2") ? QStringLiteral("Novo") : c.Situacao);
            ds.Post();
        }
    };
    try {
        exp.Executar();
    } catch (const EAbort &) {
    }
    ASSERT_EQ(exp.Log.last(), LinhaExportacaoConcluida) << exp.Log.join(u'\n').toStdString();
    // From midnight, each line lasts its content; the program item is found by its file's code.
    const QStringList esperadas{QStringLiteral("00:00:00\tÁguas de Março\tD:\\Midia\\AB1.mxf"),
                                QStringLiteral("00:00:30\tSem Tempo\tD:\\Midia\\AB2.mxf"),
                                QStringLiteral("00:00:30\tManchetes\tD:\\Midia\\IP01.mxf")};
    // AB1 lasts 900 frames, so the second line starts at 00:00:30. AB2 has no duration and adds no
    // time, so the third starts at 00:00:30 too. Reading with value() gives an empty text past the
    // end, so a short list fails the comparison instead of crashing.
    for (int i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(exp.FProgramacao.value(i), esperadas[i]);
    EXPECT_TRUE(exp.FProgramacao.join(u'\n').contains(QStringLiteral("\tPão Quente\tD:\\Midia\\CM01.mxf")));
    // The material without content is left out of the playlist and reported in the log instead.
    EXPECT_FALSE(exp.FProgramacao.join(u'\n').contains(QStringLiteral("Sem Sagax")));
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("Conteúdo AB2: Novo")));
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("Material não encontrado {T9} - Padaria Sol - Sem Sagax")));
    EXPECT_TRUE(exp.Log.contains(QStringLiteral("Música não encontrada {M9} - Ninguém - Ausente")));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("20250315.txt"))));
    TIntegracaoFactory *f = GetIntegracaoManager().Localizar(SagaxIds::Playbox);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->NomeSistema(), QStringLiteral("Sagax (Playbox)"));
    TFrameSagaxPlayboxConfig frame;
    // The page offers the settings of both systems: the Sagax streaming address and the Playbox
    // folder.
    EXPECT_TRUE(frame.Controle(QStringLiteral("SAGAX_STREAMING_WS")));
    EXPECT_TRUE(frame.Controle(QStringLiteral("Playbox_Caminho")));
}

namespace sagaxteste {

// An item editor's module: one main data set keyed by CODIGO with a duration, a client and a
// description, as the material's texts have.
class SgItemDM : public TCustomDM
{
public:
    // The 38 characters of the text keys hold a GUID with its braces: 36 + 2. The key is declared
    // on the field and also as the primary key, which GetRecordByPK needs to find an item.
    // SetDataSet makes it the module's main data set, the one the editor forms and the Sagax
    // module work with.
    SgItemDM()
    {
        cds = &AddDataSet(QStringLiteral("cdsItem"), QStringLiteral("dspItem"));
        cds->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetInKey(true);
        cds->SetPKField(QStringLiteral("CODIGO"));
        cds->AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger);
        cds->AddField(QStringLiteral("CLIENTE_ID"), TFieldType::ftString, 38);
        cds->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50);
        SetDataSet(cds);
    }
    TQueryDataSet *cds = nullptr;
};

// Fills the fields a content must have before it can be posted, apart from its link to an item.
// The dates count from the real current day because the modules using it leave Hoje unset. An
// expiry 10 days ahead puts the removal 31 days ahead, so it is not refused as past.
void sgPreencher(TQueryDataSet &c)
{
    for (const char *f : {"SAGAX_PRODUTORA_ID", "RESPONSAVEL_ID", "SAGAX_TIPO_ID", "SAGAX_CLASSE_ID"})
        c.FieldByName(QString::fromLatin1(f)).SetAsString(QStringLiteral("{X}"));
    c.FieldByName(QStringLiteral("EXPIRACAO")).SetAsDateTime(TDateTime::fromDate(QDate::currentDate().addDays(10)));
    c.FieldByName(QStringLiteral("ESTREIA")).SetAsDateTime(TDateTime::fromDate(QDate::currentDate()));
}

// Saves a picture of the widget for visual checking; nothing compares it. The folder is created
// first because saving an image does not create it.
void sgTela(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

// Looks the column up in the provider's current table at each call, so the result does not depend
// on a table reference taken before an apply.
int sgColuna(TMemoryProvider &m, const char *provider, TQueryDataSet &ds, const char *coluna)
{
    return m.table(QString::fromLatin1(provider), sgDefs(ds)).indexOf(QString::fromLatin1(coluna));
}

} // namespace sagaxteste

TEST_F(SagaxTest, TheContentIsADetailOfItsItemAndIsStoredWithIt)
{
    SgItemDM item;
    TSagaxDM sagax;
    sagax.ProdutoraDoUsuario = [] { return QString(); };
    // The three tables are made empty beforehand, one for each data set that is read or applied in
    // this test.
    memoria.table(QStringLiteral("dspItem"), sgDefs(*item.cds));
    memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*sagax.cdsConteudo));
    memoria.table(QStringLiteral("dspLog"), sgDefs(sagax.DmLog()->cdsLog));
    TQueryDataSet &m = *item.cds;
    TQueryDataSet &c = *sagax.cdsConteudo;

    // A new material: its content is inserted at once, linked to it.
    m.OpenEmpty();
    m.Append();
    m.FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("{T1}"));
    m.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(900);
    m.FieldByName(QStringLiteral("CLIENTE_ID")).SetAsString(QStringLiteral("{C1}"));
    m.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão Quente"));
    // The key is set before this call, because linking is what copies it: the item is being
    // inserted, so a content is inserted at once with MATERIAL_ID {T1}.
    sagax.SetMaterial(&item);
    ASSERT_EQ(c.State(), TDataSetState::dsInsert);
    EXPECT_EQ(c.FieldByName(QStringLiteral("MATERIAL_ID")).AsString(), QStringLiteral("{T1}"));
    sgPreencher(c);
    // Before the material's post the content takes its client; both go in one call.
    m.Post();
    // The client was set on the material only. The content receives it during the material's post,
    // which also spares the content the refusal for having neither song, client nor file.
    EXPECT_EQ(c.FieldByName(QStringLiteral("CLIENTE_ID")).AsString(), QStringLiteral("{C1}"));
    ASSERT_EQ(m.ApplyUpdates(0), 0);
    // An apply replaces the provider's tables: each look takes them anew.
    const auto tabela = [&]() -> TColumnStore & {
        return memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(c));
    };
    ASSERT_EQ(tabela().rowCount(), 1U);
    EXPECT_EQ(tabela().value(tabela().indexOf(QStringLiteral("CLIENTE_ID")), 0).toString(), QStringLiteral("{C1}"));
    // Two providers in the same apply show that item and content travel together, so one is not
    // stored without the other.
    EXPECT_EQ(memoria.lastAppliedProviders.size(), 2);

    // Sagax produced it: the material's duration is frozen, its other fields are not.
    tabela().setValue(sgColuna(memoria, "dspSagaxConteudo", c, "SITUACAO"), 0, TVariant(QStringLiteral("Disponível")));
    // The values are written straight into the provider's table, past the data module and its
    // checks, as a change made by another system would arrive.
    tabela().setValue(sgColuna(memoria, "dspSagaxConteudo", c, "CODIGO"), 0, TVariant(QStringLiteral("AB1")));
    SgItemDM outro;
    TSagaxDM editor;
    editor.ProdutoraDoUsuario = [] { return QString(); };
    // A second item and a second data module read the stored rows anew, as another editor would.
    outro.cds->GetRecordByPK(TVariant(QStringLiteral("{T1}")));
    outro.cds->Edit();
    editor.SetMaterial(&outro);
    ASSERT_EQ(editor.cdsConteudo->RecordCount(), 1);
    EXPECT_EQ(editor.cdsConteudo->FieldByName(QStringLiteral("CODIGO")).AsString(), QStringLiteral("AB1"));
    // Half of the stored 900 frames. The content is "Disponível", so the material's post has to
    // refuse it.
    outro.cds->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(450);
    try {
        outro.cds->Post();
        ADD_FAILURE() << "a duração mudou";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tempo de conteúdo produzido não pode ser modificado manualmente!"));
    }
    // The refusal leaves the item in edit state. Putting the original 900 back is enough for the
    // post to pass with only the description changed.
    outro.cds->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(900);
    outro.cds->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Pão Quentinho"));
    outro.cds->Post();
    // Posting the material also touches the content: its change date is filled although none of
    // its fields was edited.
    EXPECT_FALSE(editor.cdsConteudo->FieldByName(QStringLiteral("ALTERADO_EM")).IsNull());

    // "Cancelar e Substituir": the log line under the material, the old content gone, a new one.
    outro.cds->Edit();
    // Works on the open edit of the material. The removal, the log line and the new content all
    // wait for the material's own post and apply, so cancelling the item would undo them together.
    editor.CancelarESubstituir();
    EXPECT_EQ(editor.cdsConteudo->State(), TDataSetState::dsInsert);
    EXPECT_EQ(editor.cdsConteudo->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Novo"));
    sgPreencher(*editor.cdsConteudo);
    outro.cds->Post();
    ASSERT_EQ(outro.cds->ApplyUpdates(0), 0);
    // The row count is the same as before, so the empty code checked next is what shows that the
    // old content AB1 was exchanged for the new one.
    ASSERT_EQ(tabela().rowCount(), 1U);
    EXPECT_TRUE(tabela().value(sgColuna(memoria, "dspSagaxConteudo", c, "CODIGO"), 0).isNullOrUnassigned());
    TColumnStore &log = memoria.table(QStringLiteral("dspLog"), sgDefs(sagax.DmLog()->cdsLog));
    ASSERT_EQ(log.rowCount(), 1U);
    // The log line carries the material's id, not the content's, so it stays in the material's
    // history after the content is gone.
    EXPECT_EQ(log.value(log.indexOf(QStringLiteral("LOG_ID")), 0).toString(), QStringLiteral("{T1}"));
    EXPECT_EQ(log.value(log.indexOf(QStringLiteral("DESCRICAO")), 0).toString(),
              QStringLiteral("Cancelado e substituído o conteúdo \"AB1\"."));
    EXPECT_EQ(log.value(log.indexOf(QStringLiteral("DIAS_PARA_EXCLUSAO")), 0).toInt(), 365);

    // A program-item file's content is never replaced.
    SgItemDM arquivo;
    // Linked as a program-item file instead of a material, the same call raises an error.
    TSagaxDM doArquivo;
    arquivo.cds->OpenEmpty();
    doArquivo.SetItemPrograma(&arquivo);
    EXPECT_THROW(doArquivo.CancelarESubstituir(), EError);
}

TEST_F(SagaxTest, TheEditorsGetTheContentPage)
{
    SgItemDM item;
    // The page reads the content and its producer, type, class and responsible lists, so each
    // needs a table in the memory provider before the form is set up.
    memoria.table(QStringLiteral("dspItem"), sgDefs(*item.cds));
    TSagaxDM modelo;
    TColumnStore &tabela = memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*modelo.cdsConteudo));
    memoria.table(QStringLiteral("dspLog"), sgDefs(modelo.DmLog()->cdsLog));
    memoria.table(QStringLiteral("dspSagaxProdutora"), sgDefs(*modelo.cdsSagaxProdutora));
    memoria.table(QStringLiteral("dspSagaxTipo"), sgDefs(*modelo.cdsSagaxTipo));
    memoria.table(QStringLiteral("dspSagaxClasse"), sgDefs(*modelo.cdsSagaxClasse));
    memoria.table(QStringLiteral("dspSagaxResponsaveis"), sgDefs(*modelo.cdsSagaxProdutores));
    // A stored material whose content Sagax has produced.
    std::vector<TVariant> linha(std::size_t(tabela.columnCount()));
    const auto col = [&tabela](const char *c) { return std::size_t(tabela.indexOf(QString::fromLatin1(c))); };
    linha[col("SAGAX_CONTEUDO_ID")] = TVariant(QStringLiteral("{C1}"));
    linha[col("MATERIAL_ID")] = TVariant(QStringLiteral("{T1}"));
    linha[col("CLIENTE_ID")] = TVariant(QStringLiteral("{P}"));
    linha[col("CODIGO")] = TVariant(QStringLiteral("AB1"));
    linha[col("SITUACAO")] = TVariant(QStringLiteral("Disponível"));
    linha[col("CAMINHO_ETERE")] = TVariant(QStringLiteral("\\\\srv\\media\\AB1.mxf"));
    TMemoryProvider::addRow(tabela, linha);
    TColumnStore &itens = memoria.table(QStringLiteral("dspItem"), sgDefs(*item.cds));
    std::vector<TVariant> it(std::size_t(itens.columnCount()));
    it[std::size_t(itens.indexOf(QStringLiteral("CODIGO")))] = TVariant(QStringLiteral("{T1}"));
    TMemoryProvider::addRow(itens, it);

    TSagaxFactory sagax;
    item.cds->GetRecordByPK(TVariant(QStringLiteral("{T1}")));
    // The item is put in edit state before the form is prepared, since replacing the content later
    // in this test works within that edit.
    item.cds->Edit();
    TFormBaseEditDx material(nullptr, false);
    material.SetDataModule(&item);
    sagax.ConfigurarFormMaterialMan(material);
    sagax.ConfigurarFormMaterialMan(material); // shown again: still one page
    auto *frame = material.findChild<TFrameSagaxConteudoMan *>(QStringLiteral("FrameSagaxConteudo"));
    ASSERT_TRUE(frame);
    // The frame has a data module of its own. Its producer lookup is replaced before the step
    // below that creates a new content and would call it.
    frame->Sagax()->ProdutoraDoUsuario = [] { return QString(); };
    EXPECT_EQ(material.findChildren<TFrameSagaxConteudoMan *>().size(), 1);
    const int aba = material.PageControl->count() - 1;
    EXPECT_EQ(material.PageControl->tabText(aba), QStringLiteral("Sagax (Etere)"));
    EXPECT_EQ(frame->EditCodigo->text(), QStringLiteral("AB1"));
    EXPECT_TRUE(frame->EditCodigo->isReadOnly());
    EXPECT_EQ(frame->LabelSituacao->text(), QStringLiteral("Disponível"));
    // Playing and replacing are both available because the content has a code. After the
    // replacement the new one has none, and the play button goes off.
    EXPECT_TRUE(frame->ButtonReproduzir->isEnabled());
    EXPECT_TRUE(frame->ButtonCancelarSubstituir->isEnabled());
    material.PageControl->setCurrentIndex(aba);
    material.resize(720, 640);
    material.show();
    // Lets Qt process the pending layout and paint events before the picture is taken.
    QCoreApplication::processEvents();
    sgTela(material, "sagax-conteudo-material");
    // The streaming service not set: the verbatim refusal.
    GetParamManager().SetParamValue(QStringLiteral("SAGAX_STREAMING_WS"), QString());
    try {
        frame->Reproduzir();
        ADD_FAILURE() << "tocou sem serviço";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("URL do web service de streaming não configurada!"));
    }

    // Replacing asks first; "no" keeps the content, "yes" gives a new one without a code.
    QString pergunta;
    // The question goes through this hook instead of a dialog, which would block the test. It
    // keeps the text for the check and answers "no".
    frame->Confirmar = [&pergunta](const QString &texto) {
        pergunta = texto;
        return false;
    };
    frame->CancelarESubstituir();
    EXPECT_EQ(pergunta, QStringLiteral("Confirma cancelamento do conteúdo atual e criação de um novo?"));
    EXPECT_EQ(frame->EditCodigo->text(), QStringLiteral("AB1"));
    frame->Confirmar = [](const QString &) { return true; };
    frame->CancelarESubstituir();
    EXPECT_EQ(frame->EditCodigo->text(), QString());
    EXPECT_FALSE(frame->ButtonReproduzir->isEnabled());
    EXPECT_EQ(frame->LabelSituacao->text(), QStringLiteral("Novo"));
    material.hide();
    item.cds->Cancel();

    // The program-item file editor: no replacement, no program, no log tab. Its new content
    // looks the user's producer up (none here).
    TDmUsuario usuarios;
    // The lookup of the user's producer reads the users' table. It exists but is empty, so no
    // producer is found.
    memoria.table(usuarios.cdsUsuarios->ProviderName(), sgDefs(*usuarios.cdsUsuarios));
    SgItemDM arquivo;
    // With the log on, the form has a history tab. The ASSERT below makes sure it is there first,
    // so the later check cannot pass merely because there was nothing to hide.
    arquivo.cds->LogAtivo = true;
    arquivo.cds->OpenEmpty();
    arquivo.cds->Append();
    arquivo.cds->FieldByName(QStringLiteral("CODIGO")).SetAsString(QStringLiteral("{A1}"));
    TFormBaseEditDx editorArquivo(nullptr, false);
    editorArquivo.SetDataModule(&arquivo);
    ASSERT_GE(editorArquivo.PageControl->indexOf(editorArquivo.TabHistorico), 0);
    sagax.ConfigurarFormItemDeProgramaArquivoMan(editorArquivo);
    auto *doArquivo = editorArquivo.findChild<TFrameSagaxConteudoMan *>();
    ASSERT_TRUE(doArquivo);
    // isHidden reports what was asked of the widget itself. This form is not shown, and isVisible
    // would be false for each of its children whether hidden by the hook or not.
    EXPECT_TRUE(doArquivo->ButtonCancelarSubstituir->isHidden());
    EXPECT_TRUE(doArquivo->EditPrograma->isHidden());
    EXPECT_FALSE(
        editorArquivo.PageControl->isTabVisible(editorArquivo.PageControl->indexOf(editorArquivo.TabHistorico)));
    EXPECT_EQ(doArquivo->Sagax()->cdsConteudo->FieldByName(QStringLiteral("ARQUIVO_ID")).AsString(),
              QStringLiteral("{A1}"));
    arquivo.cds->Cancel();
}

TEST_F(SagaxTest, ContentsNotUsedExpireTheTickedOnes)
{
    TSagaxDM modelo;
    // The consult lists rows from one provider, while expiring changes the contents through
    // another. Both tables get the same three rows so that each ticked line has its content to
    // change.
    TColumnStore &lista =
        memoria.table(QStringLiteral("dspSagaxConteudoNaoUtilizado"), sgDefs(*modelo.cdsConteudoNaoUtilizado));
    TColumnStore &conteudos = memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*modelo.cdsConteudo));
    const QDate hoje = QDate::currentDate();
    // AB3 is the one on tape, and its position after the others lets the test see that what came
    // before it was already stored.
    for (const auto &[id, codigo, situacao] :
         {std::tuple{"{C1}", "AB1", "Disponível"}, {"{C2}", "AB2", "Disponível"}, {"{C3}", "AB3", "LTO"}}) {
        for (TColumnStore *t : {&lista, &conteudos}) {
            std::vector<TVariant> linha(std::size_t(t->columnCount()));
            const auto col = [t](const char *c) { return std::size_t(t->indexOf(QString::fromLatin1(c))); };
            linha[col("SAGAX_CONTEUDO_ID")] = TVariant(QString::fromLatin1(id));
            linha[col("MUSICA_ID")] = TVariant(QStringLiteral("{M}"));
            linha[col("CODIGO")] = TVariant(QString::fromLatin1(codigo));
            linha[col("SITUACAO")] = TVariant(QString::fromUtf8(situacao));
            // The required fields are filled because expiring posts the content, and the post runs
            // the usual checks.
            for (const char *f : {"SAGAX_PRODUTORA_ID", "RESPONSAVEL_ID", "SAGAX_TIPO_ID", "SAGAX_CLASSE_ID"})
                linha[col(f)] = TVariant(QStringLiteral("{X}"));
            linha[col("EXPIRACAO")] = TVariant(TDateTime::fromDate(hoje.addDays(60)));
            linha[col("ESTREIA")] = TVariant(TDateTime::fromDate(hoje.addDays(-60)));
            // 60 days to the expiry plus the 21 of the removal rule, as a content saved by the
            // editor would have.
            linha[col("REMOVER_STORAGE")] = TVariant(TDateTime::fromDate(hoje.addDays(81)));
            TMemoryProvider::addRow(*t, linha);
        }
    }
    TFormSagaxConteudoNaoUtilizado tela;
    // The filter starts 30 days back; an empty or a future date is refused.
    EXPECT_EQ(tela.EditUltimaVeiculacao->date(), hoje.addDays(-30));
    // The check before a search throws, so it is called directly and its text compared in full.
    const auto recusa = [&tela](const QDate &d, const char *texto) {
        tela.EditUltimaVeiculacao->setDate(d);
        try {
            tela.AntesDePesquisar();
            ADD_FAILURE() << texto;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(texto));
        }
    };
    // The edit's minimum date is how it holds an empty date, so it is refused as invalid rather
    // than searched for.
    recusa(tela.EditUltimaVeiculacao->minimumDate(), "Data inválida.");
    recusa(hoje.addDays(2), "A data da última veiculação não pode ser maior que a data atual!");
    // The last refusal left a future date in the filter; this puts the default back so that the
    // search can run.
    tela.LimparFiltros();
    tela.Pesquisar();
    TQueryDataSet &ds = *tela.Sagax()->cdsConteudoNaoUtilizado;
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(tela.ActionExpirar->isEnabled());
    // Ticks on the first and the one on tape: the first expires, the tape refuses and stops.
    TField &sel = ds.FieldByName(QStringLiteral("SELECIONADO"));
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("CODIGO")).AsString() != QStringLiteral("AB2")) {
            // Each tick is an ordinary edit posted on the row. This leaves AB1 and AB3 ticked.
            ds.Edit();
            sel.SetAsBoolean(true);
            ds.Post();
        }
    tela.resize(760, 360);
    tela.show();
    QCoreApplication::processEvents();
    sgTela(tela, "sagax-conteudo-nao-utilizado");
    try {
        // The ticked contents are handled one by one and stored as it goes, so the exception at
        // AB3 does not undo AB1.
        tela.Expirar();
        ADD_FAILURE() << "o conteúdo em LTO expirou";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não é permitido alterar data de remoção de conteúdo em LTO."));
    }
    // Takes the table anew at each call, since an apply replaces it, and reads the date part of
    // one column. The row numbers follow the order in which the rows were added.
    const auto data = [&](std::uint32_t r, const char *c) {
        TColumnStore &t = memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*modelo.cdsConteudo));
        return t.value(t.indexOf(QString::fromLatin1(c)), r).toDateTime().date();
    };
    EXPECT_EQ(data(0, "EXPIRACAO"), hoje);
    // Expiring sets the removal to today as well, instead of the 21 days later that an edited
    // expiry would give.
    EXPECT_EQ(data(0, "REMOVER_STORAGE"), hoje);
    // AB2 was not ticked and AB3 was refused, so both keep the expiry 60 days ahead.
    EXPECT_EQ(data(1, "EXPIRACAO"), hoje.addDays(60));
    EXPECT_EQ(data(2, "EXPIRACAO"), hoje.addDays(60));
    // The ticks are gone with the new reading.
    for (ds.First(); !ds.Eof(); ds.Next())
        EXPECT_FALSE(sel.AsBoolean());
    tela.hide();
}

TEST_F(SagaxTest, TheContentsConsultOnlyPlays)
{
    TSagaxDM modelo;
    TColumnStore &tabela = memoria.table(QStringLiteral("dspSagaxConteudo"), sgDefs(*modelo.cdsConteudo));
    std::vector<TVariant> linha(std::size_t(tabela.columnCount()));
    linha[std::size_t(tabela.indexOf(QStringLiteral("SAGAX_CONTEUDO_ID")))] = TVariant(QStringLiteral("{C1}"));
    linha[std::size_t(tabela.indexOf(QStringLiteral("CODIGO")))] = TVariant(QStringLiteral("AB1"));
    linha[std::size_t(tabela.indexOf(QStringLiteral("MUSICA_NOME")))] = TVariant(QStringLiteral("Águas de Março"));
    TMemoryProvider::addRow(tabela, linha);
    TFormSagaxConteudoCon tela;
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Conteúdo Sagax"));
    // An action may be hidden or disabled; either way the user cannot create, edit or delete from
    // this consult.
    for (QAction *a : {tela.ActionNovo, tela.ActionEditar, tela.ActionExcluir})
        EXPECT_FALSE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
    tela.Pesquisar();
    ASSERT_EQ(tela.Sagax()->cdsConteudo->RecordCount(), 1);
    // Opening a row plays it: without the service's address, the verbatim refusal.
    GetParamManager().SetParamValue(QStringLiteral("SAGAX_STREAMING_WS"), QString());
    try {
        // Opening a row here leads to the streaming call and not to an edit form, so the error
        // about the address is the evidence of which path was taken.
        tela.AbrirRegistro();
        ADD_FAILURE() << "tocou sem serviço";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("URL do web service de streaming não configurada!"));
    }
    tela.resize(760, 300);
    tela.show();
    QCoreApplication::processEvents();
    sgTela(tela, "sagax-conteudo-con");
    tela.hide();
}

TEST_F(SagaxTest, TheProducersOwnEditForm)
{
    RegistrarSagax();
    auto *modulo = qobject_cast<TEntityModule *>(GetModuleManager().FindModule(SagaxModuloIDs::Produtora));
    ASSERT_TRUE(modulo);
    // Comparing the meta-object's address requires exactly this form class; a generic edit form or
    // a subclass would fail.
    EXPECT_EQ(modulo->ManFormClass, &TFormSagaxProdutoraMan::staticMetaObject);
    TSagaxProdutoraDM dm;
    // The form shows the producer with its lists, so each of the four data sets needs a table,
    // empty here.
    for (TQueryDataSet *ds : {dm.cdsSagaxProdutora, dm.cdsSagaxTipo, dm.cdsSagaxClasse, dm.cdsSagaxProdutores})
        memoria.table(ds->ProviderName(), sgDefs(*ds));
    dm.cdsSagaxProdutora->OpenEmpty();
    // The form is opened on a record being inserted, so its fields are bound to a real row.
    dm.cdsSagaxProdutora->Append();
    TFormSagaxProdutoraMan form(nullptr, false);
    form.SetDataModule(&dm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Produtora Sagax"));
    auto *grupo = form.findChild<QGroupBox *>(QStringLiteral("GroupOpcoesPadrao"));
    ASSERT_TRUE(grupo);
    EXPECT_EQ(grupo->title(), QStringLiteral("Opções Padrão Novos Conteúdos"));
    for (const char *nome : {"EditNome", "EditAbreviacao", "EditSagaxID"})
        EXPECT_TRUE(form.findChild<QLineEdit *>(QString::fromLatin1(nome))) << nome;
    // The exact number is checked, so a flag added to the form or dropped from it has to be
    // reflected here.
    EXPECT_EQ(form.findChildren<QCheckBox *>().size(), 4);
    form.show();
    QCoreApplication::processEvents();
    sgTela(form, "sagax-produtora-man");
    form.hide();
    dm.cdsSagaxProdutora->Cancel();
}

TEST_F(SagaxTest, TheHooksHideWhatSagaxOwns)
{
    SgItemDM item;
    TSagaxDM modelo;
    // The hooks add the content page, whose lists read these four tables.
    for (TQueryDataSet *ds :
         {modelo.cdsSagaxProdutora, modelo.cdsSagaxTipo, modelo.cdsSagaxClasse, modelo.cdsSagaxProdutores})
        memoria.table(ds->ProviderName(), sgDefs(*ds));
    item.cds->OpenEmpty();
    TSagaxFactory sagax;
    // The material editor's audio row, as it is laid out: only the code and its caption go.
    TFormBaseEditDx material(nullptr, false);
    material.SetDataModule(&item);
    // The row is built by hand with the names the hook searches for: PanelAudio, EditArquivo and
    // EditTempo. Renaming one of them in the real editor would leave the code visible there.
    auto *painel = new QWidget(material.cxTabSheetDetalhes);
    painel->setObjectName(QStringLiteral("PanelAudio"));
    auto *linha = new QHBoxLayout(painel);
    // The caption has no object name, so the hook has to find it from its place or text next to
    // the code.
    auto *rotulo = new QLabel(QStringLiteral("Código:"), painel);
    auto *codigo = new QLineEdit(painel);
    codigo->setObjectName(QStringLiteral("EditArquivo"));
    auto *tempo = new QLineEdit(painel);
    tempo->setObjectName(QStringLiteral("EditTempo"));
    for (QWidget *w : std::initializer_list<QWidget *>{rotulo, codigo, tempo})
        linha->addWidget(w);
    material.LayoutDetalhes->addRow(QStringLiteral("Áudio:"), painel);
    sagax.ConfigurarFormMaterialMan(material);
    EXPECT_TRUE(codigo->isHidden());
    EXPECT_TRUE(rotulo->isHidden());
    // The duration shares the panel with the code, so hiding the whole row would take it away too.
    EXPECT_FALSE(tempo->isHidden());
    // The song editor's audio page is the content page's now.
    TFormBaseEditDx musica(nullptr, false);
    musica.SetDataModule(&item);
    auto *audio = new QWidget(musica.PageControl);
    // This page has the same title as the content page, so it is recognised by its object name and
    // not by the tab's text.
    audio->setObjectName(QStringLiteral("FrameAudioMan"));
    musica.PageControl->addTab(audio, QStringLiteral("Sagax (Etere)"));
    sagax.ConfigurarFormMusicaMan(musica);
    // The tab is hidden but stays in the control, so its index is still valid for this check.
    EXPECT_FALSE(musica.PageControl->isTabVisible(musica.PageControl->indexOf(audio)));
    auto *frame = musica.findChild<TFrameSagaxConteudoMan *>();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->EditPrograma->isHidden());
    // Unlike the program-item file's editor, the song's keeps the replacement button; only the
    // program field is hidden.
    EXPECT_FALSE(frame->ButtonCancelarSubstituir->isHidden());
}
