/*
 * Lets the user pick a material for one commercial break and passes the choice on to be inserted
 * there. SelecionarMaterial has to store the target first, because the filters read the break's
 * day and the time from it when the list is queried. Adicionar then checks the current row, hands
 * it to TCriadorInsercaoManual and closes with mrOk, which SelecionarMaterial turns into true.
 */
#include "AdicionarMaterialCon.h"

#include "BreakCom.h"
#include "InsercaoManual.h"
#include "MaterialData.h"

#include "core/TimeFormat.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QToolBar>

TFormAdicionarMaterialCon::TFormAdicionarMaterialCon(QWidget *owner) : TFormBaseConsultaGrid(owner)
{
    setObjectName(QStringLiteral("TFormAdicionarMaterialCon"));
    setWindowTitle(QStringLiteral("Seleção de Materiais"));
    setMinimumSize(800, 600);
    // The :: is needed because the member of the same name hides the free function here.
    Confirmar = [](const QString &t) { return ::Confirmar(t); };
    FMaterial = new TDmMaterial(this);
    SetDataSet(FMaterial->cdsTextosManual);
    ActionImprimir->setVisible(false);
    ActionAdicionar = new QAction(QStringLiteral("Adicionar"), this);
    ActionAdicionar->setObjectName(QStringLiteral("ActionAdicionar"));
    ActionCancelar = new QAction(QStringLiteral("Cancelar"), this);
    ActionCancelar->setObjectName(QStringLiteral("ActionCancelar"));
    BarraFerramentas->addAction(ActionAdicionar);
    BarraFerramentas->addAction(ActionCancelar);
    connect(ActionAdicionar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Adicionar(); }); });
    connect(ActionCancelar, &QAction::triggered, this, [this] { Fechar(mrCancel); });
}

bool TFormAdicionarMaterialCon::SelecionarMaterial(TBreakCom &bk, TInsercao *insercao, std::int64_t horario)
{
    // The break and the insertion are only borrowed, so both must outlive the modal run.
    FBreakCom = &bk;
    FInsercao = insercao;
    FHorario = horario;
    return ExecutarModal() == mrOk;
}

void TFormAdicionarMaterialCon::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    // Until SelecionarMaterial has run there is no target to filter by.
    if (!FBreakCom)
        return;
    TQueryDataSet &ds = *DataSet();
    ds.Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(FBreakCom->Data())));
    // Both ends of the window are inclusive: for a target of 10:00:00, a material that starts or
    // one that ends at exactly 10:00:00 is listed.
    const TVariant hora(TTimeFormat::FramesToDateTime(FHorario));
    ds.AddCondition(QStringLiteral("HORA_INICIO"), qcLessOrEqual, hora, false);
    ds.AddCondition(QStringLiteral("HORA_FIM"), qcMajorOrEqual, hora, false);
}

void TFormAdicionarMaterialCon::AbrirRegistro()
{
    Adicionar();
}

void TFormAdicionarMaterialCon::Adicionar()
{
    TQueryDataSet &ds = *DataSet();
    if (!FBreakCom || !ds.Active() || ds.IsEmpty())
        return;
    const bool gravado = ds.FieldByName(QStringLiteral("GRAVADO")).AsString() == QStringLiteral("1");
    const bool aoVivo = ds.FieldByName(QStringLiteral("AO_VIVO")).AsString() == QStringLiteral("1");
    // The question comes up only when neither flag is "1"; a live material passes without a
    // recording.
    if (!gravado && !aoVivo && !Confirmar(QStringLiteral("O material ainda não foi gravado.\r\nIncluir assim mesmo?")))
        return;
    // An exception here skips Fechar, so the dialog does not report a material as added.
    TCriadorInsercaoManual().AdicionarMaterialNoBreak(ds, *FBreakCom, FInsercao);
    Fechar(mrOk);
}

bool SelecionarMaterialNoDialogo(std::unique_ptr<TFormAdicionarMaterialCon> &dialogo, TBreakCom &bk,
                                 TInsercao *insercao, std::int64_t horario)
{
    if (!dialogo)
        dialogo = std::make_unique<TFormAdicionarMaterialCon>();
    return dialogo->SelecionarMaterial(bk, insercao, horario);
}
