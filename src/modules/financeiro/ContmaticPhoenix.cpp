/*
 * Turns the accounting entries of a period into fixed-width text lines. The data module opens the
 * entries of the current company and copies them into plain structures; the free functions check
 * and format those without touching a data set. An absent account or history code stays absent
 * along the way, so the check can tell it from zero. The check covers the whole list before the
 * first line is written, so an export gives all the lines or none.
 */
#include "ContmaticPhoenix.h"

#include "ExportacaoContabil.h"

#include "core/DataSetHelpers.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

namespace ContmaticPhoenix {

using namespace ExportacaoContabil;

// Tests presence, not value: a code of 0 counts as filled in and passes.
void ValidarRegistros(const std::vector<TContmaticLancamento> &lancamentos)
{
    for (const TContmaticLancamento &l : lancamentos) {
        if (!l.HistoricoPadrao)
            throw EValidationError(
                QStringLiteral("Histórico padrão da categoria do lançamento nº %1 não preenchido").arg(l.Lancamento));
        if (!l.Debito)
            throw EValidationError(QStringLiteral("Débito do lançamento nº %1 não preenchido.").arg(l.Lancamento));
        if (!l.Credito)
            throw EValidationError(QStringLiteral("Crédito do lançamento nº %1 não preenchido.").arg(l.Lancamento));
    }
}

// Fields are joined by position, with no separator, so their order and widths are the format. For
// an amount of zero or more the widths are 7 + 5 + 7 + 7 + 17 + 5 + 200 + 84 = 332, which is
// TamanhoLinha; a change to one width must keep that sum.
QString Linha(const TContmaticLancamento &l)
{
    // The amount to the nearest cent as 14 integer digits, a point and two decimals; the sign
    // goes ahead of the zeros.
    const std::int64_t centavos = l.Valor.roundedToCents().raw() / (TCurrency::Scale / 100);
    // Units and cents are cut from the absolute value, since both the quotient and the remainder
    // of a negative number would carry a sign. For 1234.50 there are 123450 cents, giving 1234 and
    // 50, written as 00000000001234.50.
    const std::int64_t absoluto = centavos < 0 ? -centavos : centavos;
    const QString valor = QString(centavos < 0 ? QStringLiteral("-") : QString()) + Numero(absoluto / 100, 14)
                          + QLatin1Char('.') + Numero(absoluto % 100, 2);
    QString linha;
    linha.reserve(TamanhoLinha);
    linha += Numero(l.Lancamento, 7);
    linha += Data(l.Data, QStringLiteral("dd/MM"));
    // The zeros stand in for absent codes only when Linha is called directly; through Gerar the
    // validation has already refused such entries.
    linha += Numero(l.Debito.value_or(0), 7);
    linha += Numero(l.Credito.value_or(0), 7);
    linha += valor;
    linha += Numero(l.HistoricoPadrao.value_or(0), 5);
    linha += Texto(l.Complemento, 200);
    // Two blank fields of 42.
    linha += QString(84, QLatin1Char(' '));
    return linha;
}

QStringList Gerar(const std::vector<TContmaticLancamento> &lancamentos)
{
    ValidarRegistros(lancamentos);
    QStringList linhas;
    linhas.reserve(qsizetype(lancamentos.size()));
    for (const TContmaticLancamento &l : lancamentos)
        linhas << Linha(l);
    return linhas;
}

QString NomeArquivo(const std::optional<QDate> &data)
{
    // An invalid date is treated like no date, so the name never carries a meaningless year.
    if (!data || !data->isValid())
        return QStringLiteral("Apelido_Lctos.txt");
    return QStringLiteral("Apelido_%1_Lctos.txt").arg(data->year(), 4, 10, QLatin1Char('0'));
}

} // namespace ContmaticPhoenix

namespace {

// Every column is read-only because the entries are only consulted and exported here. The label is
// read as UTF-8 for its accents, and the returned reference lets the caller chain further
// settings.
TField &cpCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    f.SetDisplayLabel(QString::fromUtf8(rotulo)).SetReadOnly(true);
    return f;
}

// AsInteger alone would lose the difference between null and 0, on which ValidarRegistros depends.
std::optional<int> cpInteiro(const TField &f)
{
    return f.IsNull() ? std::nullopt : std::optional<int>(int(f.AsInteger()));
}

} // namespace

TDmContmaticPhoenix::TDmContmaticPhoenix(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmContmaticPhoenix"));
    cds = &AddDataSet(QStringLiteral("cds"), Provider);
    TQueryDataSet &ds = *cds;
    cpCampo(ds, "EMPRESA", TFieldType::ftFixedChar, 38, "Empresa").SetVisible(false);
    cpCampo(ds, "CODIGO", TFieldType::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    cpCampo(ds, "LANCAMENTO", TFieldType::ftInteger, 0, "Número Lançamento");
    cpCampo(ds, "DATA", TFieldType::ftTimeStamp, 0, "Data").SetTag(15);
    cpCampo(ds, "DEBITO", TFieldType::ftInteger, 0, "Débito");
    cpCampo(ds, "CREDITO", TFieldType::ftInteger, 0, "Crédito");
    cpCampo(ds, "VALOR", TFieldType::ftCurrency, 0, "Valor");
    cpCampo(ds, "CATEGORIA_DESCRICAO", TFieldType::ftString, 30, "Categoria");
    cpCampo(ds, "CATEGORIA_HISTORICO_PADRAO", TFieldType::ftInteger, 0, "Histórico Padrão");
    cpCampo(ds, "COMPLEMENTO", TFieldType::ftString, 103, "Complemento");
    cpCampo(ds, "CONTA_DESCRICAO", TFieldType::ftString, 30, "Conta");
    cpCampo(ds, "CONTA_CONTABIL_CONTA", TFieldType::ftInteger, 0, "Conta Contábil");
    ds.SetPKField(QStringLiteral("CODIGO"));
    SetDataSet(cds);
}

void TDmContmaticPhoenix::Abrir(const QDate &DataInicio, const QDate &DataFim)
{
    // Comes before the data set is touched, so a period refused here leaves the previous search
    // open.
    ExportacaoContabil::ValidarMesmoAno(DataInicio, DataFim);
    TQueryDataSet &ds = *cds;
    ds.DisableControls();
    try {
        ds.Close();
        // Conditions stay on the data set between searches; without this the new period would be
        // added to the old one.
        ds.ClearConditions();
        ds.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
        ds.AddCondition(QStringLiteral("DATA"), qcBetween,
                        {TVariant(TDateTime::fromDate(DataInicio)), TVariant(TDateTime::fromDate(DataFim))}, false);
        ds.Open();
    } catch (...) {
        // The controls must be enabled on the failing path too, or the grid would stay frozen
        // after a failed search.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

std::vector<TContmaticLancamento> TDmContmaticPhoenix::Registros() const
{
    std::vector<TContmaticLancamento> r;
    TQueryDataSet &ds = *cds;
    // A closed data set gives an empty list, which passes the validation and exports no lines,
    // without an error.
    if (!ds.Active())
        return r;
    r.reserve(size_t(ds.RecordCount()));
    // The references are taken once, outside the loop; each one reads the record ForEach is on at
    // the time.
    const TField &lanc = ds.FieldByName(QStringLiteral("LANCAMENTO"));
    const TField &data = ds.FieldByName(QStringLiteral("DATA"));
    const TField &debito = ds.FieldByName(QStringLiteral("DEBITO"));
    const TField &credito = ds.FieldByName(QStringLiteral("CREDITO"));
    const TField &valor = ds.FieldByName(QStringLiteral("VALOR"));
    const TField &historico = ds.FieldByName(QStringLiteral("CATEGORIA_HISTORICO_PADRAO"));
    const TField &complemento = ds.FieldByName(QStringLiteral("COMPLEMENTO"));
    TDataSetHelper::ForEach(ds, [&] {
        // Values are matched to TContmaticLancamento by position. Debit and credit have the same
        // type, so swapping them would still compile and exchange the accounts in the file.
        r.push_back({int(lanc.AsInteger()), data.AsDateTime().date(), cpInteiro(debito), cpInteiro(credito),
                     valor.AsCurrency(), cpInteiro(historico), complemento.AsString()});
    });
    return r;
}

void TDmContmaticPhoenix::ValidarRegistros()
{
    // The namespace is needed: inside the class the plain name finds this method, not the free
    // function.
    ContmaticPhoenix::ValidarRegistros(Registros());
}

void TDmContmaticPhoenix::Exportar(QStringList &Arquivo)
{
    // Cleared first so that a validation error leaves the caller with an empty list, not with the
    // lines of an earlier export.
    Arquivo.clear();
    Arquivo = ContmaticPhoenix::Gerar(Registros());
}

// Any record would give the same year, because Abrir keeps the period inside one; the focused one
// is simply at hand.
QString TDmContmaticPhoenix::NomeArquivo() const
{
    TQueryDataSet &ds = *cds;
    if (!ds.Active() || ds.IsEmpty())
        return ContmaticPhoenix::NomeArquivo(std::nullopt);
    return ContmaticPhoenix::NomeArquivo(ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date());
}
