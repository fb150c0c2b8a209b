// The recording boxes against the in-process server: the file name's composition and limits, a
// material's road through the inbox, the outbox and the rejected box, the messages that tell
// the other boxes of one program (the outbox refreshed only through MsgMaterialGravado), and
// the confirmation form's prefix for a material that already has its file name.

#include "../comercial/ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "gravacao/GravacaoArea.h"
#include "musical/MusicalArea.h"

#include "gravacao/CaixaGravacao.h"
#include "gravacao/GravacaoNome.h"
#include "gravacao/PrincGravacao.h"

#include "comercial/ComercialModulos.h"
#include "comercial/MaterialData.h"
#include "comercial/ServicoComercial.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/CamposDataSet.h"
#include "remote/LibROProxies.h"
#include "report/RichEditFrame.h"
#include "ui/grid/GridView.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Runs f and returns the text of the EError it raised, or an empty string when it raised none, so
// that comparing with QString() means "accepted". An exception of another type passes through and
// fails the test.
QString mensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

} // namespace

TEST(GravacaoNomeTest, TheNameIsThePrefixTheNumberAndTheExtension)
{
    struct Caso
    {
        const char *prefixo, *sufixo, *extensao, *nome;
    };
    // The rows fix the rules of the composition: the dot of the extension may be given or left
    // out, an extension passed in replaces the one the suffix already has ("SPOT1.wav" with "mp3"
    // gives "SPOT1.mp3"), an empty one adds nothing, and blanks inside or at the end of the prefix
    // are kept as they are.
    const Caso casos[] = {{"CLI", "1234", "mp3", "CLI1234.mp3"},
                          {"CLI", "1234", "", "CLI1234"},
                          {"", "SPOT1.wav", "mp3", "SPOT1.mp3"},
                          {"CLI", "1234", ".wav", "CLI1234.wav"},
                          {"Padaria Sol ", "77", "", "Padaria Sol 77"}};
    for (const Caso &c : casos)
        EXPECT_EQ(ComporNomeArquivo(QString::fromLatin1(c.prefixo), QString::fromLatin1(c.sufixo),
                                    QString::fromLatin1(c.extensao)),
                  QString::fromLatin1(c.nome))
            << c.prefixo << "+" << c.sufixo;
    // Only a blank at either end of the prefix is refused, a tab included. The one inside "Padaria
    // Sol" is accepted, as the last of the four checks shows.
    const QString espaco = QStringLiteral("Não é permitido espaço no prefixo!");
    EXPECT_EQ(mensagem([] { ValidarNomeArquivo(QStringLiteral(" CLI"), QStringLiteral(" CLI1"), 50); }), espaco);
    EXPECT_EQ(mensagem([] { ValidarNomeArquivo(QStringLiteral("CLI "), QStringLiteral("CLI 1"), 50); }), espaco);
    EXPECT_EQ(mensagem([] { ValidarNomeArquivo(QStringLiteral("CLI\t"), QStringLiteral("CLI\t1"), 50); }), espaco);
    EXPECT_EQ(mensagem([] { ValidarNomeArquivo(QStringLiteral("Padaria Sol"), QStringLiteral("Padaria Sol1"), 50); }),
              QString());
    // 45 characters of prefix and a 6-digit number: 51, one over the field.
    const QString prefixo(45, u'P');
    EXPECT_EQ(mensagem([&] { ValidarNomeArquivo(prefixo, prefixo + QStringLiteral("123456"), 50); }),
              QStringLiteral("Prefixo muito grande. O nome completo do arquivo não pode ter mais que 50 caracteres."));
    // 45 + 5 characters make exactly 50, so the limit itself is still allowed.
    EXPECT_EQ(mensagem([&] { ValidarNomeArquivo(prefixo, prefixo + QStringLiteral("12345"), 50); }), QString());
}

// Each test gets a fresh server with three materials of one customer, equal but for their codes
// and none of them recorded. The boxes' dialogs are replaced by functions that answer at once, so
// Gravar, Rejeitar and CancelarGravacao run to their end without a window waiting for the user.
// Much of what is set here is global to the program, which is why TearDown has to undo it.
class GravacaoTest : public ::testing::Test
{
protected:
    // The areas are registered once for the whole suite, before the first server exists.
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerMusicalArea();
        registerGravacaoArea();
    }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM)"
                           " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
            {QDateTime::currentDateTime()});
        // 900 is in units of 30 per second, the rate set further down: 900 / 30 = 30 seconds, the
        // "Spot 30" of the description.
        servidor->Executar(
            QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
        servidor->Executar(QStringLiteral("INSERT INTO LOCUTORES (CODIGO, LOCUTOR) VALUES ('{ANA}', 'Ana')"));
        for (const char *m : {"{M1}", "{M2}", "{M3}"}) {
            servidor->Executar(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO,"
                                              " DATA_INICIO) VALUES (?, '{CLI}', 'Pão quente', '{F30}', 900, ?)"),
                               {QString::fromLatin1(m), QDateTime::currentDateTime()});
            // Each material is also linked to the server's company and marked as available there.
            servidor->Executar(QStringLiteral("INSERT INTO MATERIAL_EMPRESA (MATERIAL_ID, EMPRESA_ID, DISPONIVEL)"
                                              " VALUES (?, ?, '1')"),
                               {QString::fromLatin1(m), servidor->Empresa});
        }
        servidor->Entrar();
        // Set before any box is created, so that the data modules the boxes make find this test's
        // server.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        ComercialRegistrarParametros(*servidor);
        // A static initialised by a lambda runs once per process, so these registrations happen in
        // the first test only, while RegistrarModulosGravacao below is called for each one.
        static const bool registrados = [] {
            RegistrarCadastrosComercial();
            return true;
        }();
        Q_UNUSED(registrados);
        RegistrarModulosGravacao();
        TServidorDeTeste *s = servidor.get();
        // New numbers are asked of this test's server through its remote service. The lambda keeps
        // a plain pointer to the server, so TearDown must remove it before the server is
        // destroyed.
        DefinirFonteGerador([s](const QString &nome) {
            return CoDataSnapService::Create(s->Mensagem(), s->Canal())->GetGeneratorValue(nome);
        });
        TTimeFormat::DefinirUnidadesPorSegundo(30);
        // Dialogos() returns a reference to state shared by all boxes. The copy is taken before
        // the first change so that TearDown can put the original functions back.
        antes = TFormCaixaGravacao::Dialogos();
        TFormCaixaGravacao::TDialogos &d = TFormCaixaGravacao::Dialogos();
        // What "Gravação de Material" stores when saved.
        d.ConfirmarGravacao = [this](TFormCaixaGravacao &caixa) {
            TQueryDataSet &t = *caixa.DmMaterial()->cdsTextos;
            t.Edit();
            // The file name ends in the digit of the material's code: '{M1}' gives "PAO1".
            CampoDe(t, "ARQUIVO").SetAsString(QStringLiteral("PAO") + CampoDe(t, "CODIGO").AsString().mid(2, 1));
            CampoDe(t, "LOCUTOR").SetAsString(QStringLiteral("{ANA}"));
            CampoDe(t, "GRAVADO").SetAsString(QStringLiteral("1"));
            // Recording clears the rejection and its reason. The test that records from the
            // rejected box relies on this to see REJEITADO back at 0.
            CampoDe(t, "REJEITADO").SetAsString(QStringLiteral("0"));
            CampoDe(t, "MOTIVO").Clear();
            t.Post();
            // Post changes only the local dataset; it is ApplyUpdates that sends the change to the
            // server, where the other boxes and the queries of the tests can see it.
            caixa.DmMaterial()->ApplyUpdates(0);
            return true;
        };
        // The reason is read from motivo at the moment of the call, so a test can change the
        // answer between two rejections.
        d.Entrada = [this](const QString &, const QString &, QString &valor) {
            valor = motivo;
            return true;
        };
        d.Confirmar = [](const QString &) { return true; };
        // Instead of opening the rotation, the code of the material is noted, so that a test can
        // tell for which ones it was called.
        d.Rodizio = [this](const QString &material, QWidget *) { rodizios << material.trimmed(); };
    }
    void TearDown() override
    {
        // The replaced functions capture the fixture, which dies after this method; left in place,
        // they would point to a destroyed object in the next test.
        TFormCaixaGravacao::Dialogos() = antes;
        // Objects waiting on deleteLater are destroyed now, while the server they may still use
        // exists. It is released only with the fixture, after this method.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinirFonteGerador({});
        // Lookups, parameters and company data are kept for the whole program. Without these calls
        // the next test, which has a new server, could meet instances left from this one.
        GetLookup().LiberarInstancias();
        ComercialLiberarParametros();
        LiberarDmEmpresa();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // Returns the codes in the box, sorted, so the order of the rows on screen doesn't matter. It
    // walks the dataset to its end and so moves the box's current material: call posicionar again
    // before an action that depends on it.
    static QStringList materiais(TFormCaixaGravacao &caixa)
    {
        QStringList l;
        TDataSet &t = *caixa.DmMaterial()->cdsTextos;
        for (t.First(); !t.Eof(); t.Next())
            l << CampoDe(t, "CODIGO").AsString().trimmed();
        l.sort();
        return l;
    }
    // Makes the material current, as the box's actions work on the current row. The ASSERT leaves
    // only this helper: the test is marked as failed but goes on.
    static void posicionar(TFormCaixaGravacao &caixa, const char *codigo)
    {
        ASSERT_TRUE(
            caixa.DmMaterial()->cdsTextos->Locate(QStringLiteral("CODIGO"), {TVariant(QString::fromLatin1(codigo))}));
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    TFormCaixaGravacao::TDialogos antes;
    // The default answer to the question for a reason; a test may replace it.
    QString motivo = QStringLiteral("Locução fora do tom");
    QStringList rodizios;
};

TEST_F(GravacaoTest, AMaterialGoesThroughTheBoxesAndTheBoxesHearOfIt)
{
    // The three boxes live at the same time, each in its own role, so that what one does can be
    // seen arriving in the others.
    TFormCaixaGravacao entrada, saida, rejeitados;
    entrada.Entrada();
    saida.Saida();
    rejeitados.Rejeitados();
    EXPECT_EQ(materiais(entrada),
              (QStringList{QStringLiteral("{M1}"), QStringLiteral("{M2}"), QStringLiteral("{M3}")}));
    EXPECT_TRUE(materiais(saida).isEmpty());
    EXPECT_EQ(entrada.PageControl->tabText(0), QStringLiteral("Materiais (3)"));
    // The outbox shows the file and when; cancelling is the outbox's alone.
    EXPECT_TRUE(saida.ActionCancelarGravacao->isVisible());
    EXPECT_FALSE(saida.ActionRejeitar->isVisible());
    EXPECT_FALSE(entrada.ActionCancelarGravacao->isVisible());
    EXPECT_FALSE(rejeitados.PageControl->isTabVisible(rejeitados.PageControl->indexOf(rejeitados.TabMusicas)));

    // Recorded from the inbox: it leaves the inbox, the outbox hears of it.
    posicionar(entrada, "{M1}");
    // The counter is compared before and after, which shows exactly one reload: neither a missed
    // message nor a repeated one.
    const int saidaAntes = saida.RecargasMateriais;
    entrada.Gravar();
    EXPECT_EQ(materiais(entrada), (QStringList{QStringLiteral("{M2}"), QStringLiteral("{M3}")}));
    EXPECT_EQ(materiais(saida), QStringList{QStringLiteral("{M1}")});
    EXPECT_EQ(saida.RecargasMateriais, saidaAntes + 1);
    // The replaced dialog doesn't fill DATAHORA, so a value here shows that the recording itself
    // stamped the date and time.
    EXPECT_FALSE(servidor->Escalar(QStringLiteral("SELECT DATAHORA FROM TEXTOS WHERE CODIGO = '{M1}'")).isNull());

    // Recorded again from the outbox: it refreshes once, through its own subscription.
    posicionar(saida, "{M1}");
    const int propria = saida.RecargasMateriais;
    saida.Gravar();
    // Reloading once for its own action and again on hearing its own message would give 2 here.
    EXPECT_EQ(saida.RecargasMateriais, propria + 1);

    // Rejected from the inbox: the rejected box hears of it, with the reason.
    posicionar(entrada, "{M2}");
    entrada.Rejeitar();
    EXPECT_EQ(materiais(entrada), QStringList{QStringLiteral("{M3}")});
    EXPECT_EQ(materiais(rejeitados), QStringList{QStringLiteral("{M2}")});
    // materiais has just walked the box and left it on its only row, {M2}, so the field read here
    // is that material's reason.
    EXPECT_EQ(CampoDe(*rejeitados.DmMaterial()->cdsTextos, "MOTIVO").AsString(), motivo);
    // A blank reason is refused and nothing changes.
    motivo = QStringLiteral("  ");
    posicionar(entrada, "{M3}");
    // The reason is two blanks, not an empty text, so blanks alone must count as no reason. The
    // refusal comes before anything is stored.
    EXPECT_EQ(mensagem([&] { entrada.Rejeitar(); }), QStringLiteral("Informe um motivo para rejeitar o material"));
    EXPECT_EQ(materiais(entrada), QStringList{QStringLiteral("{M3}")});

    // A rejected material recorded from the rejected box loses its rejection.
    posicionar(rejeitados, "{M2}");
    rejeitados.Gravar();
    EXPECT_TRUE(materiais(rejeitados).isEmpty());
    // Asked of the server itself, since the empty box would look the same if the change had been
    // made only in memory.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT REJEITADO FROM TEXTOS WHERE CODIGO = '{M2}'")).toString(),
              QStringLiteral("0"));

    // Cancelled from the outbox: back to the inbox, off the air through the rotation.
    posicionar(saida, "{M1}");
    saida.CancelarGravacao();
    // Exactly one entry: neither the recordings nor the rejection above called the rotation, only
    // the cancelling did.
    EXPECT_EQ(rodizios, QStringList{QStringLiteral("{M1}")});
    // {M2} is in the outbox since it was recorded from the rejected box, and cancelling {M1} must
    // leave it there.
    EXPECT_EQ(materiais(saida), QStringList{QStringLiteral("{M2}")});
    EXPECT_EQ(materiais(entrada), (QStringList{QStringLiteral("{M1}"), QStringLiteral("{M3}")}));
}

TEST_F(GravacaoTest, AMaterialWithItsFileNameKeepsItAndOnlyTheExtensionCanChangeIt)
{
    // Changed before the inbox is opened, so that the box loads the material with its file name
    // already in place.
    servidor->Executar(QStringLiteral("UPDATE TEXTOS SET ARQUIVO = 'PADARIA7.wav' WHERE CODIGO = '{M1}'"));
    TFormCaixaGravacao entrada;
    entrada.Entrada();
    posicionar(entrada, "{M1}");
    auto *form = new TFormConfirGrav(nullptr, false);
    std::unique_ptr<TFormConfirGrav> dono(form);
    // The form works on the box's own data module and so on its current record. That is why
    // posicionar comes before, and why what is left of the edit is cancelled afterwards.
    form->SetDataModule(entrada.DmMaterial());
    // When there is already a file name, the whole of it serves as the suffix and the prefix stays
    // empty and locked, so the composed name is the one the material had.
    EXPECT_EQ(form->SufixoArquivo(), QStringLiteral("PADARIA7.wav"));
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->EditPrefixo->text().isEmpty());
    EXPECT_TRUE(form->EditPrefixo->isReadOnly());
    EXPECT_EQ(form->EditNomeArquivo->text(), QStringLiteral("PADARIA7.wav"));
    form->close();
    // Drops an edit the form may have left open on {M1} before the shared dataset moves on to
    // {M2}.
    entrada.DmMaterial()->cdsTextos->Cancel();

    // A material without one takes the suggested number after the prefix the station set.
    posicionar(entrada, "{M2}");
    auto *novo = new TFormConfirGrav(nullptr, false);
    std::unique_ptr<TFormConfirGrav> donoNovo(novo);
    novo->SetDataModule(entrada.DmMaterial());
    // The number comes from the server's generator, so the test asks only that the suggestion be a
    // whole number, not which one.
    bool numero = false;
    novo->SufixoArquivo().toInt(&numero);
    EXPECT_TRUE(numero) << novo->SufixoArquivo().toStdString();
    novo->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(novo->EditPrefixo->isReadOnly());
    novo->EditPrefixo->setText(QStringLiteral("CLI"));
    EXPECT_EQ(novo->EditNomeArquivo->text(), QStringLiteral("CLI") + novo->SufixoArquivo());
    // Typing the prefix writes the composed name into the record at once, not only into the box on
    // screen.
    EXPECT_EQ(CampoDe(*entrada.DmMaterial()->cdsTextos, "ARQUIVO").AsString(), novo->EditNomeArquivo->text());
    novo->EditPrefixo->setText(QStringLiteral(" CLI"));
    // The blank is accepted while typing and refused only by ValidarNome.
    EXPECT_EQ(mensagem([&] { novo->ValidarNome(); }), QStringLiteral("Não é permitido espaço no prefixo!"));
    novo->close();
}

TEST_F(GravacaoTest, TheTextFollowsTheCurrentMaterialAndTheSummaryAddsUpTheAnnouncers)
{
    // Each text carries the digit of its material, so {M2} holds "Texto 2" and the text on screen
    // tells which record it came from. It is stored as RTF and compared below as plain text.
    for (const char *m : {"{M1}", "{M2}", "{M3}"})
        servidor->Executar(
            QStringLiteral("UPDATE TEXTOS SET TEXTO = ? WHERE CODIGO = ?"),
            {QStringLiteral("{\\rtf1 Texto %1}").arg(QString::fromLatin1(m).mid(2, 1)), QString::fromLatin1(m)});
    const auto texto = [](TFormCaixaGravacao &caixa) { return caixa.FrameTexto->MemoTexto()->toPlainText(); };
    // The text that should be showing, worked out from the current record. An empty box has no
    // record to read and must show nothing.
    const auto atual = [](TFormCaixaGravacao &caixa) {
        TDataSet &t = *caixa.DmMaterial()->cdsTextos;
        return t.IsEmpty() ? QString() : QStringLiteral("Texto ") + CampoDe(t, "CODIGO").AsString().mid(2, 1);
    };
    TFormCaixaGravacao entrada, rejeitados;
    entrada.Entrada();
    rejeitados.Rejeitados();
    ASSERT_FALSE(atual(entrada).isEmpty());
    // The test doesn't fix which material comes first, so it compares the screen with whatever
    // record is current.
    EXPECT_EQ(texto(entrada), atual(entrada));
    // The inbox puts the start date first.
    TGridDataController &colunas = entrada.GridMateriais->Controller();
    std::vector<QString> ordem;
    // Columns without a field are skipped, since they have no field name to compare.
    for (int i : colunas.ColumnsInOrder(true))
        if (colunas.Column(i).field)
            ordem.push_back(colunas.Column(i).field->FieldName());
    EXPECT_EQ(ordem, (std::vector<QString>{QStringLiteral("DATA_INICIO"), QStringLiteral("CLIENTE"),
                                           QStringLiteral("DESCRICAO"), QStringLiteral("FORMATO_DESCRICAO"),
                                           QStringLiteral("LOCUTOR_NOME"), QStringLiteral("TEMPO")}));

    // Rejected: the rejected box shows its one material's text without a click.
    posicionar(entrada, "{M2}");
    entrada.Rejeitar();
    EXPECT_EQ(texto(rejeitados), QStringLiteral("Texto 2"));
    // The rejected material was the current one, so the inbox moved to another record, and the
    // text had to follow it without a click.
    EXPECT_EQ(texto(entrada), atual(entrada));
    // Every material recorded: the empty inbox shows no text.
    posicionar(entrada, "{M1}");
    entrada.Gravar();
    EXPECT_EQ(texto(entrada), atual(entrada));
    posicionar(entrada, "{M3}");
    entrada.Gravar();
    EXPECT_TRUE(entrada.DmMaterial()->cdsTextos->IsEmpty());
    EXPECT_EQ(texto(entrada), QString());

    // The summary's footer: the announcers, their insertions and their margins.
    entrada.ResumoGravacoes()->Carregar();
    TGridDataController &resumo = entrada.GridResumo->Controller();
    ASSERT_EQ(entrada.ResumoGravacoes()->cds->RecordCount(), 1);
    EXPECT_EQ(resumo.TextoSumario(resumo.IndexOfField(QStringLiteral("LOCUTOR"))), QStringLiteral("Qtd: 1"));
    EXPECT_EQ(resumo.TextoSumario(resumo.IndexOfField(QStringLiteral("QUANTIDADE"))), QStringLiteral("2"));
    EXPECT_EQ(resumo.TextoSumario(resumo.IndexOfField(QStringLiteral("PERCENTUAL"))), QStringLiteral("100"));
}
