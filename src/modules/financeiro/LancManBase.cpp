#include "LancManBase.h"

#include "FinanceiroData.h"

#include "ui/forms/DataBinding.h"
#include "ui/CursorEspera.h"
#include "ui/forms/TratamentoExcecao.h"

#include "data/DataSetModel.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

// ---- TFramePeriodicidade ------------------------------------------------------------------

TFramePeriodicidade::TFramePeriodicidade(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FramePeriodicidade"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *h = new QHBoxLayout;
    EditQuantidade = new QSpinBox(this);
    EditQuantidade->setObjectName(QStringLiteral("EditQuantidade"));
    EditQuantidade->setRange(0, 999);
    ComboPeriodicidade = new QComboBox(this);
    ComboPeriodicidade->setObjectName(QStringLiteral("ComboPeriodicidade"));
    ComboPeriodicidade->addItems({QStringLiteral("Semanal"), QStringLiteral("Quinzenal"), QStringLiteral("Mensal"),
                                  QStringLiteral("Bimestral"), QStringLiteral("Trimestral"), QStringLiteral("Semestral"),
                                  QStringLiteral("Anual")});
    ComboPeriodicidade->setCurrentIndex(int(TPeriodicidade::pMensal));
    ButtonGerarParcelas = new QPushButton(QStringLiteral("Gerar"), this);
    ButtonGerarParcelas->setObjectName(QStringLiteral("ButtonGerarParcelas"));
    h->addWidget(EditQuantidade);
    h->addWidget(ComboPeriodicidade, 1);
    h->addWidget(ButtonGerarParcelas);
    v->addLayout(h);
    GridParcelasAdicionais = new QTableView(this);
    GridParcelasAdicionais->setObjectName(QStringLiteral("GridParcelasAdicionais"));
    GridParcelasAdicionais->verticalHeader()->hide();
    GridParcelasAdicionais->horizontalHeader()->setStretchLastSection(true);
    GridParcelasAdicionais->setSortingEnabled(false);
    v->addWidget(GridParcelasAdicionais, 1);
    LabelRodape = new QLabel(this);
    LabelRodape->setObjectName(QStringLiteral("LabelRodape"));
    v->addWidget(LabelRodape);
}

void TFramePeriodicidade::SetDataSet(TDataSet *parcelas, const QString &campoValor, const QString &legendaValor)
{
    m_parcelas = parcelas;
    m_campoValor = campoValor;
    delete m_modelo;
    m_modelo = new TDataSetModel(parcelas, this);
    TField &valor = parcelas->FieldByName(campoValor);
    valor.SetDisplayLabel(legendaValor);
    m_modelo->setFields({&parcelas->FieldByName(QStringLiteral("VENCTO")), &valor});
    GridParcelasAdicionais->setModel(m_modelo);
    connect(parcelas, &TDataSet::dataSetChanged, this, &TFramePeriodicidade::AtualizarRodape);
    connect(parcelas, &TDataSet::rowChanged, this, &TFramePeriodicidade::AtualizarRodape);
    AtualizarRodape();
}

int TFramePeriodicidade::Quantidade() const
{
    return EditQuantidade->value();
}

TPeriodicidade TFramePeriodicidade::Periodicidade() const
{
    return TPeriodicidade(std::max(0, ComboPeriodicidade->currentIndex()));
}

void TFramePeriodicidade::ValidarEntrada()
{
    if (Quantidade() == 0)
        throw EValidationError(QStringLiteral("Informe a quantidade de parcelas"), EditQuantidade);
}

void TFramePeriodicidade::AtualizarRodape()
{
    if (!m_parcelas || !m_parcelas->Active()) {
        LabelRodape->clear();
        return;
    }
    const TVariant soma = m_parcelas->Aggregate(m_parcelas->FieldByName(m_campoValor), TSummaryKind::skSum);
    const TCurrency total = soma.isNullOrUnassigned() ? TCurrency() : soma.toCurrency();
    LabelRodape->setText(QStringLiteral("%1 vencimento(s)  —  Total: %2")
                             .arg(m_parcelas->RecordCount())
                             .arg(QLocale().toString(total.toDouble(), 'f', 2)));
}

// ---- TFormLancManBase ---------------------------------------------------------------------

TFormLancManBase::TFormLancManBase(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("FormLancManBase"));
    DataModuleClass = &TDmFinanceiro::staticMetaObject;
    EditVencimento = new QDateEdit(cxTabSheetDetalhes);
    EditVencimento->setObjectName(QStringLiteral("EditVencimento"));
    EditVencimento->setCalendarPopup(true);
    EditVencimento->setMinimumWidth(120);
    LayoutDetalhes->addRow(QStringLiteral("Vencimento:"), EditVencimento);
    EditValor = new QDoubleSpinBox(cxTabSheetDetalhes);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setMinimumWidth(120);
    LabelValor = new QLabel(cxTabSheetDetalhes);
    LayoutDetalhes->addRow(LabelValor, EditValor);
    ButtonMaisParcelas = new QPushButton(QStringLiteral("Mais parcelas >>"), cxTabSheetDetalhes);
    ButtonMaisParcelas->setObjectName(QStringLiteral("ButtonMaisParcelas"));
    LayoutDetalhes->addRow(QString(), ButtonMaisParcelas);
    GroupParcelasAdicionais = new QGroupBox(QStringLiteral("Parcelas Adicionais"), cxTabSheetDetalhes);
    GroupParcelasAdicionais->setObjectName(QStringLiteral("GroupParcelasAdicionais"));
    auto *g = new QVBoxLayout(GroupParcelasAdicionais);
    FramePeriodicidade = new TFramePeriodicidade(GroupParcelasAdicionais);
    g->addWidget(FramePeriodicidade);
    GroupParcelasAdicionais->setMinimumHeight(190);
    LayoutDetalhes->addRow(GroupParcelasAdicionais);
    GroupParcelasAdicionais->hide();
    setMinimumWidth(LarguraNormal);
    resize(LarguraNormal, height());

    connect(ButtonMaisParcelas, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { AlternarMaisParcelas(); }); });
    connect(FramePeriodicidade->ButtonGerarParcelas, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { GerarParcelas(); }); });
    // OK saves the entry, then makes the listed instalments.
    disconnect(ActionOk, &QAction::triggered, this, &TFormBaseEdit::ActionOkExecute);
    connect(ActionOk, &QAction::triggered, this, &TFormLancManBase::OkExecute);
}

TDmFinanceiro *TFormLancManBase::GetDmFinanceiro() const
{
    return qobject_cast<TDmFinanceiro *>(DataModule());
}

void TFormLancManBase::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    f->cdsParcelas->EmptyDataSet();
    LabelValor->setText(LegendaValor());
    new TDateBinding(EditVencimento, DataSource, QStringLiteral("VENCIMENTO"));
    new TCurrencyBinding(EditValor, DataSource, CampoValor());
    FramePeriodicidade->SetDataSet(f->cdsParcelas, CampoValor() == u"VALORBRUTO" ? QStringLiteral("VALOR_BRUTO") : QStringLiteral("VALOR"),
                                   CampoValor() == u"VALORBRUTO" ? QStringLiteral("Valor Bruto") : QStringLiteral("Valor"));
}

void TFormLancManBase::AlternarMaisParcelas()
{
    const int largura = minimumWidth() == LarguraComParcelas ? LarguraNormal : LarguraComParcelas;
    setMinimumWidth(largura);
    GroupParcelasAdicionais->setVisible(largura == LarguraComParcelas);
    if (layout())
        layout()->activate();
    resize(largura, std::max(minimumSizeHint().height(), sizeHint().height()));
}

void TFormLancManBase::GerarParcelas()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (!f)
        return;
    DataSource->UpdateRecord();
    Validar();
    PrepararGravacao();
    FramePeriodicidade->ValidarEntrada();
    f->CriarParcelas(FramePeriodicidade->Quantidade(), FramePeriodicidade->Periodicidade());
}

void TFormLancManBase::OkExecute()
{
    TDmFinanceiro *f = GetDmFinanceiro();
    if (SomenteLeitura() || !f) {
        ActionOkExecute();
        return;
    }
    const bool ok = ExecutarNaTela([&] {
        DataSource->UpdateRecord();
        f->ValidarCriacaoMaisParcelas();
        Gravar();
        if (!f->cdsParcelas->IsEmpty()) {
            f->CriarLancamentosDasParcelas();
            // The edit base's save once more: it applies the copies with the entry when the
            // form applies on save (the descendants' own save steps ran for the entry).
            ExecutarComCursorEspera([this] { ViewModel().SaveChanges(); });
        }
    });
    if (ok)
        done(mrOk);
}
