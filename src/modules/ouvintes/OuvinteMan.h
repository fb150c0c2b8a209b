#pragma once

// The listener's edit form ("Ouvinte"): name, phones, documents, sex and birth date (with the
// age and sign beside it), address with the city, its praça and its neighbourhoods ("..." opens
// the neighbourhoods of the city), mail, notes and what the server keeps (participations, last
// prize, registration, last change); the tab "Participações" fetches the listener's calls when
// shown. Saving asks about a listener below the minimum age and stays
// open when the user says no.
//
// `TFormCidadeMan` ("Cidade") edits a city's name and state and chooses its praça.
//
// `TFormBairroMan` ("Bairro") edits a neighbourhood's name and zone.
//
// The neighbourhoods of a city ("Bairros"): `TFormBairroCon` lists them for the city chosen
// in its filter; "Novo" is offered only while a city is chosen, and the new one takes it.

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/AutoEdit.h"

#include "core/CustomDM.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDmOuvinte;
class TEditData;
class TGridView;
class TLookupComboBox;

class TFormOuvinteMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormOuvinteMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditNome = nullptr;
    QLineEdit *EditTelefone = nullptr;
    QLineEdit *EditCelular = nullptr;
    QLineEdit *EditRG = nullptr;
    QCheckBox *CheckPassaporte = nullptr;
    QComboBox *ComboSexo = nullptr;
    TEditData *EditNascimento = nullptr;
    QLabel *LabelSigno = nullptr;
    QLineEdit *EditEndereco = nullptr;
    TLookupComboBox *ComboCidade = nullptr;
    QLineEdit *EditPraca = nullptr;
    TLookupComboBox *ComboBairro = nullptr;
    QToolButton *ButtonBairros = nullptr;
    QLineEdit *EditCEP = nullptr;
    QLineEdit *EditEmail = nullptr;
    QCheckBox *CheckNaoEnviarEmail = nullptr;
    QPlainTextEdit *MemoObservacoes = nullptr;
    QLineEdit *EditUltimaPremiacao = nullptr;
    QLineEdit *EditForaSorteio = nullptr;
    QLineEdit *EditCadastradoEm = nullptr;
    QLineEdit *EditParticipacoes = nullptr;
    QLineEdit *EditCadastradoPor = nullptr;
    QLineEdit *EditAlteracao = nullptr;
    QLineEdit *EditUltimaParticipacao = nullptr;
    QWidget *TabParticipacoes = nullptr;
    TGridView *GridParticipacoes = nullptr;

    // The neighbourhoods of the chosen city ("..."): the consult, then the one created there.
    void AbrirBairros();

protected:
    void FormShow() override;
    void IniciarEdicao() override;
    void Validar() override;

private:
    void cidadeAlterada();
    void nascimentoAlterado();
    void mostrarSomenteLeitura();
    void abaAlterada(int index);
    TDmOuvinte *dm() const;
};

// A city's name, state and praça ("Cidade").
class TFormCidadeMan : public TFormAutoEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormCidadeMan(QWidget *owner = nullptr);

    TLookupComboBox *ComboPraca = nullptr;

    void CriarEditores() override;
    // The stored praça is shown.
    void IniciarEdicao() override;
};

class TFormBairroMan : public TFormAutoEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBairroMan(QWidget *owner = nullptr);

    TLookupComboBox *ComboZona = nullptr;

    void CriarEditores() override;
    // The stored zone is shown.
    void IniciarEdicao() override;
};

// The neighbourhoods register on its own data module: "dspBairros" as the main data set.
class TBairroDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBairroDM(QObject *owner = nullptr);

    TQueryDataSet *cdsBairros = nullptr;
    // The city a new neighbourhood takes.
    QString Cidade;
    // The code of the last neighbourhood posted as new; empty when none.
    QString NovoBairroID;
};

class TFormBairroCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormBairroCon(QWidget *parent = nullptr);

    void SetDataModule(TCustomDM *value) override;
    QString CidadeID() const;
    void SetCidadeID(const QString &cidade);
    // The code of the neighbourhood created in this screen; empty when none.
    QString FNovoBairroID() const;

    TLookupComboBox *ComboCidade = nullptr;

protected:
    void AplicarFiltros() override;
    void AposPesquisar() override;

private:
    void atualizarAcoes();
    TBairroDM *m_dm = nullptr;
};
