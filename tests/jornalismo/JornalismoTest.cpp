// The newsroom on the client against the in-process server: a new text's defaults, the review
// right asked by the client and again by the server, the hour's form, the announcer's day of
// reviewed texts with the company group, the read flag, the events' dates, the consult's
// default filters and the printed pages of the texts.

#include "../ui/ServidorDeTeste.h"

#include "comercial/ComercialArea.h"
#include "gravacao/GravacaoArea.h"
#include "jornalismo/JornalismoArea.h"

#include "jornalismo/ConfigJornalismo.h"
#include "jornalismo/FichaLocutor.h"
#include "jornalismo/Testemunhal.h"
#include "jornalismo/JornalismoData.h"
#include "jornalismo/JornalismoForms.h"
#include "jornalismo/JornalismoReport.h"

#include "core/Autorizacao.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "report/TextMeasurer.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolBar>
#include <QTemporaryDir>
#include <QSet>

namespace {

// Runs f and turns the outcome into text: the message of the EError it threw, or a null QString
// when it returned. Comparing the result with QString() therefore asserts that nothing was
// refused. An exception that is not an EError passes through and fails the test.
QString mensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

// Lines of 5 mm; a body holding "LONGO" needs 200 mm, any other 20 mm.
class TMedidorFixo : public ITextMeasurer
{
public:
    // Fixed heights make the page counts depend on the layout rules alone, not on the fonts
    // installed on the machine.
    double textHeight(const QString &, const TReportFont &, double, bool) override { return 5.0; }
    double htmlHeight(const QString &html, double) override { return html.contains(u"LONGO") ? 200.0 : 20.0; }
};

// The 41 seconds matter: a text made at this moment must get the hour 09:05, with the seconds
// dropped.
const QDateTime noveECinco(QDate(2026, 3, 2), QTime(9, 5, 41));

} // namespace

// Gives every test its own server, logged in, with the process-wide hooks (default provider,
// parameters, authorization, clock) pointing at it. TearDown must undo each of them, because they
// outlive the fixture object.
class JornalismoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerComercialArea();
        registerJornalismoArea();
        registerGravacaoArea();
    }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        // The tests build their data modules without naming a provider, so this has to be set
        // before the first one is made. It points into servidor, and TearDown resets it to null
        // while the server still exists.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        TParamManager &params = GetParamManager();
        // The parameter manager is shared by the whole process, so from the second test on the
        // settings are already registered and must not be registered again.
        if (!params.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(params);
            RegisterSessionSettings(params);
        }
        RegistrarModulosJornalismo();
        // Drops the remote parameters of the previous test first. Refresh stays last, after the
        // backend factory and the company are set.
        params.CloseRemote();
        params.SetRemoteBackendFactory([] { return std::make_unique<TDataSetParams>(); });
        params.SetCompanyID(servidor->Empresa);
        params.Refresh();
        GetAutorizacao().SetFullAccess([this] { return todos; });
        GetAutorizacao().SetVerificador(
            [this](const QString &id, const QString &) { return todos || direitos.contains(id.toInt()); });
        // The clock is a replaceable function; pinned here, it makes "today" 2 March 2026 in the
        // client code that asks it.
        TdmJornalismo::Agora() = [] { return noveECinco; };
    }
    void TearDown() override
    {
        TdmJornalismo::Agora() = [] { return QDateTime::currentDateTime(); };
        // Only the test of the event dates replaces this one, but it is put back here so that a
        // failed assertion there cannot leave a false year to later tests.
        TEventoDM::AnoAtual() = [] { return QDate::currentDate().year(); };
        // No event loop runs between tests, so objects waiting on deleteLater are destroyed here,
        // while the provider and the server they may use are still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        GetLookup().LiberarInstancias();
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        GetParamManager().CloseRemote();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
        GetParamManager().SetUserID(QString());
    }

    // A text stored straight in the table.
    void gravado(const char *codigo, const QDate &dia, const char *revisado, const QVariant &empresa,
                 const char *hora = "10:00", const char *texto = "{\\rtf1 Bom dia}")
    {
        // Goes around the data module, so neither its defaults nor its checks apply: the row has
        // no author, and the code may be a readable word in braces. A null company marks a text
        // meant for every company.
        servidor->Executar(QStringLiteral("INSERT INTO JORNALISMO (CODIGO, DATA, HORA, ASSUNTO, REVISADO, TEXTO,"
                                          " EMPRESA) VALUES (?, ?, ?, 'Assunto', ?, ?, ?)"),
                           {QString::fromLatin1(codigo), dia.startOfDay(), QString::fromLatin1(hora),
                            QString::fromLatin1(revisado), QString::fromLatin1(texto), empresa});
    }
    // Leaves the new record in insert state with only the subject and the body filled. The caller
    // changes what it needs and posts, so the other fields still show the defaults.
    void novo(TdmJornalismo &dm)
    {
        if (!dm.cdsJornalismo->Active())
            dm.cdsJornalismo->Open();
        dm.cdsJornalismo->Append();
        CampoDe(*dm.cdsJornalismo, "ASSUNTO").SetAsString(QStringLiteral("Trânsito"));
        CampoDe(*dm.cdsJornalismo, "TEXTO").SetAsString(QStringLiteral("{\\rtf1 A ponte está fechada.}"));
    }
    // Walks the whole data set and leaves the cursor at its end. The codes are trimmed and sorted,
    // so neither padding nor the order of the rows affects a comparison.
    QStringList codigos(TDataSet &ds)
    {
        QStringList l;
        ds.First();
        while (!ds.Eof()) {
            l << CampoDe(ds, "CODIGO").AsString().trimmed();
            ds.Next();
        }
        l.sort();
        return l;
    }

    std::unique_ptr<TServidorDeTeste> servidor;
    QSet<int> direitos;
    bool todos = true;
};

TEST_F(JornalismoTest, ANewTextAtFivePastNineTakesTheHourTheDayAndTheCompany)
{
    TdmJornalismo dm;
    novo(dm);
    TDataSet &j = *dm.cdsJornalismo;
    EXPECT_EQ(CampoDe(j, "HORA").AsString(), QStringLiteral("09:05"));
    EXPECT_EQ(CampoDe(j, "DATA").AsDateTime().date(), QDate(2026, 3, 2));
    EXPECT_EQ(CampoDe(j, "REVISADO").AsString(), QStringLiteral("0"));
    EXPECT_EQ(CampoDe(j, "EMPRESA").AsString().trimmed(), servidor->Empresa);
    // A GUID in text form with its braces: 32 hexadecimal digits, 4 hyphens and 2 braces.
    EXPECT_EQ(CampoDe(j, "CODIGO").AsString().size(), 38);
    // The hour's form before anything is stored.
    for (const char *hora : {"25:00", "12:7", "12:60", "9:5"}) {
        // A refused Post keeps the record in insert state, so the next value goes into the same
        // record. 25:00 and 12:60 are out of range; 12:7 and 9:5 lack the two digits of each part.
        CampoDe(j, "HORA").SetAsString(QString::fromLatin1(hora));
        EXPECT_EQ(mensagem([&] { j.Post(); }), QStringLiteral("Hora inválida.")) << hora;
    }
    CampoDe(j, "HORA").SetAsString(QStringLiteral("23:59"));
    ASSERT_EQ(mensagem([&] { j.Post(); }), QString());
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT HORA FROM JORNALISMO")).toString(), QStringLiteral("23:59"));
}

TEST_F(JornalismoTest, ReviewNeedsRight90OnTheClientAndOnTheServer)
{
    // With only right 4 on the client, the verifier answers no for right 90 and the refusal comes
    // from Post, before anything reaches the server.
    todos = false;
    direitos = {4};
    const QString negado = QStringLiteral("Você não tem permissão para executar esta tarefa.");
    TdmJornalismo dm;
    novo(dm);
    TDataSet &j = *dm.cdsJornalismo;
    CampoDe(j, "REVISADO").SetAsString(QStringLiteral("1"));
    EXPECT_EQ(mensagem([&] { j.Post(); }), negado);
    // The refused record is still being inserted; clearing the flag is enough for the same record
    // to be accepted.
    CampoDe(j, "REVISADO").SetAsString(QStringLiteral("0"));
    ASSERT_EQ(mensagem([&] { j.Post(); }), QString());
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    // Other changes of a stored text pass; the flag does not.
    j.Edit();
    CampoDe(j, "ASSUNTO").SetAsString(QStringLiteral("Tempo"));
    EXPECT_EQ(mensagem([&] { j.Post(); }), QString());
    j.Edit();
    CampoDe(j, "REVISADO").SetAsString(QStringLiteral("1"));
    EXPECT_EQ(mensagem([&] { j.Post(); }), negado);
    // Discards the refused edit, so that only the change of subject is left to send.
    j.Cancel();
    ASSERT_EQ(dm.ApplyUpdates(0), 0);

    // A writer whose client lets everything pass is refused by the server.
    servidor->CriarUsuario(QStringLiteral("redator"), QStringLiteral("redator-pw1"), {2, 4});
    // From here the same provider works for redator, who has rights 2 and 4 on the server but not
    // 90.
    servidor->Entrar(QStringLiteral("redator"), QStringLiteral("redator-pw1"));
    // Opens the client's check completely. The Post below then passes, and the refusal expected
    // from ApplyUpdates can only be the server's.
    todos = true;
    TdmJornalismo dmRedator;
    dmRedator.cdsJornalismo->Open();
    TDataSet &r = *dmRedator.cdsJornalismo;
    ASSERT_FALSE(r.IsEmpty());
    r.Edit();
    CampoDe(r, "REVISADO").SetAsString(QStringLiteral("1"));
    r.Post();
    EXPECT_EQ(mensagem([&] { dmRedator.ApplyUpdates(0); }), negado);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT REVISADO FROM JORNALISMO")).toString(), QStringLiteral("0"));
}

TEST_F(JornalismoTest, TheAnnouncersDayHoldsTheReviewedTextsOfTheCompanyAndOfEveryCompany)
{
    const QString outra = Guid::create();
    const QDate dia(2026, 3, 2);
    // Two rows that belong to the day, then three that each break one condition only: another
    // company, not reviewed, the day before. A wrong result thus points at the condition that
    // failed.
    gravado("{PROPRIO}", dia, "1", servidor->Empresa);
    gravado("{TODAS}", dia, "1", QVariant());
    gravado("{OUTRA}", dia, "1", outra);
    gravado("{RASCUNHO}", dia, "0", servidor->Empresa);
    gravado("{ONTEM}", dia.addDays(-1), "1", servidor->Empresa);
    TdmJornalismo dm;
    dm.Abrir(dia);
    EXPECT_EQ(codigos(*dm.cdsJornalismo), (QStringList{QStringLiteral("{PROPRIO}"), QStringLiteral("{TODAS}")}));
    dm.Abrir(dia.addDays(1));
    EXPECT_TRUE(dm.cdsJornalismo->IsEmpty());
    // The read flag is the text's, set and cleared at once.
    dm.Abrir(dia);
    // Marking acts on the row under the cursor, so the text must be located first.
    ASSERT_TRUE(dm.cdsJornalismo->Locate(QStringLiteral("CODIGO"), {TVariant(QStringLiteral("{TODAS}"))}));
    dm.MarcarComoLido();
    // Read from the table with no ApplyUpdates in between, which proves that the marking stores
    // itself. The 9 is the hour of the clock pinned in SetUp.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT LIDO_EM FROM JORNALISMO WHERE CODIGO = '{TODAS}'"))
                  .toDateTime()
                  .time()
                  .hour(),
              9);
    dm.MarcarComoNaoLido();
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT LIDO_EM FROM JORNALISMO WHERE CODIGO = '{TODAS}'")).isNull());
}

TEST_F(JornalismoTest, EventDatesWithAndWithoutAYear)
{
    // One date as typed, the year taken as current, and whether it must pass. "29/02" fails with
    // 2025 and passes with 2024, while a typed 2023 wins over a current 2024. A year that is not a
    // number, such as "abc", does not make 5 September invalid; an empty day does.
    struct Caso
    {
        const char *dia, *mes, *ano;
        int anoAtual;
        bool valida;
    };
    // Without a year the current one decides: 29 February only in a leap year.
    const Caso casos[] = {{"29", "02", "", 2025, false},     {"29", "02", "", 2024, true},
                          {"29", "02", "2023", 2024, false}, {"31", "04", "", 2024, false},
                          {"5", "9", "", 2025, true},        {"05", "09", "abc", 2025, true},
                          {"", "09", "", 2025, false}};
    for (const Caso &c : casos) {
        TEventoDM::AnoAtual() = [ano = c.anoAtual] { return ano; };
        const QString m = mensagem([&] {
            TEventoDM::ValidarData(QString::fromLatin1(c.dia), QString::fromLatin1(c.mes), QString::fromLatin1(c.ano));
        });
        EXPECT_EQ(m, c.valida ? QString() : QStringLiteral("Data inválida.")) << c.dia << "/" << c.mes << "/" << c.ano;
    }
    // Stored with two digits; today's events come from the server's day.
    TEventoDM::AnoAtual() = [] { return 2025; };
    TEventoDM dm;
    dm.cdsEventos->Open();
    // The machine's real date, not the pinned one, because Carregar below selects by the server's
    // day.
    const QDate hoje = QDate::currentDate();
    dm.cdsEventos->Append();
    CampoDe(*dm.cdsEventos, "DESCRICAO").SetAsString(QStringLiteral("Dia do Radialista"));
    // Written without a leading zero on purpose: on the 5th the field receives "5" and must read
    // "05" after Post.
    CampoDe(*dm.cdsEventos, "DIA").SetAsString(QString::number(hoje.day()));
    CampoDe(*dm.cdsEventos, "MES").SetAsString(QString::number(hoje.month()));
    // The current year was set to 2025 above, so if the test runs on a 29 February the date is
    // valid only with a leap year typed in.
    if (hoje.month() == 2 && hoje.day() == 29)
        CampoDe(*dm.cdsEventos, "ANO").SetAsString(QStringLiteral("2024"));
    ASSERT_EQ(mensagem([&] { dm.cdsEventos->Post(); }), QString());
    EXPECT_EQ(CampoDe(*dm.cdsEventos, "DIA").AsString(), QString::asprintf("%02d", hoje.day()));
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    dm.Carregar();
    EXPECT_EQ(dm.cdsEventos->RecordCount(), 1);
    // The consult shows the month by its name.
    const QString mes = QString::asprintf("%02d", hoje.month());
    EXPECT_EQ(CampoDe(*dm.cdsEventos, "MES").AsString(), mes);
    // The stored value stays the two-digit number; only the display text turns into the name. A
    // number outside the twelve months, such as 13, comes back unchanged.
    EXPECT_EQ(CampoDe(*dm.cdsEventos, "MES").DisplayText(), NomeDoMesEvento(mes));
    EXPECT_EQ(NomeDoMesEvento(QStringLiteral("03")), QStringLiteral("Março"));
    EXPECT_EQ(NomeDoMesEvento(QStringLiteral("12")), QStringLiteral("Dezembro"));
    EXPECT_EQ(NomeDoMesEvento(QStringLiteral("13")), QStringLiteral("13"));
}

TEST_F(JornalismoTest, TheConsultOpensOnTodaysTextsOfTheLoggedUser)
{
    const QString admin =
        servidor->Escalar(QStringLiteral("SELECT CODIGO FROM USUARIOS WHERE NOME = 'admin'")).toString().trimmed();
    // Set before the form is made, since the consult takes its initial author from the logged
    // user.
    GetParamManager().SetUserID(admin);
    auto *con = new TFormJornalismoCon;
    std::unique_ptr<TFormJornalismoCon> dono(con);
    // The form is the parent of the data module, and dono deletes the form at the end of the test.
    con->SetDataModule(new TdmJornalismo(con));
    TdmJornalismo &dm = *con->DmJornalismo();
    // Written through the data module: the server makes the admin their author.
    novo(dm);
    ASSERT_EQ(mensagem([&] { dm.cdsJornalismo->Post(); }), QString());
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    // With the admin's own text this makes three rows, each shut out by one filter less: no author
    // today, and no author three days ago. The counts below grow accordingly from 1 to 2 to 3.
    gravado("{SEM_AUTOR}", noveECinco.date(), "0", servidor->Empresa);
    gravado("{ANTIGO}", noveECinco.date().addDays(-3), "0", servidor->Empresa);
    con->DoAfterShow();
    EXPECT_EQ(con->Periodo->DataInicio(), noveECinco.date());
    EXPECT_EQ(con->Periodo->DataFim(), noveECinco.date());
    EXPECT_EQ(dm.cdsJornalismo->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsJornalismo, "AUTOR_NOME").AsString(), QStringLiteral("admin"));
    // "Imprimir" with no row selected prints the text on the cursor, not an empty preview.
    const auto perguntaAntes = TFormJornalismoCon::PerguntaUmPorPagina();
    const auto mostrarAntes = TFormJornalismoCon::Mostrar();
    // The two hooks are static and shared by all forms; the guard puts them back even when an
    // assertion leaves the test early.
    auto restaurar = qScopeGuard([&] {
        TFormJornalismoCon::PerguntaUmPorPagina() = perguntaAntes;
        TFormJornalismoCon::Mostrar() = mostrarAntes;
    });
    TFormJornalismoCon::PerguntaUmPorPagina() = [](QWidget *) { return true; };
    // Starts at -1 so that a preview that never opened is told apart from one opened with no rows.
    int impressos = -1;
    TFormJornalismoCon::Mostrar() = [&](TDmJornalismoReport &, TdmJornalismo &d, QWidget *) {
        impressos = d.cdsJornalismo->RecordCount();
    };
    con->Grid->LimparSelecao();
    con->ImprimirTextos();
    EXPECT_EQ(impressos, 1);
    // Without an author every author's texts of the period; without a period every day's.
    con->ComboAutor->Limpar();
    con->Pesquisar();
    EXPECT_EQ(dm.cdsJornalismo->RecordCount(), 2);
    // Clearing the start alone is enough to bring in the text of three days before.
    con->Periodo->SetDataInicio(QDate());
    con->Pesquisar();
    EXPECT_EQ(dm.cdsJornalismo->RecordCount(), 3);
}

TEST_F(JornalismoTest, PrintingGivesOnePagePerTextOrFitsThemAboveTheFooter)
{
    const QDate dia = noveECinco.date();
    gravado("{A}", dia, "1", servidor->Empresa, "08:00", "{\\rtf1 LONGO um}");
    gravado("{B}", dia, "1", servidor->Empresa, "09:00", "{\\rtf1 curto}");
    gravado("{C}", dia, "1", servidor->Empresa, "10:00", "{\\rtf1 LONGO tres}");
    gravado("{D}", dia, "1", servidor->Empresa, "11:00", "{\\rtf1 curto}");
    TdmJornalismo dm;
    dm.Abrir(dia);
    TMedidorFixo medidor;
    // Counts the pages produced for a choice of texts: filters the open data set, binds a new
    // report to it and lays it out with the fixed measurer.
    const auto paginas = [&](bool separar, const QStringList &quais) {
        // The list works as a set: it decides which rows are printed, not their order.
        dm.cdsJornalismo->OnFilterRecord = [&](TDataSet &d) {
            return quais.contains(CampoDe(d, "CODIGO").AsString().trimmed());
        };
        dm.cdsJornalismo->SetFiltered(true);
        TDmJornalismoReport report;
        report.setMeasurer(&medidor);
        report.SepararPorPagina = separar;
        report.Vincular(&dm);
        const int n = int(report.Preparar().pages.size());
        // The filter refers to quais, which ends with this call, so filtering must be off before
        // returning.
        dm.cdsJornalismo->SetFiltered(false);
        return n;
    };
    const QStringList tres{QStringLiteral("{B}"), QStringLiteral("{D}"), QStringLiteral("{A}")};
    EXPECT_EQ(paginas(true, tres), 3);
    // Two short texts share the first page; a long one after them moves to the next.
    EXPECT_EQ(paginas(false, {QStringLiteral("{B}"), QStringLiteral("{D}")}), 1);
    EXPECT_EQ(paginas(false, tres), 2);
    // The first text starts on the first page however long it is; the next long one moves on.
    EXPECT_EQ(paginas(false, {QStringLiteral("{A}"), QStringLiteral("{C}")}), 2);
}

TEST_F(JornalismoTest, AnyTextLongerThanAPagePrintsWholeOverTheNextPages)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QDate dia = noveECinco.date();
    // The accents are RTF escapes, two hexadecimal digits after \', so the bytes stored in the
    // table stay plain ASCII.
    QByteArray rtf = "{\\rtf1 ";
    // Thirty numbered paragraphs fill more than one page, and the numbers let each be looked up in
    // the printed result. No fixed measurer is set in this test: the real text heights decide the
    // breaks.
    for (int i = 1; i <= 30; ++i)
        rtf += QByteArray("Par\\'e1grafo ") + QByteArray::number(i)
               + " da mat\\'e9ria longa, lido pelo locutor "
                 "na abertura do jornal da manh\\'e3, com a not\\'edcia completa do dia.\\par ";
    rtf += "}";
    gravado("{A}", dia, "1", servidor->Empresa, "08:00", "{\\rtf1 Primeiro texto curto.}");
    gravado("{B}", dia, "1", servidor->Empresa, "09:00", rtf.constData());
    TdmJornalismo dm;
    dm.Abrir(dia);
    QTemporaryDir pasta;
    for (const bool separar : {false, true}) {
        TDmJornalismoReport report;
        report.SepararPorPagina = separar;
        report.Vincular(&dm);
        const QString pdf = pasta.filePath(QStringLiteral("textos.pdf"));
        QString erro;
        ASSERT_TRUE(report.ExportarPDF(pdf, &erro)) << erro.toStdString();
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so the split gives one part per page and the
        // empty tail is skipped.
        const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
        EXPECT_GE(paginas.size(), 2) << separar;
        // Exactly one match each: zero would be a paragraph lost at a page break, two one printed
        // on both sides. The words after the number keep 1 from matching 11.
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(texto.count(QStringLiteral("Parágrafo %1 da matéria").arg(i)), 1) << i << " " << separar;
        // The last paragraph comes before its page's footer, on the last page.
        const QString ultima = paginas.last();
        const qsizetype fim = ultima.indexOf(QStringLiteral("Parágrafo 30 da matéria"));
        EXPECT_GE(fim, 0) << separar;
        // Both places of %1 take the page total, giving "Página 2 de 2" on the last of two pages.
        // A missing footer gives -1, which fails because fim is at least 0.
        EXPECT_GT(ultima.indexOf(QStringLiteral("Página %1 de %1").arg(paginas.size())), fim) << separar;
        // Nothing of the text is printed on or under the footer.
        QProcess caixas;
        // This mode lists every word with its box on the page; the vertical coordinates grow
        // downwards, so lower on the paper means a larger y.
        caixas.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(caixas.waitForFinished(30000));
        const QString html = QString::fromUtf8(caixas.readAllStandardOutput());
        const QRegularExpression palavra(QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\" xMax=\"[^\"]*\" "
                                                        "yMax=\"([^\"]*)\">([^<]*)</word>"));
        int pagina = 0, comTexto = 0;
        // What comes before the first page element is the document's head, dropped by mid(1).
        for (const QString &folha : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
            ++pagina;
            // rodape takes the top edge of the footer's word, maisBaixo the lowest bottom edge
            // among the paragraphs' first words. A page without paragraphs keeps 0 and passes the
            // comparison, but a page without a footer fails.
            double rodape = 0, maisBaixo = 0;
            for (auto it = palavra.globalMatch(folha); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.captured(3) == QStringLiteral("Página"))
                    rodape = m.captured(1).toDouble();
                else if (m.captured(3) == QStringLiteral("Parágrafo"))
                    maisBaixo = qMax(maisBaixo, m.captured(2).toDouble());
            }
            EXPECT_GT(rodape, 0.0) << "page " << pagina << " " << separar;
            EXPECT_LT(maisBaixo, rodape) << "page " << pagina << " " << separar;
            comTexto += maisBaixo > 0 ? 1 : 0;
        }
        EXPECT_EQ(pagina, paginas.size());
        // The long text must really be spread over pages, not merely followed by pages with
        // nothing but a footer.
        EXPECT_GE(comTexto, 2) << separar;
    }
}

TEST_F(JornalismoTest, SheetsNeedRight30AndTheCompanyOrEveryCompany)
{
    todos = false;
    // Right 3 without right 30 is not enough to store a sheet, even one of the user's own company.
    direitos = {3};
    TFichaLocutorDM dm;
    dm.cdsFichaLocutor->Open();
    TDataSet &f = *dm.cdsFichaLocutor;
    f.Append();
    CampoDe(f, "DESCRICAO").SetAsString(QStringLiteral("Prefixo"));
    CampoDe(f, "TEXTO").SetAsString(QStringLiteral("{\\rtf1 Rádio Teste}"));
    EXPECT_EQ(CampoDe(f, "EMPRESA").AsString().trimmed(), servidor->Empresa);
    EXPECT_EQ(mensagem([&] { f.Post(); }), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    direitos = {3, 30};
    // A null company makes the sheet valid for every company. The record refused above is still in
    // insert state and is posted again with the new right.
    CampoDe(f, "EMPRESA").Clear();
    ASSERT_EQ(mensagem([&] { f.Post(); }), QString());
    ASSERT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_TRUE(servidor->Escalar(QStringLiteral("SELECT EMPRESA FROM FICHA_LOCUTOR")).isNull());
    // Taking the right away again makes the deletion fail, so the sheet survives for the consult
    // below, which expects to find one row.
    direitos = {3};
    EXPECT_EQ(mensagem([&] { f.Delete(); }), QStringLiteral("Você não tem permissão para executar esta tarefa."));

    // The consult has no search panel, but its tool bar and pop-up menu make, edit and delete.
    TFormFichaLocutorCon con;
    con.SetDataModule(new TFichaLocutorDM(&con));
    con.DoAfterShow();
    ASSERT_EQ(con.DataSet()->RecordCount(), 1);
    // The form itself is never shown here, so isVisible would be false for every child;
    // isVisibleTo asks whether the child would appear along with the form.
    EXPECT_FALSE(con.LayoutControlFiltros->isVisibleTo(&con));
    EXPECT_TRUE(con.BarraFerramentas->isVisibleTo(&con));
    for (QAction *a : {con.ActionNovo, con.ActionEditar, con.ActionExcluir}) {
        EXPECT_TRUE(con.BarraFerramentas->actions().contains(a)) << a->text().toStdString();
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
    }
    QMenu menu;
    con.MenuLinhas(menu);
    // Compares the whole list, so an extra entry or another order in the pop-up menu fails too.
    EXPECT_EQ(menu.actions(), (QList<QAction *>{con.ActionNovo, con.ActionEditar, con.ActionExcluir}));
    const auto pergunta = TFormBaseConsultaCadastro::PerguntaExclusao();
    auto restaurar = qScopeGuard([&] { TFormBaseConsultaCadastro::PerguntaExclusao() = pergunta; });
    // Answers yes in place of the question to the user, which would stop the test.
    TFormBaseConsultaCadastro::PerguntaExclusao() = [](QWidget *, const QString &) { return true; };
    con.Grid->SelecionarRegistros({0});
    // The rights are still {3}: confirming the question does not replace right 30.
    EXPECT_EQ(mensagem([&] { con.Excluir(); }), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    direitos = {3, 30};
    // The row is selected anew, so the second attempt does not depend on what the refused one left
    // selected.
    con.Grid->SelecionarRegistros({0});
    ASSERT_EQ(mensagem([&] { con.Excluir(); }), QString());
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FICHA_LOCUTOR")).toInt(), 0);
}

TEST_F(JornalismoTest, TheTestimonialsOfADayCarryThatDaysReadingsOnly)
{
    // The rows form a chain: the schedule and the readings point at the text, and the text at its
    // client and at a format marked as live.
    const QDate hoje = QDate::currentDate();
    servidor->Executar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE,"
                                      " CADASTRADO_EM) VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', ?)"),
                       {QDateTime::currentDateTime()});
    servidor->Executar(QStringLiteral(
        "INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO, AO_VIVO) VALUES ('{VIVO}', 'Testemunhal', 0, '1')"));
    servidor->Executar(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEXTO)"
                                      " VALUES ('{T1}', '{CLI}', 'Leitura do pão', '{VIVO}', 'Pão quente!')"));
    servidor->Executar(QStringLiteral("INSERT INTO PROG_COMERCIAL (ID, EMPRESA, DATA, HORARIO, POSICAO, TEXTO_ID)"
                                      " VALUES ('{P1}', ?, ?, ?, 1, '{T1}')"),
                       {servidor->Empresa, hoje.startOfDay(), hoje.startOfDay().addSecs(9 * 3600)});
    // Stores one reading of the same text at the given moment; only the moment decides whether it
    // counts for the day.
    const auto leitura = [&](const char *id, const QDateTime &quando) {
        servidor->Executar(QStringLiteral("INSERT INTO CML_IRRADIADOS (ID, DATAHORA, TEXTO_ID, EMPRESA_ID)"
                                          " VALUES (?, ?, '{T1}', ?)"),
                           {QString::fromLatin1(id), quando, servidor->Empresa});
    };
    leitura("{L1}", hoje.startOfDay().addSecs(10 * 3600));
    leitura("{L2}", hoje.startOfDay().addSecs(8 * 3600));
    // An hour before midnight, hence on the previous day: of the three readings only the ones at
    // 10:00 and 8:00 are counted below.
    leitura("{ONTEM}", hoje.startOfDay().addSecs(-3600));
    TTestemunhalDM dm;
    dm.Carregar(hoje);
    ASSERT_EQ(dm.cdsTextos->RecordCount(), 1);
    EXPECT_EQ(CampoDe(*dm.cdsTextos, "CLIENTE").AsString(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(dm.Irradiacoes()->RecordCount(), 2);
    // An unknown text is reported by an exception, not by silently leaving the cursor where it
    // was.
    EXPECT_EQ(mensagem([&] { dm.LocalizarTexto(QStringLiteral("{OUTRO}")); }),
              QStringLiteral("Nenhum texto encontrado para este comercial"));
    EXPECT_EQ(mensagem([&] { dm.LocalizarTexto(QStringLiteral("{T1}")); }), QString());
    // Another day: no testimonial.
    dm.Carregar(hoje.addDays(1));
    EXPECT_TRUE(dm.cdsTextos->IsEmpty());
}
