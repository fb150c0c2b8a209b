/*
 * Holds the instalments of contracts in one data set, with their defaults, the checks made before
 * a post and their exclusion. CriarFinanceiroContrato is the way to get an implementation: a
 * registered factory takes precedence, otherwise TDmVencimentosContrato is built. Exclusion marks
 * the row instead of deleting it, and OcultarParcelasExcluidas filters the marked rows out of
 * view. The BeforePost handler ties these together, since rows posted by ExcluirParcelas go
 * through the same checks as edited ones.
 */
#include "VencimentosContrato.h"

#include "ComercialDireitos.h"

#include "core/DataSetHelpers.h"
#include "core/DmUsuario.h"
#include "core/ParamManager.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

namespace {

// The factory lives in a function-local static, so it is constructed at first use and can be set
// from another unit's static initialisation.
TFabricaFinanceiroContrato &vencimentosFabrica()
{
    static TFabricaFinanceiroContrato fabrica;
    return fabrica;
}

// Returns the new field so that the constructor can chain its required, visible, read-only and tag
// settings. The label is read as UTF-8 because it may hold accents, while the names are plain
// ASCII.
TField &vencimentosCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    return ds.AddField(QString::fromLatin1(nome), tipo, tamanho).SetDisplayLabel(QString::fromUtf8(rotulo));
}

} // namespace

// Replaces the previous factory for later calls of CriarFinanceiroContrato. An empty function
// brings back the default implementation.
void DefinirFabricaFinanceiroContrato(TFabricaFinanceiroContrato fabrica)
{
    vencimentosFabrica() = std::move(fabrica);
}

std::unique_ptr<IFinanceiroContrato> CriarFinanceiroContrato(QObject *owner)
{
    if (vencimentosFabrica())
        return vencimentosFabrica()(owner);
    return std::make_unique<TDmVencimentosContrato>(owner);
}

TDmVencimentosContrato::TDmVencimentosContrato(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmVencimentosContrato"));
    Lancamentos = &AddDataSet(QStringLiteral("cdsLanc"), QStringLiteral("dspLanc"));
    TQueryDataSet &ds = *Lancamentos;
    using T = TFieldType;
    vencimentosCampo(ds, "CODIGO", T::ftFixedChar, 38, "CODIGO").SetRequired(true).SetVisible(false);
    vencimentosCampo(ds, "NUMERO", T::ftInteger, 0, "Número").SetVisible(false);
    vencimentosCampo(ds, "EMISSAO", T::ftTimeStamp, 0, "Emissão").SetRequired(true).SetTag(15);
    vencimentosCampo(ds, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento").SetRequired(true).SetTag(15);
    vencimentosCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetTag(15);
    vencimentosCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia").SetReadOnly(true);
    vencimentosCampo(ds, "RAZAOSOCIAL", T::ftString, 50, "Pessoa Razão Social").SetReadOnly(true);
    vencimentosCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    vencimentosCampo(ds, "VALOR", T::ftCurrency, 0, "Valor").SetRequired(true);
    vencimentosCampo(ds, "VALORFINAL", T::ftCurrency, 0, "Valor Final");
    vencimentosCampo(ds, "CONTRATO_NUMERO", T::ftString, 20, "Contrato").SetReadOnly(true);
    vencimentosCampo(ds, "CLIENTE", T::ftString, 38, "CLIENTE").SetVisible(false);
    vencimentosCampo(ds, "CATEGORIA", T::ftString, 38, "Categoria").SetVisible(false);
    vencimentosCampo(ds, "VALORBRUTO", T::ftCurrency, 0, "Valor Bruto").SetRequired(true);
    vencimentosCampo(ds, "OBSERVACOES", T::ftMemo, 0, "Observações");
    vencimentosCampo(ds, "TIPO", T::ftString, 38, "Forma de Pagamento").SetVisible(false);
    vencimentosCampo(ds, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").SetRequired(true).SetVisible(false);
    vencimentosCampo(ds, "CONTA", T::ftString, 38, "Conta").SetVisible(false);
    vencimentosCampo(ds, "NF_ID", T::ftFixedChar, 38, "NF_ID").SetVisible(false);
    vencimentosCampo(ds, "RECIBO", T::ftString, 38, "Recibo").SetVisible(false);
    vencimentosCampo(ds, "EMPRESA", T::ftString, 38, "Faturar em").SetRequired(true);
    vencimentosCampo(ds, "CONTRATO", T::ftFixedChar, 38, "CONTRATO").SetVisible(false);
    vencimentosCampo(ds, "DESCONTO", T::ftCurrency, 0, "Desconto").SetRequired(true);
    vencimentosCampo(ds, "ACRESCIMO", T::ftCurrency, 0, "Acréscimo").SetRequired(true);
    vencimentosCampo(ds, "FATURAR", T::ftFixedChar, 1, "FATURAR").SetVisible(false);
    vencimentosCampo(ds, "PI", T::ftString, 30, "PI");
    vencimentosCampo(ds, "EMPRESA_FATURAMENTO", T::ftString, 50, "Empresa").SetReadOnly(true);
    vencimentosCampo(ds, "COMISSIONAR_AGENCIA", T::ftFixedChar, 1, "COMISSIONAR_AGENCIA").SetVisible(false);
    vencimentosCampo(ds, "EXCLUIDO", T::ftFixedChar, 1, "Excluído").SetTag(10);
    vencimentosCampo(ds, "CONTRATO_INICIO", T::ftTimeStamp, 0, "Contrato Início").SetReadOnly(true).SetTag(15);
    vencimentosCampo(ds, "CONTRATO_FIM", T::ftTimeStamp, 0, "Contrato Fim").SetReadOnly(true).SetTag(15);
    vencimentosCampo(ds, "DOCUMENTO", T::ftString, 10, "Documento");
    vencimentosCampo(ds, "ATUALIZADO_EM", T::ftTimeStamp, 0, "Alterado em").SetVisible(false);
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.LogAtivo = true;
    // Starts a new row with the required amounts at zero, so that subtracting and adding them in
    // ValidarLancamento has defined values. EXCLUIDO starts as "0", the value
    // OcultarParcelasExcluidas keeps; without it a new row would drop out of that filter.
    // VENCIMENTO, also required, gets no default here.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("EMISSAO")).SetAsDateTime(TDateTime::today());
        d.FieldByName(QStringLiteral("EMPRESA")).SetAsString(GetParamManager().CompanyID());
        d.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency());
        d.FieldByName(QStringLiteral("VALORBRUTO")).SetAsCurrency(TCurrency());
        d.FieldByName(QStringLiteral("DESCONTO")).SetAsCurrency(TCurrency());
        d.FieldByName(QStringLiteral("ACRESCIMO")).SetAsCurrency(TCurrency());
        d.FieldByName(QStringLiteral("EXCLUIDO")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("COMISSIONAR_AGENCIA")).SetAsString(QStringLiteral("1"));
    };
    // Runs at each post of the row. An exception from the check stops the post, and the final
    // value is computed just before the row is stored.
    ds.BeforePost = [this](TDataSet &d) { ValidarLancamento(d); };
    SetDataSet(Lancamentos);
}

void TDmVencimentosContrato::ValidarLancamento(TDataSet &d)
{
    const auto campo = [&](const char *nome) -> TField & { return d.FieldByName(QString::fromLatin1(nome)); };
    // Either the client or a description is enough; blanks alone count as empty.
    if (campo("CLIENTE").AsString().trimmed().isEmpty() && campo("DESCRICAO").AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Selecione o cliente/fornecedor ou informe uma descrição!"));
    // Only the date parts are compared, so an instalment due on its issue date passes whatever the
    // times of day. A missing date skips this comparison.
    if (!campo("EMISSAO").IsNull() && !campo("VENCIMENTO").IsNull()
        && campo("EMISSAO").AsDateTime().datePart() > campo("VENCIMENTO").AsDateTime().datePart())
        throw EValidationError(QStringLiteral("Data de emissão maior que o vencimento!"));
    // A settlement date requires an account, while an open instalment may go without one.
    if (!campo("LIQUIDADO").IsNull() && campo("CONTA").AsString().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Para liquidar o lançamento é necessario selecionar uma conta."));
    // The value to pay: the face value less the discount plus the addition.
    campo("VALORFINAL").SetAsCurrency(campo("VALOR").AsCurrency() - campo("DESCONTO").AsCurrency() + campo("ACRESCIMO").AsCurrency());
}

// Marks the given instalments as excluded and records the date and user in their notes. The right
// is checked before anything is changed. Each row is posted separately, so an exception at one of
// them ends the loop with the earlier ones already posted.
void TDmVencimentosContrato::ExcluirParcelas(const QStringList &parcelas)
{
    ComercialExigirDireito(DireitoExcluirLancamentos);
    TQueryDataSet &ds = *Lancamentos;
    const QString nota = QStringLiteral("Excluído em %1 por %2.")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), GetDmUsuario().UsuarioNome());
    for (const QString &codigo : parcelas) {
        // An unknown key is skipped, and so is a row already excluded, which would otherwise
        // collect a second note. The lookup must come first, as the flag is read from the row it
        // moves to.
        if (!ds.LocateRecordByPk(codigo) || ds.FieldByName(QStringLiteral("EXCLUIDO")).AsString() == u"1")
            continue;
        ds.Edit();
        ds.FieldByName(QStringLiteral("EXCLUIDO")).SetAsString(QStringLiteral("1"));
        const QString obs = ds.FieldByName(QStringLiteral("OBSERVACOES")).AsString();
        // The new note goes on top and the existing text follows on the next line, so nothing the
        // user wrote is lost.
        ds.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(obs.isEmpty() ? nota : nota + QStringLiteral("\r\n") + obs);
        ds.Post();
    }
}

void TDmVencimentosContrato::OcultarParcelasExcluidas()
{
    // Keeps the rows whose EXCLUIDO equals "0". The rows remain in the data set and are only
    // hidden by the filter.
    Lancamentos->SetFilter(Lancamentos->FieldByName(QStringLiteral("EXCLUIDO")), fcEqual, TVariant(QStringLiteral("0")));
    Lancamentos->SetFiltered(true);
}

// Tells whether a zero amount is new and so deserves a confirmation. On a row being inserted, any
// zero counts. On an existing row the field must also have been modified: changing 100 to 0 gives
// true, while a row that already had 0 and was edited elsewhere gives false. A null value is not a
// zero.
bool TDmVencimentosContrato::CriandoOuAlterandoValorParaZero(const TField &field)
{
    TDataSet *ds = field.DataSet();
    const bool zero = !field.IsNull() && field.AsCurrency().isZero();
    if (ds->State() == TDataSetState::dsInsert)
        return zero;
    return TFieldHelper::Modificado(field) && zero;
}
