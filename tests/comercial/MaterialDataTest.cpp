// The materials register: safe file names and the checked player, and the data module against
// the in-process server: new-material defaults with and without the recording workflow, the
// format's time while new, availability in at least one company, the withdrawal question and
// what a confirmed withdrawal takes with it, rejection, the time limit and duplicate broadcasts.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ClienteModulos.h"
#include "comercial/ComercialArea.h"
#include "comercial/ContratosModulo.h"
#include "comercial/MaterialArquivo.h"
#include "comercial/MaterialData.h"
#include "comercial/MaterialForms.h"
#include "comercial/MidiaComercial.h"
#include "comercial/ServicoComercial.h"

#include "core/Abort.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "audio/ArquivoPlayer.h"
#include "playout/ValidadorArquivo.h"
#include "remote/LibROProxies.h"
#include "report/RichEditFrame.h"
#include "ui/grid/GridView.h"
#include "ui/main/IntegracaoFactory.h"

#include "server/UserStore.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Returns the message of the EError that f throws, or an empty string when it runs through, so
// comparing with an empty string means "accepted". Exceptions of other types pass on to the test.
QString materialMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

// Writes a four-byte file, enough for checks that go by place, kind and extension. A failed ASSERT
// leaves this helper but not the test that called it.
void materialArquivo(const QString &caminho)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

// Two seconds of 8 kHz 8-bit mono silence as a PCM WAV file.
void materialWav(const QString &caminho)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    // QDataStream writes big-endian by default, while the numbers in a RIFF file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // 2 s x 8000 samples x 1 byte.
    const quint32 dados = 16000;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make the 36, then come the samples.
    out << quint32(36 + dados);
    out.writeRawData("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, 8000 samples and 8000 bytes a second, 1 byte per
    // sample frame, 8 bits.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << dados;
    // 8-bit PCM is unsigned, so silence is the middle value 0x80 and not 0. QDataStream keeps no
    // write buffer of its own, so writing to the file directly here still lands after the header.
    f.write(QByteArray(int(dados), char(0x80)));
}

// A playout system that names its files "Código", takes at most eight characters, records what
// it is told to write into its library and what it is asked to remove.
class TMaterialAudioTeste : public TArquivoPlayer
{
public:
    explicit TMaterialAudioTeste(QStringList &log) : m_log(log) {}
    // Logs the name, client and description instead of writing to a library, then clears the flag
    // that says the library needs an update.
    void GravarMetadataAutomacao() override
    {
        m_log << QStringLiteral("metadata %1 | %2 | %3").arg(ID(), ArtistaCliente(), NomeDescricao());
        SetPrecisaAtualizarAutomacao(false);
    }

private:
    // Refers to the test's list, which must outlive the player.
    QStringList &m_log;
};

// Stands for the playout system chosen by the PlayerID setting. The players it creates share its
// log, so metadata writes and removals end up in one list in the order they happen.
class TAdaptadorMaterialTeste : public TIntegracaoFactory
{
public:
    static inline const QString Id = QStringLiteral("{C0FFEE00-0000-4000-8000-000000000140}");
    explicit TAdaptadorMaterialTeste(QStringList &log) : m_log(log) {}
    QString ID() const override { return Id; }
    QString NomeSistema() const override { return QStringLiteral("Sistema de Teste"); }
    QString DisplayLabelCampoArquivo() const override { return QStringLiteral("Código"); }
    std::unique_ptr<TArquivoPlayer> CriarArquivoPlayer() const override
    {
        return std::make_unique<TMaterialAudioTeste>(m_log);
    }
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override
    {
        auto v = std::make_unique<TValidadorArquivo>();
        // SPOT_1, with 6 characters, passes; SPOT_123456, with 11, does not.
        v->TamanhoMaximoNome = 8;
        return v;
    }
    // Reads the file name from the data module's current row, so it depends on being called while
    // the row to be deleted is still there.
    void BeforeDeleteMaterial(TCustomDM &dm) const override
    {
        m_log << QStringLiteral("excluir %1").arg(dm.DataSet()->FieldByName(QStringLiteral("ARQUIVO")).AsString());
    }

private:
    QStringList &m_log;
};

} // namespace

TEST(MaterialArquivo, NamesFromClientAndDescriptionAreCutToASafeSet)
{
    // Characters outside the safe set leave at most one space between words and none at the ends,
    // so "x..y" gives "x y" and ".oculto." gives "oculto". The literal with the control character
    // is split in two because \x01b would be read as a single hex escape.
    struct Caso
    {
        const char *texto, *nome;
    } casos[] = {
        {"Padaria/Sol", "Padaria Sol"},
        {"..\\..\\etc\\passwd", "etc passwd"},
        {"Pão: quente?", "Pão quente"},
        {"a\x01"
         "b\tc",
         "a b c"},
        {"x..y", "x y"},
        {".oculto.", "oculto"},
        {"", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(MaterialArquivo::NomeSeguro(QString::fromUtf8(c.texto)), QString::fromUtf8(c.nome)) << c.texto;
    // Placeholders match in either letter case. The values are cleaned before they go in: "Sol/.."
    // becomes "Sol" first, so no space is left before the underscore, and the pattern's own
    // underscores stay.
    EXPECT_EQ(MaterialArquivo::MontarPrefixo(QStringLiteral("{cliente}_{DESCRICAO}_"), QStringLiteral("Sol/.."),
                                             QStringLiteral("Spot \"30\"")),
              QStringLiteral("Sol_Spot 30_"));
}

TEST(MaterialArquivo, OnlyARegularMediaFileInsideTheFolderIsPlayed)
{
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("materiais"));
    // Creates the materials folder and, inside it, a folder that bears a media file's name.
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/pasta.mp3")));
    materialArquivo(pasta + QStringLiteral("/spot.mp3"));
    materialArquivo(pasta + QStringLiteral("/texto.txt"));
    materialArquivo(dir.filePath(QStringLiteral("fora.mp3")));
    // The link's own path is inside the folder but its target is not, so the path has to be
    // resolved before it is compared with the folder.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fora.mp3")), pasta + QStringLiteral("/atalho.mp3")));
    // The files hold the same four bytes, so texto.txt is refused for its extension and not for
    // its content. An empty name is answered like a missing file.
    struct Caso
    {
        const char *arquivo;
        const char *mensagem; // empty: played
    } casos[] = {
        {"spot.mp3", ""},
        {"", "Arquivo de mídia não encontrado."},
        {"nenhum.mp3", "Arquivo de mídia não encontrado."},
        {"../fora.mp3", "O arquivo ../fora.mp3 está fora da pasta dos materiais."},
        {"atalho.mp3", "O arquivo atalho.mp3 está fora da pasta dos materiais."},
        {"pasta.mp3", "O arquivo pasta.mp3 não é um arquivo comum."},
        {"texto.txt", "O arquivo texto.txt não é de áudio ou vídeo."},
    };
    QStringList tocados;
    // The player is shared by the whole program: the former one is kept here and put back after
    // the loop.
    const MidiaComercial::TReprodutor anterior = MidiaComercial::SetReprodutor([&](const QString &a) { tocados << a; });
    for (const Caso &c : casos)
        EXPECT_EQ(materialMensagem([&] {
                      // ArquivoReproduzivel is evaluated first and throws for a refused file, so
                      // Reproduzir is never reached with it.
                      MidiaComercial::Reproduzir(
                          MaterialArquivo::ArquivoReproduzivel(pasta, QString::fromUtf8(c.arquivo)));
                  }),
                  QString::fromUtf8(c.mensagem))
            << c.arquivo;
    MidiaComercial::SetReprodutor(anterior);
    // Of the seven cases, spot.mp3 alone got as far as the player.
    ASSERT_EQ(tocados.size(), 1);
    EXPECT_TRUE(tocados.front().endsWith(QStringLiteral("/materiais/spot.mp3")));
}

// Gives each test a fresh in-process server with one client, two formats offered by the main
// company and a second company. The data modules, settings and number generator are then pointed
// at that server through program-wide state, which TearDown has to undo.
class MaterialDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            {QDateTime::currentDateTime()});
        // Times are counted in frames: at the 30 a second set below, 900 is 30 s and 450 is 15 s.
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F15}', 'Spot 15', 450)"));
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES ('{F30}', ?, '1')"),
            {servidor->Empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES ('{F15}', ?, '1')"),
            {servidor->Empresa});
        // Holds the id of a second company, for the tests that share a material or withdraw it.
        outra = TUserStore(servidor->Servidor().database()).createCompany(QStringLiteral("Rádio Dois"));
        servidor->Entrar();
        // Lets the tests build a TDmMaterial without naming a provider.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The settings as the program registers and keeps them: in the server's table.
        ComercialRegistrarParametros(*servidor);
        // Starting point for the tests: recording workflow on, files named SPOT_ plus a number,
        // time limit off. Tests that need something else change it after this.
        GetParamManager().SetParamValue(QStringLiteral("UtilizarGravacao"), true);
        GetParamManager().SetParamValue(QStringLiteral("PREFIXO_ARQUIVOS"), QStringLiteral("SPOT_"));
        GetParamManager().SetParamValue(QStringLiteral("BloquearGravacaoTempoMaior"), false);
        // The generator source keeps this bare pointer, so it must be taken down before the server
        // goes; TearDown does that.
        TServidorDeTeste *s = servidor.get();
        DefinirFonteGerador([s](const QString &nome) {
            return CoDataSnapService::Create(s->Mensagem(), s->Canal())->GetGeneratorValue(nome);
        });
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    // Runs while the server still exists, since the fixture's members are destroyed after it. What
    // was hooked to the server is let go here, so the next test does not meet a dead one.
    void TearDown() override
    {
        // Objects waiting on deleteLater are destroyed now, before the lookups, settings and
        // provider they may still use are released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinirFonteGerador({});
        GetLookup().LiberarInstancias();
        ComercialLiberarParametros();
        LiberarDmEmpresa();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    static TField &f(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }
    // Leaves a new row still being edited, so the caller decides between Post and Cancel. Setting
    // the format is what fills in the time.
    void novo(TDmMaterial &dm, const char *formato = "{F30}")
    {
        dm.cdsTextos->Open();
        dm.cdsTextos->Append();
        f(*dm.cdsTextos, "CLIENTE_ID").SetAsString(QStringLiteral("{CLI}"));
        f(*dm.cdsTextos, "DESCRICAO").SetAsString(QStringLiteral("Pão quente"));
        f(*dm.cdsTextos, "FORMATO_ID").SetAsString(QString::fromLatin1(formato));
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    QString outra;
};

TEST_F(MaterialDataTest, NewMaterialsWaitForTheStudioOrAreRecordedAtOnceWithTheSuggestedName)
{
    {
        TDmMaterial dm;
        // The recording workflow is on here. The block ends this data module before the setting is
        // switched, and a second one is built afterwards.
        novo(dm);
        EXPECT_EQ(f(*dm.cdsTextos, "GRAVADO").AsString(), QStringLiteral("0"));
        EXPECT_EQ(f(*dm.cdsTextos, "REJEITADO").AsString(), QStringLiteral("0"));
        EXPECT_EQ(f(*dm.cdsTextos, "UTILIZAR_AUDIO").AsString(), QStringLiteral("0"));
        EXPECT_EQ(f(*dm.cdsTextos, "TEMPO").AsInteger(), 900) << "a new material takes its format's time";
        EXPECT_EQ(f(*dm.cdsTextos, "FORMATO_DESCRICAO").AsString(), QStringLiteral("Spot 30"));
        // Available in the company it is made in, and listed in the others.
        ASSERT_EQ(dm.cdsMaterialEmpresa->RecordCount(), 2);
        // Locate also makes the found row current, and the next check reads from it.
        ASSERT_TRUE(dm.cdsMaterialEmpresa->Locate(QStringLiteral("EMPRESA_ID"), TVariant(servidor->Empresa)));
        EXPECT_EQ(f(*dm.cdsMaterialEmpresa, "DISPONIVEL").AsString(), QStringLiteral("1"));
        // A company that is not in the list is refused by name and not added to it.
        EXPECT_EQ(materialMensagem([&] { dm.CompartilharMaterialNaEmpresa(QStringLiteral("{NENHUMA}"), true); }),
                  QStringLiteral("Empresa {NENHUMA} não identificada"));
        // Post ends the edit in the data module and Gravar takes the change to the server, so the
        // table can be queried only after Gravar.
        dm.cdsTextos->Post();
        ASSERT_EQ(dm.Gravar(), 0);
        EXPECT_EQ(
            servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM MATERIAL_EMPRESA WHERE DISPONIVEL = '1'")).toInt(),
            1);

        // A recorded material keeps its measured time when its format changes.
        dm.cdsTextos->Edit();
        // The order matters: the material has to count as recorded before its format changes, or
        // the 450 of {F15} would replace the 880.
        f(*dm.cdsTextos, "GRAVADO").SetAsString(QStringLiteral("1"));
        f(*dm.cdsTextos, "TEMPO").SetAsInteger(880);
        f(*dm.cdsTextos, "FORMATO_ID").SetAsString(QStringLiteral("{F15}"));
        EXPECT_EQ(f(*dm.cdsTextos, "TEMPO").AsInteger(), 880);
        dm.cdsTextos->Cancel();
    }
    GetParamManager().SetParamValue(QStringLiteral("UtilizarGravacao"), false);
    TDmMaterial dm;
    novo(dm);
    EXPECT_EQ(f(*dm.cdsTextos, "GRAVADO").AsString(), QStringLiteral("1"));
    // The number starts at 1, so the material saved above, which waits for the studio, took none.
    EXPECT_EQ(f(*dm.cdsTextos, "ARQUIVO").AsString(), QStringLiteral("SPOT_1"));
    dm.cdsTextos->Cancel();
    dm.cdsTextos->Append();
    // A cancelled material does not give its number back, so the next one gets 2.
    EXPECT_EQ(f(*dm.cdsTextos, "ARQUIVO").AsString(), QStringLiteral("SPOT_2"));
    dm.cdsTextos->Cancel();
}

TEST_F(MaterialDataTest, AMaterialStaysAvailableSomewhereAndWithdrawingItAsksFirst)
{
    // Needed by the title inserted further down.
    servidor->Executar(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
    TDmMaterial dm;
    novo(dm);
    // The material was available in this one company, so nothing is left and Post refuses. The row
    // stays in edit after the refusal, which is why the test can share it again and post once
    // more.
    dm.CompartilharMaterialNaEmpresa(servidor->Empresa, false);
    EXPECT_EQ(materialMensagem([&] { dm.cdsTextos->Post(); }),
              QStringLiteral("Material deve estar disponível em pelo menos uma empresa."));
    dm.CompartilharMaterialNaEmpresa(servidor->Empresa, true);
    dm.CompartilharMaterialNaEmpresa(outra, true);
    dm.cdsTextos->Post();
    ASSERT_EQ(dm.Gravar(), 0);
    // The key is kept for the queries on the server's tables below.
    const QString material = f(*dm.cdsTextos, "CODIGO").AsString();
    // The material is in a title of the other company.
    const QVariant agora = QDateTime::currentDateTime();
    // The rows build on one another and go in from the bottom up: seller, contact, contract, title
    // and at last the title's link to the material.
    servidor->Executar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                                      " VALUES ('{VEND}', 2, 'Rita', 'Rita', ?)"),
                       {agora});
    servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT}', '{VEND}')"));
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
            " VALUES ('{C}', '1', '{CLI}', '{CT}', ?, ?, ?, ?, ?)"),
        {agora, agora, agora, outra, agora});
    servidor->Executar(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                                      " VALUES ('{T}', 'Sol', '{F30}', ?, '{C}', '{R}')"),
                       {outra});
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID) VALUES ('{TM}', ?, '{T}')"),
        {material});

    QStringList perguntas;
    bool resposta = false;
    // Answers the question in place of a dialog and keeps its text. resposta is captured by
    // reference, so changing it later changes the next answer.
    TMaterialConfirmacaoRemocaoEmpresa confirmacao([&](const QString &texto) {
        perguntas << texto;
        return resposta;
    });
    dm.cdsTextos->Edit();
    // Marks the withdrawal in the data module; nothing is asked until Post.
    dm.CompartilharMaterialNaEmpresa(outra, false);
    EXPECT_TRUE(dm.EmpresaModificada());
    // Answering no ends Post with EAbort, and the server still has the material available in both
    // companies.
    EXPECT_THROW(dm.cdsTextos->Post(), EAbort);
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.front().startsWith(QStringLiteral("Ao remover o material de uma empresa:\r\n\r\n1 - ")));
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                                "SELECT COUNT(*) FROM MATERIAL_EMPRESA WHERE DISPONIVEL = '1' AND MATERIAL_ID = ?"),
                            {material})
                  .toInt(),
              2);
    // The row and its withdrawal are still pending after the abort, so the same Post can be
    // repeated, this time with a yes.
    resposta = true;
    dm.cdsTextos->Post();
    ASSERT_EQ(dm.Gravar(), 0);
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                                "SELECT DISPONIVEL FROM MATERIAL_EMPRESA WHERE EMPRESA_ID = ? AND MATERIAL_ID = ?"),
                            {outra, material})
                  .toString(),
              QStringLiteral("0"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TITULO_MATERIAL")).toInt(), 0)
        << "withdrawn from the company's titles in the same save";
}

TEST_F(MaterialDataTest, RejectionTimeLimitAndDuplicateBroadcasts)
{
    TDmMaterial dm;
    novo(dm);
    dm.cdsTextos->Post();
    ASSERT_EQ(dm.Gravar(), 0);
    // Blanks alone do not count as a reason.
    EXPECT_EQ(materialMensagem([&] { dm.Rejeitar(QStringLiteral("   ")); }),
              QStringLiteral("Informe um motivo para rejeitar o material"));
    dm.Rejeitar(QStringLiteral("Locução fora do tom"));
    EXPECT_EQ(f(*dm.cdsTextos, "REJEITADO").AsString(), QStringLiteral("1"));

    GetParamManager().SetParamValue(QStringLiteral("BloquearGravacaoTempoMaior"), true);
    dm.cdsTextos->Edit();
    // One frame more than the 900 of the format {F30}.
    f(*dm.cdsTextos, "TEMPO").SetAsInteger(901);
    EXPECT_EQ(materialMensagem([&] { dm.cdsTextos->Post(); }), QString())
        << "a material waiting for the studio is not checked";
    dm.cdsTextos->Edit();
    // The same 901 frames are refused once the material counts as recorded.
    f(*dm.cdsTextos, "GRAVADO").SetAsString(QStringLiteral("1"));
    EXPECT_EQ(materialMensagem([&] { dm.cdsTextos->Post(); }),
              QStringLiteral("Este material está com tempo acima do permitido!"));
    // The refused row is still in edit, so the next bad value can be set without another Edit.
    f(*dm.cdsTextos, "TEMPO").SetAsInteger(-1);
    EXPECT_EQ(materialMensagem([&] { dm.cdsTextos->Post(); }), QStringLiteral("Tempo inválido!"));
    // Drops the refused values and returns to the row as last posted, with 901 frames and waiting
    // for the studio, which Gravar then accepts.
    dm.cdsTextos->Cancel();
    ASSERT_EQ(dm.Gravar(), 0);

    dm.RegistrarLeituraMaterialAoVivo();
    // The time is read back from the broadcast just registered, so that the second row matches it
    // exactly.
    const TDateTime quando = f(*dm.cdsIrradiacao, "DATAHORA").AsDateTime();
    dm.cdsIrradiacao->Append();
    f(*dm.cdsIrradiacao, "DATAHORA").SetAsDateTime(quando);
    dm.cdsIrradiacao->Post();
    // The duplicate gets through Post and is refused when saving.
    const QString recusa = materialMensagem([&] { dm.Gravar(); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Horário de irradiação já cadastrado!"))) << recusa.toStdString();
}

TEST_F(MaterialDataTest, ThePlayoutSystemValidatesMeasuresTagsAndRemovesARecordedMaterialsFile)
{
    // Declared first because the factory and its players refer to it until restaurar clears the
    // manager.
    QStringList log;
    GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorMaterialTeste>(log));
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAdaptadorMaterialTeste::Id);
    // Undoes the registration when the test ends, also when a failed ASSERT leaves it early. The
    // manager is shared and owns the factory, which would otherwise go on referring to this test's
    // log.
    struct Restaurar
    {
        ~Restaurar()
        {
            GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString());
            GetIntegracaoManager().Limpar();
        }
    } restaurar;
    QTemporaryDir dir;
    // The folder in which the materials' files are looked up.
    GetParamManager().SetParamValue(QStringLiteral("CAMINHO_COM"), dir.path());
    // With the workflow off a new material counts as recorded and is named at once, which is what
    // sends it through the playout system's checks on Post.
    GetParamManager().SetParamValue(QStringLiteral("UtilizarGravacao"), false);
    // Bears the name the first new material will get, and has to exist before Post measures it.
    materialWav(dir.filePath(QStringLiteral("SPOT_1.wav")));
    QStringList tocados;
    const MidiaComercial::TReprodutor anterior = MidiaComercial::SetReprodutor([&](const QString &a) { tocados << a; });

    TDmMaterial dm;
    // The label is there before the data set is opened, and comes from the factory registered
    // above.
    EXPECT_EQ(f(*dm.cdsTextos, "ARQUIVO").DisplayLabel(), QStringLiteral("Código"));
    novo(dm);
    ASSERT_EQ(f(*dm.cdsTextos, "ARQUIVO").AsString(), QStringLiteral("SPOT_1"));
    EXPECT_EQ(f(*dm.cdsTextos, "TEMPO").AsInteger(), 900) << "the format's time until the file is measured";
    // Post checks the name, measures the file and has the metadata written: 2 s x 30 frames
    // replace the format's 900.
    dm.cdsTextos->Post();
    EXPECT_EQ(f(*dm.cdsTextos, "TEMPO").AsInteger(), 60) << "the recorded file's two seconds at 30 frames a second";
    // Comparing the whole list also proves that the metadata was written just once.
    EXPECT_EQ(log, QStringList{QStringLiteral("metadata SPOT_1 | Padaria Sol | Pão quente")});
    ASSERT_EQ(dm.Gravar(), 0);

    // The audio object finds the file with its extension; only that checked file is played.
    dm.Reproduzir();
    ASSERT_EQ(tocados.size(), 1);
    // The canonical path is compared because the temporary folder may itself lie behind a link.
    EXPECT_EQ(tocados.front(), QFileInfo(dir.filePath(QStringLiteral("SPOT_1.wav"))).canonicalFilePath());
    MidiaComercial::SetReprodutor(anterior);

    // The playout system's name rules, with its label.
    dm.cdsTextos->Edit();
    // 11 characters, against the 8 the validator allows.
    f(*dm.cdsTextos, "ARQUIVO").SetAsString(QStringLiteral("SPOT_123456"));
    const QString recusa = materialMensagem([&] { dm.cdsTextos->Post(); });
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("Código inválido: \r\n\r\n"))) << recusa.toStdString();
    // A material waiting for the studio is neither checked, measured nor written to the library.
    f(*dm.cdsTextos, "GRAVADO").SetAsString(QStringLiteral("0"));
    // The name is still the one just refused, yet Post now accepts it, and the 450 is not replaced
    // by a measured time.
    f(*dm.cdsTextos, "TEMPO").SetAsInteger(450);
    // Drops the earlier entries, so that an empty log after Post means nothing was written.
    log.clear();
    dm.cdsTextos->Post();
    EXPECT_EQ(f(*dm.cdsTextos, "TEMPO").AsInteger(), 450);
    EXPECT_TRUE(log.isEmpty());

    // The playout system is told at Delete, without waiting for Gravar, and gets the name the row
    // holds now.
    dm.cdsTextos->Delete();
    EXPECT_EQ(log, QStringList{QStringLiteral("excluir SPOT_123456")});
}

TEST_F(MaterialDataTest, TheManualInsertionListsTheDaysMaterialsWithTheirSituation)
{
    const QDate hoje = QDate::currentDate();
    // The contract runs from ten days ago to twenty days ahead, so the present moment falls well
    // inside it.
    const QDateTime inicio(hoje.addDays(-10), QTime(0, 0));
    const QDateTime fim(hoje.addDays(20), QTime(0, 0));
    servidor->Executar(QStringLiteral("INSERT INTO RAMO (RAMO_ID, DESCRICAO) VALUES ('{R}', 'Alimentos')"));
    servidor->Executar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                                      " VALUES ('{VEND}', 2, 'Rita', 'Rita', ?)"),
                       {inicio});
    servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CT}', '{VEND}')"));
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, CADASTRADO_EM)"
            " VALUES ('{C}', '7', '{CLI}', '{CT}', ?, ?, ?, ?, ?)"),
        {inicio, inicio, fim, servidor->Empresa, inicio});
    servidor->Executar(QStringLiteral("INSERT INTO TITULO (CODIGO, DESCRICAO, FORMATO_ID, EMPRESA, CONTRATO, RAMO_ID)"
                                      " VALUES ('{T}', 'Sol', '{F30}', ?, '{C}', '{R}')"),
                       {servidor->Empresa});
    // An inactive link gives "Inativo" even for a recorded material; with an active one GRAVADO
    // decides between "No Ar" and "Gravar".
    struct Caso
    {
        const char *descricao, *gravado, *ativo, *situacao;
    } casos[] = {
        {"Gravado", "1", "1", "No Ar"},
        {"No estúdio", "0", "1", "Gravar"},
        {"Parado", "1", "0", "Inativo"},
    };
    // Numbers the materials and their links alike: {M1} goes with {L1}.
    int n = 0;
    for (const Caso &c : casos) {
        const QString material = QStringLiteral("{M%1}").arg(++n);
        servidor->Executar(
            QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, GRAVADO, TEMPO)"
                           " VALUES (?, '{CLI}', ?, '{F30}', ?, 900)"),
            {material, QString::fromUtf8(c.descricao), QString::fromLatin1(c.gravado)});
        // DATA_INICIO goes in as null, so a link without a start date has to be listed as well.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO TITULO_MATERIAL (TITULO_MATERIAL_ID, MATERIAL_ID, TITULO_ID, DATA_INICIO, ATIVO,"
                " HORA_INICIO, HORA_FIM) VALUES (?, ?, '{T}', ?, ?, ?, ?)"),
            {QStringLiteral("{L%1}").arg(n), material, QVariant(), QString::fromLatin1(c.ativo), inicio, fim});
    }
    TDmMaterial dm;
    dm.CarregarTextosManual(TDateTime::now());
    TQueryDataSet &tm = *dm.cdsTextosManual;
    ASSERT_EQ(tm.RecordCount(), 3);
    for (const Caso &c : casos) {
        // Finds the row by its description, so the test does not depend on the order of the list.
        ASSERT_TRUE(tm.Locate(QStringLiteral("DESCRICAO"), TVariant(QString::fromUtf8(c.descricao)))) << c.descricao;
        EXPECT_EQ(f(tm, "SITUACAO").AsString(), QString::fromUtf8(c.situacao)) << c.descricao;
        EXPECT_EQ(f(tm, "TITULO").AsString(), QStringLiteral("Sol"));
        EXPECT_EQ(f(tm, "CLIENTE").AsString(), QStringLiteral("Padaria Sol"));
    }
    // Read from the row found last; which one does not matter, as the three share the same time.
    // The field shows a time code, not the bare number of frames.
    EXPECT_EQ(f(tm, "TEMPO").DisplayText(), TTimeFormat::FramesToTimeCode(900));
}

// ---- the materials' screens ----

// The edit form as the studio's user sees it: a material waiting for recording has its file
// locked; a live format hides the announcer and shows the audio box, whose tick unlocks the file
// and asks for its code; the material saved from the form reads back with its text.
TEST_F(MaterialDataTest, TheEditFormFollowsTheFormatAndSavesTheMaterialWithItsText)
{
    // AO_VIVO is what sets this format apart from {F30}; the time is the same.
    servidor->Executar(QStringLiteral(
        "INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO, AO_VIVO) VALUES ('{FAV}', 'Texto ao vivo', 900, '1')"));
    servidor->Executar(
        QStringLiteral("INSERT INTO FORMATO_EMPRESA (FORMATO_ID, EMPRESA_ID, DISPONIVEL) VALUES ('{FAV}', ?, '1')"),
        {servidor->Empresa});
    RegistrarMateriais();
    TDmMaterial dm;
    dm.cdsTextos->Open();
    QString codigo;
    // The first function opens the window and blocks until it closes; the second drives it
    // meanwhile.
    ComModal(
        [&] {
            auto *form = new TFormMaterialMan(nullptr);
            form->SetDataModule(&dm);
            form->Novo(true);
        },
        [&](QWidget *w) {
            // A failed ASSERT leaves just this function. codigo then stays empty, and the check
            // after the window closes stops the test.
            auto *form = qobject_cast<TFormMaterialMan *>(w);
            ASSERT_NE(form, nullptr);
            TQueryDataSet &t = *dm.cdsTextos;
            // Written to the data set and not to an editor: the form has to follow changes of the
            // row.
            f(t, "CLIENTE_ID").SetAsString(QStringLiteral("{CLI}"));
            form->EditDescricao->setText(QStringLiteral("Pão quente"));
            // setText does not emit textEdited, so the signal is sent by hand to make the form
            // take the text as typed.
            emit form->EditDescricao->textEdited(form->EditDescricao->text());
            f(t, "FORMATO_ID").SetAsString(QStringLiteral("{F30}"));
            EXPECT_FALSE(form->EditArquivo->isEnabled()) << "the studio names a recorded material's file";
            // isVisibleTo tells whether the panel would show along with the form, whatever the
            // state of the form's own window.
            EXPECT_TRUE(form->PanelGravacao->isVisibleTo(form));
            EXPECT_TRUE(form->FrameLocutor->isVisibleTo(form));
            EXPECT_FALSE(form->CheckUtilizarAudio->isVisibleTo(form));
            f(t, "FORMATO_ID").SetAsString(QStringLiteral("{FAV}"));
            EXPECT_FALSE(form->FrameLocutor->isVisibleTo(form)) << "a live text has no announcer of its own";
            EXPECT_TRUE(form->CheckUtilizarAudio->isVisibleTo(form));
            EXPECT_FALSE(form->PanelAudio->isVisibleTo(form));
            // click acts as the user's mouse would and emits clicked, which setChecked does not.
            form->CheckUtilizarAudio->click();
            EXPECT_TRUE(form->PanelAudio->isVisibleTo(form));
            EXPECT_TRUE(form->EditArquivo->isEnabled());
            form->FrameTexto->MemoTexto()->setPlainText(QStringLiteral("Pão quentinho toda hora."));
            // Text set by code does not count as typing, so the flag is raised by hand, as a
            // user's edit would do.
            form->FrameTexto->MemoTexto()->document()->setModified(true);
            // Refused because the audio box is ticked and the file code is still empty; the form
            // stays open for it.
            form->ActionOkExecute();
            EXPECT_TRUE(form->isVisible()) << "the audio box asks for the material's code";
            form->EditArquivo->setText(QStringLiteral("PAO01"));
            emit form->EditArquivo->textEdited(form->EditArquivo->text());
            // Saving a picture does not create its folder.
            QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
            form->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/material-man.png"));
            // Read before OK, while the new material is surely the current row.
            codigo = f(t, "CODIGO").AsString();
            form->ActionOkExecute();
            EXPECT_FALSE(form->isVisible());
            // If saving failed the window is closed here, or the modal call would never return and
            // the test would hang.
            if (form->isVisible())
                form->close();
        });
    ASSERT_FALSE(codigo.isEmpty());
    // trimmed drops any padding that comes with the stored code.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT ARQUIVO FROM TEXTOS WHERE CODIGO = ?"), {codigo}).toString().trimmed(),
        QStringLiteral("PAO01"));
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT UTILIZAR_AUDIO FROM TEXTOS WHERE CODIGO = ?"), {codigo}).toString(),
        QStringLiteral("1"));
    // One word is enough, so the check does not depend on how the editor stores its formatting.
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT TEXTO FROM TEXTOS WHERE CODIGO = ?"), {codigo})
                    .toString()
                    .contains(QStringLiteral("quentinho")));
    // The new material is available in the company it was made in and not in the second one.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                                "SELECT COUNT(*) FROM MATERIAL_EMPRESA WHERE MATERIAL_ID = ? AND DISPONIVEL = '1'"),
                            {codigo})
                  .toInt(),
              1);
    ASSERT_NE(GetModuleManager().FindModule(MaterialModuloIDs::Materiais), nullptr);
    EXPECT_EQ(GetModuleManager().FindModule(MaterialModuloIDs::Materiais)->MenuCaption, QStringLiteral("Materiais"));
}

// The consult's selection mode gives back every selected material, and nothing on cancel.
TEST_F(MaterialDataTest, TheConsultPicksSeveralMaterials)
{
    // The character at index 2 is the digit, so {M1} is described as "Spot 1".
    for (const char *m : {"{M1}", "{M2}", "{M3}"})
        servidor->Executar(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO) "
                                          "VALUES (?, '{CLI}', ?, '{F30}', 900)"),
                           {QString::fromLatin1(m), QStringLiteral("Spot %1").arg(QChar::fromLatin1(m[2]))});
    auto *con = new TFormMaterialCon(nullptr);
    // Owns the form, which has to survive two rounds of Selecionar and be read after each.
    std::unique_ptr<TFormMaterialCon> dono(con);
    con->MostrarCheckBoxSelecionar = true;
    bool ok = false;
    // Lives outside the function that drives the window, because the timers call it after that
    // function has returned.
    std::function<void(int)> agir;
    TErrosCapturados erros;
    ComModal([&] { ok = con->Selecionar(); },
             [&](QWidget *w) {
                 EXPECT_EQ(w, con);
                 EXPECT_TRUE(con->ButtonSelecionarOk->isVisible());
                 // The search on show runs once the window is up, after this first look.
                 agir = [&](int tentativas) {
                     // Tries again every 10 ms until the search has opened the data set. With con
                     // as the timer's context, a pending call is dropped if the form goes away
                     // first.
                     if (!con->DmMaterial()->cdsTextos->Active() && tentativas > 0) {
                         QTimer::singleShot(10, con, [&agir, tentativas] { agir(tentativas - 1); });
                         return;
                     }
                     EXPECT_EQ(con->Grid->RowCount(), 3);
                     TQueryDataSet &t = *con->DmMaterial()->cdsTextos;
                     // Gathers the row numbers of the materials other than {M2}, wherever the
                     // search has put them.
                     std::vector<int> linhas;
                     for (int r = 0; r < t.RecordCount(); ++r)
                         if (t.ValueAt(r, t.FieldByName(QStringLiteral("CODIGO"))).toString() != QStringLiteral("{M2}"))
                             linhas.push_back(r);
                     con->Grid->SelecionarRegistros(linhas);
                     QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
                     con->grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/material-con-selecao.png"));
                     con->ButtonSelecionarOk->click();
                     // Closes the window if OK did not, so that a failure ends the test instead of
                     // blocking it.
                     if (con->isVisible())
                         con->close();
                 };
                 // 500 tries of 10 ms give the search about five seconds; after that the checks
                 // run anyway and fail.
                 agir(500);
             });
    EXPECT_TRUE(ok) << erros.mensagem.toStdString();
    QStringList escolhidos = con->MateriaisSelecionados();
    // Sorted because the order in which the selection comes back is not what is tested.
    escolhidos.sort();
    EXPECT_EQ(escolhidos, (QStringList{QStringLiteral("{M1}"), QStringLiteral("{M3}")}));
    // The same form is shown again and closed without choosing: the earlier pick of {M1} and {M3}
    // must not linger.
    ComModal([&] { ok = con->Selecionar(); }, [&](QWidget *w) { w->close(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(con->MateriaisSelecionados().isEmpty());
}
