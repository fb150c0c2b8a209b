#pragma once

// The vignette screens around the schedule editor: the settings dialog "Configurações" of the
// six vignette settings TProgComVinhetas reads, and the picker "Selecione a vinheta" that
// "Inserir Vinheta da Lista" opens. The settings are registered once at start-up.
//
//   TFormVinhetaConfig::Executar();                  // OK writes the six settings
//   QString codigo;
//   if (picker.Executar(codigo)) ...                  // the current vignette's CODIGO

#include "ui/forms/BaseDialog.h"

#include <QList>

class QCheckBox;
class QSpinBox;
class QTableView;
class TDataSetModel;
class TDmVinheta;
struct TSettingDeclaration;

// "INS_VIN_ABRE", "INS_VIN_INTRA", "INS_VIN_FECHA", "INTERVALO_VIN", "IGNORAR_VIN_TEMPO",
// "InserirVinhetaBreakVazio", per company on the server.
const QList<TSettingDeclaration> &DeclaracoesVinhetas();

class TFormVinhetaConfig : public TFormBaseDialog
{
    Q_OBJECT

public:
    static inline const QString TextoIntervalo =
        QStringLiteral("Intervalo de inserção intra-break deve ser maior que zero!");

    Q_INVOKABLE explicit TFormVinhetaConfig(QWidget *owner = nullptr);

    // Shows the dialog modally; OK writes the settings.
    static bool Executar();

    QCheckBox *cbAbre = nullptr;
    QCheckBox *cbIntra = nullptr;
    QCheckBox *cbFecha = nullptr;
    QCheckBox *cbTempo = nullptr;
    QCheckBox *cbInserirVinhetaBreakVazio = nullptr;
    QSpinBox *EditIntervalo = nullptr;

    // The settings written (OK's last step).
    void Salvar();

protected:
    void FormShow() override;
    void Confirmar() override;
};

class TFormVinhetaSelecionar : public TFormBaseDialog
{
    Q_OBJECT

public:
    // `vinhetas`: the shared vignette module (not owned), its rows already read.
    explicit TFormVinhetaSelecionar(TDmVinheta &vinhetas, QWidget *owner = nullptr);

    // Modal; true with the current vignette's CODIGO on OK.
    bool Executar(QString &codigo);

    QTableView *Grid = nullptr;

protected:
    void FormShow() override;

private:
    TDmVinheta &m_vinhetas;
    TDataSetModel *m_model = nullptr;
};
