#pragma once

// The announcer module's main window ("Orbenta Locutor"), on the main-window base. Below the
// work area three large panels show the clock (every second, always running), the studio
// temperature ("--" when none is known, else "23°C") and today's date; "Exibir" shows or hides
// each, and the bar's popup menu ("Configurar") and "Ferramentas > Configurar Temperatura" open
// the temperature settings, after whose OK the temperature is read again. The window makes the
// temperature updater and hears its changes; the temperature is read when the window is first
// shown and after every company switch. The panels' states live in the form's settings file,
// section "Locutor".
//
//   auto w = std::make_unique<TFormPrincLocutor>(std::make_shared<TSessaoPrincipal>());
//   w->show();

#include "ui/main/BaseMain.h"

class QLabel;
class QTimer;

class TFormPrincLocutor : public TBaseMainForm
{
    Q_OBJECT

public:
    explicit TFormPrincLocutor(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner = nullptr);
    ~TFormPrincLocutor() override;

    // "--" for -99, else the whole degrees followed by "°C".
    static QString ExibirTemperatura(int valor);
    // The updater's changed event (on the main thread).
    void TemperaturaModificada(int valor);

    QWidget *dxStatusBarInfo = nullptr;
    QLabel *PainelRelogio = nullptr;
    QLabel *PainelTemperatura = nullptr;
    QLabel *PainelData = nullptr;
    QTimer *TimerRelogio = nullptr;

    QAction *ActionRelogio = nullptr;
    QAction *ActionExibirTemperatura = nullptr;
    QAction *ActionData = nullptr;
    // "Configurar" of the panels' popup menu, and its entry under "Ferramentas".
    QAction *ActionTemperaturaConfigurar = nullptr;
    QAction *ActionConfigurarTemperatura = nullptr;

    // The settings dialog, then a reading at once after OK.
    void ConfigurarTemperatura();

    // The panels' states in section "Locutor" of the form's settings file.
    void CarregarConfiguracao();
    void SalvarConfiguracao();

protected:
    void EmpresaTrocada() override;
    void FormClose(bool &liberar) override;

private:
    QLabel *criarPainel(const char *nome);
    void atualizarRelogio();
    void atualizarPaineis();
    bool m_configuracaoSalva = false;
};
