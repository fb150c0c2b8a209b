/*
 * Tests attachments from the compression helpers up to the frame the user works with.
 * TAnexosFixture joins an in-memory dataset, a TAnexosFrame whose questions are answered by
 * callbacks, and a fake storage client that only takes notes. TPalistoAnexosS3Client itself is
 * tested against a local HTTP server that first hands out an address and then stores or serves the
 * object there. The last test puts the real client, the frame and a deliberately slow server
 * together to follow a transfer and cancel it. In the fixture, criar() has to run before frame or
 * cliente is used, while settings may still change afterwards because the frame asks for them
 * through a callback.
 */
#include "../mail/FakeHttpServer.h"

#include "ui/AnexosFrame.h"
#include "ui/ProgressoDX.h"
#include "ui/forms/BaseForm.h"
#include "ui/PrevisualizarColagem.h"
#include "ui/ZipUtils.h"

#include "data/DataSet.h"
#include "core/Abort.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Accepts every format and filter libarchive knows, so the same helper reads the zip and the 7z
// results. The names are sorted to make comparisons independent of the order inside the archive; a
// file that cannot be opened gives an empty list.
QStringList entradasDoArquivo(const QString &path)
{
    QStringList nomes;
    archive *a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        archive_entry *e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK)
            nomes << QString::fromUtf8(archive_entry_pathname(e));
    }
    // Freeing also closes the archive, and it is needed even when opening failed.
    archive_read_free(a);
    nomes.sort();
    return nomes;
}

// Has to return void because ASSERT_TRUE leaves the function with a plain return. A failure here
// is reported but does not by itself stop the calling test.
void gravar(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ZipUtilsTest, GzipRoundTripAndRefusals)
{
    const QByteArray texto = QByteArray("Rádio Central ").repeated(1000);
    QByteArray gz, volta;
    TZipUtils::CompactarStream(texto, gz);
    ASSERT_GE(gz.size(), 2);
    // 1f 8b are the two bytes with which every GZIP stream begins.
    EXPECT_EQ(quint8(gz[0]), 0x1f);
    EXPECT_EQ(quint8(gz[1]), 0x8b);
    ASSERT_TRUE(TZipUtils::DescompactarStream(gz, volta));
    EXPECT_EQ(volta, texto);

    EXPECT_FALSE(TZipUtils::DescompactarStream("isto não é gzip", volta));
    // Nothing compressed comes back as nothing; no bytes at all, or a cut stream, are no GZIP.
    TZipUtils::CompactarStream(QByteArray(), gz);
    // Filled beforehand so that the empty result below shows the output was really cleared.
    volta = "lixo";
    ASSERT_TRUE(TZipUtils::DescompactarStream(gz, volta));
    EXPECT_TRUE(volta.isEmpty());
    EXPECT_FALSE(TZipUtils::DescompactarStream(QByteArray(), volta));
    TZipUtils::CompactarStream(texto, gz);
    EXPECT_FALSE(TZipUtils::DescompactarStream(gz.left(gz.size() / 2), volta));
    EXPECT_FALSE(TZipUtils::DescompactarStream(gz.left(3), volta));
    // A small stream that would grow past the cap is refused, not held in memory.
    TZipUtils::CompactarStream(QByteArray(4 * 1024 * 1024, 'x'), gz);
    // 4 MiB of one repeated letter compress to a few kilobytes, so the size of the input gives no
    // warning. The limit of 1 MiB has to be applied to the output as it grows.
    EXPECT_FALSE(TZipUtils::DescompactarStream(gz, volta, 1024 * 1024));
    EXPECT_TRUE(volta.isEmpty());
}

TEST(ZipUtilsTest, ZipOfAPatternTakesMatchingFilesOfSubfoldersWithoutTheirFolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    gravar(dir.filePath(QStringLiteral("a.log")), "um");
    gravar(dir.filePath(QStringLiteral("sub/b.log")), "dois");
    gravar(dir.filePath(QStringLiteral("c.txt")), "três");
    bool criado = false;
    // A pattern with no destination is refused, since there is no single source file to name the
    // archive after.
    EXPECT_THROW(TZipUtils::Zipar(dir.filePath(QStringLiteral("*.log")), {}, criado), EValidationError);
    const QString zip =
        TZipUtils::Zipar(dir.filePath(QStringLiteral("*.log")), dir.filePath(QStringLiteral("logs.zip")), criado);
    EXPECT_TRUE(criado);
    // b.log is listed without "sub/": entries carry only the file name, and c.txt is left out by
    // the pattern.
    EXPECT_EQ(entradasDoArquivo(zip), (QStringList{"a.log", "b.log"}));

    // With a single file and no destination the archive is placed beside it under the same base
    // name. The 1 as last argument selects the 7z format.
    const QString seteZip = TZipUtils::Zipar(dir.filePath(QStringLiteral("c.txt")), {}, criado, 1);
    EXPECT_EQ(seteZip, dir.filePath(QStringLiteral("c.7z")));
    EXPECT_EQ(entradasDoArquivo(seteZip), QStringList{"c.txt"});
}

// ---------------------------------------------------------------------------------------------

namespace {

// Stands in for the network storage and keeps a list of what was saved and deleted. Configurar and
// EnviarParaS3 do nothing.
class TClienteFake : public IPalistoAnexosS3Client
{
public:
    QStringList salvos, excluidos;
    QByteArray conteudo = "conteúdo baixado";
    QString EnviarParaS3(const QByteArray &, const QString &) override { return {}; }
    void Configurar(TTipoAnexo, const QString &, const QString &) override {}
    QString Salvar(const QString &caminho, const QString &) override
    {
        // Added before the size is read, so the names run obj-1, obj-2 and so on, and tests can
        // predict them.
        salvos << caminho;
        return QStringLiteral("obj-%1").arg(salvos.size());
    }
    void Baixar(const QString &, const QString &destino) override
    {
        QFile f(destino);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
    }
    void Excluir(const QString &objeto) override { excluidos << objeto; }
};

struct TAnexosFixture : ::testing::Test
{
    QTemporaryDir dir;
    TDataSet anexos;
    // By default content goes into the blob field and not into storage, with a limit of 3 MB.
    // Tests change entries here to switch modes.
    QVariantMap settings{{"UsarAnexoS3", false}, {"TamanhoMaximoAnexo", 3}, {"PalistoAPIKey", "chave"}};
    // Does not own the client. It is set by criar(), and the frame deletes the object.
    TClienteFake *cliente = nullptr;
    std::unique_ptr<TAnexosFrame> frame;

    void SetUp() override
    {
        anexos.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 100);
        anexos.AddField(QStringLiteral("EXTENSAO"), TFieldType::ftString, 10);
        anexos.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftBlob);
        anexos.AddField(QStringLiteral("OBJETO_ID"), TFieldType::ftString, 100);
        anexos.CreateDataSet();
    }

    // Builds the frame with its three callbacks replaced, so no dialog waits for a user and no
    // outside program is started. Tests that care about a question put their own callback in
    // afterwards.
    TAnexosFrame &criar()
    {
        auto c = std::make_unique<TClienteFake>();
        // Taken before the move, after which the frame is the owner and c is empty.
        cliente = c.get();
        frame = std::make_unique<TAnexosFrame>(
            nullptr, [this](const QString &k) { return settings.value(k); }, std::move(c));
        frame->setCampoDescricao(QStringLiteral("DESCRICAO"));
        frame->setCampoExtensao(QStringLiteral("EXTENSAO"));
        frame->setCampoBlob(QStringLiteral("ARQUIVO"));
        frame->setCampoObjetoID(QStringLiteral("OBJETO_ID"));
        frame->setDataSet(&anexos);
        // Accepts the suggested text unchanged, as a user pressing OK would.
        frame->PerguntarTexto = [](const QString &, const QString &, const QString &v) {
            return std::optional<QString>(v);
        };
        frame->Confirmar = [](const QString &) { return true; };
        frame->AbrirNoSistema = [](const QString &) {};
        return *frame;
    }

    // Creates a file of exactly the given size in the fixture's temporary folder, which removes it
    // along with itself when the test ends.
    QString arquivo(const QString &nome, qint64 tamanho = 10)
    {
        const QString path = dir.filePath(nome);
        gravar(path, QByteArray(tamanho, 'a'));
        return path;
    }

    // Returns the text of an EError, or an empty string when nothing is thrown. Other exceptions
    // pass through and fail the test.
    static QString mensagem(const std::function<void()> &fn)
    {
        try {
            fn();
        } catch (const EError &e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(TAnexosFixture, SizeLimitAcceptsExactlyTheLimit)
{
    TAnexosFrame &f = criar();
    // 3 * 1048576 = 3,145,728 bytes is the limit itself and is accepted; the second attempt has
    // one byte more and is refused.
    f.AnexarArquivo({QStringLiteral("limite"), arquivo(QStringLiteral("a.pdf"), 3 * 1048576)});
    EXPECT_EQ(anexos.RecordCount(), 1);
    // Extensions are stored in upper case with their dot, whatever the case of the file name.
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("EXTENSAO")).AsString(), QStringLiteral(".PDF"));
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("ARQUIVO")).Value().toBytes().size(), 3 * 1048576);
    EXPECT_EQ(mensagem([&] {
                  f.AnexarArquivo({QStringLiteral("grande"), arquivo(QStringLiteral("b.pdf"), 3 * 1048576 + 1)});
              }),
              QStringLiteral("Não é permitido anexar arquivos com mais de 3 MB"));
    EXPECT_EQ(anexos.RecordCount(), 1);
}

TEST_F(TAnexosFixture, ChoiceOfFilesRefusesFoldersExtensionlessAndMoreThanTen)
{
    // The folder's name looks like a file with an extension, so the refusal cannot rest on the
    // name alone.
    QDir(dir.path()).mkpath(QStringLiteral("pasta.d"));
    EXPECT_EQ(
        mensagem([&] {
            TAnexosFrame::FiltrarArquivos({dir.filePath(QStringLiteral("pasta.d")), arquivo(QStringLiteral("semext"))});
        }),
        QStringLiteral("Não é possível anexar diretórios ou arquivos sem extensão."));
    // Eleven files, one more than the limit of ten.
    QStringList onze;
    for (int i = 0; i < 11; ++i)
        onze << arquivo(QStringLiteral("f%1.txt").arg(i));
    EXPECT_EQ(mensagem([&] { TAnexosFrame::FiltrarArquivos(onze); }),
              QStringLiteral("Não é possível anexar mais de 10 arquivos ao mesmo tempo."));
}

TEST_F(TAnexosFixture, StorageWithoutKeyLeavesNoRecordAndStorageKeepsTheObjectName)
{
    settings["UsarAnexoS3"] = true;
    // A key made only of blanks counts as no key.
    settings["PalistoAPIKey"] = QString("  ");
    TAnexosFrame &f = criar();
    EXPECT_EQ(mensagem([&] {
                  f.AnexarArquivo({QStringLiteral("x"), arquivo(QStringLiteral("x.pdf"))});
              }),
              QStringLiteral("Anexo não está disponível nesta empresa, entre em contato com o suporte."));
    EXPECT_EQ(anexos.RecordCount(), 0);
    // The refusal must not leave the dataset in the middle of an insertion, or the user would be
    // stuck with a half-made record.
    EXPECT_EQ(anexos.State(), TDataSetState::dsBrowse);

    // The same frame picks up the new key, because it asks for the setting again at each
    // attachment.
    settings["PalistoAPIKey"] = QString("chave");
    f.AnexarArquivo({QStringLiteral("x"), arquivo(QStringLiteral("x.pdf"))});
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("OBJETO_ID")).AsString(), QStringLiteral("obj-1"));
    // With storage in use the record keeps only the object's name, and the content is not stored a
    // second time in the dataset.
    EXPECT_TRUE(anexos.FieldByName(QStringLiteral("ARQUIVO")).IsNull());
}

TEST_F(TAnexosFixture, CancellingAfterTheSecondFileKeepsTwoRecords)
{
    TAnexosFrame &f = criar();
    QObject::connect(&f, &TAnexosFrame::arquivoAnexado, [&](int i) {
        // The signal's index counts from 0, so 1 is the second file. Cancelling from inside the
        // signal stops the files that follow but keeps the one just attached.
        if (i == 1)
            f.CancelarAnexacao();
    });
    QStringList arquivos;
    for (int i = 0; i < 5; ++i)
        arquivos << arquivo(QStringLiteral("m%1.doc").arg(i));
    f.Anexar(arquivos);
    EXPECT_EQ(anexos.RecordCount(), 2);
}

TEST_F(TAnexosFixture, ExtensionsInAnyCaseGiveOneType)
{
    TAnexosFrame &f = criar();
    f.AnexarArquivo({QStringLiteral("a"), arquivo(QStringLiteral("a.pdf"))});
    f.AnexarArquivo({QStringLiteral("b"), arquivo(QStringLiteral("b.PDF"))});
    f.AnexarArquivo({QStringLiteral("c"), arquivo(QStringLiteral("c.txt"))});
    EXPECT_EQ(f.Tipos().Extensoes(), (QStringList{".PDF", ".TXT"}));
    EXPECT_EQ(f.Tipos().Descricoes().size(), 2);
}

// Deleting a row takes effect in the dataset at once, but its stored object may go only after the
// user's changes are saved. Otherwise a cancelled edit would leave records whose content no longer
// exists.
TEST_F(TAnexosFixture, StorageDeletionsWaitForTheSaveAndCoverEverySelectedRow)
{
    settings["UsarAnexoS3"] = true;
    TAnexosFrame &f = criar();
    for (int i = 0; i < 3; ++i)
        f.AnexarArquivo({QStringLiteral("d%1").arg(i), arquivo(QStringLiteral("d%1.pdf").arg(i))});
    f.Grid()->selectAll();
    f.Excluir();
    EXPECT_EQ(anexos.RecordCount(), 0);
    EXPECT_TRUE(cliente->excluidos.isEmpty());
    f.AposSalvar();
    // Sorted because the order of the deletions is not part of what is checked.
    cliente->excluidos.sort();
    EXPECT_EQ(cliente->excluidos, (QStringList{"obj-1", "obj-2", "obj-3"}));

    f.AnexarArquivo({QStringLiteral("e"), arquivo(QStringLiteral("e.pdf"))});
    f.Excluir();
    // Cancelling forgets the pending deletion, so the AposSalvar that follows has nothing to do
    // and the count stays at the earlier 3.
    f.AposCancelar();
    f.AposSalvar();
    EXPECT_EQ(cliente->excluidos.size(), 3);
}

TEST_F(TAnexosFixture, OpeningUsesAPrivateFolderASafeExtensionAndAsksForPrograms)
{
    TAnexosFrame &f = criar();
    f.AnexarArquivo({QStringLiteral("relatorio"), arquivo(QStringLiteral("r.pdf"))});
    QString aberto;
    f.AbrirNoSistema = [&](const QString &p) { aberto = p; };
    // Abrir works on the current record, which is the one just attached.
    const QString caminho = f.Abrir();
    EXPECT_EQ(aberto, caminho);
    EXPECT_TRUE(caminho.endsWith(QStringLiteral(".pdf")));
    // The opened copy must not be executable by anyone, nor readable by other users.
    EXPECT_EQ(QFile::permissions(caminho) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther),
              0);
    EXPECT_EQ(QFile::permissions(QFileInfo(caminho).path()) & (QFile::ReadOther | QFile::ReadGroup), 0);

    f.AnexarArquivo({QStringLiteral("instalador"), arquivo(QStringLiteral("setup.exe"))});
    bool perguntou = false;
    // The comma expression notes that the question was asked and then answers no.
    f.Confirmar = [&](const QString &) { return perguntou = true, false; };
    // Still holds the path of the PDF, so it is emptied to show that the refused program was not
    // passed on.
    aberto.clear();
    EXPECT_TRUE(f.Abrir().isEmpty());
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(aberto.isEmpty());

    // Text that is not a plain extension is replaced by .bin, so path parts in the field cannot
    // lead the temporary file into another folder.
    EXPECT_EQ(TAnexosFrame::ExtensaoSegura(QStringLiteral("../../x")), QStringLiteral(".bin"));
    EXPECT_EQ(TAnexosFrame::ExtensaoSegura(QStringLiteral(".PDF")), QStringLiteral(".pdf"));
}

// Colar returns false when it has no use for the data, which tells the caller to let the focused
// control handle the paste.
TEST_F(TAnexosFixture, PastedTextIsLeftToTheFocusedControl)
{
    TAnexosFrame &f = criar();
    QMimeData texto;
    texto.setText(QStringLiteral("um texto"));
    EXPECT_FALSE(f.Colar(&texto));
    EXPECT_EQ(anexos.RecordCount(), 0);
}

TEST_F(TAnexosFixture, TheEditFormsDropsAndPastesGoToTheFrame)
{
    TFormBase form;
    TAnexosFrame &f = criar();
    EXPECT_FALSE(form.OnPaste);
    // Setting the parent is what connects the frame to the form: OnPaste is empty before and
    // filled after. The form would now delete the frame as its child, so the fixture's pointer has
    // to be reset before the form leaves scope.
    f.setParent(&form);
    ASSERT_TRUE(form.OnPaste);
    EXPECT_TRUE(form.acceptDrops());

    // Allocated with new because the clipboard takes ownership of it.
    auto *copiado = new QMimeData;
    copiado->setUrls({QUrl::fromLocalFile(arquivo(QStringLiteral("colado.pdf")))});
    QApplication::clipboard()->setMimeData(copiado);
    EXPECT_TRUE(form.OnPaste());
    EXPECT_EQ(anexos.RecordCount(), 1);
    QApplication::clipboard()->setText(QStringLiteral("texto"));
    EXPECT_FALSE(form.OnPaste());

    QMimeData solto;
    solto.setUrls({QUrl::fromLocalFile(arquivo(QStringLiteral("solto.txt")))});
    QDragEnterEvent entrada(QPoint(1, 1), Qt::CopyAction, &solto, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the outcome can be read on the next line.
    QApplication::sendEvent(&form, &entrada);
    EXPECT_TRUE(entrada.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &solto, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_EQ(anexos.RecordCount(), 2);
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("EXTENSAO")).AsString(), QStringLiteral(".TXT"));

    // A frame that is gone leaves the form's events without effect.
    frame.reset();
    // The form's hook can still be called, so it has to notice by itself that the frame no longer
    // exists.
    EXPECT_FALSE(form.OnPaste());
}

TEST_F(TAnexosFixture, ADropOrAPasteBringsTheTabsHoldingTheFrameToTheFront)
{
    // The frame sits on the second page of a tab control that is itself on the second page of
    // the form's page control; the first pages are the current ones.
    TFormBase form;
    auto *externas = new QTabWidget(&form);
    externas->addTab(new QWidget, QStringLiteral("Dados"));
    auto *complemento = new QWidget;
    externas->addTab(complemento, QStringLiteral("Complemento"));
    auto *internas = new QTabWidget(complemento);
    internas->addTab(new QWidget, QStringLiteral("Observações"));
    auto *pagina = new QWidget;
    internas->addTab(pagina, QStringLiteral("Anexos"));
    TAnexosFrame *f = &criar();
    // The extra box means the frame is not a direct child of the page. Its ancestors have to be
    // followed upwards, through both tab controls, to find the pages to select.
    f->setParent(new QWidget(pagina)); // not the page itself: a box on it
    frame.release(); // the form owns it now
    // Puts both tab controls back on their first page, so each case below starts with the frame
    // hidden.
    auto voltar = [&] {
        externas->setCurrentIndex(0);
        internas->setCurrentIndex(0);
    };
    auto naFrente = [&] { return externas->currentIndex() == 1 && internas->currentIndex() == 1; };
    voltar();

    // Text pasted into another control leaves the tabs alone.
    QApplication::clipboard()->setText(QStringLiteral("texto"));
    EXPECT_FALSE(form.OnPaste());
    EXPECT_EQ(externas->currentIndex(), 0);
    EXPECT_EQ(internas->currentIndex(), 0);

    QMimeData solto;
    solto.setUrls({QUrl::fromLocalFile(arquivo(QStringLiteral("solto.txt")))});
    QDragEnterEvent entrada(QPoint(1, 1), Qt::CopyAction, &solto, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &entrada);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &solto, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_TRUE(naFrente());
    EXPECT_EQ(anexos.RecordCount(), 1);

    voltar();
    auto *copiado = new QMimeData;
    copiado->setUrls({QUrl::fromLocalFile(arquivo(QStringLiteral("colado.pdf")))});
    QApplication::clipboard()->setMimeData(copiado);
    EXPECT_TRUE(form.OnPaste());
    EXPECT_TRUE(naFrente());
    EXPECT_EQ(anexos.RecordCount(), 2);

    // A pasted image: the tab is in front before its preview opens.
    voltar();
    bool visivelNaPrevia = false;
    // Runs at the moment the preview would open and notes whether the tabs were already switched.
    // The empty optional it returns means the user cancelled.
    f->PrevisualizarColagem = [&](const QImage &) {
        visivelNaPrevia = naFrente();
        return std::optional<TAnexoInfo>();
    };
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    QMimeData dados;
    dados.setImageData(imagem);
    EXPECT_TRUE(f->Colar(&dados));
    EXPECT_TRUE(visivelNaPrevia);
}

TEST_F(TAnexosFixture, PastedImageIsPreviewedNamedAttachedAsJpegAndItsFileRemoved)
{
    TAnexosFrame &f = criar();
    QString temporario;
    f.PrevisualizarColagem = [&](const QImage &imagem) {
        // Uses the real preview dialog, with a function that operates it where the modal loop
        // would normally run. What the function returns is taken as the dialog's result.
        auto info = TFormPrevisualizarColagem::Executar(imagem, [&](TFormPrevisualizarColagem &d) {
            // A blank description is refused and the dialog stays.
            d.EditDescricao()->setText(QStringLiteral("  "));
            EXPECT_EQ(mensagem([&] { d.accept(); }), TFormPrevisualizarColagem::MensagemSemNome);
            d.EditDescricao()->setText(QStringLiteral("print da tela"));
            d.accept();
            return d.result();
        });
        // Keeps the path while it is known, to check after the attachment that the file was
        // removed.
        temporario = info ? info->CaminhoArquivo : QString();
        return info;
    };
    QImage imagem(40, 30, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QMimeData dados;
    dados.setImageData(imagem);
    ASSERT_TRUE(f.Colar(&dados));
    ASSERT_EQ(anexos.RecordCount(), 1);
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("print da tela"));
    EXPECT_EQ(anexos.FieldByName(QStringLiteral("EXTENSAO")).AsString(), QStringLiteral(".JPG"));
    const QByteArray jpeg = anexos.FieldByName(QStringLiteral("ARQUIVO")).Value().toBytes();
    ASSERT_GE(jpeg.size(), 2);
    // ff d8 is the marker that begins every JPEG file.
    EXPECT_EQ(quint8(jpeg[0]), 0xff);
    EXPECT_EQ(quint8(jpeg[1]), 0xd8);
    // Without this check the next one would prove nothing, because an empty path never exists.
    EXPECT_FALSE(temporario.isEmpty());
    EXPECT_FALSE(QFile::exists(temporario));

    // Cancelled: nothing attached, and the paste counts as handled.
    f.PrevisualizarColagem = [](const QImage &i) {
        return TFormPrevisualizarColagem::Executar(i,
                                                   [](TFormPrevisualizarColagem &) { return int(QDialog::Rejected); });
    };
    EXPECT_TRUE(f.Colar(&dados));
    EXPECT_EQ(anexos.RecordCount(), 1);
}

TEST(PrevisualizarColagemTest, WindowFollowsTheImageWithinItsBounds)
{
    const struct
    {
        // A small image gets the smallest window, 360 x 310, and a large one the biggest, 800 x
        // 600. In between the window is 60 wider and 150 higher than the image: 400 x 300 gives
        // 460 x 450.
        QSize imagem, janela;
    } casos[] = {
        {{10, 10}, {360, 310}},
        {{400, 300}, {460, 450}},
        {{2000, 1500}, {800, 600}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TFormPrevisualizarColagem::TamanhoJanela(c.imagem), c.janela) << c.imagem.width();
}

TEST(PrevisualizarColagemTest, OkWritesAPrivateJpegWithTheImgPrefix)
{
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    const auto info = TFormPrevisualizarColagem::Executar(imagem, [](TFormPrevisualizarColagem &d) {
        d.EditDescricao()->setText(QStringLiteral("logo"));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Descricao, QStringLiteral("logo"));
    const QFileInfo arquivo(info->CaminhoArquivo);
    EXPECT_TRUE(arquivo.fileName().startsWith(QStringLiteral("img")));
    EXPECT_TRUE(arquivo.fileName().endsWith(QStringLiteral(".jpg")));
    // Reading the file back shows that it is a complete image and not just a file with the right
    // name.
    EXPECT_EQ(QImage(info->CaminhoArquivo).size(), QSize(8, 8));
    EXPECT_EQ(arquivo.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // After OK the file belongs to whoever called the dialog, so the test has to remove it.
    QFile::remove(info->CaminhoArquivo);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Imitates the two steps of the storage service. A first request returns JSON with the object's
// name and a signed address; the content is then sent to, or fetched from, that address. The
// fields keep what arrived and decide what is answered.
struct TStorageFake
{
    FakeHttpServer http;
    // corpoGet starts with bytes that are not compressed, so a download fails while unpacking
    // unless a test puts other content here.
    std::string ultimaConsulta, autorizacao, corpoPut, corpoGet = "não é gzip";
    // Applies only to the request for an upload address.
    int status = 200;

    TStorageFake()
    {
        http.server.Get("/api/v1/attachment_services/upload",
                        [this](const httplib::Request &r, httplib::Response &res) {
                            // The server has already split and decoded the query here, so a name
                            // that was not escaped would arrive cut at its first "&".
                            ultimaConsulta = r.get_param_value("filename");
                            autorizacao = r.get_header_value("Authorization");
                            res.status = status;
                            res.set_content(R"({"file_name":"obj-9","url":")"
                                                + http.url("/s3/obj-9?X-Amz-Signature=segredo").toStdString() + "\"}",
                                            "application/json");
                        });
        http.server.Put("/s3/obj-9", [this](const httplib::Request &r, httplib::Response &) { corpoPut = r.body; });
        http.server.Get("/api/v1/attachment_services/download",
                        [this](const httplib::Request &, httplib::Response &res) {
                            res.set_content(R"({"file_name":"obj-9","url":")"
                                                + http.url("/s3/obj-9?X-Amz-Signature=segredo").toStdString() + "\"}",
                                            "application/json");
                        });
        http.server.Get("/s3/obj-9", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content(corpoGet, "application/octet-stream");
        });
        // Started last, once all routes are in place.
        http.start();
    }
};

} // namespace

TEST(PalistoAnexosS3ClientTest, UploadSendsCompressedBytesAndDownloadRoundTrips)
{
    TStorageFake fake;
    QTemporaryDir dir;
    gravar(dir.filePath(QStringLiteral("a.pdf")), "conteúdo do contrato");
    TPalistoAnexosS3Client client;
    // The address ends in a slash here, while the next test passes it without one; both forms have
    // to work.
    client.Configurar(taContratos, fake.http.url("/"), QStringLiteral("k123"));
    EXPECT_EQ(client.Salvar(dir.filePath(QStringLiteral("a.pdf")), {}), QStringLiteral("obj-9"));
    EXPECT_EQ(fake.autorizacao, "Bearer k123");
    QByteArray volta;
    // What reached the server is the compressed form, so it has to be unpacked before it can be
    // compared with the file.
    ASSERT_TRUE(TZipUtils::DescompactarStream(QByteArray::fromStdString(fake.corpoPut), volta));
    EXPECT_EQ(volta, QByteArray("conteúdo do contrato"));

    // Makes the server return exactly what was uploaded, which closes the round trip.
    fake.corpoGet = fake.corpoPut;
    client.Baixar(QStringLiteral("obj-9"), dir.filePath(QStringLiteral("b.pdf")));
    QFile b(dir.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("conteúdo do contrato"));
}

TEST(PalistoAnexosS3ClientTest, FailuresCarryTheirMessages)
{
    TStorageFake fake;
    QTemporaryDir dir;
    TPalistoAnexosS3Client client;
    const auto mensagem = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const EError &e) {
            return e.message();
        }
        return QString();
    };
    // Called before Configurar, so there is no address or key yet, and the error has to say so
    // without trying the network.
    EXPECT_EQ(mensagem([&] { client.Excluir(QStringLiteral("x")); }),
              QStringLiteral("Erro ao excluir anexo: Dados de conexão com API Palisto em branco"));

    client.Configurar(taCensura, fake.http.url(), QStringLiteral("k"));
    // An empty message means that the upload went through without an exception.
    EXPECT_EQ(mensagem([&] { client.EnviarParaS3("abc", QStringLiteral("a&b=c d.mp3")); }), QString());
    EXPECT_EQ(fake.ultimaConsulta, "a&b=c d.mp3"); // one parameter, whatever the name holds

    client.Configurar(taContratos, fake.http.url(), QStringLiteral("k"));
    const QString baixar =
        mensagem([&] { client.Baixar(QStringLiteral("obj-9"), dir.filePath(QStringLiteral("c.pdf"))); });
    EXPECT_EQ(baixar, QStringLiteral("Erro ao baixar anexo: Erro ao descompactar anexo."));
    // A failed download must not leave a file behind that could be taken for the attachment.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.pdf"))));

    fake.status = 500;
    // The server still sends a well-formed JSON answer with this status, so the status code itself
    // has to be checked.
    EXPECT_EQ(mensagem([&] { client.EnviarParaS3("abc", {}); }), QStringLiteral("Código de resposta inválido: 500"));

    // Everything from the "?" on is dropped, which takes the signature out of the address.
    EXPECT_EQ(TPalistoAnexosS3Client::UrlSemConsulta(QStringLiteral("https://s3.local/b/obj?X-Amz-Signature=abc")),
              QStringLiteral("https://s3.local/b/obj"));
}

TEST(AnexosTransferencia, ADownloadRunsOffTheWindowWithItsProgressAndStopsOnCancel)
{
    // Storage that sends 1 KiB every 20 ms of a 1 MiB object: 20 s if nobody stops it.
    FakeHttpServer http;
    std::atomic<bool> clienteSaiu{false};
    http.server.Get("/api/v1/attachment_services/download", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"file_name":"lento","url":")" + http.url("/s3/lento?X-Amz-Signature=s").toStdString()
                            + "\"}",
                        "application/json");
    });
    http.server.Get("/s3/lento", [&](const httplib::Request &, httplib::Response &res) {
        // Called repeatedly for the next part of the object. Writing fails once the client has
        // closed the connection, and returning false then ends the transfer early.
        res.set_content_provider(
            1024 * 1024, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::string bloco(1024, 'a');
                // Limits the last block to the bytes that remain, so no more than the announced
                // length is sent.
                if (!sink.write(bloco.data(), std::min<size_t>(bloco.size(), 1024 * 1024 - offset))) {
                    clienteSaiu = true;
                    return false;
                }
                return true;
            });
    });
    http.start();

    TDataSet anexos;
    anexos.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 100);
    anexos.AddField(QStringLiteral("EXTENSAO"), TFieldType::ftString, 10);
    anexos.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftBlob);
    anexos.AddField(QStringLiteral("OBJETO_ID"), TFieldType::ftString, 100);
    anexos.CreateDataSet();
    anexos.Append();
    anexos.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("gravação"));
    // The record has an object name and no blob content, so saving it has to fetch the content
    // from storage.
    anexos.FieldByName(QStringLiteral("OBJETO_ID")).SetAsString(QStringLiteral("lento"));
    anexos.Post();
    const QVariantMap settings{{"UsarAnexoS3", true}, {"TamanhoMaximoAnexo", 3}, {"PalistoAPIKey", "chave"}};
    auto cliente = std::make_unique<TPalistoAnexosS3Client>();
    cliente->Configurar(taCensura, http.url("/"), QStringLiteral("chave"));
    TAnexosFrame frame(
        nullptr, [&](const QString &k) { return settings.value(k); }, std::move(cliente));
    frame.setCampoDescricao(QStringLiteral("DESCRICAO"));
    frame.setCampoExtensao(QStringLiteral("EXTENSAO"));
    frame.setCampoBlob(QStringLiteral("ARQUIVO"));
    frame.setCampoObjetoID(QStringLiteral("OBJETO_ID"));
    frame.setDataSet(&anexos);

    // The window's loop keeps turning: a timer sees the progress grow and then cancels.
    int voltas = 0, maiorProgresso = 0;
    QString mensagem;
    QTimer observador;
    // Plays the user. It runs only if the event loop keeps turning while SalvarConteudo waits, so
    // it also proves that the window is not frozen.
    QObject::connect(&observador, &QTimer::timeout, [&] {
        ++voltas;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFormProgressoDX *>(w); p && p->isVisible()) {
                mensagem = p->Mensagem();
                maiorProgresso = qMax(maiorProgresso, p->Barra()->value());
                // Cancels only after some progress was seen; clicking earlier would leave nothing
                // to check about the bar.
                if (maiorProgresso > 0)
                    p->BotaoCancelar()->click();
            }
    });
    // Has to be started before SalvarConteudo, which does not return until the transfer has ended.
    observador.start(20);
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("gravacao.wav"));
    // Cancelling ends in EAbort and not in an error with a message.
    EXPECT_THROW(frame.SalvarConteudo(destino), EAbort);
    EXPECT_GT(voltas, 3);
    EXPECT_EQ(mensagem, QStringLiteral("Baixando anexo..."));
    EXPECT_GT(maiorProgresso, 0);
    // Less than 100 shows that the transfer was stopped on the way and did not simply finish.
    EXPECT_LT(maiorProgresso, 100);
    EXPECT_FALSE(QFileInfo::exists(destino));
    // The progress window has to be deleted, not just hidden, even though the call ended with an
    // exception.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormProgressoDX *>(w), nullptr);
}
