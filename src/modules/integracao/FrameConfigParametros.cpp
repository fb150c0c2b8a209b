/*
 * Builds a settings page out of small helper calls and carries the values between its controls and
 * the parameter manager. Each helper that makes a control hands it to vincular, which records the
 * setting's name and the control in m_vinculos; LerParametros and GravarParametros walk that list
 * and choose the accessor by the control's class. Grupo has to come first, because the other
 * helpers place their controls in the form layout it returns. The controls show stored values only
 * once LerParametros has run.
 */
#include "FrameConfigParametros.h"

#include "DirectoryEdit.h"
#include "MapeamentoCaminhosForm.h"

#include "playout/MapeamentoCaminhos.h"

#include "core/ParamManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrameConfigParametros::TFrameConfigParametros(QWidget *owner) : TFrameBaseConfig(owner)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The stretch and the button row are the last two items of the layout, and Grupo counts on it:
    // an item added after them would shift where new groups land.
    m_layout->addStretch();
    auto *linha = new QHBoxLayout;
    linha->addStretch();
    linha->addWidget(CriarBotaoPastasEstacao(this));
    m_layout->addLayout(linha);
}

// Groups show in the order they are created: the first call finds two items and inserts at 0, the
// second finds three and inserts at 1, still above the stretch.
QFormLayout *TFrameConfigParametros::Grupo(const QString &titulo)
{
    auto *grupo = new QGroupBox(titulo, this);
    auto *form = new QFormLayout(grupo);
    // Before the stretch and the button row.
    m_layout->insertWidget(m_layout->count() - 2, grupo);
    return form;
}

QCheckBox *TFrameConfigParametros::Marcar(QFormLayout *grupo, const QString &texto, const QString &parametro)
{
    auto *check = new QCheckBox(texto, grupo->parentWidget());
    vincular(check, parametro);
    grupo->addRow(check);
    return check;
}

TcxDirectoryEdit *TFrameConfigParametros::Pasta(QFormLayout *grupo, const QString &rotulo, const QString &parametro,
                                                bool lista, const QString &dica)
{
    auto *edit = new TcxDirectoryEdit(grupo->parentWidget());
    vincular(edit, parametro);
    // The caption drops the colon that the row label keeps: "Caminho:" gives the caption
    // "Caminho".
    QString titulo = rotulo;
    if (titulo.endsWith(u':'))
        titulo.chop(1);
    edit->SetCaption(titulo);
    edit->SetDirectoryList(lista);
    edit->setToolTip(dica);
    grupo->addRow(rotulo, edit);
    rotular(grupo, rotulo, parametro);
    return edit;
}

QLineEdit *TFrameConfigParametros::Texto(QFormLayout *grupo, const QString &rotulo, const QString &parametro,
                                         const QString &dica, bool segredo)
{
    auto *edit = new QLineEdit(grupo->parentWidget());
    vincular(edit, parametro);
    edit->setToolTip(dica);
    edit->setPlaceholderText(dica);
    // This echo mode shows characters while they are entered and masks them afterwards. Only the
    // display changes; text() still returns the real value, which is what gets stored.
    if (segredo)
        edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    grupo->addRow(rotulo, edit);
    rotular(grupo, rotulo, parametro);
    return edit;
}

QComboBox *TFrameConfigParametros::Opcoes(QFormLayout *grupo, const QString &rotulo, const QString &parametro,
                                          const QStringList &opcoes)
{
    auto *combo = new QComboBox(grupo->parentWidget());
    vincular(combo, parametro);
    combo->setEditable(true);
    // Filling an empty combo selects its first option, so that option shows until LerParametros
    // puts the stored value in its place.
    combo->addItems(opcoes);
    grupo->addRow(rotulo, combo);
    return combo;
}

// The label is taken by value because it is trimmed and extended here: the group "Exportação:"
// with the label "Caminho:" gives "Exportação > Caminho".
void TFrameConfigParametros::rotular(QFormLayout *grupo, QString rotulo, const QString &parametro)
{
    // The folders every adapter shares ("CAMINHO_...") keep the name of the station's own page.
    if (parametro.startsWith(QLatin1String("CAMINHO_")))
        return;
    if (rotulo.endsWith(u':'))
        rotulo.chop(1);
    if (const auto *caixa = qobject_cast<QGroupBox *>(grupo->parentWidget())) {
        QString titulo = caixa->title();
        if (titulo.endsWith(u':'))
            titulo.chop(1);
        rotulo = titulo + QStringLiteral(" > ") + rotulo;
    }
    TMapeamentoCaminhos::DefinirRotulo(parametro, rotulo);
}

void TFrameConfigParametros::vincular(QWidget *controle, const QString &parametro)
{
    // The object name is the setting's name, so a control can also be found with findChild.
    controle->setObjectName(parametro);
    m_vinculos.push_back({parametro, controle});
}

// The three settings start with "CAMINHO_", so rotular leaves their names alone whatever title the
// group has.
void TFrameConfigParametros::GrupoConsulta(const QString &titulo)
{
    QFormLayout *grupo = Grupo(titulo);
    Pasta(grupo, QStringLiteral("Comerciais:"), QStringLiteral("CAMINHO_COM"), false,
          QStringLiteral("Caminho de rede para ouvir os comerciais"));
    Pasta(grupo, QStringLiteral("Itens de Programas:"), QStringLiteral("CAMINHO_ITENS"), false,
          QStringLiteral("Caminho de rede para ouvir os itens de programas"));
    Pasta(grupo, QStringLiteral("Músicas:"), QStringLiteral("CAMINHO_MUSICAS"), false,
          QStringLiteral("Caminho de rede para ouvir as músicas"));
}

// If a setting was bound twice, the first control bound is the one returned.
QWidget *TFrameConfigParametros::Controle(const QString &parametro) const
{
    for (const TVinculo &v : m_vinculos)
        if (v.parametro == parametro)
            return v.controle;
    return nullptr;
}

void TFrameConfigParametros::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    TParamManager &m = GetParamManager();
    for (const TVinculo &v : m_vinculos) {
        // An absent setting gives an invalid QVariant, which clears the control: the box is
        // unchecked and the text becomes empty.
        const QVariant valor = m.HasParam(v.parametro) ? m.GetParamValue(v.parametro) : QVariant();
        if (auto *check = qobject_cast<QCheckBox *>(v.controle))
            check->setChecked(valor.toBool());
        else if (auto *pasta = qobject_cast<TcxDirectoryEdit *>(v.controle))
            pasta->SetPath(valor.toString());
        else if (auto *edit = qobject_cast<QLineEdit *>(v.controle))
            edit->setText(valor.toString());
        else if (auto *combo = qobject_cast<QComboBox *>(v.controle))
            combo->setCurrentText(valor.toString());
    }
}

// Writes every bound control, changed or not, so LerParametros must have filled the page before;
// otherwise blanks and first options would replace the stored values. With two controls on one
// setting, the one bound last wins.
void TFrameConfigParametros::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    TParamManager &m = GetParamManager();
    for (const TVinculo &v : m_vinculos) {
        if (auto *check = qobject_cast<QCheckBox *>(v.controle))
            m.SetParamValue(v.parametro, check->isChecked());
        else if (auto *pasta = qobject_cast<TcxDirectoryEdit *>(v.controle))
            m.SetParamValue(v.parametro, pasta->Path());
        else if (auto *edit = qobject_cast<QLineEdit *>(v.controle))
            m.SetParamValue(v.parametro, edit->text());
        else if (auto *combo = qobject_cast<QComboBox *>(v.controle))
            m.SetParamValue(v.parametro, combo->currentText());
    }
}
