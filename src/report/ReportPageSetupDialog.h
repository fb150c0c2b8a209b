#pragma once

// The preview's page set-up: paper (a standard size or width and height in millimetres),
// orientation and margins, over QPageLayout, so it works with or without a printer. Margins
// that leave less than a centimetre to print on are refused with a message under the fields.
//
//   TReportPageSetupDialog d(page.pageLayout(), this);
//   if (d.exec() == QDialog::Accepted) page.setPageLayout(d.pageLayout());

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

class TReportPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReportPageSetupDialog(const QPageLayout &layout, QWidget *parent = nullptr);

    QPageLayout pageLayout() const;
    // Empty when the values can be used; else what is wrong with them.
    QString Erro() const;

    void accept() override;

private:
    void papelEscolhido();

    QComboBox *m_papel;
    QDoubleSpinBox *m_largura;
    QDoubleSpinBox *m_altura;
    QComboBox *m_orientacao;
    QDoubleSpinBox *m_margens[4];
    QLabel *m_erro;
};
