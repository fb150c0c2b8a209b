// The rules of the contract data module: new records, the contract's before-post chain, the
// product rows and the contract's value, the instalments' net values, the title materials.

#include "ContratoData.h"

#include "data/CamposDataSet.h"

#include "ComercialDireitos.h"
#include "ContratoRegras.h"
#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"

#include "core/Abort.h"
#include "core/DataSetHelpers.h"
#include "core/NevraLib.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcContrato, "orbenta.comercial.contrato")

bool contratoVazio(TDataSet &ds, const char *nome)
{
    // Blank text counts as empty, but a number does not, even when it is zero. A commission of 0
    // is therefore a commission that was defined, and contratoPar accepts it.
    const TVariant v = CampoDe(ds, nome).Value();
    return v.isNullOrUnassigned() || (v.kind() == TVariant::Kind::String && v.toString().trimmed().isEmpty());
}

void contratoPar(TDataSet &ds, const char *id, const char *comissao, const char *semComissao, const char *semId)
{
    // The two fields must be filled together or left empty together; each half alone has its own
    // message, so the user learns which side is missing.
    if (!contratoVazio(ds, id) && contratoVazio(ds, comissao))
        throw EValidationError(QString::fromUtf8(semComissao));
    if (contratoVazio(ds, id) && !contratoVazio(ds, comissao))
        throw EValidationError(QString::fromUtf8(semId));
}

// A parameter that is not registered falls back to padrao; one that is registered wins, also when
// it says false.
bool contratoParametro(const char *nome, bool padrao)
{
    const QString n = QString::fromLatin1(nome);
    return GetParamManager().HasParam(n) ? GetParamManager().GetParamValue(n).toBool() : padrao;
}

} // namespace

// ---- contract ---------------------------------------------------------------------------------

void TContratoDM::contratoNewRecord(TDataSet &ds)
{
    CampoDe(ds, "EMPRESA").SetAsString(GetParamManager().CompanyID());
    CampoDe(ds, "DATA").SetAsDateTime(TDateTime::today());
    CampoDe(ds, "CADASTRADO_EM").SetAsDateTime(TDateTime::now());
    // The totals start at zero and are filled from the product rows by AtualizarValorContrato.
    for (const char *f : {"VALOR", "VALOR_TABELA", "PRECO_MEDIO"})
        CampoDe(ds, f).SetAsCurrency(TCurrency());
    CampoDe(ds, "FATURAR_LIQUIDO").SetAsString(QStringLiteral("1"));
    // The sequence is the server's; without a number the user types one.
    QString numero;
    if (ServicoComercial()->ObterProximoNumeroContrato(numero, GetParamManager().CompanyID()))
        CampoDe(ds, "NUMERO").SetAsString(numero);
}

// Keeps one client row at a time. The caller passes a trimmed id, since it is compared with the
// trimmed CODIGO. The returned data set belongs to this module and changes content when another
// client is loaded, so values should be copied out at once.
TDataSet *TContratoDM::clienteDoContrato(const QString &id, bool buscarDeNovo)
{
    if (!FCliente) {
        FCliente = std::make_unique<TQueryDataSet>();
        FCliente->SetProvider(DefaultProvider());
        FCliente->SetProviderName(QStringLiteral("dspContratoCliente"));
        FCliente->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCLIENTE"));
    }
    // An earlier search that found nothing leaves the set open but empty; that counts as not
    // loaded, so the server is asked again.
    const bool carregado =
        FCliente->Active() && !FCliente->IsEmpty() && CampoDe(*FCliente, "CODIGO").AsString().trimmed() == id;
    if (buscarDeNovo || !carregado) {
        FCliente->Close();
        FCliente->Params().ParamByName(QStringLiteral("PCLIENTE")).SetValue(TVariant(id));
        FCliente->Open();
    }
    return FCliente->IsEmpty() ? nullptr : FCliente.get();
}

void TContratoDM::clienteAlterado(TField &cliente)
{
    TDataSet &c = *cdsContratos;
    const QString id = cliente.AsString().trimmed();
    // The row is fetched again even when this client is already loaded, so that changes made to
    // the client's register in the meantime reach the contract.
    TDataSet *fonte = id.isEmpty() ? nullptr : clienteDoContrato(id, true);
    const auto copiar = [&](const char *campo, const char *origem) {
        TField &f = CampoDe(c, campo);
        // These fields may be locked against typing. The lock is lifted just for the copy and put
        // back as it was, whichever state that was.
        const bool ro = f.ReadOnly();
        f.SetReadOnly(false);
        // With no client, or one the server does not find, the copied fields become null instead
        // of keeping the previous client's data.
        f.SetValue(fonte ? CampoDe(*fonte, origem).Value() : TVariant::null());
        f.SetReadOnly(ro);
    };
    copiar("RAZAOSOCIAL", "RAZAOSOCIAL");
    copiar("NOMEFANTASIA", "NOMEFANTASIA");
    copiar("CGC_CPF", "CGC_CPF");
    // The client's own seller, or none.
    copiar("VENDEDOR", "VENDEDOR");
}

void TContratoDM::contatoAlterado(TField &contato, const char *campoComissao)
{
    // A contact chosen brings his commission from the contacts register, as a number (the
    // register's value as it came would carry the register's type into the contract); no
    // contact, no commission.
    const QString id = contato.AsString().trimmed();
    // One handler serves several contact fields; campoComissao names the commission field that
    // goes with the one that changed.
    TField &comissao = CampoDe(*cdsContratos, campoComissao);
    if (id.isEmpty()) {
        comissao.Clear();
        return;
    }
    // The register is loaded whole on first use and then searched locally. It is read again only
    // when a contact is not found, which covers one registered after the load.
    if (!FContatos) {
        FContatos = std::make_unique<TQueryDataSet>();
        FContatos->SetProvider(DefaultProvider());
        FContatos->SetProviderName(QStringLiteral("dspcontatos"));
        FContatos->Open();
        FContatos->SetPKField(QStringLiteral("CODIGO"));
    } else if (!FContatos->LocateRecordByPk(id)) {
        FContatos->Refresh();
    }
    if (!FContatos->LocateRecordByPk(id))
        return;
    const TField &doContato = FContatos->FieldByName(QStringLiteral("COMISSAO"));
    if (!doContato.IsNull())
        comissao.SetAsFloat(doContato.AsFloat());
}

// The first rule that fails throws and the post stops there. The checks on the contract's own
// fields come before the steps that load or edit the instalments, and the client and issue date
// are handed down last, once everything else has passed.
void TContratoDM::contratoBeforePost(TDataSet &ds)
{
    ComercialExigirDireito(ContratoDireitos::AlterarContratos);
    const TDateTime inicio = CampoDe(ds, "DATAI").AsDateTime();
    const TDateTime fim = CampoDe(ds, "DATAF").AsDateTime();
    // The period is checked only when both dates are filled. A contract that starts and ends on
    // the same day passes.
    if (!CampoDe(ds, "DATAI").IsNull() && !CampoDe(ds, "DATAF").IsNull()) {
        if (inicio > fim)
            throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
        // Counts whole years, so the limit is passed only when AnosInteiros returns more than
        // MaximoAnosContrato.
        if (ContratoRegras::AnosInteiros(inicio, fim) > ContratoRegras::MaximoAnosContrato)
            throw EValidationError(QStringLiteral("O contrato não pode ser maior do que 5 anos!"));
    }
    contratoPar(ds, "AGENCIA", "COMAGPERC", "Você precisa definir a comissão da agência!",
                "Você definiu a comissão da agência mas não selecionou uma agência!");
    // A representative needs an agency, and the pair rule above has already required a commission
    // for that agency. A contract with a representative therefore carries both commissions.
    if (!contratoVazio(ds, "REPRESENTANTE_ID") && contratoVazio(ds, "AGENCIA"))
        throw EValidationError(
            QStringLiteral("Ao selecionar um representante, também é necessário selecionar uma agência!"));
    contratoPar(ds, "REPRESENTANTE_ID", "REPRESENTANTE_COMISSAO", "Você precisa definir a comissão do representante!",
                "Você definiu a comissão do representante mas não selecionou um representante!");
    contratoPar(ds, "GERENTE_ID", "GERENTE_COMISSAO", "Você precisa definir a comissão do gerente!",
                "Você definiu a comissão do gerente mas não selecionou um gerente!");
    // Contact 2 may not be the contract's seller. The test runs only when contact 2 is filled;
    // otherwise an empty contact and an empty seller would count as the same person.
    if (!contratoVazio(ds, "CONTATO2_ID")
        && CampoDe(ds, "CONTATO2_ID").AsString().trimmed() == CampoDe(ds, "VENDEDOR").AsString().trimmed())
        throw EValidationError(QStringLiteral("Você não pode usar o mesmo contato!"));
    contratoPar(ds, "CONTATO2_ID", "CONTATO2_COMISSAO", "Você precisa definir a comissão do contato 2!",
                "Você definiu a comissão do contato 2 mas não selecionou um contato!");
    RecalcularValorLiquidoDasParcelasQuandoAlterarComissionamentoDaAgencia();
    ValidarValorDosVencimentos();
    VerificarProgramacaoForaDoPeriodo();
    AtualizarLancamentos();
}

// Derives the display values from stored fields: the average discount from VALOR against
// VALOR_TABELA, and PRECO_MEDIO_CALCULADO from PRECO_MEDIO. It must write to calculated fields
// only, as it runs while records are merely being read.
void TContratoDM::contratoCalcFields(TDataSet &ds)
{
    const TCurrency tabela = CampoDe(ds, "VALOR_TABELA").AsCurrency();
    CampoDe(ds, "DESCONTO_MEDIO")
        .SetAsFloat(ContratoRegras::DescontoMedio(CampoDe(ds, "VALOR").AsCurrency(), tabela).toDouble());
    TPrecoMedio::Calcular(CampoDe(ds, "PRECO_MEDIO"), CampoDe(ds, "PRECO_MEDIO_CALCULADO"));
}

// Loads the instalments only when they are closed. Reloading an open set would throw away
// instalments the user has edited but not saved.
void TContratoDM::garantirVencimentos()
{
    if (!cdsLanc().Active())
        CarregarVencimentos();
}

void TContratoDM::CarregarVencimentos()
{
    TQueryDataSet &l = cdsLanc();
    l.Close();
    l.ClearConditions();
    // A contract still being inserted has no instalments on the server, so the set opens empty and
    // ready to receive them.
    if (cdsContratos->State() == TDataSetState::dsInsert) {
        l.OpenEmpty();
        return;
    }
    l.AddCondition(QStringLiteral("CONTRATO"), qcEqual, cdsContratos->FieldByName(QStringLiteral("ID")).Value(), false);
    // Instalments marked as deleted stay on the server but are not loaded here.
    l.AddCondition(QStringLiteral("EXCLUIDO"), qcEqual, TVariant(QStringLiteral("0")), false);
    l.Open();
}

void TContratoDM::RecalcularValorLiquidoDasParcelasQuandoAlterarComissionamentoDaAgencia()
{
    TDataSet &c = *cdsContratos;
    // Billing mode and agency commission are the contract's two inputs to the net value. When
    // neither changed, the instalments are left alone and need not even be loaded.
    if (!TFieldHelper::Modificado(CampoDe(c, "FATURAR_LIQUIDO")) && !TFieldHelper::Modificado(CampoDe(c, "COMAGPERC")))
        return;
    qCInfo(lcContrato, "RecalcularValorLiquidoDasParcelasQuandoAlterarComissionamentoDaAgencia");
    garantirVencimentos();
    TQueryDataSet &l = cdsLanc();
    // Each instalment goes through its own edit and post, because CalcularValorLiquidoDaParcela
    // works on the current row and expects it to be editable. The value before and after is logged
    // for every row.
    TDataSetHelper::ForEach(l, [&] {
        qCInfo(lcContrato, "Vencimento: %s; Valor anterior: %s",
               qPrintable(CampoDe(l, "VENCIMENTO").AsDateTime().toIsoString()),
               qPrintable(CampoDe(l, "VALOR").AsCurrency().toString()));
        l.Edit();
        CalcularValorLiquidoDaParcela();
        l.Post();
        qCInfo(lcContrato, "Valor posterior: %s", qPrintable(CampoDe(l, "VALOR").AsCurrency().toString()));
    });
}

void TContratoDM::ValidarValorDosVencimentos()
{
    // The check is on unless the parameter is registered and switches it off.
    if (!contratoParametro("ContratoValidarVrProdVencto", true))
        return;
    // The contract can be posted without its products having been opened. They are fetched first,
    // or their sum would come out as zero and a correct contract would be refused.
    if (!cdsContratosProdutos->Active())
        cdsContratos->FetchDetail(*cdsContratosProdutos);
    garantirVencimentos();
    TCurrency produtos;
    TDataSetHelper::ForEach(*cdsContratosProdutos,
                            [&] { produtos += CampoDe(*cdsContratosProdutos, "PRECO_TOTAL").AsCurrency(); });
    TCurrency vencimentos;
    TDataSetHelper::ForEach(cdsLanc(), [&] {
        // Loading already leaves deleted instalments out; this skips those marked as deleted since
        // then. The gross value is summed, so the agency's commission does not disturb the
        // comparison.
        if (CampoDe(cdsLanc(), "EXCLUIDO").AsString() != u"1")
            vencimentos += CampoDe(cdsLanc(), "VALORBRUTO").AsCurrency();
    });
    // There is no tolerance: products of 1000.00 against three instalments of 333.33 (999.99) are
    // refused, and one of the three must be 333.34. A contract with neither products nor
    // instalments passes, as both sums are zero.
    if (produtos != vencimentos)
        throw EValidationError(
            QStringLiteral("O valor total dos vencimentos precisa ser igual ao valor total dos produtos."));
}

void TContratoDM::VerificarProgramacaoForaDoPeriodo()
{
    TDataSet &c = *cdsContratos;
    // A new contract has no stored programming that could fall outside its period.
    if (c.State() == TDataSetState::dsInsert)
        return;
    if (!TFieldHelper::Modificado(CampoDe(c, "DATAI")) && !TFieldHelper::Modificado(CampoDe(c, "DATAF")))
        return;
    TQueryDataSet &fora = *cdsDistribuicoesForaDoPeriodoDoContrato;
    fora.Close();
    fora.Params().ParamByName(QStringLiteral("CONTRATO_ID")).SetValue(CampoDe(c, "ID").Value());
    // The dates go without their time, so the comparison is made on whole days.
    fora.Params().ParamByName(QStringLiteral("PDATAI")).SetValue(TVariant(CampoDe(c, "DATAI").AsDateTime().datePart()));
    fora.Params().ParamByName(QStringLiteral("PDATAF")).SetValue(TVariant(CampoDe(c, "DATAF").AsDateTime().datePart()));
    fora.Open();
    // Nothing falls outside the new period, so the user is not asked.
    if (fora.RecordCount() == 0)
        return;
    if (FPerguntaSobreProgramacaoForaDoPeriodo && !FPerguntaSobreProgramacaoForaDoPeriodo())
        Abort();
    // The server removes the programming (and, through its hooks, the insertions) outside the
    // new period in the same transaction that stores this contract; a failed save removes
    // nothing.
}

void TContratoDM::AtualizarLancamentos()
{
    TDataSet &c = *cdsContratos;
    // A field whose earlier value was empty counts as changed too. A contract that receives its
    // first client or date thus passes them on to its instalments, not only one where they are
    // replaced.
    const bool mudou =
        TFieldHelper::ValorAnteriorVazio(CampoDe(c, "CLIENTE")) || TFieldHelper::Modificado(CampoDe(c, "CLIENTE"))
        || TFieldHelper::ValorAnteriorVazio(CampoDe(c, "DATA")) || TFieldHelper::Modificado(CampoDe(c, "DATA"));
    if (!mudou)
        return;
    qCInfo(lcContrato, "AtualizarLancamentos");
    garantirVencimentos();
    TQueryDataSet &l = cdsLanc();
    // The instalments carry their own copy of the client and the issue date, and this is where the
    // copies are kept equal to the contract's. Both are written even if only one changed.
    TDataSetHelper::ForEach(l, [&] {
        l.Edit();
        CampoDe(l, "CLIENTE").SetValue(CampoDe(c, "CLIENTE").Value());
        CampoDe(l, "EMISSAO").SetValue(CampoDe(c, "DATA").Value());
        l.Post();
    });
}

int TContratoDM::Gravar()
{
    // Zero is the number of errors tolerated.
    return ApplyUpdates(0);
}

QString TContratoDM::ChaveAnexos()
{
    return ChaveAnexosContrato(cdsContratos->FieldByName(QStringLiteral("ID")).AsString());
}

// ---- instalments --------------------------------------------------------------------------

void TContratoDM::CalcularValorLiquidoDaParcela()
{
    // Works on the current instalment and the current contract. It gathers the inputs, lets
    // ContratoRegras decide, and writes VALOR only; the caller must have put the instalment in an
    // editable state and must post it.
    TDataSet &l = cdsLanc();
    TDataSet &c = *cdsContratos;
    ContratoRegras::TParcelaValor p;
    // The presence of a settlement date, not its value, marks the instalment as settled; in the
    // same way any non-blank NF_ID marks it as invoiced.
    p.liquidada = !CampoDe(l, "LIQUIDADO").IsNull();
    p.faturada = !contratoVazio(l, "NF_ID");
    p.valor = CampoDe(l, "VALOR").AsCurrency();
    p.valorBruto = CampoDe(l, "VALORBRUTO").AsCurrency();
    p.faturarLiquido = CampoDe(c, "FATURAR_LIQUIDO").AsString() == u"1";
    // Only an explicit 0 takes the instalment out of the agency's commission; an empty field
    // counts as yes. FATURAR_LIQUIDO above works the other way round: only an explicit 1 turns net
    // billing on.
    p.comissionarAgencia = CampoDe(l, "COMISSIONAR_AGENCIA").AsString() != u"0";
    p.comissaoAgencia = CampoDe(c, "COMAGPERC").IsNull() ? 0.0 : CampoDe(c, "COMAGPERC").AsFloat();
    // When the rule gives no value, VALOR stays as it is.
    if (const std::optional<TCurrency> valor = ContratoRegras::ValorLiquidoDaParcela(p))
        CampoDe(l, "VALOR").SetAsCurrency(*valor);
}

void TContratoDM::OnCalcularValorLiquidoDaParcela(TDataSet &dataSet)
{
    // The net value comes first, so that the finance module's own before-post sees the final VALOR
    // and not the one from before the calculation.
    CalcularValorLiquidoDaParcela();
    FVencimentos->cdsLancBeforePost(dataSet);
}

// ---- products -----------------------------------------------------------------------------

void TContratoDM::produtoBeforePost(TDataSet &ds)
{
    // The right is required only when this quantity was changed, so a user without it can still
    // edit the rest of the row. The compensated quantity has a separate right.
    if (TFieldHelper::Modificado(CampoDe(ds, "QUANTIDADE_BONIFICADA")))
        ComercialExigirDireito(ContratoDireitos::AlterarBonificada);
    if (TFieldHelper::Modificado(CampoDe(ds, "QUANTIDADE_COMPENSADA")))
        ComercialExigirDireito(ContratoDireitos::AlterarCompensada);
    // Compensated insertions do not count here. A row with 0 sold and 3 bonus passes; one with 0
    // sold, 0 bonus and 5 compensated is refused.
    if (CampoDe(ds, "QUANTIDADE_VENDIDA").AsInteger() == 0 && CampoDe(ds, "QUANTIDADE_BONIFICADA").AsInteger() == 0)
        throw EValidationError(QStringLiteral("Quantidade vendida ou bonificada deve ser maior que zero."));
}

void TContratoDM::produtoCalcFields(TDataSet &ds)
{
    const TCurrency tabela = CampoDe(ds, "PRECO_TABELA").AsCurrency();
    // When no discount can be worked out, DESCONTO is left unset.
    if (const auto d = ContratoRegras::DescontoProduto(CampoDe(ds, "PRECO_UNITARIO").AsCurrency(), tabela))
        CampoDe(ds, "DESCONTO").SetAsFloat(d->toDouble());
    // Both totals use the list price, not the negotiated one: with a list price of 100, a unit
    // price of 80 and 10 sold, TOTAL_VENDIDO is 1000.
    CampoDe(ds, "TOTAL_VENDIDO").SetAsCurrency(tabela * CampoDe(ds, "QUANTIDADE_VENDIDA").AsInteger());
    CampoDe(ds, "TOTAL_BONIFICADO").SetAsCurrency(tabela * CampoDe(ds, "QUANTIDADE_BONIFICADA").AsInteger());
    const qint64 inicio = CampoDe(ds, "SEMANA_INICIO").AsInteger();
    const qint64 fim = CampoDe(ds, "SEMANA_FIM").AsInteger();
    // An end week of 0 means a single week: 3 and 7 give "3 - 7", while 3 and 0 give "3".
    CampoDe(ds, "SEMANA")
        .SetAsString(fim != 0 ? QStringLiteral("%1 - %2").arg(inicio).arg(fim) : QString::number(inicio));
}

TQueryDataSet *TContratoDM::produtoNoServidor(const QString &produtoId)
{
    if (!FProdutos) {
        // The products' names and times, read once for the module's life, and again when a
        // product is asked for that was made since (the register may be opened from here).
        FProdutos = std::make_unique<TQueryDataSet>();
        FProdutos->SetProvider(DefaultProvider());
        FProdutos->SetProviderName(QStringLiteral("dspContratoProdutosTempo"));
        FProdutos->Open();
        FProdutos->SetPKField(QStringLiteral("PRODUTO_ID"));
    } else if (!FProdutos->LocateRecordByPk(produtoId)) {
        FProdutos->Refresh();
    }
    // The result is the shared set standing on the product's row. The next lookup moves it, so its
    // values must be read before another product is asked for. Null means that the product was not
    // found even after the refresh.
    return FProdutos->LocateRecordByPk(produtoId) ? FProdutos.get() : nullptr;
}

qint64 TContratoDM::tempoDoProdutoNoServidor(const QString &produtoId)
{
    TQueryDataSet *produto = produtoNoServidor(produtoId);
    // A missing product stops the calculation here, since an average price without its time would
    // be wrong. In produtoAlterado the same miss only clears the name and time.
    if (!produto)
        throw EError(QStringLiteral("Registro não encontrado: %1").arg(produtoId));
    return produto->FieldByName(QStringLiteral("TEMPO")).AsInteger();
}

void TContratoDM::produtoAlterado(TField &produto)
{
    // The product's name and time as the server joins them when the products are read.
    TDataSet &p = *cdsContratosProdutos;
    const QString id = produto.AsString().trimmed();
    TQueryDataSet *fonte = id.isEmpty() ? nullptr : produtoNoServidor(id);
    const auto copiar = [&](const char *campo, const char *origem) {
        // As with the client's fields, a lock against typing is lifted for the copy and then
        // restored. With no product, the name and time become null.
        TField &f = CampoDe(p, campo);
        const bool ro = f.ReadOnly();
        f.SetReadOnly(false);
        f.SetValue(fonte ? CampoDe(*fonte, origem).Value() : TVariant::null());
        f.SetReadOnly(ro);
    };
    copiar("PRODUTO_NOME", "NOME");
    copiar("PRODUTO_TEMPO", "TEMPO");
}

// Collects all product rows first and touches the contract only afterwards. If a product's time
// cannot be read, the exception leaves VALOR, VALOR_TABELA and PRECO_MEDIO as they were.
void TContratoDM::AtualizarValorContrato()
{
    TQueryDataSet &p = *cdsContratosProdutos;
    std::vector<TContratoProdutoValor> linhas;
    TDataSetHelper::ForEach(p, [&] {
        TContratoProdutoValor v;
        v.precoTotal = CampoDe(p, "PRECO_TOTAL").AsCurrency();
        v.precoTabela = CampoDe(p, "PRECO_TABELA").AsCurrency();
        v.quantidadeVendida = CampoDe(p, "QUANTIDADE_VENDIDA").AsInteger();
        v.quantidadeBonificada = CampoDe(p, "QUANTIDADE_BONIFICADA").AsInteger();
        v.tempoFrames = TempoDoProduto(CampoDe(p, "PRODUTO_ID").AsString());
        // The row is reported but still handed on with time 0, so its prices and quantities do
        // reach ValorDoContrato.
        if (v.tempoFrames == 0)
            qCWarning(
                lcContrato, "%s",
                qPrintable(QStringLiteral("Produto \"%1\" sem tempo, será ignorado durante o cálculo do preço médio")
                               .arg(CampoDe(p, "PRODUTO_NOME").AsString())));
        linhas.push_back(v);
    });
    const TContratoValores v = ContratoRegras::ValorDoContrato(linhas, int(TTimeFormat::FramesPorSegundo()));
    TDataSet &c = *cdsContratos;
    // A contract already being inserted or edited keeps its pending changes; only one at rest is
    // put into edit. The new values are not posted here, so the before-post rules run when the
    // caller posts.
    if (c.State() == TDataSetState::dsBrowse)
        c.Edit();
    CampoDe(c, "VALOR").SetAsCurrency(v.valor);
    CampoDe(c, "VALOR_TABELA").SetAsCurrency(v.valorTabela);
    CampoDe(c, "PRECO_MEDIO").SetAsCurrency(v.precoMedio);
}

void TContratoDM::DuplicarProduto()
{
    TQueryDataSet &p = *cdsContratosProdutos;
    // Read before cloning, because afterwards the current row is the copy.
    const qint64 semana = CampoDe(p, "SEMANA_INICIO").AsInteger();
    // The key is left out so that the copy does not carry the original's. The copy stays open for
    // editing, with the start week moved on by one: a row for week 5 gives one for week 6.
    TDataSetUtils::ClonarRegistroIgnorandoCampos(p, {QStringLiteral("CONTRATOS_PRODUTOS_ID")});
    CampoDe(p, "SEMANA_INICIO").SetAsInteger(semana + 1);
}

// ---- titles -------------------------------------------------------------------------------

void TContratoDM::tituloNewRecord(TDataSet &ds)
{
    // These switches start off and the next group starts on. They are stored as the texts "0" and
    // "1", so comparisons elsewhere must be with text.
    for (const char *f : {"NAO_COLAR_VINHETA", "IGNORAR_TEMPO", "IGNORAR_BREAK_OUTROS_PROGRAMAS", "OUTROS_TITULOS",
                          "OUTRAS_INSERCOES", "REGRA_RAMO", "PROGRAMADO"})
        CampoDe(ds, f).SetAsString(QStringLiteral("0"));
    for (const char *f : {"CALHAU", "VARIOS_AO_VIVO_MESMO_BREAK", "BREAK_REDE", "BREAK_LOCAL"})
        CampoDe(ds, f).SetAsString(QStringLiteral("1"));
    CampoDe(ds, "POSICIONAMENTO").SetAsString(QStringLiteral("L"));
    CampoDe(ds, "POSICAO").SetAsInteger(0);
    CampoDe(ds, "TIPO_RODIZIO").SetAsString(QStringLiteral("S"));
    CampoDe(ds, "EMPRESA").SetValue(CampoDe(*cdsContratos, "EMPRESA").Value());
    CampoDe(ds, "DESCRICAO").SetValue(CampoDe(*cdsContratos, "NOMEFANTASIA").Value());
    // A title belongs to the contract's client. The field is opened just long enough to receive it
    // and is then locked, so that it cannot be changed by hand in the title.
    TField &cliente = CampoDe(ds, "CLIENTE_ID");
    cliente.SetReadOnly(false);
    cliente.SetValue(CampoDe(*cdsContratos, "CLIENTE").Value());
    cliente.SetReadOnly(true);
    // The client's three branches, when the client is found (a contract opened from the server
    // has not looked its client up yet).
    const QString clienteID = CampoDe(*cdsContratos, "CLIENTE").AsString().trimmed();
    // A client already loaded is reused, unlike in clienteAlterado. If there is no client, or the
    // server does not find it, the three branches stay unset.
    if (TDataSet *c = clienteID.isEmpty() ? nullptr : clienteDoContrato(clienteID, false))
        for (const char *ramo : {"RAMO_ID", "RAMO2_ID", "RAMO3_ID"})
            CampoDe(ds, ramo).SetValue(CampoDe(*c, ramo).Value());
}

void TContratoDM::materialBeforePost(TDataSet &ds)
{
    ComercialExigirDireito(ContratoDireitos::AlterarContratos);
    if (CampoDe(ds, "TODOSINIFIM").AsString() != u"1" && !CampoDe(ds, "HORA_INICIO").IsNull()
        && !CampoDe(ds, "HORA_FIM").IsNull()
        && CampoDe(ds, "HORA_INICIO").AsDateTime().timePart() > CampoDe(ds, "HORA_FIM").AsDateTime().timePart())
        throw EValidationError(QStringLiteral("Hora fim precisa ser maior ou igual a hora início."));
    if (!CampoDe(ds, "DATA_FIM").IsNull() && !CampoDe(ds, "DATA_INICIO").IsNull()
        && CampoDe(ds, "DATA_INICIO").AsDateTime() > CampoDe(ds, "DATA_FIM").AsDateTime())
        throw EValidationError(QStringLiteral("Data fim precisa ser maior ou igual a data início."));
    // Set only after every check has passed, so a refused row does not ask for a rotation.
    FExecutarRodizioTitulo = true;
}

bool TContratoDM::ExecutarRodizioTitulo() const
{
    // The rotation is due for any of three reasons: the flag, a changed rotation type, or material
    // links not yet applied. LimparExecutarRodizioTitulo clears only the flag; the other two last
    // until their changes are stored or discarded. The Active test keeps a closed link set from
    // being asked for its changes.
    return FExecutarRodizioTitulo || TFieldHelper::Modificado(cdsTitulos->FieldByName(QStringLiteral("TIPO_RODIZIO")))
           || (cdsTituloMateriais->Active() && cdsTituloMateriais->ChangeCount() > 0);
}

void TContratoDM::verificarFormatoDoMaterial(TQueryDataSet &cdsTextos)
{
    // Compares the current row of the materials with the current title. Both ids are trimmed, so
    // that padding does not count as a different format.
    if (CampoDe(cdsTextos, "FORMATO_ID").AsString().trimmed()
        != CampoDe(*cdsTitulos, "FORMATO_ID").AsString().trimmed())
        throw EValidationError(
            QStringLiteral("Não é possível adicionar este material, o formato é diferente do título."));
}

void TContratoDM::aplicarMateriaisDoTitulo(const QString &posicionarEm)
{
    // Has to be remembered here: once the links are applied and read again there are no pending
    // changes left, and ExecutarRodizioTitulo could no longer tell that the materials changed.
    FExecutarRodizioTitulo = true;
    TQueryDataSet &m = *cdsTituloMateriais;
    int falhas = 0;
    try {
        falhas = m.ApplyUpdates(0);
    } catch (...) {
        // If the call itself fails, the local rows are replaced by the server's before the
        // exception goes on, so the screen does not show links that were never stored.
        cdsTitulos->FetchDetail(m);
        throw;
    }
    // A refused link or removal is not taken for done: the rows are read again from the server.
    const QString mensagem = m.ReconcileMessage;
    // The reload comes before the exception below, and the message was copied before the reload.
    // The user thus gets the server's reason and sees the rows as they are stored.
    cdsTitulos->FetchDetail(m);
    if (falhas > 0)
        throw EValidationError(mensagem.isEmpty() ? QStringLiteral("Não foi possível gravar os materiais do título.")
                                                  : mensagem);
    // The reload loses the current position, so the wanted link is found again by its key.
    if (!posicionarEm.isEmpty())
        m.LocateRecordByPk(posicionarEm);
}

void TContratoDM::AdicionarTodosMateriaisAoTitulo(TQueryDataSet &cdsTextos)
{
    ORBENTA_ASSERT(cdsTitulos->Active() && cdsTitulos->RecordCount() > 0);
    if (!cdsTituloMateriais->Active())
        cdsTitulos->FetchDetail(*cdsTituloMateriais);
    // Starts with the link that is current now. If no material is added, the cursor returns to it;
    // otherwise it ends on the last link added.
    QString posicao = CampoDe(*cdsTituloMateriais, "TITULO_MATERIAl_ID").AsString();
    QStringList vinculados;
    TDataSetHelper::ForEach(*cdsTituloMateriais,
                            [&] { vinculados << CampoDe(*cdsTituloMateriais, "MATERIAL_ID").AsString().trimmed(); });
    cdsTextos.First();
    while (!cdsTextos.Eof()) {
        const QString material = CampoDe(cdsTextos, "CODIGO").AsString().trimmed();
        // Each material added joins the list too, so repeated rows in the source are linked once.
        // With A already linked and A, B, B in the source, only one B is added. Materials already
        // linked are passed over before the format check.
        if (!vinculados.contains(material)) {
            verificarFormatoDoMaterial(cdsTextos);
            cdsTituloMateriais->Append();
            CampoDe(*cdsTituloMateriais, "TITULO_ID").SetValue(CampoDe(*cdsTitulos, "CODIGO").Value());
            CampoDe(*cdsTituloMateriais, "MATERIAL_ID").SetAsString(material);
            cdsTituloMateriais->Post();
            posicao = CampoDe(*cdsTituloMateriais, "TITULO_MATERIAl_ID").AsString();
            vinculados << material;
        }
        cdsTextos.Next();
    }
    aplicarMateriaisDoTitulo(posicao);
}

// Links the current material AQuantidade times, without looking for existing links: a quantity of
// 3 gives three rows for the same material. The format is checked once, before anything is added.
void TContratoDM::AdicionarUnicoMaterialAoTitulo(TQueryDataSet &cdsTextos, int AQuantidade)
{
    ORBENTA_ASSERT(cdsTitulos->Active() && cdsTitulos->RecordCount() > 0);
    if (!cdsTituloMateriais->Active())
        cdsTitulos->FetchDetail(*cdsTituloMateriais);
    verificarFormatoDoMaterial(cdsTextos);
    QString primeiro;
    for (int i = 0; i < AQuantidade; ++i) {
        cdsTituloMateriais->Append();
        CampoDe(*cdsTituloMateriais, "TITULO_ID").SetValue(CampoDe(*cdsTitulos, "CODIGO").Value());
        CampoDe(*cdsTituloMateriais, "MATERIAL_ID").SetValue(CampoDe(cdsTextos, "CODIGO").Value());
        cdsTituloMateriais->Post();
        // Keeps the key of the first new row, so the cursor ends at the start of the added group.
        if (primeiro.isEmpty())
            primeiro = CampoDe(*cdsTituloMateriais, "TITULO_MATERIAl_ID").AsString();
    }
    aplicarMateriaisDoTitulo(primeiro);
}

void TContratoDM::RemoverMateriaisDoTitulo(const QStringList &chaves)
{
    // The right is required here because a deletion does not pass through materialBeforePost,
    // where it is required for additions and changes.
    ComercialExigirDireito(ContratoDireitos::AlterarContratos);
    TQueryDataSet &m = *cdsTituloMateriais;
    // A key that is no longer in the set is skipped. All removals are then sent together in one
    // apply.
    for (const QString &chave : chaves)
        if (m.LocateRecordByPk(chave))
            m.Delete();
    aplicarMateriaisDoTitulo(QString());
}

void TContratoDM::ExcluirPreenchimentoRapidoNoFuturo()
{
    // Only the current title's slots after today: the set may hold other titles' slots.
    TQueryDataSet &p = *cdsTituloProgramacao;
    const QString titulo = cdsTitulos->FieldByName(QStringLiteral("CODIGO")).AsString();
    const TField &chave = p.FieldByName(QStringLiteral("TITULO_PROGRAMACAO_ID"));
    const TField &tituloID = p.FieldByName(QStringLiteral("TITULO_ID"));
    const TField &data = p.FieldByName(QStringLiteral("DATA"));
    // Today's slots stay: on 10 May the first day removed is 11 May.
    const QDate hoje = QDate::currentDate();
    qCInfo(lcContrato, "Antes da Exclusão: %d", p.RecordCount());
    QStringList chaves;
    // Reads by row number, without moving the cursor, and only collects keys. Deleting inside this
    // loop would shift the rows that follow and skip some of them. Slots without a date are kept.
    for (int r = 0; r < p.RecordCount(); ++r) {
        const TVariant d = p.ValueAt(r, data);
        if (p.ValueAt(r, tituloID).toString().trimmed() == titulo.trimmed() && !d.isNullOrUnassigned()
            && d.toDateTime().date() > hoje)
            chaves << p.ValueAt(r, chave).toString();
    }
    // The deletions are local; nothing is sent to the server here.
    for (const QString &c : chaves)
        if (p.LocateRecordByPk(c))
            p.Delete();
    qCInfo(lcContrato, "Depois da Exclusão: %d", p.RecordCount());
}

void TContratoDM::AbrirTitulosProgramar(TDateTime Data)
{
    TQueryDataSet &t = *cdsTitulosProgramar;
    t.Close();
    // Only the day counts; a time in Data is dropped.
    t.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(Data.datePart()));
    t.Open();
}

// ---- distribution -------------------------------------------------------------------------

void TContratoDM::CarregarDistribuicao()
{
    const TVariant id = cdsContratos->FieldByName(QStringLiteral("ID")).Value();
    // The days are opened before the months on purpose. CompletarDistribuicao runs as the month
    // set scrolls and adds rows to the day set, which by then has to be open and writable.
    for (TQueryDataSet *ds : {cdsDistribuicaoDia, cdsDistribuicaoMes}) {
        ds->Close();
        ds->ClearConditions();
        ds->AddCondition(QStringLiteral("CONTRATO"), qcEqual, id, false);
        ds->Open();
        // A working copy for the report, which adds the days without programming.
        for (int i = 0; i < ds->FieldCount(); ++i)
            ds->Fields(i).SetReadOnly(false);
    }
}

void TContratoDM::CompletarDistribuicao()
{
    TQueryDataSet &dia = *cdsDistribuicaoDia;
    TQueryDataSet &mes = *cdsDistribuicaoMes;
    // Can be called while the sets are still being opened or when the contract has no
    // distribution; there is nothing to complete then.
    if (!dia.Active() || !mes.Active() || mes.IsEmpty())
        return;
    // The previous month's filter is removed before the new one is built, or the two would be
    // combined and hide the rows wanted now.
    dia.SetFiltered(false);
    dia.SetFilter(QString());
    dia.AddFilter(CampoDe(dia, "ANO_MES"), fcEqual, CampoDe(mes, "ANO_MES").Value());
    dia.AddFilter(CampoDe(dia, "TITULO_ID"), fcEqual, CampoDe(mes, "TITULO_ID").Value());
    dia.SetFiltered(true);
    // Without at least one real row there is nothing to clone the new days from.
    if (dia.IsEmpty())
        return;
    // Takes the first and last rows as the earliest and latest days, so the day set must come in
    // date order.
    dia.First();
    const QDate primeiro = CampoDe(dia, "DATA").AsDateTime().date();
    dia.Last();
    const QDate ultimo = CampoDe(dia, "DATA").AsDateTime().date();
    // Days are kept as Julian day numbers, so a time within DATA does not matter. Because the rows
    // are read again on each run, days added by an earlier visit to this month are not added
    // twice.
    QSet<qint64> comLinha;
    TDataSetHelper::ForEach(dia, [&] { comLinha.insert(CampoDe(dia, "DATA").AsDateTime().date().toJulianDay()); });
    const QDate fim(ultimo.year(), ultimo.month(), ultimo.daysInMonth());
    // Runs from the first of the first month to the end of the last one. With rows only on 5 and
    // 20 March it goes from 1 to 31 March and adds 29 days.
    for (QDate d(primeiro.year(), primeiro.month(), 1); d <= fim; d = d.addDays(1)) {
        if (comLinha.contains(d.toJulianDay()))
            continue;
        // Returns to the first row so that the clone starts from a row of this title and month and
        // brings its other columns along.
        dia.First();
        TDataSetUtils::ClonarRegistroIgnorandoCampos(dia, {QStringLiteral("TITULO_PROGRAMACAO_ID")});
        // Overwrites what the cloned row brought with it; without this the empty day would repeat
        // the first day's quantity.
        CampoDe(dia, "QUANTIDADE").SetAsInteger(0);
        CampoDe(dia, "DATA").SetAsDateTime(TDateTime::fromDate(d));
        // Year and month form one number: March 2024 is 2024 * 100 + 3 = 202403. It must match the
        // filter on ANO_MES, or the new day would vanish from the filtered view.
        CampoDe(dia, "ANO_MES").SetAsInteger(d.year() * 100 + d.month());
        // The cloned key was left out, so each added day gets a fresh one of its own.
        CampoDe(dia, "TITULO_PROGRAMACAO_ID").SetAsString(Guid::create());
        dia.Post();
    }
    // The days made here are the report's, never the server's.
    dia.MergeChangeLog();
}
