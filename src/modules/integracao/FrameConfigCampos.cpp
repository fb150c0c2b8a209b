/*
 * Builds settings pages from bound controls, so that a derived page only declares its fields.
 * Grupo makes a titled box, and Marcador, Pasta, Texto and Opcoes add a control to it and record
 * the pair of control and setting in m_vinculos. LerParametros and GravarParametros then walk that
 * list and pick the accessor by the control's type. A new kind of control therefore needs a branch
 * in both, or it is silently passed over.
 */
#include "FrameConfigCampos.h"

#include "DirectoryEdit.h"

#include "core/ParamManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TFrameConfigCampos::TFrameConfigCampos(QWidget *owner) : TFrameBaseConfig(owner)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // This stretch must remain the last item, because Grupo inserts relative to it.
    m_layout->addStretch();
}

QFormLayout *TFrameConfigCampos::Grupo(const QString &titulo)
{
    auto *grupo = new QGroupBox(titulo, this);
    // Inserts just before the stretch: the first group goes to index 0 of 1 item, the second to
    // index 1 of 2, so groups appear in the order they are made.
    m_layout->insertWidget(m_layout->count() - 1, grupo);
    return new QFormLayout(grupo);
}

QWidget *TFrameConfigCampos::vincular(QWidget *controle, const char *parametro)
{
    const QString nome = QString::fromLatin1(parametro);
    controle->setObjectName(QStringLiteral("Edit") + nome);
    // The list keeps a bare pointer, so a bound control must live as long as the page is read or
    // stored. Names are not checked for duplicates: Controle returns the first match, and on
    // storing the last one bound wins.
    m_vinculos.push_back({controle, nome});
    return controle;
}

QWidget *TFrameConfigCampos::Controle(const QString &parametro) const
{
    for (const TVinculo &v : m_vinculos)
        if (v.parametro == parametro)
            return v.controle;
    return nullptr;
}

QCheckBox *TFrameConfigCampos::Marcador(QFormLayout *grupo, const QString &texto, const char *parametro)
{
    // The form's parent widget is the group box, so grupo must be a layout made by Grupo or one
    // likewise set on a widget.
    auto *c = new QCheckBox(texto, grupo->parentWidget());
    vincular(c, parametro);
    grupo->addRow(c);
    return c;
}

TcxDirectoryEdit *TFrameConfigCampos::Pasta(QFormLayout *grupo, const QString &rotulo, const char *parametro, bool lista,
                                            const QString &dica)
{
    auto *e = new TcxDirectoryEdit(grupo->parentWidget());
    vincular(e, parametro);
    // The caption drops the label's colon: "Exportar para:" becomes "Exportar para".
    e->SetCaption(QString(rotulo).remove(u':'));
    e->SetDirectoryList(lista);
    e->setToolTip(dica);
    grupo->addRow(rotulo, e);
    return e;
}

QLineEdit *TFrameConfigCampos::Texto(QFormLayout *grupo, const QString &rotulo, const char *parametro, const QString &dica)
{
    auto *e = new QLineEdit(grupo->parentWidget());
    vincular(e, parametro);
    e->setToolTip(dica);
    grupo->addRow(rotulo, e);
    return e;
}

QComboBox *TFrameConfigCampos::Opcoes(QFormLayout *grupo, const QString &rotulo, const char *parametro, const QStringList &opcoes)
{
    auto *c = new QComboBox(grupo->parentWidget());
    vincular(c, parametro);
    // Editable so that a stored value outside opcoes can still be shown; setCurrentText on a fixed
    // list would ignore it, and the next store would overwrite the setting with another choice.
    c->setEditable(true);
    c->addItems(opcoes);
    grupo->addRow(rotulo, c);
    return c;
}

void TFrameConfigCampos::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    const TParamManager &m = GetParamManager();
    for (const TVinculo &v : m_vinculos) {
        // A setting that does not exist yields an invalid QVariant, which reads as false or empty
        // text, so the control is reset instead of keeping its earlier content.
        const QVariant valor = m.HasParam(v.parametro) ? m.GetParamValue(v.parametro) : QVariant();
        if (auto *c = qobject_cast<QCheckBox *>(v.controle))
            c->setChecked(valor.toBool());
        else if (auto *d = qobject_cast<TcxDirectoryEdit *>(v.controle))
            d->SetPath(valor.toString());
        else if (auto *e = qobject_cast<QLineEdit *>(v.controle))
            e->setText(valor.toString());
        else if (auto *o = qobject_cast<QComboBox *>(v.controle))
            o->setCurrentText(valor.toString());
    }
}

void TFrameConfigCampos::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    TParamManager &m = GetParamManager();
    // Stores the bound controls whether or not they changed, so LerParametros should have filled
    // them first; otherwise their initial contents replace the settings.
    for (const TVinculo &v : m_vinculos) {
        if (auto *c = qobject_cast<QCheckBox *>(v.controle))
            m.SetParamValue(v.parametro, c->isChecked());
        else if (auto *d = qobject_cast<TcxDirectoryEdit *>(v.controle))
            m.SetParamValue(v.parametro, d->Path());
        else if (auto *e = qobject_cast<QLineEdit *>(v.controle))
            m.SetParamValue(v.parametro, e->text());
        else if (auto *o = qobject_cast<QComboBox *>(v.controle))
            m.SetParamValue(v.parametro, o->currentText());
    }
}
