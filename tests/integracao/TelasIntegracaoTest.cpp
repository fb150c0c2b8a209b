// The playout screens as their user works them: the default adapter's settings page with its
// folder editors and the folder-list dialog, and the song import from a playout library.

#include "../common/TelaTeste.h"
#include "../core/MemoryProvider.h"
#include "../main/MainTestSupport.h"

#include "audio/MusicaAudio.h"
#include "integracao/DirectoryEdit.h"
#include "integracao/FrameAudioMan.h"
#include "integracao/FrameIntegracaoConfig.h"
#include "integracao/ImportacaoMusicasPlayer.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/MapeamentoCaminhosForm.h"
#include "playout/MapeamentoCaminhos.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/forms/TratamentoExcecao.h"

#include "core/CustomDM.h"
#include "core/ParamManager.h"
#include "data/ClientDataSet.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

namespace {

// Drives the integration screens by clicking real widgets and reading back what reaches the
// parameters, the song record or the catalogue. Folder dialogs are answered by installed
// callbacks, so no test waits for a user. The fixtures share process-wide state: the parameter
// manager, the dialog hooks, the folder mapping, the default provider and the catalogue creator,
// so each hook that is replaced has to be put back. For the import, an in-memory library feeds the
// form, which fills a catalogue data module whose changes go to an in-memory provider that records
// the size of what it receives. The screens are also saved as images under the build directory.
const QString Tela = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/");

class TelasIntegracao : public ::testing::Test
{
protected:
    // Runs before each test, derived fixtures included. The parameters are prepared first because
    // the tests write straight to GetParamManager(), and the adapters are registered so that the
    // tests can take their pages and frames from the integration factories.
    void SetUp() override
    {
        PrepararParametros();
        GetParamManager().SetCompanyID(QStringLiteral("{E1}"));
        RegistrarIntegracao();
    }
    // The hooks are static and outlive a test, while the lambdas put in them may capture that
    // test's locals by reference. Emptying them here keeps a later dialog from calling into a dead
    // stack frame.
    void TearDown() override
    {
        TcxDirectoryEdit::SetDialogoPasta({});
        TFolderListForm::SetExecucao({});
    }
};

TEST_F(TelasIntegracao, DefaultAdapterPageReadsAndWritesItsSettings)
{
    TParamManager &m = GetParamManager();
    m.SetParamValue(QStringLiteral("EXPORTARCOMERCIAL"), true);
    m.SetParamValue(QStringLiteral("EXPORTARMUSICAL"), false);
    m.SetParamValue(QStringLiteral("CAMINHO_COM"), QStringLiteral("\\\\servidor\\comerciais"));
    // One parameter holds several folders, separated by commas. This value is two entries,
    // C:\Playlists and \\ar\Playlists, which is the count the list dialog must show further down.
    m.SetParamValue(QStringLiteral("CAMINHO_EXPORTACAO"), QStringLiteral("C:\\Playlists,\\\\ar\\Playlists"));
    // The settings dialog makes the page of the adapter's class, as it does for every adapter.
    const QMetaObject *cls = GetIntegracaoFactory().FrameClassConfig();
    ASSERT_EQ(cls, &TFrameIntegracaoConfig::staticMetaObject);
    // newInstance finds the constructor through Qt's meta-object system, so the page needs an
    // invokable constructor taking a QWidget parent. Without a match it returns null, which the
    // assertion after it catches before the pointer is used.
    std::unique_ptr<TFrameIntegracaoConfig> frame(
        qobject_cast<TFrameIntegracaoConfig *>(cls->newInstance(Q_ARG(QWidget *, nullptr))));
    ASSERT_TRUE(frame);
    frame->LerParametros();
    frame->resize(560, 260);
    frame->show();
    EXPECT_TRUE(frame->CheckExportarComercial->isChecked());
    EXPECT_FALSE(frame->CheckExportarMusical->isChecked());
    EXPECT_EQ(frame->EditCaminhoComerciais->Path(), QStringLiteral("\\\\servidor\\comerciais"));
    EXPECT_FALSE(frame->EditCaminhoComerciais->Edit()->isReadOnly());
    // The export folders change only through their list dialog.
    EXPECT_TRUE(frame->EditCaminhoExportacao->Edit()->isReadOnly());

    QString tituloPedido;
    // Stands in for the folder dialog: it keeps the title it was asked to show and answers with a
    // fixed folder. The start folder must be empty, as the songs' folder has no value yet in this
    // test.
    TcxDirectoryEdit::SetDialogoPasta([&](QWidget *, const QString &titulo, const QString &inicio) {
        tituloPedido = titulo;
        EXPECT_TRUE(inicio.isEmpty());
        return QStringLiteral("/srv/musicas");
    });
    frame->EditCaminhoMusicas->Botao()->click();
    EXPECT_EQ(tituloPedido, QStringLiteral("Arquivos Músicas"));
    EXPECT_EQ(frame->EditCaminhoMusicas->Path(), QStringLiteral("/srv/musicas"));

    // Plays the user inside the list dialog; the returned result tells the edit whether to take
    // the list. Starting from C:\Playlists and \\ar\Playlists, it removes the first and appends
    // /mnt/ar/Playlists Novas, so the edit ends with "\\ar\Playlists,/mnt/ar/Playlists Novas". A
    // folder name with a space stays one entry, since only the comma separates.
    TFolderListForm::SetExecucao([](TFolderListForm &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pastas"));
        EXPECT_EQ(f.ListaPastas->count(), 2);
        // A click copies the entry into the edit; a blank edit adds nothing.
        f.ListaPastas->setCurrentRow(0);
        // Changing the current row in code does not emit itemClicked, so the signal is emitted by
        // hand to reach the code that answers a click.
        emit f.ListaPastas->itemClicked(f.ListaPastas->item(0));
        EXPECT_EQ(f.EditPasta->text(), QStringLiteral("C:\\Playlists"));
        f.EditPasta->setText(QStringLiteral("  "));
        f.ButtonAdicionar->click();
        EXPECT_EQ(f.ListaPastas->count(), 2);
        f.ListaPastas->item(0)->setSelected(true);
        f.ButtonRemover->click();
        f.EditPasta->setText(QStringLiteral("/mnt/ar/Playlists Novas"));
        f.ButtonAdicionar->click();
        telaTeste::salvarTela(f, Tela + QStringLiteral("FolderListForm.png"));
        return int(mrOk);
    });
    frame->EditCaminhoExportacao->Botao()->click();
    EXPECT_EQ(frame->EditCaminhoExportacao->Path(), QStringLiteral("\\\\ar\\Playlists,/mnt/ar/Playlists Novas"));
    telaTeste::salvarTela(*frame, Tela + QStringLiteral("FrameIntegracaoConfig.png"));

    // Cancel leaves the list as it was.
    TFolderListForm::SetExecucao([](TFolderListForm &f) {
        f.ListaPastas->clear();
        return int(mrCancel);
    });
    frame->EditCaminhoExportacao->Botao()->click();
    EXPECT_EQ(frame->EditCaminhoExportacao->Path(), QStringLiteral("\\\\ar\\Playlists,/mnt/ar/Playlists Novas"));

    // Changes one more control before saving, so that the stored values prove three cases: a
    // ticked box, paths set through dialogs, and a commercial folder nobody touched that must be
    // written back unchanged.
    frame->CheckExportarMusical->setChecked(true);
    frame->GravarParametros();
    EXPECT_EQ(m.GetParamValue(QStringLiteral("EXPORTARMUSICAL")).toBool(), true);
    EXPECT_EQ(m.GetParamValue(QStringLiteral("CAMINHO_MUSICAS")).toString(), QStringLiteral("/srv/musicas"));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("CAMINHO_EXPORTACAO")).toString(),
              QStringLiteral("\\\\ar\\Playlists,/mnt/ar/Playlists Novas"));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("CAMINHO_COM")).toString(), QStringLiteral("\\\\servidor\\comerciais"));
}

TEST_F(TelasIntegracao, WorkstationFolderMappingIsKeptInTheLocalSettings)
{
    TMapeamentoCaminhos::Definir({{QStringLiteral("M:"), QStringLiteral("/mnt/m")}});
    QStringList erros;
    // Errors thrown while a button's click is handled end up in this handler instead of a message
    // box, so the test can compare their text. EError carries its message as a QString; other
    // exceptions give only what(), read in the local encoding. The former handler is kept because
    // the lambda refers to the local list and must not stay installed.
    const TTratadorExcecaoDaTela anterior = SetTratadorExcecaoDaTela([&](const std::exception &e) {
        const auto *v = dynamic_cast<const EError *>(&e);
        erros << (v ? v->message() : QString::fromLocal8Bit(e.what()));
    });
    {
        TFormMapeamentoCaminhos dialogo;
        dialogo.show();
        ASSERT_EQ(dialogo.Tabela->rowCount(), 1);
        EXPECT_EQ(dialogo.Tabela->item(0, 1)->text(), QStringLiteral("/mnt/m"));
        // The new row has index 1 but the message counts from one, hence "linha 2". With only its
        // first column filled, OK must refuse it and leave the dialog open so that the user can
        // complete the pair.
        dialogo.ButtonAdicionar->click();
        dialogo.Tabela->item(1, 0)->setText(QStringLiteral("\\\\servidor\\audio"));
        dialogo.ButtonOK->click();
        EXPECT_EQ(erros, QStringList{QStringLiteral("Informe as duas pastas da linha 2.")});
        EXPECT_TRUE(dialogo.isVisible());
        dialogo.Tabela->item(1, 1)->setText(QStringLiteral("/mnt/audio"));
        dialogo.ButtonAdicionar->click(); // a blank line is dropped
        telaTeste::salvarTela(dialogo, Tela + QStringLiteral("FormMapeamentoCaminhos.png"));
        dialogo.ButtonOK->click();
        EXPECT_EQ(dialogo.result(), int(mrOk));
    }
    SetTratadorExcecaoDaTela(anterior);
    // Pairs are stored as source=target and joined by semicolons. Only two are there although the
    // table had three rows when OK was accepted.
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("MapeamentoCaminhos")).toString(),
              QStringLiteral("M:=/mnt/m;\\\\servidor\\audio=/mnt/audio"));
    // The prefix is matched without regard to case, as Windows share names are: \\SERVIDOR\audio
    // finds the entry for \\servidor\audio. The rest, \x.mp3, is appended with its separator
    // turned round, giving /mnt/audio/x.mp3.
    EXPECT_EQ(TMapeamentoCaminhos::CaminhoLocal(QStringLiteral("\\\\SERVIDOR\\audio\\x.mp3")),
              QStringLiteral("/mnt/audio/x.mp3"));
    // The mapping is static, so it is emptied here to keep these folders from resolving paths in
    // later tests.
    TMapeamentoCaminhos::Definir({});
}

TEST_F(TelasIntegracao, EveryAdapterPageOffersTheWorkstationFoldersAndMessagesNameItsLabels)
{
    // Whatever system is chosen, its page reaches the table of this workstation's folders (it
    // was on the page of no system only).
    TIntegracaoManager &manager = GetIntegracaoManager();
    int paginas = 0;
    // Index -1 stands for the default factory, which is asked for separately from the numbered
    // ones; this lets one loop body check them all. Adapters that give no page class are skipped.
    for (int i = -1; i < manager.FactoryCount(); ++i) {
        const TIntegracaoFactory &f = i < 0 ? manager.DefaultFactory() : manager.GetFactory(i);
        const QMetaObject *cls = f.FrameClassConfig();
        if (!cls)
            continue;
        std::unique_ptr<QObject> frame(cls->newInstance(Q_ARG(QWidget *, nullptr)));
        ASSERT_TRUE(frame) << f.ID().toStdString();
        EXPECT_TRUE(frame->findChild<QPushButton *>(QStringLiteral("ButtonPastasEstacao")))
            << f.NomeSistema().toStdString();
        ++paginas;
    }
    // Keeps the loop from passing on nothing: if registration failed or the factories stopped
    // giving page classes, the checks above would simply not run.
    EXPECT_GT(paginas, 15);
    // A Windows path no share maps is refused by the name the settings screen shows.
    struct Caso
    {
        // Name of the parameter the path is said to come from; the mapping turns it into the label
        // the user knows.
        const char *parametro;
        // Label expected inside the message. It holds accented letters, so it is read as UTF-8
        // below, while the plain parameter name can be read as Latin-1.
        const char *rotulo;
    } casos[] = {
        {"Playbox_CaminhoImpIrradiacao", "Comprovante de Exibição > Importar de"},
        {"KLMoverLogs", "Comprovante de Irradiação > Destino"},
        {"AVPASTALERLOG", "Comprovante de Irradiação > Pastas com logs de irradiação"},
        {"EcoPlayer_Anexo", "Comprovante de Irradiação > Banco de Dados"},
        {"CAMINHO_EXPORTACAO", "Exportação Programação"},
    };
    for (const Caso &c : casos) {
        try {
            TMapeamentoCaminhos::CaminhoDoParametro(QStringLiteral("\\\\outro\\logs"), QString::fromLatin1(c.parametro),
                                                    {});
            // Reached only when the call returns instead of throwing. The failure does not stop
            // the loop, so the remaining parameters are still checked.
            ADD_FAILURE() << "no refusal for " << c.parametro;
        } catch (const EExpectedError &e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral(
                    "O caminho \"\\\\outro\\logs\" de \"%1\" (Configuração, Integração Automação) não corresponde a"
                    " nenhuma pasta desta estação: inclua o compartilhamento em \"Pastas desta estação...\".")
                    .arg(QString::fromUtf8(c.rotulo)));
        }
    }
}

// A song record and the song operations, as the music module's data module offers them.
class TMusicaAudioTeste : public QObject, public IMusicaAudio
{
public:
    // Builds a one-row dataset in memory. The fields have to be defined before CreateDataSet, and
    // the row is posted so that the frame meets a settled record, with GRAVADA at "0", meaning no
    // recording is requested. CAMINHO has no trailing slash, so the frame must add one when it
    // joins folder and file name.
    TMusicaAudioTeste()
    {
        for (const char *campo : {"ARQUIVO", "CAMINHO", "GRAVADA", "OBS_GRAVACAO"})
            ds.AddField(QLatin1String(campo), TFieldType::ftString, 260);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QStringLiteral("faixa.mp3"));
        ds.FieldByName(QStringLiteral("CAMINHO")).SetAsString(QStringLiteral("/srv/musicas"));
        ds.FieldByName(QStringLiteral("GRAVADA")).SetAsString(QStringLiteral("0"));
        ds.Post();
    }
    TDataSet &DataSetMusica() override { return ds; }
    void Reproduzir() override { ++reproducoes; }
    QString NomeSugerido() override { return QStringLiteral("/srv/novas/M000123.mp3"); }
    void SolicitarGravacaoMusica() override { gravada(QStringLiteral("2")); }
    void CancelarGravacaoMusica() override { gravada(QStringLiteral("0")); }
    // Goes through Edit and Post instead of setting a variable, so the change reaches the frame as
    // any change of the dataset does; the frame's actions are expected to follow it. A request
    // writes "2" and a cancel goes back to "0".
    void gravada(const QString &v)
    {
        ds.Edit();
        ds.FieldByName(QStringLiteral("GRAVADA")).SetAsString(v);
        ds.Post();
    }
    TClientDataSet ds;
    int reproducoes = 0;
};

TEST_F(TelasIntegracao, SongAudioFrameSplitsTheFileAndAsksForTheRecording)
{
    TParamManager &m = GetParamManager();
    m.SetParamValue(QStringLiteral("UtilizarGravacao"), true);
    m.SetParamValue(QStringLiteral("CAMINHO_MUSICAS"), QStringLiteral("/srv/padrao/"));
    // Declared before the frames that point at it, so it is destroyed after them.
    TMusicaAudioTeste musica;
    std::unique_ptr<QWidget> w(GetIntegracaoFactory().CriarFrameAudioMan(nullptr));
    auto *frame = qobject_cast<TFrameAudioMan *>(w.get());
    ASSERT_NE(frame, nullptr);
    // The data module is handed over by property name and as a plain QObject, so a caller need not
    // know the frame's class. The second frame below uses the setter directly.
    frame->setProperty("DataModule", QVariant::fromValue<QObject *>(&musica));
    frame->resize(560, 300);
    // isVisible() is true only when the parents are shown too, so the frame must be on screen
    // before the visibility checks mean anything.
    frame->show();
    EXPECT_EQ(frame->LabelArquivo->text(), QStringLiteral("Arquivo:"));
    EXPECT_EQ(frame->EditArquivoAudio->Text(), QStringLiteral("/srv/musicas/faixa.mp3"));
    EXPECT_TRUE(frame->EditArquivoAudio->Botao()->isVisible());
    EXPECT_TRUE(frame->GrupoGravacao->isVisible());
    EXPECT_FALSE(frame->ButtonGerarNome->isVisible());

    // The edit's folder and name go to their fields; a bare name takes the songs' folder.
    frame->EditArquivoAudio->SetText(QStringLiteral("/srv/rock/outra.wav"));
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("outra.wav"));
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("CAMINHO")).AsString(), QStringLiteral("/srv/rock/"));
    // A name without a folder must not keep the previous /srv/rock/; the folder comes from
    // CAMINHO_MUSICAS, which was set to /srv/padrao/ above.
    frame->EditArquivoAudio->SetText(QStringLiteral("sozinha.mp3"));
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("CAMINHO")).AsString(), QStringLiteral("/srv/padrao/"));
    // Posts what the edit wrote to the record, so that the recording requests below start from a
    // stored row.
    musica.ds.Post();

    frame->ButtonReproduzir->click();
    EXPECT_EQ(musica.reproducoes, 1);

    EXPECT_TRUE(frame->ActionSolicitarGravacao->isEnabled());
    EXPECT_FALSE(frame->ActionCancelarSolicitacao->isEnabled());
    EXPECT_FALSE(frame->MemoObsGravacao->isEnabled());
    frame->ActionSolicitarGravacao->trigger();
    EXPECT_FALSE(frame->ActionSolicitarGravacao->isEnabled());
    EXPECT_TRUE(frame->ActionCancelarSolicitacao->isEnabled());
    EXPECT_TRUE(frame->MemoObsGravacao->isEnabled());
    telaTeste::salvarTela(*frame, Tela + QStringLiteral("FrameAudioMan.png"));
    frame->ActionCancelarSolicitacao->trigger();
    EXPECT_FALSE(frame->MemoObsGravacao->isEnabled());

    // Without the recording studio the "#" button suggests a name.
    m.SetParamValue(QStringLiteral("UtilizarGravacao"), false);
    // A new frame is made after the parameter changes, so that it is set up with recording
    // switched off. The suggested /srv/novas/M000123.mp3 must then be split into folder and name
    // just like a typed path.
    TFrameAudioMan semGravacao;
    semGravacao.SetDataModule(&musica);
    semGravacao.show();
    EXPECT_FALSE(semGravacao.GrupoGravacao->isVisible());
    semGravacao.ButtonGerarNome->click();
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("M000123.mp3"));
    EXPECT_EQ(musica.ds.FieldByName(QStringLiteral("CAMINHO")).AsString(), QStringLiteral("/srv/novas/"));
    // The parameter manager is shared by the tests, so the switch is turned back on before
    // leaving.
    m.SetParamValue(QStringLiteral("UtilizarGravacao"), true);
}

// The catalogue as the server keeps it: key, file name, title.
class TProvedorCatalogo : public TMemoryProvider
{
public:
    // Declares the table the catalogue dataset reads, with ID as its key. The name is given as
    // dspMusica, but the tests look the table up as DSPMUSICA, the upper-case form under which it
    // is stored.
    TProvedorCatalogo()
    {
        const auto campo = [](const char *nome, int tamanho) {
            TFieldDef def;
            def.name = QLatin1String(nome);
            def.size = tamanho;
            return def;
        };
        TFieldDefs defs{campo("ID", 38), campo("ARQUIVO", 260), campo("TITULO", 100)};
        defs[0].inKey = true;
        table(QStringLiteral("dspMusica"), defs);
    }
    // Decodes each delta and notes how many changes it holds before the base class applies it, so
    // the size of a send is recorded whatever its outcome. In the import tests the changes are new
    // songs, which makes these numbers the batch sizes.
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override
    {
        for (const TProviderDelta &d : deltas)
            inseridosPorEnvio.push_back(int(TDelta::decode(d.delta).changes.size()));
        return TMemoryProvider::ApplyDeltas(deltas, maxErrors);
    }
    std::vector<int> inseridosPorEnvio;
};

class TCatalogoTeste : public TCustomDM
{
public:
    // Ties a dataset to the dspMusica provider and makes it the module's main one, which is what
    // DM().DataSet() returns when the import fills a song. The data itself comes from the default
    // provider set by the fixture.
    explicit TCatalogoTeste(QObject *owner) : TCustomDM(owner)
    {
        SetDataSet(&AddDataSet(QStringLiteral("cdsMusica"), QStringLiteral("dspMusica")));
    }
};

// A playout library of songs "M0001" ...; a title "ERRO" cannot be registered.
class TImportacaoTeste : public TFormImportacaoMusicasPlayer
{
public:
    // Fills the library with quantidade songs, their numbers padded to four digits: 2 gives M0002.
    // The title is "ERRO" where i % 400 == 7, so 1200 songs hold three of them, at 7, 407 and 807.
    // falharCarga makes the load step throw instead.
    explicit TImportacaoTeste(int quantidade, bool falharCarga = false) : m_falharCarga(falharCarga)
    {
        m_biblioteca.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 20);
        m_biblioteca.AddField(QStringLiteral("NOME"), TFieldType::ftString, 100);
        m_biblioteca.CreateDataSet();
        for (int i = 1; i <= quantidade; ++i) {
            m_biblioteca.Append();
            m_biblioteca.FieldByName(QStringLiteral("CODIGO"))
                .SetAsString(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')));
            m_biblioteca.FieldByName(QStringLiteral("NOME"))
                .SetAsString(i % 400 == 7 ? QStringLiteral("ERRO") : QStringLiteral("Canção %1").arg(i));
            m_biblioteca.Post();
        }
    }
    int finalizacoes = 0;

protected:
    // File name of the library's current row, such as M0002.mp3. It is also stored as ARQUIVO, and
    // it is what a song already in the catalogue is recognised by.
    QString ArquivoAtual() override
    {
        return m_biblioteca.FieldByName(QStringLiteral("CODIGO")).AsString() + QStringLiteral(".mp3");
    }
    TDataSet *DataSetPlayer() override { return &m_biblioteca; }
    // The rows are already in memory since the constructor, so there is nothing to load; the only
    // work is to fail on request, as an unreachable database would.
    void CarregarMusicasPlayer() override
    {
        if (m_falharCarga)
            throw EExpectedError(QStringLiteral("Banco da automação inacessível"));
    }
    // Copies the library's current row into the catalogue's current record. The title is checked
    // before any field is written, and the exception is how one song is refused: the form counts
    // it as an error and goes on with the next.
    void PreencherMusica() override
    {
        TDataSet &c = *DM().DataSet();
        if (LerCampo(QStringLiteral("NOME")) == QStringLiteral("ERRO"))
            throw EValidationError(QStringLiteral("Título inválido"));
        c.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
        c.FieldByName(QStringLiteral("TITULO")).SetAsString(LerCampo(QStringLiteral("NOME")));
    }
    // Counts the calls and still runs the base step, so that the tests can tell that a run is
    // closed exactly once, whether it succeeds or fails.
    void FinalizarImportacao() override
    {
        ++finalizacoes;
        TFormImportacaoMusicasPlayer::FinalizarImportacao();
    }

private:
    TClientDataSet m_biblioteca;
    bool m_falharCarga;
};

class ImportacaoMusicas : public TelasIntegracao
{
protected:
    // The base fixture goes first, then the provider and the catalogue creator are replaced; both
    // must be in place before a form starts an import. The previous creator is kept for TearDown.
    void SetUp() override
    {
        TelasIntegracao::SetUp();
        TCustomDM::SetDefaultProvider(&provedor);
        anterior = TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(
            [](QObject *owner) { return std::make_unique<TCatalogoTeste>(owner); });
    }
    // Undoes SetUp in reverse order. The default provider is a raw pointer to a member of this
    // fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override
    {
        TFormImportacaoMusicasPlayer::DefinirCriadorCatalogo(anterior);
        TCustomDM::SetDefaultProvider(nullptr);
        TelasIntegracao::TearDown();
    }
    TProvedorCatalogo provedor;
    TFormImportacaoMusicasPlayer::TCriadorCatalogo anterior;
};

TEST_F(ImportacaoMusicas, NewSongsAreSentEveryFiveHundredAndAtTheEnd)
{
    // Two songs are in the catalogue already.
    TColumnStore &t = provedor.tables.at(QStringLiteral("DSPMUSICA"));
    // The values follow the order of the field definitions: ID, ARQUIVO, TITULO. Key and title
    // differ from what the library would give, so only the file name can mark the song as
    // registered.
    TMemoryProvider::addRow(
        t, {TVariant(Guid::create()), TVariant(QStringLiteral("M0002.mp3")), TVariant(QStringLiteral("x"))});
    TMemoryProvider::addRow(
        t, {TVariant(Guid::create()), TVariant(QStringLiteral("M1100.mp3")), TVariant(QStringLiteral("y"))});

    TImportacaoTeste form(1200);
    form.resize(640, 420);
    form.show();
    EXPECT_EQ(
        form.LabelTexto->text(),
        QStringLiteral(
            "Este processo cadastra as músicas encontradas no Sistema Indefinido que não estão no Orbenta Musical"));
    form.ButtonImportar->click();
    // Checked straight after the click with no waiting, so the run has to be over by the time
    // click() returns.
    EXPECT_FALSE(form.Importando());
    EXPECT_TRUE(form.ActionImportar->isEnabled());
    EXPECT_EQ(form.Disponiveis(), 1200);
    EXPECT_EQ(form.Cadastradas(), 2);
    EXPECT_EQ(form.Erros(), 3); // 7, 407, 807
    // 1200 songs less 2 registered and 3 refused leaves 1195. They go out as two full batches of
    // 500 and a rest of 195, and the table ends with the 2 seeded rows plus 1195, that is 1197.
    // Refused songs take no place in a batch.
    EXPECT_EQ(form.Importadas(), 1195);
    EXPECT_EQ(form.LabelImportadas->text(), QStringLiteral("1195"));
    EXPECT_EQ(provedor.inseridosPorEnvio, (std::vector<int>{500, 500, 195}));
    EXPECT_EQ(provedor.tables.at(QStringLiteral("DSPMUSICA")).rowCount(), 1197u);
    EXPECT_EQ(form.finalizacoes, 1);
    EXPECT_EQ(form.MemoLog->toPlainText(),
              QStringLiteral("Carregando músicas do Sistema Indefinido...\nCarregando músicas do Orbenta Musical...\n"
                             "Importando músicas...\nSalvando...\nConcluído!"));
    telaTeste::salvarTela(form, Tela + QStringLiteral("FormImportacaoMusicasPlayer.png"));

    // A second run finds every song registered and sends nothing.
    form.ButtonImportar->click();
    // The counters start again with each run: 1197 is the 2 seeded songs plus the 1195 just added,
    // not a sum over both runs. The number of sends stays at 3, so not even an empty delta goes
    // out.
    EXPECT_EQ(form.Cadastradas(), 1197);
    EXPECT_EQ(form.Importadas(), 0);
    EXPECT_EQ(provedor.inseridosPorEnvio.size(), 3u);
}

TEST_F(ImportacaoMusicas, ALibraryThatDoesNotLoadEndsTheRunWithItsMessage)
{
    // The library does hold ten songs, so Disponiveis() staying at 0 shows that the failed load
    // stopped the run before they were counted.
    TImportacaoTeste form(10, true);
    form.show();
    form.ButtonImportar->click();
    EXPECT_EQ(form.MemoLog->toPlainText(),
              QStringLiteral("Carregando músicas do Sistema Indefinido...\nErro: Banco da automação inacessível"));
    EXPECT_EQ(form.Disponiveis(), 0);
    // The closing step runs after a failure too; this goes with the import action being enabled
    // again and the form agreeing to close.
    EXPECT_EQ(form.finalizacoes, 1);
    EXPECT_TRUE(form.ActionImportar->isEnabled());
    EXPECT_TRUE(provedor.inseridosPorEnvio.empty());
    EXPECT_TRUE(form.FormCloseQuery());
}

} // namespace
