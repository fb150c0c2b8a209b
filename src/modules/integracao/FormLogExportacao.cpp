/*
 * Shows the export logs of one day as a scrollable column of cards instead of grid rows. The class
 * fills in the hooks of the base consult: the date is checked, the data module opens the day's
 * rows, and the cards are rebuilt from them once the data set is open. The data set is shared
 * between the hidden grid and the cards. No list of cards is kept: they are found as the direct
 * group box children of m_cartoes, so no other group box may be put straight under that widget.
 */
#include "FormLogExportacao.h"

#include "comercial/LogExportacaoData.h"

#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/BaseMain.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

TFormLogExportacao::TFormLogExportacao(QWidget *owner) : TFormBaseConsultaGrid(owner)
{
    setObjectName(QStringLiteral("FormLogExportacao"));
    setWindowTitle(QStringLiteral("Log Exportação"));
    Dm = new TDmLogExportacao(this);
    // Gives the base the same data set the cards are built from, so both present the same rows.
    SetDataSet(Dm->cds);
    auto *filtro = new QWidget(LayoutControlFiltros);
    auto *lf = new QHBoxLayout(filtro);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Data da Programação:"), filtro));
    EditData = new TEditData(filtro);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->SetData(QDate::currentDate());
    EditData->setMinimumWidth(120);
    lf->addWidget(EditData);
    lf->addStretch();
    LayoutFiltros->addWidget(filtro, 1);
    // The cards stand in the grid's place; the grid stays behind them for the printout and the
    // exports.
    Grid->hide();
    BarraDireita->hide();
    Area = new QScrollArea(LayoutControlConteudo);
    Area->setObjectName(QStringLiteral("Area"));
    Area->setWidgetResizable(true);
    m_cartoes = new QWidget(Area);
    m_layoutCartoes = new QVBoxLayout(m_cartoes);
    // The stretch stays last and pushes the cards to the top; montarCartoes inserts before it.
    m_layoutCartoes->addStretch();
    Area->setWidget(m_cartoes);
    LayoutConteudo->addWidget(Area, 1);
}

void TFormLogExportacao::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    if (!EditData->Data().isValid())
        throw EValidationError(QStringLiteral("Data inválida."), EditData);
}

void TFormLogExportacao::AbrirDataSet()
{
    Dm->Abrir(EditData->Data());
}

void TFormLogExportacao::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    // Comes after the base step and needs the data set open, since it walks the rows.
    montarCartoes();
}

void TFormLogExportacao::LimparFiltros()
{
    TFormBaseConsultaGrid::LimparFiltros();
    // EditData is null until the constructor creates it; a call before that runs only the base
    // part.
    if (EditData)
        EditData->SetData(QDate::currentDate());
}

QString TFormLogExportacao::GetTituloRelatorio()
{
    return windowTitle() + QStringLiteral(" - ") + EditData->Data().toString(QStringLiteral("dd/MM/yyyy"));
}

int TFormLogExportacao::CartaoCount() const
{
    // Counts the widgets themselves, so no counter has to be kept in step; the search does not
    // descend into the cards.
    return m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly).size();
}

void TFormLogExportacao::montarCartoes()
{
    // The old cards go in one pass, with the updates held until the new ones are in.
    m_cartoes->setUpdatesEnabled(false);
    // Deletes at once rather than later, so CartaoCount never includes old cards after a rebuild.
    // A deleted widget also leaves its layout, so only the stretch remains and index 0 is again
    // the top.
    qDeleteAll(m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly));
    TQueryDataSet &ds = *Dm->cds;
    int indice = 0;
    // The walk moves the data set's own cursor and ends past the last row. With no rows the loop
    // makes no card and the area stays empty.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto *cartao = new QGroupBox(m_cartoes);
        auto *form = new QFormLayout(cartao);
        const TField &quando = ds.FieldByName(QStringLiteral("DATA_HORA"));
        // A null time gives an empty label, which keeps the row in the card.
        form->addRow(QStringLiteral("Exportada em"),
                     new QLabel(quando.IsNull()
                                    ? QString()
                                    : quando.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                cartao));
        form->addRow(QStringLiteral("Exportada por"),
                     new QLabel(ds.FieldByName(QStringLiteral("NOMECOMPLETO")).AsString(), cartao));
        auto *memo = new QPlainTextEdit(ds.FieldByName(QStringLiteral("LOG")).AsString(), cartao);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setMinimumHeight(160);
        form->addRow(QStringLiteral("Log"), memo);
        // Leaves 32 pixels of the form's width free but never goes below 200: a width of 640 gives
        // 608, one of 210 gives 200. resizeEvent repeats this formula, so change both together.
        cartao->setFixedWidth(qMax(200, width() - 32));
        // Counting up from 0 keeps the row order and places each card ahead of the stretch.
        m_layoutCartoes->insertWidget(indice++, cartao);
    }
    m_cartoes->setUpdatesEnabled(true);
}

void TFormLogExportacao::resizeEvent(QResizeEvent *event)
{
    TFormBaseConsultaGrid::resizeEvent(event);
    // The cards follow the window's width.
    for (QGroupBox *c : m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        c->setFixedWidth(qMax(200, event->size().width() - 32));
}

void RegistrarTelaLogExportacao()
{
    // Only a maker is registered here; the form is built when the lambda runs, a new one each time
    // and without an owner, and is handed to AdicionarForm.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormLogExportacao"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormLogExportacao); });
}

#include "moc_FormLogExportacao.cpp"
