#include "FrameConfigParametros.h"

#include "DirectoryEdit.h"

#include "core/ParamManager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QVBoxLayout>

TFrameConfigParametros::TFrameConfigParametros(QWidget *owner) : TFrameBaseConfig(owner)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch();
}

QFormLayout *TFrameConfigParametros::Grupo(const QString &titulo)
{
    auto *grupo = new QGroupBox(titulo, this);
    auto *form = new QFormLayout(grupo);
    m_layout->insertWidget(m_layout->count() - 1, grupo);
    return form;
}

QCheckBox *TFrameConfigParametros::Marcar(QFormLayout *grupo, const QString &texto, const QString &parametro)
{
    auto *check = new QCheckBox(texto, grupo->parentWidget());
    check->setObjectName(parametro);
    grupo->addRow(check);
    m_vinculos.push_back({parametro, check, nullptr});
    return check;
}

TcxDirectoryEdit *TFrameConfigParametros::Pasta(QFormLayout *grupo, const QString &rotulo, const QString &parametro, bool lista,
                                                const QString &dica)
{
    auto *edit = new TcxDirectoryEdit(grupo->parentWidget());
    edit->setObjectName(parametro);
    QString titulo = rotulo;
    if (titulo.endsWith(u':'))
        titulo.chop(1);
    edit->SetCaption(titulo);
    edit->SetDirectoryList(lista);
    edit->setToolTip(dica);
    grupo->addRow(rotulo, edit);
    m_vinculos.push_back({parametro, nullptr, edit});
    return edit;
}

QLineEdit *TFrameConfigParametros::Texto(QFormLayout *grupo, const QString &rotulo, const QString &parametro, bool numero,
                                        const QString &dica)
{
    auto *edit = new QLineEdit(grupo->parentWidget());
    edit->setObjectName(parametro);
    edit->setToolTip(dica);
    if (numero)
        edit->setValidator(new QIntValidator(0, 99999, edit));
    grupo->addRow(rotulo, edit);
    m_vinculos.push_back({parametro, nullptr, nullptr, edit, numero});
    return edit;
}

void TFrameConfigParametros::GrupoConsulta(const QString &titulo)
{
    QFormLayout *grupo = Grupo(titulo);
    Pasta(grupo, QStringLiteral("Comerciais:"), QStringLiteral("CAMINHO_COM"), false, QStringLiteral("Caminho de rede para ouvir os comerciais"));
    Pasta(grupo, QStringLiteral("Itens de Programas:"), QStringLiteral("CAMINHO_ITENS"), false,
          QStringLiteral("Caminho de rede para ouvir os itens de programas"));
    Pasta(grupo, QStringLiteral("Músicas:"), QStringLiteral("CAMINHO_MUSICAS"), false, QStringLiteral("Caminho de rede para ouvir as músicas"));
}

QWidget *TFrameConfigParametros::Controle(const QString &parametro) const
{
    for (const TVinculo &v : m_vinculos)
        if (v.parametro == parametro)
            return v.check ? static_cast<QWidget *>(v.check) : v.pasta ? static_cast<QWidget *>(v.pasta) : static_cast<QWidget *>(v.texto);
    return nullptr;
}

void TFrameConfigParametros::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    TParamManager &m = GetParamManager();
    for (const TVinculo &v : m_vinculos) {
        const QVariant valor = m.HasParam(v.parametro) ? m.GetParamValue(v.parametro) : QVariant();
        if (v.check)
            v.check->setChecked(valor.toBool());
        else if (v.pasta)
            v.pasta->SetPath(valor.toString());
        else
            v.texto->setText(valor.toString());
    }
}

void TFrameConfigParametros::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    TParamManager &m = GetParamManager();
    for (const TVinculo &v : m_vinculos) {
        if (v.check)
            m.SetParamValue(v.parametro, v.check->isChecked());
        else if (v.pasta)
            m.SetParamValue(v.parametro, v.pasta->Path());
        else if (v.numero)
            m.SetParamValue(v.parametro, v.texto->text().trimmed().toInt());
        else
            m.SetParamValue(v.parametro, v.texto->text().trimmed());
    }
}
