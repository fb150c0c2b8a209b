#pragma once

// The user group's edit form: the name, the full-access flag, the members (added and removed
// on the server at once) and the rights per company, ticked in a list of the whole catalogue.
// Rights ticked while moving between companies stay in the rights data set until OK applies
// them all in one call; Cancel drops them.
//
//   auto *form = new TFormGrupoUsuarioMan(nullptr);
//   form->SetDataModule(direitosDM);          // cdsGruposUsuario is the main data set
//   form->Editar(true);

#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QToolBar;
class TDataSetModel;
class TDireitosDM;
class TDmUsuario;
class TDmEmpresa;

class TFormGrupoUsuarioMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormGrupoUsuarioMan(QWidget *owner = nullptr, bool destruirAoFechar = true);
    ~TFormGrupoUsuarioMan() override;

    QLineEdit *EditNome = nullptr;
    QCheckBox *cbAcessoTotal = nullptr;
    QGroupBox *GroupUsuarios = nullptr;
    QComboBox *ComboUsuario = nullptr;
    QToolBar *BarraUsuarios = nullptr;
    QAction *ActionIncluir = nullptr;
    QAction *ActionExcluir = nullptr;
    QTableView *GridUsuarios = nullptr;
    QGroupBox *GroupDireitos = nullptr;
    QComboBox *ComboEmpresa = nullptr;
    QListWidget *ListaDireitos = nullptr;

    TDireitosDM *Direitos() const;
    void SetDataModule(TCustomDM *value) override;

    // Full access disables the rights list and the company choice.
    void AplicarAcessoTotal();
    // Stores the ticks shown for the previous company, then lists the chosen company's.
    void EmpresaAlterada();
    void ArmazenarDireitos();
    void IncluirUsuario();
    void ExcluirUsuario();
    void OkGrupo();

protected:
    void FormShow() override;

private:
    void listarDireitos(const QString &empresa);
    void atualizarAcoesUsuarios();

    TDmUsuario *m_usuarios = nullptr;
    TDmEmpresa *m_empresas = nullptr;
    TDataSetModel *m_membros = nullptr;
    QString m_empresaAnterior;
};
