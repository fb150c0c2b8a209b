/*
 * Turns the entries in a finance module's cdsLanc into payment slip rows. Executar runs the stages
 * in a fixed order: entry checks, which also collect the account and customer keys; loading of
 * that account and those customers; the bank confirmation check; then numbering, computing and
 * appending, entry by entry. The stages take no datasets as arguments: they share the modules held
 * in the members and rely on the row each one has current. Number and time stamps stay pending in
 * cdsLanc until one ApplyUpdates at the end, so a failure on the last entry also discards the
 * stamps of the first.
 */
#include "CobrancaGeradorBoletos.h"

#include "data/CamposDataSet.h"

#include "BoletoData.h"
#include "FreeBoleto.h"

#include "comercial/DmClientes.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"

#include "core/Analytics.h"
#include "core/ClientConnection.h"
#include "core/DmEmpresa.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"

#include <QScopeGuard>

namespace {

// Holds the replaceable number source as a function-local static, built on first use and shared by
// every generator in the process. While it is empty, ProximoNossoNumero asks the server.
TCobrancaGeradorBoletos::TFonteNossoNumero &fonteNossoNumero()
{
    static TCobrancaGeradorBoletos::TFonteNossoNumero fonte;
    return fonte;
}

QString cobTexto(TDataSet &ds, const char *nome)
{
    return CampoDe(ds, nome).AsString().trimmed();
}

// Reads NUMERO from the current row, so the cursor must still be on the offending entry. The
// template goes through fromUtf8 because the messages contain accented letters; with NUMERO 15,
// "nº %1" becomes "nº 15".
QString cobLancamento(const char *modelo, TDataSet &lanc)
{
    return QString::fromUtf8(modelo).arg(CampoDe(lanc, "NUMERO").AsInteger());
}

// The text of a field that may be absent from the record (the person's computed address).
QString cobTextoOpcional(TDataSet &ds, const char *nome)
{
    const TField *f = ds.FindField(QString::fromLatin1(nome));
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// Both modules are created with this object as parent, which is why the destructor has nothing to
// delete.
TCobrancaGeradorBoletos::TCobrancaGeradorBoletos(QObject *owner) : QObject(owner)
{
    FCliente = new TClienteDM(this);
    FConta = new TDmConta(this);
}

TCobrancaGeradorBoletos::~TCobrancaGeradorBoletos() = default;

void TCobrancaGeradorBoletos::SetFonteNossoNumero(TFonteNossoNumero fonte)
{
    fonteNossoNumero() = std::move(fonte);
}

// A replaced source wins and needs no connection. Without one, the call goes over the current
// client connection, and having none is an error that Executar reports with its own prefix.
qint64 TCobrancaGeradorBoletos::ProximoNossoNumero()
{
    if (fonteNossoNumero())
        return fonteNossoNumero()();
    TClientConnection *conexao = TClientConnection::Current();
    if (!conexao)
        throw EError(QStringLiteral("Sem conexão com o servidor."));
    return CoFinanceiroService::Create(conexao->Message(), conexao->Channel())->ProximoNossoNumero();
}

void TCobrancaGeradorBoletos::Executar(TDmFinanceiro *financeiro, TDmBoleto *boleto)
{
    // These checks stand outside the try, so a failure here is not reworded as a billing error and
    // no pending change is touched.
    ORBENTA_ASSERT(financeiro && boleto);
    ORBENTA_ASSERT(financeiro->cdsLanc->Active());
    FFinanceiro = financeiro;
    FBoleto = boleto;
    // The list is rebuilt by ValidarLancamentos; without this a second run on the same generator
    // would also load the previous customers and misjudge whether there is just one.
    FClienteLista.clear();
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    try {
        ValidarLancamentos();

        TQueryDataSet &contas = *FConta->cdsContas;
        contas.Close();
        contas.ClearConditions();
        contas.AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(FContaId));
        contas.Open();
        if (contas.IsEmpty())
            throw EValidationError(QStringLiteral("Conta bancária não encontrada."));
        // The account must have a row for the current company with DISPONIVEL "1". A missing row
        // counts the same as an unavailable one, since the flag starts false.
        FConta->AbrirContasPorEmpresa(FContaId);
        bool disponivel = false;
        TQueryDataSet &porEmpresa = *FConta->cdsContaPorEmpresa;
        const QString empresa = GetParamManager().CompanyID();
        for (porEmpresa.First(); !porEmpresa.Eof(); porEmpresa.Next())
            if (cobTexto(porEmpresa, "EMPRESA_ID") == empresa
                && cobTexto(porEmpresa, "DISPONIVEL") == QLatin1String("1"))
                disponivel = true;
        if (!disponivel)
            throw EValidationError(QStringLiteral("Conta bancária \"%1\" não está disponível para esta empresa.")
                                       .arg(cobTexto(contas, "DESCRICAO")));

        // Has to follow the opening of cdsContas, because the account's own settings decide
        // whether the confirmation is required.
        ValidarEntradaConfirmadaNoBanco();

        TQueryDataSet &clientes = *FCliente->cdsClientes;
        clientes.Close();
        clientes.ClearConditions();
        // Builds a quoted list for the qcIn condition. The loop copies each key because replace
        // changes it in place, doubling any quote: keys A1 and B'2 give 'A1','B''2'.
        QStringList chaves;
        for (QString c : FClienteLista)
            chaves << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        clientes.AddCondition(QStringLiteral("CODIGO"), qcIn, TVariant(chaves.join(QLatin1Char(','))));
        clientes.Open();

        CriarBoletoParaCadaLancamento();

        // Errors counted by the server raise inside the try, so they end in the same undo as a
        // local failure.
        if (lanc.ApplyUpdates(0) > 0)
            throw EValidationError(QStringLiteral("Não foi possível atribuir o número do boleto ao lançamento."));
    } catch (const EError &e) {
        // An exception between Edit and Post in AtribuirNumero, for example from the number
        // source, leaves the row in edit state. That edit is dropped first, then the changes
        // already posted for earlier entries.
        if (lanc.State() != TDataSetState::dsBrowse)
            lanc.Cancel();
        lanc.CancelUpdates();
        throw EValidationError(QStringLiteral("Erro ao gerar cobrança:\n\n") + e.message());
    }
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"),
                              QStringLiteral("Boleto Gerado %1").arg(cobTexto(*FConta->cdsContas, "CODIGOBANCO")));
}

void TCobrancaGeradorBoletos::ValidarLancamentos()
{
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    if (lanc.IsEmpty())
        throw EValidationError(QStringLiteral("Nenhum lançamento foi selecionado."));
    lanc.DisableControls();
    // The guard puts the user's row back and re-enables the controls on normal exit and on a throw
    // alike. The messages are built before it runs, so they still name the entry that failed.
    const int posicao = lanc.RecNo();
    const auto restaurar = qScopeGuard([&] {
        lanc.SetRecNo(posicao);
        lanc.EnableControls();
    });
    // Empty means "no account seen yet" in the loop below, so a value left from an earlier run
    // would make entries of another account fail.
    FContaId.clear();
    for (lanc.First(); !lanc.Eof(); lanc.Next()) {
        if (CampoVazio(lanc, "CONTA"))
            throw EValidationError(cobLancamento("Lançamento nº %1 sem conta associada.", lanc));
        if (CampoVazio(lanc, "CLIENTE"))
            throw EValidationError(cobLancamento("Lançamento nº %1 sem pessoa associado.", lanc));
        if (!CampoDe(lanc, "LIQUIDADO").IsNull())
            throw EValidationError(cobLancamento("Lançamento nº %1 encontra-se liquidado.", lanc)
                                   + QStringLiteral("\nNão é possível emitir boleto para lançamentos liquidados."));
        // The first entry sets the account and the others must match it, since one account
        // supplies the beneficiary of every slip in the run.
        const QString conta = cobTexto(lanc, "CONTA");
        if (FContaId.isEmpty())
            FContaId = conta;
        else if (conta != FContaId)
            throw EValidationError(
                QStringLiteral("Lançamentos de contas diferentes precisam ser emitidos separadamente."));
        const QString cliente = cobTexto(lanc, "CLIENTE");
        // Keeps one key per customer: entries of customers B, A, B leave the list A, B.
        // AdicionarLinha depends on this, as it takes a size of 1 to mean a single customer.
        if (!FClienteLista.contains(cliente)) {
            FClienteLista << cliente;
            FClienteLista.sort();
        }
    }
}

// Returns at once when the account's TIPO_COBRANCA is "S" or its flag allows issuing without
// confirmation. Otherwise each entry must carry a NUMERO_BANCO and no REJEITADO_BANCO.
void TCobrancaGeradorBoletos::ValidarEntradaConfirmadaNoBanco()
{
    TQueryDataSet &conta = *FConta->cdsContas;
    if (cobTexto(conta, "TIPO_COBRANCA") == QLatin1String("S")
        || cobTexto(conta, "PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO") == QLatin1String("1"))
        return;
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    lanc.DisableControls();
    const int posicao = lanc.RecNo();
    const auto restaurar = qScopeGuard([&] {
        lanc.SetRecNo(posicao);
        lanc.EnableControls();
    });
    for (lanc.First(); !lanc.Eof(); lanc.Next()) {
        // Rejection is tested before the missing bank number, so an entry with both conditions is
        // reported as rejected.
        if (!CampoDe(lanc, "REJEITADO_BANCO").IsNull())
            throw EValidationError(
                cobLancamento("Lançamento nº %1 encontra-se rejeitado pelo banco.", lanc)
                + QStringLiteral("\nNão é possível emitir boleto para lançamento rejeitado pelo banco."));
        if (CampoVazio(lanc, "NUMERO_BANCO"))
            throw EValidationError(
                cobLancamento("Lançamento nº %1 não foi confirmado pelo banco.", lanc)
                + QStringLiteral("\nNão é possível emitir boleto antes do registro do título no banco."));
    }
}

void TCobrancaGeradorBoletos::CriarBoletoParaCadaLancamento()
{
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    TQueryDataSet &clientes = *FCliente->cdsClientes;
    lanc.DisableControls();
    const auto reativar = qScopeGuard([&] { lanc.EnableControls(); });
    // The keys first: posting a slip's stamps may move the row in a sorted or filtered view (the
    // entries consult's), so a walk by position would skip or repeat entries.
    QStringList codigos;
    for (lanc.First(); !lanc.Eof(); lanc.Next())
        codigos << cobTexto(lanc, "CODIGO");
    for (const QString &codigo : std::as_const(codigos)) {
        // Finds the entry again by key, and the next Locate puts its customer on the current row
        // of cdsClientes. The three steps that follow read both rows without checking them again.
        if (!lanc.Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
            throw EValidationError(QStringLiteral("Lançamento não encontrado."));
        if (!clientes.Locate(QStringLiteral("CODIGO"), TVariant(cobTexto(lanc, "CLIENTE"))))
            throw EValidationError(cobLancamento("Lançamento nº %1 sem pessoa associado.", lanc));
        // Numbering comes first because PrepararBoleto reads NUMERO_BOLETO and BOLETO_EMITIDO_EM
        // back from the row.
        AtribuirNumero();
        // A new slip for each entry, so no value carries over from the one before.
        TFreeBoleto boleto;
        PrepararBoleto(boleto);
        AdicionarLinha(boleto);
    }
}

// Leaves the current entry numbered, stamped and posted in memory only. An entry issued on Monday
// with number 120 and again on Wednesday keeps 120 and Monday's issue time; just the print time
// moves to Wednesday.
void TCobrancaGeradorBoletos::AtribuirNumero()
{
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    lanc.Edit();
    // One reading of the clock serves both stamps, so on a first issue the two times are equal.
    const TDateTime agora = TDateTime::now();
    if (CampoDe(lanc, "NUMERO_BOLETO").IsNull()) {
        CampoDe(lanc, "NUMERO_BOLETO").SetAsInteger(ProximoNossoNumero());
        CampoDe(lanc, "BOLETO_EMITIDO_EM").SetAsDateTime(agora);
    }
    CampoDe(lanc, "BOLETO_IMPRESSO_EM").SetAsDateTime(agora);
    lanc.Post();
}

void TCobrancaGeradorBoletos::PrepararBoleto(TFreeBoleto &boleto)
{
    TQueryDataSet &conta = *FConta->cdsContas;
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    TQueryDataSet &cliente = *FCliente->cdsClientes;
    boleto.DiasProtestar = int(CampoDe(conta, "DIAS_PROTESTO").AsInteger());
    TBeneficiario &b = boleto.Beneficiario();
    b.CodigoBanco = cobTexto(conta, "CODIGOBANCO");
    b.Agencia = cobTexto(conta, "AGENCIA");
    b.ContaCorrente = cobTexto(conta, "CONTA");
    // The check digit is a single character, and taking the first one of an empty string is not
    // allowed; a blank field leaves ContaDV as the slip created it.
    const QString digito = cobTexto(conta, "DIGITOCONTA");
    if (!digito.isEmpty())
        b.ContaDV = digito.at(0);
    b.Codigo = cobTexto(conta, "CEDENTE_CODIGO");
    b.Nome = cobTexto(conta, "NOMECEDENTE");
    b.CNPJ_CPF = cobTexto(conta, "CEDENTE_CNPJ");
    // The parts stay empty if the company's person is of another type or cannot be read. With all
    // three filled, "Rua A, 10", "Recife" and "PE" print as "Rua A, 10 - Recife/PE ".
    QString endereco, cidade, uf;
    try {
        TCustomDM *pessoa = GetDmEmpresa().Pessoa();
        if (auto *p = qobject_cast<TClienteDM *>(pessoa)) {
            endereco = cobTextoOpcional(*p->cdsClientes, "ENDERECO_COMPLETO");
            cidade = cobTextoOpcional(*p->cdsClientes, "CIDADE_NOME");
            uf = cobTextoOpcional(*p->cdsClientes, "UF");
        }
        // GetDmEmpresa().Pessoa() hands over an object that is released here, after its texts have
        // been copied out.
        delete pessoa;
    } catch (const EError &) {
        // A company without its person prints the beneficiary without an address.
    }
    // A company without its address prints none, rather than the bare separators.
    if (!endereco.isEmpty() || !cidade.isEmpty() || !uf.isEmpty())
        b.EnderecoCompleto = QStringLiteral("%1 - %2/%3 ").arg(endereco, cidade, uf);

    // The invoice number identifies the document when there is one, otherwise the receipt number
    // does.
    boleto.Documento =
        !CampoDe(lanc, "NF_NUMERO").IsNull() ? cobTexto(lanc, "NF_NUMERO") : cobTexto(lanc, "RECIBO_NUMERO");
    boleto.Vencimento = CampoDe(lanc, "VENCIMENTO").AsDateTime().date();
    boleto.Valor = CampoDe(lanc, "VALORFINAL").AsCurrency();
    // Uses the first issue time, so a reprint shows the original issue date and not today's.
    boleto.Emissao = CampoDe(lanc, "BOLETO_EMITIDO_EM").AsDateTime().date();
    boleto.NossoNumero = QString::number(CampoDe(lanc, "NUMERO_BOLETO").AsInteger());
    // For bank 033 the account's CARTEIRA is ignored and the code follows TIPO_COBRANCA: "C" gives
    // 101, anything else 102.
    if (b.CodigoBanco == QLatin1String("033"))
        boleto.Carteira =
            cobTexto(conta, "TIPO_COBRANCA") == QLatin1String("C") ? QStringLiteral("101") : QStringLiteral("102");
    else
        boleto.Carteira = cobTexto(conta, "CARTEIRA");

    // The call names no customer, and the fields below come from the current row, so the Locate in
    // CriarBoletoParaCadaLancamento must already have succeeded.
    FCliente->ValidarEnderecoCobranca();
    TSacado &s = boleto.Sacado();
    s.Codigo = int(CampoDe(cliente, "CODIGO2").AsInteger());
    s.Nome = cobTexto(cliente, "RAZAOSOCIAL");
    s.Endereco = cobTexto(cliente, "ENDERECO_COBRANCA_COMPLETO");
    s.Bairro = cobTexto(cliente, "BAIRRO_COBRANCA");
    s.Cidade = cobTexto(cliente, "CIDADE_COBRANCA_NOME");
    s.Estado = cobTexto(cliente, "CIDADE_COBRANCA_UF");
    s.Cep = CampoDe(cliente, "CEP_COBRANCA").DisplayText();
    s.CNPJ_CPF = cobTexto(cliente, "CGC_CPF");

    TParamManager &params = GetParamManager();
    // An empty setting needs its own case because splitting an empty string yields one empty line.
    // Both line endings are accepted: "A\r\nB" and "A\nB" each give A and B.
    const QString instrucoes = params.GetParamValue(QStringLiteral("INSTRUCOES_BOLETO")).toString();
    boleto.Instrucoes =
        instrucoes.isEmpty() ? QStringList() : instrucoes.split(QRegularExpression(QStringLiteral("\r?\n")));
    boleto.TaxaMultaPorAtraso = TCurrency::fromDouble(params.GetParamValue(QStringLiteral("CobrancaMulta")).toDouble());
    // The setting is a monthly rate and the slip wants a daily one, taken over 30 days: 3 a month
    // becomes 0.1 a day. The fine above is passed on unscaled.
    boleto.TaxaJurosPorDiaAtraso =
        TCurrency::fromDouble(params.GetParamValue(QStringLiteral("CobrancaJurosAoMes")).toDouble() / 30.0);
    // Runs last, when all the inputs are set; AdicionarLinha then reads DadosGerados.
    boleto.Preparar();
}

// Copies a prepared slip into one new row of the slip module. Bar code, typeable line, bank name
// and the printed NOSSO_NUMERO come from the generated data, not from the raw inputs.
void TCobrancaGeradorBoletos::AdicionarLinha(const TFreeBoleto &boleto)
{
    TQueryDataSet &r = *FBoleto->cdsBoletos;
    TQueryDataSet &cliente = *FCliente->cdsClientes;
    const TDadosGerados &g = boleto.DadosGerados();
    const TSacado &s = boleto.Sacado();
    r.Append();
    const auto set = [&](const char *campo, const QString &valor) { CampoDe(r, campo).SetAsString(valor); };
    set("CPF_CNPJ_CEDENTE", boleto.Beneficiario().CNPJ_CPF);
    set("ENDERECO_COMPLETO_CEDENTE", boleto.Beneficiario().EnderecoCompleto);
    set("CEDENTE", boleto.Beneficiario().Nome);
    // Filled just when the whole run concerns one customer; with several, EMAIL is left unset on
    // every row.
    if (FClienteLista.size() == 1)
        set("EMAIL", cobTexto(cliente, "EMAIL"));
    CampoDe(r, "EMISSAO").SetAsDateTime(TDateTime::fromDate(boleto.Emissao));
    set("NUMERO_DOCUMENTO", boleto.Documento);
    CampoDe(r, "VENCIMENTO").SetAsDateTime(TDateTime::fromDate(boleto.Vencimento));
    CampoDe(r, "VALOR").SetAsCurrency(boleto.Valor);
    set("CARTEIRA", boleto.CarteiraDescricao());
    set("NOME_SACADO", QStringLiteral("%1 %2").arg(s.Codigo).arg(s.Nome));
    set("ENDERECO_SACADO", s.Endereco);
    set("BAIRRO_SACADO", s.Bairro);
    set("CIDADE_SACADO", s.Cidade);
    set("UF_SACADO", s.Estado);
    set("CEP_SACADO", s.Cep);
    set("CPF_CNPJ_SACADO", s.CNPJ_CPF);
    set("LOCAL_PAGAMENTO", boleto.LocalPagamento);
    set("ACEITE", boleto.Aceite);
    set("ESPECIE", boleto.Especie);
    set("ESPECIE_DOC", boleto.EspecieDoc);
    set("INSTRUCAO", boleto.Instrucoes.join(QLatin1Char('\n')));
    set("MENSAGEM", boleto.Mensagem.join(QLatin1Char('\n')));
    set("BANCO", g.NomeDoBanco);
    set("CODIGO_BARRAS", g.CodigoBarras);
    set("LINHA_DIGITAVEL", g.LinhaDigitavel);
    set("NOSSO_NUMERO", g.NossoNumero);
    set("CODIGO_CEDENTE", g.AgenciaCodigoBeneficiario);
    set("BANCO_COM_DIGITO", g.CodigoBancoComDigito);
    r.Post();
}
