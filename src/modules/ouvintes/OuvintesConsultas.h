#pragma once

// The listener desk's consults beside the register: the birthdays of a day
// (`TFormOuvintesAniversario`, "Ouvintes Aniversariantes", with the sign of the day and the
// list of the signs), the mail to every listener who takes mail (`TFormEnviarEmailOuvintes`,
// "Enviar E-mail Ouvintes", from the company to the listeners, the user copied), and what the
// listener consult does for the listener chosen: enrolling in promotions, answering a poll and
// leaving a message for the announcer (`TAcoesOuvinte`).

#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/mail/EnviarEmail.h"

class QLineEdit;
class QToolButton;
class TDmOuvinte;
class TEditData;
class TFormOuvinteCon;

class TFormOuvintesAniversario : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormOuvintesAniversario(QWidget *parent = nullptr);

    TEditData *EditData = nullptr;
    QLineEdit *EditSigno = nullptr;
    QToolButton *ButtonSignos = nullptr;
    TDmOuvinte *DmOuvinte() const { return m_dm; }

    // The twelve signs with their days ("Capricórnio", "22/12 a 20/01" ...).
    static QList<std::pair<QString, QString>> Signos();
    void MostrarSignos();

protected:
    void AbrirDataSet() override;
    void FiltroPadrao() override;

private:
    void dataAlterada();
    TDmOuvinte *m_dm = nullptr;
};

class TFormEnviarEmailOuvintes : public TFormEnviarEmail
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEnviarEmailOuvintes(QWidget *owner = nullptr);

    // Loads the listeners who take mail as recipients (after the form is shown).
    void CarregarOuvintes();

protected:
    void FormShow() override;

private:
    TDmOuvinte *m_dm = nullptr;
    bool m_carregado = false;
};

// The listener consult's actions for the focused listener.
namespace TAcoesOuvinte {
// Adds "Inscrever em Promoções...", "Responder Enquete..." and "Mensagem ao Locutor..." to the
// consult's tool bar.
void Adicionar(TFormOuvinteCon &consulta);
// Stores a message of the listener to the announcer; an empty text stores nothing.
void EnviarMensagem(const QString &ouvinteId, const QString &texto);
} // namespace TAcoesOuvinte
