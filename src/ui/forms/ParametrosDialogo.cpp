/*
 * Ties the controls of a settings dialog to named parameters. Each binding method appends a
 * setting name with two functions, one that shows a stored value and one that reads the control
 * back. Carregar runs the first kind over the list and Gravar the second, so the bindings must be
 * made before either call. The functions hold plain pointers, so the controls must still exist
 * when they run. TBotaoCor is the colour button used by one of these bindings.
 */
#include "ParametrosDialogo.h"

#include "core/ParamManager.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// Holds the replaceable colour chooser. The default opens Qt's colour dialog and turns a cancelled
// choice, which comes back as an invalid colour, into -1.
TBotaoCor::TEscolher &escolherCor()
{
    static TBotaoCor::TEscolher f = [](QWidget *parent, int atual) {
        const QColor cor = QColorDialog::getColor(TBotaoCor::DeNumero(atual), parent);
        return cor.isValid() ? TBotaoCor::ParaNumero(cor) : -1;
    };
    return f;
}

// "1", "True" (any case) and a true Boolean are on.
bool parametroLigado(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    return t == u"1" || t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

TBotaoCor::TBotaoCor(QWidget *parent) : QPushButton(parent)
{
    setMinimumWidth(80);
    SetCor(0);
    connect(this, &QPushButton::clicked, this, [this] {
        const int escolhida = escolherCor()(this, m_cor);
        // Black is 0 and a real choice, so only negative numbers count as cancelled.
        if (escolhida >= 0)
            SetCor(escolhida);
    });
}

void TBotaoCor::SetCor(int cor)
{
    // Keeps the 24 colour bits, so -1 becomes 0xFFFFFF, white. The signal below goes out even when
    // the colour is the same as before.
    m_cor = cor & 0xFFFFFF;
    QPixmap amostra(40, 14);
    amostra.fill(DeNumero(m_cor));
    setIcon(QIcon(amostra));
    setIconSize(amostra.size());
    emit corAlterada(m_cor);
}

int TBotaoCor::ParaNumero(const QColor &cor)
{
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order, and alpha is dropped.
    // Red 255, green 128 and blue 0 give 255 + 32768 = 33023.
    return cor.red() | (cor.green() << 8) | (cor.blue() << 16);
}

QColor TBotaoCor::DeNumero(int numero)
{
    return QColor(numero & 0xFF, (numero >> 8) & 0xFF, (numero >> 16) & 0xFF);
}

// Returns the previous chooser so that the caller can put it back afterwards.
TBotaoCor::TEscolher TBotaoCor::SetEscolher(TEscolher escolher)
{
    TEscolher anterior = escolherCor();
    escolherCor() = std::move(escolher);
    return anterior;
}

TParametrosDialogo::TParametrosDialogo(TParamManager *manager) : m_manager(manager) {}

TParamManager &TParametrosDialogo::manager() const
{
    // Looked up at each call, so a dialog built without a manager uses the global one at the time
    // of loading or saving.
    return m_manager ? *m_manager : GetParamManager();
}

void TParametrosDialogo::Check(QCheckBox *check, const QString &setting)
{
    m_ligacoes.append({setting, [check](const QVariant &v) { check->setChecked(parametroLigado(v)); },
                       [check](const QVariant &atual) -> QVariant {
                           // Answers in the type already stored: a text parameter gets "1" or "0",
                           // others a Boolean. A change of type alone would look like a changed
                           // value to Gravar.
                           if (atual.metaType().id() == QMetaType::QString)
                               return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
                           return check->isChecked();
                       }});
}

void TParametrosDialogo::Indice(QComboBox *combo, const QString &setting)
{
    m_ligacoes.append({setting,
                       [combo](const QVariant &v) {
                           // A Boolean index ("FormatoTimeCode" of old rows) reads as 0 or 1.
                           const int i = v.metaType().id() == QMetaType::Bool ? int(v.toBool()) : v.toInt();
                           // An index out of range goes to the nearest end: with three items, 7
                           // selects 2 and -1 selects 0. The combo needs its items before Carregar
                           // runs.
                           combo->setCurrentIndex(std::clamp(i, 0, combo->count() - 1));
                       },
                       [combo](const QVariant &) -> QVariant { return std::max(0, combo->currentIndex()); }});
}

void TParametrosDialogo::Dado(QComboBox *combo, const QString &setting)
{
    m_ligacoes.append({setting,
                       [combo](const QVariant &v) {
                           // By text: the items' data (a Boolean, a number, a key) and a stored value
                           // of another type still match ("1" and 1, "false" and false).
                           const QString texto = v.toString().trimmed();
                           // Stays 0 when nothing matches, so an unknown stored value shows the
                           // first item.
                           int achado = 0;
                           for (int i = 0; i < combo->count(); ++i)
                               if (combo->itemData(i).toString().compare(texto, Qt::CaseInsensitive) == 0) {
                                   achado = i;
                                   break;
                               }
                           combo->setCurrentIndex(achado);
                       },
                       [combo](const QVariant &atual) -> QVariant {
                           // The item's data is converted to the stored type, so an item holding
                           // "1" is written as the number 1 where the parameter is an Int.
                           const QVariant dado = combo->currentData();
                           if (atual.metaType().id() == QMetaType::Bool)
                               return dado.toBool();
                           if (atual.metaType().id() == QMetaType::Int)
                               return dado.toInt();
                           return dado.toString();
                       }});
}

void TParametrosDialogo::Spin(QSpinBox *spin, const QString &setting)
{
    // The spin box limits the value to its own range, so set that range before loading.
    m_ligacoes.append({setting, [spin](const QVariant &v) { spin->setValue(v.toInt()); },
                       [spin](const QVariant &) -> QVariant { return spin->value(); }});
}

// Shows a stored whole number divided by escala, which must not be zero: with 100, a stored 250
// appears as 2.5. Saving rounds instead of cutting, because 0.29 * 100 falls just below 29 in
// floating point and would become 28.
void TParametrosDialogo::Escala(QDoubleSpinBox *spin, const QString &setting, int escala)
{
    m_ligacoes.append(
        {setting, [spin, escala](const QVariant &v) { spin->setValue(v.toDouble() / escala); },
         [spin, escala](const QVariant &) -> QVariant { return int(std::lround(spin->value() * escala)); }});
}

void TParametrosDialogo::Texto(QLineEdit *edit, const QString &setting, bool aparar)
{
    m_ligacoes.append({setting, [edit](const QVariant &v) { edit->setText(v.toString()); },
                       [edit, aparar](const QVariant &atual) -> QVariant {
                           const QString t = aparar ? edit->text().trimmed() : edit->text();
                           // A parameter stored as Int stays one while the text is a number, so "
                           // 12 " saves 12. Other text, an empty one included, is saved as text.
                           if (atual.metaType().id() == QMetaType::Int) {
                               bool ok = false;
                               const int n = t.trimmed().toInt(&ok);
                               return ok ? QVariant(n) : QVariant(t);
                           }
                           return t;
                       }});
}

void TParametrosDialogo::Cor(TBotaoCor *botao, const QString &setting)
{
    // The number uses the byte order of ParaNumero, with red lowest.
    m_ligacoes.append({setting, [botao](const QVariant &v) { botao->SetCor(v.toInt()); },
                       [botao](const QVariant &) -> QVariant { return botao->Cor(); }});
}

void TParametrosDialogo::Carregar()
{
    TParamManager &m = manager();
    for (const TLigacao &l : std::as_const(m_ligacoes))
        l.mostrar(m.GetParamValue(l.setting));
}

void TParametrosDialogo::Gravar()
{
    TParamManager &m = manager();
    for (const TLigacao &l : std::as_const(m_ligacoes)) {
        // Read again at saving time, both to compare with and to tell the reader function which
        // type to return.
        const QVariant atual = m.GetParamValue(l.setting);
        const QVariant novo = l.ler(atual);
        // Unchanged values are not sent to the server again.
        if (novo != atual)
            m.SetParamValue(l.setting, novo);
    }
}

// Names come in the order the bindings were made, and a setting bound twice appears twice.
QStringList TParametrosDialogo::Nomes() const
{
    QStringList nomes;
    for (const TLigacao &l : m_ligacoes)
        nomes << l.setting;
    return nomes;
}

#include "moc_ParametrosDialogo.cpp"
