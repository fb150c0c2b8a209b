// The layout designer: editing a layout with the mouse on the page, through the tree, the lists
// and the property panel changes the live preview; undo and redo; storing, files and the restore
// of the compiled layout; the preview's page set-up.

#include "FixedMeasurer.h"

#include "report/ReportDesignCanvas.h"
#include "report/ReportLayoutEditor.h"
#include "report/ReportLayoutXml.h"
#include "report/ReportPageSetupDialog.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QComboBox>
#include <QTabWidget>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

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
        titulo.objects << TReportObject::memo(QStringLiteral("MemoTitulo"), {0, 0, 100, 8},
                                              QStringLiteral("Programas"));
        TReportBand dados = TReportBand::make(btMasterData, QStringLiteral("Dados"), 6);
        dados.dataSet = QStringLiteral("Programas");
        dados.objects << TReportObject::memo(QStringLiteral("MemoNome"), {0, 0, 80, 6},
                                             QStringLiteral("[Programas.\"NOME\"]"));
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
        {"width", -1.0},
        {"name", QStringLiteral("MemoTitulo")},
        {"name", QStringLiteral("  ")},
        {"font.color", QStringLiteral("não é cor")},
        {"alignment", QStringLiteral("Diagonal")},
        {"inexistente", 1},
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
    EXPECT_EQ(TReportLayoutXml::read(store.blobs.value(QStringLiteral("LayoutProgramas")))
                  .object(QStringLiteral("MemoTitulo"))
                  ->text,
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

namespace {

using TRef = TReportDesignerModel::TObjetoRef;

// A mouse drag on the page from one point of the design view to another (both in mm).
void arrastar(TReportDesignCanvas *pagina, QPointF deMm, QPointF paraMm, Qt::KeyboardModifiers teclas = {})
{
    const QPoint de = pagina->paraTela(deMm).toPoint();
    const QPoint para = pagina->paraTela(paraMm).toPoint();
    QTest::mousePress(pagina, Qt::LeftButton, teclas, de);
    QTest::mouseMove(pagina, (de + para) / 2);
    QTest::mouseMove(pagina, para);
    QTest::mouseRelease(pagina, Qt::LeftButton, teclas, para);
}

QTreeWidgetItem *itemComTexto(QTreeWidget *lista, const QString &texto)
{
    const QList<QTreeWidgetItem *> achados = lista->findItems(texto, Qt::MatchExactly | Qt::MatchRecursive);
    return achados.isEmpty() ? nullptr : achados.first();
}

} // namespace

TEST_F(LayoutEditor, TheMouseMovesAndResizesObjectsAndEveryEditUndoes)
{
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    editor.resize(1200, 800);
    editor.show();
    TReportDesignerModel &model = *editor.Modelo();
    TReportDesignCanvas *pagina = editor.Pagina();
    const TRef nome{1, 0}; // MemoNome, {0, 0, 80, 6} in the band "Dados"
    const auto rect = [&](TRef r) { return model.Layout().pages[0].bands[r.band].objects[r.object].rect; };

    // A drag from the middle of the memo moves it 20 mm right and 2 mm down, on the 1 mm grid.
    const QPointF meio = model.RetanguloObjeto(0, nome).center();
    arrastar(pagina, meio, meio + QPointF(20.2, 1.8));
    EXPECT_EQ(model.ObjetosSelecionados(), QList<TRef>{nome});
    EXPECT_EQ(editor.Selecao(), (TReportLayoutEditor::TSelecao{0, 1, 0}));
    EXPECT_EQ(rect(nome), QRectF(20, 2, 80, 6));
    EXPECT_TRUE(editor.Modificado());
    // The inspector shows where it went.
    QCoreApplication::processEvents();
    auto *x = editor.PainelPropriedades()->findChild<QDoubleSpinBox *>(QStringLiteral("prop_x"));
    ASSERT_TRUE(x);
    EXPECT_DOUBLE_EQ(x->value(), 20.0);

    QUndoStack *pilha = model.PilhaDesfazer();
    EXPECT_EQ(pilha->count(), 1);
    pilha->undo();
    EXPECT_EQ(rect(nome), QRectF(0, 0, 80, 6));
    EXPECT_FALSE(editor.Modificado());
    pilha->redo();
    EXPECT_EQ(rect(nome), QRectF(20, 2, 80, 6));

    // The lower right handle makes it 10 mm wider and 2 mm taller; one more step.
    const QPointF canto = model.RetanguloObjeto(0, nome).bottomRight();
    arrastar(pagina, canto, canto + QPointF(10, 2));
    EXPECT_EQ(rect(nome), QRectF(20, 2, 90, 8));
    // A handle dragged past the opposite side leaves the smallest box, never a negative one.
    const QPointF esquerda = model.RetanguloObjeto(0, nome).topLeft() + QPointF(0, 4);
    arrastar(pagina, esquerda, esquerda + QPointF(200, 0));
    EXPECT_EQ(rect(nome), QRectF(109, 2, 1, 8));
    pilha->undo();
    pilha->undo();
    EXPECT_EQ(rect(nome), QRectF(20, 2, 80, 6));
    EXPECT_EQ(pilha->count(), 3);

    // The band's lower edge sets its height.
    const QRectF corpo = model.RetanguloBanda(0, 1);
    arrastar(pagina, QPointF(corpo.right() - 5, corpo.bottom()), QPointF(corpo.right() - 5, corpo.bottom() + 4));
    EXPECT_DOUBLE_EQ(model.Layout().pages[0].bands[1].height, 10.0);

    // A rubber band over the title memo selects it, shift-click adds the other; the arrow key
    // moves both, and the whole move undoes as one step.
    const QRectF titulo = model.RetanguloObjeto(0, {0, 0});
    arrastar(pagina, titulo.topRight() + QPointF(20, 1), titulo.center());
    EXPECT_EQ(model.ObjetosSelecionados(), (QList<TRef>{TRef{0, 0}}));
    QTest::mouseClick(pagina, Qt::LeftButton, Qt::ShiftModifier,
                      pagina->paraTela(model.RetanguloObjeto(0, nome).center()).toPoint());
    EXPECT_EQ(model.ObjetosSelecionados(), (QList<TRef>{TRef{0, 0}, nome}));
    QTest::keyClick(pagina, Qt::Key_Right);
    EXPECT_EQ(rect({0, 0}), QRectF(1, 0, 100, 8));
    EXPECT_EQ(rect(nome), QRectF(21, 2, 80, 6));
    pilha->undo();
    EXPECT_EQ(rect({0, 0}), QRectF(0, 0, 100, 8));
    EXPECT_EQ(rect(nome), QRectF(20, 2, 80, 6));
    // Nothing moves past the band's edge, and the objects keep their distances; Delete removes
    // the selection.
    model.MoverSelecao({-50, 3});
    EXPECT_EQ(rect({0, 0}), QRectF(0, 3, 100, 8));
    EXPECT_EQ(rect(nome), QRectF(20, 5, 80, 6));
    pilha->undo();
    QTest::keyClick(pagina, Qt::Key_Delete);
    EXPECT_TRUE(model.Layout().pages[0].bands[0].objects.isEmpty());
    pilha->undo();
    EXPECT_EQ(model.Layout().pages[0].bands[0].objects.size(), 1);

    // Delete while the button is held changes nothing under the drag.
    const QPoint sobre = pagina->paraTela(model.RetanguloObjeto(0, nome).center()).toPoint();
    QTest::mousePress(pagina, Qt::LeftButton, {}, sobre);
    QTest::keyClick(pagina, Qt::Key_Delete);
    model.ExcluirSelecao();
    QTest::mouseMove(pagina, sobre + QPoint(0, 1));
    QTest::mouseRelease(pagina, Qt::LeftButton, {}, sobre);
    EXPECT_EQ(model.Layout().pages[0].bands[1].objects.size(), 1);

    editor.AtualizarPreview();
    EXPECT_TRUE(editor.ErroPreview().isEmpty()) << qPrintable(editor.ErroPreview());
    ASSERT_TRUE(itemDoPreview(editor, QStringLiteral("MemoNome")));
    EXPECT_DOUBLE_EQ(itemDoPreview(editor, QStringLiteral("MemoNome"))->rect.x(), 30.0); // past the page's margin

    // Saved, the layout reads back from the store as the designer holds it.
    ASSERT_TRUE(editor.Salvar());
    EXPECT_FALSE(editor.Modificado());
    EXPECT_EQ(TReportLayoutXml::read(store.blobs.value(QStringLiteral("LayoutProgramas"))), editor.Layout());

    const QString pasta = QStringLiteral(ORBENTA_BUILD_DIR "/screenshots");
    QDir().mkpath(pasta);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.PainelPropriedades()->findChild<QPlainTextEdit *>(QStringLiteral("prop_text")));
    EXPECT_TRUE(editor.grab().save(pasta + QStringLiteral("/TReportDesigner.png")));
}

TEST_F(LayoutEditor, FieldsAndFunctionsFromTheListsBecomeMemosAndPagesAreAdded)
{
    TReportLayoutEditor editor(report);
    prepararEditor(editor);
    TReportDesignerModel &model = *editor.Modelo();

    // The data set's field goes into its own data band, below what is there.
    QTreeWidgetItem *campo = itemComTexto(editor.ListaDados(), QStringLiteral("NOME"));
    ASSERT_TRUE(campo);
    EXPECT_EQ(campo->data(0, Qt::UserRole).toString(), QStringLiteral("[Programas.\"NOME\"]"));
    emit editor.ListaDados()->itemDoubleClicked(campo, 0);
    const TReportBand &dados = model.Layout().pages[0].bands[1];
    ASSERT_EQ(dados.objects.size(), 2);
    EXPECT_EQ(dados.objects[1].text, QStringLiteral("[Programas.\"NOME\"]"));
    EXPECT_EQ(dados.objects[1].rect, QRectF(0, 6, 40, 5));
    EXPECT_DOUBLE_EQ(dados.height, 11.0);
    EXPECT_EQ(editor.Selecao(), (TReportLayoutEditor::TSelecao{0, 1, 1}));

    // The functions carry their descriptions; the inserted call prints as it stands.
    QTreeWidgetItem *funcao = itemComTexto(editor.ListaFuncoes(), QStringLiteral("PreencherComZeros"));
    ASSERT_TRUE(funcao);
    editor.ListaFuncoes()->setCurrentItem(funcao);
    EXPECT_TRUE(editor.findChild<QLabel *>(QStringLiteral("DescricaoFuncao"))
                    ->text()
                    .contains(QStringLiteral("Preeche o texto com zeros a esquerda.")));
    ASSERT_TRUE(itemComTexto(editor.ListaFuncoes(), QStringLiteral("ValorPorExtenso")));
    EXPECT_EQ(itemComTexto(editor.ListaFuncoes(), QStringLiteral("ValorPorExtenso"))->toolTip(0),
              QStringLiteral("Retorna a descrição por extenso do valor <Valor>."));
    editor.resize(1200, 800);
    editor.findChild<QTabWidget *>(QStringLiteral("AbasListas"))->setCurrentIndex(2);
    EXPECT_TRUE(editor.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TReportDesignerFuncoes.png")));
    editor.Selecionar(0, 0);
    emit editor.ListaFuncoes()->itemDoubleClicked(funcao, 0);
    EXPECT_EQ(model.Layout().pages[0].bands[0].objects.last().text, QStringLiteral("[(PreencherComZeros('', 0))]"));
    editor.AtualizarPreview();
    EXPECT_TRUE(editor.ErroPreview().isEmpty()) << qPrintable(editor.ErroPreview());

    // A text dropped on the page lands where it was dropped.
    ASSERT_TRUE(
        model.InserirMemo(QStringLiteral("[<Page>]"), 0, model.RetanguloBanda(0, 1).topLeft() + QPointF(120.4, 1)));
    EXPECT_EQ(model.Layout().pages[0].bands[1].objects.last().rect, QRectF(120, 1, 40, 5));
    EXPECT_FALSE(model.InserirMemo(QStringLiteral("fora"), 0, {5, 280}));

    // A new page takes the paper of the current one and is shown; undo takes it away again.
    editor.Selecionar(0);
    ASSERT_TRUE(editor.DefinirPropriedade(QStringLiteral("orientation"), QStringLiteral("Paisagem")));
    model.AdicionarPagina();
    ASSERT_EQ(model.Layout().pages.size(), 2);
    EXPECT_EQ(model.Layout().pages[1].name, QStringLiteral("Page2"));
    EXPECT_EQ(model.Layout().pages[1].orientation, roLandscape);
    EXPECT_EQ(model.PaginaAtual(), 1);
    EXPECT_EQ(editor.Arvore()->topLevelItemCount(), 2);
    model.PilhaDesfazer()->undo();
    EXPECT_EQ(model.Layout().pages.size(), 1);
    EXPECT_EQ(model.PaginaAtual(), 0);
}

TEST_F(LayoutEditor, TypingIntoAFieldIsOneUndoStepAndRefusedValuesLeaveNone)
{
    TReportDesignerModel model(report.Layout());
    model.Selecionar(0, 0, 0);
    for (const char *t : {"G", "Gr", "Gra", "Grade"})
        ASSERT_TRUE(model.DefinirPropriedade(QStringLiteral("text"), QString::fromLatin1(t)));
    EXPECT_FALSE(model.DefinirPropriedade(QStringLiteral("height"), -3.0));
    EXPECT_EQ(model.PilhaDesfazer()->count(), 1);
    ASSERT_TRUE(model.DefinirPropriedade(QStringLiteral("font.bold"), true));
    EXPECT_EQ(model.PilhaDesfazer()->count(), 2);
    model.PilhaDesfazer()->undo();
    model.PilhaDesfazer()->undo();
    EXPECT_EQ(model.Layout(), report.Layout());
    // Undo brings back the selection of the step, so the inspector shows what changed.
    model.Selecionar(0, 1);
    model.PilhaDesfazer()->redo();
    EXPECT_EQ(model.Selecao(), (TReportDesignerModel::TSelecao{0, 0, 0}));
    EXPECT_EQ(model.Propriedade(QStringLiteral("text")).toString(), QStringLiteral("Grade"));
}

TEST_F(LayoutEditor, ThePreviewsPageSetUpLaysTheReportOutAgain)
{
    TReportPreview preview;
    preview.setReport(report.Preparar(), &report);
    ASSERT_TRUE(preview.canSetUpPage());
    QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 15, 20, 15),
                   QPageLayout::Millimeter);
    QString erro;
    ASSERT_TRUE(preview.applyPageLayout(a5, &erro)) << qPrintable(erro);
    const TPreparedPage &pagina = preview.report().pages[0];
    EXPECT_DOUBLE_EQ(pagina.width, 210.0);
    EXPECT_NEAR(pagina.height, 148.0, 0.01);
    const auto titulo = std::find_if(pagina.items.cbegin(), pagina.items.cend(),
                                     [](const TPreparedItem &i) { return i.name == QLatin1String("MemoTitulo"); });
    ASSERT_NE(titulo, pagina.items.cend());
    EXPECT_DOUBLE_EQ(titulo->rect.topLeft().x(), 20.0);
    EXPECT_DOUBLE_EQ(titulo->rect.topLeft().y(), 15.0);
    // The report's own layout changed for this printing only; the stored one did not.
    EXPECT_EQ(report.Layout().pages[0].orientation, roLandscape);
    EXPECT_TRUE(store.blobs.isEmpty());

    // A page model without its report cannot be set up.
    TReportPreview solta;
    solta.setReport(report.Preparar());
    EXPECT_FALSE(solta.canSetUpPage());
    EXPECT_FALSE(solta.applyPageLayout(a5));

    // The dialog: a standard paper fills the sizes, a custom one keeps them; margins that leave
    // nothing to print on are refused.
    TReportPageSetupDialog dialogo(report.Layout().pages[0].pageLayout());
    auto *papel = dialogo.findChild<QComboBox *>(QStringLiteral("Papel"));
    ASSERT_TRUE(papel);
    EXPECT_EQ(papel->currentText(), QStringLiteral("A5"));
    papel->setCurrentIndex(papel->findText(QStringLiteral("Personalizado")));
    dialogo.findChild<QDoubleSpinBox *>(QStringLiteral("Largura"))->setValue(208.28);
    dialogo.findChild<QDoubleSpinBox *>(QStringLiteral("Altura"))->setValue(323.8);
    dialogo.findChild<QComboBox *>(QStringLiteral("Orientacao"))->setCurrentIndex(0);
    TReportPage lida;
    lida.setPageLayout(dialogo.pageLayout());
    EXPECT_NEAR(lida.width, 208.3, 0.01);
    EXPECT_NEAR(lida.height, 323.8, 0.01);
    EXPECT_EQ(lida.orientation, roPortrait);
    EXPECT_DOUBLE_EQ(lida.leftMargin, 20.0);
    dialogo.findChild<QDoubleSpinBox *>(QStringLiteral("MargemEsquerda"))->setValue(150);
    dialogo.findChild<QDoubleSpinBox *>(QStringLiteral("MargemDireita"))->setValue(50);
    dialogo.accept();
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    EXPECT_TRUE(dialogo.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TReportPageSetupDialog.png")));
    EXPECT_EQ(dialogo.Erro(), QStringLiteral("As margens não deixam espaço para imprimir."));
}
