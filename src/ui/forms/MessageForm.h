#pragma once

// TFormMensagem is the message dialog with a title line: an icon, a large title, the message
// under it and an OK button. Aviso shows the information icon and Informacao the exclamation
// icon, as the system always did.
//
//   TFormMensagem::Aviso("Cadastro bloqueado", "As informações são usadas pela nota fiscal.");

#include "BaseForm.h"

#include <QStyle>

class QLabel;
class QPushButton;

class TFormMensagem : public TFormBase
{
    Q_OBJECT

public:
    // The system icon ids the dialog shows.
    enum TIconeSistema { idiHand = 32513, idiQuestion = 32514, idiExclamation = 32515, idiAsterisk = 32516 };

    explicit TFormMensagem(QWidget *owner = nullptr);

    static void Aviso(const QString &Titulo, const QString &Mensagem);
    static void Erro(const QString &Titulo, const QString &Mensagem);
    static void Informacao(const QString &Titulo, const QString &Mensagem);

    void Preparar(const QString &Titulo, const QString &Mensagem, TIconeSistema Icone);
    TIconeSistema Icone() const { return m_icone; }
    QLabel *LabelTitulo = nullptr;
    QLabel *LabelMensagem = nullptr;
    QPushButton *ButtonOK = nullptr;

protected:
    void FormShow() override;

private:
    static void exibir(const QString &titulo, const QString &mensagem, TIconeSistema icone);

    QLabel *m_imagem = nullptr;
    QWidget *m_layoutMensagem = nullptr;
    QWidget *m_rodape = nullptr;
    TIconeSistema m_icone = idiAsterisk;
};

// The standard icon Qt draws for a system icon id.
QStyle::StandardPixmap PixmapDoIconeSistema(int idi);
