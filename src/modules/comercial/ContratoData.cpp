// The contract data module: its data sets, fields, keys, details and the messages of the
// server's constraints. The rules are in ContratoDataRegras.cpp.

#include "ContratoData.h"

#include "ComercialDireitos.h"
#include "ContratoRegras.h"

#include "core/NevraLib.h"
#include "core/ParamManager.h"

#include "base/Guid.h"

namespace {

using T = TFieldType;

// One row of a field table. It is a plain aggregate, so each data set below can list its fields as
// braces in a fixed order: name, type, size, label, flags. Size matters for text and is given as 0
// for the types that have none.
struct TContratoCampo
{
    const char *nome;
    TFieldType tipo;
    int tamanho;
    const char *rotulo;
    // Left out by a row that needs no flag; the default 0 gives a visible, optional, editable
    // field with no tag.
    unsigned flags = 0;
};
// Each flag is its own bit, so a row can join them with |. For example ccObrigatorio | ccOculto is
// 2 + 1 = 3, and contratoCampos then both requires and hides the field. A new flag must take the
// next free bit, 32.
enum : unsigned { ccOculto = 1, ccObrigatorio = 2, ccSomenteLeitura = 4, ccCheck = 8, ccData = 16 };

// Turns a field table into fields of the data set, in the order of the rows. A flag only switches
// something away from the field's default; a missing flag writes nothing. It adds plain data
// fields only, so calculated ones are added by hand with their TFieldKind after the table.
void contratoCampos(TQueryDataSet &ds, std::initializer_list<TContratoCampo> campos)
{
    for (const TContratoCampo &c : campos) {
        // Names are pure ASCII, so Latin-1 is enough here, while the labels on the next line carry
        // accents and must be read as UTF-8. Reading "Número" as Latin-1 would garble the ú.
        TField &f = ds.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.flags & ccOculto)
            f.SetVisible(false);
        // Independent of the hiding above: a field can be required and invisible, as the id fields
        // are. The user then fills it through some other control, so its label still has to make
        // sense on its own.
        if (c.flags & ccObrigatorio)
            f.SetRequired(true);
        if (c.flags & ccSomenteLeitura)
            f.SetReadOnly(true);
        // The tag holds one value, so ccCheck and ccData exclude each other: a row with both would
        // end with 15, because the date test comes last.
        if (c.flags & ccCheck)
            f.SetTag(10);
        if (c.flags & ccData)
            f.SetTag(15);
    }
}

} // namespace

// Builds the data sets from master to detail, and the order of the calls matters. criarContratos
// comes first because products, attachments, titles and instalments are linked to cdsContratos;
// criarTitulos comes before materials and programming, which are linked to cdsTitulos. The
// handlers and labels set further down need the fields that those methods create.
TContratoDM::TContratoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ContratoDM"));
    criarContratos();
    criarProdutos();
    criarAnexos();
    criarTitulos();
    criarTituloMateriais();
    criarProgramacao();
    criarConsultas();

    // The instalments: a finance module of our own in contract mode, whose before-post runs the
    // contract's net value first and then the ledger's own checks.
    FVencimentos = std::make_unique<TDmFinanceiro>(this);
    // Contract mode is switched on before the handlers, the log and the detail link are put on
    // cdsLanc().
    FVencimentos->SetVencimentosDoContrato(true);
    cdsLanc().BeforePost = [this](TDataSet &ds) { OnCalcularValorLiquidoDaParcela(ds); };
    // A new instalment is a receivable of the contract's client, issued on the contract's date.
    cdsLanc().OnNewRecord = [this, base = cdsLanc().OnNewRecord](TDataSet &ds) {
        // base is the handler that was there before this one: the capture copies it before the
        // assignment replaces it. It runs first, so the values below win over its defaults, and it
        // is tested because there may have been none.
        if (base)
            base(ds);
        // The key is made here, so the instalment can be identified before the server has seen it.
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        ds.FieldByName(QStringLiteral("MOVIMENTO")).SetAsString(QStringLiteral("C"));
        // Copying Value() instead of a converted date or text lets an empty contract field stay
        // empty in the instalment. The copy is taken once, when the record is created; this
        // handler does not follow later changes of the contract's date or client.
        ds.FieldByName(QStringLiteral("EMISSAO")).SetValue(cdsContratos->FieldByName(QStringLiteral("DATA")).Value());
        // CONTRATO is the field the detail link below uses, so it must hold the ID of the current
        // contract or the instalment would not belong to it.
        ds.FieldByName(QStringLiteral("CONTRATO")).SetValue(cdsContratos->FieldByName(QStringLiteral("ID")).Value());
        ds.FieldByName(QStringLiteral("CLIENTE"))
            .SetValue(cdsContratos->FieldByName(QStringLiteral("CLIENTE")).Value());
    };
    cdsLanc().LogAtivo = true;
    // Makes the instalments a detail of the contract although they live in another module. The
    // link needs the address of the CONTRATO field itself, so that field must exist by now.
    cdsContratos->AddDetail(cdsLanc(), &cdsLanc().FieldByName(QStringLiteral("CONTRATO")));

    // HasParam is asked first so that an installation without this parameter works with 1 second.
    const QVariant segundos = GetParamManager().HasParam(QStringLiteral("SegundosParaPrecoMedio"))
                                  ? GetParamManager().GetParamValue(QStringLiteral("SegundosParaPrecoMedio"))
                                  : QVariant(1);
    // The lower limit covers bad settings: 0, a negative number or text that is not a number
    // (toInt gives 0) all become 1, while 30 stays 30. The value belongs to TPrecoMedio and not to
    // this object, so it is shared with whoever else uses that class. It is set before the two
    // labels below are asked for.
    TPrecoMedio::DefinirSegundos(std::max(1, segundos.toInt()));
    // criarContratos and criarConsultas add this field without a label, because the label is taken
    // from TPrecoMedio once its seconds are known.
    cdsContratos->FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO"))
        .SetDisplayLabel(TPrecoMedio::ObterDisplayLabel());
    cdsContratosPorMes->FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO"))
        .SetDisplayLabel(TPrecoMedio::ObterDisplayLabel());
    // A replaceable function with the server query as its default, so other code can supply
    // product times without a server. Assigning it later simply takes the place of this one.
    TempoDoProduto = [this](const QString &id) { return tempoDoProdutoNoServidor(id); };
    SetDataSet(cdsContratos);
}

// Defined in this source because TDmFinanceiro is a complete type here, which destroying
// FVencimentos requires.
TContratoDM::~TContratoDM() = default;

// Sets up the contract record, the master of the products, attachments, titles and instalments.
// Nothing is opened or read here: it only declares fields, key, messages, default view and
// handlers.
void TContratoDM::criarContratos()
{
    // The module gets a reference from AddDataSet and keeps just its address. The second name is
    // the provider on the server that feeds the set.
    cdsContratos = &AddDataSet(QStringLiteral("cdsContratos"), QStringLiteral("dspContratos"));
    TQueryDataSet &ds = *cdsContratos;
    // People and companies come in pairs: a hidden id that is edited, such as CLIENTE or VENDEDOR,
    // and a read-only name to show, such as NOMEFANTASIA or CONTATO_NOME. Change the id, not the
    // name. VENDEDOR and CONTATO2_ID are the first and second contact, as their labels say.
    contratoCampos(ds, {
                           {"ID", T::ftFixedChar, 38, "ID", ccOculto},
                           {"NUMERO", T::ftString, 20, "Número", ccObrigatorio},
                           {"PI", T::ftString, 30, "PI"},
                           {"CLIENTE", T::ftString, 38, "Cliente", ccObrigatorio | ccOculto},
                           {"CGC_CPF", T::ftString, 18, "CPF/CNPJ", ccSomenteLeitura},
                           {"AGENCIA", T::ftString, 38, "Agência", ccOculto},
                           {"VENDEDOR", T::ftString, 38, "Contato 1", ccObrigatorio | ccOculto},
                           {"CONTATO_NOME", T::ftString, 50, "Contato 1", ccSomenteLeitura},
                           {"COMISSAO", T::ftFloat, 0, "Contato 1 Comissão", ccOculto},
                           {"DATA", T::ftTimeStamp, 0, "Emissão", ccObrigatorio | ccData},
                           {"DATAI", T::ftTimeStamp, 0, "Início Veiculação", ccObrigatorio | ccData},
                           {"DATAF", T::ftTimeStamp, 0, "Fim Veiculação", ccObrigatorio | ccData},
                           {"RAZAOSOCIAL", T::ftString, 50, "Cliente Razão Social", ccSomenteLeitura},
                           {"NOMEFANTASIA", T::ftString, 50, "Cliente Nome Fantasia", ccSomenteLeitura},
                           {"DESCRICAO", T::ftMemo, 0, "Descrição"},
                           {"OBSERVACOES", T::ftMemo, 0, "Observações"},
                           {"EMPRESA", T::ftString, 38, "EMPRESA", ccOculto},
                           {"COMAGPERC", T::ftFloat, 0, "Agência Comissão", ccOculto},
                           {"VALOR", T::ftCurrency, 0, "Valor", ccObrigatorio},
                           {"PRECO_MEDIO", T::ftCurrency, 0, "Preço Médio por Segundo", ccObrigatorio | ccOculto},
                           {"VALOR_TABELA", T::ftCurrency, 0, "VALOR_TABELA", ccObrigatorio | ccOculto},
                           {"AGENCIA_NOME", T::ftString, 50, "Agência", ccSomenteLeitura},
                           {"REPRESENTANTE_ID", T::ftFixedChar, 38, "REPRESENTANTE_ID", ccOculto},
                           {"REPRESENTANTE_NOME", T::ftString, 50, "Representante", ccSomenteLeitura},
                           {"REPRESENTANTE_COMISSAO", T::ftFloat, 0, "Representante Comissão", ccOculto},
                           {"FATURAR_LIQUIDO", T::ftFixedChar, 1, "Faturar", ccObrigatorio | ccOculto},
                           {"GERENTE_ID", T::ftString, 38, "GERENTE_ID", ccOculto},
                           {"GERENTE_NOME", T::ftString, 50, "Gerente", ccSomenteLeitura},
                           {"GERENTE_COMISSAO", T::ftFloat, 0, "Gerente Comissão", ccOculto},
                           {"CONTATO2_ID", T::ftFixedChar, 38, "CONTATO2_ID", ccOculto},
                           {"CONTATO2_COMISSAO", T::ftFloat, 0, "Contato 2 Comissão", ccOculto},
                           {"CONTATO2_NOME", T::ftString, 50, "Contato 2", ccSomenteLeitura},
                           {"CONTRATO_COPIA_ORIGEM_ID", T::ftFixedChar, 38, "CONTRATO_COPIA_ORIGEM_ID", ccOculto},
                           {"CONTRATO_COPIA_ORIGEM_EMPRESA", T::ftString, 38, "CONTRATO_COPIA_ORIGEM_EMPRESA",
                            ccOculto | ccSomenteLeitura},
                           {"CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em", ccObrigatorio},
                           {"ATUALIZADO_EM", T::ftTimeStamp, 0, "Alterado em"},
                       });
    // Calculated fields stand outside the table because contratoCampos cannot set a field kind.
    // contratoCalcFields is the handler that serves this data set's calculations.
    ds.AddField(QStringLiteral("PRECO_MEDIO_CALCULADO"), T::ftCurrency, 0, TFieldKind::fkInternalCalc);
    ds.AddField(QStringLiteral("DESCONTO_MEDIO"), T::ftFloat, 0, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Desconto Médio"));
    ds.SetPKField(QStringLiteral("ID"));
    ds.LogAtivo = true;
    // Links the name of the server's constraint to a readable message and to the field at fault.
    // The name must match the one in the database exactly, or the user gets the raw error.
    ds.AddErrorMessage(QStringLiteral("UNQ_CONTRATOS_EMPRESA_NUMERO"),
                       QStringLiteral("Número de contrato já cadastrado!"), &ds.FieldByName(QStringLiteral("NUMERO")));
    // Comes after the fields are added, since FieldByName looks each of them up. The list gives
    // the columns of the default view and their order.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&ds.FieldByName(QStringLiteral("NUMERO")), &ds.FieldByName(QStringLiteral("PI")),
                   &ds.FieldByName(QStringLiteral("DATAI")), &ds.FieldByName(QStringLiteral("DATAF")),
                   &ds.FieldByName(QStringLiteral("NOMEFANTASIA")), &ds.FieldByName(QStringLiteral("CONTATO_NOME")),
                   &ds.FieldByName(QStringLiteral("VALOR")), &ds.FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO")),
                   &ds.FieldByName(QStringLiteral("DESCONTO_MEDIO"))});
    // The handlers capture this and forward to methods of the module, where the rules are kept
    // apart from the declarations.
    ds.OnNewRecord = [this](TDataSet &d) { contratoNewRecord(d); };
    ds.BeforePost = [this](TDataSet &d) { contratoBeforePost(d); };
    ds.FieldByName(QStringLiteral("CLIENTE")).OnChange = [this](TField &f) { clienteAlterado(f); };
    // Both contacts share one method; the second argument names the commission field that goes
    // with the changed contact. Swapping the two names would write one contact's commission into
    // the other's field.
    ds.FieldByName(QStringLiteral("VENDEDOR")).OnChange = [this](TField &f) { contatoAlterado(f, "COMISSAO"); };
    ds.FieldByName(QStringLiteral("CONTATO2_ID")).OnChange = [this](TField &f) {
        contatoAlterado(f, "CONTATO2_COMISSAO");
    };
    ds.OnCalcFields = [this](TDataSet &d) { contratoCalcFields(d); };
}

// Sets up the products sold in a contract. Besides the fields it wires two chains: unit price,
// quantity and total keep each other in step while a line is edited, and the contract's value is
// brought up to date once a line is posted or deleted.
void TContratoDM::criarProdutos()
{
    cdsContratosProdutos = &AddDataSet(QStringLiteral("cdsContratosProdutos"), QStringLiteral("dspContratoProdutos"));
    TQueryDataSet &ds = *cdsContratosProdutos;
    // True only when the parameter exists and is on; a missing parameter counts as off. It affects
    // visibility alone, further down.
    const bool consolidadas = GetParamManager().HasParam(QStringLiteral("VendasConsolidadasCustom"))
                              && GetParamManager().GetParamValue(QStringLiteral("VendasConsolidadasCustom")).toBool();
    contratoCampos(ds, {
                           {"CONTRATOS_PRODUTOS_ID", T::ftFixedChar, 38, "CONTRATOS_PRODUTOS_ID", ccOculto},
                           {"CONTRATO_ID", T::ftFixedChar, 38, "Contrato", ccOculto},
                           {"TABELA_PRECO_ID", T::ftFixedChar, 38, "Lista de Preço", ccObrigatorio | ccOculto},
                           {"PRECO_UNITARIO", T::ftCurrency, 0, "Preço Unitário", ccObrigatorio},
                           {"PRODUTO_ID", T::ftFixedChar, 38, "Produto", ccObrigatorio | ccOculto},
                           {"TABELA", T::ftString, 50, "Lista de Preço", ccSomenteLeitura},
                           {"PRODUTO_NOME", T::ftString, 50, "Produto", ccSomenteLeitura},
                           {"PRODUTO_DESCRICAO", T::ftMemo, 0, "Produto Descrição", ccSomenteLeitura},
                           {"PRECO_TABELA", T::ftCurrency, 0, "Preço Lista", ccObrigatorio},
                           {"PRECO_TOTAL", T::ftCurrency, 0, "Preço Total", ccObrigatorio},
                           {"QUANTIDADE_VENDIDA", T::ftInteger, 0, "Quantidade Vendida", ccObrigatorio},
                           {"QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Quantidade Bonificada", ccObrigatorio},
                           {"QUANTIDADE_COMPENSADA", T::ftInteger, 0, "Quantidade Compensada", ccObrigatorio},
                           {"SEMANA_INICIO", T::ftInteger, 0, "Semana Início"},
                           {"SEMANA_FIM", T::ftInteger, 0, "Semana Fim"},
                           {"PREMIERE", T::ftFixedChar, 1, "Premiere", ccCheck},
                           {"PRODUTO_TEMPO", T::ftInteger, 0, "Tempo do Produto", ccOculto | ccSomenteLeitura},
                       });
    // DESCONTO, SEMANA and the two totals have no column of their own to be saved in;
    // produtoCalcFields is the handler that serves them.
    ds.AddField(QStringLiteral("DESCONTO"), T::ftFloat, 0, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Desconto"));
    ds.AddField(QStringLiteral("SEMANA"), T::ftString, 20, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Semana"));
    ds.AddField(QStringLiteral("TOTAL_VENDIDO"), T::ftCurrency, 0, TFieldKind::fkInternalCalc);
    ds.AddField(QStringLiteral("TOTAL_BONIFICADO"), T::ftCurrency, 0, TFieldKind::fkInternalCalc);
    // The premiere and week fields exist in either case and can be read by code; without the
    // parameter they are just not shown. This overrides the visibility the table gave them.
    for (const char *nome : {"PREMIERE", "SEMANA_INICIO", "SEMANA_FIM", "SEMANA"})
        ds.FieldByName(QString::fromLatin1(nome)).SetVisible(consolidadas);
    ds.SetPKField(QStringLiteral("CONTRATOS_PRODUTOS_ID"));
    cdsContratos->AddDetail(ds, &ds.FieldByName(QStringLiteral("CONTRATO_ID")));
    // The quantities are required, so a new line starts them at 0 instead of empty: a line with no
    // bonus or compensation can then be posted without typing zeros.
    ds.OnNewRecord = [](TDataSet &d) {
        for (const char *q : {"QUANTIDADE_VENDIDA", "QUANTIDADE_BONIFICADA", "QUANTIDADE_COMPENSADA"})
            d.FieldByName(QString::fromLatin1(q)).SetAsInteger(0);
        d.FieldByName(QStringLiteral("PREMIERE")).SetAsString(QStringLiteral("0"));
    };
    ds.BeforePost = [this](TDataSet &d) { produtoBeforePost(d); };
    // Runs after the post, not before, so the contract's value is worked out when the line already
    // holds its final figures. The delete handler below does the same, or the value would still
    // count the removed line.
    ds.AfterPost = [this](TDataSet &) { AtualizarValorContrato(); };
    ds.AfterDelete = [this](TDataSet &) { AtualizarValorContrato(); };
    ds.OnCalcFields = [this](TDataSet &d) { produtoCalcFields(d); };

    // The price coupling; each handler leaves the other alone while it writes.
    TField &unitario = ds.FieldByName(QStringLiteral("PRECO_UNITARIO"));
    // The handlers below capture these references. They are bound to the fields themselves, so
    // they remain valid after this method returns, for as long as the data set keeps its fields.
    TField &vendida = ds.FieldByName(QStringLiteral("QUANTIDADE_VENDIDA"));
    TField &total = ds.FieldByName(QStringLiteral("PRECO_TOTAL"));
    // Unit price times quantity sold gives the total: 12.50 and 4 write 50.00. Bonus and
    // compensated quantities take no part in it.
    const auto totalDoUnitario = [this, &unitario, &vendida, &total](TField &) {
        // The flag is set when the change comes from the total's own handler. Going on would
        // overwrite the total the user has just typed. With a total of 100 and 3 sold, a unit
        // price rounded to 33.33 would turn it into 99.99.
        if (m_acoplandoPrecos)
            return;
        m_acoplandoPrecos = true;
        try {
            total.SetAsCurrency(unitario.AsCurrency() * vendida.AsInteger());
        } catch (...) {
            // Writing a field can throw. The flag must be cleared before the error goes on, or
            // both handlers would return early from then on and the prices would stop following
            // each other.
            m_acoplandoPrecos = false;
            throw;
        }
        m_acoplandoPrecos = false;
    };
    // Price and quantity share the handler, so a new quantity keeps the unit price and changes the
    // total, never the other way round.
    unitario.OnChange = totalDoUnitario;
    vendida.OnChange = totalDoUnitario;
    ds.FieldByName(QStringLiteral("PRODUTO_ID")).OnChange = [this](TField &f) { produtoAlterado(f); };
    // The opposite direction: a total typed by hand is spread over the quantity sold to find the
    // unit price. The total itself is left as typed.
    total.OnChange = [this, &unitario, &vendida, &total](TField &) {
        if (m_acoplandoPrecos)
            return;
        const std::optional<TCurrency> u =
            ContratoRegras::PrecoUnitarioDoTotal(total.AsCurrency(), vendida.AsInteger());
        // PrecoUnitarioDoTotal may have no answer for these figures; the unit price then keeps its
        // present value.
        if (!u)
            return;
        // Set before the write because changing the unit price fires totalDoUnitario, which would
        // otherwise compute the total again.
        m_acoplandoPrecos = true;
        try {
            unitario.SetAsCurrency(*u);
        } catch (...) {
            m_acoplandoPrecos = false;
            throw;
        }
        m_acoplandoPrecos = false;
    };
}

// Sets up the files attached to a contract. The content (DOCUMENTO) and OBJETO_ID are hidden, so a
// grid shows just description and extension. No field is required and there are no handlers here.
void TContratoDM::criarAnexos()
{
    cdsContratosAnexos = &AddDataSet(QStringLiteral("cdsContratosAnexos"), QStringLiteral("dspContratosAnexos"));
    TQueryDataSet &ds = *cdsContratosAnexos;
    contratoCampos(ds, {
                           {"CONTRATO_ANEXO_ID", T::ftFixedChar, 38, "CONTRATO_ANEXO_ID", ccOculto},
                           {"CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID", ccOculto},
                           {"DESCRICAO", T::ftString, 50, "Descrição"},
                           {"EXTENSAO", T::ftString, 10, "Extensão"},
                           {"DOCUMENTO", T::ftBlob, 0, "DOCUMENTO", ccOculto},
                           {"OBJETO_ID", T::ftString, 100, "OBJETO_ID", ccOculto},
                       });
    ds.SetPKField(QStringLiteral("CONTRATO_ANEXO_ID"));
    cdsContratos->AddDetail(ds, &ds.FieldByName(QStringLiteral("CONTRATO_ID")));
}

// Sets up the titles of a contract, which are in turn the master of materials and programming. It
// must therefore run after criarContratos and before those two.
void TContratoDM::criarTitulos()
{
    cdsTitulos = &AddDataSet(QStringLiteral("cdsTitulos"), QStringLiteral("dspTitulos"));
    TQueryDataSet &ds = *cdsTitulos;
    // Declares the parameter without a value; the code that opens the titles has to fill it in
    // first.
    ds.Params().CreateParam(T::ftString, QStringLiteral("PEMPRESA"));
    // Of the three activity branches only the first, RAMO_ID, is required. The read-only
    // descriptions are there for display, so an edit has to go to the matching id field.
    contratoCampos(
        ds,
        {
            {"CODIGO", T::ftFixedChar, 38, "CODIGO", ccOculto},
            {"DESCRICAO", T::ftString, 50, "Descrição", ccObrigatorio},
            {"FORMATO_ID", T::ftFixedChar, 38, "Formato", ccObrigatorio | ccOculto},
            {"FORMATO_DESCRICAO", T::ftString, 50, "Formato", ccSomenteLeitura},
            {"OBS", T::ftMemo, 0, "OBS", ccOculto},
            {"EMPRESA", T::ftFixedChar, 38, "EMPRESA", ccOculto},
            {"CONTRATO", T::ftFixedChar, 38, "CONTRATO", ccObrigatorio | ccOculto},
            {"CALHAU", T::ftFixedChar, 1, "Calhau", ccCheck},
            {"POSICIONAMENTO", T::ftFixedChar, 1, "Posicionamento"},
            {"POSICAO", T::ftInteger, 0, "Posição"},
            {"RAMO_ID", T::ftFixedChar, 38, "Ramo Atividade", ccObrigatorio | ccOculto},
            {"REGRA_RAMO", T::ftFixedChar, 1, "Choque de Ramos"},
            {"NAO_COLAR_VINHETA", T::ftFixedChar, 1, "Não permitir colar vinheta", ccCheck},
            {"IGNORAR_TEMPO", T::ftFixedChar, 1, "Ignorar limite de tempo do break", ccCheck},
            {"IGNORAR_BREAK_OUTROS_PROGRAMAS", T::ftFixedChar, 1, "Ignorar breaks exclusivo de programas", ccCheck},
            {"OUTROS_TITULOS", T::ftFixedChar, 1, "Permitir títulos do mesmo contrato dentro do mesmo break", ccCheck},
            {"OUTRAS_INSERCOES", T::ftFixedChar, 1, "Permitir mais de uma inserção no mesmo break", ccCheck},
            {"VARIOS_AO_VIVO_MESMO_BREAK", T::ftFixedChar, 1, "Permitir mais de uma inserção ao vivo no mesmo break",
             ccCheck},
            {"CLIENTE_ID", T::ftFixedChar, 38, "CLIENTE_ID", ccOculto | ccSomenteLeitura},
            {"TITULO_ASSOCIADO", T::ftFixedChar, 38, "TITULO_ASSOCIADO", ccOculto},
            {"TIPO_RODIZIO", T::ftFixedChar, 1, "Tipo de Rodízio"},
            {"RESTRITOS", T::ftString, 500, "Restritos"},
            {"PROGRAMADO", T::ftFixedChar, 1, "PROGRAMADO", ccOculto},
            {"RAMO2_ID", T::ftFixedChar, 38, "RAMO2_ID", ccOculto},
            {"RAMO3_ID", T::ftFixedChar, 38, "RAMO3_ID", ccOculto},
            {"BREAK_REDE", T::ftFixedChar, 1, "Programar em breaks rede", ccCheck},
            {"BREAK_LOCAL", T::ftFixedChar, 1, "Programar em breaks locais", ccCheck},
            {"RAMO1_DESCRICAO", T::ftString, 50, "Ramo Atividade (1)", ccSomenteLeitura},
            {"RAMO2_DESCRICAO", T::ftString, 50, "Ramo Atividade (2)", ccSomenteLeitura},
            {"RAMO3_DESCRICAO", T::ftString, 50, "Ramo Atividade (3)", ccSomenteLeitura},
            {"ATUALIZADO_EM", T::ftTimeStamp, 0, "Alterado em", ccOculto},
        });
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    // The server refuses a title associated with itself; the message is tied to TITULO_ASSOCIADO,
    // the field to correct.
    ds.AddErrorMessage(QStringLiteral("CHK_TITULO_TITULO_ASSOCIADO"),
                       QStringLiteral("Você não pode utilizar o mesmo título na associação!"),
                       &ds.FieldByName(QStringLiteral("TITULO_ASSOCIADO")));
    cdsContratos->AddDetail(ds, &ds.FieldByName(QStringLiteral("CONTRATO")));
    ds.OnNewRecord = [this](TDataSet &d) { tituloNewRecord(d); };
    // The right to change contracts is asked for at each post of a title, new or edited, since a
    // title is treated as part of its contract. Deleting does not pass through this handler.
    ds.BeforePost = [](TDataSet &) { ComercialExigirDireito(ContratoDireitos::AlterarContratos); };
}

// Sets up the materials each title plays: the period, hours and weekdays in which a material is
// valid, its quantity and its order. Rows hang from the title, so they are two levels below the
// contract.
void TContratoDM::criarTituloMateriais()
{
    cdsTituloMateriais = &AddDataSet(QStringLiteral("cdsTituloMateriais"), QStringLiteral("dspTituloMateriais"));
    TQueryDataSet &ds = *cdsTituloMateriais;
    // The editable columns belong to the link between title and material. Those marked read-only
    // describe the material itself and are not changed from here. The key's name is spelt with a
    // small l, and SetPKField below repeats that spelling; keep the two alike.
    contratoCampos(ds, {
                           {"TITULO_MATERIAl_ID", T::ftFixedChar, 38, "TITULO_MATERIAl_ID", ccOculto},
                           {"MATERIAL_ID", T::ftFixedChar, 38, "MATERIAL_ID", ccOculto},
                           {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", ccOculto},
                           {"DATA_INICIO", T::ftTimeStamp, 0, "Data Início", ccData},
                           {"DATA_FIM", T::ftTimeStamp, 0, "Data Fim", ccData},
                           {"HORA_INICIO", T::ftTimeStamp, 0, "Hora Início"},
                           {"HORA_FIM", T::ftTimeStamp, 0, "Hora Fim"},
                           {"ATIVO", T::ftFixedChar, 1, "Ativo", ccCheck},
                           {"QUANTIDADE", T::ftInteger, 0, "Quantidade"},
                           {"ORDEM", T::ftSmallint, 0, "Ordem"},
                           {"TODOSINIFIM", T::ftFixedChar, 1, "Todos Dias", ccCheck},
                           {"DOM", T::ftFixedChar, 1, "Dom", ccCheck},
                           {"SEG", T::ftFixedChar, 1, "Seg", ccCheck},
                           {"TER", T::ftFixedChar, 1, "Ter", ccCheck},
                           {"QUA", T::ftFixedChar, 1, "Qua", ccCheck},
                           {"QUI", T::ftFixedChar, 1, "Qui", ccCheck},
                           {"SEX", T::ftFixedChar, 1, "Sex", ccCheck},
                           {"SAB", T::ftFixedChar, 1, "Sáb", ccCheck},
                           {"CLIENTE", T::ftString, 50, "Cliente", ccSomenteLeitura},
                           {"DESCRICAO", T::ftString, 50, "Descrição", ccSomenteLeitura},
                           {"FORMATO_DESCRICAO", T::ftString, 50, "Formato", ccSomenteLeitura},
                           {"GRAVADO", T::ftFixedChar, 1, "Gravado", ccSomenteLeitura | ccCheck},
                           {"DATAHORA", T::ftTimeStamp, 0, "Gravado em", ccSomenteLeitura},
                           {"LOCUTOR", T::ftFixedChar, 38, "LOCUTOR", ccSomenteLeitura | ccOculto},
                           {"TEMPO", T::ftInteger, 0, "Tempo", ccSomenteLeitura},
                           {"CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em", ccSomenteLeitura},
                           {"REJEITADO", T::ftFixedChar, 1, "Rejeitado", ccSomenteLeitura | ccCheck},
                           {"MOTIVO", T::ftString, 50, "Motivo Rejeição", ccSomenteLeitura},
                           {"OPERADOR", T::ftFixedChar, 38, "OPERADOR", ccSomenteLeitura | ccOculto},
                           {"OPERADOR_NOME", T::ftString, 50, "Operador", ccSomenteLeitura},
                           {"LOCUTOR_NOME", T::ftString, 50, "Locutor", ccSomenteLeitura},
                           {"RESPONSAVEL", T::ftFixedChar, 38, "RESPONSAVEL", ccSomenteLeitura | ccOculto},
                           {"RESP_NOME", T::ftString, 50, "Responsável", ccSomenteLeitura},
                           {"ARQUIVO", T::ftString, 50, "Arquivo", ccSomenteLeitura},
                           {"FORMATO_ID", T::ftFixedChar, 38, "Formato", ccSomenteLeitura | ccOculto},
                           {"AO_VIVO", T::ftFixedChar, 1, "Ao Vivo", ccSomenteLeitura | ccCheck},
                           {"UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio", ccSomenteLeitura | ccCheck},
                           {"FORMATO_TEMPO", T::ftInteger, 0, "Tempo do Formato", ccSomenteLeitura | ccOculto},
                           {"CLIENTE_ID", T::ftFixedChar, 38, "Cliente", ccSomenteLeitura | ccOculto},
                       });
    // Not stored: the text is worked out for each record by the OnCalcFields handler below.
    ds.AddField(QStringLiteral("SITUACAO"), T::ftString, 50, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Situação"));
    ds.SetPKField(QStringLiteral("TITULO_MATERIAl_ID"));
    cdsTitulos->AddDetail(ds, &ds.FieldByName(QStringLiteral("TITULO_ID")));
    // A new material starts active and unrestricted: from 00:00 to 23:59 on all seven days. The
    // start and end dates are not filled in here, so they remain empty until someone sets them.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        // HORA_INICIO and HORA_FIM are timestamp fields that carry only a time of day, hence
        // fromTime with no date.
        d.FieldByName(QStringLiteral("HORA_INICIO")).SetAsDateTime(TDateTime::fromTime(QTime(0, 0)));
        d.FieldByName(QStringLiteral("HORA_FIM")).SetAsDateTime(TDateTime::fromTime(QTime(23, 59)));
        for (const char *f : {"TODOSINIFIM", "DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"})
            d.FieldByName(QString::fromLatin1(f)).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(0);
    };
    ds.BeforePost = [this](TDataSet &d) { materialBeforePost(d); };
    // Just marks that the title's rotation has to be run; nothing is recalculated at this point,
    // so deleting several materials in a row sets the same flag again at no cost.
    ds.AfterDelete = [this](TDataSet &) { FExecutarRodizioTitulo = true; };
    ds.OnCalcFields = [](TDataSet &d) {
        const auto campo = [&d](const char *nome) -> TField & { return d.FieldByName(QString::fromLatin1(nome)); };
        // StatusMaterialTexto takes plain dates, which cannot be null, so an empty date is passed
        // as TDateTime(0.0). That value stands for "no date" here and must not be shown as a real
        // one.
        const auto data = [&campo](const char *nome) {
            const TField &f = campo(nome);
            return f.IsNull() ? TDateTime(0.0) : f.AsDateTime();
        };
        // The status depends on more than the stored flags: the two dates and whether the record
        // is still being inserted go in as well. Mind the order of the arguments, where the end
        // date comes before the start date.
        campo("SITUACAO")
            .SetAsString(StatusMaterialTexto(campo("ATIVO").AsString(), campo("REJEITADO").AsString(),
                                             campo("GRAVADO").AsString(), data("DATA_FIM"), data("DATA_INICIO"),
                                             d.State() == TDataSetState::dsInsert, campo("AO_VIVO").AsString()));
    };
}

// Sets up the programming of a title: how many insertions go into a programme on a date, between
// two hours. All seven fields are required and no defaults are set here, so code that adds a row
// must fill each of them, ids included.
void TContratoDM::criarProgramacao()
{
    cdsTituloProgramacao = &AddDataSet(QStringLiteral("cdsTituloProgramacao"), QStringLiteral("dspTituloProgramacao"));
    TQueryDataSet &ds = *cdsTituloProgramacao;
    contratoCampos(ds,
                   {
                       {"TITULO_PROGRAMACAO_ID", T::ftFixedChar, 38, "TITULO_PROGRAMACAO_ID", ccOculto | ccObrigatorio},
                       {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", ccOculto | ccObrigatorio},
                       {"PROGRAMA_ID", T::ftFixedChar, 38, "PROGRAMA_ID", ccOculto | ccObrigatorio},
                       {"DATA", T::ftTimeStamp, 0, "DATA", ccObrigatorio},
                       {"HORA_INICIO", T::ftTimeStamp, 0, "HORA_INICIO", ccObrigatorio},
                       {"HORA_FIM", T::ftTimeStamp, 0, "HORA_FIM", ccObrigatorio},
                       {"QUANTIDADE", T::ftInteger, 0, "QUANTIDADE", ccObrigatorio},
                   });
    ds.SetPKField(QStringLiteral("TITULO_PROGRAMACAO_ID"));
    cdsTitulos->AddDetail(ds, &ds.FieldByName(QStringLiteral("TITULO_ID")));
    // The same right as for a title: changing when it airs counts as changing the contract.
    ds.BeforePost = [](TDataSet &) { ComercialExigirDireito(ContratoDireitos::AlterarContratos); };
}

// Declares the sets that serve screens and reports, apart from the contract's master and detail
// chain. Several have parameters, which are created here without values and must be filled before
// the set is opened.
void TContratoDM::criarConsultas()
{
    cdsTitulosProgramar = &AddDataSet(QStringLiteral("cdsTitulosProgramar"), QStringLiteral("dspTitulosProgramar"));
    cdsTitulosProgramar->Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA"));
    cdsTitulosNaoProgramados =
        &AddDataSet(QStringLiteral("cdsTitulosNaoProgramados"), QStringLiteral("dspTitulosNaoProgramados"));
    cdsTitulosNaoProgramados->Params().CreateParam(T::ftTimeStamp, QStringLiteral("PDATA"));
    cdsTitulosLookup = &AddDataSet(QStringLiteral("cdsTitulosLookup"), QStringLiteral("dspTitulosLookup"));
    // Here CONTRATO is a parameter of the query, not a field linked by AddDetail, so this list
    // does not follow the current contract by itself.
    cdsTitulosLookup->Params().CreateParam(T::ftString, QStringLiteral("CONTRATO"));

    cdsContratosPorMes = &AddDataSet(QStringLiteral("cdsContratosPorMes"), QStringLiteral("dspContratosPorMes"));
    contratoCampos(*cdsContratosPorMes, {
                                            {"MES", T::ftSmallint, 0, "MES"},
                                            {"ANO", T::ftSmallint, 0, "ANO"},
                                            {"CONTRATOS", T::ftInteger, 0, "Contratos"},
                                            {"VALOR_TOTAL", T::ftCurrency, 0, "Valor Total"},
                                            {"VALOR_MEDIO", T::ftCurrency, 0, "Valor Médio por Contrato"},
                                            {"PRECO_MEDIO", T::ftCurrency, 0, "Preço Médio por Segundo", ccOculto},
                                        });
    // Two texts for the same month: MES_ANO is labelled and meant for reading, ANO_MES puts the
    // year first so that sorting by text follows the calendar. As text "2023/12" comes before
    // "2024/01", whereas "12/2023" would come after "01/2024".
    cdsContratosPorMes->AddField(QStringLiteral("MES_ANO"), T::ftString, 8, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Mês"));
    cdsContratosPorMes->AddField(QStringLiteral("ANO_MES"), T::ftString, 8, TFieldKind::fkCalculated);
    cdsContratosPorMes->AddField(QStringLiteral("PRECO_MEDIO_CALCULADO"), T::ftCurrency, 0, TFieldKind::fkInternalCalc);
    cdsContratosPorMes->OnCalcFields = [](TDataSet &d) {
        const int mes = int(d.FieldByName(QStringLiteral("MES")).AsInteger());
        const int ano = int(d.FieldByName(QStringLiteral("ANO")).AsInteger());
        // The month is padded to two digits: month 3 of 2024 gives "03/2024". At 7 characters it
        // fits the field's size of 8.
        d.FieldByName(QStringLiteral("MES_ANO"))
            .SetAsString(QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano));
        // The padding matters most here: without it "2024/10" would sort before "2024/3".
        d.FieldByName(QStringLiteral("ANO_MES"))
            .SetAsString(QStringLiteral("%1/%2").arg(ano).arg(mes, 2, 10, QLatin1Char('0')));
        // Uses the same calculation class as the contract's own label, so the monthly figure and
        // its heading rest on the same number of seconds.
        TPrecoMedio::Calcular(d.FieldByName(QStringLiteral("PRECO_MEDIO")),
                              d.FieldByName(QStringLiteral("PRECO_MEDIO_CALCULADO")));
    };

    cdsDistribuicaoMes = &AddDataSet(QStringLiteral("cdsDistribuicaoMes"), QStringLiteral("dspDistribuicaoMes"));
    cdsDistribuicaoDia = &AddDataSet(QStringLiteral("cdsDistribuicaoDia"), QStringLiteral("dspDistribuicaoDia"));
    // ANO_MES is an integer in the two distribution sets, unlike the text field of the same name
    // in cdsContratosPorMes; do not compare one with the other directly.
    contratoCampos(*cdsDistribuicaoMes, {
                                            {"ANO_MES", T::ftInteger, 0, "ANO_MES"},
                                            {"CONTRATO", T::ftFixedChar, 38, "CONTRATO", ccOculto},
                                            {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", ccOculto},
                                            {"TITULO_DESCRICAO", T::ftString, 50, "Título"},
                                        });
    contratoCampos(*cdsDistribuicaoDia,
                   {
                       {"ANO_MES", T::ftInteger, 0, "ANO_MES"},
                       {"DATA", T::ftTimeStamp, 0, "Data", ccData},
                       {"HORA_INICIO", T::ftTimeStamp, 0, "Hora Início"},
                       {"HORA_FIM", T::ftTimeStamp, 0, "Hora Fim"},
                       {"QUANTIDADE", T::ftInteger, 0, "Quantidade"},
                       {"PROGRAMA", T::ftString, 30, "Programa"},
                       {"CONTRATO", T::ftFixedChar, 38, "CONTRATO", ccOculto},
                       {"TITULO_ID", T::ftFixedChar, 38, "TITULO_ID", ccOculto},
                       {"TITULO_PROGRAMACAO_ID", T::ftFixedChar, 38, "TITULO_PROGRAMACAO_ID", ccOculto},
                   });
    // The key has the same name as that of cdsTituloProgramacao, so a row here can be matched with
    // the programming record it shows.
    cdsDistribuicaoDia->SetPKField(QStringLiteral("TITULO_PROGRAMACAO_ID"));
    // Months and days are not joined by AddDetail; this handler is what reacts when another month
    // becomes current.
    cdsDistribuicaoMes->AfterScroll = [this](TDataSet &) { CompletarDistribuicao(); };
    cdsComprovanteDeIrradiacao =
        &AddDataSet(QStringLiteral("cdsComprovanteDeIrradiacao"), QStringLiteral("dspComprovanteDeIrradiacao"));
    cdsPrevisaoDeIrradiacao =
        &AddDataSet(QStringLiteral("cdsPrevisaoDeIrradiacao"), QStringLiteral("dspPrevisaoDeIrradiacao"));
    cdsFormatosContrato = &AddDataSet(QStringLiteral("cdsFormatosContrato"), QStringLiteral("dspFormatosContrato"));
    cdsFormatosContrato->Params().CreateParam(T::ftString, QStringLiteral("CONTRATO_ID"));
    // Called once both irradiation sets above have been created.
    criarIrradiacao();

    // What was a free SQL text is the server's named query with typed parameters.
    cdsDistribuicoesForaDoPeriodoDoContrato = &AddDataSet(QStringLiteral("cdsDistribuicoesForaDoPeriodoDoContrato"),
                                                          QStringLiteral("dspDistribuicoesForaDoPeriodoDoContrato"));
    // The contract's id and the two ends of its period. The dates are passed as timestamps, so
    // they do not depend on how a date is written as text.
    TParams &p = cdsDistribuicoesForaDoPeriodoDoContrato->Params();
    p.CreateParam(T::ftString, QStringLiteral("CONTRATO_ID"));
    p.CreateParam(T::ftTimeStamp, QStringLiteral("PDATAI"));
    p.CreateParam(T::ftTimeStamp, QStringLiteral("PDATAF"));
}

// Does nothing, so calling it opens no data set; each lookup has to be opened where it is needed,
// after its parameters are set.
void TContratoDM::OpenLookups() {}
