#pragma once

// The link between a configuration dialog's controls and the settings they show: each control
// is tied to one setting of the parameter manager, `Carregar` shows every value when the dialog
// opens and `Gravar` writes them back, in the order they were tied, when the user confirms.
// A check box tied to a setting whose default is a text ("0"/"1") writes "1" or "0"; one tied to
// a Boolean writes the Boolean. Lists store the item index, or the item's data with `Dado`.
//
//   TParametrosDialogo p;
//   p.Check(CheckPlayerRemoto, "PlayerRemoto");
//   p.Indice(ComboTipoChoque, "TIPO_CHOQUE_MUSICAL");
//   p.Carregar();  ...  p.Gravar();

#include <QList>
#include <QPushButton>
#include <QString>

#include <functional>

class QCheckBox;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QVariant;
class TParamManager;

// A button that shows and picks a colour. The value is the colour number of the settings: red
// in the low byte (0 black, 16777215 white).
class TBotaoCor : public QPushButton
{
    Q_OBJECT

public:
    explicit TBotaoCor(QWidget *parent = nullptr);
    int Cor() const { return m_cor; }
    void SetCor(int cor);
    static int ParaNumero(const QColor &cor);
    static QColor DeNumero(int numero);

    // The colour dialog, replaced by tests: the chosen colour number, or -1 when cancelled.
    using TEscolher = std::function<int(QWidget *parent, int atual)>;
    static TEscolher SetEscolher(TEscolher escolher);

signals:
    void corAlterada(int cor);

private:
    int m_cor = 0;
};

class TParametrosDialogo
{
public:
    explicit TParametrosDialogo(TParamManager *manager = nullptr);

    void Check(QCheckBox *check, const QString &setting);
    void Indice(QComboBox *combo, const QString &setting);
    void Dado(QComboBox *combo, const QString &setting);
    void Spin(QSpinBox *spin, const QString &setting);
    // A whole number shown divided by `escala` (hundredths of a millimetre shown in millimetres).
    void Escala(QDoubleSpinBox *spin, const QString &setting, int escala);
    void Texto(QLineEdit *edit, const QString &setting, bool aparar = false);
    void Cor(TBotaoCor *botao, const QString &setting);

    void Carregar();
    void Gravar();
    QStringList Nomes() const;

private:
    struct TLigacao
    {
        QString setting;
        std::function<void(const QVariant &)> mostrar;
        std::function<QVariant(const QVariant &atual)> ler;
    };
    TParamManager &manager() const;
    QList<TLigacao> m_ligacoes;
    TParamManager *m_manager;
};
