#pragma once

// TCheckComboBox is a combo box whose items carry ticks (the list stays open while the user
// ticks); its value is the string of item states, "1" ticked and "0" not, one per item.
// TCheckComboHelper turns one into a multiple-choice filter over a list of codes: item 0 means
// "all", item i stands for code i - 1; ticking "all" unticks the others and ticking any other
// unticks "all". Each kind of code list is a descendant that loads its codes and captions.
//
//   auto *formatos = TCheckComboHelper::Criar<TFormatosCheckCombo>(combo);
//   ds->AddCondition(QStringLiteral("#FORMATO_ID# IN (") + formatos->SelecionadasToInConditional() + u')');

#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

class TCheckComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TCheckComboBox(QWidget *parent = nullptr);

    void AdicionarItem(const QString &texto, bool marcado = false);
    bool Marcado(int index) const;
    void SetMarcado(int index, bool marcado);
    void Limpar(); // unticks every item
    QString Estados() const; // "100"
    // The captions of the ticked items, as the closed combo shows them.
    QString TextoMarcados() const;

    void hidePopup() override;

signals:
    void itemMarcado(int index, bool marcado);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *m_model;
    bool m_keepOpen = false;
};

class TCheckComboHelper : public QObject
{
    Q_OBJECT

public:
    // Builds a helper of class T on the combo (owned by it) and fills the combo.
    template <class T, class... Args> static T *Criar(TCheckComboBox *combo, Args &&...args)
    {
        T *helper = new T(combo, std::forward<Args>(args)...);
        helper->Inicializar();
        return helper;
    }

    TCheckComboBox *Combo() const { return m_combo; }
    const QStringList &Codigos() const { return m_codigos; }

    void Limpar();
    QStringList Selecionadas() const;
    QString SelecionadasToInConditional() const;
    void Selecionar(const QString &id);
    void Validar() const;
    virtual void PreencherFiltroPadrao();

protected:
    explicit TCheckComboHelper(TCheckComboBox *combo);
    virtual void Configurar() {}
    virtual void TextoItemTodos(QString &texto) { texto = QStringLiteral("[ Todas ]"); }
    virtual void CarregarCodigos() = 0;
    virtual void MensagemValidacao(QString &texto) const { texto = QStringLiteral("Selecione um item."); }
    virtual void DescricaoDoCodigo(const QString &codigo, QString &descricao) = 0;

    QStringList m_codigos;

private:
    void Inicializar();
    void marcado(int index, bool on);

    TCheckComboBox *m_combo;
    bool m_atualizando = false;
};
