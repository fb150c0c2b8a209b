#pragma once

// The materials' screens: the edit form "Material" (client, description, format, announcer,
// file code and time, recording state, the companies it is available in, its text, the
// contracts that used it and its logged live broadcasts), the consult "Materiais" with its
// selection mode (other screens pick several materials with it), and the feature that puts
// them in the "Cadastros" menu. The installation's playout adapter adjusts the edit form once
// it is shown (ConfigurarFormMaterialMan).
//
//   auto *con = new TFormMaterialCon(nullptr);
//   con->MostrarCheckBoxSelecionar = true;
//   if (con->Selecionar()) usar(con->MateriaisSelecionados());

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class TDBRichEditFrame;
class TDmMaterial;
class TFrameLookupV2;
class TFramePessoa;
class TGridView;

class TFormMaterialMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMaterialMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    TDmMaterial *DmMaterial() const;
    void SetDataModule(TCustomDM *value) override;

    // "Detalhes".
    TFramePessoa *FrameCliente = nullptr;
    QLineEdit *EditDescricao = nullptr;
    TFrameLookupV2 *FrameFormato = nullptr;
    TFrameLookupV2 *FrameLocutor = nullptr;
    QWidget *PanelAudio = nullptr;
    QLineEdit *EditArquivo = nullptr;
    QLineEdit *EditTempo = nullptr;
    QToolButton *ButtonReproduzir = nullptr;
    QCheckBox *CheckUtilizarAudio = nullptr;
    QWidget *PanelGravacao = nullptr;
    QLabel *LabelGravacao = nullptr;
    QToolButton *ButtonRegravar = nullptr;
    QTableView *GridEmpresas = nullptr;
    // "Texto", "Contratos", "Irradiações".
    QWidget *TabTexto = nullptr;
    TDBRichEditFrame *FrameTexto = nullptr;
    QWidget *TabContratos = nullptr;
    TGridView *GridContratos = nullptr;
    QWidget *TabIrradiacoes = nullptr;
    QToolBar *BarraIrradiacoes = nullptr;
    TGridView *GridIrradiacoes = nullptr;
    QLabel *LabelAvisoDuplicado = nullptr;
    QAction *ActionNovaIrradiacao = nullptr;
    QAction *ActionEditarIrradiacao = nullptr;
    QAction *ActionExcluirIrradiacao = nullptr;
    // Footer.
    QAction *ActionOkCopia = nullptr;
    QAction *ActionRegravar = nullptr;
    QPushButton *ButtonOkCopia = nullptr;

    // Shows or hides the announcer, audio and recording parts for the format and audio flag.
    void AjustarLayoutPorFormato();
    void OkECopia();
    void Regravar();
    void NovaIrradiacao();
    void EditarIrradiacao();
    void ExcluirIrradiacoes();
    // The broadcast's edit form (the generic one by default); tests answer it.
    using TEditarIrradiacao = std::function<bool(QWidget *owner, TDmMaterial &dm, bool novo)>;
    static void SetEditarIrradiacao(TEditarIrradiacao editar);
    // The question before "Regravar"; tests answer it.
    static std::function<bool(QWidget *parent, const QString &texto)> &PerguntaRegravar();

protected:
    void FormShow() override;
    void Validar() override;
    void PrepararGravacao() override;
    bool AplicarAtualizacoes() override;

private:
    void paginaMostrada(int indice);
    void atualizarGravacao();
    void atualizarAcoesIrradiacao();
    bool aoVivo() const;
    bool m_irradiacoesAbertas = false;
};

// "Materiais": its own TDmMaterial, editing in TFormMaterialMan. With MostrarCheckBoxSelecionar
// the user picks several rows (the grid's multiple selection) and "Ok" confirms them; a double
// click confirms the row clicked.
class TFormMaterialCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMaterialCon(QWidget *parent = nullptr);
    TDmMaterial *DmMaterial() const { return m_dm; }
    void SetDataModule(TCustomDM *value) override;

    bool MostrarCheckBoxSelecionar = false;
    QPushButton *ButtonSelecionarOk = nullptr;
    bool Selecionar() override;
    // "Ok" of the selection: the selected materials (the focused one when none), by CODIGO.
    void ConfirmarSelecao();
    QStringList MateriaisSelecionados() const { return m_selecionados; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    QString codigo(int record) const;
    TDmMaterial *m_dm = nullptr;
    QStringList m_selecionados;
};

class TMaterialModule : public TEntityModule
{
    Q_OBJECT

public:
    TMaterialModule();
};

namespace MaterialModuloIDs {
inline const QString Materiais = QStringLiteral("{D92EDACD-6E95-4F97-8497-D7E9E8CE8F7A}");
} // namespace MaterialModuloIDs

// The feature (once per module manager) and the duplicated-material warning's setting.
void RegistrarMateriais();

// The red warning of TMaterialAviso: null while "BloquearMaterialDuplicado" is on.
QLabel *CriarAvisoMaterialDuplicado(QWidget *parent);
