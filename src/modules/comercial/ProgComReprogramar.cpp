/*
 * Reloads a list of titles with their programming for one day and runs a placer for each in a
 * modal window. Reprogramar drives it: CarregarTitulosEmBreakExcluido fills two datasets of the
 * contract module, PrepararTitulos turns each loaded title into a placer, and the window takes
 * them over. The load must come first, since the preparation walks cdsTitulos as it was left open.
 * One config serves all the placers and stays in its update state until the window closes.
 */
#include "ProgComReprogramar.h"

#include "ContratoData.h"
#include "ProgTitulo.h"
#include "ProgTituloConfig.h"
#include "ProgTituloForms.h"

#include "core/DataSetHelpers.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"

#include "base/DateTime.h"

#include <memory>
#include <utility>
#include <vector>

namespace ProgComReprogramar {

namespace {

void registrarNoLog(const QString &rotulo, TQueryDataSet &ds)
{
    // Checked before the walk, so the dataset is not read through for nothing when logging is off.
    if (!TLog::Instance().Enabled())
        return;
    TDataSetHelper::ForEach(ds, [&] {
        std::vector<std::pair<QString, QVariant>> campos;
        for (int i = 0; i < ds.FieldCount(); ++i)
            campos.emplace_back(ds.Fields(i).FieldName(), ds.Fields(i).AsString());
        TLog::Instance().LogFields(rotulo, campos);
    });
}

} // namespace

void CarregarTitulosEmBreakExcluido(TContratoDM &contrato, const QStringList &titulos, const QDate &dia)
{
    TQueryDataSet &t = *contrato.cdsTitulos;
    t.Close();
    t.ClearConditions();
    t.Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    t.AddCondition(t.FieldByName(QStringLiteral("CODIGO")), titulos, false);
    t.Open();
    TQueryDataSet &p = *contrato.cdsTituloProgramacao;
    p.Close();
    p.ClearConditions();
    p.AddCondition(QStringLiteral("DATA"), qcEqual, TVariant(TDateTime::fromDate(dia)), false);
    // Filters by the codes in the rows of `t`, which is why the titles are opened first.
    p.AddCondition(p.FieldByName(QStringLiteral("TITULO_ID")), t, t.FieldByName(QStringLiteral("CODIGO")), false);
    p.Open();
    registrarNoLog(QStringLiteral("CarregarTitulosEmBreakExcluido.cdsTitulos"), t);
    registrarNoLog(QStringLiteral("CarregarTitulosEmBreakExcluido.cdsTituloProgramacao"), p);
}

std::vector<std::unique_ptr<TProgTitulo>> PrepararTitulos(TContratoDM &contrato, TProgTituloConfig &config,
                                                          const QDate &dia, const TProgTituloAmbiente &ambiente)
{
    TQueryDataSet &t = *contrato.cdsTitulos;
    // The codes first: feeding a placer moves the titles' cursor.
    QStringList codigos;
    TDataSetHelper::ForEach(t, [&] { codigos << t.FieldByName(QStringLiteral("CODIGO")).AsString(); });
    std::vector<std::unique_ptr<TProgTitulo>> progs;
    for (const QString &codigo : std::as_const(codigos)) {
        auto prog = std::make_unique<TProgTitulo>(ambiente);
        // The shared config is set afresh for each title before Executar feeds the placer; equal
        // start and end dates limit it to one day.
        config.DataInicio = dia;
        config.DataFim = dia;
        config.TituloID = codigo;
        config.ProgramarPeriodo = true;
        config.PermitirExcluir = false;
        config.Executar(*prog);
        progs.push_back(std::move(prog));
    }
    return progs;
}

std::function<void(TFormProgramarInsercoes &)> &MostrarJanela()
{
    // Returned by reference, so an assigned replacement stays in force for later calls too.
    static std::function<void(TFormProgramarInsercoes &)> mostrar = [](TFormProgramarInsercoes &janela) {
        janela.exec();
    };
    return mostrar;
}

void Reprogramar(const QStringList &titulos, const QDate &dia, QWidget *owner)
{
    if (titulos.isEmpty())
        return;
    TContratoDM contrato;
    TProgTituloConfig config(contrato, TProgTituloConfigAmbiente::DoPrograma());
    // Declared last and so destroyed first: the window and the placers it took go before the
    // config and the contract module.
    TFormProgramarInsercoes janela(owner);
    config.BeginUpdate();
    try {
        // A title that lost several insertions is listed once per insertion.
        QStringList codigos = titulos;
        codigos.removeDuplicates();
        CarregarTitulosEmBreakExcluido(contrato, codigos, dia);
        auto progs = PrepararTitulos(contrato, config, dia, TProgTituloAmbiente::DoPrograma());
        const bool algum = !progs.empty();
        for (auto &prog : progs)
            janela.AdicionarProg(std::move(prog));
        if (algum)
            MostrarJanela()(janela);
    } catch (...) {
        // Pairs with BeginUpdate on the failing path; the exception then goes on to the caller.
        config.EndUpdate();
        throw;
    }
    config.EndUpdate();
}

} // namespace ProgComReprogramar
