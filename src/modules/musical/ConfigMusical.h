#pragma once

// The music module's configuration ("Configuração"): colours of recorded and schedulable songs,
// the playout network switch, the announcement file prefix, the work list's hours, the clash
// rules of the schedule and of the work list, the schedule model of each weekday, the listener
// desk's song options, the station's ECAD code and the CD database ("FREEDB_SERVIDOR"). Every
// control shows its setting when the dialog opens and writes it back on OK only. RegistrarModulosMusical registers the settings
// (default and scope) and the "Ferramentas" entry of the music window.
//
//   TFormConfigMusical dialog(nullptr);
//   dialog.exec();

#include "core/SettingDeclaration.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/ParametrosDialogo.h"
#include "ui/forms/EntityModule.h"

#include <QList>
#include <QPair>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TParamManager;

class TFormConfigMusical : public TFormBaseDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormConfigMusical(QWidget *owner = nullptr);

    TBotaoCor *CorMusicaGravada = nullptr;
    TBotaoCor *CorMusicaProgramavel = nullptr;
    QCheckBox *CheckPlayerRemoto = nullptr;
    QLineEdit *EditPrefixoLocucao = nullptr;
    QComboBox *ComboInicioLista = nullptr;
    QComboBox *ComboFimLista = nullptr;
    QComboBox *ComboTipoChoque = nullptr;
    QComboBox *ComboIntMusica = nullptr;
    QComboBox *ComboIntInterprete = nullptr;
    QComboBox *ComboChoqueHoraDiaAnterior = nullptr;
    QCheckBox *CheckEvitarChoqueFeminino = nullptr;
    QComboBox *ComboIntMusicaLista = nullptr;
    QComboBox *ComboIntInterpreteLista = nullptr;
    QList<QComboBox *> ComboModelos; // Sunday to Saturday
    QCheckBox *CheckCadastroMusicaOuvintes = nullptr;
    QCheckBox *CheckMusicasSeparadas = nullptr;
    QCheckBox *CheckMusicaGravadaPedido = nullptr;
    QLineEdit *EditCodigoECAD = nullptr;
    QLineEdit *EditServidorCD = nullptr; // "FREEDB_SERVIDOR"
    QLineEdit *EditUrlConsultaECAD = nullptr; // "ECAD_URL_CONSULTA"
    QCheckBox *CheckExibirCD = nullptr; // "ExibirCD"

    const TParametrosDialogo &Parametros() const { return m_parametros; }

    // The music models (CODIGO, DESCRICAO) of the session's company, through "dspModelo".
    using TFonteModelos = std::function<QList<QPair<QString, QString>>()>;
    static TFonteModelos SetFonteModelos(TFonteModelos fonte);

protected:
    void FormShow() override;
    void Confirmar() override;

private:
    TParametrosDialogo m_parametros;
    bool m_carregado = false;
};

class TConfigMusicalModule : public TVisualModule
{
    Q_OBJECT

public:
    TConfigMusicalModule();
};

inline const QString IdConfigMusical = QStringLiteral("{5C0E3A71-8B2D-4E19-A6F4-2D7B9C1E0A31}");

// The dialog's settings with their defaults and scopes.
const QList<TSettingDeclaration> &DeclaracoesConfigMusical();
void RegistrarModulosMusical();
