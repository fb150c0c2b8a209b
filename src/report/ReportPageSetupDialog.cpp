/*
 * Lets the user edit a QPageLayout as paper, orientation and four margins, in millimetres. The
 * constructor loads the given layout into the fields, papelEscolhido keeps width and height in
 * step with the chosen paper, and pageLayout builds a new layout from the fields. OK runs Erro
 * first, so the dialog is accepted just when the values leave room to print. Width and height are
 * those of the upright sheet; turning it is left to the orientation.
 */
#include "ReportPageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPageSize>
#include <QVBoxLayout>

namespace {

struct TPapelPadrao
{
    const char *nome;
    QPageSize::PageSizeId id;
};

// Shown in this order. The custom entry is not in the table: the constructor appends it and relies
// on its being last.
constexpr TPapelPadrao PageSetupPapeis[] = {
    {"A4", QPageSize::A4},        {"A3", QPageSize::A3},        {"A5", QPageSize::A5},
    {"Carta", QPageSize::Letter}, {"Ofício", QPageSize::Legal},
};

QDoubleSpinBox *pageSetupSpin(const char *nome, double maximo)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QLatin1String(nome));
    s->setDecimals(1);
    s->setRange(0, maximo);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

} // namespace

TReportPageSetupDialog::TReportPageSetupDialog(const QPageLayout &layout, QWidget *parent)
    : QDialog(parent), m_papel(new QComboBox), m_largura(pageSetupSpin("Largura", 2000)),
      m_altura(pageSetupSpin("Altura", 2000)),
      m_orientacao(new QComboBox), m_margens{pageSetupSpin("MargemEsquerda", 500), pageSetupSpin("MargemSuperior", 500),
                                             pageSetupSpin("MargemDireita", 500), pageSetupSpin("MargemInferior", 500)},
      m_erro(new QLabel)
{
    setWindowTitle(QStringLiteral("Configurar Página"));
    m_papel->setObjectName(QStringLiteral("Papel"));
    for (const TPapelPadrao &p : PageSetupPapeis)
        m_papel->addItem(QString::fromUtf8(p.nome), int(p.id));
    m_papel->addItem(QStringLiteral("Personalizado"), int(QPageSize::Custom));
    m_orientacao->setObjectName(QStringLiteral("Orientacao"));
    m_orientacao->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    m_erro->setObjectName(QStringLiteral("Erro"));
    m_erro->setStyleSheet(QStringLiteral("color: #b00020"));
    m_erro->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Papel:"), m_papel);
    form->addRow(QStringLiteral("Largura:"), m_largura);
    form->addRow(QStringLiteral("Altura:"), m_altura);
    form->addRow(QStringLiteral("Orientação:"), m_orientacao);
    form->addRow(QStringLiteral("Margem esquerda:"), m_margens[0]);
    form->addRow(QStringLiteral("Margem superior:"), m_margens[1]);
    form->addRow(QStringLiteral("Margem direita:"), m_margens[2]);
    form->addRow(QStringLiteral("Margem inferior:"), m_margens[3]);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(botoes, &QDialogButtonBox::accepted, this, &TReportPageSetupDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(form);
    principal->addWidget(m_erro);
    principal->addWidget(botoes);

    // QPageSize is unrotated, so a landscape A4 still fills in 210 by 297 here.
    const QSizeF tamanho = layout.pageSize().size(QPageSize::Millimeter);
    m_largura->setValue(tamanho.width());
    m_altura->setValue(tamanho.height());
    // A size that is not in the list, such as B5, gives -1 and selects the last entry, custom,
    // with the dimensions just loaded.
    const int indice = m_papel->findData(int(layout.pageSize().id()));
    m_papel->setCurrentIndex(indice >= 0 ? indice : m_papel->count() - 1);
    m_orientacao->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    m_margens[0]->setValue(m.left());
    m_margens[1]->setValue(m.top());
    m_margens[2]->setValue(m.right());
    m_margens[3]->setValue(m.bottom());
    // Called by hand because the signal is connected afterwards; it locks or frees the size fields
    // for the paper just loaded.
    papelEscolhido();
    connect(m_papel, &QComboBox::currentIndexChanged, this, &TReportPageSetupDialog::papelEscolhido);
}

// Custom leaves the numbers alone, so going from A4 to custom starts from 210 by 297.
void TReportPageSetupDialog::papelEscolhido()
{
    const auto id = QPageSize::PageSizeId(m_papel->currentData().toInt());
    const bool personalizado = id == QPageSize::Custom;
    m_largura->setEnabled(personalizado);
    m_altura->setEnabled(personalizado);
    if (!personalizado) {
        const QSizeF s = QPageSize::size(id, QPageSize::Millimeter);
        m_largura->setValue(s.width());
        m_altura->setValue(s.height());
    }
}

QPageLayout TReportPageSetupDialog::pageLayout() const
{
    const auto id = QPageSize::PageSizeId(m_papel->currentData().toInt());
    const QPageSize papel = id == QPageSize::Custom ? QPageSize(QSizeF(m_largura->value(), m_altura->value()),
                                                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                                                    : QPageSize(id);
    // QPageLayout drops margins it finds too large; the values go in unchecked and Erro judges them.
    QPageLayout l(papel, m_orientacao->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(), QPageLayout::Millimeter);
    // The mode must come before the margins: in the default StandardMode setMargins refuses values
    // outside its limits, and the zeros from the constructor would stay.
    l.setMode(QPageLayout::FullPageMode);
    l.setMargins(QMarginsF(m_margens[0]->value(), m_margens[1]->value(), m_margens[2]->value(), m_margens[3]->value()));
    return l;
}

QString TReportPageSetupDialog::Erro() const
{
    const bool paisagem = m_orientacao->currentIndex() == 1;
    // Margins belong to the turned sheet: on a landscape A4, left and right are taken from 297 mm,
    // not from 210.
    const double largura = paisagem ? m_altura->value() : m_largura->value();
    const double altura = paisagem ? m_largura->value() : m_altura->value();
    if (m_largura->value() < 10 || m_altura->value() < 10)
        return QStringLiteral("O papel deve ter ao menos 10 mm de largura e de altura.");
    // At 210 mm wide, margins of 100 and 100 leave exactly 10 and pass; 100 and 100.1 leave 9.9
    // and are refused.
    if (largura - m_margens[0]->value() - m_margens[2]->value() < 10
        || altura - m_margens[1]->value() - m_margens[3]->value() < 10)
        return QStringLiteral("As margens não deixam espaço para imprimir.");
    return {};
}

void TReportPageSetupDialog::accept()
{
    const QString erro = Erro();
    // Set even when empty, which clears the message of an earlier attempt.
    m_erro->setText(erro);
    if (erro.isEmpty())
        QDialog::accept();
}

#include "moc_ReportPageSetupDialog.cpp"
