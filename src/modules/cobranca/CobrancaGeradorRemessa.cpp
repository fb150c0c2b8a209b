/*
 * Builds a bank remittance from the entries in a finance module's cdsLanc, in two phases. Executar
 * checks the entries, loads their account and customers, fills a TRemessa picked by the account's
 * settings and returns the file's name and content; its stamps on the entries and the account's
 * new remittance number remain pending in memory. ConfirmarExportacao, called after a successful
 * Executar, sends both datasets to the server in one call. If Executar fails, the pending changes
 * of both are discarded.
 */
#include "CobrancaGeradorRemessa.h"

#include "CobrancaGeradorBoletos.h"
#include "Remessa.h"

#include "comercial/DmClientes.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"

#include "core/Abort.h"
#include "core/Analytics.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

TField &remF(TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

QString remTexto(TDataSet &ds, const char *nome)
{
    return remF(ds, nome).AsString().trimmed();
}

// Text made of spaces counts as empty, unlike a plain IsNull test.
bool remVazio(TDataSet &ds, const char *nome)
{
    const TField &f = remF(ds, nome);
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

QString remLancamento(const char *modelo, TDataSet &lanc)
{
    return QString::fromUtf8(modelo).arg(remF(lanc, "NUMERO").AsInteger());
}

// Gives 0 for text that is not entirely a number: " 0012 " becomes 12, while "12A" becomes 0.
// Callers cannot tell that apart from a real zero.
int remInteiro(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Reads a numeric setting as currency, with no scaling; a monthly rate stays monthly.
TCurrency remParametro(const char *nome)
{
    return TCurrency::fromDouble(GetParamManager().GetParamValue(QString::fromLatin1(nome)).toDouble());
}

} // namespace

TCobrancaGeradorRemessa::TCobrancaGeradorRemessa(QObject *owner) : QObject(owner)
{
    // Parented to this object, which destroys them. cdsContas must outlive Executar because
    // ConfirmarExportacao applies its pending change later.
    FCliente = new TClienteDM(this);
    FConta = new TDmConta(this);
}

TCobrancaGeradorRemessa::~TCobrancaGeradorRemessa() = default;

void TCobrancaGeradorRemessa::Executar(TDmFinanceiro *financeiro, QStringList &conteudoArquivo, QString &nomeArquivo)
{
    ORBENTA_ASSERT(financeiro);
    ORBENTA_ASSERT(financeiro->cdsLanc->Active());
    FFinanceiro = financeiro;
    try {
        // The order matters: this step collects FContaId and FClienteLista, which the next two use
        // as filters, and ObterRemessa reads the account row they open.
        ValidarLancamentos();
        AbrirConta();
        AbrirClientes();
        std::unique_ptr<TRemessa> remessa = ObterRemessa();
        PreencherRemessa(*remessa);
        AdicionarTitulos(*remessa);
        remessa->GerarRemessa();

        TQueryDataSet &contas = *FConta->cdsContas;
        contas.Edit();
        // Comes after PreencherRemessa, which gave the file the stored number plus one. With 7
        // stored, the file is number 8 and the field becomes 8 here; raising it earlier would
        // number the file 9.
        remF(contas, "ULTIMONUMEROREMESSA").SetAsInteger(remF(contas, "ULTIMONUMEROREMESSA").AsInteger() + 1);
        contas.Post();

        // The optional callback runs inside the try, before the output parameters are assigned. If
        // it throws, the stamps and the new number are undone and the caller's name and content
        // stay as they were.
        if (OnConfirmarExportacao)
            OnConfirmarExportacao(FFinanceiro->cdsLanc->RecordCount(), int(remF(contas, "DIAS_PROTESTO").AsInteger()),
                                  remParametro("CobrancaMulta"), remParametro("CobrancaJurosAoMes"));
        nomeArquivo = remessa->NomeRemessa();
        conteudoArquivo = remessa->Conteudo();
        GetAnalytics().TrackEvent(QStringLiteral("Financeiro"),
                                  QStringLiteral("Remessa Gerada %1").arg(remTexto(contas, "CODIGOBANCO")));
    } catch (const ECNAB &e) {
        // Layout and validation errors reach the user with the same prefix. The undo comes before
        // the new exception is raised.
        DesfazerAlteracaoNoBancoDeDados();
        throw EValidationError(QStringLiteral("Erro ao gerar remessa:\r\n\r\n") + e.message());
    } catch (const EValidationError &e) {
        DesfazerAlteracaoNoBancoDeDados();
        throw EValidationError(QStringLiteral("Erro ao gerar remessa:\r\n\r\n") + e.message());
    } catch (...) {
        // Other exceptions, including one thrown by the callback to stop the export, keep their
        // type and text; just the undo is added.
        DesfazerAlteracaoNoBancoDeDados();
        throw;
    }
}

// Refuses the whole batch at the first entry that fails and leaves FContaId and FClienteLista
// filled for the steps that follow. It changes no entry.
void TCobrancaGeradorRemessa::ValidarLancamentos()
{
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    lanc.DisableControls();
    const int posicao = lanc.RecNo();
    // Runs on a throw too, so the user returns to the row that was current. The message has been
    // built by then from the failing row.
    const auto restaurar = qScopeGuard([&] {
        lanc.SetRecNo(posicao);
        lanc.EnableControls();
    });
    const QDate hoje = QDate::currentDate();
    FContaId.clear();
    FClienteLista.clear();
    for (lanc.First(); !lanc.Eof(); lanc.Next()) {
        if (remVazio(lanc, "CONTA"))
            throw EValidationError(remLancamento("Lançamento nº %1 sem conta associada.", lanc));
        if (remVazio(lanc, "CLIENTE"))
            throw EValidationError(remLancamento("Lançamento nº %1 sem pessoa associado.", lanc));
        if (!remF(lanc, "LIQUIDADO").IsNull())
            throw EValidationError(remLancamento("Lançamento nº %1 encontra-se liquidado. Não é possível emitir "
                                                 "remessa para lançamentos liquidados.",
                                                 lanc));
        // AdicionarTitulos sets this stamp, so an entry already placed in a remittance cannot
        // enter a second one.
        if (!remF(lanc, "ENVIADO_BANCO").IsNull())
            throw EValidationError(remLancamento("Lançamento nº %1 já foi atribuído a outra remessa.", lanc));
        // The comparison is by date and strict: an entry due on the 10th is accepted throughout
        // the 10th and refused from the 11th.
        if (hoje > remF(lanc, "VENCIMENTO").AsDateTime().date())
            throw EValidationError(remLancamento("Lançamento nº %1 encontra-se vencido. Não é possível emitir "
                                                 "remessa para lançamentos vencidos.",
                                                 lanc));
        const QString conta = remTexto(lanc, "CONTA");
        // The first row sets the account and later rows must match it, because a remittance
        // carries a single beneficiary.
        if (FContaId.isEmpty())
            FContaId = conta;
        else if (conta != FContaId)
            throw EValidationError(
                QStringLiteral("Lançamentos de contas diferentes precisam ser emitidos separadamente."));
        const QString cliente = remTexto(lanc, "CLIENTE");
        if (!FClienteLista.contains(cliente))
            FClienteLista << cliente;
    }
    // Rows without an account were refused in the loop, so an empty key here can just mean that
    // there were no rows.
    if (FContaId.isEmpty())
        throw EValidationError(QStringLiteral("Nenhum lançamento foi selecionado."));
}

// Leaves cdsContas on the single account of the batch, which the later steps read as their current
// row. Closing it first also drops whatever an earlier run left there.
void TCobrancaGeradorRemessa::AbrirConta()
{
    TQueryDataSet &contas = *FConta->cdsContas;
    contas.Close();
    contas.ClearConditions();
    contas.AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(FContaId));
    contas.Open();
    if (contas.IsEmpty())
        throw EValidationError(QStringLiteral("Conta bancária não encontrada."));
    FConta->AbrirContasPorEmpresa(FContaId);
    // Stays false unless a row for the current company has DISPONIVEL "1"; an account with no row
    // for this company is therefore refused.
    bool disponivel = false;
    TQueryDataSet &porEmpresa = *FConta->cdsContaPorEmpresa;
    const QString empresa = GetParamManager().CompanyID();
    for (porEmpresa.First(); !porEmpresa.Eof(); porEmpresa.Next())
        if (remTexto(porEmpresa, "EMPRESA_ID") == empresa && remTexto(porEmpresa, "DISPONIVEL") == QLatin1String("1"))
            disponivel = true;
    if (!disponivel)
        throw EValidationError(QStringLiteral("Conta bancária \"%1\" que não está disponível para esta empresa.")
                                   .arg(remTexto(contas, "DESCRICAO")));
}

void TCobrancaGeradorRemessa::AbrirClientes()
{
    TQueryDataSet &clientes = *FCliente->cdsClientes;
    clientes.Close();
    clientes.ClearConditions();
    QStringList chaves;
    // Iterates over copies, since replace edits the string and the member list must keep the raw
    // keys. Keys A1 and B'2 become 'A1','B''2'.
    for (QString c : std::as_const(FClienteLista))
        chaves << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    clientes.AddCondition(QStringLiteral("CODIGO"), qcIn, TVariant(chaves.join(QLatin1Char(','))));
    clientes.Open();
}

// Picks the file format from the account and passes ownership of the new object to the caller.
// TIPO_COBRANCA "S" is tested first, so for such accounts LAYOUT_CNAB is not consulted; for the
// others it must be "400" or "240".
std::unique_ptr<TRemessa> TCobrancaGeradorRemessa::ObterRemessa()
{
    TQueryDataSet &contas = *FConta->cdsContas;
    const QString banco = remTexto(contas, "CODIGOBANCO");
    if (remTexto(contas, "TIPO_COBRANCA") == QLatin1String("S"))
        return RemessaFactory().ObterRemessa(banco, tcSemRegistro400);
    const QString layout = remTexto(contas, "LAYOUT_CNAB");
    if (layout == QLatin1String("400"))
        return RemessaFactory().ObterRemessa(banco, tcComRegistro400);
    if (layout == QLatin1String("240"))
        return RemessaFactory().ObterRemessa(banco, tcComRegistro240);
    throw EValidationError(QStringLiteral("Layout CNAB não definido no cadastro da conta bancária."));
}

void TCobrancaGeradorRemessa::PreencherRemessa(TRemessa &remessa)
{
    TQueryDataSet &contas = *FConta->cdsContas;
    remessa.DataProcessamento = QDate::currentDate();
    const QString instrucoes = GetParamManager().GetParamValue(QStringLiteral("INSTRUCOES_BOLETO")).toString();
    // An empty setting gives an empty list, where split would give a list with one blank line.
    // Windows and Unix line endings both separate messages.
    remessa.Mensagens =
        instrucoes.isEmpty() ? QStringList() : instrucoes.split(QRegularExpression(QStringLiteral("\r?\n")));
    auto &b = remessa.Beneficiario();
    b.Nome = remTexto(contas, "NOMECEDENTE");
    b.SetCNPJ(remTexto(contas, "CEDENTE_CNPJ"));
    b.Agencia = remInteiro(remTexto(contas, "AGENCIA"));
    // Converted to a 64-bit number, as account numbers can exceed an int. Leading zeros are lost:
    // "00123" becomes 123.
    b.Conta = remTexto(contas, "CONTA").toLongLong();
    b.ContaDV = remTexto(contas, "DIGITOCONTA");
    b.Codigo = remTexto(contas, "CEDENTE_CODIGO");
    b.VariacaoCarteira = remInteiro(remTexto(contas, "VARIACAO_CARTEIRA"));
    remessa.CodigoTransmissao = remTexto(contas, "CEDENTE_CODIGO_TRANSMISSAO");
    // Uses the next number without storing it; Executar writes the same value to the account once
    // the file has been generated.
    remessa.Numero = int(remF(contas, "ULTIMONUMEROREMESSA").AsInteger()) + 1;
}

void TCobrancaGeradorRemessa::AdicionarTitulos(TRemessa &remessa)
{
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    TQueryDataSet &contas = *FConta->cdsContas;
    TQueryDataSet &cliente = *FCliente->cdsClientes;
    // Negative day counts are treated as 0.
    const int dias = std::max(0, int(remF(contas, "DIAS_PROTESTO").AsInteger()));
    // Just "C" turns off printing by the bank; a blank field leaves it on.
    const bool imprimirNoBanco = remTexto(contas, "EMISSAO_BOLETO") != QLatin1String("C");
    const int carteira = remInteiro(remTexto(contas, "CARTEIRA"));
    // The monthly rate is spread over 30 days, so 4.5 a month gives 0.15 a day. Account settings
    // and rates are read once, as they are the same for all titles.
    const TCurrency juros =
        TCurrency::fromDouble(GetParamManager().GetParamValue(QStringLiteral("CobrancaJurosAoMes")).toDouble() / 30.0);
    const TCurrency multa = remParametro("CobrancaMulta");

    lanc.DisableControls();
    const auto reativar = qScopeGuard([&] { lanc.EnableControls(); });
    // The keys first: posting the stamps may move a row of a sorted or filtered view.
    QStringList codigos;
    // Entries marked EXCLUIDO "1" are left out here, so they get neither a stamp nor a title in
    // the file.
    for (lanc.First(); !lanc.Eof(); lanc.Next())
        if (remTexto(lanc, "EXCLUIDO") != QLatin1String("1"))
            codigos << remTexto(lanc, "CODIGO");
    for (const QString &codigo : std::as_const(codigos)) {
        if (!lanc.Locate(QStringLiteral("CODIGO"), TVariant(codigo)))
            throw EValidationError(QStringLiteral("Lançamento não encontrado."));
        // Puts the entry's customer on the current row, from which the payer's data is read
        // further down.
        if (!cliente.Locate(QStringLiteral("CODIGO"), TVariant(remTexto(lanc, "CLIENTE"))))
            throw EValidationError(remLancamento("Lançamento nº %1 sem pessoa associado.", lanc));
        lanc.Edit();
        const TDateTime agora = TDateTime::now();
        remF(lanc, "ENVIADO_BANCO").SetAsDateTime(agora);
        // An entry that already has a slip keeps its number and issue time, so the file and the
        // printed slip agree. A new number comes from the same source as the slips, including any
        // replacement set there.
        if (remF(lanc, "NUMERO_BOLETO").IsNull()) {
            remF(lanc, "NUMERO_BOLETO").SetAsInteger(TCobrancaGeradorBoletos::ProximoNossoNumero());
            remF(lanc, "BOLETO_EMITIDO_EM").SetAsDateTime(agora);
        }
        // Posted before the title is filled, since the number and issue date are read back from
        // the row.
        lanc.Post();

        // The record belongs to the remittance; the references to it and its title are used just
        // within this pass.
        TRegistroRemessa &r = remessa.AdicionarRegistro();
        r.Ocorrencia = orRemessa;
        r.DiasProtestar = dias;
        r.ImprimirBoletoNoBanco = imprimirNoBanco;
        Titulo::TTitulo &t = r.Titulo();
        t.SetNumero(remTexto(lanc, "NUMERO_BOLETO"));
        t.Carteira = carteira;
        // The invoice number is preferred, with the receipt number as fallback, the same choice
        // the printed slip makes.
        t.Documento = !remF(lanc, "NF_NUMERO").IsNull() ? remTexto(lanc, "NF_NUMERO") : remTexto(lanc, "RECIBO_NUMERO");
        t.Valor = remF(lanc, "VALORFINAL").AsCurrency();
        t.Especie = eDuplicata;
        t.DataEmissao = remF(lanc, "BOLETO_EMITIDO_EM").AsDateTime().date();
        t.TaxaJurosPorDiaAtraso = juros;
        t.TaxaMultaPorAtraso = multa;
        t.Vencimento = remF(lanc, "VENCIMENTO").AsDateTime().date();
        FCliente->ValidarEnderecoCobranca();
        t.NomeSacado = remTexto(cliente, "RAZAOSOCIAL");
        t.SetInscricaoSacado(remTexto(cliente, "CGC_CPF"));
        t.BairroSacado = remTexto(cliente, "BAIRRO_COBRANCA");
        t.EnderecoSacado = remTexto(cliente, "ENDERECO_COBRANCA_COMPLETO");
        t.CidadeSacado = remTexto(cliente, "CIDADE_COBRANCA_NOME");
        t.UFSacado = remTexto(cliente, "CIDADE_COBRANCA_UF");
        t.SetCEPSacado(remTexto(cliente, "CEP_COBRANCA"));
    }
}

// Stores what Executar left pending and can run only after it, as the assertion requires. The
// account and the entries travel together, so the remittance number and the stamps are submitted
// as one unit.
void TCobrancaGeradorRemessa::ConfirmarExportacao()
{
    ORBENTA_ASSERT(FFinanceiro);
    TQueryDataSet &contas = *FConta->cdsContas;
    TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
    const QList<TQueryDataSet *> conjuntos{&contas, &lanc};
    // The server compares the number and the entries as they were read: another workstation
    // that sent a remittance of this account or of these entries meanwhile wins, and this call
    // stores nothing.
    const auto recusar = [&](const QString &motivo) {
        throw EValidationError(QStringLiteral("Não foi possível salvar as alterações.\n\nA conta ou os lançamentos "
                                              "foram alterados em outra estação (outra remessa gerada ao mesmo "
                                              "tempo?). Pesquise e gere a remessa novamente.")
                               + (motivo.isEmpty() ? QString() : QStringLiteral("\n\n") + motivo));
    };
    int erros = 0;
    try {
        // With a client connection service configured, the datasets go through it, and a null
        // connection is an error. Otherwise the account's provider serves both datasets directly.
        if (TQueryDataSet::Services().clientConnection) {
            IClientConnection *conexao = TQueryDataSet::Services().clientConnection();
            if (!conexao)
                throw EError(
                    QStringLiteral("Interface %1 não registrada.").arg(QLatin1StringView(IClientConnection::IID)));
            erros = conexao->ApplyCDS(conjuntos, 0);
        } else {
            IDataSetProvider *provider = contas.Provider();
            ORBENTA_ASSERT_MSG(provider, QStringLiteral("Provedor não definido: ") + contas.Name());
            erros = TProviderConnection(*provider).ApplyCDS(conjuntos, 0);
        }
    } catch (const EAssertionFailed &) {
        // Caught ahead of EError so that a programming error is not presented as a conflict with
        // another workstation.
        throw;
    } catch (const EError &e) {
        recusar(e.message());
    }
    // The call can also report failure by its count, without throwing. The account's reconcile
    // message is preferred and the entries' one is used when that is empty.
    if (erros > 0)
        recusar(!contas.ReconcileMessage.isEmpty() ? contas.ReconcileMessage : lanc.ReconcileMessage);
}

// Restores both datasets in memory. An open edit is cancelled before the posted changes are
// dropped, because a failure while obtaining a slip number leaves the entry between Edit and Post.
void TCobrancaGeradorRemessa::DesfazerAlteracaoNoBancoDeDados()
{
    if (FFinanceiro) {
        TQueryDataSet &lanc = *FFinanceiro->cdsLanc;
        if (lanc.Active()) {
            if (lanc.State() != TDataSetState::dsBrowse)
                lanc.Cancel();
            lanc.CancelUpdates();
        }
    }
    TQueryDataSet &contas = *FConta->cdsContas;
    // The account may not be open yet, for example when the entry checks fail on a first run.
    if (contas.Active()) {
        if (contas.State() != TDataSetState::dsBrowse)
            contas.Cancel();
        contas.CancelUpdates();
    }
}
