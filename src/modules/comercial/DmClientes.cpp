/*
 * Data modules for persons with their contacts, sales contacts with monthly targets, products with
 * their items, and price lists with theirs. Each constructor builds its data sets in code and
 * attaches the rules as handlers: OnNewRecord gives keys and defaults, BeforePost and BeforeDelete
 * demand rights and check values, and AddDetail ties child rows to their master. Pure rules live
 * in TClienteRegras, so handlers mostly read fields and pass them on. TContatoDM uses a clone of
 * TClienteDM, which in turn uses a clone of the city register, and OpenLookups opens these sources
 * before the data set that refers to them.
 */
#include "DmClientes.h"

#include "ComercialDireitos.h"
#include "DmCadastrosCliente.h"
#include "DmFormato.h"
#include "EnderecoOnline.h"

#include "core/CNPJCPFUtils.h"
#include "core/DataSetAttributes.h"
#include "core/DataSetHelpers.h"
#include "core/EmailAddress.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QDateTime>
#include <QLocale>

namespace {

void clientesAbrir(TQueryDataSet &ds)
{
    // An open data set is left alone, so calling OpenLookups again neither reloads the rows nor
    // moves the current one.
    if (!ds.Active())
        ds.Open();
}

TField &clientesCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho = 0,
                      TFieldKind kind = TFieldKind::fkData)
{
    // Takes plain C names to keep the field lists short. They are read as Latin-1, so field names
    // here must stay plain ASCII; labels, which carry accents, are converted separately from
    // UTF-8.
    return ds.AddField(QString::fromLatin1(nome), tipo, tamanho, kind);
}

QString clientesTexto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

void clientesEditar(TDataSet &ds)
{
    // Starts an edit only when none is under way. A row still being inserted stays an insert, and
    // changes already typed are kept.
    if (ds.State() != TDataSetState::dsEdit && ds.State() != TDataSetState::dsInsert)
        ds.Edit();
}

// The labels of the persons' fields, set from one table.
struct TClientesRotulo
{
    const char *campo;
    const char *rotulo;
};
// Each name here must belong to a field that TClienteDM creates, since the constructor looks the
// fields up one by one to set their labels. A field added to the data set without an entry here
// gets no label from this table.
constexpr TClientesRotulo clientesRotulos[] = {
    {"CODIGO2", "Código"},
    {"NOMEFANTASIA", "Nome Fantasia"},
    {"RAZAOSOCIAL", "Razão Social"},
    {"ENDERECO", "Endereço"},
    {"ENDERECO_NUMERO", "Nº do Endereço"},
    {"ENDERECO_COMPLEMENTO", "Complemento do Endereço"},
    {"ENDERECO_COMPLETO", "Endereço"},
    {"BAIRRO", "Bairro"},
    {"CIDADE_NOME", "Cidade"},
    {"UF", "UF"},
    {"CEP", "CEP"},
    {"PAIS", "País"},
    {"FONE", "Fone"},
    {"FAX", "Fax"},
    {"EMAIL", "E-mail"},
    {"HOMEPAGE", "Site"},
    {"CGC_CPF", "CNPJ / CPF"},
    {"INSCEST_RG", "IE / RG"},
    {"INSCRICAO_MUNICIPAL", "Inscrição Municipal"},
    {"DATA_NASCIMENTO", "Nascimento / Fundação"},
    {"ENDERECO_COBRANCA", "Endereço Cobrança"},
    {"ENDERECO_COBRANCA_NUMERO", "Nº do Endereço Cobrança"},
    {"ENDERECO_COBRANCA_COMPLEMENTO", "Complemento do Endereço Cobrança"},
    {"ENDERECO_COBRANCA_COMPLETO", "Endereço Cobrança"},
    {"BAIRRO_COBRANCA", "Bairro Cobrança"},
    {"CIDADE_COBRANCA", "Cidade Cobrança"},
    {"CIDADE_COBRANCA_NOME", "Cidade Cobrança"},
    {"CIDADE_COBRANCA_UF", "UF Cobrança"},
    {"CEP_COBRANCA", "CEP Cobrança"},
    {"CONTATO", "Contato"},
    {"RAMO_NOME", "Ramo Principal"},
    {"RAMO2_NOME", "Ramo Adicional"},
    {"RAMO3_NOME", "Ramo Adicional"},
    {"OBS", "Observações"},
    {"SITUACAO_DESCRICAO", "Situação"},
    {"CLIENTE", "Cliente"},
    {"AGENCIA", "Agência"},
    {"FORNECEDOR", "Fornecedor"},
    {"CADASTRADO_EM", "Cadastrado em"},
    {"ATUALIZADO_EM", "Alterado em"},
    {"USUARIO", "Cadastrado por"},
    {"COR_COMERCIAL", "Cor"},
    {"SAGAX_ABREVIACAO", "Abreviação Sagax"},
};

// A tax id typed with its mask in an editor is kept as its digits, as the mask's text routine
// keeps what it is given.
void clientesSomenteDigitos(TField &f)
{
    // Writing to the field inside its own change handler can raise the event again. The comparison
    // stops that: on a second pass the text is already digits and nothing is written. A null value
    // is left null and does not become empty text.
    f.OnChange = [](TField &campo) {
        const QString digitos = TClienteRegras::Digitos(campo.AsString());
        if (!campo.IsNull() && digitos != campo.AsString())
            campo.SetAsString(digitos);
    };
}

// A CEP shown as "99999-999" and stored as its digits, in editors too.
void clientesMascaraCep(TField &f)
{
    SetEditMask(f, QStringLiteral("99999-999;_"), false);
    // Eight digits are shown with a hyphen after the fifth, so 01310100 appears as 01310-100. A
    // value of another length is shown as stored, because there is no sure place to split it.
    f.OnGetText = [](const TField &campo) {
        const QString d = campo.AsString();
        return d.size() == 8 ? d.left(5) + u'-' + d.mid(5) : d;
    };
    f.OnSetText = [](TField &campo, const QString &texto) {
        // Drops the hyphen and whatever else is not a digit. Text without digits, such as an empty
        // mask, clears the field to null, and digits beyond the eighth are cut to fit the field's
        // size.
        const QString d = TClienteRegras::Digitos(texto);
        if (d.isEmpty())
            campo.Clear();
        else
            campo.SetAsString(d.left(8));
    };
}

QString clientesAspas(const QString &texto)
{
    // Makes a quoted literal for conditions and filters that are built as text. Inner quotes are
    // doubled, so D'Ávila becomes 'D''Ávila' and cannot end the literal early.
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

// ---- persons ----

TClienteDM::TClienteDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ClienteDM"));
    // Needed before the lookups are linked further down, since they take fields from this module's
    // city data set. Localizar also moves its current row when an address is filled in from a CEP.
    m_cidades = GetLookup().Clonar<TCidadeComercialDM>(this);

    cdsClientes = &AddDataSet(QStringLiteral("cdsClientes"), QStringLiteral("dspClientes"));
    TQueryDataSet &ds = *cdsClientes;
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PDESC"));
    clientesCampo(ds, "CODIGO", TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    clientesCampo(ds, "CODIGO2", TFieldType::ftInteger);
    clientesCampo(ds, "NOMEFANTASIA", TFieldType::ftString, 50).SetRequired(true);
    clientesCampo(ds, "RAZAOSOCIAL", TFieldType::ftString, 100).SetRequired(true);
    clientesCampo(ds, "ENDERECO", TFieldType::ftString, 150);
    clientesCampo(ds, "ENDERECO_NUMERO", TFieldType::ftString, 10);
    clientesCampo(ds, "ENDERECO_COMPLEMENTO", TFieldType::ftString, 50);
    // Not typed by the user: OnCalcFields puts it together from street, number and complement. The
    // billing address has a field of the same kind, which ValidarEnderecoCobranca reads.
    clientesCampo(ds, "ENDERECO_COMPLETO", TFieldType::ftString, 210, TFieldKind::fkInternalCalc);
    clientesCampo(ds, "BAIRRO", TFieldType::ftString, 30);
    clientesCampo(ds, "CIDADE", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "CIDADE_NOME", TFieldType::ftString, 50);
    clientesCampo(ds, "UF", TFieldType::ftString, 2);
    clientesMascaraCep(clientesCampo(ds, "CEP", TFieldType::ftString, 8));
    clientesCampo(ds, "PAIS", TFieldType::ftString, 20);
    clientesCampo(ds, "FONE", TFieldType::ftString, 50);
    clientesCampo(ds, "FAX", TFieldType::ftString, 50);
    TField &email = clientesCampo(ds, "EMAIL", TFieldType::ftString, 300);
    clientesCampo(ds, "HOMEPAGE", TFieldType::ftString, 50);
    TField &cgc = clientesCampo(ds, "CGC_CPF", TFieldType::ftString, 18);
    clientesCampo(ds, "INSCEST_RG", TFieldType::ftString, 30);
    clientesCampo(ds, "INSCRICAO_MUNICIPAL", TFieldType::ftString, 15);
    clientesCampo(ds, "DATA_NASCIMENTO", TFieldType::ftTimeStamp);
    clientesCampo(ds, "ENDERECO_COBRANCA", TFieldType::ftString, 150);
    clientesCampo(ds, "ENDERECO_COBRANCA_NUMERO", TFieldType::ftString, 10);
    clientesCampo(ds, "ENDERECO_COBRANCA_COMPLEMENTO", TFieldType::ftString, 50);
    clientesCampo(ds, "ENDERECO_COBRANCA_COMPLETO", TFieldType::ftString, 210, TFieldKind::fkInternalCalc);
    clientesCampo(ds, "BAIRRO_COBRANCA", TFieldType::ftString, 30);
    clientesCampo(ds, "CIDADE_COBRANCA", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "CIDADE_COBRANCA_NOME", TFieldType::ftString, 50);
    clientesCampo(ds, "CIDADE_COBRANCA_UF", TFieldType::ftString, 2);
    clientesMascaraCep(clientesCampo(ds, "CEP_COBRANCA", TFieldType::ftString, 8));
    clientesCampo(ds, "VENDEDOR", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "CONTATO_COBRANCA_ID", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "CONTATO", TFieldType::ftString, 50);
    for (const char *ramo : {"RAMO_ID", "RAMO2_ID", "RAMO3_ID"})
        clientesCampo(ds, ramo, TFieldType::ftString, 38).SetVisible(false);
    for (const char *ramo : {"RAMO_NOME", "RAMO2_NOME", "RAMO3_NOME"})
        clientesCampo(ds, ramo, TFieldType::ftString, 50);
    clientesCampo(ds, "OBS", TFieldType::ftMemo);
    clientesCampo(ds, "SITUACAO", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "SITUACAO_DESCRICAO", TFieldType::ftString, 50);
    // Yes/no flags kept as the texts "1" and "0". They are required, so OnNewRecord must give each
    // a value, and AplicarFiltros compares them with "1".
    for (const char *flag : {"CLIENTE", "AGENCIA", "FORNECEDOR"})
        clientesCampo(ds, flag, TFieldType::ftString, 1).SetRequired(true).SetTag(10);
    ds.FieldByName(QStringLiteral("FORNECEDOR")).SetVisible(false);
    clientesCampo(ds, "CONTA_BANCARIA_ID", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "TIPO_CONTA_ID", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "CADASTRADO_EM", TFieldType::ftTimeStamp).SetRequired(true);
    clientesCampo(ds, "CADASTRADO_POR", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "ATUALIZADO_EM", TFieldType::ftTimeStamp);
    clientesCampo(ds, "USUARIO", TFieldType::ftString, 50).SetReadOnly(true);
    clientesCampo(ds, "COR_COMERCIAL", TFieldType::ftInteger).SetVisible(false);
    clientesCampo(ds, "TIPO_CLIENTE_ID", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "SAGAX_ABREVIACAO", TFieldType::ftString, 12);
    // Has to run after the fields above exist, because each one is found by its name.
    for (const TClientesRotulo &r : clientesRotulos)
        ds.FieldByName(QString::fromLatin1(r.campo)).SetDisplayLabel(QString::fromUtf8(r.rotulo));
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    // The code is unique on the server. A clash is found when the row is sent, and this text
    // replaces the constraint's name.
    ds.AddErrorMessage(QStringLiteral("UNQ_CLIENTES_CODIGO2"),
                       QStringLiteral("Já existe um cadastro com esse código!"));
    ds.CreateView(QStringLiteral("Padrão"),
                  ds.FieldList(QStringLiteral("CODIGO2;NOMEFANTASIA;RAZAOSOCIAL;CIDADE_NOME;FONE")));
    ds.setProperty("camposLookup", CamposLookup());
    TCNPJCPFUtils::LigarEventosParaFormatacao({&cgc});
    clientesSomenteDigitos(cgc);

    // The typed list of addresses is kept separated by comma and blank.
    email.OnChange = [](TField &f) {
        // Rewrites the list only when normalising changes it. As with the tax id, this ends the
        // chain of change events once the text is in its final form.
        const QString normal = TClienteRegras::NormalizarEmails(f.AsString());
        if (normal != f.AsString())
            f.SetAsString(normal);
    };
    // Both addresses go through the same rule, so the main and billing addresses are put together
    // alike. A change to one of the parts belongs in TClienteRegras::EnderecoCompleto and not
    // here.
    ds.OnCalcFields = [](TDataSet &d) {
        TField &completo = d.FieldByName(QStringLiteral("ENDERECO_COMPLETO"));
        completo.SetAsString(TClienteRegras::EnderecoCompleto(clientesTexto(d, "ENDERECO"),
                                                              clientesTexto(d, "ENDERECO_NUMERO"),
                                                              clientesTexto(d, "ENDERECO_COMPLEMENTO")));
        d.FieldByName(QStringLiteral("ENDERECO_COBRANCA_COMPLETO"))
            .SetAsString(TClienteRegras::EnderecoCompleto(clientesTexto(d, "ENDERECO_COBRANCA"),
                                                          clientesTexto(d, "ENDERECO_COBRANCA_NUMERO"),
                                                          clientesTexto(d, "ENDERECO_COBRANCA_COMPLEMENTO")));
    };
    // The key is made here and not on the server, so contacts can be added to a person who has not
    // been saved yet: their CLIENTE field copies this value. The person starts with all three
    // flags off.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("CADASTRADO_EM"))
            .SetAsDateTime(TDateTime::fromDateTime(QDateTime::currentDateTime()));
        for (const char *flag : {"CLIENTE", "FORNECEDOR", "AGENCIA"})
            d.FieldByName(QString::fromLatin1(flag)).SetAsString(QStringLiteral("0"));
    };
    ds.BeforePost = [](TDataSet &d) {
        // The right is demanded before the contents are checked, so a user without it is stopped
        // first. Each check passes over an empty field: neither an e-mail nor a tax id is
        // compulsory.
        ComercialExigirDireito(ClienteDireitos::AlterarPessoas);
        const QString emails = clientesTexto(d, "EMAIL");
        if (!emails.trimmed().isEmpty())
            ValidarEmail(emails);
        const QString digitos = TClienteRegras::Digitos(clientesTexto(d, "CGC_CPF"));
        // There is one field for both kinds of tax id and no flag saying which it is, so the
        // digits pass if they are valid as either a CNPJ or a CPF.
        if (!digitos.isEmpty() && !TCNPJUtils::Valido(digitos) && !TCPFUtils::Valido(digitos))
            throw EValidationError(QStringLiteral("CNPJ ou CPF inválido."));
    };
    ds.BeforeDelete = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarPessoas); };
    // Reads m_filtro afresh for each row, which is why Filtrar swaps it only while filtering is
    // off. An empty filter accepts the row.
    ds.OnFilterRecord = [this](TDataSet &d) {
        if (m_filtro.Vazio())
            return true;
        return m_filtro.Aceita(clientesTexto(d, "NOMEFANTASIA"), clientesTexto(d, "RAZAOSOCIAL"),
                               d.FieldByName(QStringLiteral("CODIGO2")).AsInteger(), clientesTexto(d, "CGC_CPF"));
    };

    // The city lookups fill the names, the state and the country.
    TQueryDataSet &cidades = *m_cidades->cdsCidade;
    // The stored value is the city's id in CIDADE; the name, state and country are taken from the
    // city row with that id. Code that sets the id can therefore leave the linked fields to the
    // lookup, as preencherComCep does.
    TField &cidade = ds.FieldByName(QStringLiteral("CIDADE"));
    ds.AddLookup(cidade, ds.FieldByName(QStringLiteral("CIDADE_NOME")), cidades.FieldByName(QStringLiteral("CIDADE")));
    ds.AddLookup(cidade, ds.FieldByName(QStringLiteral("UF")), cidades.FieldByName(QStringLiteral("UF")));
    ds.AddLookup(cidade, ds.FieldByName(QStringLiteral("PAIS")), cidades.FieldByName(QStringLiteral("PAIS")));
    // The billing city is linked in the same way through its own id, but with name and state only,
    // as there is no billing country field.
    TField &cobranca = ds.FieldByName(QStringLiteral("CIDADE_COBRANCA"));
    ds.AddLookup(cobranca, ds.FieldByName(QStringLiteral("CIDADE_COBRANCA_NOME")),
                 cidades.FieldByName(QStringLiteral("CIDADE")));
    ds.AddLookup(cobranca, ds.FieldByName(QStringLiteral("CIDADE_COBRANCA_UF")),
                 cidades.FieldByName(QStringLiteral("UF")));

    cdsContatosClientes = &AddDataSet(QStringLiteral("cdsContatosClientes"), QStringLiteral("dspContatoCliente"));
    TQueryDataSet &c = *cdsContatosClientes;
    clientesCampo(c, "CODIGO", TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    clientesCampo(c, "CLIENTE", TFieldType::ftString, 38)
        .SetRequired(true)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Cliente"));
    clientesCampo(c, "NOME", TFieldType::ftString, 50).SetRequired(true).SetDisplayLabel(QStringLiteral("Nome"));
    clientesCampo(c, "TELEFONE", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Telefone"));
    clientesCampo(c, "CELULAR", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Celular"));
    clientesCampo(c, "EMAIL", TFieldType::ftString, 50).SetVisible(false).SetDisplayLabel(QStringLiteral("Email"));
    clientesCampo(c, "OBS", TFieldType::ftMemo).SetVisible(false).SetDisplayLabel(QStringLiteral("Obs"));
    clientesCampo(c, "ANIV_DIA", TFieldType::ftString, 2).SetVisible(false);
    clientesCampo(c, "ANIV_MES", TFieldType::ftString, 2).SetVisible(false);
    clientesCampo(c, "RG", TFieldType::ftString, 20).SetVisible(false).SetDisplayLabel(QStringLiteral("Rg"));
    TField &cpf = clientesCampo(c, "CPF", TFieldType::ftString, 11).SetVisible(false);
    clientesCampo(c, "CARGO", TFieldType::ftString, 30).SetDisplayLabel(QStringLiteral("Cargo"));
    c.SetPKField(QStringLiteral("CODIGO"));
    TCNPJCPFUtils::LigarEventosParaFormatacao({&cpf});
    clientesSomenteDigitos(cpf);
    // The link to the person is copied from the current row of cdsClientes, so that row must be
    // the contact's owner when a contact is added. CLIENTE is a hidden required field, so the user
    // could not fill it in.
    c.OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("CLIENTE")).SetAsString(clientesTexto(*cdsClientes, "CODIGO"));
    };
    // Makes the contacts a detail of the person, matched on their CLIENTE field.
    ds.AddDetail(c, &c.FieldByName(QStringLiteral("CLIENTE")));

    // The default lookup returns the person's CODIGO and lists the columns of CamposLookup, the
    // same list set as the "camposLookup" property above.
    m_lookupPadrao.ListSource = cdsClientes;
    m_lookupPadrao.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupPadrao.ListFieldNames = CamposLookup();
    SetDataSet(cdsClientes);
}

QStringList TClienteDM::CamposLookup()
{
    return {QStringLiteral("RAZAOSOCIAL"), QStringLiteral("NOMEFANTASIA"), QStringLiteral("CODIGO2"),
            QStringLiteral("CGC_CPF")};
}

void TClienteDM::Filtrar(const QString &descricao)
{
    TQueryDataSet &ds = *cdsClientes;
    // Keeps bound controls quiet while the filter is taken off, replaced and put back, so they do
    // not follow the steps between. EnableControls must run on both ways out, hence the catch
    // block that passes the error on.
    ds.DisableControls();
    try {
        // Filtering goes off first so that no row is tested while the filter object is being
        // replaced. It comes back on only for a filter that is not empty, so a blank description
        // shows the full list again.
        ds.SetFiltered(false);
        m_filtro = TFiltroPessoa(descricao);
        ds.SetFiltered(!m_filtro.Vazio());
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

void TClienteDM::AddConditionalAniversariantes(const QDate &inicio, const QDate &fim)
{
    // Sends a named condition, not SQL: the text carries the name and two dates as eight digits,
    // year first. AplicarFiltros checks that both dates fall in the same year before calling this.
    cdsClientes->AddCondition(
        QStringLiteral("ANIVERSARIANTES('%1', '%2')")
            .arg(inicio.toString(QStringLiteral("yyyyMMdd")), fim.toString(QStringLiteral("yyyyMMdd"))));
}

void TClienteDM::AddConditionalContratoAtivo()
{
    // The company is the session's: the server knows it.
    cdsClientes->AddCondition(QStringLiteral("CONTRATO_ATIVO()"));
}

void TClienteDM::AddConditionalPorRamoAtividade(const QString &ramoId)
{
    TQueryDataSet &ds = *cdsClientes;
    // The three branch fields are put in one group joined by OR, so a person matches when the
    // branch is the main one or either additional one. Without the group, the OR would mix with
    // the conditions already on the data set.
    ds.StartGroupConditions();
    ds.DefaultOperator = qoOR;
    for (const char *campo : {"RAMO_ID", "RAMO2_ID", "RAMO3_ID"})
        ds.AddCondition(QString::fromLatin1(campo), qcEqual, TVariant(ramoId));
    ds.EndGroupConditions();
    // The operator is set to AND and not restored to an earlier value, so conditions added after
    // this one narrow the result again.
    ds.DefaultOperator = qoAND;
}

void TClienteDM::AplicarFiltros(const TClienteFiltros &filtros)
{
    TQueryDataSet &ds = *cdsClientes;
    // Each filled filter adds one condition, and an empty one adds nothing, so default filters
    // leave the query unrestricted. The conditions are added to those already present; nothing is
    // cleared or opened here.
    if (!filtros.contato.isEmpty())
        ds.AddCondition(QStringLiteral("VENDEDOR"), qcEqual, TVariant(filtros.contato));
    if (!filtros.situacao.isEmpty())
        ds.AddCondition(QStringLiteral("SITUACAO"), qcEqual, TVariant(filtros.situacao));
    if (!filtros.ramo.isEmpty())
        AddConditionalPorRamoAtividade(filtros.ramo);
    // Called without a test because an empty city id is passed over inside.
    AddConditionalPorCidade(filtros.cidade);
    // 1 keeps agencies and 2 keeps clients; another value adds no condition on the kind. The flags
    // are independent, so a person marked as both is found either way.
    if (filtros.tipo == 1)
        ds.AddCondition(QStringLiteral("AGENCIA"), qcEqual, TVariant(QStringLiteral("1")));
    else if (filtros.tipo == 2)
        ds.AddCondition(QStringLiteral("CLIENTE"), qcEqual, TVariant(QStringLiteral("1")));
    if (filtros.contratosAtivos)
        AddConditionalContratoAtivo();
    // The birthday filter needs both ends; a period with one date missing is ignored without an
    // error.
    if (filtros.aniversarioDe.isValid() && filtros.aniversarioAte.isValid()) {
        // A period that crosses the new year, for example from December into January, is refused
        // here and has to be asked for as two searches.
        if (filtros.aniversarioDe.year() != filtros.aniversarioAte.year())
            throw EValidationError(QStringLiteral("Período inválido! O ano das datas deve ser o mesmo."));
        AddConditionalAniversariantes(filtros.aniversarioDe, filtros.aniversarioAte);
    }
}

void TClienteDM::AddConditionalPorCidade(const QString &cidadeId)
{
    // The id becomes part of the condition's text, so it is quoted through clientesAspas instead
    // of being passed as a typed value.
    if (!cidadeId.isEmpty())
        cdsClientes->AddCondition(QStringLiteral("CIDADE(%1)").arg(clientesAspas(cidadeId)));
}

void TClienteDM::CopiarEnderecoCobranca()
{
    TQueryDataSet &ds = *cdsClientes;
    // The values are written to the current record and left unposted, so the user can still
    // correct or cancel them.
    clientesEditar(ds);
    const std::pair<const char *, const char *> pares[] = {{"ENDERECO", "ENDERECO_COBRANCA"},
                                                           {"ENDERECO_NUMERO", "ENDERECO_COBRANCA_NUMERO"},
                                                           {"ENDERECO_COMPLEMENTO", "ENDERECO_COBRANCA_COMPLEMENTO"},
                                                           {"BAIRRO", "BAIRRO_COBRANCA"},
                                                           {"CEP", "CEP_COBRANCA"},
                                                           {"CIDADE", "CIDADE_COBRANCA"},
                                                           {"CIDADE_NOME", "CIDADE_COBRANCA_NOME"}};
    // Copies the field values and not their display texts, so the CEP goes across as bare digits
    // without the hyphen that its OnGetText adds.
    for (const auto &[de, para] : pares)
        ds.FieldByName(QString::fromLatin1(para)).SetValue(ds.FieldByName(QString::fromLatin1(de)).Value());
}

void TClienteDM::preencherComCep(const char *cep, const char *endereco, const char *bairro, const char *cidade,
                                 const char *cidadeNome)
{
    // Shared by the main and the billing address; the callers pass the names of the five fields to
    // use. Street, district and city are replaced, while number and complement are left alone
    // because a CEP does not give them.
    TQueryDataSet &ds = *cdsClientes;
    TEndereco e;
    // Asked first: a failure leaves the record as it was.
    TEnderecoOnline::Buscar(ds.FieldByName(QString::fromLatin1(cep)).DisplayText(), e);
    // The online answer has a city name and state, whereas the record needs the id from the city
    // register. An empty id means that city is not registered.
    const QString cidadeId = m_cidades->Localizar(e.Cidade, e.UF);
    clientesEditar(ds);
    ds.FieldByName(QString::fromLatin1(endereco)).SetAsString(e.Logradouro);
    ds.FieldByName(QString::fromLatin1(bairro)).SetAsString(e.Bairro);
    // With no registered city, the old id and name are cleared so that the previous city does not
    // stay beside the new street. The user then has to choose or register the city.
    if (cidadeId.isEmpty()) {
        ds.FieldByName(QString::fromLatin1(cidade)).Clear();
        ds.FieldByName(QString::fromLatin1(cidadeNome)).Clear();
    } else {
        // Only the id is written; the lookup linked in the constructor supplies the name.
        ds.FieldByName(QString::fromLatin1(cidade)).SetAsString(cidadeId);
    }
}

void TClienteDM::PreencherEnderecoComCEP()
{
    preencherComCep("CEP", "ENDERECO", "BAIRRO", "CIDADE", "CIDADE_NOME");
}

void TClienteDM::PreencherEnderecoCobrancaComCEP()
{
    preencherComCep("CEP_COBRANCA", "ENDERECO_COBRANCA", "BAIRRO_COBRANCA", "CIDADE_COBRANCA", "CIDADE_COBRANCA_NOME");
}

void TClienteDM::ValidarEnderecoCobranca()
{
    // Collects the billing fields of the current row and leaves the decision to TClienteRegras,
    // which needs no data set for it. The name and state come from the lookup fields and the
    // street line from the calculated one. Nothing in the record is changed.
    const TQueryDataSet &ds = *cdsClientes;
    TEnderecoCobranca e;
    e.razaoSocial = clientesTexto(ds, "RAZAOSOCIAL");
    e.cep = clientesTexto(ds, "CEP_COBRANCA");
    e.enderecoCompleto = clientesTexto(ds, "ENDERECO_COBRANCA_COMPLETO");
    e.bairro = clientesTexto(ds, "BAIRRO_COBRANCA");
    e.cidade = clientesTexto(ds, "CIDADE_COBRANCA_NOME");
    e.uf = clientesTexto(ds, "CIDADE_COBRANCA_UF");
    TClienteRegras::ValidarEnderecoCobranca(e);
}

void TClienteDM::OpenLookups()
{
    // Cities come first because the persons' name, state and country fields look into them.
    m_cidades->OpenLookups();
    clientesAbrir(*cdsClientes);
}

// ---- sales contacts and targets ----

const QString TContatoDM::MensagemContatoCadastrado = QStringLiteral("Contato já foi cadastrado");
const QString TContatoDM::MensagemMetaCadastrada = QStringLiteral("Meta já foi cadastrada para este mês/ano");

TContatoDM::TContatoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ContatoDM"));
    // The sales contact's name is not typed: it comes from a person's NOMEFANTASIA through the
    // lookup on PESSOA_ID below. This clone supplies that person list.
    m_pessoas = GetLookup().Clonar<TClienteDM>(this);
    cdsContatos = &AddDataSet(QStringLiteral("cdsContatos"), QStringLiteral("dspcontatos"));
    TQueryDataSet &ds = *cdsContatos;
    clientesCampo(ds, "CODIGO", TFieldType::ftString, 38).SetRequired(true).SetVisible(false).SetInKey(true);
    TField &nome = clientesCampo(ds, "NOME", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Nome"));
    // Shown with two decimals in Brazilian style whatever the system's locale: 12.5 appears as
    // 12,50%. A null commission shows as blank, which keeps it apart from 0,00%.
    clientesCampo(ds, "COMISSAO", TFieldType::ftFloat).SetDisplayLabel(QStringLiteral("Comissão")).OnGetValueText =
        [](const TVariant &v) {
            return v.isNullOrUnassigned()
                       ? QString()
                       : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2) + u'%';
        };
    clientesCampo(ds, "TIPOCOMISSAO", TFieldType::ftString, 1)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tipo de Comissão"))
        .OnGetValueText = [](const TVariant &v) {
        // The column stores one letter and shows its description. A null is turned into empty text
        // first, so it shows as blank.
        return TContatoDM::DescricaoTipoComissao(v.isNullOrUnassigned() ? QString() : v.toString());
    };
    clientesCampo(ds, "ATIVO", TFieldType::ftString, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Ativo"));
    TField &pessoa = clientesCampo(ds, "PESSOA_ID", TFieldType::ftString, 38)
                         .SetRequired(true)
                         .SetVisible(false)
                         .SetDisplayLabel(QStringLiteral("Pessoa"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    // Sorting on ATIVO before NOME keeps active and inactive contacts in separate blocks, each in
    // order of name.
    ds.SetIndexFieldNames(QStringLiteral("ATIVO;NOME"));
    // Two constraints can refuse the row on the server: a person registered twice as a contact,
    // and a commission out of range. The second shows the text kept in TClienteRegras, whose
    // ValidarComissao is also called before posting.
    ds.AddErrorMessage(QStringLiteral("UNQ_CONTATOS_PESSOA_ID"), MensagemContatoCadastrado);
    ds.AddErrorMessage(QStringLiteral("CHK_CONTATOS_COMISSAO"), TClienteRegras::MensagemComissao);
    ds.AddLookup(pessoa, nome, m_pessoas->cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")));
    // A new contact starts active, with a fixed commission ("F") of zero. TIPOCOMISSAO and ATIVO
    // are required, so they need values here.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(0);
        d.FieldByName(QStringLiteral("TIPOCOMISSAO")).SetAsString(QStringLiteral("F"));
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
    };
    ds.BeforePost = [](TDataSet &d) {
        ComercialExigirDireito(ClienteDireitos::AlterarContatos);
        TClienteRegras::ValidarComissao(d.FieldByName(QStringLiteral("COMISSAO")).AsFloat());
    };
    ds.BeforeDelete = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarContatos); };

    cdsMetas = &AddDataSet(QStringLiteral("cdsMetas"), QStringLiteral("dspMetas"));
    TQueryDataSet &m = *cdsMetas;
    for (const char *campo : {"CODIGO", "CONTATO", "EMPRESA"})
        clientesCampo(m, campo, TFieldType::ftString, 38).SetRequired(true).SetVisible(false);
    m.FieldByName(QStringLiteral("CODIGO")).SetInKey(true);
    clientesCampo(m, "MES", TFieldType::ftInteger).SetRequired(true).SetDisplayLabel(QStringLiteral("Mês"));
    clientesCampo(m, "ANO", TFieldType::ftInteger).SetRequired(true).SetDisplayLabel(QStringLiteral("Ano"));
    clientesCampo(m, "VALOR", TFieldType::ftCurrency).SetRequired(true).SetDisplayLabel(QStringLiteral("Valor"));
    m.SetPKField(QStringLiteral("CODIGO"));
    m.SetIndexFieldNames(QStringLiteral("ANO;MES"));
    m.AddErrorMessage(QStringLiteral("UNQ_METASCONTATOS"), MensagemMetaCadastrada);
    m.AddErrorMessage(QStringLiteral("CHK_METASCONTATOS_VALOR"), TClienteRegras::MensagemValorMeta);
    m.OnNewRecord = [this](TDataSet &d) {
        // The date is read once, so year and month belong to the same day even if the clock passes
        // midnight on the last day of the year between the two fields.
        const QDate hoje = QDate::currentDate();
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        // Targets belong to a contact and a company. The company is the session's and the contact
        // is the current row of cdsContatos; both fields are hidden and required, so they must be
        // set here.
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("CONTATO")).SetAsString(clientesTexto(*cdsContatos, "CODIGO"));
        d.FieldByName(QStringLiteral("ANO")).SetAsInteger(hoje.year());
        d.FieldByName(QStringLiteral("MES")).SetAsInteger(hoje.month());
        d.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency());
    };
    m.BeforePost = [](TDataSet &d) {
        ComercialExigirDireito(ClienteDireitos::AlterarContatos);
        // Checked before sending; the constraint CHK_METASCONTATOS_VALOR covers the value on the
        // server with the text from TClienteRegras.
        TClienteRegras::ValidarValorMeta(d.FieldByName(QStringLiteral("VALOR")).AsCurrency().toDouble());
    };
    m.BeforeDelete = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarContatos); };
    ds.AddDetail(m, &m.FieldByName(QStringLiteral("CONTATO")));

    m_lookupPadrao.ListSource = cdsContatos;
    m_lookupPadrao.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupPadrao.ListFieldNames = {QStringLiteral("NOME")};
    SetDataSet(cdsContatos);
}

QString TContatoDM::DescricaoTipoComissao(const QString &tipo)
{
    // Letters are compared exactly, in upper case. An unknown letter is returned unchanged, so an
    // unexpected stored value stays visible instead of showing as blank.
    if (tipo == u"P")
        return QStringLiteral("Proporcional à Meta");
    if (tipo == u"C")
        return QStringLiteral("Por Contrato");
    if (tipo == u"F")
        return QStringLiteral("Fixa");
    return tipo;
}

void TContatoDM::CarregarMetas()
{
    // Fetches the targets as a detail of cdsContatos. OpenLookups does not do this, so a screen
    // that shows targets has to call it.
    cdsContatos->FetchDetail(*cdsMetas);
}

void TContatoDM::OpenLookups()
{
    // Persons are opened first because the contact's name is looked up in them.
    m_pessoas->OpenLookups();
    clientesAbrir(*cdsContatos);
}

// ---- products ----

TProdutoDM::TProdutoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("ProdutoDM"));
    cdsProdutos = &AddDataSet(QStringLiteral("cdsProdutos"), QStringLiteral("dspProdutos"));
    TQueryDataSet &ds = *cdsProdutos;
    clientesCampo(ds, "PRODUTO_ID", TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    clientesCampo(ds, "NOME", TFieldType::ftString, 50).SetRequired(true).SetDisplayLabel(QStringLiteral("Nome"));
    clientesCampo(ds, "EMPRESA", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "DESCRICAO", TFieldType::ftMemo).SetDisplayLabel(QStringLiteral("Descrição"));
    // TEMPO is stored in frames and converted to seconds only for display. Calculations must use
    // the stored value and not the displayed text.
    clientesCampo(ds, "TEMPO", TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Total Segundos")).OnGetValueText =
        [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : QString::number(TTimeFormat::FramesToSeconds(v.toInt()));
        };
    // The billing company is a pair of fields: this hidden id, which is stored, and the read-only
    // EMPRESA_NOME, which shows its name under the same label.
    clientesCampo(ds, "FATURADO_POR", TFieldType::ftFixedChar, 38)
        .SetVisible(false)
        .SetDisplayLabel(QStringLiteral("Faturado por"));
    clientesCampo(ds, "EMPRESA_NOME", TFieldType::ftString, 50)
        .SetReadOnly(true)
        .SetDisplayLabel(QStringLiteral("Faturado por"));
    clientesCampo(ds, "ATIVO", TFieldType::ftFixedChar, 1).SetTag(10).SetDisplayLabel(QStringLiteral("Ativo"));
    ds.SetPKField(QStringLiteral("PRODUTO_ID"));
    ds.setProperty("camposLookup", QStringList{QStringLiteral("NOME")});
    ds.AddErrorMessage(QStringLiteral("UNQ_PRODUTO_NOME_EMPRESA"), QStringLiteral("Nome de produto já utilizado"));
    const auto exigir = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarProdutos); };
    ds.BeforePost = exigir;
    ds.BeforeDelete = exigir;
    // Both the owning company and the billing company start as the session's, and the billing one
    // can be changed later. The time starts at zero because a new product has no items;
    // AtualizarTempo replaces it as items are saved.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("FATURADO_POR")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
    };

    cdsProdutosItem = &AddDataSet(QStringLiteral("cdsProdutosItem"), QStringLiteral("dspProdutosItem"));
    TQueryDataSet &i = *cdsProdutosItem;
    clientesCampo(i, "PRODUTO_ITEM_ID", TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    clientesCampo(i, "QUANTIDADE", TFieldType::ftInteger)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Quantidade"));
    clientesCampo(i, "FORMATO", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Formato"));
    clientesCampo(i, "PROGRAMA", TFieldType::ftString, 30).SetDisplayLabel(QStringLiteral("Programa"));
    for (const char *campo : {"PRODUTO_ID", "FORMATO_ID", "PROGRAMA_ID"})
        clientesCampo(i, campo, TFieldType::ftString, 38).SetRequired(true).SetVisible(false);
    i.SetPKField(QStringLiteral("PRODUTO_ITEM_ID"));
    i.AddErrorMessage(QStringLiteral("UNQ_PRODUTO_ITEM"),
                      QStringLiteral("Formato e Programa já utilizados neste produto"));
    // Items use the product's own right check, so whoever may change products may also change what
    // they are made of.
    i.BeforePost = exigir;
    i.BeforeDelete = exigir;
    // The item takes the key of the current product, so the product row must be the right one when
    // an item is added. The quantity starts at 1; format and programme are required and left for
    // the user to choose.
    i.OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("PRODUTO_ITEM_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("PRODUTO_ID")).SetAsString(clientesTexto(*cdsProdutos, "PRODUTO_ID"));
        d.FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(1);
    };
    // The product's time follows its items.
    i.AfterPost = [this](TDataSet &) { AtualizarTempo(); };
    i.AfterDelete = [this](TDataSet &) { AtualizarTempo(); };
    ds.AddDetail(i, &i.FieldByName(QStringLiteral("PRODUTO_ID")));

    cdsVendasPorProduto = &AddDataSet(QStringLiteral("cdsVendasPorProduto"), QStringLiteral("dspVendasPorProduto"));
    TQueryDataSet &v = *cdsVendasPorProduto;
    clientesCampo(v, "PRODUTO_ID", TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    clientesCampo(v, "NOME", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Produto"));
    clientesCampo(v, "VALOR_TOTAL", TFieldType::ftCurrency).SetDisplayLabel(QStringLiteral("Valor Total"));
    clientesCampo(v, "PRECO_MEDIO", TFieldType::ftCurrency).SetDisplayLabel(QStringLiteral("Preço Médio Unitário"));
    v.AddField(QStringLiteral("PRECO_MEDIO_POR_SEGUNDO"), TFieldType::ftCurrency, 0, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Preço Médio (1s)"));
    clientesCampo(v, "TEMPO", TFieldType::ftInteger).SetVisible(false);
    clientesCampo(v, "QUANTIDADE_VENDIDA", TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Quantidade Vendida"));
    clientesCampo(v, "QUANTIDADE_BONIFICADA", TFieldType::ftInteger)
        .SetDisplayLabel(QStringLiteral("Quantidade Bonificada"));
    v.SetPKField(QStringLiteral("PRODUTO_ID"));
    // A null time is treated as zero frames, for which PrecoMedioPorSegundo returns a zero price
    // instead of dividing.
    v.OnCalcFields = [](TDataSet &d) {
        TField &tempo = d.FieldByName(QStringLiteral("TEMPO"));
        d.FieldByName(QStringLiteral("PRECO_MEDIO_POR_SEGUNDO"))
            .SetAsCurrency(PrecoMedioPorSegundo(d.FieldByName(QStringLiteral("PRECO_MEDIO")).AsCurrency(),
                                                tempo.IsNull() ? 0 : tempo.AsInteger()));
    };
    SetDataSet(cdsProdutos);
}

TDMFormato *TProdutoDM::Formatos()
{
    // Created on first use, so product screens that never touch items do not load formats. The
    // object has this module as owner and is kept; its data set is opened again if something has
    // closed it.
    if (!m_formatos)
        m_formatos = new TDMFormato(this);
    if (!m_formatos->cdsFormato->Active())
        m_formatos->cdsFormato->Open();
    return m_formatos;
}

TCurrency TProdutoDM::PrecoMedioPorSegundo(TCurrency precoMedio, std::int64_t tempoFrames)
{
    // Frames, not seconds, are stored: price x frames per second / frames.
    return tempoFrames == 0 ? TCurrency() : (precoMedio * TTimeFormat::FramesPorSegundo()) / tempoFrames;
}

void TProdutoDM::AbrirVendasPorProduto(const QStringList &empresas, const QDate &dataInicio, const QDate &dataFim)
{
    // At least one company is required: an empty list would leave the first condition as a bare
    // pair of brackets.
    Q_ASSERT(!empresas.isEmpty());
    QStringList faturadoPor;
    for (const QString &e : empresas)
        faturadoPor << QStringLiteral("FATURADO_POR(%1)").arg(clientesAspas(e.trimmed()));
    TQueryDataSet &v = *cdsVendasPorProduto;
    // Closed and cleared before the new conditions go in, or those of an earlier call would still
    // apply and narrow the result to both periods at once.
    v.Close();
    v.ClearConditions();
    // The server holds the SQL of both conditions; the client names them with typed values.
    v.AddCondition(u'(' + faturadoPor.join(QStringLiteral(" OR ")) + u')');
    v.AddCondition(
        QStringLiteral("PERIODO('%1', '%2')")
            .arg(dataInicio.toString(QStringLiteral("yyyyMMdd")), dataFim.toString(QStringLiteral("yyyyMMdd"))));
    v.Open();
}

void TProdutoDM::AtualizarTempo()
{
    // Works the product's time out again from its full list of items instead of adding or
    // subtracting one, so the same code serves a new, a changed and a deleted item.
    TQueryDataSet &itens = *cdsProdutosItem;
    TQueryDataSet &formatos = *Formatos()->cdsFormato;
    std::vector<TClienteRegras::TItemTempo> lista;
    // For each item, pairs the quantity with the time of its format, found by id in the formats
    // register.
    TDataSetHelper::ForEach(itens, [&](bool &) {
        const QString formato = clientesTexto(itens, "FORMATO_ID");
        TVariant tempo = formatos.Lookup(QStringLiteral("ID"), {TVariant(formato)}, QStringLiteral("TEMPO"));
        // A format made a moment ago ("..." > "Novo" in the product's items) is read once more.
        if (tempo.isNullOrUnassigned() && !formato.isEmpty()) {
            // The refresh is tried only when the lookup fails and the item has a format id, so
            // ordinary items cost no extra trip to the server.
            formatos.Refresh();
            tempo = formatos.Lookup(QStringLiteral("ID"), {TVariant(formato)}, QStringLiteral("TEMPO"));
        }
        // Stops with an error when the format is still unknown or has no time, since leaving the
        // item out would give a total that is too low.
        if (tempo.isNullOrUnassigned())
            throw EValidationError(QStringLiteral("Registro não encontrado: %1").arg(formato));
        lista.push_back({itens.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger(), tempo.toInt()});
    });
    // Reached only when each item has a time, so an error above leaves the product untouched. The
    // product is put in edit and the new time is written but not posted here; saving it is left to
    // whoever is editing the product.
    clientesEditar(*cdsProdutos);
    cdsProdutos->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(TClienteRegras::TempoProduto(lista));
}

void TProdutoDM::CarregarItens()
{
    // Fetches the items as a detail of cdsProdutos. OpenLookups opens the products alone, so a
    // screen that shows items calls this as well.
    cdsProdutos->FetchDetail(*cdsProdutosItem);
}

void TProdutoDM::OpenLookups()
{
    clientesAbrir(*cdsProdutos);
}

void TProdutoDM::CompanyChanged(bool &Destroy)
{
    // The base class is called first because it receives the same flag; setting it afterwards
    // makes the answer true whatever the base decided. New products take the session's company, so
    // the module asks to be dropped when the company changes.
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}

// ---- price lists ----

TDmTabelaPrecoItem::TDmTabelaPrecoItem(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmTabelaPrecoItem"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspTabelaPrecosItem"));
    TQueryDataSet &ds = *cds;
    clientesCampo(ds, "TABELA_PRECO_ITEM_ID", TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    clientesCampo(ds, "PRECO", TFieldType::ftCurrency).SetDisplayLabel(QStringLiteral("Preço"));
    clientesCampo(ds, "PRODUTO_ID", TFieldType::ftFixedChar, 38).SetVisible(false);
    clientesCampo(ds, "TABELA_PRECO_ID", TFieldType::ftFixedChar, 38).SetVisible(false);
    clientesCampo(ds, "PRODUTO", TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Produto"));
    clientesCampo(ds, "ATIVO", TFieldType::ftFixedChar, 1).SetTag(10).SetDisplayLabel(QStringLiteral("Ativo"));
    // The key, order, error text and right check set here also hold when this data set is used as
    // the detail of TTabelaPrecoDM, which replaces only OnNewRecord.
    ds.SetPKField(QStringLiteral("TABELA_PRECO_ITEM_ID"));
    ds.SetIndexFieldNames(QStringLiteral("PRODUTO"));
    ds.setProperty("camposLookup", QStringList{QStringLiteral("PRODUTO")});
    ds.AddErrorMessage(QStringLiteral("UNQ_TABELA_PRECO_ITEM"), QStringLiteral("Produto já cadastrado nesta tabela"));
    const auto exigir = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarTabelasPrecos); };
    ds.BeforePost = exigir;
    ds.BeforeDelete = exigir;
    // Leaves TABELA_PRECO_ID unset, because this module on its own does not know which price list
    // is meant.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("TABELA_PRECO_ITEM_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
    };
    SetDataSet(cds);
}

void TDmTabelaPrecoItem::FiltrarItens(const QString &tabelaPrecoId)
{
    // Narrows the items to one price list. Each call replaces the previous filter text, so the
    // last list asked for is the one shown, and the id is quoted because it becomes part of the
    // expression.
    cds->SetFilter(QStringLiteral("TABELA_PRECO_ID = %1").arg(clientesAspas(tabelaPrecoId)));
    cds->SetFiltered(true);
}

void TDmTabelaPrecoItem::OpenLookups()
{
    clientesAbrir(*cds);
}

TTabelaPrecoDM::TTabelaPrecoDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("TabelaPrecoDM"));
    cdsTabelaPreco = &AddDataSet(QStringLiteral("cdsTabelaPreco"), QStringLiteral("dspTabelaPrecos"));
    TQueryDataSet &ds = *cdsTabelaPreco;
    clientesCampo(ds, "TABELA_PRECO_ID", TFieldType::ftFixedChar, 38).SetVisible(false).SetInKey(true);
    clientesCampo(ds, "NOME", TFieldType::ftString, 50).SetRequired(true).SetDisplayLabel(QStringLiteral("Nome"));
    clientesCampo(ds, "EMPRESA", TFieldType::ftString, 38).SetVisible(false);
    clientesCampo(ds, "ATIVA", TFieldType::ftFixedChar, 1).SetTag(10).SetDisplayLabel(QStringLiteral("Ativa"));
    ds.SetPKField(QStringLiteral("TABELA_PRECO_ID"));
    ds.AddErrorMessage(QStringLiteral("UNQ_TABELA_PRECO_NOME_EMPRESA"),
                       QStringLiteral("Lista de preço já cadastrada."));
    // Lists and their items demand the same right, AlterarTabelasPrecos, each through its own
    // handlers.
    const auto exigir = [](TDataSet &) { ComercialExigirDireito(ClienteDireitos::AlterarTabelasPrecos); };
    ds.BeforePost = exigir;
    ds.BeforeDelete = exigir;
    // A new price list belongs to the session's company and starts active. Its key is made here,
    // so items can refer to it before the list is saved.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1"));
    };
    // This module is the owner of the item module. It must be created before the handler and the
    // detail link below, which both work on its data set.
    m_itens = new TDmTabelaPrecoItem(this);
    TQueryDataSet &itens = *m_itens->cds;
    // Replaces the handler that TDmTabelaPrecoItem set, so the key and the active flag have to be
    // given again here. What it adds is the id of the current price list; a default added to the
    // item module's own handler must be repeated here to take effect.
    itens.OnNewRecord = [this](TDataSet &d) {
        d.FieldByName(QStringLiteral("TABELA_PRECO_ITEM_ID")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("1"));
        d.FieldByName(QStringLiteral("TABELA_PRECO_ID")).SetAsString(clientesTexto(*cdsTabelaPreco, "TABELA_PRECO_ID"));
    };
    // Links the two data sets across modules: the items are a detail of the current price list,
    // matched on their TABELA_PRECO_ID.
    ds.AddDetail(itens, &itens.FieldByName(QStringLiteral("TABELA_PRECO_ID")));
    SetDataSet(cdsTabelaPreco);
}

void TTabelaPrecoDM::OpenLookups()
{
    clientesAbrir(*cdsTabelaPreco);
}

void TTabelaPrecoDM::CompanyChanged(bool &Destroy)
{
    // As in TProdutoDM, the base runs first and the flag is then forced to true, so the module
    // asks to be destroyed at each change of company.
    TCustomDM::CompanyChanged(Destroy);
    Destroy = true;
}
