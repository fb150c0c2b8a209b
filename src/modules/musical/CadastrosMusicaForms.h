#pragma once

// The screens of the music registries that are more than the generic consult and edit: the
// execution-hours grid ("&Permitir" / "Nã&o Permitir" over a selection of weekdays and hours),
// the music profile's edit form and consult, the music groups' consult, and the performer
// groups' consult and editor.
//
//   auto *form = new TFormHorasExecMan(nullptr);
//   form->SetDataModule(horasDM);
//   form->Novo(true);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/OvbExecForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;
class QTableWidget;
class TFrameLookupV2;
class TDMGrupoMusical;
class TDMPerfilMusical;
class TGrupoInterpreteDM;

class TFormHorasExecMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormHorasExecMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    QTableWidget *Grid = nullptr;
    QAction *ActionPermitir = nullptr;
    QAction *ActionNaoPermitir = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void Permitir(bool permitir);

protected:
    void FormShow() override;
    void PrepararGravacao() override;
};

class TFormPerfilMusicaMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPerfilMusicaMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    TFrameLookupV2 *FrameOrigem = nullptr;
    TFrameLookupV2 *FrameGrupo = nullptr;
    TFrameLookupV2 *FrameEstilo = nullptr;
    QComboBox *ComboAnoInicio = nullptr;
    QComboBox *ComboAnoFim = nullptr;
    QComboBox *ComboRitmoInicio = nullptr;
    QComboBox *ComboRitmoFim = nullptr;
    QCheckBox *CheckGravadas = nullptr;
    QCheckBox *CheckListaTrabalho = nullptr;
    QCheckBox *CheckIgnorarChoques = nullptr;
    QAction *ActionConsultarMusicas = nullptr;

    void SetDataModule(TCustomDM *value) override;
    void ConsultarMusicas();
};

class TFormPerfilMusicaCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormPerfilMusicaCon(QWidget *parent = nullptr);
    TDMPerfilMusical *DmPerfil() const { return m_dm; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDMPerfilMusical *m_dm = nullptr;
};

class TFormGrupoMusical : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormGrupoMusical(QWidget *parent = nullptr);

private:
    TDMGrupoMusical *m_dm = nullptr;
};

class TFormGrupoInterpreteMan : public TFormOvbExecOkCancel
{
    Q_OBJECT

public:
    explicit TFormGrupoInterpreteMan(TGrupoInterpreteDM *dm, QWidget *owner = nullptr);
    // Shows the group's performers modally; OK saves them, anything else drops the changes.
    static bool Editar(TGrupoInterpreteDM *DataModule, QWidget *owner = nullptr);

    QTableView *Grid = nullptr;
    QLineEdit *EditInterprete = nullptr;

private:
    TGrupoInterpreteDM *m_dm = nullptr;
};

class TFormGrupoInterpreteCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormGrupoInterpreteCon(QWidget *parent = nullptr);
    TGrupoInterpreteDM *DmGrupo() const { return m_dm; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    bool editarGrupo(const QString &codigo);
    TGrupoInterpreteDM *m_dm = nullptr;
};
