/*
 * Declares the vignette settings and builds the two dialogs that work with them and with the
 * vignette list. The settings dialog loads its controls from the parameter manager each time it is
 * shown and writes them back only after the check in Confirmar has passed. The picker shows the
 * rows of a shared TDmVinheta through a model and, on OK, moves that module's cursor to the chosen
 * row to read its code. The setting names are repeated in the declarations, the loading and the
 * saving, and must stay the same in all three.
 */
#include "VinhetaTelas.h"

#include "VinhetaData.h"

#include "core/CoreSettings.h"
#include "core/ParamManager.h"
#include "core/SettingDeclaration.h"
#include "data/DataSetModel.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Falls back to the given default while the parameter doesn't exist. FormShow passes the same
// defaults as DeclaracoesVinhetas declares, so a change to one belongs in the other too.
QVariant vinhetaParametro(const char *nome, const QVariant &padrao)
{
    TParamManager &m = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return m.HasParam(n) ? m.GetParamValue(n) : padrao;
}

} // namespace

// The list is built at the first call and kept until the program ends, so the returned reference
// stays valid for callers that hold it.
const QList<TSettingDeclaration> &DeclaracoesVinhetas()
{
    static const QList<TSettingDeclaration> d = [] {
        const auto c = [](const char *nome, const QVariant &padrao) {
            return TSettingDeclaration{QString::fromLatin1(nome), padrao, TSettingStorage::Remote,
                                       TSettingScope::Company, false};
        };
        return QList<TSettingDeclaration>{c("INS_VIN_ABRE", true),      c("INS_VIN_INTRA", true),
                                          c("INS_VIN_FECHA", true),     c("INTERVALO_VIN", 3),
                                          c("IGNORAR_VIN_TEMPO", true), c("InserirVinhetaBreakVazio", true)};
    }();
    return d;
}

TFormVinhetaConfig::TFormVinhetaConfig(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormVinhetaConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    auto *grupo = new QGroupBox(QStringLiteral("Tipo de Posicionamento"), TabDetalhes);
    auto *g = new QVBoxLayout(grupo);
    cbAbre = new QCheckBox(QStringLiteral("Inserir vinhetas &Abre Break"), grupo);
    cbIntra = new QCheckBox(QStringLiteral("Inserir vinheta &Intra-break a cada"), grupo);
    EditIntervalo = new QSpinBox(grupo);
    EditIntervalo->setObjectName(QStringLiteral("EditIntervalo"));
    // Zero is allowed here because the interval doesn't matter while the intra-break box is off.
    // Confirmar refuses it when the box is on.
    EditIntervalo->setRange(0, 999);
    auto *intra = new QHBoxLayout;
    intra->addWidget(cbIntra);
    intra->addWidget(EditIntervalo);
    intra->addWidget(new QLabel(QStringLiteral("Inserções"), grupo));
    intra->addStretch();
    cbFecha = new QCheckBox(QStringLiteral("Inserir vinheta &Fecha Break"), grupo);
    g->addWidget(cbAbre);
    g->addLayout(intra);
    g->addWidget(cbFecha);
    cbTempo =
        new QCheckBox(QStringLiteral("Inserir vinhetas mesmo que o &tempo do break não seja suficiente"), TabDetalhes);
    cbInserirVinhetaBreakVazio = new QCheckBox(QStringLiteral("Inserir vinhetas em breaks vazios"), TabDetalhes);
    LayoutDetalhes->addRow(grupo);
    LayoutDetalhes->addRow(cbTempo);
    LayoutDetalhes->addRow(cbInserirVinhetaBreakVazio);
}

// Builds a fresh dialog for each call, without an owner. The writing happens in Confirmar, so the
// result only tells the caller whether OK closed the dialog.
bool TFormVinhetaConfig::Executar()
{
    TFormVinhetaConfig dialogo(nullptr);
    if (dialogo.exec() != mrOk)
        return false;
    return true;
}

// Loads the controls at each showing and not in the constructor, so an instance shown again drops
// edits that were cancelled and picks up the stored values.
void TFormVinhetaConfig::FormShow()
{
    TFormBaseDialog::FormShow();
    cbAbre->setChecked(vinhetaParametro("INS_VIN_ABRE", true).toBool());
    cbIntra->setChecked(vinhetaParametro("INS_VIN_INTRA", true).toBool());
    cbFecha->setChecked(vinhetaParametro("INS_VIN_FECHA", true).toBool());
    cbTempo->setChecked(vinhetaParametro("IGNORAR_VIN_TEMPO", true).toBool());
    cbInserirVinhetaBreakVazio->setChecked(vinhetaParametro("InserirVinhetaBreakVazio", true).toBool());
    EditIntervalo->setValue(vinhetaParametro("INTERVALO_VIN", 3).toInt());
}

void TFormVinhetaConfig::Confirmar()
{
    TFormBaseDialog::Confirmar();
    // The throw comes before Salvar, so a refused interval leaves all the settings as they were.
    // With the box off, an interval of 0 passes and is stored.
    if (cbIntra->isChecked() && EditIntervalo->value() < 1)
        throw EValidationError(TextoIntervalo, EditIntervalo);
    Salvar();
}

// Writes every setting whether or not it changed, and the interval even when the intra-break box
// is off.
void TFormVinhetaConfig::Salvar()
{
    TParamManager &m = GetParamManager();
    m.SetParamValue(QStringLiteral("INS_VIN_ABRE"), cbAbre->isChecked());
    m.SetParamValue(QStringLiteral("INS_VIN_INTRA"), cbIntra->isChecked());
    m.SetParamValue(QStringLiteral("INS_VIN_FECHA"), cbFecha->isChecked());
    m.SetParamValue(QStringLiteral("IGNORAR_VIN_TEMPO"), cbTempo->isChecked());
    m.SetParamValue(QStringLiteral("InserirVinhetaBreakVazio"), cbInserirVinhetaBreakVazio->isChecked());
    m.SetParamValue(QStringLiteral("INTERVALO_VIN"), EditIntervalo->value());
}

// Keeps only a reference to the module, and the model and its two columns point into that module's
// dataset, so the module must outlive this dialog.
TFormVinhetaSelecionar::TFormVinhetaSelecionar(TDmVinheta &vinhetas, QWidget *owner)
    : TFormBaseDialog(owner), m_vinhetas(vinhetas)
{
    setObjectName(QStringLiteral("TFormVinhetaSelecionar"));
    setWindowTitle(QStringLiteral("Selecione a vinheta"));
    Grid = new QTableView(TabDetalhes);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    TQueryDataSet &ds = *vinhetas.cdsVinhetas;
    m_model = new TDataSetModel(&ds, this);
    m_model->setFields({&ds.FieldByName(QStringLiteral("DESCRICAO")), &ds.FieldByName(QStringLiteral("TEMPO"))});
    Grid->setModel(m_model);
    Grid->horizontalHeader()->setStretchLastSection(true);
    LayoutDetalhes->addRow(Grid);
    // A double click on a row takes the same path as the OK button.
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { ActionOKExecute(); });
}

void TFormVinhetaSelecionar::FormShow()
{
    TFormBaseDialog::FormShow();
    const TQueryDataSet &ds = *m_vinhetas.cdsVinhetas;
    // With no rows there is nothing to pick, so OK is disabled. Otherwise the first row is
    // selected at once, and OK without a click returns that one.
    ButtonOK->setEnabled(ds.Active() && !ds.IsEmpty());
    if (ButtonOK->isEnabled())
        Grid->selectRow(0);
}

// When the result is false, `codigo` is left untouched. When it is true, the shared dataset stays
// on the chosen row.
bool TFormVinhetaSelecionar::Executar(QString &codigo)
{
    if (exec() != mrOk)
        return false;
    TQueryDataSet &ds = *m_vinhetas.cdsVinhetas;
    // Read from the grid and not from the dataset, as selecting a row here doesn't by itself show
    // where the dataset's cursor is. Without a current cell the first row is taken.
    const int linha = Grid->currentIndex().isValid() ? Grid->currentIndex().row() : 0;
    if (!ds.Active() || ds.IsEmpty())
        return false;
    // Grid rows count from 0 and record numbers from 1, so grid row 4 is record 5. This holds
    // because the model shows the dataset's records in their own order.
    ds.SetRecNo(linha + 1);
    codigo = ds.FieldByName(QStringLiteral("CODIGO")).AsString();
    return true;
}
