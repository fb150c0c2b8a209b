/*
 * Lets the user edit the temperature settings in a modal dialog and stores them on OK. The
 * constructor builds the rows, fills them from the parameter manager and calls providerAlterado,
 * which shows or hides widgets to suit the chosen source and runs again when the combo changes.
 * Two helpers hand text back to the edits: the city search kept in the source's registry entry,
 * and the folder list dialog, which works on a split copy of "Salvar em:". Neither helper writes a
 * setting; Confirmar does that from the widgets.
 */
#include "TemperaturaConfig.h"

#include "ListaVirgulas.h"
#include "OpenWeather.h"
#include "TemperaturaAtualizador.h"
#include "TemperaturaProvider.h"
#include "TemperaturaProviders.h"

#include "core/ParamManager.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An editor with its ellipsis button beside it.
QWidget *comBotao(QWidget *parent, QLineEdit *edit, QWidget *botao)
{
    // The layout makes the edit and the button children of this row widget, so the form layout
    // sees one field. Stretch 1 gives the spare width to the edit, and the focus proxy sends focus
    // given to the row on to the edit.
    auto *linha = new QWidget(parent);
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit, 1);
    layout->addWidget(botao);
    linha->setFocusProxy(edit);
    return linha;
}

// Holds the folder chooser in a function-local static, returned by reference so that Adicionar
// calls it and SetEscolherPasta swaps it. The default gives an empty string when the user cancels,
// and Adicionar relies on that.
TFormListaPastas::TEscolherPasta &escolherPasta()
{
    static TFormListaPastas::TEscolherPasta f = [](QWidget *parent, const QString &inicio) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Adicionar"), inicio);
    };
    return f;
}

} // namespace

// Builds the rows first and loads the stored values last, because the loading part writes straight
// into the widgets.
TFormTemperaturaConfig::TFormTemperaturaConfig(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormTemperaturaConfig"));
    setWindowTitle(QStringLiteral("Configurar Temperatura"));

    ComboProvider = new QComboBox(TabDetalhes);
    ComboProvider->setObjectName(QStringLiteral("ComboProvider"));
    LayoutDetalhes->addRow(QStringLiteral("Provedor:"), ComboProvider);

    EditEndereco = new QLineEdit(TabDetalhes);
    EditEndereco->setObjectName(QStringLiteral("EditEndereco"));
    EditEndereco->setToolTip(QStringLiteral("Caminho ou URL"));
    EditEndereco->setPlaceholderText(QStringLiteral("Caminho ou URL"));
    EditEndereco->setMinimumWidth(320);
    ActionConsultarCidade = new QAction(QStringLiteral("Consultar Cidade"), this);
    ActionConsultarCidade->setObjectName(QStringLiteral("ActionConsultarCidade"));
    connect(ActionConsultarCidade, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { consultarCidade(); }); });
    ButtonConsultarCidade = new QToolButton(TabDetalhes);
    ButtonConsultarCidade->setObjectName(QStringLiteral("ButtonConsultarCidade"));
    ButtonConsultarCidade->setDefaultAction(ActionConsultarCidade);
    ButtonConsultarCidade->setText(QStringLiteral("..."));
    LayoutDetalhes->addRow(QStringLiteral("Endereço:"), comBotao(TabDetalhes, EditEndereco, ButtonConsultarCidade));

    EditChaveAPI = new QLineEdit(TabDetalhes);
    EditChaveAPI->setObjectName(QStringLiteral("EditChaveAPI"));
    EditChaveAPI->setEchoMode(QLineEdit::Password);
    EditChaveAPI->setToolTip(QStringLiteral("Chave da API do OpenWeather (da instalação)"));
    LayoutDetalhes->addRow(QStringLiteral("Chave da API:"), EditChaveAPI);

    EditSalvarEm = new QLineEdit(TabDetalhes);
    EditSalvarEm->setObjectName(QStringLiteral("EditSalvarEm"));
    // Read-only because the text is a joined list: it changes through EditarPastas, which splits
    // it and joins it again with TListaVirgulas.
    EditSalvarEm->setReadOnly(true);
    EditSalvarEm->setToolTip(QStringLiteral("Local onde será salvo a temperatura"));
    ButtonSalvarEm = new QPushButton(QStringLiteral("..."), TabDetalhes);
    ButtonSalvarEm->setObjectName(QStringLiteral("ButtonSalvarEm"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in an edit could
    // then open the folder list instead of confirming.
    ButtonSalvarEm->setAutoDefault(false);
    ButtonSalvarEm->setFixedWidth(32);
    ButtonSalvarEm->setToolTip(QStringLiteral("Local onde será salvo a temperatura"));
    connect(ButtonSalvarEm, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { EditarPastas(); }); });
    LayoutDetalhes->addRow(QStringLiteral("Salvar em:"), comBotao(TabDetalhes, EditSalvarEm, ButtonSalvarEm));

    // The stored values, each source carrying its registry entry's ID.
    TParamManager &m = GetParamManager();
    // The first item becomes the current one by itself, so a stored ID that matches no registered
    // source leaves "[ Nenhum ]" selected. Its empty data is what ProviderEscolhido returns for
    // it.
    ComboProvider->addItem(QStringLiteral("[ Nenhum ]"), QString());
    const QString atual = m.GetParamValue(ChavesTemperatura::Provider).toString();
    for (const TProviderRegistrado &p : TTemperaturaManager::Instance().Providers()) {
        ComboProvider->addItem(p.Nome, p.ID);
        if (p.ID == atual)
            ComboProvider->setCurrentIndex(ComboProvider->count() - 1);
    }
    EditEndereco->setText(m.GetParamValue(ChavesTemperatura::URL).toString());
    // Kept as read, so that consultarCidade and Confirmar can tell whether the user changed the
    // key.
    m_chaveLida = m.GetParamValue(TOpenWeather::ChaveAPIKey).toString();
    EditChaveAPI->setText(m_chaveLida);
    EditSalvarEm->setText(m.GetParamValue(ChavesTemperatura::SalvarEm).toString());
    // Connected after the combo is filled, since adding and selecting items emits this signal too.
    // The direct call below then sets the first state once.
    connect(ComboProvider, &QComboBox::currentIndexChanged, this, [this] { providerAlterado(); });
    providerAlterado();
}

bool TFormTemperaturaConfig::Executar(QWidget *owner)
{
    TFormTemperaturaConfig dialog(owner);
    return dialog.exec() == mrOk;
}

QString TFormTemperaturaConfig::ProviderEscolhido() const
{
    return ComboProvider->currentData().toString();
}

// Derives the visible widgets from the chosen registry entry. With no entry found, p is null and
// both flags are false, so the city button and the key row disappear.
void TFormTemperaturaConfig::providerAlterado()
{
    const TProviderRegistrado *p = TTemperaturaManager::Instance().ProviderPorID(ProviderEscolhido());
    const bool cidade = p && p->Classe.PesquisarCidade;
    ActionConsultarCidade->setVisible(cidade);
    ActionConsultarCidade->setEnabled(cidade);
    ButtonConsultarCidade->setVisible(cidade);
    const bool chave = p && p->ID == ProvedoresTemperatura::IdOpenWeather;
    EditChaveAPI->setVisible(chave);
    // The key edit was added to the form layout directly, so its label can be found here. Without
    // hiding the label too, "Chave da API:" would stand alone beside an empty field.
    if (QWidget *rotulo = LayoutDetalhes->labelForField(EditChaveAPI))
        rotulo->setVisible(chave);
}

void TFormTemperaturaConfig::consultarCidade()
{
    const TProviderRegistrado *p = TTemperaturaManager::Instance().ProviderPorID(ProviderEscolhido());
    // Calling an empty std::function throws, so the search itself is tested as well as the flag.
    if (!p || !p->Classe.PesquisarCidade || !p->Classe.OnPesquisaCidade)
        return;
    // The key typed here is the one the search uses, even before OK stores it.
    const QString chave = EditChaveAPI->text().trimmed();
    TSettingsSource anterior;
    // The settings source is swapped only for a changed key. The replacement answers the typed key
    // for ChaveAPIKey and passes other names to the parameter manager, so nothing is stored if the
    // user later cancels the dialog.
    if (chave != m_chaveLida.trimmed())
        anterior = TOpenWeather::SetConfiguracao([chave](const QString &key) {
            return key == TOpenWeather::ChaveAPIKey ? QVariant(chave) : GetParamManager().GetParamValue(key);
        });
    QString endereco;
    try {
        endereco = p->Classe.OnPesquisaCidade();
    } catch (...) {
        // A failing search must not leave the typed key in force, so the source handed back by the
        // swap is set again before the exception goes on.
        if (anterior)
            TOpenWeather::SetConfiguracao(anterior);
        throw;
    }
    if (anterior)
        TOpenWeather::SetConfiguracao(anterior);
    // An empty answer means nothing was found or the user gave up; the address already in the edit
    // then stays.
    if (!endereco.isEmpty())
        EditEndereco->setText(endereco);
}

// Works on a copy of the list: the edit changes only on OK, and the setting itself only when this
// dialog is confirmed too.
bool TFormTemperaturaConfig::EditarPastas()
{
    TFormListaPastas lista(TListaVirgulas::Separar(EditSalvarEm->text()), this);
    if (lista.exec() != mrOk)
        return false;
    EditSalvarEm->setText(TListaVirgulas::Juntar(lista.Pastas()));
    return true;
}

// Writes the widgets to the parameter manager. The key has two conditions: its edit is not hidden,
// so a key typed before switching to another source is dropped, and its trimmed text differs from
// the trimmed key read at the start, so "abc " against "abc" writes nothing.
void TFormTemperaturaConfig::Confirmar()
{
    TFormBaseDialog::Confirmar();
    TParamManager &m = GetParamManager();
    m.SetParamValue(ChavesTemperatura::Provider, ProviderEscolhido());
    m.SetParamValue(ChavesTemperatura::URL, EditEndereco->text().trimmed());
    m.SetParamValue(ChavesTemperatura::SalvarEm, EditSalvarEm->text());
    // The key is the installation's: written only when it was changed here.
    if (EditChaveAPI->isVisibleTo(this) && EditChaveAPI->text().trimmed() != m_chaveLida.trimmed())
        m.SetParamValue(TOpenWeather::ChaveAPIKey, EditChaveAPI->text().trimmed());
}

// Lays the list and its two buttons out as one unlabelled row. The caller passes the folders in
// and reads them back with Pastas after OK.
TFormListaPastas::TFormListaPastas(const QStringList &pastas, QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormListaPastas"));
    setWindowTitle(QStringLiteral("Salvar em"));
    ListaPastas = new QListWidget(TabDetalhes);
    ListaPastas->setObjectName(QStringLiteral("ListaPastas"));
    ListaPastas->addItems(pastas);
    auto *botoes = new QVBoxLayout;
    auto *adicionar = new QPushButton(QStringLiteral("Adicionar"), TabDetalhes);
    adicionar->setObjectName(QStringLiteral("ButtonAdicionar"));
    adicionar->setAutoDefault(false);
    auto *remover = new QPushButton(QStringLiteral("Remover"), TabDetalhes);
    remover->setObjectName(QStringLiteral("ButtonRemover"));
    remover->setAutoDefault(false);
    botoes->addWidget(adicionar);
    botoes->addWidget(remover);
    botoes->addStretch();
    auto *linha = new QHBoxLayout;
    linha->addWidget(ListaPastas, 1);
    linha->addLayout(botoes);
    LayoutDetalhes->addRow(linha);
    connect(adicionar, &QPushButton::clicked, this, [this] { Adicionar(); });
    connect(remover, &QPushButton::clicked, this, [this] { Remover(); });
    resize(480, 260);
}

QStringList TFormListaPastas::Pastas() const
{
    QStringList lista;
    for (int i = 0; i < ListaPastas->count(); ++i)
        lista << ListaPastas->item(i)->text();
    return lista;
}

void TFormListaPastas::Adicionar()
{
    // The current folder is where the chooser starts; an empty list has no current item, hence the
    // null test.
    const QListWidgetItem *atual = ListaPastas->currentItem();
    const QString pasta = escolherPasta()(this, atual ? atual->text() : QString());
    // The comparison is of exact text, so "C:/a" and "C:/a/" count as two folders.
    if (pasta.isEmpty() || Pastas().contains(pasta))
        return;
    ListaPastas->addItem(pasta);
    ListaPastas->setCurrentRow(ListaPastas->count() - 1);
}

void TFormListaPastas::Remover()
{
    // takeItem passes ownership to the caller, so the item must be deleted here. With no current
    // row it gets -1 and returns null, and deleting null does nothing.
    delete ListaPastas->takeItem(ListaPastas->currentRow());
}

TFormListaPastas::TEscolherPasta TFormListaPastas::SetEscolherPasta(TEscolherPasta escolher)
{
    // Returns the chooser it replaces, so the caller can put it back afterwards.
    return std::exchange(escolherPasta(), std::move(escolher));
}

// Has the signature of OnPesquisaCidade. While consultarCidade runs it, a newly typed key is
// already in the settings source that TOpenWeather was given.
QString PesquisarCidadeOpenWeather()
{
    QString nome;
    if (!TFormInput::Text(QStringLiteral("Nome da Cidade"), QStringLiteral("Informe o nome da Cidade:"), nome))
        return {};
    return TOpenWeather::CoordenadasDaCidade(nome);
}
