#pragma once

// The announcers' sheets ("Fichas do Locutor"): free rich texts of one company or of every
// company (EMPRESA null; the server lists a company's own and the shared ones), stored and
// deleted only by a user with right 30. The register consult and its edit form "Ficha do
// Locutor" are the feature the listener module's window lists.
//
//   TFichaLocutorDM dm;
//   dm.cdsFichaLocutor->Open();

#include "core/CustomDM.h"
#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/EntityModule.h"

class QCheckBox;
class QLineEdit;
class TDBRichEditFrame;

namespace FichaLocutorDireitos {
inline constexpr int AlterarFichas = 30;
} // namespace FichaLocutorDireitos

class TFichaLocutorDM : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFichaLocutorDM(QObject *owner = nullptr);

    TQueryDataSet *cdsFichaLocutor = nullptr;
};

class TFormFichaLocutorMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFichaLocutorMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditDescricao = nullptr;
    TDBRichEditFrame *FrameTexto = nullptr;
    QCheckBox *CheckTodasEmpresas = nullptr;

protected:
    void FormShow() override;
    void Validar() override;
    void PrepararGravacao() override;
};

class TFormFichaLocutorCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormFichaLocutorCon(QWidget *parent = nullptr);

    void MenuLinhas(QMenu &menu) override;
};

class TFichaLocutorConModule : public TEntityModule
{
    Q_OBJECT

public:
    static inline const QString Id = QStringLiteral("{580FBD64-0671-496F-B306-6FF80CCF5E28}");
    TFichaLocutorConModule();
};

// The feature, listed by the listener and the announcer windows (modules 3 and 5).
void RegistrarFichasLocutor();
