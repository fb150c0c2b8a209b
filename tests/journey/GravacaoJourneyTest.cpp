// The recording studio through the program's own start-up against orbenta-server run as its own
// process: three materials to record, kept as the commercial register keeps them; in the inbox
// one is recorded through "Gravação de Material" (prefix typed, announcer chosen), one rejected
// with its reason, and the recorded one cancelled from the outbox back to the inbox. The screens
// are kept in <build>/screenshots/gravacao/NN-name.png.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/DmLocutor.h"
#include "comercial/MaterialData.h"
#include "gravacao/CaixaGravacao.h"
#include "gravacao/PrincGravacao.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/forms/EntityModule.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/InputForm.h"
#include "ui/main/BaseMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace jornada;

namespace {

// Drives the recording window by triggering its actions and checks the result by reading the
// datasets behind its boxes. The test first starts the server and the program, then saves a
// client, a format, an announcer and three materials through the commercial data modules, and only
// then opens the inbox. The three helpers work on a box's cdsTextos dataset and share its cursor,
// so listing the rows also moves the current record. The stages must run in this order, because
// each one counts on the rows the previous one left in the inbox.
QString gravCampo(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

// Walks the whole dataset and leaves the cursor at its end, so a caller that needs a certain row
// must position again afterwards. Sorting makes the comparisons independent of the order in which
// the dataset holds the rows.
QStringList gravDescricoes(TFormCaixaGravacao &caixa)
{
    QStringList l;
    TDataSet &t = *caixa.DmMaterial()->cdsTextos;
    for (t.First(); !t.Eof(); t.Next())
        l << gravCampo(t, "DESCRICAO");
    l.sort();
    return l;
}

// Makes the row with this description the current one, which is how the test chooses the material
// for the next action. Returns false when no row matches, and the callers then stop the test.
bool gravPosicionar(TFormCaixaGravacao &caixa, const QString &descricao)
{
    return caixa.DmMaterial()->cdsTextos->Locate(QStringLiteral("DESCRICAO"), TVariant(descricao));
}

} // namespace

TEST(GravacaoJourney, AMaterialIsRecordedAnotherRejectedAndTheRecordingCancelled)
{
    definirPastaTelas(QStringLiteral("gravacao"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    TOperador &operador = estacao.operador;
    TPrograma programa(*estacao.app);
    prepararPrograma(programa, estacao.ini);
    operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radio.com.br"));
    ASSERT_TRUE(programa.Iniciar(modulo("-gravacao"))) << operador.mensagens.join(u'|').toStdString();
    auto *janela = qobject_cast<TFormPrincGravacao *>(programa.Startup().MainWindow());
    ASSERT_NE(janela, nullptr);
    ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));

    // The materials the commercial department registered, still to record.
    GetParamManager().SetParamValue(QStringLiteral("UtilizarGravacao"), true);
    {
        // The inner scope destroys these data modules before the window's boxes are opened, so the
        // boxes are checked against saved data and not against these datasets.
        TClienteDM pessoas;
        pessoas.OpenLookups();
        pessoas.cdsClientes->Open();
        pessoas.cdsClientes->Append();
        pessoas.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QStringLiteral("Padaria Central"));
        pessoas.cdsClientes->FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QStringLiteral("Padaria Ltda"));
        pessoas.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("1"));
        pessoas.cdsClientes->Post();
        // The client and the format are applied before the materials because the loop below reads
        // their CODIGO and ID back to fill CLIENTE_ID and FORMATO_ID.
        ASSERT_EQ(pessoas.ApplyUpdates(0), 0);
        TDMFormato formatos;
        formatos.cdsFormato->Open();
        formatos.cdsFormato->Append();
        formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30"));
        // TEMPO is stored in frames, not seconds: at 10 frames per second, a 30-second spot would
        // be 300.
        formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO"))
            .SetAsInteger(int(30 * TTimeFormat::FramesPorSegundo()));
        formatos.cdsFormato->Post();
        ASSERT_EQ(formatos.ApplyUpdates(0), 0);
        TDmLocutor locutores;
        locutores.cdsLocutores->Open();
        locutores.cdsLocutores->Append();
        locutores.cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("Ana Voz"));
        locutores.cdsLocutores->Post();
        ASSERT_EQ(locutores.ApplyUpdates(0), 0);
        // Each material gets its own data module and its own save, so a failure reports the
        // reconcile message of that one material.
        for (const char *descricao : {"Pão quente", "Bolo de fubá", "Café da manhã"}) {
            TDmMaterial material;
            material.cdsTextos->Open();
            material.cdsTextos->Append();
            material.cdsTextos->FieldByName(QStringLiteral("CLIENTE_ID"))
                .SetAsString(gravCampo(*pessoas.cdsClientes, "CODIGO"));
            material.cdsTextos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QString::fromUtf8(descricao));
            material.cdsTextos->FieldByName(QStringLiteral("FORMATO_ID"))
                .SetAsString(gravCampo(*formatos.cdsFormato, "ID"));
            material.cdsTextos->Post();
            ASSERT_EQ(material.Gravar(), 0) << material.cdsTextos->ReconcileMessage.toStdString();
        }
    }

    // 1. The inbox (F2) lists the three.
    janela->ActionEntrada->trigger();
    TFormCaixaGravacao *entrada = janela->Caixa(TFormCaixaGravacao::tcEntrada);
    ASSERT_NE(entrada, nullptr);
    ASSERT_EQ(gravDescricoes(*entrada).size(), 3);
    EXPECT_EQ(entrada->PageControl->tabText(0), QStringLiteral("Materiais (3)"));
    salvarTela(*janela, QStringLiteral("entrada"));
    // Asked again, the same tab comes forward.
    janela->ActionEntrada->trigger();
    // Comparing the pointers proves that the second trigger reused the box and did not build
    // another.
    EXPECT_EQ(janela->Caixa(TFormCaixaGravacao::tcEntrada), entrada);

    // 2. "Pão quente" recorded: the prefix typed, the announcer chosen, OK.
    ASSERT_TRUE(gravPosicionar(*entrada, QStringLiteral("Pão quente")));
    QString nomeArquivo;
    // The first callable opens the dialog and the second operates it. The second one must also
    // close the dialog, here through its OK button.
    comModal([&] { entrada->ActionGravar->trigger(); },
             [&](QWidget *w) {
                 auto *form = qobject_cast<TFormConfirGrav *>(w);
                 // A fatal assertion inside the lambda leaves only the lambda, not the test. The
                 // file name would then stay empty and the prefix check after the dialog would
                 // fail too.
                 ASSERT_NE(form, nullptr) << w->metaObject()->className();
                 form->EditPrefixo->clear();
                 digitar(form->EditPrefixo, QStringLiteral("PADARIA"));
                 TLookupComboBox *locutor = form->FrameLocutor->Combo;
                 // Picked from the list, as a click on it does.
                 const int ana = locutor->findText(QStringLiteral("Ana Voz"));
                 // findText gives -1 when the announcer is not listed, while 0 is a valid first
                 // entry.
                 ASSERT_GE(ana, 0);
                 locutor->setCurrentIndex(ana);
                 // Qt does not emit activated when the index is set from code, so it is emitted by
                 // hand for whatever listens to a user's choice.
                 emit locutor->activated(ana);
                 // Read before OK is clicked, while the form is certainly still there; the outbox
                 // row is compared with this name later.
                 nomeArquivo = form->EditNomeArquivo->text();
                 salvarTela(*form, QStringLiteral("gravacao-material"));
                 form->ButtonOk->click();
             });
    // Checked before the wait below, so that an error shown to the operator is reported by its
    // text and not as a plain timeout.
    ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(nomeArquivo.startsWith(QStringLiteral("PADARIA"))) << nomeArquivo.toStdString();
    // Every poll runs through the inbox rows and moves the cursor, so the next material has to be
    // located again.
    ASSERT_TRUE(processarAte([&] { return gravDescricoes(*entrada).size() == 2; }));

    // 3. "Bolo de fubá" rejected with its reason.
    ASSERT_TRUE(gravPosicionar(*entrada, QStringLiteral("Bolo de fubá")));
    comModal([&] { entrada->ActionRejeitar->trigger(); },
             [&](QWidget *w) {
                 auto *f = qobject_cast<TFormInput *>(w);
                 ASSERT_NE(f, nullptr) << w->metaObject()->className();
                 EXPECT_EQ(f->windowTitle(), QStringLiteral("Rejeitar Material"));
                 digitar(f->Edit, QStringLiteral("Texto com o preço antigo"));
                 salvarTela(*f, QStringLiteral("rejeitar"));
                 f->accept();
             });
    EXPECT_EQ(gravDescricoes(*entrada), QStringList{QStringLiteral("Café da manhã")});
    janela->ActionRejeitados->trigger();
    TFormCaixaGravacao *rejeitados = janela->Caixa(TFormCaixaGravacao::tcRejeitados);
    ASSERT_NE(rejeitados, nullptr);
    EXPECT_EQ(gravDescricoes(*rejeitados), QStringList{QStringLiteral("Bolo de fubá")});
    salvarTela(*janela, QStringLiteral("rejeitados"));

    // 4. The outbox (F3) holds the recording with its file; cancelled, it goes back to the inbox.
    janela->ActionSaida->trigger();
    TFormCaixaGravacao *saida = janela->Caixa(TFormCaixaGravacao::tcSaida);
    ASSERT_NE(saida, nullptr);
    ASSERT_EQ(gravDescricoes(*saida), QStringList{QStringLiteral("Pão quente")});
    // The listing above ran to the end of the dataset, so this read counts on the cursor still
    // resting on the only row.
    EXPECT_EQ(gravCampo(*saida->DmMaterial()->cdsTextos, "ARQUIVO"), nomeArquivo);
    salvarTela(*janela, QStringLiteral("saida"));
    // The expected question is queued before the trigger, because it has to be answered while the
    // action is running.
    operador.respostasSim << QStringLiteral("O material voltará para caixa de entrada");
    saida->ActionCancelarGravacao->trigger();
    ASSERT_TRUE(processarAte([&] { return gravDescricoes(*saida).isEmpty(); }));
    // The inbox box opened at the start is read again without triggering its action, so it must
    // have picked up the returned row itself. "Bolo de fubá" stays out because it is still
    // rejected.
    EXPECT_EQ(gravDescricoes(*entrada), (QStringList{QStringLiteral("Café da manhã"), QStringLiteral("Pão quente")}));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
}
