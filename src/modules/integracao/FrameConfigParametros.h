#pragma once

// The settings page of an adapter whose controls each show one setting: groups of check boxes,
// folder edits, line edits and editable combo boxes built in the constructor, every control
// bound to its setting, so reading and storing need no code of their own. Each folder and text
// gives its setting the name the page shows it by (TMapeamentoCaminhos::Rotulo).
//
//   QFormLayout *g = Grupo(QStringLiteral("Programação"));
//   Marcar(g, QStringLiteral("Exportar Programação Musical"), QStringLiteral("X_ExportarMusical"));
//   Pasta(g, QStringLiteral("Caminho:"), QStringLiteral("X_Caminho"), true, QStringLiteral("Dica"));

#include "ui/main/IntegracaoFactory.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QVBoxLayout;
class TcxDirectoryEdit;

class TFrameConfigParametros : public TFrameBaseConfig
{
    Q_OBJECT

public:
    explicit TFrameConfigParametros(QWidget *owner = nullptr);

    void LerParametros() override;
    void GravarParametros() override;

    // The control bound to that setting, or null.
    QWidget *Controle(const QString &parametro) const;

protected:
    QFormLayout *Grupo(const QString &titulo);
    QCheckBox *Marcar(QFormLayout *grupo, const QString &texto, const QString &parametro);
    // A folder, or a comma-separated list of folders (`lista`), with its hint.
    TcxDirectoryEdit *Pasta(QFormLayout *grupo, const QString &rotulo, const QString &parametro, bool lista,
                            const QString &dica = {});
    // A line of text with its hint; `segredo` hides what is typed (a password in it).
    QLineEdit *Texto(QFormLayout *grupo, const QString &rotulo, const QString &parametro, const QString &dica = {},
                     bool segredo = false);
    // An editable combo box offering `opcoes` (free text allowed).
    QComboBox *Opcoes(QFormLayout *grupo, const QString &rotulo, const QString &parametro, const QStringList &opcoes);
    // The group of folders the station's staff listen to the audio (or watch the videos) from:
    // "Comerciais:", "Itens de Programas:", "Músicas:" ("CAMINHO_COM", "CAMINHO_ITENS", "CAMINHO_MUSICAS").
    void GrupoConsulta(const QString &titulo);

private:
    struct TVinculo
    {
        QString parametro;
        QWidget *controle = nullptr;
    };
    void vincular(QWidget *controle, const QString &parametro);
    // Gives the setting the name this page shows ("Comprovante de Irradiação > Importar de"),
    // which every message about it uses.
    void rotular(QFormLayout *grupo, QString rotulo, const QString &parametro);
    QVBoxLayout *m_layout = nullptr;
    std::vector<TVinculo> m_vinculos;
};
