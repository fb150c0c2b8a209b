// The finance configuration dialog over the server's settings table: a fresh company shows the
// defaults and OK writes them back unchanged (the letter's CR LF included); what the user
// changes is stored in the setting's own type and read back from the server; the single-service
// box follows "NFSC" and keeps its value; Cancel writes nothing.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/ConfigFinanceiro.h"
#include "cobranca/NotaFiscalForms.h"

#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Runs the finance configuration dialog against the settings that the server holds. A test builds
// the dialog, edits its widgets directly and clicks a button; lerDoServidor then reloads the
// global parameter manager, so that valor returns what was really stored rather than what is in
// memory. Dialogs are often built in an inner scope, and a second one shows how stored values come
// back to the screen. The error handler and the letter-layout callback are process-wide, so the
// tests that replace them also put them back.
class ConfigFinanceiro : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        RegistrarModulosNotaFiscal();
    }
    static QVariant valor(const char *nome) { return GetParamManager().GetParamValue(QString::fromLatin1(nome)); }
    // The values as the server holds them.
    static void lerDoServidor()
    {
        // Closing and reopening the remote settings discards the values in memory. Without this, a
        // check after OK could pass on a value that never reached the server.
        GetParamManager().CloseRemote();
        GetParamManager().OpenRemote();
    }
};

} // namespace

TEST_F(ConfigFinanceiro, ShowsTheDefaultsInTheirTabsAndWritesThemBackUnchanged)
{
    TFormConfigFinanceiro d(nullptr);
    QStringList abas;
    for (int i = 0; i < d.PageControl->count(); ++i)
        abas << d.PageControl->tabText(i);
    // The order is checked as well as the names; the NFCom test selects its tab by index 1.
    EXPECT_EQ(abas,
              (QStringList{"Nota Fiscal", "NFCom", "Recibo", "Cobrança", "Cheque", "Carta de Cobrança", "Outras"}));
    EXPECT_EQ(d.EditSerie->text(), "1");
    EXPECT_EQ(d.EditQuantidadeDuplicatas->value(), 0);
    EXPECT_EQ(d.EditMulta->value(), 0.0);
    EXPECT_TRUE(d.CheckBaixarLiquidado->isChecked());
    EXPECT_EQ(d.EditDiasAtraso->value(), 7);
    EXPECT_EQ(d.TipoImpressora(), 0);
    EXPECT_EQ(d.EditTituloCarta->text(), "Comunicado de Débito");
    // The box depends on "NFSC", which a new company has switched off.
    EXPECT_FALSE(d.CheckServicoUnico->isEnabled());
    // Nothing was edited, so what OK writes is exactly what the widgets made of the defaults. Any
    // loss in the trip through a widget would show in the checks below.
    d.ButtonOK->click();
    EXPECT_EQ(d.result(), mrOk);

    lerDoServidor();
    EXPECT_EQ(valor("CartaCobrancaTexto").toString(), FinanceiroTextoCartaCobrancaPadrao());
    // Checked apart from the comparison above, so a default text that had itself lost its CR LF
    // breaks would not pass unnoticed.
    EXPECT_TRUE(valor("CartaCobrancaTexto").toString().contains("\r\n\r\n"));
    EXPECT_TRUE(valor("NF_InfoAdicional").toString().contains(";\r\nNão incidência"));
    EXPECT_EQ(valor("NFSerie").toString(), "1");
    EXPECT_EQ(valor("DiasNotificarClienteEmAtraso").toInt(), 7);
    EXPECT_TRUE(valor("BaixarLancamentoLiquidado").toBool());
    EXPECT_EQ(valor("PORTA_IMP_CHEQUE").toString(), "");
}

TEST_F(ConfigFinanceiro, StoresWhatTheUserChangedOnTheServer)
{
    {
        TFormConfigFinanceiro d(nullptr);
        d.EditSerie->setText("2");
        d.EditQuantidadeDuplicatas->setValue(3);
        d.EditMulta->setValue(2);
        d.EditJurosAoMes->setValue(3.5);
        d.SetTipoImpressora(4); // PertoChek
        d.ComboPorta->setEditText("COM7");
        // The text edit works with plain line feeds, while the setting is stored with CR LF:
        // "vencimento\nMulta" here is read back as "vencimento\r\nMulta", and the reopened dialog
        // shows the line feed again.
        d.MemoInstrucoesBoleto->setPlainText("Não receber após o vencimento\nMulta de 2 %");
        // Zero is a real choice and must be stored as 0, not replaced by the default of 7.
        d.EditDiasAtraso->setValue(0);
        d.CheckCustoPagamento->setChecked(true);
        d.CheckBaixarLiquidado->setChecked(false);
        d.ButtonOK->click();
        ASSERT_EQ(d.result(), mrOk);
    }
    lerDoServidor();
    EXPECT_EQ(valor("NFSerie").toString(), "2");
    EXPECT_EQ(valor("QuantidadeDuplicatas").toInt(), 3);
    EXPECT_DOUBLE_EQ(valor("CobrancaMulta").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(valor("CobrancaJurosAoMes").toDouble(), 3.5);
    EXPECT_EQ(valor("IMP_CHEQUE").toInt(), 4);
    EXPECT_EQ(valor("PORTA_IMP_CHEQUE").toString(), "COM7");
    EXPECT_EQ(valor("INSTRUCOES_BOLETO").toString(), "Não receber após o vencimento\r\nMulta de 2 %");
    EXPECT_EQ(valor("DiasNotificarClienteEmAtraso").toInt(), 0);
    EXPECT_TRUE(valor("C.CustoObrigatorioPagamento").toBool());
    // Its sibling for payments was ticked and this one was not, which shows that the two boxes
    // write to separate settings.
    EXPECT_FALSE(valor("C.CustoObrigatorioRecebimento").toBool());
    EXPECT_FALSE(valor("BaixarLancamentoLiquidado").toBool());

    // Shown again as stored.
    TFormConfigFinanceiro d(nullptr);
    EXPECT_EQ(d.TipoImpressora(), 4);
    EXPECT_EQ(d.ComboPorta->currentText(), "COM7");
    EXPECT_EQ(d.MemoInstrucoesBoleto->toPlainText(), "Não receber após o vencimento\nMulta de 2 %");
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    // The picture is only saved for people to look at; nothing compares it or checks that the save
    // worked.
    d.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormConfigFinanceiro.png"));
}

// The NFCom tab: the send's environment, time-out, tax codes and rates, the technical responsible
// and the advanced address and CA, shown with their defaults and stored on the server; a CST or
// CNPJ the authority would refuse keeps the dialog open and writes nothing.
TEST_F(ConfigFinanceiro, TheNFComTabShowsAndStoresTheSendsSettings)
{
    {
        TFormConfigFinanceiro d(nullptr);
        EXPECT_EQ(d.ComboAmbienteNFCom->currentText(), "Homologação");
        EXPECT_EQ(d.EditTimeoutNFCom->value(), 5000);
        EXPECT_EQ(d.ComboCSTICMS->currentText(), "41");
        EXPECT_EQ(d.EditAliquotaICMS->value(), 0.0);
        EXPECT_EQ(d.EditCSTPIS->text(), "01");
        EXPECT_EQ(d.EditCSTCOFINS->text(), "01");
        EXPECT_EQ(d.EditRespTecCNPJ->text(), "");
        // Index 1 is "Produção", stored as "P"; the default "Homologação" is stored as "H".
        d.ComboAmbienteNFCom->setCurrentIndex(1);
        d.EditTimeoutNFCom->setValue(8000);
        d.ComboCSTICMS->setCurrentText("00");
        d.EditAliquotaICMS->setValue(18);
        d.EditBaseICMS->setValue(100);
        d.EditRespTecContato->setText("Suporte");
        d.EditURLWebServiceNFCom->setText("https://proxy.example/nfcom");

        QStringList erros;
        // Collects the errors that the screen would otherwise show to the user, so the clicks
        // below do not stop at a message. For an EError the message is taken as a QString; any
        // other exception gives its what() text.
        const auto antes = SetTratadorExcecaoDaTela([&erros](const std::exception &e) {
            const auto *erro = dynamic_cast<const EError *>(&e);
            erros << (erro ? erro->message() : QString::fromUtf8(e.what()));
        });
        // Restores the earlier handler even if an assertion leaves the block early. The guard is
        // declared after erros and antes, so it runs before they are destroyed and the handler
        // never refers to a dead list.
        const auto restaurar = qScopeGuard([&antes] { SetTratadorExcecaoDaTela(antes); });
        // Each of the three clicks meets a single bad value, because the previous field is
        // corrected first. One error per click is therefore expected, in a known order.
        d.EditCSTPIS->setText("1");
        d.ButtonOK->click();
        // Two digits the schema does not list: refused here, not by the authority at the send.
        d.EditCSTPIS->setText("01");
        d.EditCSTCOFINS->setText("55");
        d.ButtonOK->click();
        d.EditCSTCOFINS->setText("01");
        // The right check digits for this number are 81, so 00 has the proper length but fails the
        // check.
        d.EditRespTecCNPJ->setText("11.222.333/0001-00");
        d.ButtonOK->click();
        EXPECT_EQ(erros.size(), 3) << erros.join(" | ").toStdString();
        EXPECT_EQ(erros.value(0), "Informe o CST com 2 dígitos (ex.: 01).");
        EXPECT_EQ(erros.value(1),
                  "CST 55 não é aceito pela NFCom para PIS e COFINS. Use 01, 02, 06, 07, 08, 09 ou 49.");
        EXPECT_NE(d.result(), mrOk);
        lerDoServidor();
        // The environment and time-out on screen are already "Produção" and 8000, both valid.
        // Finding the old values on the server shows that a refusal stores nothing at all, not
        // merely that it leaves out the bad field.
        EXPECT_EQ(valor("NFCOM_AMBIENTE").toString(), "H");
        EXPECT_EQ(valor("NFCOM_TIMEOUT").toInt(), 5000);

        d.EditRespTecCNPJ->setText("11.222.333/0001-81");
        d.ButtonOK->click();
        // The same dialog is still open with its edits, so correcting the one field is enough. The
        // collected errors are printed if it is refused again.
        ASSERT_EQ(d.result(), mrOk) << erros.join(" | ").toStdString();
    }
    lerDoServidor();
    EXPECT_EQ(valor("NFCOM_AMBIENTE").toString(), "P");
    EXPECT_EQ(valor("NFCOM_TIMEOUT").toInt(), 8000);
    EXPECT_EQ(valor("IMPOSTOS_ICMS_CST").toString(), "00");
    EXPECT_DOUBLE_EQ(valor("IMPOSTOS_ALIQUOTA_ICMS").toDouble(), 18.0);
    EXPECT_DOUBLE_EQ(valor("IMPOSTOS_BASE_ICMS").toDouble(), 100.0);
    // Typed with punctuation, stored as the 14 digits alone.
    EXPECT_EQ(valor("NFCOM_RESPTEC_CNPJ").toString(), "11222333000181");
    EXPECT_EQ(valor("NFCOM_RESPTEC_CONTATO").toString(), "Suporte");
    EXPECT_EQ(valor("NFCOM_URL_WEBSERVICE").toString(), "https://proxy.example/nfcom");
    EXPECT_EQ(valor("NFCOM_CA_ARQUIVO").toString(), "");
    TFormConfigFinanceiro d(nullptr);
    EXPECT_EQ(d.ComboAmbienteNFCom->currentText(), "Produção");
    EXPECT_EQ(d.ComboCSTICMS->currentText(), "00");
    d.PageControl->setCurrentIndex(1);
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    d.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/TFormConfigFinanceiro-NFCom.png"));
    // Puts the environment, the responsible's data and the address back to their starting values,
    // so that production mode is not left switched on in the global parameters.
    GetParamManager().SetParamValue("NFCOM_AMBIENTE", "H");
    GetParamManager().SetParamValue("NFCOM_RESPTEC_CNPJ", "");
    GetParamManager().SetParamValue("NFCOM_RESPTEC_CONTATO", "");
    GetParamManager().SetParamValue("NFCOM_URL_WEBSERVICE", "");
}

TEST_F(ConfigFinanceiro, SingleServiceFollowsNfscAndKeepsItsValue)
{
    // Stored as true while "NFSC" is off, the case where a disabled box could easily be written
    // back as false.
    GetParamManager().SetParamValue("NFSC_SERVICO_UNICO", true);
    {
        TFormConfigFinanceiro d(nullptr);
        EXPECT_FALSE(d.CheckServicoUnico->isEnabled());
        EXPECT_TRUE(d.CheckServicoUnico->isChecked());
        // OK also writes the disabled box, so its ticked state has to survive the save.
        d.ButtonOK->click();
    }
    lerDoServidor();
    EXPECT_TRUE(valor("NFSC_SERVICO_UNICO").toBool());
    GetParamManager().SetParamValue("NFSC", true);
    // A new dialog is built because the first one was made while "NFSC" was still off.
    TFormConfigFinanceiro d(nullptr);
    EXPECT_TRUE(d.CheckServicoUnico->isEnabled());
}

TEST_F(ConfigFinanceiro, CancelWritesNothing)
{
    {
        TFormConfigFinanceiro d(nullptr);
        d.EditSerie->setText("9");
        d.CheckCustoRecebimento->setChecked(true);
        // Both edits differ from the stored defaults, "1" and false, so a write by mistake would
        // show in either setting.
        d.ButtonCancelar->click();
    }
    lerDoServidor();
    EXPECT_EQ(valor("NFSerie").toString(), "1");
    EXPECT_FALSE(valor("C.CustoObrigatorioRecebimento").toBool());
}

TEST_F(ConfigFinanceiro, IsTheScreenOfTheFinanceWindowsConfiguration)
{
    EXPECT_TRUE(TBaseMainForm::TelaRegistrada("TFormConfigFinanceiro"));
    // The letter's designer is brought by the letter's unit; without it the button is hidden.
    TFormConfigFinanceiro semDesigner(nullptr);
    // isHidden is used because the dialog is never shown: isVisible would be false in both cases,
    // while isHidden tells whether the button itself was hidden.
    EXPECT_TRUE(semDesigner.ButtonLayoutCarta->isHidden());
    int chamadas = 0;
    // The callback is static and refers to a local counter, so it is cleared at the end of the
    // test. It must be set before the next dialog is built, which then shows the button.
    TFormConfigFinanceiro::SetConfigurarLayoutCarta([&chamadas](QWidget *) { ++chamadas; });
    TFormConfigFinanceiro d(nullptr);
    EXPECT_FALSE(d.ButtonLayoutCarta->isHidden());
    d.ButtonLayoutCarta->click();
    EXPECT_EQ(chamadas, 1);
    TFormConfigFinanceiro::SetConfigurarLayoutCarta({});
}
