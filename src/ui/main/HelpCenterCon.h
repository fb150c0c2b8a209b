#pragma once

// The help centre in a tab of the main window: a Qt WebEngine browser filling the form, with its
// own profile whose data folder is the user's (THelpCenter::PastaArquivosUsuario), signed in
// through the session address that carries the station's access token. That address lives in
// this form alone: the cache is kept in memory and the visited links are cleared once a page
// has loaded, so no file of the profile holds the token. This library is the only one linked
// with WebEngine; the program calls RegistrarHelpCenterCon once at start.
//
//   RegistrarHelpCenterCon();   // the main window's "Help Center" opens it in a tab

#include "ui/forms/BaseForm.h"

#include <QUrl>

class QWebEngineProfile;
class QWebEngineView;

class TFormHelpCenterCon : public TFormBase
{
    Q_OBJECT

public:
    // `pastaDados` is the browser's data folder, made on the first show when missing.
    TFormHelpCenterCon(QUrl endereco, QString pastaDados, QWidget *owner = nullptr);
    ~TFormHelpCenterCon() override;

    QWebEngineView *Navegador() const { return m_view; }
    QWebEngineProfile *Perfil() const { return m_profile; }

signals:
    // The first page finished loading (true) or failed (false).
    void carregado(bool ok);

protected:
    void FormShow() override;

private:
    QUrl m_endereco;
    QString m_pastaDados;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    bool m_navegou = false;
};

// Registers the screen the main windows' "Help Center" opens (TBaseMainForm::TelaHelpCenter).
void RegistrarHelpCenterCon();
