#pragma once

// The registers of the vignettes and fillers: "Vinhetas" (consult over its own TDmVinheta, with
// the settings dialog "Configurações" in its tool bar) and its edit form "Vinheta"; "Calhaus"
// (consult over its own TDmCalhau, filtered by the start or end date in a period, with
// "Reproduzir") and its edit form, whose material is picked in the materials consult. The
// commercial main window's "Vinhetas" and "Calhaus" reach them (RegistrarVinhetasCalhaus at
// start-up registers the two features and the two screens).
//
//   auto *con = new TFormCalhauCon(nullptr);
//   con->ComboData->setCurrentIndex(1);                  // "Data Fim"
//   con->Periodo->SetDataFim(QDate(2026, 12, 31));
//   con->Pesquisar();                                    // DATA_FIM <= 31/12/2026

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDmCalhau;
class TDmMaterial;
class TDmVinheta;
class TEditData;
class TPeriodoFrame;

class TFormVinhetaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormVinhetaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TDmVinheta *DmVinheta() const { return m_dm; }
    void SetDataModule(TCustomDM *value) override;
    // "Reproduzir": the current vignette's file.
    void Reproduzir();

    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditArquivo = nullptr;
    QToolButton *ButtonReproduzir = nullptr;
    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    QLineEdit *EditHoraInicio = nullptr;
    QLineEdit *EditHoraFim = nullptr;
    QLineEdit *EditTempo = nullptr;
    QGroupBox *GroupPosicionamento = nullptr;
    QCheckBox *CheckAbre = nullptr;
    QCheckBox *CheckIntra = nullptr;
    QCheckBox *CheckFecha = nullptr;
    QGroupBox *GroupDiasSemana = nullptr;
    // Sunday first: DOM, SEG, TER, QUA, QUI, SEX, SAB.
    std::array<QCheckBox *, 7> CheckDias{};
    // Introduction and EOM: shown only when the playout system lets them be set.
    QGroupBox *GroupEOM = nullptr;
    QLineEdit *EditIntroducao = nullptr;
    QLineEdit *EditEOM = nullptr;

protected:
    void FormShow() override;

private:
    TDmVinheta *m_dm = nullptr;
};

class TFormVinhetaCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormVinhetaCon(QWidget *parent = nullptr);

    TDmVinheta *DmVinheta() const { return m_dm; }
    void SetDataModule(TCustomDM *value) override;

    QAction *ActionConfiguracoes = nullptr;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmVinheta *m_dm = nullptr;
};

class TFormCalhauMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCalhauMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormCalhauMan() override;

    void SetDataModule(TCustomDM *value) override;

    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    QLineEdit *EditMaterial = nullptr;
    QPushButton *ButtonMaterial = nullptr;
    // Editable: a theme not yet in the list is saved as typed.
    QComboBox *ComboTema = nullptr;

    // "...": the materials consult picks a material; its code, name and time fill the row.
    void SelecionarMaterial();
    // The materials consult run as a selection over the form's own materials module; tests
    // answer it (true: a material is current in the module's cdsTextos).
    std::function<bool(TDmMaterial &)> EscolherMaterial;
    TDmMaterial &DmMaterial();

protected:
    void FormShow() override;

private:
    void preencherTemas();
    TDmCalhau *m_dm = nullptr;
    std::unique_ptr<TDmMaterial> FDmMaterial;
};

class TFormCalhauCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCalhauCon(QWidget *parent = nullptr);

    TDmCalhau *DmCalhau() const { return m_dm; }
    void SetDataModule(TCustomDM *value) override;

    // "Período:": empty, "Data Início" (DATA_INICIO) or "Data Fim" (DATA_FIM); Del empties it.
    QComboBox *ComboData = nullptr;
    TPeriodoFrame *Periodo = nullptr;
    QAction *ActionReproduzir = nullptr;

    // The date field the combo names; empty when none is chosen.
    QString CampoData() const;
    void AplicarFiltros() override;
    QString GetTituloRelatorio() override;
    void LimparFiltros() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmCalhau *m_dm = nullptr;
};

class TVinhetaModule : public TVisualModule
{
    Q_OBJECT

public:
    TVinhetaModule();
};

class TCalhauModule : public TEntityModule
{
    Q_OBJECT

public:
    TCalhauModule();
};

namespace VinhetaCalhauModuloIDs {
inline const QString Vinhetas = QStringLiteral("{EE235724-155B-4DBA-880A-D7352107EC68}");
inline const QString Calhaus = QStringLiteral("{5CA53DC4-DE64-4251-8310-EAA57EF85ED5}");
} // namespace VinhetaCalhauModuloIDs

// The two features (once per module manager) and the screens the main window's "Vinhetas" and
// "Calhaus" open, each in a new tab.
void RegistrarVinhetasCalhaus();
