// The layout editor: editing a layout through the tree and the property panel changes the live
// preview; storing, files and the restore of the compiled layout.

#include "FixedMeasurer.h"

#include "report/ReportLayoutEditor.h"
#include "report/ReportLayoutXml.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class TStore : public IReportLayoutStore
{
public:
    QByteArray LerLayout(const QString &nome) override { return blobs.value(nome); }
    void GravarLayout(const QString &nome, const QByteArray &blob) override { blobs.insert(nome, blob); }
    bool PodeGravarLayout() override { return permitido; }

    QHash<QString, QByteArray> blobs;
    bool permitido = true;
};

// A list of programs: a title band and one line per program.
class TProgramasReport : public TCustomDmReport
{
public:
    explicit TProgramasReport(IReportLayoutStore *store) : TCustomDmReport(store)
    {
        TReportLayout layout;
        layout.name = QStringLiteral("Programas");
        TReportPage &page = layout.pages.emplace_back();
        TReportBand titulo = TReportBand::make(btReportTitle, QStringLiteral("Titulo"), 10);
        titulo.objects << TReportObject::memo(QStringLiteral("MemoTitulo"), {0, 0, 100, 8}, QStringLiteral("Programas"));
        TReportBand dados = TReportBand::make(btMasterData, QStringLiteral("Dados"), 6);
        dados.dataSet = QStringLiteral("Programas");
        dados.objects << TReportObject::memo(QStringLiteral("MemoNome"), {0, 0, 80, 6}, QStringLiteral("[Programas.\"NOME\"]"));
        page.bands << titulo << dados;
        DefinirLayoutPadrao(layout);
        for (const char *nome : {"Manhã Total", "Rock na Rede", "Hora do Brasil"})
            m_programas.append({QString::fromUtf8(nome)});
        setDataSource(QStringLiteral("Programas"), &m_programas);
        setMeasurer(&m_medidor);
    }

    QString NomeParametroLayout() const override { return QStringLiteral("LayoutProgramas"); }

    TMemoryReportDataSource m_programas{{QStringLiteral("NOME")}};
    TFixedMeasurer m_medidor;
};

const TPreparedItem *itemDoPreview(const TReportLayoutEditor &editor, const QString &nome)
{
    const TPreparedReport &r = editor.Preview()->report();
    for (const TPreparedPage &p : r.pages)
        for (const TPreparedItem &i : p.items)
            if (i.name == nome)
                return &i;
    return nullptr;
}

struct LayoutEditor : ::testing::Test
{
    TStore store;
    TProgramasReport report{&store};
    QStringList mensagens;

    void prepararEditor(TReportLayoutEditor &editor)
    {
        editor.Informar = [this](const QString &m) { mensagens << m; };
        editor.Confirmar = [](const QString &) { return true; };
    }
};

} // namespace

TEST_F(LayoutEditor, EditingThroughThePanelChangesTheLivePreview)
{
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    editor.resize(1200, 800);
    editor.show();

    // The tree: the page, its bands and their objects.
    QTreeWidget *arvore = editor.Arvore();
    ASSERT_EQ(arvore->topLevelItemCount(), 1);
    QTreeWidgetItem *pagina = arvore->topLevelItem(0);
    ASSERT_EQ(pagina->childCount(), 2);
    EXPECT_EQ(pagina->child(1)->text(0), QStringLiteral("masterData: Dados"));
    EXPECT_EQ(pagina->child(1)->child(0)->text(0), QStringLiteral("Memo: MemoNome"));
    ASSERT_TRUE(itemDoPreview(editor, QStringLiteral("MemoTitulo")));
    EXPECT_EQ(itemDoPreview(editor, QStringLiteral("MemoTitulo"))->text, QStringLiteral("Programas"));

    // Choosing the title memo in the tree shows its properties; editing its text in the panel
    // shows in the preview once it is prepared again.
    arvore->setCurrentItem(pagina->child(0)->child(0));
    EXPECT_EQ(editor.Selecao(), (TReportLayoutEditor::TSelecao{0, 0, 0}));
    auto *texto = editor.PainelPropriedades()->findChild<QPlainTextEdit *>(QStringLiteral("prop_text"));
    ASSERT_TRUE(texto);
    texto->setPlainText(QStringLiteral("Grade de [Programas.\"NOME\"]"));
    auto *negrito = editor.PainelPropriedades()->findChild<QCheckBox *>(QStringLiteral("prop_font.bold"));
    ASSERT_TRUE(negrito);
    negrito->setChecked(true);
    auto *largura = editor.PainelPropriedades()->findChild<QDoubleSpinBox *>(QStringLiteral("prop_width"));
    ASSERT_TRUE(largura);
    largura->setValue(150);
    EXPECT_TRUE(editor.Modificado());
    editor.AtualizarPreview();
    const TPreparedItem *titulo = itemDoPreview(editor, QStringLiteral("MemoTitulo"));
    ASSERT_TRUE(titulo);
    EXPECT_EQ(titulo->text, QStringLiteral("Grade de Manhã Total"));
    EXPECT_TRUE(titulo->font.bold);
    EXPECT_DOUBLE_EQ(titulo->rect.width(), 150.0);
    // The report's own layout is untouched until the editor saves.
    EXPECT_EQ(report.Layout().object(QStringLiteral("MemoTitulo"))->text, QStringLiteral("Programas"));

    // A new memo on the data band prints once per program.
    editor.Selecionar(0, 1);
    editor.AdicionarObjeto(okMemo);
    EXPECT_EQ(editor.Selecao(), (TReportLayoutEditor::TSelecao{0, 1, 1}));
    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("x"), 90));
    editor.AtualizarPreview();
    int novos = 0;
    for (const TPreparedItem &i : editor.Preview()->report().pages[0].items)
        novos += i.name == QLatin1String("Memo");
    EXPECT_EQ(novos, 3);
    // The tree was built again with the new object under its band.
    EXPECT_EQ(arvore->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(arvore->topLevelItem(0)->child(1)->childCount(), 2);
    EXPECT_EQ(arvore->currentItem(), arvore->topLevelItem(0)->child(1)->child(1));

    // The panel of the new memo, laid out.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.PainelPropriedades()->findChild<QLineEdit *>(QStringLiteral("prop_name")));
    const QString pasta = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots");
    QDir().mkpath(pasta);
    EXPECT_TRUE(editor.grab().save(pasta + QStringLiteral("/TReportLayoutEditor.png")));
}

TEST_F(LayoutEditor, RefusedValuesAndBrokenExpressionsLeaveTheLastGoodPreview)
{
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    editor.Selecionar(0, 1, 0);
    const struct
    {
        const char *nome;
        QVariant valor;
    } recusados[] = {
        {"width", -1.0}, {"name", QStringLiteral("MemoTitulo")}, {"name", QStringLiteral("  ")},
        {"font.color", QStringLiteral("não é cor")}, {"alignment", QStringLiteral("Diagonal")}, {"inexistente", 1},
    };
    for (const auto &r : recusados)
        EXPECT_FALSE(editor.DefinirPropriedade(QString::fromLatin1(r.nome), r.valor)) << r.nome;
    EXPECT_EQ(editor.Propriedade(QStringLiteral("name")).toString(), QStringLiteral("MemoNome"));

    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("text"), QStringLiteral("[Programas.\"NAO_EXISTE\"]")));
    editor.AtualizarPreview();
    EXPECT_FALSE(editor.ErroPreview().isEmpty());
    EXPECT_EQ(editor.Preview()->pageCount(), 1);
    EXPECT_TRUE(itemDoPreview(editor, QStringLiteral("MemoNome")));
    // Saving a layout the data cannot fill is allowed, but one that is not valid is refused.
    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("text"), QStringLiteral("[Programas.\"NOME\"")));
    EXPECT_FALSE(editor.Salvar());
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(store.blobs.isEmpty());
}

TEST_F(LayoutEditor, RenamingABandCarriesItsLinksAndDeletingFollowsTheTree)
{
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    editor.Selecionar(0, 1);
    editor.AdicionarBanda(btFooter);
    EXPECT_EQ(editor.Layout().pages[0].bands[2].dataBand, QStringLiteral("Dados"));
    editor.Selecionar(0, 1);
    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("name"), QStringLiteral("Linhas")));
    EXPECT_EQ(editor.Layout().pages[0].bands[2].dataBand, QStringLiteral("Linhas"));
    editor.AtualizarPreview();
    EXPECT_TRUE(editor.ErroPreview().isEmpty()) << qPrintable(editor.ErroPreview());

    editor.Selecionar(0, 1, 0);
    editor.ExcluirSelecao();
    EXPECT_TRUE(editor.Layout().pages[0].bands[1].objects.isEmpty());
    editor.ExcluirSelecao(); // the band now
    EXPECT_EQ(editor.Layout().pages[0].bands.size(), 2);
    editor.Selecionar(0);
    editor.ExcluirSelecao(); // the last page stays
    EXPECT_EQ(editor.Layout().pages.size(), 1);
}

TEST_F(LayoutEditor, SaveStoresAndRestoreGoesBackToTheCompiledLayout)
{
    {
        TReportLayoutEditor editor(report);
        prepararEditor(editor);
        editor.Selecionar(0, 0, 0);
        ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("text"), QStringLiteral("Grade")));
        store.permitido = false;
        EXPECT_FALSE(editor.Salvar());
        EXPECT_EQ(mensagens.size(), 1);
        store.permitido = true;
        ASSERT_TRUE(editor.Salvar());
        EXPECT_FALSE(editor.Modificado());
    }
    ASSERT_TRUE(store.blobs.contains(QStringLiteral("LayoutProgramas")));
    TProgramasReport outro(&store);
    EXPECT_EQ(outro.Layout().object(QStringLiteral("MemoTitulo"))->text, QStringLiteral("Grade"));

    TReportLayoutEditor editor(outro);
    prepararEditor(editor);
    bool perguntou = false;
    editor.Confirmar = [&](const QString &p) {
        perguntou = p.contains(TCustomDmReport::MensagemRestaurar2);
        return false;
    };
    editor.RestaurarPadrao();
    EXPECT_TRUE(perguntou);
    EXPECT_FALSE(store.blobs.value(QStringLiteral("LayoutProgramas")).isEmpty());
    editor.Confirmar = [](const QString &) { return true; };
    editor.RestaurarPadrao();
    EXPECT_TRUE(store.blobs.value(QStringLiteral("LayoutProgramas")).isEmpty());
    EXPECT_EQ(editor.Layout().object(QStringLiteral("MemoTitulo"))->text, QStringLiteral("Programas"));
    EXPECT_EQ(itemDoPreview(editor, QStringLiteral("MemoTitulo"))->text, QStringLiteral("Programas"));
}

TEST_F(LayoutEditor, SaveAsLeavesTheStoredLayoutAndOpenStoresAtOnce)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("programas.xml"));
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    editor.Selecionar(0, 0, 0);
    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("text"), QStringLiteral("Do arquivo")));
    ASSERT_TRUE(editor.SalvarComo(arquivo));
    EXPECT_TRUE(store.blobs.isEmpty());

    TReportLayoutEditor outro(report);
    prepararEditor(outro);
    ASSERT_TRUE(outro.AbrirArquivo(arquivo));
    EXPECT_EQ(TReportLayoutXml::read(store.blobs.value(QStringLiteral("LayoutProgramas"))).object(QStringLiteral("MemoTitulo"))->text,
              QStringLiteral("Do arquivo"));
    EXPECT_EQ(itemDoPreview(outro, QStringLiteral("MemoTitulo"))->text, QStringLiteral("Do arquivo"));

    // A file that is no layout is refused with its message, and nothing is stored.
    store.blobs.clear();
    QFile lixo(dir.filePath(QStringLiteral("lixo.xml")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>");
    lixo.close();
    EXPECT_FALSE(outro.AbrirArquivo(lixo.fileName()));
    EXPECT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(store.blobs.isEmpty());
    EXPECT_EQ(outro.Layout().object(QStringLiteral("MemoTitulo"))->text, QStringLiteral("Do arquivo"));
}
