// Program items and their audio files against the in-process server: the program's name looked
// up into a new item, items and files kept inside the session's company by the server, the path
// typed or picked in the file editor split into folder and name, the files of the company
// loaded, and playing that takes the file from the items' folder and refuses one outside it.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "../ui/GravarDeTeste.h"

#include "comercial/ComercialArea.h"
#include "comercial/ComercialModulos.h"
#include "comercial/DmItemPrograma.h"
#include "comercial/DmPrograma.h"
#include "comercial/MidiaComercial.h"
#include "comercial/ItemProgramaForms.h"

#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/controles/LookupFrameV2.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Three bytes are enough where a file only has to exist. Tests that need a length use the WAV
// helper below instead.
void itemTesteArquivo(const QString &caminho)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID3");
}

// Two seconds of 8 kHz 8-bit mono silence as a PCM WAV file.
void itemTesteWav(const QString &caminho)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Copies the number's bytes as they lie in memory, which is the order WAV requires only on a
    // little-endian machine.
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // 8000 samples a second of one byte each, for two seconds.
    const quint32 dados = 16000;
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. Eight-bit samples are unsigned, so silence is
    // the middle value 0x80 and not zero.
    f.write("RIFF" + le32(36 + dados) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1)
            + le16(8) + "data" + le32(dados) + QByteArray(int(dados), char(0x80)));
}

// Leaves a picture of the form in the build folder for a person to look at. No check depends on
// it.
void itemTesteScreenshot(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

} // namespace

// Runs each test against a server of its own. The provider, settings, managers, lookups and player
// are shared by the whole process, so SetUp points them at this server and TearDown has to undo
// that before the server is destroyed along with the fixture.
class ItemPrograma : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        // From here on, data modules made without a provider talk to this server. It must be
        // created and logged in first.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // TEMPO is stored in frames, so at this rate five seconds are 150 and two seconds are 60.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        // The settings as the program keeps them: in the server's table, through the default provider.
        TParamManager &params = GetParamManager();
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        // The settings may still be bound to the server of the previous test. The old connection
        // is closed first, then the source and company are set, and only then are the values read
        // again.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        // Whatever an earlier test left in the managers is dropped before the registrations of
        // this area are put back.
        GetModuleManager().Clear();
        GetLookup().Clear();
        RegistrarCadastrosComercial();
        // Nothing is really played: the path is recorded in tocados. The lambda holds this
        // fixture's address, so the previous player has to be restored before the fixture goes
        // away.
        reprodutorAnterior = MidiaComercial::SetReprodutor([this](const QString &f) { tocados << f; });
        // Comes last because it saves through the default provider and needs all that was set up
        // above.
        programa = novoPrograma(QStringLiteral("Manhã"));
    }
    void TearDown() override
    {
        MidiaComercial::SetReprodutor(reprodutorAnterior);
        // Widgets released with deleteLater are destroyed now, while the managers and the server
        // they may refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().Clear();
        GetModuleManager().Clear();
        GetParamManager().CloseRemote();
        LiberarDmEmpresa();
        // The server is destroyed after this function, as a member of the fixture, so the default
        // provider must stop pointing to it here.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // Saves a program through its data module, as the application would, and returns its ID. The
    // ID is read before saving, so it is given on the client side. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    QString novoPrograma(const QString &nome)
    {
        TDmPrograma dm;
        dm.cdsProgramas->Open();
        dm.cdsProgramas->Append();
        dm.cdsProgramas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(nome);
        dm.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("1111111"));
        dm.cdsProgramas->Post();
        const QString id = dm.cdsProgramas->FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
        EXPECT_EQ(MensagemDeGravar(dm), QString());
        return id;
    }
    // Saves an item under the fixture's own program, so it can only be called once SetUp has
    // filled programa.
    QString novoItem(const QString &descricao)
    {
        TDmItemDeProgramaItem dm;
        dm.OpenLookups();
        dm.cdsItem->Append();
        dm.cdsItem->FieldByName(QStringLiteral("CODIGOPROGRAMA")).SetAsString(programa);
        dm.cdsItem->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
        dm.cdsItem->Post();
        const QString id = dm.cdsItem->FieldByName(QStringLiteral("ITENS_ID")).AsString();
        EXPECT_EQ(MensagemDeGravar(dm), QString());
        return id;
    }
    // A company of this server the session is not in, with a program, an item and a file.
    QString itemDeOutraEmpresa()
    {
        // The rows are written with SQL because the server refuses to store items of another
        // company through the provider. They go in from parent to child: company, program, item,
        // file. The item row names no company, only its program, and the program's ID is kept in
        // programaAlheio for the tests.
        const QString outra = Guid::create();
        const QString prog = Guid::create();
        const QString item = Guid::create();
        servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES (?, 'Outra')"), {outra});
        servidor->Executar(
            QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES (?, 'Alheio', ?)"),
            {prog, outra});
        servidor->Executar(
            QStringLiteral("INSERT INTO ITENS_PROGRAMA (ITENS_ID, CODIGOPROGRAMA, DESCRICAO) VALUES (?, ?, 'Alheio')"),
            {item, prog});
        servidor->Executar(
            QStringLiteral("INSERT INTO ITENS_PROGRAMA_ARQUIVO (ARQUIVOS_ID, CODIGOITEM, ARQUIVO, EMPRESA_ID)"
                           " VALUES (?, ?, 'alheio.mp3', ?)"),
            {Guid::create(), item, outra});
        programaAlheio = prog;
        return item;
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    MidiaComercial::TReprodutor reprodutorAnterior;
    // The paths handed to the player, in order. Its size also shows that a refused file was never
    // passed on.
    QStringList tocados;
    QString programa;
    // Empty until itemDeOutraEmpresa has run.
    QString programaAlheio;
};

TEST_F(ItemPrograma, ANewItemShowsItsProgramAndTheServerKeepsItemsInTheSessionsCompany)
{
    TDmItemDeProgramaItem dm;
    dm.OpenLookups();
    dm.cdsItem->Append();
    dm.cdsItem->FieldByName(QStringLiteral("CODIGOPROGRAMA")).SetAsString(programa);
    dm.cdsItem->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Abertura"));
    // Setting CODIGOPROGRAMA is enough to bring in the program's name, and the combined text
    // follows from it, all before the record is posted.
    EXPECT_EQ(dm.cdsItem->FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString(), QStringLiteral("Manhã"));
    EXPECT_EQ(dm.cdsItem->FieldByName(QStringLiteral("PROGRAMA_ITEM")).AsString(), QStringLiteral("Manhã - Abertura"));
    EXPECT_TRUE(Guid::isValid(dm.cdsItem->FieldByName(QStringLiteral("ITENS_ID")).AsString()));
    dm.cdsItem->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    // Another company's items are neither listed nor written, whatever the client sends.
    itemDeOutraEmpresa();
    TDmItemDeProgramaItem lido;
    lido.OpenLookups();
    // The table holds two items by now, but a new data module receives just the one of the
    // session's company.
    ASSERT_EQ(lido.cdsItem->RecordCount(), 1);
    EXPECT_EQ(lido.cdsItem->FieldByName(QStringLiteral("PROGRAMA_ITEM")).AsString(),
              QStringLiteral("Manhã - Abertura"));
    // A bare dataset on the same provider, without the data module and its checks, so that a
    // refusal below can only come from the server.
    TQueryDataSet cru;
    cru.SetProvider(&servidor->Provider());
    cru.SetProviderName(QStringLiteral("dspItemPrograma"));
    cru.Open();
    cru.Append();
    cru.FieldByName(QStringLiteral("ITENS_ID")).SetAsString(Guid::create());
    cru.FieldByName(QStringLiteral("CODIGOPROGRAMA")).SetAsString(programaAlheio);
    cru.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Intruso"));
    cru.Post();
    // The result is the number of records refused, here the single insertion.
    EXPECT_EQ(cru.ApplyUpdates(-1), 1);
    // Drops the refused insertion, which would otherwise be sent again with the next change and be
    // counted a second time.
    cru.CancelUpdates();
    // The two are "Abertura" and the other company's item, so "Intruso" was not stored.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM ITENS_PROGRAMA")).toInt(), 2);
    // ... nor moved into another company's program.
    cru.First();
    cru.Edit();
    cru.FieldByName(QStringLiteral("CODIGOPROGRAMA")).SetAsString(programaAlheio);
    cru.Post();
    // The item itself belongs to the session's company, and it is the new program that makes the
    // change invalid. The count that follows shows that the item is still in its old program.
    EXPECT_EQ(cru.ApplyUpdates(-1), 1);
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM ITENS_PROGRAMA WHERE CODIGOPROGRAMA = ?"), {programa})
            .toInt(),
        1);
}

TEST_F(ItemPrograma, AFilesPathIsSplitTheCompanysFilesLoadAndPlayingTakesTheItemsFolder)
{
    const QString item = novoItem(QStringLiteral("Abertura"));
    const QString alheio = itemDeOutraEmpresa();
    QTemporaryDir dir;
    const QString itens = dir.filePath(QStringLiteral("itens"));
    itemTesteArquivo(itens + QStringLiteral("/abertura.mp3"));
    itemTesteArquivo(dir.filePath(QStringLiteral("fora/abertura.mp3")));
    // Playing looks here for files that are not in the folder stored with them.
    GetParamManager().SetParamValue(QStringLiteral("CAMINHO_ITENS"), itens);

    TDmItemDeProgramaArquivo dm;
    // An empty list of items loads nothing, but the dataset is open and ready for a new record.
    dm.Carregar({});
    EXPECT_EQ(dm.cdsArquivo->RecordCount(), 0);
    dm.cdsArquivo->Append();
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 0);
    dm.cdsArquivo->FieldByName(QStringLiteral("CODIGOITEM")).SetAsString(item);
    // Choosing the item brings in both its own name and that of its program.
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString(), QStringLiteral("Manhã"));
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("ITEM_DESCRICAO")).AsString(), QStringLiteral("Abertura"));
    // A folder the station's playout computer names, not this one.
    dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).SetText(QStringLiteral("D:\\Playout\\Itens\\abertura.mp3"));
    // SetText takes the text as a user types it, and the split happens at once, before Post. The
    // Windows folder is kept as it is, although it means nothing on this machine.
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("CAMINHO")).AsString(), QStringLiteral("D:\\Playout\\Itens\\"));
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("abertura.mp3"));
    dm.cdsArquivo->FieldByName(QStringLiteral("TEMPO")).SetText(QStringLiteral("00:00:05.00"));
    // Five seconds at 30 frames a second. The field stores the frames and turns them back into a
    // time for display.
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 150);
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("TEMPO")).DisplayText(), QStringLiteral("00:00:05.00"));
    dm.cdsArquivo->Post();
    const QString arquivoId = dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVOS_ID")).AsString();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The test never sets EMPRESA_ID or CADASTRADO_EM, so the values found in the table were
    // filled in during the save.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT EMPRESA_ID FROM ITENS_PROGRAMA_ARQUIVO WHERE ARQUIVOS_ID = ?"),
                            {arquivoId})
                  .toString()
                  .trimmed(),
              servidor->Empresa);
    EXPECT_FALSE(servidor
                     ->Escalar(QStringLiteral("SELECT CADASTRADO_EM FROM ITENS_PROGRAMA_ARQUIVO WHERE ARQUIVOS_ID = ?"),
                               {arquivoId})
                     .isNull());

    // The company's files; another company's item named in the list brings none of its files.
    TDmItemDeProgramaArquivo lido;
    lido.Carregar({alheio});
    // Only the file of the session's company comes back, although the list names just the other
    // company's item.
    ASSERT_EQ(lido.cdsArquivo->RecordCount(), 1);
    EXPECT_EQ(lido.cdsArquivo->FieldByName(QStringLiteral("ITEM_DESCRICAO")).AsString(), QStringLiteral("Abertura"));
    // Loading must leave the dataset's default operator at AND, so that filters added later still
    // narrow the result.
    EXPECT_EQ(lido.cdsArquivo->DefaultOperator, qoAND);

    // Not in its stored folder: played from the items' folder, as the resolved path.
    lido.Reproduzir(arquivoId);
    // The stored D: folder does not hold the file here, so the lookup falls back to the items'
    // folder and the file plays.
    ASSERT_EQ(tocados.size(), 1);
    EXPECT_EQ(tocados[0], QFileInfo(itens + QStringLiteral("/abertura.mp3")).canonicalFilePath());
    // Found in a stored folder outside the items' folder: refused.
    lido.cdsArquivo->Edit();
    // "fora" really contains an abertura.mp3, so the stored folder is used and there is no
    // fallback. The refusal follows because the file lies outside the items' folder.
    lido.cdsArquivo->FieldByName(QStringLiteral("CAMINHO")).SetAsString(dir.filePath(QStringLiteral("fora")) + u'/');
    lido.cdsArquivo->Post();
    // Without an ID the current record is the one played. The player must not be reached, so
    // tocados stays at one entry.
    EXPECT_THROW(lido.Reproduzir(), EValidationError);
    EXPECT_EQ(tocados.size(), 1);

    // Saving measures the file where it is found, through the playout system's audio object.
    itemTesteWav(itens + QStringLiteral("/tom.wav"));
    lido.cdsArquivo->Append();
    lido.cdsArquivo->FieldByName(QStringLiteral("CODIGOITEM")).SetAsString(item);
    // The folder typed does not exist here, so the file is measured in the items' folder, where
    // the WAV was just written.
    lido.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).SetText(QStringLiteral("/em/outro/computador/tom.wav"));
    lido.cdsArquivo->Post();
    EXPECT_EQ(lido.cdsArquivo->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 60)
        << "two seconds at 30 frames a second";
    lido.cdsArquivo->Cancel();
    try {
        // An ID that matches no record is an error of its own and must not fall back to the
        // current record.
        lido.Reproduzir(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
        ADD_FAILURE() << "an unknown file played";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Registro não encontrado: {00000000-0000-0000-0000-000000000000}"));
    }
}

TEST_F(ItemPrograma, TheFileNameIsRequiredBeforeSaving)
{
    TDmItemDeProgramaArquivo dm;
    dm.Carregar({});
    dm.cdsArquivo->Append();
    TItemProgramaPlayout playout;
    // Returns the text of the refusal, or an empty string when validation passes, so that each
    // case is a single comparison.
    const auto mensagem = [&]() -> QString {
        try {
            TDmItemDeProgramaArquivo::ValidarArquivo(*dm.cdsArquivo, playout);
            return QString();
        } catch (const EValidationError &e) {
            return e.message();
        }
    };
    EXPECT_EQ(mensagem(), QStringLiteral("Favor informar nome do arquivo!"));
    // The installation's playout system takes any name that fits the field.
    dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).SetAsString(QString(100, u'a'));
    EXPECT_EQ(mensagem(), QString());
    // A Sagax file without a name is named "temp".
    dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).Clear();
    // In this mode validation does more than check: it writes the default name into the record it
    // is given.
    playout.sagax = true;
    EXPECT_EQ(mensagem(), QString());
    EXPECT_EQ(dm.cdsArquivo->FieldByName(QStringLiteral("ARQUIVO")).AsString(), QStringLiteral("temp"));
    // The appended record was only needed for the checks and is dropped without being saved.
    dm.cdsArquivo->Cancel();
}

TEST_F(ItemPrograma, TheEditFormsPickTheProgramAndTheFileAndRefuseABlankName)
{
    TDmItemDeProgramaItem itens;
    itens.OpenLookups();
    // Created without a parent, so the test has to delete it. The data module is declared earlier
    // and outlives the form that uses it.
    auto *formItem = new TFormItemDeProgramaItemMan(nullptr, false);
    formItem->SetDataModule(&itens);
    bool gravou = false;
    // Novo blocks until the form closes, so the first function opens it and the second acts on it
    // while it is open. The local variables captured by reference stay valid because ComModal is
    // still running.
    ComModal([&] { gravou = formItem->Novo(true); },
             [&](QWidget *) {
                 TLookupComboBox *combo = formItem->FramePrograma->Combo;
                 EXPECT_EQ(combo->TextosDaLista(), QStringList{QStringLiteral("Manhã")});
                 // Opening and closing the list only shows that it works. The program is chosen by
                 // setting the field on the next line.
                 combo->showPopup();
                 combo->hidePopup();
                 itens.cdsItem->FieldByName(QStringLiteral("CODIGOPROGRAMA")).SetAsString(programa);
                 formItem->EditDescricao->setText(QStringLiteral("Vinheta"));
                 // setText does not emit textEdited, which Qt keeps for typing by the user, so the
                 // signal is sent by hand to make the form see an edit.
                 emit formItem->EditDescricao->textEdited(QStringLiteral("Vinheta"));
                 itemTesteScreenshot(*formItem, "TFormItemDeProgramaItemMan");
                 formItem->ButtonOk->click();
             });
    EXPECT_TRUE(gravou);
    delete formItem;
    // No condition is needed, since this item is the only one on the test's server.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT DESCRICAO FROM ITENS_PROGRAMA")).toString(),
              QStringLiteral("Vinheta"));

    TDmItemDeProgramaArquivo arquivos;
    arquivos.Carregar({});
    auto *form = new TFormItemDeProgramaArquivoMan(nullptr, false);
    form->SetDataModule(&arquivos);
    // Replaces the file dialog with a function that returns a fixed path at once, so no second
    // window opens. The previous one is kept because the setting is shared and has to be restored.
    const auto dialogoAnterior =
        TcxFileNameEdit::SetDialogo([](QWidget *, const QString &, const QString &, const QString &,
                                       TcxFileNameEdit::TModo) { return QStringLiteral("/srv/itens/vinheta.wav"); });
    QString recusa;
    gravou = false;
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 EXPECT_FALSE(form->GroupEOM->isVisible()) << "the default playout system takes no EOM";
                 EXPECT_EQ(form->ButtonReproduzir->toolTip(), QStringLiteral("Reproduzir"));
                 arquivos.cdsArquivo->FieldByName(QStringLiteral("CODIGOITEM"))
                     .SetAsString(servidor->Escalar(QStringLiteral("SELECT ITENS_ID FROM ITENS_PROGRAMA")).toString());
                 // The blank name is refused and the form stays open.
                 QuandoModal(
                     [&](QWidget *w) {
                         if (auto *box = qobject_cast<QMessageBox *>(w))
                             recusa = box->text();
                         // All of this runs inside the message box, before the first click on
                         // ButtonOk has returned: the box is closed, the file picked, and ButtonOk
                         // clicked again, this time with a name.
                         w->close();
                         // Then the dialog picks a file, which is split at once.
                         form->EditArquivo->Botao()->click();
                         itemTesteScreenshot(*form, "TFormItemDeProgramaArquivoMan");
                         form->ButtonOk->click();
                     },
                     form);
                 // The handler above must be in place before this click, because the click opens
                 // the message box and does not return while it is open.
                 form->ButtonOk->click();
             });
    TcxFileNameEdit::SetDialogo(dialogoAnterior);
    EXPECT_EQ(recusa, QStringLiteral("Favor informar nome do arquivo!"));
    EXPECT_TRUE(gravou);
    delete form;
    // The picked path was stored in two parts, with the separator kept on the folder. The test
    // never creates that file, and the save goes through all the same.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT CAMINHO FROM ITENS_PROGRAMA_ARQUIVO")).toString(),
              QStringLiteral("/srv/itens/"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT ARQUIVO FROM ITENS_PROGRAMA_ARQUIVO")).toString(),
              QStringLiteral("vinheta.wav"));
}
