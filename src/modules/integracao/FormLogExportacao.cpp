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
#include <QVBoxLayout>

TFormLogExportacao::TFormLogExportacao(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("FormLogExportacao"));
    setWindowTitle(QStringLiteral("Log Exportação"));
    Dm = new TDmLogExportacao(this);
    auto *layout = new QVBoxLayout(this);
    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Data da Programação:"), this));
    EditData = new TEditData(this);
    EditData->SetData(QDate::currentDate());
    EditData->setMinimumWidth(120);
    filtro->addWidget(EditData);
    BotaoPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    filtro->addWidget(BotaoPesquisar);
    filtro->addStretch();
    layout->addLayout(filtro);
    Area = new QScrollArea(this);
    Area->setWidgetResizable(true);
    m_cartoes = new QWidget(Area);
    m_layoutCartoes = new QVBoxLayout(m_cartoes);
    m_layoutCartoes->addStretch();
    Area->setWidget(m_cartoes);
    layout->addWidget(Area, 1);
    connect(BotaoPesquisar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Pesquisar(); }); });
}

void TFormLogExportacao::Pesquisar()
{
    const QDate dia = EditData->Data();
    if (!dia.isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
    Dm->Abrir(dia);
    montarCartoes();
}

int TFormLogExportacao::CartaoCount() const
{
    return m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly).size();
}

void TFormLogExportacao::montarCartoes()
{
    for (QGroupBox *c : m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        delete c;
    TQueryDataSet &ds = *Dm->cds;
    int indice = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto *cartao = new QGroupBox(m_cartoes);
        auto *form = new QFormLayout(cartao);
        const TField &quando = ds.FieldByName(QStringLiteral("DATA_HORA"));
        form->addRow(QStringLiteral("Exportada em"),
                     new QLabel(quando.IsNull() ? QString() : quando.AsDateTime().toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                cartao));
        form->addRow(QStringLiteral("Exportada por"), new QLabel(ds.FieldByName(QStringLiteral("NOMECOMPLETO")).AsString(), cartao));
        auto *memo = new QPlainTextEdit(ds.FieldByName(QStringLiteral("LOG")).AsString(), cartao);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setMinimumHeight(160);
        form->addRow(QStringLiteral("Log"), memo);
        cartao->setFixedWidth(qMax(200, width() - 32));
        m_layoutCartoes->insertWidget(indice++, cartao);
    }
}

void TFormLogExportacao::resizeEvent(QResizeEvent *event)
{
    TFormBase::resizeEvent(event);
    // The cards follow the window's width.
    for (QGroupBox *c : m_cartoes->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        c->setFixedWidth(qMax(200, event->size().width() - 32));
}

void RegistrarTelaLogExportacao()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormLogExportacao"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormLogExportacao); });
}

#include "moc_FormLogExportacao.cpp"
