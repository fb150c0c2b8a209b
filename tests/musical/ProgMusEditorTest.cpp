// The music schedule editor: its rules on plain rows (where a row goes, slot fill and replace,
// drag and drop, the replaced slot in the conflict check), the editor on a real day of the
// in-process server (a song into a slot, a replace with its conflicts, a swap, the read-only
// past day, a save refused) and the panel of days with its events.

#include "CatalogoMusicalFixture.h"
#include "../common/TelaTeste.h"

#include "comercial/ComercialArea.h"
#include "integracao/IntegracaoModulo.h"
#include "integracao/audiovault/AudioVaultExportacao.h"
#include "musical/BuscaMusicaForm.h"
#include "musical/MusicaForms.h"
#include "musical/MusicalModulos.h"
#include "musical/ItemProgramaArquivoCon.h"
#include "musical/ConfigMusical.h"
#include "musical/ConfirmaChoqueForm.h"
#include "musical/ModeloData.h"
#include "musical/ModeloForm.h"
#include "musical/MusicaisConsultas.h"
#include "musical/ProgMusChoques.h"
#include "musical/ProgMusData.h"
#include "musical/ProgMusDialogos.h"
#include "musical/ProgMusEdicao.h"
#include "musical/ProgMusInsercao.h"
#include "data/CamposDataSet.h"
#include "musical/ProgMusJanela.h"
#include "musical/ProgMusicalForm.h"
#include "musical/ProgMusicalArea.h"
#include "remote/NevraLibraryProxies.h"
#include "core/TimeFormat.h"
#include "report/PrintControlWrapper.h"
#include "server/Database.h"
#include "ui/controles/HorarioFrame.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/InputForm.h"
#include "ui/grid/GridExport.h"
#include "ui/grid/GridView.h"

#include "base/Guid.h"

#include <QRegularExpression>
#include <QLabel>
#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTableView>
#include <QTableWidget>

namespace {

TProgMusLinha progEdLinha(int hora, int posicao, char codigo, const QString &musica = {},
                          const QString &interprete = {})
{
    TProgMusLinha l;
    l.id = QStringLiteral("{%1-%2}").arg(hora).arg(posicao);
    l.hora = hora;
    l.posicao = posicao;
    l.codigo = codigo;
    l.musicaId = musica;
    l.interprete = interprete;
    l.nome = musica;
    if (codigo == 'B')
        l.horario = TDateTime::compose(QDate(2030, 1, 2), QTime(hora, 30));
    return l;
}

// Hours 0..2: a header, a slot, a song, a break.
TProgMusDia progEdDia()
{
    TProgMusDia d;
    for (int h = 0; h < 3; ++h) {
        d.push_back(progEdLinha(h, 0, 'H'));
        d.push_back(progEdLinha(h, 1, 'U'));
        d.push_back(progEdLinha(h, 2, 'M', QStringLiteral("m%1").arg(h), QStringLiteral("Ana")));
        d.push_back(progEdLinha(h, 3, 'B'));
    }
    return d;
}

QString progEdLugares(const TProgMusDia &d)
{
    QStringList out;
    for (const TProgMusLinha &l : d)
        out << QStringLiteral("%1.%2%3").arg(l.hora).arg(l.posicao).arg(QLatin1Char(l.codigo));
    return out.join(u' ');
}

const TProgMusRegras progEdRegras{false, QDate(2030, 1, 1)};

// A QuandoModal for a step that should show no window: its poll goes when the step is over, so
// it cannot answer a later step's window.
struct TGuardaModal
{
    explicit TGuardaModal(const std::function<void(QWidget *)> &act)
    {
        const QList<QTimer *> antes = qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
        QuandoModal(act);
        for (QTimer *t : qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            if (!antes.contains(t))
                novos << t;
    }
    ~TGuardaModal()
    {
        for (const QPointer<QTimer> &t : novos)
            delete t.data();
    }
    QList<QPointer<QTimer>> novos;
};

TProgMusNovaLinha progEdNova(char codigo)
{
    TProgMusNovaLinha n;
    n.codigo = codigo;
    return n;
}

} // namespace

TEST(ProgMusEdicaoTest, WhereANewRowGoesAndWhenASongFillsTheFocusedSlot)
{
    const TProgMusDia dia = progEdDia();
    struct Caso
    {
        int focado;
        std::pair<int, int> lugar;
        int hora;
    } casos[] = {
        {-1, {0, 1}, 0}, // no focus
        {0, {0, 1}, 0}, // the very first row: hour 0, position 1
        {4, {0, 4}, 0}, // the header of hour 1 ends hour 0; a time question starts at hour 0
        {6, {1, 2}, 1}, // a song: in front of it
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(ProgMusEdicao::PosicaoInsercao(dia, c.focado), c.lugar) << c.focado;
        EXPECT_EQ(ProgMusEdicao::HoraInsercao(dia, c.focado), c.hora) << c.focado;
    }
    EXPECT_TRUE(ProgMusEdicao::PreencheEspaco(dia, 5, 'M'));
    EXPECT_FALSE(ProgMusEdicao::PreencheEspaco(dia, 6, 'M'));
    EXPECT_FALSE(ProgMusEdicao::PreencheEspaco(dia, 5, 'C'));

    // A comment on the header of hour 1 ends hour 0.
    TProgMusDia d = dia;
    TProgMusNovaLinha c = progEdNova('C');
    c.descricao = QStringLiteral("Nota");
    const int i = ProgMusEdicao::Aplicar(d, 4, c, false, QDate(2030, 1, 2), progEdRegras);
    EXPECT_EQ(d[std::size_t(i)].hora, 0);
    EXPECT_EQ(d[std::size_t(i)].posicao, 4);
    EXPECT_EQ(d.size(), dia.size() + 1);

    // A song on the slot fills it; a replace keeps the row's place and makes it a manual choice.
    TProgMusNovaLinha m = progEdNova('M');
    m.musicaId = QStringLiteral("nova");
    d = dia;
    d[5].automatico = true;
    const int s = ProgMusEdicao::Aplicar(d, 5, m, true, QDate(2030, 1, 2), progEdRegras);
    EXPECT_EQ(d.size(), dia.size());
    EXPECT_EQ(s, 5);
    EXPECT_EQ(d[5].codigo, 'M');
    EXPECT_EQ(d[5].musicaId, QStringLiteral("nova"));
    EXPECT_EQ(d[5].perfil, dia[5].perfil);
    EXPECT_FALSE(d[5].automatico);
    EXPECT_TRUE(d[5].alterada);

    // A break whose time is not of the hour it lands in is refused and changes nothing.
    TProgMusNovaLinha b = progEdNova('B');
    b.horario = TDateTime::compose(QDate(2030, 1, 2), QTime(1, 15));
    d = dia;
    EXPECT_THROW(ProgMusEdicao::Aplicar(d, 4, b, false, QDate(2030, 1, 2), progEdRegras), EValidationError);
    EXPECT_EQ(progEdLugares(d), progEdLugares(dia));
    // A past day is refused as well.
    EXPECT_THROW(ProgMusEdicao::Aplicar(d, 5, m, true, QDate(2029, 12, 31), progEdRegras), EValidationError);
}

TEST(ProgMusEdicaoTest, DragAndDropKeepsBreaksInTheirHourAndHeadersInPlace)
{
    TProgMusDia d = progEdDia();
    // The break of hour 1 onto the song of hour 2: refused, nothing moves.
    EXPECT_THROW(ProgMusEdicao::Arrastar(d, 7, 10), EMoverOutraHora);
    // Onto its own hour's header it would land in hour 0: refused too.
    EXPECT_THROW(ProgMusEdicao::Arrastar(d, 7, 4), EMoverOutraHora);
    EXPECT_EQ(progEdLugares(d), progEdLugares(progEdDia()));
    // Within its hour: in front of the slot.
    const int i = ProgMusEdicao::Arrastar(d, 7, 5);
    EXPECT_EQ(d[std::size_t(i)].codigo, 'B');
    EXPECT_EQ(progEdLugares(d), QStringLiteral("0.0H 0.1U 0.2M 0.3B 1.0H 1.1B 1.2U 1.3M 2.0H 2.1U 2.2M 2.3B"));
    // A song to another hour: the hour it left closes its gap.
    ProgMusEdicao::Arrastar(d, 2, 10);
    EXPECT_EQ(progEdLugares(d), QStringLiteral("0.0H 0.1U 0.2B 1.0H 1.1B 1.2U 1.3M 2.0H 2.1U 2.2M 2.3M 2.4B"));
    // Headers never move and are no drag source.
    EXPECT_FALSE(ProgMusEdicao::PodeArrastar(d, 0, 5));
    EXPECT_THROW(ProgMusEdicao::Arrastar(d, 3, 1), EValidationError);
}

TEST(ProgMusEdicaoTest, TheReplacedSongIsNotItsOwnConflictAndTheSearchWraps)
{
    const TProgMusDia dia = progEdDia();
    TDmProgMusChoques choques(TProgMusConfigChoques{}, {});
    TProgMusCandidata outra;
    outra.codigo = QStringLiteral("m9");
    outra.interprete = QStringLiteral("Ana");
    outra.nome = QStringLiteral("Outra");
    // Replacing Ana's song of hour 1 by another of Ana: her songs of hours 0 and 2 conflict,
    // the one being replaced does not.
    const TProgMusDia semEla = ProgMusEdicao::DiaParaChoque(dia, 6);
    ASSERT_TRUE(choques.Chocando({&semEla, QDate(2030, 1, 2)}, 6, {}, {}, outra, false));
    for (const TChoque &c : choques.Choques())
        EXPECT_NE(c.Hora, 1) << c.MusicaNome.toStdString();
    // With the other hours free of her, nothing conflicts at all.
    TProgMusDia so = dia;
    so.erase(so.begin() + 10);
    so.erase(so.begin() + 2);
    const TProgMusDia soSemEla = ProgMusEdicao::DiaParaChoque(so, 5);
    EXPECT_TRUE(choques.Chocando({&so, QDate(2030, 1, 2)}, 5, {}, {}, outra, false));
    EXPECT_FALSE(choques.Chocando({&soSemEla, QDate(2030, 1, 2)}, 5, {}, {}, outra, false));

    // The text search: blanks stand for any text; past the last match it wraps to the first.
    EXPECT_EQ(ProgMusEdicao::Localizar(dia, QStringLiteral("m 1"), 0, 0, false), 6);
    EXPECT_EQ(ProgMusEdicao::Localizar(dia, QStringLiteral("ana"), 1, 2, true), 10);
    EXPECT_EQ(ProgMusEdicao::Localizar(dia, QStringLiteral("ana"), 2, 2, true), 2);
    EXPECT_EQ(ProgMusEdicao::Localizar(dia, QStringLiteral("ninguém"), 0, 0, false), -1);
    EXPECT_EQ(ProgMusEdicao::ProximoEspaco(dia, 5), 9);
    EXPECT_EQ(ProgMusEdicao::ProximoEspaco(dia, 9), -1);
    EXPECT_EQ(ProgMusEdicao::HorasDaMusica(dia, QStringLiteral("m2")), QList<int>{2});
}

TEST(ProgMusEdicaoTest, ThePanelTakesOnlyItsCompanysDaysAndReadsABadDataAsNoDay)
{
    const QString e = QStringLiteral("{E1}");
    const QDate hoje(2030, 1, 1), fim(2030, 2, 1);
    const auto serial = [](const QDate &d) { return QString::number(int(TDateTime::fromDate(d).value())); };
    struct Caso
    {
        QString texto;
        bool aceito;
    } casos[] = {
        {QStringLiteral("Empresa={E1},Provider=ProgMusical,Data=") + serial(hoje.addDays(3)), true},
        {QStringLiteral("empresa={e1}, provider=progmusical , Data=") + serial(fim), true},
        {QStringLiteral("Empresa={E1},Provider=ProgMusical,Data=") + serial(fim.addDays(1)), false},
        {QStringLiteral("Empresa={E2},Provider=ProgMusical,Data=") + serial(hoje), false},
        {QStringLiteral("Empresa={E1},Provider=ProgComercial,Data=") + serial(hoje), false},
        {QStringLiteral("Empresa={E1},Provider=ProgMusical,Data=amanhã"), false},
        {QStringLiteral("Empresa={E1},Provider=ProgMusical"), false},
        {QStringLiteral("lixo"), false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(GradeDiasAceitarEvento(c.texto, e, hoje, fim), c.aceito) << c.texto.toStdString();
}

namespace {
const QString progEdModelo = QStringLiteral("{00000000-0000-0000-0000-0000000C0001}");
const QString progEdPerfil = QStringLiteral("{00000000-0000-0000-0000-0000000C0002}");
} // namespace

class ProgMusEditor : public CatalogoMusicalDia
{
protected:
    void SetUp() override
    {
        CatalogoMusicalDia::SetUp();
        semearModeloSemana(progEdModelo, progEdPerfil, 2);
        const QString empresa = servidor->Empresa;
        for (int i = 0; i < 4; ++i) {
            musicas << Guid::create();
            servidor->Executar(
                QStringLiteral("INSERT INTO MUSICAS (CODIGO, EMPRESA_ID, INTERPRETE, NOME, CADASTRADO_EM, TEMPO)"
                               " VALUES (?, ?, ?, ?, ?, 5400)"),
                {musicas.back(), empresa, i < 2 ? QStringLiteral("Ana") : QStringLiteral("Bia"),
                 QStringLiteral("Canção %1").arg(i), QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        }
    }
    QDate criarDia(int diasAFrente)
    {
        const QDate d = QDate::currentDate().addDays(diasAFrente);
        TProgMusData dm;
        dm.CriarProgramacao(d, progEdModelo);
        return d;
    }
    QString noServidor(const QDate &d, int hora, int posicao)
    {
        return servidor
            ->Escalar(
                QStringLiteral(
                    "SELECT CODIGO || ':' || COALESCE(MUSICA_ID, '') || ':' || AUTOMATICO FROM PROGRAMACAO_MUSICAL"
                    " WHERE DATA >= ? AND DATA < ? AND HORA = ? AND POSICAO = ?"),
                {QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0)), hora, posicao})
            .toString();
    }
    QString png(const char *nome)
    {
        return QDir(QStringLiteral(ORBENTA_BUILD_DIR))
            .filePath(QStringLiteral("tests/musical/%1.png").arg(QLatin1String(nome)));
    }
    QStringList musicas;
};

TEST_F(ProgMusEditor, ASongFillsASlotAReplaceShowsItsConflictsAndASwapIsSavedWithTheNextSave)
{
    const QDate dia = criarDia(2);
    TFormProgMusical form;
    form.resize(1000, 700);
    form.SetData(dia);
    form.SetHora(10);
    form.show();
    EXPECT_FALSE(form.SomenteLeitura());
    EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("Somente Leitura")));
    ASSERT_EQ(form.Linhas().size(), 24u * 3u);
    const int cabecalho = form.Focado();
    EXPECT_EQ(form.Linhas()[std::size_t(cabecalho)].hora, 10);
    EXPECT_EQ(form.Linhas()[std::size_t(cabecalho)].codigo, 'H');

    // A song on the first slot of hour 10 fills it and reaches the server at once.
    form.Focar(cabecalho + 1);
    form.InserirMusica(musicas[0]);
    EXPECT_EQ(form.Linhas().size(), 24u * 3u);
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[0]));

    // "Totais" opens the totals for this editor, which may insert into it (a notice about the
    // missing work list may come first).
    bool totaisVistos = false;
    std::function<void(QWidget *)> totais = [&](QWidget *w) {
        if (auto *t = qobject_cast<TFormTotais *>(w)) {
            totaisVistos = true;
            EXPECT_EQ(t->Editor(), &form);
            EXPECT_TRUE(t->ActionInserirNaProgramacao->isEnabled());
            t->reject();
        } else {
            QuandoModal(totais, w);
            w->close();
        }
    };
    {
        const TGuardaModal guarda(totais);
        form.ActionTotais->trigger();
    }
    EXPECT_TRUE(totaisVistos);

    // Replacing the second slot's song by another of Ana: the conflict with her song just
    // before is shown, and declining changes nothing.
    form.Focar(cabecalho + 2);
    form.InserirMusica(musicas[2]);
    ASSERT_EQ(noServidor(dia, 10, 2), QStringLiteral("M:%1:0").arg(musicas[2]));
    QStringList choques;
    int perguntasChoque = 0;
    const auto responder = [&](QWidget *w) {
        if (auto *c = qobject_cast<TFormConfirmaChoque *>(w)) {
            ++perguntasChoque;
            for (int i = 0; i < c->FrameChoques->Tabela->rowCount(); ++i)
                choques << c->FrameChoques->Tabela->item(i, 3)->text();
            telaTeste::salvarTela(*c, png("editor-choques"));
            c->reject();
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            box->button(QMessageBox::Yes)->click();
        }
    };
    form.Focar(cabecalho + 2);
    QuandoModal(responder);
    form.SubstituirMusica(musicas[1]);
    EXPECT_EQ(perguntasChoque, 1);
    EXPECT_FALSE(choques.isEmpty());
    EXPECT_EQ(noServidor(dia, 10, 2), QStringLiteral("M:%1:0").arg(musicas[2]));
    // The song being replaced is not its own conflict: Bia's song replaced by another of Bia
    // conflicts with nothing, so no question comes.
    form.Focar(cabecalho + 2);
    {
        const TGuardaModal guarda(responder);
        form.SubstituirMusica(musicas[3]);
    }
    EXPECT_EQ(perguntasChoque, 1);
    EXPECT_EQ(noServidor(dia, 10, 2), QStringLiteral("M:%1:0").arg(musicas[3]));
    EXPECT_EQ(form.Linhas().size(), 24u * 3u);

    // A swap of the two songs: chosen, then exchanged; pending until the save.
    form.Focar(cabecalho + 1);
    form.ActionTrocarPosicao->trigger();
    EXPECT_EQ(form.ItemTroca(), std::make_pair(10, 1));
    form.Focar(cabecalho + 2);
    form.ActionTrocarPosicao->trigger();
    EXPECT_EQ(form.ItemTroca(), std::make_pair(-1, -1));
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[0]));
    form.SalvarProgramacao();
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[3]));
    EXPECT_EQ(noServidor(dia, 10, 2), QStringLiteral("M:%1:0").arg(musicas[0]));
    telaTeste::salvarTela(form, png("editor-troca"));

    // A deletion waits for the next save.
    form.Focar(cabecalho + 1);
    QuandoModal(responder);
    form.ActionExcluir->trigger();
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[3]));
    EXPECT_TRUE(form.ProgMusData().TemAlteracoes());
    form.SalvarProgramacao();
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[0]));
}

TEST_F(ProgMusEditor, ClosingAnEditorWhoseSaveCannotReachTheServerSaysTheChangesAreLost)
{
    const QDate dia = criarDia(2);
    QString aviso;
    {
        TFormProgMusical form;
        form.SetData(dia);
        form.IrParaHora(4);
        form.Focar(form.Focado() + 1);
        QuandoModal([](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
        form.ActionExcluir->trigger();
        ASSERT_TRUE(form.ProgMusData().TemAlteracoes());
        gravador.linkPerdido = true;
        QuandoModal([&](QWidget *w) {
            aviso = qobject_cast<QMessageBox *>(w)->text();
            qobject_cast<QMessageBox *>(w)->accept();
        });
    }
    gravador.linkPerdido = false;
    EXPECT_TRUE(aviso.contains(QStringLiteral("não puderam ser gravadas"))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("Conexão com o servidor perdida."))) << aviso.toStdString();
    EXPECT_EQ(noServidor(dia, 4, 1), QStringLiteral("U::1"));
}

TEST_F(ProgMusEditor, APastDayIsReadOnlyAndItsInsertActionsAreOff)
{
    const QDate ontem = QDate::currentDate().addDays(-1);
    for (int h = 0; h < 24; ++h)
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, AUTOMATICO, LOCUTOR)"
                " VALUES (?, ?, ?, ?, 0, 'H', '1', '0')"),
            {Guid::create(), servidor->Empresa, QDateTime(ontem, QTime(0, 0)), h});
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, MUSICA_ID, AUTOMATICO, LOCUTOR)"
            " VALUES (?, ?, ?, 5, 1, 'M', ?, '0', '0')"),
        {Guid::create(), servidor->Empresa, QDateTime(ontem, QTime(0, 0)), musicas[0]});
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, DESCRICAO, AUTOMATICO, LOCUTOR)"
            " VALUES (?, ?, ?, 5, 2, 'C', 'Nota', '0', '0')"),
        {Guid::create(), servidor->Empresa, QDateTime(ontem, QTime(0, 0))});
    {
        TFormProgMusical form;
        form.SetData(ontem);
        EXPECT_TRUE(form.SomenteLeitura());
        EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" (Somente Leitura)")))
            << form.windowTitle().toStdString();
        EXPECT_EQ(form.Focado(), 0);
        EXPECT_FALSE(form.TimerSalvar->isActive());
        form.IrParaHora(5);
        form.Focar(form.Focado() + 1);
        form.ActionExcluir->trigger();
        for (QAction *a :
             {form.ActionMusica, form.ActionEspaco, form.ActionComentario, form.ActionLocutor, form.ActionOuvinte,
              form.ActionLinha, form.ActionBreak, form.ActionSincronismoAproximado, form.ActionSincronismoExato,
              form.ActionExcluir, form.ActionMoverCima, form.ActionTrocarPosicao, form.ActionAtualizar})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        // "Editar" lists the song's hours on a song, and stays off on a comment.
        EXPECT_TRUE(form.ActionEditar->isEnabled());
        form.Focar(form.Focado() + 1);
        form.ActionMoverCima->trigger();
        EXPECT_FALSE(form.ActionEditar->isEnabled());
        form.InserirMusica(musicas[1]);
        EXPECT_EQ(form.Linhas().size(), 26u);
    }
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL")).toInt(), 26);
}

TEST_F(ProgMusEditor, ASongWithExecutionHoursIsInsertedIntoADay)
{
    // Execution hours that allow every hour of every day, on the third song.
    const QString horas = Guid::create();
    const QString todas(24, u'X');
    servidor->Executar(
        QStringLiteral("INSERT INTO HORAS_EXEC (CODIGO, DESCRICAO, HORASDOM, HORASSEG, HORASTER, HORASQUA,"
                       " HORASQUI, HORASSEX, HORASSAB) VALUES (?, 'Sempre', ?, ?, ?, ?, ?, ?, ?)"),
        {horas, todas, todas, todas, todas, todas, todas, todas});
    servidor->Executar(QStringLiteral("UPDATE MUSICAS SET HORASEXEC = ? WHERE CODIGO = ?"), {horas, musicas[2]});
    const QDate dia = criarDia(3);
    TFormProgMusical form;
    form.resize(1000, 700);
    form.SetData(dia);
    form.SetHora(10);
    form.show();
    const int linha = form.Focado() + 1;
    form.Focar(linha);
    form.InserirMusica(musicas[2]);
    EXPECT_EQ(noServidor(dia, 10, 1), QStringLiteral("M:%1:0").arg(musicas[2]));

    // "Abrir Cadastro da Música" shows that song's own record (the song form's registers as
    // the music module registers them).
    RegistrarCadastrosMusical();
    form.Focar(linha);
    QString nome;
    QuandoModal([&](QWidget *w) {
        if (auto *cadastro = qobject_cast<TFormMusicaMan *>(w))
            nome = cadastro->EditNome->text();
        else if (auto *box = qobject_cast<QMessageBox *>(w))
            nome = box->text();
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    form.ActionAbrirCadastroMusica->trigger();
    EXPECT_EQ(nome, QStringLiteral("Canção 2"));
}

namespace {
QString textoDaJanelaTeste(QWidget *w)
{
    QStringList textos;
    for (QLabel *l : w->findChildren<QLabel *>())
        textos << l->text();
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        for (int r = 0; v->model() && r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                textos << v->model()->index(r, c).data().toString();
    return textos.join(u'|');
}
} // namespace

TEST_F(ProgMusEditor, ASongInsertedOnAnHourHeaderIsSearchedAndCheckedInTheHourItGoesTo)
{
    // The fourth song may air at 9 only, on every weekday.
    const QString horas = Guid::create();
    QString nove(24, u' ');
    nove[9] = u'X';
    servidor->Executar(
        QStringLiteral("INSERT INTO HORAS_EXEC (CODIGO, DESCRICAO, HORASDOM, HORASSEG, HORASTER, HORASQUA,"
                       " HORASQUI, HORASSEX, HORASSAB) VALUES (?, 'Nove', ?, ?, ?, ?, ?, ?, ?)"),
        {horas, nove, nove, nove, nove, nove, nove, nove});
    servidor->Executar(QStringLiteral("UPDATE MUSICAS SET HORASEXEC = ? WHERE CODIGO = ?"), {horas, musicas[3]});
    const QDate dia = criarDia(3);
    TFormProgMusical form;
    form.resize(1000, 700);
    form.SetData(dia);
    form.SetHora(10);
    form.show();
    const int cabecalho = form.Focado();
    ASSERT_EQ(form.Linhas()[std::size_t(cabecalho)].codigo, 'H');
    ASSERT_EQ(form.Linhas()[std::size_t(cabecalho)].hora, 10);

    // On the "Hora 10" header a new row ends hour 9: the song search is for hour 9, a slot's is
    // for its own hour.
    const struct
    {
        int linha;
        int hora;
    } casos[] = {{cabecalho, 9}, {cabecalho + 1, 10}, {0, 0}};
    for (const auto &c : casos) {
        form.Focar(c.linha);
        int horaBusca = -1;
        ComModal([&] { form.ActionMusica->trigger(); },
                 [&](QWidget *w) {
                     if (auto *busca = qobject_cast<TFormBuscMusicaMusical *>(w))
                         horaBusca = busca->HoraProgramacao();
                     if (auto *d = qobject_cast<QDialog *>(w))
                         d->reject();
                     else
                         w->close();
                 });
        EXPECT_EQ(horaBusca, c.hora) << "row " << c.linha;
    }

    // The song goes there with no conflict of its hours, and the header keeps its place.
    form.Focar(cabecalho);
    QString choque;
    {
        const TGuardaModal guarda([&](QWidget *w) {
            choque = QString::fromLatin1(w->metaObject()->className()) + u' ' + textoDaJanelaTeste(w);
            if (auto *d = qobject_cast<QDialog *>(w))
                d->accept();
        });
        form.InserirMusica(musicas[3]);
    }
    EXPECT_EQ(choque.toStdString(), std::string());
    EXPECT_EQ(noServidor(dia, 9, 3), QStringLiteral("M:%1:0").arg(musicas[3]));
    EXPECT_EQ(noServidor(dia, 10, 0).left(1), QStringLiteral("H"));
}

TEST_F(ProgMusEditor, ThePanelCountsOpenSlotsAndTheDeletionDialogAsksTwiceForToday)
{
    const QDate dia = criarDia(1);
    {
        TProgMusData dm;
        dm.Abrir(dia);
        TProgMusDia linhas = dm.Linhas();
        for (TProgMusLinha &l : linhas)
            if (l.hora == 3 && l.codigo == 'U') {
                l.codigo = 'M';
                l.musicaId = musicas[0];
                l.alterada = true;
            }
        ASSERT_EQ(dm.Gravar(linhas), 0);
    }
    TFormMusicalGradeDias painel;
    painel.resize(1100, 500);
    painel.show();
    painel.Carregar();
    EXPECT_EQ(painel.Grid->item(1, 1)->text(), QStringLiteral("2")); // hour 0: two open slots
    EXPECT_EQ(painel.Grid->item(1, 4)->text(), QStringLiteral("-")); // hour 3: filled
    EXPECT_EQ(painel.Grid->item(0, 1)->text(), QString()); // today: no schedule
    EXPECT_EQ(painel.Grid->item(0, 1)->background().color(), QColor(255, 128, 128));
    EXPECT_EQ(painel.Grid->rowCount(), QDate::currentDate().daysTo(QDate::currentDate().addMonths(1)) + 1);
    telaTeste::salvarTela(painel, png("painel-dias"));

    // Deleting today's schedule asks twice; a No to the second leaves the day.
    const QDate hoje = criarDia(0);
    TFormExcluirProgMusical excluir(nullptr);
    excluir.EditData->setDate(hoje);
    int perguntas = 0;
    std::function<void(QWidget *)> responder = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ++perguntas;
        if (perguntas == 1) {
            // The next box may take this one's address: wait for it only once this one is gone.
            box->button(QMessageBox::Yes)->click();
            QuandoModal(responder);
        } else {
            box->button(QMessageBox::No)->click();
        }
    };
    QuandoModal(responder);
    EXPECT_FALSE(excluir.Excluir());
    EXPECT_EQ(perguntas, 2);
    EXPECT_GT(servidor
                  ->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE DATA >= ? AND DATA < ?"),
                            {QDateTime(hoje, QTime(0, 0)), QDateTime(hoje.addDays(1), QTime(0, 0))})
                  .toInt(),
              0);

    // Its OK asks the same questions and deletes the day.
    QStringList textos;
    responder = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        textos << box->text();
        if (QAbstractButton *sim = box->button(QMessageBox::Yes)) {
            sim->click();
            QuandoModal(responder);
        } else {
            box->button(QMessageBox::Ok)->click();
        }
    };
    QuandoModal(responder);
    excluir.ButtonOK->click();
    EXPECT_EQ(
        textos,
        (QStringList{
            QStringLiteral("Confirma exclusão da programação de %1?").arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))),
            QStringLiteral("Esta programação é de HOJE. Confirma realmente a exclusão?"),
            QStringLiteral("Programação excluída com sucesso.")}));
    EXPECT_EQ(excluir.result(), int(QDialog::Accepted));
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral("SELECT COUNT(*) FROM PROGRAMACAO_MUSICAL WHERE DATA >= ? AND DATA < ?"),
                            {QDateTime(hoje, QTime(0, 0)), QDateTime(hoje.addDays(1), QTime(0, 0))})
                  .toInt(),
              0);
}

TEST(ModeloEdicaoTest, TheCountQuestionTheCountsAndTheBreakListImport)
{
    struct Caso
    {
        const char *texto;
        int n;
        bool excedeu;
    } casos[] = {{"1", 1, false}, {"30", 30, false}, {"31", 0, true},  {"0", 0, false},
                 {"", 0, false},  {"abc", 0, false}, {" 7 ", 7, false}};
    for (const Caso &c : casos) {
        bool excedeu = false;
        EXPECT_EQ(QuantidadeModelo(QString::fromLatin1(c.texto), &excedeu), c.n) << c.texto;
        EXPECT_EQ(excedeu, c.excedeu) << c.texto;
    }

    TProgMusDia itens;
    for (int h = 0; h < 24; ++h) {
        itens.push_back(progEdLinha(h, 0, 'H'));
        if (h != 23)
            itens.push_back(progEdLinha(h, 1, 'U'));
    }
    // 10:45, 10:15 and 10:30 end up right after the header of hour 10 in ascending order; an
    // empty last hour takes its break as its first item.
    EXPECT_EQ(ImportarBreaksModelo(itens, {QStringLiteral("1045"), QStringLiteral("1015"), QStringLiteral("1030"),
                                           QStringLiteral("2310")}),
              4);
    const int h10 = TProgMusPosicoes::Localizar(itens, 10, 0);
    QStringList hora10;
    for (int i = h10; i < int(itens.size()) && itens[std::size_t(i)].hora == 10; ++i)
        hora10 << (itens[std::size_t(i)].horario
                       ? itens[std::size_t(i)].horario->time().toString(QStringLiteral("HH:mm"))
                       : QString(QLatin1Char(itens[std::size_t(i)].codigo)));
    EXPECT_EQ(hora10, (QStringList{QStringLiteral("H"), QStringLiteral("10:15"), QStringLiteral("10:30"),
                                   QStringLiteral("10:45"), QStringLiteral("U")}));
    const int b23 = TProgMusPosicoes::Localizar(itens, 23, 1);
    ASSERT_GE(b23, 0);
    EXPECT_EQ(itens[std::size_t(b23)].codigo, 'B');
    // The same list again changes nothing; an hour the model lacks stops the import.
    const std::size_t antes = itens.size();
    EXPECT_EQ(ImportarBreaksModelo(itens, {QStringLiteral("1045"), QStringLiteral("1015")}), 0);
    EXPECT_EQ(itens.size(), antes);
    itens.erase(itens.begin() + TProgMusPosicoes::Localizar(itens, 5, 1));
    itens.erase(itens.begin() + TProgMusPosicoes::Localizar(itens, 5, 0));
    try {
        ImportarBreaksModelo(itens, {QStringLiteral("0530")});
        ADD_FAILURE() << "no error";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Hora 5 não encontrada no modelo"));
    }

    const QMap<char, int> n = ContarItensModelo(itens, 10, 10);
    EXPECT_EQ(n.value('H'), 1);
    EXPECT_EQ(n.value('B'), 3);
    EXPECT_EQ(n.value('U'), 1);
    EXPECT_EQ(n.value('C'), 0);
}

TEST(ProgMusCopiaTest, TheHourRulesOfTheCopyForm)
{
    TProgMusCopiaHoras h;
    EXPECT_EQ(h.fimDestino, 23);
    EXPECT_TRUE(h.blocoHabilitado);
    // The target start follows the origin start while it was equal; block copy stays possible.
    h.MudarInicioOrigem(6);
    EXPECT_EQ(h.inicioDestino, 6);
    EXPECT_TRUE(h.blocoHabilitado);
    EXPECT_TRUE(h.bloco);
    // The target start alone moves: block copy unticked and off.
    h.MudarInicioDestino(7);
    EXPECT_FALSE(h.blocoHabilitado);
    EXPECT_FALSE(h.bloco);
    EXPECT_EQ(h.fimDestino, -1); // 7 + 17 is past 23
    // 20..23 onto 22: no target end, the copy is refused for its range.
    TProgMusCopiaHoras r;
    r.MudarInicioOrigem(20);
    r.MudarInicioDestino(22);
    EXPECT_EQ(r.fimDestino, -1);
    r.MudarInicioDestino(18);
    EXPECT_EQ(r.fimDestino, 21);
}

TEST_F(ProgMusEditor, TheServerCopiesBlocksAndSongsAndNeverOverwritesWhatTheCopyWrote)
{
    const QDate origem = criarDia(3), destino = QDate::currentDate().addDays(4);
    // Hour 8 of the origin: three songs; the target has two slots an hour.
    {
        TProgMusData dm;
        dm.Abrir(origem);
        TProgMusDia linhas = dm.Linhas();
        int i = TProgMusPosicoes::Localizar(linhas, 8, 2);
        TProgMusNovaLinha m = progEdNova('M');
        m.musicaId = musicas[2];
        ProgMusEdicao::Aplicar(linhas, i + 1, m, false, origem, {false, QDate::currentDate()});
        for (TProgMusLinha &l : linhas)
            if ((l.hora == 8 && l.codigo == 'U') || (l.hora == 9 && l.posicao == 1)) {
                l.codigo = 'M';
                l.musicaId = l.hora == 9 ? musicas[1] : musicas[std::size_t(l.posicao - 1)];
                l.alterada = true;
            }
        ASSERT_EQ(dm.Gravar(linhas), 0);
    }
    ProgMusicalServidor::TCopiaProgramacao c;
    c.empresaOrigem = c.empresaDestino = c.empresaSessao = servidor->Empresa;
    c.dataOrigem = origem;
    c.dataDestino = destino;
    c.horaInicioOrigem = 8;
    c.horaFimOrigem = 9;
    c.horaInicioDestino = 8;
    c.bloco = false;
    // The target day does not exist yet: it is made from its weekday's model first.
    EXPECT_TRUE(ProgMusicalServidor::CopiarProgramacao(servidor->Servidor().database(), c));
    // Hour 8's third song went to hour 9's first slot, and hour 9's own song did not write over
    // it: it took the next slot.
    EXPECT_EQ(noServidor(destino, 8, 1), QStringLiteral("M:%1:1").arg(musicas[0]));
    EXPECT_EQ(noServidor(destino, 8, 2), QStringLiteral("M:%1:1").arg(musicas[1]));
    EXPECT_EQ(noServidor(destino, 9, 1), QStringLiteral("M:%1:1").arg(musicas[2]));
    EXPECT_EQ(noServidor(destino, 9, 2), QStringLiteral("M:%1:1").arg(musicas[1]));
    // Hours 8..10 of the origin (three songs in 8, none later) into 22..23 is too long a range.
    c.horaFimOrigem = 10;
    c.horaInicioDestino = 22;
    EXPECT_THROW(ProgMusicalServidor::CopiarProgramacao(servidor->Servidor().database(), c), EError);
    // Three songs of hour 8 into hour 23 alone: two slots, so it stops instead of overwriting.
    c.horaFimOrigem = 8;
    c.horaInicioDestino = 23;
    try {
        ProgMusicalServidor::CopiarProgramacao(servidor->Servidor().database(), c);
        ADD_FAILURE() << "no error";
    } catch (const EError &e) {
        EXPECT_TRUE(
            e.message().endsWith(QStringLiteral("Espaços insuficientes no destino. Cópia não pode ser realizada!")))
            << e.message().toStdString();
    }
    // A block copy replaces the target hours' rows by the origin's, in their order.
    c.horaInicioDestino = 8;
    c.horaFimOrigem = 8;
    c.bloco = true;
    EXPECT_FALSE(ProgMusicalServidor::CopiarProgramacao(servidor->Servidor().database(), c));
    EXPECT_EQ(noServidor(destino, 8, 3), QStringLiteral("M:%1:0").arg(musicas[2]));

    // Through the service the right "Musical - Cópia da Programação" is the server's to check.
    servidor->Entrar(QStringLiteral("lia"), QStringLiteral("l1a"));
    EXPECT_THROW(CoMusicalService::Create(servidor->Mensagem(), servidor->Canal())
                     ->CopiarProgramacao(servidor->Empresa, TDateTime::fromDate(origem), 8, 8, servidor->Empresa,
                                         TDateTime::fromDate(destino), 8, true),
                 EError);
}

// A program item comes from the item-files picker (the company's files only), its file is drawn
// again by hand, and the editor shows the actions of an item's row.
TEST_F(ProgMusEditor, AProgramItemIsPickedItsFileSwappedAndItsActionsShown)
{
    const QString empresa = servidor->Empresa;
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES ('{OUTRA}', 'Outra')"));
    servidor->Executar(
        QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PR}', 'Jornal', ?)"),
        {empresa});
    servidor->Executar(QStringLiteral(
        "INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES ('{PO}', 'Alheio', '{OUTRA}')"));
    servidor->Executar(QStringLiteral(
        "INSERT INTO ITENS_PROGRAMA (ITENS_ID, CODIGOPROGRAMA, DESCRICAO) VALUES ('{IT}', '{PR}', 'Abertura')"));
    servidor->Executar(QStringLiteral(
        "INSERT INTO ITENS_PROGRAMA (ITENS_ID, CODIGOPROGRAMA, DESCRICAO) VALUES ('{IO}', '{PO}', 'Outra')"));
    const struct
    {
        const char *id, *item, *arquivo, *empresa;
    } arquivos[] = {{"{A1}", "{IT}", "abertura1", nullptr},
                    {"{A2}", "{IT}", "abertura2", nullptr},
                    {"{A3}", "{IO}", "alheio", "{OUTRA}"}};
    for (const auto &a : arquivos)
        servidor->Executar(
            QStringLiteral("INSERT INTO ITENS_PROGRAMA_ARQUIVO (ARQUIVOS_ID, CODIGOITEM, ARQUIVO, TEMPO, EMPRESA_ID)"
                           " VALUES (?, ?, ?, 900, ?)"),
            {QString::fromLatin1(a.id), QString::fromLatin1(a.item), QString::fromLatin1(a.arquivo),
             a.empresa ? QString::fromLatin1(a.empresa) : empresa});
    const QDate dia = criarDia(2);
    // An item row without a file (as a model leaves it) gets one drawn when the day opens.
    servidor->Executar(
        QStringLiteral(
            "INSERT INTO PROGRAMACAO_MUSICAL (ID, EMPRESA, DATA, HORA, POSICAO, CODIGO, ITEM_ID, AUTOMATICO, LOCUTOR)"
            " VALUES (?, ?, ?, 5, 3, 'I', '{IT}', '1', '0')"),
        {Guid::create(), empresa, QDateTime(dia, QTime(0, 0))});
    TFormProgMusical form;
    form.resize(1000, 700);
    form.SetData(dia);
    form.show();
    const QString sorteado =
        servidor
            ->Escalar(QStringLiteral("SELECT ARQUIVO_ID || ':' || AUTOMATICO FROM PROGRAMACAO_MUSICAL"
                                     " WHERE DATA >= ? AND DATA < ? AND HORA = 5 AND CODIGO = 'I'"),
                      {QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))})
            .toString();
    EXPECT_TRUE(sorteado == u"{A1}:1" || sorteado == u"{A2}:1") << sorteado.toStdString();
    form.IrParaHora(10);
    form.Focar(form.Focado() + 1);
    EXPECT_TRUE(form.ActionPrograma->isEnabled());

    QStringList oferecidos;
    QuandoModal([&](QWidget *w) {
        auto *c = qobject_cast<TFormItemDeProgramaArquivoCon *>(w);
        if (!c) {
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        c->Pesquisar();
        TQueryDataSet &ds = *c->DataSet();
        for (int i = 0; i < ds.RecordCount(); ++i)
            oferecidos << ds.ValueAt(i, ds.FieldByName(QStringLiteral("ARQUIVO"))).toString();
        EXPECT_TRUE(ds.Locate(QStringLiteral("ARQUIVOS_ID"), TVariant(QStringLiteral("{A1}"))));
        telaTeste::salvarTela(*c, png("editor-item-programa"));
        c->ActionSelecionar->trigger();
    });
    form.ActionPrograma->trigger();
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("abertura1"), QStringLiteral("abertura2")}));
    const auto itemNoServidor = [&] {
        return servidor
            ->Escalar(QStringLiteral("SELECT ITEM_ID || ':' || ARQUIVO_ID || ':' || AUTOMATICO FROM PROGRAMACAO_MUSICAL"
                                     " WHERE DATA >= ? AND DATA < ? AND HORA = 10 AND CODIGO = 'I'"),
                      {QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))})
            .toString();
    };
    EXPECT_EQ(itemNoServidor(), QStringLiteral("{IT}:{A1}:0"));

    // The item's row: the program and the item, the file swap and the file's form offered.
    int item = -1;
    for (std::size_t i = 0; i < form.Linhas().size(); ++i)
        if (form.Linhas()[i].codigo == 'I' && form.Linhas()[i].hora == 10)
            item = int(i);
    ASSERT_GE(item, 0);
    EXPECT_EQ(form.Linhas()[std::size_t(item)].hora, 10);
    EXPECT_EQ(form.Linhas()[std::size_t(item)].posicao, 1);
    form.Focar(item);
    EXPECT_TRUE(form.ActionTrocarItemPrograma->isVisible());
    EXPECT_TRUE(form.ActionAbrirCadastroItemPrograma->isVisible());
    EXPECT_FALSE(form.ActionTrocarMusicaPerfil->isVisible());
    form.ActionTrocarItemPrograma->trigger();
    EXPECT_EQ(itemNoServidor(), QStringLiteral("{IT}:{A2}:0"));
    form.Focar(item);
    form.ActionTrocarItemPrograma->trigger();
    EXPECT_EQ(itemNoServidor(), QStringLiteral("{IT}:{A1}:0"));
    form.Focar(item - 1);
    EXPECT_FALSE(form.ActionTrocarItemPrograma->isVisible());
    EXPECT_FALSE(form.ActionAbrirCadastroItemPrograma->isVisible());

    // The model's "Programa": the item, then how many times.
    TFormModeloMan modelo;
    modelo.SetCodigoModelo(progEdModelo);
    modelo.Focar(0);
    QuandoModal([&](QWidget *w) {
        auto *c = qobject_cast<TFormBaseConsultaCadastro *>(w);
        if (!c) {
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        c->Pesquisar();
        EXPECT_TRUE(c->DataSet()->Locate(QStringLiteral("ITENS_ID"), TVariant(QStringLiteral("{IT}"))));
        QuandoModal(
            [](QWidget *q) {
                auto *input = qobject_cast<TFormInput *>(q);
                ASSERT_NE(input, nullptr);
                input->Edit->setText(QStringLiteral("2"));
                input->accept();
            },
            c);
        c->ActionSelecionar->trigger();
    });
    modelo.ActionPrograma->trigger();
    QStringList itensModelo;
    for (const TProgMusLinha &l : modelo.ModeloDM().Itens())
        if (l.codigo == 'I')
            itensModelo << l.itemId + u'|' + l.descricao;
    EXPECT_EQ(itensModelo.size(), 2) << itensModelo.join(u',').toStdString();
    EXPECT_EQ(itensModelo.value(0).section(u'|', 0, 0), QStringLiteral("{IT}"));
}

// With AudioVAULT as the station's system, the "Inserir" menus of both editors carry its
// commands, and a command chosen there lands in that editor at the time asked.
TEST_F(ProgMusEditor, AudioVaultCommandsReachTheEditorWhoseMenuTheyCameFrom)
{
    RegistrarIntegracao();
    const auto semSistema = qScopeGuard([] { GetParamManager().SetParamValue(QStringLiteral("PlayerID"), QString()); });
    {
        TFormProgMusical semComandos;
        EXPECT_EQ(semComandos.MenuInserir->findChild<QMenu *>(QStringLiteral("MenuComandosAudioVault")), nullptr);
    }
    GetParamManager().SetParamValue(QStringLiteral("PlayerID"), TAudioVaultFactoryEVR::IdEVR);
    const QDate dia = criarDia(2);
    TFormProgMusical form;
    form.SetData(dia);
    form.IrParaHora(7);
    form.Focar(form.Focado() + 1);
    auto *sub = form.MenuInserir->findChild<QMenu *>(QStringLiteral("MenuComandosAudioVault"));
    ASSERT_NE(sub, nullptr);
    QAction *start = nullptr;
    for (QAction *a : sub->actions())
        if (a->text() == u"Start")
            start = a;
    ASSERT_NE(start, nullptr);
    QuandoModal([](QWidget *w) {
        auto *h = qobject_cast<TFormHorario *>(w);
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->EditHora->isEnabled());
        h->EditMinuto->setValue(20);
        h->accept();
    });
    start->trigger();
    const QString k =
        servidor
            ->Escalar(QStringLiteral("SELECT HORA || ':' || POSICAO || ':' || DESCRICAO FROM PROGRAMACAO_MUSICAL"
                                     " WHERE DATA >= ? AND DATA < ? AND CODIGO = 'K'"),
                      {QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))})
            .toString();
    EXPECT_EQ(k, QStringLiteral("7:1:STR"));

    TFormModeloMan modelo;
    modelo.SetCodigoModelo(progEdModelo);
    auto *subModelo = modelo.MenuInserir->findChild<QMenu *>(QStringLiteral("MenuComandosAudioVault"));
    ASSERT_NE(subModelo, nullptr);
    EXPECT_NE(subModelo, sub);
    modelo.Focar(TProgMusPosicoes::Localizar(modelo.ModeloDM().Itens(), 3, 1));
    QuandoModal([](QWidget *w) { qobject_cast<TFormHorario *>(w)->accept(); });
    subModelo->actions().first()->trigger();
    QStringList comandos;
    for (const TProgMusLinha &l : modelo.ModeloDM().Itens())
        if (l.codigo == 'K')
            comandos << l.descricao;
    EXPECT_EQ(comandos, QStringList{QStringLiteral("RMO;1")});
}

// The editor's grid exported as it is shown (the columns the user chose included), and the
// model printed under its name.
TEST_F(ProgMusEditor, TheGridExportsWhatItShowsAndTheModelPrintsUnderItsName)
{
    const QDate dia = criarDia(2);
    TFormProgMusical form;
    form.SetData(dia);
    form.tvProg->setColumnHidden(TProgMusGradeModelo::cHora, false);
    TProgMusGradeEspelho espelho(*form.tvProg, &form);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("dia.txt"));
    TGridExport::Exportar(espelho.Grid().Controller(), tgeTexto, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1 + 24 * 3);
    EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("Previsão\tIntérprete / Programa")))
        << linhas.first().toStdString();
    EXPECT_TRUE(linhas.first().endsWith(QStringLiteral("\tHora"))) << linhas.first().toStdString();
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("Pop"))) << linhas[2].toStdString();
    // The forecast is a time code: hours, minutes, seconds and the frame.
    const QRegularExpression previsao(TTimeFormat::FramesPorSegundo() > 1 ? QStringLiteral("^00:00:00\\.\\d+\t")
                                                                          : QStringLiteral("^00:00:00\t"));
    EXPECT_TRUE(previsao.match(linhas[1]).hasMatch()) << linhas[1].toStdString();

    TFormModeloMan modelo;
    modelo.SetCodigoModelo(progEdModelo);
    modelo.SetNomeModelo(QStringLiteral("Semana"));
    QString titulo;
    TPrintControlWrapper::Registrar();
    QuandoModal([&](QWidget *w) {
        titulo = w->windowTitle();
        telaTeste::salvarTela(*w, png("modelo-impressao"));
        w->close();
    });
    modelo.ActionImprimir->trigger();
    EXPECT_TRUE(titulo.contains(QStringLiteral("Semana"))) << titulo.toStdString();
}

// "Músicas Rejeitadas" counts the listeners' rejections between the days and times asked; an
// end time before the start is refused before anything is read.
TEST_F(ProgMusEditor, TheRejectedSongsConsultCountsWithinTheDaysAndTimesAsked)
{
    const QDate hoje = QDate::currentDate();
    const struct
    {
        int musica;
        QTime quando;
    } rejeicoes[] = {{0, QTime(9, 0)}, {0, QTime(10, 30)}, {2, QTime(9, 15)}, {2, QTime(20, 0)}};
    for (const auto &r : rejeicoes)
        servidor->Executar(
            QStringLiteral("INSERT INTO MUSICAS_REJEITADAS (ID, EMPRESA_ID, MUSICA_ID, DATA_HORA) VALUES (?, ?, ?, ?)"),
            {Guid::create(), servidor->Empresa, musicas[r.musica], QDateTime(hoje, r.quando)});
    TFormMusicasRejeitadas form;
    form.resize(800, 500);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Periodo->DataInicio(), hoje);
    EXPECT_EQ(form.Horario->HoraFim(), QTime(23, 59, 59));
    form.Horario->SetHoraInicio(QTime(8, 0));
    form.Horario->SetHoraFim(QTime(12, 0));
    form.Pesquisar();
    TQueryDataSet &ds = *form.Dm()->cdsMusicasRejeitadas;
    QStringList vistas;
    for (int i = 0; i < ds.RecordCount(); ++i)
        vistas << ds.ValueAt(i, ds.FieldByName(QStringLiteral("NOME"))).toString() + u'|'
                      + ds.ValueAt(i, ds.FieldByName(QStringLiteral("QTD"))).toString();
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("Canção 0|2"), QStringLiteral("Canção 2|1")}));
    EXPECT_TRUE(form.GetTituloRelatorio().startsWith(QStringLiteral("Músicas Rejeitadas")))
        << form.GetTituloRelatorio().toStdString();
    telaTeste::salvarTela(form, png("musicas-rejeitadas"));

    form.Horario->SetHoraInicio(QTime(13, 0));
    try {
        form.AplicarFiltros();
        ADD_FAILURE() << "no error";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Intervalo de horário inválido!"));
    }
}

TEST(ProgMusInsercaoTest, WhereAChosenSongGoesAndTheHourItsSearchShows)
{
    const TProgMusDia dia = progEdDia();
    struct Caso
    {
        int focado;
        bool substituir;
        int hora;
    } casos[] = {
        {-1, false, 0}, // no focus
        {5, false, 1}, // the slot of hour 1: the song fills it
        {4, false, 0}, // the header of hour 1: the song ends hour 0
        {6, false, 1}, // a song: the new one goes in front of it
        {6, true, 1}, // ... or replaces it
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ProgMusInsercao::HoraDaBusca(dia, c.focado, c.substituir), c.hora) << c.focado;

    // Filled or replaced: the focused row itself, the day unchanged.
    for (const auto &[focado, substituir] : {std::pair{5, false}, std::pair{6, true}}) {
        TProgMusDia d = dia;
        EXPECT_EQ(ProgMusInsercao::LugarDaMusica(d, focado, substituir), focado);
        EXPECT_EQ(progEdLugares(d), progEdLugares(dia));
    }
    // In front of a song: the conflicts are checked on an empty slot put in its place.
    TProgMusDia d = dia;
    const int i = ProgMusInsercao::LugarDaMusica(d, 6, false);
    ASSERT_EQ(d.size(), dia.size() + 1);
    EXPECT_EQ(d[std::size_t(i)].codigo, 'U');
    EXPECT_EQ(d[std::size_t(i)].hora, 1);
    EXPECT_EQ(d[std::size_t(i) + 1].musicaId, QStringLiteral("m1"));
}

TEST(ProgMusInsercaoTest, TheProfileDrawTriesEachSongOnceAndTakesAnyThatMeetsNoConflict)
{
    TDataSet ds;
    NovoCampo(ds, "CODIGO", TFieldType::ftString, 10, "Código");
    ds.CreateDataSet();
    for (const char *codigo : {"a", "b", "c", "d"}) {
        ds.Append();
        CampoDe(ds, "CODIGO").SetAsString(QString::fromLatin1(codigo));
        ds.Post();
    }
    // Every song in conflict: each is tried once, and the draw says so.
    QStringList tentadas;
    QRandomGenerator aleatorio(1);
    EXPECT_FALSE(ProgMusInsercao::SortearSemChoque(
        ds,
        [&](const TDataSet &m) {
            tentadas << CampoDe(m, "CODIGO").AsString();
            return true;
        },
        aleatorio));
    tentadas.sort();
    EXPECT_EQ(tentadas, (QStringList{"a", "b", "c", "d"}));
    // "a" and "b" in conflict: the song left current is "c" or "d", and over some draws both.
    QSet<QString> escolhidas;
    for (quint32 semente = 0; semente < 40; ++semente) {
        QRandomGenerator r(semente);
        ASSERT_TRUE(ProgMusInsercao::SortearSemChoque(
            ds,
            [](const TDataSet &m) {
                const QString c = CampoDe(m, "CODIGO").AsString();
                return c == u"a" || c == u"b";
            },
            r));
        escolhidas.insert(CampoDe(ds, "CODIGO").AsString());
    }
    EXPECT_EQ(escolhidas, (QSet<QString>{"c", "d"}));
    // An empty profile has nothing to draw.
    TDataSet vazio;
    NovoCampo(vazio, "CODIGO", TFieldType::ftString, 10, "Código");
    vazio.CreateDataSet();
    EXPECT_FALSE(ProgMusInsercao::SortearSemChoque(
        vazio, [](const TDataSet &) { return false; }, aleatorio));
}

TEST(ProgMusInsercaoTest, TheSearchGoesOnFromTheFocusAndStartsTheDayAgain)
{
    const TProgMusDia dia = progEdDia();
    ProgMusInsercao::TProgMusLocalizador l;
    // Nothing found: no search goes on.
    EXPECT_EQ(l.Iniciar(dia, 0, QStringLiteral("ninguém")), -1);
    EXPECT_FALSE(l.Ativo());
    EXPECT_EQ(l.Proxima(dia, 0), -1);
    EXPECT_EQ(l.Iniciar(TProgMusDia{}, 0, QStringLiteral("ana")), -1);
    // From the focused row, then on after each match, past the last one to the first.
    EXPECT_EQ(l.Iniciar(dia, -1, QStringLiteral("ana")), 2);
    EXPECT_TRUE(l.Ativo());
    EXPECT_EQ(l.Proxima(dia, 2), 6);
    EXPECT_EQ(l.Proxima(dia, 6), 10);
    EXPECT_EQ(l.Proxima(dia, 10), 2);
    // The focus moved back to an hour before the last match: from the start of that hour.
    EXPECT_EQ(l.Proxima(dia, 7), 10);
    EXPECT_EQ(l.Proxima(dia, 5), 6);
    l.Limpar();
    EXPECT_FALSE(l.Ativo());
}
