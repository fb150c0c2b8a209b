// The commercial registers through their data modules and screens against the in-process
// server: the commercial-only program checks, the rotating program, formats available in at
// least one company and their time in frames, announcers' unique names, and the rights the
// server enforces for a user without them.

#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "../ui/GravarDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ClienteForms.h"
#include "comercial/ComercialForms.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmFormato.h"
#include "comercial/DmLocutor.h"
#include "comercial/DmPrograma.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/main/IntegracaoFactory.h"
#include "comercial/ComercialArea.h"
#include "comercial/CalhauData.h"
#include "comercial/MaterialData.h"
#include "comercial/VinhetaCalhauForms.h"
#include "comercial/VinhetaData.h"

#include "core/Autorizacao.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <map>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The server goes back exactly as it came, so SetUp can pass this as the preparation step and each
// test starts from what TServidorDeTeste itself sets up.
TServerInstance &comercialPrepararServidor(TServerInstance &s)
{
    return s;
}

// Builds a command line of two words, the program name and the module's switch, and makes the
// module chosen from it current for the whole process. The switch must be one that EscolherModulo
// recognises, because its result is dereferenced at once. Data modules read the current module, so
// the tests call this before creating the ones that should follow it.
void comercialModulo(const char *palavra)
{
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QString::fromLatin1(palavra)}));
}

// The folder is made first because saving a picture does not create missing folders. The result of
// the save is ignored: a picture that cannot be written does not fail the test.
void comercialScreenshot(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

} // namespace

class ComercialCadastros : public ::testing::Test
{
protected:
    // Runs once for the whole suite, before the first SetUp creates a server. The registration is
    // process-wide, so it is not repeated for each test.
    static void SetUpTestSuite()
    {
        // As the server program does at start.
        registerComercialArea();
    }
    // The order matters. The server must exist before a user can be created or logged in, and its
    // provider becomes the default before a test creates a data module, since the tests build
    // theirs without naming one. The company and the current module are set last, from the running
    // server. Tests that need a restricted user log in again as "vera".
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>([](TServerInstance &s) { comercialPrepararServidor(s); });
        servidor->CriarUsuario(QStringLiteral("vera"), QStringLiteral("v3ra"), {2});
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        GetParamManager().SetCompanyID(servidor->Empresa);
        comercialModulo("-comercial");
        // Times are counted in frames at 30 per second. The expected values below rest on this: 30
        // seconds are 900 and 5 seconds are 150.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    // Undoes the process-wide state that SetUp and the tests leave, while the server is still
    // alive: the fixture's member is destroyed only after this returns.
    void TearDown() override
    {
        // Objects released with deleteLater are destroyed here, with no event loop needed, so that
        // their destructors still find the server and the provider.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both callbacks are process-wide. A test that plugs in restricted rights would otherwise
        // pass them on to the next one.
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        // The companies module read this test's server.
        LiberarDmEmpresa();
        // The default provider belongs to this test's server. It is cleared before the fixture
        // destroys that server, so no later data module can pick up a dangling pointer.
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // Starts a program and leaves it being entered: the caller may still change its fields and
    // must then post or cancel it. The days are seven flags beginning with Sunday, so "0100000" is
    // Monday alone.
    static void novoPrograma(TDmPrograma &dm, const QString &nome, const QString &dias)
    {
        dm.cdsProgramas->Append();
        dm.cdsProgramas->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(nome);
        dm.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(dias);
    }

    // Google Test builds a new fixture for each test, so each has its own server. The row counts
    // checked below depend on this.
    std::unique_ptr<TServidorDeTeste> servidor;
};

// One commercial record stays in insertion while four posts are refused and is then cancelled. The
// module is then switched to music, where a program with no weekdays is saved, and back to
// commercial, where that program must not appear.
TEST_F(ComercialCadastros, CommercialProgramsNeedHoursAndAWeekdayMusicProgramsDoNot)
{
    TDmPrograma dm;
    dm.cdsProgramas->Open();
    novoPrograma(dm, QStringLiteral("Manhã"), QStringLiteral("0000000"));
    // The new program's defaults.
    EXPECT_EQ(dm.cdsProgramas->FieldByName(QStringLiteral("MODULO")).AsString(), QStringLiteral("C"));
    EXPECT_EQ(dm.cdsProgramas->FieldByName(QStringLiteral("ATIVO")).AsString(), QStringLiteral("1"));
    // A new program ends at 23:59 by default: 1439 minutes times 60,000 gives 86,340,000 ms since
    // midnight.
    EXPECT_EQ(dm.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).AsDateTime().msOfDay(), (23 * 60 + 59) * 60'000);
    // Each case spoils a single field of an otherwise valid program and names the message that the
    // refusal must carry. The last one has a valid start time that is wrong only in relation to
    // the end.
    struct Caso
    {
        const char *campo;
        TVariant valor;
        const char *mensagem;
    } casos[] = {
        {"DIAS_SEMANA", TVariant(QStringLiteral("0000000")), "Você precisa informar um dia da semana"},
        {"HORA_INICIO", TVariant::null(), "Hora início inválida"},
        {"HORA_FIM", TVariant::null(), "Hora fim inválida"},
        {"HORA_INICIO", TVariant(TDateTime::fromTime(QTime(12, 0))), "Faixa horária inválida"},
    };
    // A refused post leaves the same record being edited, with the bad value still in it. The
    // three fields are therefore put back to Monday, 06:00 to 10:00, before each case, so that one
    // case's error cannot hide the next one's.
    for (const Caso &c : casos) {
        dm.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("0100000"));
        dm.cdsProgramas->FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(6, 0)));
        dm.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(10, 0)));
        // Applies to the last case only, the one whose start is not null: the end becomes 11:00
        // and the start then becomes 12:00, so the program would begin after it ends. With a null
        // start the end stays at 10:00.
        if (std::string_view(c.campo) == "HORA_INICIO" && !c.valor.isNullOrUnassigned())
            dm.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(11, 0)));
        dm.cdsProgramas->FieldByName(QString::fromLatin1(c.campo)).SetValue(c.valor);
        try {
            // The checks run in Post, before anything is sent to the server. If the post goes
            // through, the failure is recorded and the loop continues with the next case.
            dm.cdsProgramas->Post();
            ADD_FAILURE() << "accepted without " << c.campo;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    // Drops the refused record, so the music program saved below is the only row in the table and
    // the query for MODULO has a single answer.
    dm.cdsProgramas->Cancel();

    // The music module stores the same program without weekdays.
    comercialModulo("-musical");
    // Created after the switch of module, so the new program takes the music side's defaults and
    // checks.
    TDmPrograma musical;
    musical.cdsProgramas->Open();
    // The same seven zeros that the commercial module refused above.
    novoPrograma(musical, QStringLiteral("Sem dias"), QStringLiteral("0000000"));
    musical.cdsProgramas->Post();
    EXPECT_EQ(MensagemDeGravar(musical), QString());
    // The test never sets MODULO: the "M" comes from the module that was current when the program
    // was created.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT MODULO FROM PROGRAMAS")).toString(), QStringLiteral("M"));
    comercialModulo("-comercial");
    // ... which the commercial side does not list.
    TDmPrograma comercial;
    comercial.cdsProgramas->Open();
    // The music program is in the table, yet the list is empty, because the commercial module
    // reads its own programs only.
    EXPECT_EQ(comercial.cdsProgramas->RecordCount(), 0);
}

// Needs no fixture: DiasPorExtenso is static and works on the text alone, without a server or an
// open dataset.
TEST(ProgramWeekdays, ListsShowTheDaysThatAirByName)
{
    const struct
    {
        const char *dias;
        const char *texto;
    } casos[] = {{"0111110", "Seg, Ter, Qua, Qui, Sex"},
                 {"1000001", "Dom, Sáb"},
                 {"1111111", "Todos"},
                 {"0000000", ""},
                 {"", ""}};
    for (const auto &c : casos)
        EXPECT_EQ(TDmPrograma::DiasPorExtenso(QString::fromLatin1(c.dias)), QString::fromUtf8(c.texto)) << c.dias;
}

// Two programs overlap on purpose: the rotating "Manhã" airs Monday to Friday from 06:00 to 10:00,
// and "Segunda" airs on Mondays from 08:00 to 09:00. They are saved together and looked up through
// a second data module, so the answers come from stored data.
TEST_F(ComercialCadastros, ProgramLookupReadsTheStoredProgramsAndASecondRotatingOneIsRefused)
{
    TDmPrograma dm;
    dm.cdsProgramas->Open();
    novoPrograma(dm, QStringLiteral("Manhã"), QStringLiteral("0111110"));
    dm.cdsProgramas->FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(6, 0)));
    dm.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(10, 0)));
    dm.cdsProgramas->FieldByName(QStringLiteral("ROTATIVO")).SetAsString(QStringLiteral("1"));
    dm.cdsProgramas->Post();
    // The key is read now because the next Append moves the dataset to another record.
    const QString manha = dm.cdsProgramas->FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
    novoPrograma(dm, QStringLiteral("Segunda"), QStringLiteral("0100000"));
    dm.cdsProgramas->FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(8, 0)));
    dm.cdsProgramas->FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(9, 0)));
    dm.cdsProgramas->Post();
    const QString segunda = dm.cdsProgramas->FieldByName(QStringLiteral("PROGRAMA_ID")).AsString();
    // Saves both programs in one go. The assertion stops the test here on a refusal, since the
    // lookups below would have nothing to find.
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    TDmPrograma lido;
    lido.cdsProgramas->Open();
    const TDateTime oitoEMeia = TDateTime::fromTime(QTime(8, 30));
    // 14/12/2026 is a Monday, so both programs cover 08:30. The lookup must give "Segunda", the
    // one not marked as rotating.
    EXPECT_EQ(lido.ObterPrograma(oitoEMeia, TDateTime::fromDate(QDate(2026, 12, 14))), segunda);
    // On Tuesday the 15th only "Manhã" airs, so the same time gives the rotating program.
    EXPECT_EQ(lido.ObterPrograma(oitoEMeia, TDateTime::fromDate(QDate(2026, 12, 15))), manha);
    EXPECT_TRUE(lido.HorarioDentroDoPrograma(manha, oitoEMeia, TDateTime::fromDate(QDate(2026, 12, 15))));
    // An empty program id stands for a time outside the programs. At 08:30 on Tuesday "Manhã" is
    // on air, so the answer is false; at 11:00 nothing is, so the next check expects true.
    EXPECT_FALSE(lido.HorarioDentroDoPrograma(QString(), oitoEMeia, TDateTime::fromDate(QDate(2026, 12, 15))));
    EXPECT_TRUE(lido.HorarioDentroDoPrograma(QString(), TDateTime::fromTime(QTime(11, 0)),
                                             TDateTime::fromDate(QDate(2026, 12, 15))));

    // A second rotating program.
    lido.cdsProgramas->Locate(QStringLiteral("PROGRAMA_ID"), {TVariant(segunda)});
    // Edits "Segunda", on which the Locate just above has placed the dataset. "Manhã" already
    // carries the rotating mark on the server.
    lido.cdsProgramas->Edit();
    lido.cdsProgramas->FieldByName(QStringLiteral("ROTATIVO")).SetAsString(QStringLiteral("1"));
    lido.cdsProgramas->Post();
    // Post accepts the second mark without complaint. The refusal comes at the save, as a message
    // and not as an exception reaching the test.
    EXPECT_EQ(MensagemDeGravar(lido), QStringLiteral("Já existe outro programa marcado como rotativo!"));
}

// Follows one format from its creation to the database: the company row that appears by itself,
// the conversion of typed times to frames, a post refused because no company has the format, and
// the same record posted again once one has.
TEST_F(ComercialCadastros, AFormatIsAvailableInTheCurrentCompanyAndItsTimeIsKeptInFrames)
{
    TDMFormato dm;
    dm.cdsFormato->Open();
    dm.cdsFormato->Append();
    // Append on the format is enough to fill the company rows, one here because there is a single
    // company. It is an assertion because the checks below read and edit that row.
    ASSERT_EQ(dm.cdsFormatoEmpresa->RecordCount(), 1);
    EXPECT_EQ(dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_ID")).AsString(), servidor->Empresa);
    EXPECT_EQ(dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME")).AsString(),
              servidor->Escalar(QStringLiteral("SELECT NOME FROM EMPRESAS")).toString());
    dm.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30\""));
    // SetText goes through the field's own parsing, as typing would, whereas SetAsInteger would
    // take frames directly. "00:00:30" becomes 30 times 30, that is 900.
    dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetText(QStringLiteral("00:00:30"));
    EXPECT_EQ(dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 900);
    EXPECT_EQ(dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).DisplayText(), QStringLiteral("00:00:30"));
    // Digits typed alone are hours, minutes and seconds, and a list shows the same text.
    dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetText(QStringLiteral("000200"));
    // "000200" is read as 00:02:00, so 120 seconds at 30 frames give 3600.
    EXPECT_EQ(dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 120 * 30);
    // The list's formatting works on the value it is handed, not on the record: 900 shows as 30
    // seconds while the field itself holds 3600.
    EXPECT_EQ(dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).OnGetValueText(TVariant(std::int64_t(900))),
              QStringLiteral("00:00:30"));
    // Puts the time back to 30 seconds, because the stored value is checked as 900 at the end.
    dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetText(QStringLiteral("00:00:30"));

    // Without any company the save is blocked.
    dm.cdsFormatoEmpresa->Edit();
    // The format's Post looks at the company rows, so this row has to be changed and posted before
    // the format is.
    dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("0"));
    dm.cdsFormatoEmpresa->Post();
    try {
        dm.cdsFormato->Post();
        ADD_FAILURE() << "a format available nowhere was accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Formato deve estar disponível em pelo menos uma empresa."));
    }
    dm.cdsFormatoEmpresa->Edit();
    dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
    dm.cdsFormatoEmpresa->Post();
    // The refused post left the format being entered, so the same record can be posted again now
    // that its company row is available.
    dm.cdsFormato->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TEMPO FROM FORMATOS")).toInt(), 900);
    // The master and its company row reach the server in the same save.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FORMATO_EMPRESA WHERE DISPONIVEL = '1'")).toInt(),
              1);
}

// New formats left unsaved in one module keep each its company rows: a second new format, and
// showing the rows of another format meanwhile, lose none; a cancelled one leaves none behind.
TEST_F(ComercialCadastros, NewFormatsKeepTheirCompanyRowsUntilTheyAreSaved)
{
    TDMFormato dm;
    dm.cdsFormato->Open();
    // Posts a format in the module without saving it and returns its key, which the record already
    // has before the server knows it. The time is set directly in frames: 450 are 15 seconds.
    const auto novo = [&](const QString &descricao) {
        dm.cdsFormato->Append();
        dm.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
        dm.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(450);
        dm.cdsFormato->Post();
        return dm.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
    };
    // Joins the format ids of the company rows now shown. With one company the result is a single
    // id; a row of another format leaking in would add a second id after a comma.
    const auto linhasMostradas = [&] {
        QStringList formatos;
        TDataSetHelper::ForEach(*dm.cdsFormatoEmpresa, [&] {
            formatos << dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("FORMATO_ID")).AsString().trimmed();
        });
        return formatos.join(u',').toStdString();
    };
    const QString a = novo(QStringLiteral("Spot 15\""));
    const QString b = novo(QStringLiteral("Spot 30\""));
    EXPECT_EQ(linhasMostradas(), b.toStdString());
    // Shows the first format's rows while both formats are still unsaved. This only changes what
    // is displayed: the rows of the second must still be there for the save.
    dm.CarregarEmpresas(a);
    EXPECT_EQ(linhasMostradas(), a.toStdString());
    // Append creates a company row for the third format too, and Cancel has to take it away. The
    // total of two rows checked on the server below would show one left behind.
    dm.cdsFormato->Append();
    dm.cdsFormato->Cancel();
    ASSERT_EQ(MensagemDeGravar(dm).toStdString(), "");

    // Counts on the server, not in the module, so it proves that the rows pending for each format
    // were really sent.
    const auto disponivel = [&](const QString &formato) {
        return servidor
            ->Escalar(
                QStringLiteral("SELECT COUNT(*) FROM FORMATO_EMPRESA WHERE FORMATO_ID = '%1' AND DISPONIVEL = '1'")
                    .arg(formato))
            .toInt();
    };
    EXPECT_EQ(disponivel(a), 1);
    EXPECT_EQ(disponivel(b), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FORMATO_EMPRESA")).toInt(), 2);
    // A new module has nothing pending, so it can show only what was stored.
    TDMFormato lido;
    lido.cdsFormato->Open();
    EXPECT_EQ(lido.cdsFormato->RecordCount(), 2);
    lido.CarregarEmpresas(a);
    EXPECT_EQ(lido.cdsFormatoEmpresa->RecordCount(), 1);
    // The question is answered from the company rows just loaded for the first format, so
    // CarregarEmpresas has to come before it.
    EXPECT_TRUE(lido.DisponivelEmAlgumaEmpresa());
}

// Three stages: a repeated name refused for the default user, saves refused by the server for
// "vera", and a post refused on the client once a rights check is plugged in.
TEST_F(ComercialCadastros, AUserWithoutTheRightsCannotStoreFormatsOrAnnouncersAndNamesAreUnique)
{
    TDmLocutor locutores;
    locutores.cdsLocutores->Open();
    // The first "Ana" is saved. The second is posted locally and refused at the save, so
    // uniqueness is checked against what is stored.
    for (int i = 0; i < 2; ++i) {
        locutores.cdsLocutores->Append();
        locutores.cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("Ana"));
        locutores.cdsLocutores->Post();
        EXPECT_EQ(MensagemDeGravar(locutores), i == 0 ? QString() : QStringLiteral("Locutor já cadastrado!"));
    }
    // The refused announcer is still pending in the dataset and is dropped here, so it cannot take
    // part in another save.
    locutores.cdsLocutores->CancelUpdates();

    // The client lets the changes through; the server refuses them.
    servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
    TDmLocutor semDireito;
    semDireito.cdsLocutores->Open();
    semDireito.cdsLocutores->Append();
    semDireito.cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("Rui"));
    semDireito.cdsLocutores->Post();
    // Checks only that the save is refused; the server's wording for a missing right is checked in
    // the city tests.
    EXPECT_FALSE(MensagemDeGravar(semDireito).isEmpty());
    TDMFormato formatos;
    formatos.cdsFormato->Open();
    formatos.cdsFormato->Append();
    formatos.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 15\""));
    formatos.cdsFormato->Post();
    EXPECT_FALSE(MensagemDeGravar(formatos).isEmpty());
    // One announcer, the "Ana" saved before the change of user, and no format: neither of the
    // refused saves left anything on the server.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM LOCUTORES")).toInt(), 1);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FORMATOS")).toInt(), 0);

    // With the session's rights plugged in, the client refuses before sending.
    GetAutorizacao().SetFullAccess([] { return false; });
    // Denies the right with id 64 and grants the others. Full access has to be off as well, so
    // that this answer decides.
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != u"64"; });
    // The announcer the server refused is still the current record in the module, so it can be
    // edited again. This time Post itself throws, before there is a save.
    semDireito.cdsLocutores->Edit();
    semDireito.cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("Rui Souza"));
    try {
        semDireito.cdsLocutores->Post();
        ADD_FAILURE() << "posted without right 64";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    }
}

// Binds each edit form to a data module that starts a new record, and checks that the controls
// follow the record and that a click goes back into it.
TEST_F(ComercialCadastros, EditFormsShowTheirFields)
{
    TDmPrograma programas;
    programas.cdsProgramas->Open();
    auto *programa = new TFormProgramasMan(nullptr, false);
    programa->SetDataModule(&programas);
    programas.cdsProgramas->Append();
    // Set before the form is shown: Monday to Friday on, Sunday and Saturday off.
    programas.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).SetAsString(QStringLiteral("0111110"));
    programa->show();
    // Lets the pending show and paint events run, so that the controls are up to date before they
    // are read and photographed.
    QCoreApplication::processEvents();
    // The index of a check box is the position of its flag in DIAS_SEMANA: 1 is Monday and 0 is
    // Sunday. Clicking Sunday changes the first character alone, from "0111110" to "1111110".
    EXPECT_TRUE(programa->CheckDias[1]->isChecked());
    EXPECT_FALSE(programa->CheckDias[0]->isChecked());
    programa->CheckDias[0]->click();
    EXPECT_EQ(programas.cdsProgramas->FieldByName(QStringLiteral("DIAS_SEMANA")).AsString(), QStringLiteral("1111110"));
    comercialScreenshot(*programa, "TFormProgramasMan");
    // The form goes before its record is cancelled and before the data module, a local variable,
    // is destroyed, so it is never left bound to a module that is gone.
    delete programa;
    programas.cdsProgramas->Cancel();

    TDMFormato formatos;
    formatos.cdsFormato->Open();
    auto *formato = new TFormFormatoMan(nullptr, false);
    formato->SetDataModule(&formatos);
    formatos.cdsFormato->Append();
    formato->show();
    QCoreApplication::processEvents();
    // The grid shows the company rows that Append created for the new format, one for the single
    // company.
    EXPECT_EQ(formato->GridEmpresas->model()->rowCount(), 1);
    comercialScreenshot(*formato, "TFormFormatoMan");
    delete formato;
    formatos.cdsFormato->Cancel();
}

namespace {

// A playout adapter under one of the two Sagax ids.
class TAdaptadorSagaxTeste : public TIntegracaoFactory
{
public:
    // Static, so the test can write the id into the PlayerID setting without an adapter object.
    // ID() returns the same value, which is how the setting and the registered factory meet.
    static inline const QString Id = QStringLiteral("{E1771AA6-94E8-44B1-B2A5-1BBD0940D0D3}");
    QString ID() const override { return Id; }
    QString NomeSistema() const override { return QStringLiteral("Sagax"); }
};

} // namespace

// The Sagax abbreviation of programs and persons shows only when the station plays out with Sagax.
TEST_F(ComercialCadastros, TheSagaxFieldsShowOnlyWithTheSagaxPlayoutSystem)
{
    // The settings as the program registers and keeps them.
    ComercialRegistrarParametros(*servidor);
    // The manager takes ownership of the factory and keeps it for the whole process until Limpar
    // is called.
    GetIntegracaoManager().RegisterFactory(std::make_unique<TAdaptadorSagaxTeste>());
    // The clean-up sits in a destructor so that it runs however the test ends, even by an
    // exception. Declared before the loop, it outlives the data modules and forms created there.
    struct Restaurar
    {
        ~Restaurar()
        {
            GetIntegracaoManager().Limpar();
            ComercialLiberarParametros();
        }
    } restaurar;
    // The data module and both forms are created anew in each pass, after the setting has changed,
    // so nothing read under the previous playout system is carried over.
    for (const bool sagax : {false, true}) {
        SCOPED_TRACE(sagax);
        // In the first pass the id is empty and matches no adapter, so the fields must stay hidden
        // although the Sagax factory is registered.
        GetParamManager().SetParamValue(QStringLiteral("PlayerID"), sagax ? TAdaptadorSagaxTeste::Id : QString());
        TDmPrograma programas;
        EXPECT_EQ(programas.cdsProgramas->FieldByName(QStringLiteral("SAGAX_ABREVIACAO")).Visible(), sagax);
        TFormProgramasMan programa(nullptr, false);
        programa.SetDataModule(&programas);
        // A widget counts as visible only while its window is shown, so the form must be on screen
        // before the edit box is checked.
        programa.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(programa.EditAbreviacaoSagax->isVisible(), sagax);
        TFormClienteMan pessoa(nullptr, false);
        // This form is never shown and has no data module, which works because a tab's visibility
        // is a flag of its own. It also means the form must set the tab up when it is built.
        EXPECT_EQ(pessoa.PageControl->isTabVisible(pessoa.PageControl->indexOf(pessoa.TabSagax)), sagax);
    }
}

// Covers the searches by name and state, the helpers that work on codes and country names, and the
// country remembered from one new city to the next. That memory is static, so the test clears it
// before and after use.
TEST_F(ComercialCadastros, CitiesAreFoundByNameAndStateAndTheNewCityKeepsTheLastCountry)
{
    TCidadeComercialDM cidades;
    cidades.OpenLookups();
    // Upper and lower case do not matter in either argument. Besides returning a value, the search
    // leaves the dataset on the city found, which the next line reads.
    EXPECT_FALSE(cidades.Localizar(QStringLiteral("são paulo"), QStringLiteral("sp")).isEmpty());
    EXPECT_EQ(cidades.cdsCidade->FieldByName(QStringLiteral("CIDADE")).AsString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(cidades.GetCodigoIBGE(QStringLiteral("Curitiba"), QStringLiteral("PR")), QStringLiteral("4106902"));
    // Name and state must match together: Curitiba exists, but in PR, so asking for it in SP gives
    // an empty result and no exception.
    EXPECT_EQ(cidades.Localizar(QStringLiteral("Curitiba"), QStringLiteral("SP")), QString());
    try {
        // Unlike Localizar, which answers with an empty text, asking for the code of an unknown
        // city throws, with the name and state in the message.
        cidades.GetCodigoIBGE(QStringLiteral("Atlântida"), QStringLiteral("XX"));
        ADD_FAILURE() << "an unknown city gave a code";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Município \"Atlântida/XX\" não encontrado."));
    }
    // The state's code is the first two digits of the city's: "4106902" gives "41". An empty code
    // gives "0", not an empty text.
    EXPECT_EQ(TCidadeComercialDM::GetCodigoIBGEDoEstado(QStringLiteral("4106902")), QStringLiteral("41"));
    EXPECT_EQ(TCidadeComercialDM::GetCodigoIBGEDoEstado(QString()), QStringLiteral("0"));
    // The whole name is compared, in any case, so "BRASIL" is accepted while "Brasilia", which
    // merely begins the same way, is not.
    EXPECT_TRUE(TCidadeComercialUtils::CidadeBrasileira(QStringLiteral("BRASIL")));
    EXPECT_FALSE(TCidadeComercialUtils::CidadeBrasileira(QStringLiteral("Brasilia")));

    // A second city of a known name, state and country; the country typed once is kept.
    TCidadeComercialDM::EsquecerPais();
    cidades.cdsCidade->Append();
    // With the memory cleared, a new city starts without a country. This is the baseline for the
    // check after the refused save.
    EXPECT_EQ(cidades.cdsCidade->FieldByName(QStringLiteral("PAIS")).AsString(), QString());
    cidades.cdsCidade->FieldByName(QStringLiteral("CIDADE")).SetAsString(QStringLiteral("Curitiba"));
    cidades.cdsCidade->FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("PR"));
    cidades.cdsCidade->FieldByName(QStringLiteral("PAIS")).SetAsString(QStringLiteral("Brasil"));
    cidades.cdsCidade->Post();
    // Curitiba in PR is already stored, so the save is refused. The country counts as the last one
    // typed all the same, and the next new city below starts with it.
    EXPECT_EQ(MensagemDeGravar(cidades), QStringLiteral("Cidade já cadastrada!"));
    // Takes the refused duplicate out of the pending changes before another city is begun.
    cidades.cdsCidade->CancelUpdates();
    cidades.cdsCidade->Append();
    EXPECT_EQ(cidades.cdsCidade->FieldByName(QStringLiteral("PAIS")).AsString(), QStringLiteral("Brasil"));
    cidades.cdsCidade->Cancel();
    // The remembered country is shared by all instances of the module and would otherwise show up
    // in the new cities of later tests.
    TCidadeComercialDM::EsquecerPais();
}

// Three small registers with different rules: a repeated branch is refused at the save, a new
// situation is simply stored, and a client kind cannot be changed at all.
TEST_F(ComercialCadastros, BranchesAreUniqueSituationsAreFreeAndClientKindsAreReadOnly)
{
    TRamoDM ramos;
    ramos.OpenLookups();
    // The first "Varejo" is stored; the second, the same text, passes Post and is refused at the
    // save.
    for (int i = 0; i < 2; ++i) {
        ramos.cdsRamos->Append();
        ramos.cdsRamos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Varejo"));
        ramos.cdsRamos->Post();
        EXPECT_EQ(MensagemDeGravar(ramos), i == 0 ? QString() : QStringLiteral("Ramo de Atividade já cadastrado!"));
    }
    TDmSituacaoCliente situacoes;
    situacoes.OpenLookups();
    situacoes.cdsSituacao->Append();
    situacoes.cdsSituacao->FieldByName(QStringLiteral("SITUACAO_DESCRICAO"))
        .SetAsString(QStringLiteral("Inadimplente"));
    situacoes.cdsSituacao->Post();
    EXPECT_EQ(MensagemDeGravar(situacoes), QString());

    TDmTipoCliente tipos;
    tipos.OpenLookups();
    // An assertion, because the lines below edit the first of these rows. The kinds are there
    // without the test creating any.
    ASSERT_EQ(tipos.cds->RecordCount(), 9);
    tipos.cds->First();
    EXPECT_EQ(tipos.cds->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Comercial"));
    tipos.cds->Edit();
    tipos.cds->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Outro"));
    try {
        // Edit and the change of the field are let through; the refusal comes at Post. The record
        // is therefore still being edited and needs the Cancel below.
        tipos.cds->Post();
        ADD_FAILURE() << "a client kind was changed";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), TDmTipoCliente::MensagemSomenteLeitura);
    }
    tipos.cds->Cancel();
}

// Novo runs a modal loop, so the form is filled from a callback while it is open. The test checks
// what the form showed, what Novo returned and what reached the server.
TEST_F(ComercialCadastros, CityEditFormStoresANewCityWithTheStateChosenFromTheList)
{
    TCidadeComercialDM cidades;
    cidades.OpenLookups();
    TCidadeComercialDM::EsquecerPais();
    auto *form = new TFormCidadeComercialMan(nullptr, false);
    form->SetDataModule(&cidades);
    // The question mark cannot be mistaken for an empty code: if the callback never ran, the check
    // for an empty text would fail.
    QString ibgeMostrado = QStringLiteral("?");
    bool gravou = false;
    // Shared and copied into the watcher, so the flag is still valid if the watcher runs after
    // this function has returned.
    const auto vigiando = std::make_shared<bool>(true);
    // ComModal runs the first function, which blocks while the form is open, and calls the second
    // once the form is showing. The local variables captured by reference are alive throughout.
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 ibgeMostrado = form->EditCodigoIBGE->text();
                 // In Qt, setText does not send textEdited, which is sent only for a user's
                 // typing. The helper sends it by hand so that the form takes the text as typed.
                 const auto digitar = [](QLineEdit *edit, const QString &texto) {
                     edit->setText(texto);
                     emit edit->textEdited(texto);
                 };
                 digitar(form->EditNome, QStringLiteral("Nova Cidade"));
                 const int pr = form->ComboUF->findText(QStringLiteral("PR"));
                 form->ComboUF->setCurrentIndex(pr);
                 emit form->ComboUF->activated(pr); // what a pick in the drop-down list sends
                 digitar(form->EditPais, QStringLiteral("Brasil"));
                 comercialScreenshot(*form, "TFormCidadeComercialMan");
                 // Any message the save shows is recorded and closed; the watcher outlives the
                 // test when none comes, so it stops acting once the test is over.
                 QuandoModal(
                     [&, vigiando](QWidget *w) {
                         // Must come first: the rest of the watcher uses the form and local
                         // variables by reference, which are no longer valid once the test is
                         // over.
                         if (!*vigiando)
                             return;
                         ADD_FAILURE() << "message: " << w->metaObject()->className() << " "
                                       << (qobject_cast<QMessageBox *>(w)
                                               ? qobject_cast<QMessageBox *>(w)->text().toStdString()
                                               : std::string());
                         // Closing the message and rejecting the form ends both modal loops.
                         // Otherwise Novo would never return and the test would hang instead of
                         // failing.
                         w->close();
                         form->reject();
                     },
                     form);
                 // Comes after the watcher is in place, because a message shown by the save would
                 // block inside this click.
                 form->ButtonOk->click();
             });
    *vigiando = false;
    EXPECT_TRUE(gravou);
    // Read as soon as the form opened, before anything was typed.
    EXPECT_EQ(ibgeMostrado, QString()) << "a new city shows no code";
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT UF FROM TBL_CIDADE WHERE CIDADE = 'Nova Cidade'")).toString(),
              QStringLiteral("PR"));
    delete form;
    TCidadeComercialDM::EsquecerPais();
}

// Typed as a user types: Return in the state's box picks the state and leaves the form open;
// OK then stores the city once, with no message, and closes.
TEST_F(ComercialCadastros, CityEditFormReturnInTheStatePicksItAndOkStoresOnce)
{
    TCidadeComercialDM cidades;
    cidades.OpenLookups();
    TCidadeComercialDM::EsquecerPais();
    auto *form = new TFormCidadeComercialMan(nullptr, false);
    form->SetDataModule(&cidades);
    bool gravou = false;
    bool abertoAposEnter = false;
    QString ufAposEnter;
    QStringList mensagens;
    const auto vigiando = std::make_shared<bool>(true);
    ComModal([&] { gravou = form->Novo(true); },
             [&](QWidget *) {
                 form->EditNome->setFocus();
                 QTest::keyClicks(form->EditNome, QStringLiteral("Cidade Digitada"));
                 // The state is typed in small letters into the combo, and Return must settle on
                 // the entry "SC".
                 form->ComboUF->setFocus();
                 QTest::keyClicks(form->ComboUF, QStringLiteral("sc"));
                 QTest::keyClick(form->ComboUF, Qt::Key_Return);
                 // Any closing set off by Return gets the chance to happen before the form's
                 // visibility is read.
                 QCoreApplication::processEvents();
                 abertoAposEnter = form->isVisible();
                 // Read from the record and not from the combo, so it shows that the pick reached
                 // the data before OK was pressed.
                 ufAposEnter = cidades.cdsCidade->FieldByName(QStringLiteral("UF")).AsString();
                 form->EditPais->setFocus();
                 QTest::keyClicks(form->EditPais, QStringLiteral("Brasil"));
                 QuandoModal(
                     [&, vigiando](QWidget *w) {
                         if (!*vigiando)
                             return;
                         if (auto *caixa = qobject_cast<QMessageBox *>(w))
                             mensagens << caixa->text();
                         w->close();
                         // Without the reject, a save that failed would leave the form open and
                         // Novo waiting for ever.
                         form->reject();
                     },
                     form);
                 // If Return had already closed the form there would be no OK left to press, and
                 // the checks after the modal loop would report it.
                 if (form->isVisible())
                     form->ButtonOk->click();
             });
    *vigiando = false;
    EXPECT_TRUE(abertoAposEnter) << "Return in the state's box pressed OK";
    EXPECT_EQ(ufAposEnter, QStringLiteral("SC"));
    EXPECT_TRUE(gravou);
    EXPECT_EQ(mensagens, QStringList());
    // Exactly one row: Return did not store the city ahead of OK, and OK did not store it twice.
    EXPECT_EQ(
        servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TBL_CIDADE WHERE CIDADE = 'Cidade Digitada'")).toInt(),
        1);
    delete form;
    TCidadeComercialDM::EsquecerPais();
}

// A save refused for a missing right tells the user why at the save and leaves the form open
// with what he typed: whether the client knows the right (the screen's data module carries it,
// the session's rights are plugged in) or only the server refuses it, with its own message.
TEST_F(ComercialCadastros, ACityRefusedForAMissingRightKeepsTheFormOpenWithTheTypedValues)
{
    servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
    // The services are shared by all datasets in the process. They are kept here and put back at
    // the end of the test.
    const TDataSetServices antes = TQueryDataSet::Services();
    // A copy with one entry replaced, so the datasets keep their other services and gain only the
    // rights check.
    TDataSetServices servicos = antes;
    servicos.autorizacao = []() -> IAutorizacao * { return &GetAutorizacao(); }; // as the program wires it
    TQueryDataSet::SetServices(servicos);
    // The same steps run twice. In the first pass the client's own check refuses; in the second no
    // check is plugged in, so the record reaches the server, and the message tells which of the
    // two refused.
    for (const bool clienteSabe : {true, false}) {
        SCOPED_TRACE(clienteSabe ? "the client knows the right" : "only the server refuses");
        if (clienteSabe) {
            GetAutorizacao().SetFullAccess([] { return false; });
            GetAutorizacao().SetVerificador([](const QString &id, const QString &) {
                return id != QString::number(TCidadeComercialDM::DireitoAlterarCidades);
            });
        }
        TCidadeComercialDM cidades;
        // Set in both passes, before the dataset is opened. It has an effect only in the first,
        // where the verifier denies this right.
        cidades.cdsCidade->PermissaoEdicaoID = QString::number(TCidadeComercialDM::DireitoAlterarCidades);
        cidades.OpenLookups();
        TCidadeComercialDM::EsquecerPais();
        auto *form = new TFormCidadeComercialMan(nullptr, false);
        form->SetDataModule(&cidades);
        QStringList mensagens;
        bool abertaAposRecusa = false;
        QString nomeAposRecusa;
        // Starts as true, so the check for false proves that Novo really returned that the city
        // was not stored.
        bool gravou = true;
        ComModal([&] { gravou = form->Novo(true); },
                 [&](QWidget *) {
                     form->EditNome->setText(QStringLiteral("Cidade Sem Direito"));
                     emit form->EditNome->textEdited(form->EditNome->text());
                     const int pr = form->ComboUF->findText(QStringLiteral("PR"));
                     form->ComboUF->setCurrentIndex(pr);
                     emit form->ComboUF->activated(pr);
                     form->EditPais->setText(QStringLiteral("Brasil"));
                     emit form->EditPais->textEdited(form->EditPais->text());
                     // Captures the errors reported from here to the end of the callback. It is
                     // created after the form is filled, so what it counts comes from pressing OK.
                     TErrosCapturados erros;
                     form->ButtonOk->click();
                     if (erros.count > 0)
                         mensagens << erros.mensagem;
                     // The form's state and the typed name are read before the reject, which
                     // closes the form.
                     abertaAposRecusa = form->isVisible();
                     nomeAposRecusa = form->EditNome->text();
                     // Gives up as the user would with Cancel. It ends the modal loop, and the
                     // checks on the dataset below look at what it leaves behind.
                     form->reject();
                 });
        EXPECT_FALSE(gravou);
        EXPECT_EQ(mensagens.join(u'|').toStdString(),
                  (clienteSabe ? QStringLiteral("Você não tem permissão para executar esta tarefa.")
                               : QStringLiteral("Sem permissão para incluir este registro."))
                      .toStdString());
        EXPECT_TRUE(abertaAposRecusa);
        EXPECT_EQ(nomeAposRecusa, QStringLiteral("Cidade Sem Direito"));
        EXPECT_EQ(cidades.cdsCidade->ChangeCount(), 0) << "the cancelled record is not left behind";
        // Nor is it left being entered: every later search would try to save it again.
        EXPECT_EQ(cidades.cdsCidade->State(), TDataSetState::dsBrowse);
        EXPECT_NO_THROW(cidades.cdsCidade->Refresh()) << "a later search works";
        EXPECT_EQ(
            servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TBL_CIDADE WHERE CIDADE = 'Cidade Sem Direito'"))
                .toInt(),
            0);
        delete form;
        TCidadeComercialDM::EsquecerPais();
        // Takes the client's rights check away, so that the second pass depends on the server
        // alone.
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
    }
    TQueryDataSet::SetServices(antes);
}

// An edit the server refuses (the client does not know the right) keeps the form open; its
// cancel gives the record back as stored, so that later searches work.
TEST_F(ComercialCadastros, ACityEditRefusedByTheServerIsGivenUpAtTheCancel)
{
    // Stored before the change of user. "vera" may read this city but not change it.
    servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES "
                                      "('{C0DE0000-0000-0000-0000-000000000093}', 'Vila Antiga', 'SC', 'Brasil')"));
    servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
    TCidadeComercialDM cidades;
    cidades.OpenLookups();
    // Leaves the dataset on the city that Editar will open. The assertion keeps the test from
    // editing some other record if the search fails.
    ASSERT_FALSE(cidades.Localizar(QStringLiteral("Vila Antiga"), QStringLiteral("SC")).isEmpty());
    auto *form = new TFormCidadeComercialMan(nullptr, false);
    QStringList mensagens;
    bool abertaAposRecusa = false;
    // No rights check is plugged in and the dataset names no right, so the change passes on the
    // client and only the server can refuse it.
    ComModal([&] { form->Editar(&cidades, true); },
             [&](QWidget *) {
                 form->EditNome->setText(QStringLiteral("Vila Nova"));
                 emit form->EditNome->textEdited(form->EditNome->text());
                 TErrosCapturados erros;
                 form->ButtonOk->click();
                 if (erros.count > 0)
                     mensagens << erros.mensagem;
                 abertaAposRecusa = form->isVisible();
                 form->reject();
             });
    EXPECT_EQ(mensagens.join(u'|'), QStringLiteral("Sem permissão para alterar este registro."));
    EXPECT_TRUE(abertaAposRecusa);
    EXPECT_EQ(cidades.cdsCidade->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cidades.cdsCidade->ChangeCount(), 0);
    // The typed "Vila Nova" is gone from the client as well: cancelling undid the posted change
    // and not just the form's text.
    EXPECT_EQ(cidades.cdsCidade->FieldByName(QStringLiteral("CIDADE")).AsString(), QStringLiteral("Vila Antiga"));
    EXPECT_NO_THROW(cidades.cdsCidade->Refresh()) << "a later search works";
    // The old name is still stored once, so the refused save changed nothing on the server.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM TBL_CIDADE WHERE CIDADE = 'Vila Antiga'")).toInt(),
              1);
    delete form;
    TCidadeComercialDM::EsquecerPais();
}

// The rows shown for a format cover the companies the user may access, whether or not something is
// stored for them. The second half uses the same formats to check which companies each user can
// list.
TEST_F(ComercialCadastros, AFormatListsEveryCompanyOfTheUserAndIsListedWhereItIsAvailable)
{
    const QString outra = Guid::create();
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES (?, 'Zeta FM')"), {outra});
    // Looked up by key because there are now two companies, and a query without a condition could
    // give either name.
    const QString nomeAtual =
        servidor->Escalar(QStringLiteral("SELECT NOME FROM EMPRESAS WHERE CODIGO = ?"), {servidor->Empresa}).toString();
    TDMFormato dm;
    dm.cdsFormato->Open();
    dm.cdsFormato->Append();
    // One row per company, sold where it is made.
    ASSERT_EQ(dm.cdsFormatoEmpresa->RecordCount(), 2);
    // Keyed by company name, so the checks do not depend on the order of the rows.
    std::map<QString, QString> disponivel;
    TDataSetHelper::ForEach(*dm.cdsFormatoEmpresa, [&] {
        disponivel[dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME")).AsString()] =
            dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).AsString();
    });
    // The session's company starts as available and the other as not. Both rows are listed, so the
    // user can change either.
    EXPECT_EQ(disponivel[nomeAtual], QStringLiteral("1"));
    EXPECT_EQ(disponivel[QStringLiteral("Zeta FM")], QStringLiteral("0"));
    dm.cdsFormato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Spot 30\""));
    dm.cdsFormato->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The key is needed to load the same format's rows again once a third company exists.
    const QString id = dm.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();

    // A third company comes later: its row is listed too, and making it available stores it.
    const QString terceira = Guid::create();
    servidor->Executar(QStringLiteral("INSERT INTO EMPRESAS (CODIGO, NOME) VALUES (?, 'Alfa AM')"), {terceira});
    dm.CarregarEmpresas(id);
    ASSERT_EQ(dm.cdsFormatoEmpresa->RecordCount(), 3);
    // "Alfa AM" was created last but is listed first, so the rows do not follow the order of
    // creation.
    EXPECT_EQ(dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("EMPRESA_NOME")).AsString(), QStringLiteral("Alfa AM"));
    ASSERT_TRUE(dm.cdsFormatoEmpresa->Locate(QStringLiteral("EMPRESA_ID"), {TVariant(terceira)}));
    dm.cdsFormatoEmpresa->Edit();
    dm.cdsFormatoEmpresa->FieldByName(QStringLiteral("DISPONIVEL")).SetAsString(QStringLiteral("1"));
    dm.cdsFormatoEmpresa->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    EXPECT_EQ(
        servidor
            ->Escalar(QStringLiteral("SELECT DISPONIVEL FROM FORMATO_EMPRESA WHERE FORMATO_ID = ? AND EMPRESA_ID = ?"),
                      {id, terceira})
            .toString(),
        QStringLiteral("1"));

    // The formats of a company: the session's by default, or a company the user may access.
    const auto formatosDe = [&](const QString &empresa) {
        TDMFormato lido;
        lido.cdsFormato->Params().ParamByName(QStringLiteral("EMPRESA_ID")).SetValue(TVariant(empresa));
        lido.cdsFormato->Open();
        return lido.cdsFormato->RecordCount();
    };
    EXPECT_EQ(formatosDe(QString()), 1);
    EXPECT_EQ(formatosDe(terceira), 1);
    // "Zeta FM" has a row for the format, but marked as not available, so the format is not listed
    // there.
    EXPECT_EQ(formatosDe(outra), 0);
    // A user with rights in the session's company only cannot list another company's formats.
    servidor->Executar(QStringLiteral("UPDATE FORMATO_EMPRESA SET DISPONIVEL = '1' WHERE EMPRESA_ID = ?"), {outra});
    // The UPDATE just above finds a row to change because the first save stored the unavailable
    // one too. The format is now listed there for this user, so the zero that "vera" gets below
    // can only come from her rights.
    EXPECT_EQ(formatosDe(outra), 1);
    servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
    // With no company given, the session's own is used, and the format is available in it.
    EXPECT_EQ(formatosDe(QString()), 1);
    EXPECT_EQ(formatosDe(outra), 0);
    TDMFormato daVera;
    // Three companies exist, but the rows are limited to those open to the logged-in user.
    daVera.CarregarEmpresas(id);
    EXPECT_EQ(daVera.cdsFormatoEmpresa->RecordCount(), 1) << "only the companies she may access";
}

TEST_F(ComercialCadastros, CarregarLocutorFillsTheScheduleAnnouncerFromTheRecord)
{
    // CarregarLocutor accepts a type that offers these four setters, so a small local one is
    // enough to see what was copied.
    struct TAnunciante
    {
        QString codigo, nome, sexo;
        bool ignorar = false;
        void SetCodigo(const QString &v) { codigo = v; }
        void SetNome(const QString &v) { nome = v; }
        void SetSexo(const QString &v) { sexo = v; }
        void SetIgnorarChoque(bool v) { ignorar = v; }
    };
    TDmLocutor dm;
    dm.cdsLocutores->Open();
    dm.cdsLocutores->Append();
    dm.cdsLocutores->FieldByName(QStringLiteral("LOCUTOR")).SetAsString(QStringLiteral("Ana"));
    dm.cdsLocutores->FieldByName(QStringLiteral("SEXO")).SetAsString(QStringLiteral("F"));
    TAnunciante a;
    // The record has not been posted: the values come from what is being entered, and the code is
    // already filled in.
    dm.CarregarLocutor(&a);
    EXPECT_EQ(a.codigo, dm.cdsLocutores->FieldByName(QStringLiteral("CODIGO")).AsString());
    EXPECT_EQ(a.nome, QStringLiteral("Ana"));
    EXPECT_EQ(a.sexo, QStringLiteral("F"));
    EXPECT_FALSE(a.ignorar);
    dm.cdsLocutores->FieldByName(QStringLiteral("IGNORARCHOQUE")).SetAsString(QStringLiteral("1"));
    // The values are copied at the call, so a change in the record shows in the target only after
    // calling again.
    dm.CarregarLocutor(&a);
    EXPECT_TRUE(a.ignorar);
    // The cast gives the null a type, without which the template could not tell what it is
    // filling. A null target must raise an assertion error, not crash.
    EXPECT_THROW(dm.CarregarLocutor(static_cast<TAnunciante *>(nullptr)), EAssertionFailed);
    dm.cdsLocutores->Cancel();
}

namespace {

// Three materials of one client available in the company; fillers of the second (ending
// 10/12/2026) and third (01/11/2026 to 31/01/2027).
void calhauSemear(TServidorDeTeste &s)
{
    const QDateTime agora = QDateTime::currentDateTime();
    // 900 frames are 30 seconds. The materials below have the same time, which the last check of
    // the filler test expects to find in the new filler.
    s.Executar(QStringLiteral("INSERT INTO FORMATOS (ID, DESCRICAO, TEMPO) VALUES ('{F30}', 'Spot 30', 900)"));
    s.Executar(QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CADASTRADO_EM)"
                              " VALUES ('{CLI}', 1, 'Banco Sul', 'Banco Sul S.A.', ?)"),
               {agora});
    // All three materials are available in the company, but {M1} gets no filler: it is left for
    // the one the test creates through the form.
    for (const char *m : {"M1", "M2", "M3"}) {
        const QString id = QStringLiteral("{%1}").arg(QString::fromLatin1(m));
        s.Executar(QStringLiteral("INSERT INTO TEXTOS (CODIGO, CLIENTE_ID, DESCRICAO, FORMATO_ID, TEMPO, ARQUIVO)"
                                  " VALUES (?, '{CLI}', ?, '{F30}', 900, ?)"),
                   {id, QStringLiteral("Poupança ") + QString::fromLatin1(m), QString::fromLatin1(m)});
        s.Executar(QStringLiteral("INSERT INTO MATERIAL_EMPRESA (MATERIAL_ID, EMPRESA_ID) VALUES (?, ?)"),
                   {id, s.Empresa});
    }
    // This filler has no start date and carries the only theme in the table, so the form's list of
    // themes must hold "Verão" alone.
    s.Executar(QStringLiteral("INSERT INTO CALHAU (CALHAU_ID, MATERIAL_ID, EMPRESA_ID, TEMA, DATA_FIM) VALUES ('{C2}', "
                              "'{M2}', ?, 'Verão', ?)"),
               {s.Empresa, QDateTime(QDate(2026, 12, 10), QTime(0, 0))});
    // This one has both dates and no theme, so it can be found by its start as well as by its end.
    s.Executar(QStringLiteral("INSERT INTO CALHAU (CALHAU_ID, MATERIAL_ID, EMPRESA_ID, DATA_INICIO, DATA_FIM) VALUES "
                              "('{C3}', '{M3}', ?, ?, ?)"),
               {s.Empresa, QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 31), QTime(0, 0))});
}

} // namespace

// The first half searches by each date field in turn and then by none; the second adds a filler
// through the form, on the same data module, and checks the typed theme on the server.
TEST_F(ComercialCadastros, TheFillerConsultFiltersTheChosenDateFieldAndATypedThemeIsSavedAsTyped)
{
    calhauSemear(*servidor);
    // The edit form's themes come from the shared filler module, as at the program's start.
    GetLookup().Registrar(TDmCalhau::staticMetaObject);
    // Releases the shared lookup instances when the test ends, while the server is still there.
    // Being declared before the screen, it runs after the screen is destroyed.
    const auto liberar = qScopeGuard([] { GetLookup().LiberarInstancias(); });
    TFormCalhauCon con;
    con.show();
    ASSERT_EQ(con.ComboData->count(), 3);
    EXPECT_EQ(con.ComboData->itemText(1), QStringLiteral("Data Início"));
    EXPECT_EQ(con.ComboData->itemText(2), QStringLiteral("Data Fim"));
    // The screen's own dataset: it holds the rows and the condition of the last search.
    TQueryDataSet &ds = *con.DmCalhau()->cdsCalhau;
    // Sorted, so the comparisons do not depend on the order in which the search returns the rows.
    const auto materiais = [&ds] {
        QStringList r;
        TDataSetHelper::ForEach(ds, [&] { r << ds.FieldByName(QStringLiteral("MATERIAL_ID")).AsString().trimmed(); });
        r.sort();
        return r;
    };
    // "Data Fim" with only an end: DATA_FIM <= end, nothing on the start.
    con.ComboData->setCurrentIndex(2);
    con.Periodo->SetDataFim(QDate(2026, 12, 31));
    con.Pesquisar();
    // {M2} ends on 10/12/2026, before the limit of 31/12/2026; {M3} ends on 31/01/2027 and is left
    // out.
    EXPECT_EQ(materiais(), QStringList{QStringLiteral("{M2}")});
    EXPECT_TRUE(ds.Where().contains(QStringLiteral("DATA_FIM"))) << ds.Where().toStdString();
    EXPECT_FALSE(ds.Where().contains(QStringLiteral("DATA_INICIO"))) << ds.Where().toStdString();
    // "Data Início" with the same period: the start of {M3} is on or before the end; {M2} has none.
    con.ComboData->setCurrentIndex(1);
    con.Pesquisar();
    // {M3} starts on 01/11/2026. The rows change from {M2} to {M3} with the period untouched, so
    // only the chosen field can have made the difference.
    EXPECT_EQ(materiais(), QStringList{QStringLiteral("{M3}")});
    // Del empties the combo: no date condition at all.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent directly to the combo and handled before the call returns, whether or not it has the
    // focus.
    QCoreApplication::sendEvent(con.ComboData, &del);
    EXPECT_EQ(con.CampoData(), QString());
    con.Pesquisar();
    // The period still has its end date, but with no field chosen it is not applied and both
    // fillers come back.
    EXPECT_EQ(materiais(), (QStringList{QStringLiteral("{M2}"), QStringLiteral("{M3}")}));
    EXPECT_TRUE(con.GetTituloRelatorio().startsWith(QStringLiteral("Calhaus")));

    // A new filler: the material picked fills code, name and time; a theme not in the list is
    // stored as typed.
    QPointer<TFormCalhauMan> form = new TFormCalhauMan(nullptr);
    form->SetDataModule(con.DmCalhau());
    // Takes the place of choosing a material on screen: it puts the dataset on {M1} and returns
    // whether it was found, which the form takes as a pick made or given up.
    form->EscolherMaterial = [](TDmMaterial &dm) {
        dm.cdsTextos->Open();
        return dm.cdsTextos->Locate(QStringLiteral("CODIGO"), TVariant(QStringLiteral("{M1}")));
    };
    bool ok = false;
    QStringList temas;
    ComModal([&] { ok = form->Novo(true); },
             [&](QWidget *) {
                 // The list is copied before "Natal" is typed, so it shows only the themes already
                 // stored.
                 for (int i = 0; i < form->ComboTema->count(); ++i)
                     temas << form->ComboTema->itemText(i);
                 // Runs the EscolherMaterial set above and copies the chosen material into the
                 // record; the name then shows in the form.
                 form->ButtonMaterial->click();
                 EXPECT_EQ(form->EditMaterial->text(), QStringLiteral("Poupança M1"));
                 form->ComboTema->lineEdit()->setFocus();
                 QTest::keyClicks(form->ComboTema->lineEdit(), QStringLiteral("Natal"));
                 comercialScreenshot(*form, "calhau_man");
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(ok);
    EXPECT_EQ(temas, QStringList{QStringLiteral("Verão")});
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT TEMA FROM CALHAU WHERE MATERIAL_ID = '{M1}'")).toString(),
              QStringLiteral("Natal"));
    // The time was never typed: it came from the material with the pick, and the new filler is the
    // current record of the screen's dataset after the save.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TEMPO")).AsInteger(), 900);
}

// Types a whole vignette with the keyboard and compares three forms of its values: the hours
// stored as digits, the time stored in frames, and the hour as the list displays it.
TEST_F(ComercialCadastros, AVignetteTypedInItsFormKeepsItsHoursAsDigitsAndItsTimeInFrames)
{
    TFormVinhetaCon con;
    con.show();
    // The search is run first; the form then works on this same data module, so the new vignette
    // is also the current record there.
    con.Pesquisar();
    EXPECT_EQ(con.ActionConfiguracoes->toolTip(), QStringLiteral("Configurações"));
    TDmVinheta &dm = *con.DmVinheta();
    QPointer<TFormVinhetaMan> form = new TFormVinhetaMan(nullptr);
    form->SetDataModule(&dm);
    bool ok = false;
    ComModal([&] { ok = form->Novo(true); },
             [&](QWidget *) {
                 // The default adapter sets no EOM.
                 EXPECT_FALSE(form->GroupEOM->isVisible());
                 // Selecting the old text first makes the typing replace it. Real key presses are
                 // used, so the fields apply their own handling of each character.
                 const auto digitar = [](QLineEdit *e, const QString &t) {
                     e->setFocus();
                     e->selectAll();
                     QTest::keyClicks(e, t);
                 };
                 digitar(form->EditDescricao, QStringLiteral("Abertura"));
                 digitar(form->EditArquivo, QStringLiteral("VIN001"));
                 digitar(form->EditHoraInicio, QStringLiteral("0800"));
                 digitar(form->EditHoraFim, QStringLiteral("1230"));
                 // Hours, minutes, seconds and frames: 5 seconds and no frames give 5 times 30,
                 // that is 150.
                 digitar(form->EditTempo, QStringLiteral("00:00:05.00"));
                 form->CheckAbre->click();
                 // The days of a new vignette start ticked, so this click clears Sunday. The
                 // checks below expect DOM to be 0 and SEG, which was not touched, to be 1.
                 form->CheckDias[0]->click(); // no Sundays
                 comercialScreenshot(*form, "vinheta_man");
                 form->ButtonOk->click();
             });
    EXPECT_TRUE(ok);
    // Reads one column of the only vignette stored. The column name goes straight into the SQL
    // text, so it must be a fixed name from this test.
    const auto v = [&](const char *campo) {
        return servidor->Escalar(QStringLiteral("SELECT %1 FROM VINHETAS").arg(QString::fromLatin1(campo)))
            .toString()
            .trimmed();
    };
    EXPECT_EQ(v("HORAINICIO"), QStringLiteral("0800"));
    EXPECT_EQ(v("HORAFIM"), QStringLiteral("1230"));
    EXPECT_EQ(v("TEMPO"), QString::number(5 * 30));
    EXPECT_EQ(v("ABRE"), QStringLiteral("1"));
    EXPECT_EQ(v("DOM"), QStringLiteral("0"));
    EXPECT_EQ(v("SEG"), QStringLiteral("1"));
    // The record holds "0800" as stored; the colon is added only in the text shown.
    EXPECT_EQ(dm.cdsVinhetas->FieldByName(QStringLiteral("HORAINICIO")).DisplayText(), QStringLiteral("08:00"));
}
