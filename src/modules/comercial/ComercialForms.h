#pragma once

// The edit and consult screens of the commercial registers: programs (name, hours, weekdays,
// rotating flag where the station sells without breaks), formats (description, time, live flag
// and the companies it is available in) and announcers.
//
//   auto *form = new TFormProgramasMan(nullptr);
//   form->SetDataModule(dmPrograma);
//   form->Novo(true);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableView;
class QTimeEdit;
class TDataSetModel;
class TDMFormato;
class TDmLocutor;
class TDmPrograma;

// The model of a register's company rows: "Disponível" as a check box, the company's name read
// only (formats and materials).
TDataSetModel *ComercialModeloDisponibilidade(TDataSet *empresas, QObject *parent);

class TFormProgramasMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProgramasMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QTimeEdit *EditHoraInicio = nullptr;
    QTimeEdit *EditHoraFim = nullptr;
    QLineEdit *EditAbreviacaoSagax = nullptr;
    QCheckBox *CheckRotativo = nullptr;
    QGroupBox *GroupDiasSemana = nullptr;
    // Sunday first, as DIAS_SEMANA.
    std::array<QCheckBox *, 7> CheckDias{};
    QCheckBox *CheckAtivo = nullptr;

    void SetDataModule(TCustomDM *value) override;

protected:
    void FormShow() override;

private:
    void mostrarDias();
    void gravarDias();
};

class TFormFormatoMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFormatoMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditDescricao = nullptr;
    QLineEdit *EditTempo = nullptr;
    QCheckBox *CheckAoVivo = nullptr;
    QCheckBox *CheckAtivo = nullptr;
    QTableView *GridEmpresas = nullptr;

    void SetDataModule(TCustomDM *value) override;

protected:
    void FormShow() override;

private:
    TDMFormato *dm() const;
    TDataSetModel *m_modeloEmpresas = nullptr;
};

class TFormLocutorMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLocutorMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QComboBox *ComboSexo = nullptr;
    QCheckBox *CheckIgnorarChoque = nullptr;
    QCheckBox *CheckAtivo = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

// The city's edit form: name, state (the shared list of states), country and the codes.
class TFormCidadeComercialMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCidadeComercialMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    QLineEdit *EditNome = nullptr;
    QComboBox *ComboUF = nullptr;
    QLineEdit *EditPais = nullptr;
    QLineEdit *EditCodigoIBGE = nullptr;
    QLineEdit *EditCodigoSIAFI = nullptr;

    void SetDataModule(TCustomDM *value) override;
};

// The consults: each over its own data module, editing in the forms above.
class TFormProgramasCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProgramasCon(QWidget *parent = nullptr);
    TDmPrograma *DmPrograma() const { return m_dm; }

    // The feature opens the consult over a data module of its own; editing uses that one.
    void SetDataModule(TCustomDM *value) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmPrograma *m_dm = nullptr;
};

class TFormFormatoCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFormatoCon(QWidget *parent = nullptr);
    TDMFormato *DmFormato() const { return m_dm; }

    // The feature opens the consult over a data module of its own; editing uses that one.
    void SetDataModule(TCustomDM *value) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDMFormato *m_dm = nullptr;
};

class TFormLocutorCon : public TFormBaseConsultaCadastro, private IEditorCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormLocutorCon(QWidget *parent = nullptr);
    TDmLocutor *DmLocutor() const { return m_dm; }

    // The feature opens the consult over a data module of its own; editing uses that one.
    void SetDataModule(TCustomDM *value) override;

private:
    bool Novo(TQueryDataSet &dataSet) override;
    bool Editar(TQueryDataSet &dataSet) override;
    TDmLocutor *m_dm = nullptr;
};
