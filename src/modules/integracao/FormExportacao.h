#pragma once

// The export dialog: a date, the hour range of a partial export (for systems that allow it),
// "Exportar", the fillers check box of the commercial module and the run log as it grows (lines
// holding "Erro" in red; a progress line replaces the last one). The exporter comes from the
// current adapter. TFormExportacao::Exportar (src/ui/main) opens it for a chosen day through
// its "Data" property.

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QGroupBox;
class TEditData;
class TRadioExp;

class TFormExportacaoDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QDate Data READ Data WRITE SetData)

public:
    Q_INVOKABLE explicit TFormExportacaoDialog(QWidget *owner = nullptr);
    // Takes the exporter (tests give their own); null: the dialog exports nothing.
    void SetRadioExp(TRadioExp *exp);
    TRadioExp *RadioExp() const { return m_exp; }

    QDate Data() const;
    // Presets the day (opened for a chosen day): the fillers box shows only in the commercial
    // module when the day has a network break.
    void SetData(const QDate &dia);

    // The lines the log shows, as the user sees them.
    const QStringList &Linhas() const { return m_linhas; }
    // The colour a line is shown in: red when it holds "Erro" (this letter case).
    static bool LinhaDeErro(const QString &linha) { return linha.contains(QLatin1String("Erro")); }

    TEditData *EditData = nullptr;
    QGroupBox *GrupoHora = nullptr;
    QSpinBox *EditHoraInicio = nullptr;
    QSpinBox *EditHoraFim = nullptr;
    QPushButton *BotaoExportar = nullptr;
    QCheckBox *CheckCalhaus = nullptr;
    QTextEdit *Memo = nullptr;

    // Runs the export of the date in the editor (the button's action).
    void Exportar();

private:
    void log(const QString &texto, bool atualiza);
    void redesenhar();
    // Draws one line at the end of the view, or in place of its last one.
    void desenharLinha(const QString &texto, bool substituir);

    TRadioExp *m_exp = nullptr;
    QStringList m_linhas;
};
