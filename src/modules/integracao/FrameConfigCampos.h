#pragma once

// The base of the adapters' settings pages whose controls each hold one company setting: a page
// builds its groups with the makers below, each control bound to its setting by name, and
// reading and storing walk the bindings after the base behaviour. Check boxes hold Booleans,
// folder edits, line edits and editable combo boxes text.
//
//   QFormLayout *f = Grupo(QStringLiteral("Programação"));
//   Pasta(f, "Exportar para:", "Playbox_CaminhoExpComercial", true);

#include "ui/main/IntegracaoFactory.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QVBoxLayout;
class TcxDirectoryEdit;

class TFrameConfigCampos : public TFrameBaseConfig
{
    Q_OBJECT

public:
    explicit TFrameConfigCampos(QWidget *owner = nullptr);

    void LerParametros() override;
    void GravarParametros() override;

    // The control bound to the setting, or null.
    QWidget *Controle(const QString &parametro) const;

protected:
    QFormLayout *Grupo(const QString &titulo);
    QCheckBox *Marcador(QFormLayout *grupo, const QString &texto, const char *parametro);
    // A folder, or a list of folders (comma-separated) edited through the folder-list dialog.
    TcxDirectoryEdit *Pasta(QFormLayout *grupo, const QString &rotulo, const char *parametro, bool lista = false,
                            const QString &dica = {});
    QLineEdit *Texto(QFormLayout *grupo, const QString &rotulo, const char *parametro, const QString &dica = {});
    QComboBox *Opcoes(QFormLayout *grupo, const QString &rotulo, const char *parametro, const QStringList &opcoes);

private:
    struct TVinculo
    {
        QWidget *controle;
        QString parametro;
    };
    QWidget *vincular(QWidget *controle, const char *parametro);

    QVBoxLayout *m_layout = nullptr;
    std::vector<TVinculo> m_vinculos;
};
