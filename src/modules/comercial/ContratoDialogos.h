#pragma once

// The small dialogs of the contract screens: the company a contract is copied to ("Cópia de
// Contrato"), the title and responsible person of a broadcast proof ("Configuração da
// Impressão"), and the day and hours of the schedule print ("Imprimir Programação").
//
//   QString titulo = QStringLiteral("Comprovante de Exibição");
//   if (TFormComprovanteExibicaoImpressaoConfig::Executar(titulo)) ...

#include "ui/forms/BaseDialog.h"

#include <QDate>
#include <QTime>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class TEditData;

class TContratoCopiaForm : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TContratoCopiaForm(QWidget *owner = nullptr);
    QComboBox *ComboEmpresa = nullptr;
    // The chosen company's id (empty when none).
    QString EmpresaDestino() const;
    // The companies offered, by id and name (the installation's, by default).
    void DefinirEmpresas(const QList<std::pair<QString, QString>> &empresas);

protected:
    void Confirmar() override;
};

class TFormComprovanteExibicaoImpressaoConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormComprovanteExibicaoImpressaoConfig(QWidget *owner = nullptr);
    QLineEdit *EditTitulo = nullptr;
    QPlainTextEdit *MemoResponsavel = nullptr;
    // True when confirmed, with the typed title; the responsible text is kept in
    // "Comprovante_Responsavel".
    static bool Executar(QString &Titulo);

protected:
    void Confirmar() override;
    void FormShow() override;
};

class TFormProgComImprimir : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProgComImprimir(QWidget *owner = nullptr);
    // OK prints the day's schedule (the feature's modal run); off, OK only closes.
    bool ImprimirAoConfirmar = true;
    TEditData *EditData = nullptr;
    QTimeEdit *EditHoraInicio = nullptr;
    QTimeEdit *EditHoraFim = nullptr;
    // Shows the dialog; OK previews the day's schedule between the two hours.
    static void Executar();
    // The print itself: the day's insertions between the hours, through the report.
    static void Imprimir(const QDate &data, const QTime &inicio, const QTime &fim, QWidget *parent);

protected:
    void Confirmar() override;
};
