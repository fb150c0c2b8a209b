/*
 * Checks the file helpers, the object-tree walk, the owner lookup and the shell launcher by their
 * visible results. The file tests write real files to the temporary directory, and the walk test
 * builds a small dialog tree on the stack. For the launcher, a handler registered with
 * QDesktopServices receives the address in place of a browser. That registration is process-wide,
 * so the test has to undo it.
 */
#include "base/Exceptions.h"
#include "core/ComponentWalk.h"
#include "core/FileUtils.h"
#include "ui/OwnerForm.h"
#include "ui/ShellUtils.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

TEST(FileUtils, NetworkPathOfALocalPath)
{
    // The server name is trimmed and the drive letter becomes a share name without its colon.
    EXPECT_EQ(TFileUtils::SubstituirCaminhoLocalPorRede(QStringLiteral("C:\\Dados\\x.mdb"), QStringLiteral(" srv ")),
              QStringLiteral("\\\\srv\\C\\Dados\\x.mdb"));
    // A blank server name leaves the local path as it was.
    EXPECT_EQ(TFileUtils::SubstituirCaminhoLocalPorRede(QStringLiteral("C:\\Dados"), QStringLiteral("  ")),
              QStringLiteral("C:\\Dados"));
}

TEST(FileUtils, TemporaryTextFileAndDroppedFiles)
{
    const QString path = TFileUtils::SalvarArquivoTextoTemporario(QStringLiteral("<p>ação</p>"), QStringLiteral("html"),
                                                                  QStringLiteral("../email"));
    EXPECT_TRUE(path.endsWith(QLatin1String(".html")));
    // The slash of "../email" is dropped, leaving "..email", so the name cannot lead out of the
    // temporary directory.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("..email")));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("<p>ação</p>"));
    file.remove();

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")), QUrl(QStringLiteral("https://x.com/a")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    // The https entry is left out, and the drop order is kept rather than sorted.
    EXPECT_EQ(TFileUtils::ListarNomesArquivos(&drop), (QStringList{"/tmp/b.txt", "/tmp/a.txt"}));
    EXPECT_TRUE(TFileUtils::ListarNomesArquivos(nullptr).isEmpty());
}

TEST(FileUtils, ExpectedReadErrorsAreSwallowed)
{
    const QString path = TFileUtils::SalvarArquivoTextoTemporario(QStringLiteral("x"), QStringLiteral("txt"), "t");
    // The order of these calls matters: the open error leaves the file in place, the encoding
    // error then deletes it, and the validation error is passed on to the caller.
    TFileUtils::TratarErroLeituraArquivo([] { throw EFOpenError(QStringLiteral("open")); }, path);
    EXPECT_TRUE(QFile::exists(path));
    TFileUtils::TratarErroLeituraArquivo([] { throw EEncodingError(QStringLiteral("enc")); }, path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_THROW(TFileUtils::TratarErroLeituraArquivo([] { throw EValidationError(QStringLiteral("x")); }, path),
                 EValidationError);
}

TEST(ComponentWalk, EachObjectOnceDepthFirstAndFiltered)
{
    QDialog form;
    form.setObjectName(QStringLiteral("form"));
    auto *panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("panel"));
    auto *inner = new QLineEdit(panel);
    inner->setObjectName(QStringLiteral("inner"));
    auto *timer = new QTimer(&form);
    timer->setObjectName(QStringLiteral("timer"));
    auto *outer = new QLineEdit(&form);
    outer->setObjectName(QStringLiteral("outer"));

    QStringList names;
    for (QObject *o : RecursiveComponents(&form)) {
        // Widgets may create children of their own; those without a name are skipped here.
        if (!o->objectName().isEmpty())
            names << o->objectName();
    }
    EXPECT_EQ(names, (QStringList{"form", "panel", "inner", "timer", "outer"}));
    EXPECT_EQ(RecursiveComponents<QLineEdit>(&form), (QList<QLineEdit *>{inner, outer}));
    // The starting object itself takes part in the filtered walk, so the dialog is found once.
    EXPECT_EQ(RecursiveComponents<QDialog>(&form).size(), 1);

    // The lookup climbs past the panel to the dialog; the dialog itself has no owner above it.
    EXPECT_EQ(OwnerForm(inner), &form);
    EXPECT_EQ(OwnerForm(&form), nullptr);
    EXPECT_EQ(OwnerForm(nullptr), nullptr);
}

// QDesktopServices calls the handler by slot name, which needs Q_OBJECT and a slot taking a QUrl.
// As the class lives in a .cpp file, the .moc include at the end is required.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(ShellUtils, OpensAddressesAndReportsWhatNothingOpens)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TShellUtils::Executar(QStringLiteral("https://orbenta.com.br/ajuda?x=1"));
    // Unregistered before the ASSERT, which could leave the test early with the handler still
    // pointing at a destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://orbenta.com.br/ajuda?x=1"));

    try {
        TShellUtils::Executar(QStringLiteral("/nao/existe/programa"), QStringLiteral("-a \"b c\""));
        FAIL();
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível executar o arquivo /nao/existe/programa."));
    }
    EXPECT_THROW(TShellUtils::Executar(QString()), EValidationError);
}

} // namespace

#include "FilesShellTest.moc"
