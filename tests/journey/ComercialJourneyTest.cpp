// A new station's commercial registers, through the program's own start-up against
// orbenta-server run as its own process on an empty database: the administrator starts
// "orbenta -comercial" and registers a program (refused first without a weekday), a format, an
// announcer (a second of the same name refused by the server's constraint), a program item of
// the program, a city (a known one refused) , an activity branch and a client situation. A
// commercial user without the formats' right is then refused by the screen and by the server.
// Cities, branches and announcers have no menu entry (the person and material screens reach
// them through their lookups); they are opened the way those lookups open their feature.
// Each step's window is saved as <build>/screenshots/comercial/NN-step.png.

#include "JornadaApoio.h"

#include "app/Programa.h"

#include "admin/GrupoUsuarioMan.h"
#include "admin/PrincAdmin.h"
#include "admin/UsuarioMan.h"
#include "comercial/ComercialForms.h"
#include "comercial/ComercialModulos.h"
#include "comercial/ItemProgramaForms.h"
#include "core/CustomDM.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "core/ReconcileMessages.h"
#include "data/QueryDataSet.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

namespace {

using namespace jornada;

const QString SenhaRita = QStringLiteral("r1ta-comercial");

// The screen of a feature: its menu entry when it has one, else the way a lookup opens it.
TFormBaseConsultaCadastro *comercialAbrir(TBaseMainForm &janela, const QString &id, bool noMenu)
{
    auto *acao = janela.findChild<QAction *>(QStringLiteral("ActionModulo") + id);
    EXPECT_EQ(acao != nullptr && acao->isVisible(), noMenu) << id.toStdString();
    if (noMenu && acao) {
        acao->trigger();
    } else if (auto *modulo = qobject_cast<TVisualModule *>(GetModuleManager().FindModule(id))) {
        janela.AbrirModulo(*modulo);
    }
    // The user sees the list (when the screen searches on show) before clicking.
    processarAte([&] {
        auto *tela = telaAtual<TFormBaseConsultaCadastro>(janela);
        return tela && tela->DataSet() && (tela->DataSet()->Active() || !tela->PesquisarOnShow);
    });
    return telaAtual<TFormBaseConsultaCadastro>(janela);
}

// The texts a window shows (a failure's report names what went wrong).
QString comercialTextos(QWidget *w)
{
    QStringList textos;
    for (auto *t : w->findChildren<QPlainTextEdit *>())
        textos << t->toPlainText();
    for (auto *t : w->findChildren<QLabel *>())
        textos << t->text();
    return textos.join(u'|');
}

// "Novo" of a consult: `preencher` fills the edit form and clicks its OK.
void comercialNovo(TFormBaseConsultaCadastro *consulta, const std::function<void(QWidget *)> &preencher)
{
    ASSERT_NE(consulta, nullptr);
    comModal([&] { consulta->ActionNovo->trigger(); },
             [&](QWidget *w) {
                 if (QString::fromLatin1(w->metaObject()->className()) == u"TFormRelatorioErro") {
                     ADD_FAILURE() << comercialTextos(w).toStdString();
                     w->close();
                     return;
                 }
                 preencher(w);
             });
}

void comercialEscolher(TLookupComboBox *combo, const QString &texto)
{
    combo->showPopup();
    const int linha = int(combo->TextosDaLista().indexOf(texto));
    EXPECT_GE(linha, 0) << texto.toStdString() << " in " << combo->TextosDaLista().join(u'|').toStdString();
    emit combo->activated(linha);
    combo->hidePopup();
}

// A generic edit form: types into the editor of a field and saves.
void comercialAutoEdit(QWidget *w, const char *campo, const QString &texto, const char *tela)
{
    auto *form = qobject_cast<TFormAutoEdit *>(w);
    ASSERT_NE(form, nullptr) << w->metaObject()->className();
    auto *edit = qobject_cast<QLineEdit *>(form->Editor(QString::fromLatin1(campo)));
    ASSERT_NE(edit, nullptr) << campo;
    digitar(edit, texto);
    salvarTela(*form, QString::fromLatin1(tela));
    form->ButtonOk->click();
}

// What the server answers to a new format sent through the session's own connection, past the
// screen's check.
QString comercialGravacaoRecusada()
{
    TQueryDataSet ds;
    ds.SetProviderName(QStringLiteral("dspFormatos"));
    ds.SetProvider(TCustomDM::DefaultProvider());
    // The refusal reaches the user as every data module's does.
    TReconcileHandlers::Ligar(ds);
    try {
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("ID")).SetAsString(Guid::create());
        ds.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 60"));
        ds.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(1800);
        ds.FieldByName(QStringLiteral("AO_VIVO")).SetAsString(QStringLiteral("0"));
        ds.Post();
        return ds.ApplyUpdates(0) == 0 ? QString() : QStringLiteral("recusado sem mensagem");
    } catch (const EError &e) {
        return e.message();
    }
}

} // namespace

TEST(ComercialJourney, AStationRegistersWhatItSellsThroughTheProgramAndTheServerKeepsTheRights)
{
    definirPastaTelas(QStringLiteral("comercial"));
    TEstacaoJornada estacao;
    ASSERT_TRUE(estacao.iniciar()) << estacao.saida.toStdString();
    const QString &ini = estacao.ini;
    QApplication *app = estacao.app;
    TOperador &operador = estacao.operador;
    // A crash report anywhere fails the journey with its text instead of holding it.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == u"TFormRelatorioErro") {
            ADD_FAILURE() << comercialTextos(w).toStdString();
            w->close();
        }
    });
    vigia.start(200);

    // 1. The administrator starts "orbenta -comercial".
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin, QStringLiteral("admin@radionova.com.br"));
        ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        ASSERT_TRUE(processarAte([&] { return operador.trocasSenhaRecusadas == 1; }));
        salvarTela(*janela, QStringLiteral("comercial"));

        // 2. "Cadastros" > "Programas" > "Novo": refused without a weekday, then stored.
        TFormBaseConsultaCadastro *programas = comercialAbrir(*janela, ComercialModuloIDs::Programas, true);
        comercialNovo(programas, [&](QWidget *w) {
            auto *form = qobject_cast<TFormProgramasMan *>(w);
            ASSERT_NE(form, nullptr) << w->metaObject()->className() << " "
                                     << operador.mensagens.join(u'|').toStdString();
            digitar(form->EditNome, QStringLiteral("Manhã Nova"));
            form->EditHoraInicio->setTime(QTime(6, 0));
            form->EditHoraFim->setTime(QTime(10, 0));
            form->ButtonOk->click();
            EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Você precisa informar um dia da semana")});
            operador.mensagens.clear();
            for (int dia = 1; dia <= 5; ++dia)
                form->CheckDias[std::size_t(dia)]->click();
            salvarTela(*form, QStringLiteral("programa"));
            form->ButtonOk->click();
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        salvarTela(*programas, QStringLiteral("programas"));

        // 3. "OPEC" > "Formatos" > "Novo": 30 seconds, sold in the station's company.
        TFormBaseConsultaCadastro *formatos = comercialAbrir(*janela, ComercialModuloIDs::Formatos, true);
        comercialNovo(formatos, [&](QWidget *w) {
            auto *form = qobject_cast<TFormFormatoMan *>(w);
            ASSERT_NE(form, nullptr);
            digitar(form->EditDescricao, QStringLiteral("Spot 30\""));
            digitar(form->EditTempo, QStringLiteral("00:00:30"));
            EXPECT_EQ(form->GridEmpresas->model()->rowCount(), 1);
            salvarTela(*form, QStringLiteral("formato"));
            form->ButtonOk->click();
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        ASSERT_TRUE(processarAte([&] { return formatos->DataSet() && formatos->DataSet()->RecordCount() == 1; }));
        EXPECT_EQ(formatos->DataSet()->FieldByName(QStringLiteral("TEMPO")).DisplayText(), QStringLiteral("00:00:30"));

        // 4. An announcer; a second one of the same name is refused by the server.
        TFormBaseConsultaCadastro *locutores = comercialAbrir(*janela, ComercialModuloIDs::Locutores, false);
        for (int vez = 0; vez < 2; ++vez)
            comercialNovo(locutores, [&](QWidget *w) {
                auto *form = qobject_cast<TFormLocutorMan *>(w);
                ASSERT_NE(form, nullptr);
                digitar(form->EditNome, QStringLiteral("Ana Lima"));
                if (vez == 0)
                    salvarTela(*form, QStringLiteral("locutor"));
                form->ButtonOk->click();
            });
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Locutor já cadastrado!")});
        operador.mensagens.clear();

        // 5. "Cadastros" > "Item de Programa" > "Novo": an opening of the program.
        TFormBaseConsultaCadastro *itens = comercialAbrir(*janela, ItemProgramaModuloIDs::Item, true);
        comercialNovo(itens, [&](QWidget *w) {
            auto *form = qobject_cast<TFormItemDeProgramaItemMan *>(w);
            ASSERT_NE(form, nullptr);
            comercialEscolher(form->FramePrograma->Combo, QStringLiteral("Manhã Nova"));
            digitar(form->EditDescricao, QStringLiteral("Abertura"));
            salvarTela(*form, QStringLiteral("item-de-programa"));
            form->ButtonOk->click();
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        ASSERT_TRUE(processarAte([&] { return itens->DataSet() && itens->DataSet()->RecordCount() == 1; }));
        EXPECT_EQ(itens->DataSet()->FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString(),
                  QStringLiteral("Manhã Nova"));
        salvarTela(*itens, QStringLiteral("itens-de-programa"));

        // 6. A city the official list lacks; one it has is refused.
        TFormBaseConsultaCadastro *cidades = comercialAbrir(*janela, ComercialModuloIDs::Cidades, false);
        for (const char *nome : {"Vila Nova do Sul", "Curitiba"})
            comercialNovo(cidades, [&](QWidget *w) {
                auto *form = qobject_cast<TFormCidadeComercialMan *>(w);
                ASSERT_NE(form, nullptr);
                digitar(form->EditNome, QString::fromUtf8(nome));
                const int pr = form->ComboUF->findText(QStringLiteral("PR"));
                form->ComboUF->setCurrentIndex(pr);
                emit form->ComboUF->activated(pr);
                digitar(form->EditPais, QStringLiteral("Brasil"));
                salvarTela(*form, QStringLiteral("cidade"));
                form->ButtonOk->click();
            });
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Cidade já cadastrada!")});
        operador.mensagens.clear();

        // 7. An activity branch and 8. a client situation, on the generic edit form.
        comercialNovo(comercialAbrir(*janela, ComercialModuloIDs::Ramos, false),
                      [&](QWidget *w) { comercialAutoEdit(w, "DESCRICAO", QStringLiteral("Varejo"), "ramo"); });
        comercialNovo(comercialAbrir(*janela, ComercialModuloIDs::SituacoesCliente, true), [&](QWidget *w) {
            comercialAutoEdit(w, "SITUACAO_DESCRICAO", QStringLiteral("Ativo"), "situacao");
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        salvarTela(*janela, QStringLiteral("situacoes"));
        janela->close();
    }

    // 9. In the admin module, a commercial user without the formats' right.
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("admin"), SenhaAdmin);
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-admin"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TFormPrincAdmin *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        janela->ActionUsuarios->trigger();
        auto *usuarios = telaAtual<TFormBaseConsultaCadastro>(*janela);
        comercialNovo(usuarios, [&](QWidget *w) {
            auto *form = qobject_cast<TFormUsuarioMan *>(w);
            ASSERT_NE(form, nullptr);
            digitar(form->EditNomeCompleto, QStringLiteral("Rita Alves"));
            digitar(form->EditEmail, QStringLiteral("rita@radionova.com.br"));
            digitar(form->EditUsuario, QStringLiteral("rita"));
            form->EditSenha->setText(SenhaRita);
            form->EditConfirmarSenha->setText(SenhaRita);
            form->ButtonOk->click();
        });
        janela->ActionGrupos->trigger();
        auto *grupos = telaAtual<TFormBaseConsultaCadastro>(*janela);
        comercialNovo(grupos, [&](QWidget *w) {
            auto *form = qobject_cast<TFormGrupoUsuarioMan *>(w);
            ASSERT_NE(form, nullptr);
            digitar(form->EditNome, QStringLiteral("Atendimento"));
            form->ComboEmpresa->setCurrentIndex(1);
            for (int i = 0; i < form->ListaDireitos->count(); ++i)
                if (form->ListaDireitos->item(i)->data(Qt::UserRole).toInt() == 2)
                    form->ListaDireitos->item(i)->setCheckState(Qt::Checked);
            form->ComboUsuario->setCurrentIndex(indiceDe(form->ComboUsuario, QStringLiteral("rita - Rita Alves")));
            form->ActionIncluir->trigger();
            form->ButtonOk->click();
        });
        ASSERT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'|').toStdString();
        janela->close();
    }

    // 10. Rita sees the formats but may not add one: the screen refuses, and so does the server.
    {
        TPrograma programa(*app);
        prepararPrograma(programa, ini);
        operador.novoInicio(QStringLiteral("rita"), SenhaRita, QStringLiteral("rita@radionova.com.br"));
        operador.telaLogin.clear();
        ASSERT_TRUE(programa.Iniciar(modulo("-comercial"))) << operador.mensagens.join(u'|').toStdString();
        auto *janela = qobject_cast<TBaseMainForm *>(programa.Startup().MainWindow());
        ASSERT_NE(janela, nullptr);
        processarAte([&] { return operador.trocasSenhaRecusadas == 2; });
        operador.mensagens.clear();
        TFormBaseConsultaCadastro *formatos = comercialAbrir(*janela, ComercialModuloIDs::Formatos, true);
        ASSERT_TRUE(processarAte([&] {
            return formatos && formatos->DataSet() && formatos->DataSet()->RecordCount() == 1;
        })) << (formatos && formatos->DataSet() ? formatos->DataSet()->Active() : -1)
            << " " << (formatos && formatos->DataSet() ? formatos->DataSet()->RecordCount() : -1) << " "
            << operador.mensagens.join(u'|').toStdString() << " " << nomesEmpresas(*janela).join(u'|').toStdString()
            << " " << GetParamManager().CompanyID().toStdString();
        // "Novo" makes the format's company rows, which need the right: refused at once.
        formatos->ActionNovo->trigger();
        processarAte([&] { return !operador.mensagens.isEmpty(); });
        EXPECT_EQ(formatos->DataSet()->State(), TDataSetState::dsBrowse);
        salvarTela(*janela, QStringLiteral("formato-sem-direito"));
        EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Você não tem permissão para executar esta tarefa.")))
            << operador.mensagens.join(u'|').toStdString();
        const QString recusa = comercialGravacaoRecusada();
        EXPECT_TRUE(recusa.contains(QStringLiteral("Sem permissão para incluir este registro.")))
            << recusa.toStdString();
        janela->close();
    }
}
