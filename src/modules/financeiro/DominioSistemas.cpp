/*
 * Turns the financial entries of a period into the fixed-width lines of an accounting import file.
 * Abrir fills cds with the current company's rows; Registros copies them into plain structs, and
 * Configuracao gathers the stored codes, the CNPJ and the user's name. The namespace functions
 * work on those values alone and touch no dataset. Gerar validates everything before it builds a
 * line, so an error leaves no partial output. Until RegistrarParametrosDominio has run, both codes
 * read as 0, which the validation refuses.
 */
#include "DominioSistemas.h"

#include "ExportacaoContabil.h"

#include "core/DataSetHelpers.h"
#include "core/DmUsuario.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

namespace DominioSistemas {

using namespace ExportacaoContabil;

// Throws at the first problem found, so the message names one entry only. The tests ask whether
// the optional holds a value: an account stored as 0 passes, a null one does not.
void ValidarRegistros(const TDominioConfig &config, const std::vector<TDominioLancamento> &lancamentos)
{
    if (config.Empresa == 0)
        throw EValidationError(QStringLiteral("Informe o código da empresa nas configurações."));
    if (config.FilialMatriz == 0)
        throw EValidationError(QStringLiteral("Informe o código da matriz ou filial nas configurações."));
    for (const TDominioLancamento &l : lancamentos) {
        if (!l.HistoricoPadrao)
            throw EValidationError(
                QStringLiteral("Histórico padrão da categoria do lançamento nº %1 não preenchido.").arg(l.Lancamento));
        if (!l.Debito)
            throw EValidationError(QStringLiteral("Débito do lançamento nº %1 não preenchido.").arg(l.Lancamento));
        if (!l.Credito)
            throw EValidationError(QStringLiteral("Crédito do lançamento nº %1 não preenchido.").arg(l.Lancamento));
    }
}

QString Historico(const TDominioLancamento &l)
{
    // Missing parts leave their joining spaces behind: category "Aluguel", complement "Maio", no
    // invoice and cheque 12 give "Aluguel Maio  (Cheque 12)", with two spaces in the middle.
    const QString nf = l.NotaFiscal ? QStringLiteral("(NF %1)").arg(*l.NotaFiscal) : QString();
    const QString cheque = l.Cheque.isEmpty() ? QString() : QStringLiteral("(Cheque %1)").arg(l.Cheque);
    return l.CategoriaDescricao + QLatin1Char(' ') + l.Complemento + QLatin1Char(' ') + nf + QLatin1Char(' ') + cheque;
}

QStringList Gerar(const TDominioConfig &config, const std::vector<TDominioLancamento> &lancamentos)
{
    ValidarRegistros(config, lancamentos);
    if (lancamentos.empty())
        throw EValidationError(QStringLiteral("Não há lançamentos para exportar."));
    // The list may come in any order, so the period is searched for rather than read from its
    // ends. The iterators can be dereferenced below because an empty list was refused above.
    const auto [menor, maior] =
        std::minmax_element(lancamentos.begin(), lancamentos.end(),
                            [](const TDominioLancamento &a, const TDominioLancamento &b) { return a.Data < b.Data; });
    const QString formato = QStringLiteral("dd/MM/yyyy");
    QString cnpj = config.CNPJ;
    // An 18-character CNPJ with its punctuation shrinks to the 14 digits the header field holds.
    cnpj.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QStringList linhas;
    linhas.reserve(qsizetype(lancamentos.size() * 2 + 2));
    // The widths add up to 2 + 7 + 14 + 10 + 10 + 1 + 2 + 5 + 1 + 2 = 54. Numero never cuts, so a
    // company code above 7 digits would push every later field to the right.
    linhas << QStringLiteral("01") + Numero(config.Empresa, 7) + Texto(cnpj, 14) + Data(menor->Data, formato)
                  + Data(maior->Data, formato) + QStringLiteral("N") + QStringLiteral("05") + QStringLiteral("00000")
                  + QStringLiteral("0") + QStringLiteral("17");
    int sequencial = 0;
    const QString brancos(100, QLatin1Char(' '));
    for (const TDominioLancamento &l : lancamentos) {
        // Each entry takes two numbers from the one counter: the first entry gets 1 and 2, the
        // second 3 and 4.
        linhas << QStringLiteral("02") + Numero(++sequencial, 7) + QStringLiteral("X") + Data(l.Data, formato)
                      + Texto(config.Usuario, 30) + brancos;
        // The validation has already ruled out empty accounts and history codes, so value_or(0)
        // never falls back here. The amount goes out as whole cents: 1234.56 becomes
        // 000000000123456.
        linhas << QStringLiteral("03") + Numero(++sequencial, 7) + Numero(l.Debito.value_or(0), 7)
                      + Numero(l.Credito.value_or(0), 7) + Numero(CentavosTruncados(l.Valor), 15)
                      + Numero(l.HistoricoPadrao.value_or(0), 7) + Texto(Historico(l), 512)
                      + Numero(config.FilialMatriz, 7) + brancos;
    }
    linhas << QStringLiteral("99") + QString(98, QLatin1Char('9'));
    return linhas;
}

QString NomeArquivo(const std::vector<TDominioLancamento> &lancamentos)
{
    if (lancamentos.empty())
        return QStringLiteral("Orbenta.txt");
    const auto menor =
        std::min_element(lancamentos.begin(), lancamentos.end(),
                         [](const TDominioLancamento &a, const TDominioLancamento &b) { return a.Data < b.Data; });
    return QStringLiteral("Orbenta - ") + menor->Data.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt");
}

} // namespace DominioSistemas

namespace {

// Hands back the new field so that the caller can chain further settings.
TField &dsCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo)
{
    TField &f = ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    f.SetDisplayLabel(QString::fromUtf8(rotulo)).SetReadOnly(true);
    return f;
}

// Keeps a null apart from 0, which is what lets the validation notice a missing account.
std::optional<int> dsInteiro(const TField &f)
{
    return f.IsNull() ? std::nullopt : std::optional<int>(int(f.AsInteger()));
}

int dsParametro(const char *nome)
{
    TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n).toInt() : 0;
}

} // namespace

TDmDominioSistemas::TDmDominioSistemas(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmDominioSistemas"));
    cds = &AddDataSet(QStringLiteral("cds"), Provider);
    TQueryDataSet &ds = *cds;
    dsCampo(ds, "EMPRESA", TFieldType::ftFixedChar, 38, "Empresa").SetVisible(false);
    dsCampo(ds, "CODIGO", TFieldType::ftFixedChar, 38, "Código").SetVisible(false).SetInKey(true);
    dsCampo(ds, "MOVIMENTO", TFieldType::ftFixedChar, 1, "Movimento").SetVisible(false);
    dsCampo(ds, "LANCAMENTO", TFieldType::ftInteger, 0, "Lançamento");
    dsCampo(ds, "DATA", TFieldType::ftTimeStamp, 0, "Data").SetTag(15);
    dsCampo(ds, "DEBITO", TFieldType::ftInteger, 0, "Débito");
    dsCampo(ds, "CREDITO", TFieldType::ftInteger, 0, "Crédito");
    dsCampo(ds, "VALOR", TFieldType::ftCurrency, 0, "Valor");
    dsCampo(ds, "CATEGORIA_DESCRICAO", TFieldType::ftString, 30, "Categoria");
    dsCampo(ds, "CATEGORIA_HISTORICO_PADRAO", TFieldType::ftInteger, 0, "Histórico Padrão");
    dsCampo(ds, "COMPLEMENTO", TFieldType::ftString, 153, "Complemento");
    dsCampo(ds, "CONTA_DESCRICAO", TFieldType::ftString, 30, "Conta");
    dsCampo(ds, "CONTA_CONTABIL_CONTA", TFieldType::ftInteger, 0, "Conta Contábil");
    dsCampo(ds, "CHEQUE", TFieldType::ftString, 10, "Cheque");
    dsCampo(ds, "NOTA_FISCAL", TFieldType::ftInteger, 0, "Nota Fiscal");
    dsCampo(ds, "EMPRESA_CNPJ", TFieldType::ftString, 18, "CNPJ da Empresa").SetVisible(false);
    ds.SetPKField(QStringLiteral("CODIGO"));
    ds.SetIndexFieldNames(QStringLiteral("DATA"));
    SetDataSet(cds);
}

void TDmDominioSistemas::Abrir(const QDate &DataInicio, const QDate &DataFim)
{
    // Checked before the dataset is touched, so a refused period leaves the previous search open.
    ExportacaoContabil::ValidarMesmoAno(DataInicio, DataFim);
    TQueryDataSet &ds = *cds;
    ds.DisableControls();
    try {
        ds.Close();
        // Conditions of an earlier search would otherwise add to the new ones.
        ds.ClearConditions();
        ds.AddCondition(QStringLiteral("EMPRESA"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
        ds.AddCondition(QStringLiteral("DATA"), qcBetween,
                        {TVariant(TDateTime::fromDate(DataInicio)), TVariant(TDateTime::fromDate(DataFim))}, false);
        ds.Open();
    } catch (...) {
        // Every DisableControls needs its EnableControls, also when Open fails; the error then
        // goes on to the caller.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

std::vector<TDominioLancamento> TDmDominioSistemas::Registros() const
{
    std::vector<TDominioLancamento> r;
    TQueryDataSet &ds = *cds;
    if (!ds.Active())
        return r;
    r.reserve(size_t(ds.RecordCount()));
    const auto f = [&ds](const char *nome) -> const TField & { return ds.FieldByName(QString::fromLatin1(nome)); };
    const TField &lanc = f("LANCAMENTO"), &data = f("DATA"), &debito = f("DEBITO"), &credito = f("CREDITO"),
                 &valor = f("VALOR"), &categoria = f("CATEGORIA_DESCRICAO"),
                 &historico = f("CATEGORIA_HISTORICO_PADRAO"), &complemento = f("COMPLEMENTO"), &cheque = f("CHEQUE"),
                 &nf = f("NOTA_FISCAL");
    // The references above are looked up once and give the values of the row ForEach stands on.
    // The braces fill TDominioLancamento by position, so their order must follow its members.
    // Trimming the cheque makes a blank one count as absent in Historico.
    TDataSetHelper::ForEach(ds, [&] {
        r.push_back({int(lanc.AsInteger()), data.AsDateTime().date(), dsInteiro(debito), dsInteiro(credito),
                     valor.AsCurrency(), categoria.AsString(), dsInteiro(historico), complemento.AsString(),
                     cheque.AsString().trimmed(), dsInteiro(nf)});
    });
    return r;
}

TDominioConfig TDmDominioSistemas::Configuracao() const
{
    TDominioConfig c;
    c.Empresa = dsParametro("DominioEmpresa");
    c.FilialMatriz = dsParametro("DominioFilialMatriz");
    // The company's CNPJ travels on every row (the company's person record, read on the server).
    TQueryDataSet &ds = *cds;
    // With no rows the CNPJ stays empty; Gerar refuses an empty list anyway, so no header is
    // written with it.
    if (ds.Active() && !ds.IsEmpty())
        c.CNPJ = ds.ValueAt(0, ds.FieldByName(QStringLiteral("EMPRESA_CNPJ"))).toString();
    c.Usuario = GetDmUsuario().UsuarioNome();
    return c;
}

void TDmDominioSistemas::ValidarRegistros()
{
    DominioSistemas::ValidarRegistros(Configuracao(), Registros());
}

void TDmDominioSistemas::Exportar(QStringList &Arquivo)
{
    // Emptied first, so a throw from Gerar leaves no lines of an earlier export in the caller's
    // list.
    Arquivo.clear();
    Arquivo = DominioSistemas::Gerar(Configuracao(), Registros());
}

QString TDmDominioSistemas::NomeArquivo() const
{
    return DominioSistemas::NomeArquivo(Registros());
}

void RegistrarParametrosDominio()
{
    TParamManager &m = GetParamManager();
    for (const char *nome : {"DominioEmpresa", "DominioFilialMatriz"}) {
        const QString n = QString::fromLatin1(nome);
        if (!m.HasParam(n))
            m.RegisterParam(n, 0, ssCompany, psRemote, peEncryptionOff);
    }
}
