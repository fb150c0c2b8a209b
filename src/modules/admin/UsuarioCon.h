#pragma once

// The users register ("Usuários") and the groups register ("Grupos de Usuários"): consults
// over their own data modules, opening the users' and groups' edit forms; inactive users are
// painted as cancelled records.

#include "ui/consulta/BaseConsultaCadastro.h"

class TDmUsuario;
class TDireitosDM;

class TFormUsuarioCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormUsuarioCon(QWidget *parent = nullptr);
    ~TFormUsuarioCon() override;

    TDmUsuario *DmUsuario() const { return m_dm; }
    bool RegistroCancelado(int record) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmUsuario *m_dm = nullptr;
};

class TFormGrupoUsuarioCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormGrupoUsuarioCon(QWidget *parent = nullptr);
    ~TFormGrupoUsuarioCon() override;

    TDireitosDM *Direitos() const { return m_dm; }

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDireitosDM *m_dm = nullptr;
};
