/*
 * Builds the settings page of the playout integration and moves its values between the widgets and
 * the parameters. LerParametros loads the parameters, the server list and the token;
 * GravarParametros writes them back, and until then the edits live in the widgets and in
 * m_servidores. The server fields edit the selected entry of m_servidores directly, so the
 * selection index decides which server is changed. After a change of selection or of the list,
 * atualizarLista redraws the names and mostrar refills the fields, with m_mostrando keeping that
 * refill from being taken as an edit.
 */
#include "FrameOrbentaAutomacaoConfig.h"

#include "../DirectoryEdit.h"
#include "../MapeamentoCaminhosForm.h"

#include "ui/MessageBoxes.h"

#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace P = OrbentaAutomacaoParametros;

namespace {

// Returns the widget with its own type, so a control can be created, named and stored in its
// member in one expression.
template <class W> W *frameAutomacaoControle(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

TFrameOrbentaAutomacaoConfig::TFrameOrbentaAutomacaoConfig(QWidget *owner)
    : TFrameBaseConfig(owner), m_servidores(std::make_unique<TServidoresAutomacao>(false))
{
    setObjectName(QStringLiteral("FrameOrbentaAutomacaoConfig"));
    // The parameters are registered before LerParametros or GravarParametros can use them.
    OrbentaAutomacaoParametros::Registrar(GetParamManager());
    auto *lo = new QVBoxLayout(this);
    lo->setContentsMargins(0, 0, 0, 0);

    auto *programacao = new QGroupBox(QStringLiteral("Programação"), this);
    auto *lp = new QFormLayout(programacao);
    CheckExportarComercial = frameAutomacaoControle(
        new QCheckBox(QStringLiteral("Exportar Programação Comercial"), programacao), "CheckExportarComercial");
    CheckStopLocal = frameAutomacaoControle(
        new QCheckBox(QStringLiteral("Adicionar STOP no final de cada Break Local"), programacao), "CheckStopLocal");
    CheckStopRede = frameAutomacaoControle(
        new QCheckBox(QStringLiteral("Adicionar STOP no final de cada Break Rede"), programacao), "CheckStopRede");
    CheckExportarMusical = frameAutomacaoControle(
        new QCheckBox(QStringLiteral("Exportar Programação Musical"), programacao), "CheckExportarMusical");
    EditCaminhoExportacao = frameAutomacaoControle(new TcxDirectoryEdit(programacao), "EditCaminhoExportacao");
    EditCaminhoExportacao->SetCaption(QStringLiteral("Exportação Programação"));
    EditCaminhoExportacao->SetDirectoryList(true);
    lp->addRow(CheckExportarComercial);
    lp->addRow(CheckStopLocal);
    lp->addRow(CheckStopRede);
    lp->addRow(CheckExportarMusical);
    lp->addRow(QStringLiteral("Exportação Programação:"), EditCaminhoExportacao);
    // The STOP options are meaningful only with the commercial export on. Turning it off disables
    // them but keeps their checks, so the choices are still saved and come back when it is turned
    // on again.
    connect(CheckExportarComercial, &QCheckBox::toggled, this, [this](bool on) {
        CheckStopLocal->setEnabled(on);
        CheckStopRede->setEnabled(on);
    });

    auto *comprovante = new QGroupBox(QStringLiteral("Comprovante de Irradiação"), this);
    auto *lc = new QVBoxLayout(comprovante);
    CheckCanalAuxiliar = frameAutomacaoControle(
        new QCheckBox(QStringLiteral("Incluir reproduções dos canais auxiliares"), comprovante), "CheckCanalAuxiliar");
    lc->addWidget(CheckCanalAuxiliar);

    auto *maquinas = new QGroupBox(QStringLiteral("Máquinas do Ar"), this);
    auto *lm = new QHBoxLayout(maquinas);
    auto *colunaLista = new QVBoxLayout;
    // The "Servidores" bar: its caption and the two actions.
    auto *barra = frameAutomacaoControle(new QWidget(maquinas), "BarraServidores");
    auto *lb = new QHBoxLayout(barra);
    lb->setContentsMargins(0, 0, 0, 0);
    ButtonAdicionar = frameAutomacaoControle(new QToolButton(barra), "ButtonAdicionar");
    ButtonAdicionar->setText(QStringLiteral("Adicionar"));
    ButtonAdicionar->setToolTip(QStringLiteral("Adicionar Servidor"));
    ButtonRemover = frameAutomacaoControle(new QToolButton(barra), "ButtonRemover");
    ButtonRemover->setText(QStringLiteral("Remover"));
    ButtonRemover->setToolTip(QStringLiteral("Remover Servidor"));
    lb->addWidget(new QLabel(QStringLiteral("Servidores"), barra));
    lb->addStretch();
    lb->addWidget(ButtonAdicionar);
    lb->addWidget(ButtonRemover);
    ListaServidores = frameAutomacaoControle(new QListWidget(maquinas), "ListaServidores");
    colunaLista->addWidget(barra);
    colunaLista->addWidget(ListaServidores);
    auto *campos = new QFormLayout;
    EditEndereco = frameAutomacaoControle(new QLineEdit(maquinas), "EditEndereco");
    EditEndereco->setPlaceholderText(QStringLiteral("servidor ou servidor/porta"));
    CheckBiblioteca =
        frameAutomacaoControle(new QCheckBox(QStringLiteral("Biblioteca de Áudio"), maquinas), "CheckBiblioteca");
    EditUsuario = frameAutomacaoControle(new QLineEdit(maquinas), "EditUsuario");
    EditSenha = frameAutomacaoControle(new QLineEdit(maquinas), "EditSenha");
    EditSenha->setEchoMode(QLineEdit::Password);
    ButtonTestar = frameAutomacaoControle(new QPushButton(QStringLiteral("Testar Conexão"), maquinas), "ButtonTestar");
    campos->addRow(QStringLiteral("Endereço:"), EditEndereco);
    campos->addRow(QString(), CheckBiblioteca);
    campos->addRow(QStringLiteral("Usuário:"), EditUsuario);
    campos->addRow(QStringLiteral("Senha:"), EditSenha);
    campos->addRow(QString(), ButtonTestar);
    lm->addLayout(colunaLista, 1);
    lm->addLayout(campos, 2);

    auto *token = new QWidget(this);
    auto *lt = new QHBoxLayout(token);
    lt->setContentsMargins(0, 0, 0, 0);
    // Read-only, so the token changes through LerParametros or GerarToken and not by typing.
    EditToken = frameAutomacaoControle(new QLineEdit(token), "EditToken");
    EditToken->setReadOnly(true);
    ButtonGerarToken =
        frameAutomacaoControle(new QPushButton(QStringLiteral("Gerar Token"), token), "ButtonGerarToken");
    lt->addWidget(new QLabel(QStringLiteral("Access Token:"), token));
    lt->addWidget(EditToken, 1);
    lt->addWidget(ButtonGerarToken);

    lo->addWidget(programacao);
    lo->addWidget(comprovante);
    lo->addWidget(maquinas, 1);
    lo->addWidget(token);
    auto *linhaPastas = new QHBoxLayout;
    linhaPastas->addStretch();
    linhaPastas->addWidget(CriarBotaoPastasEstacao(this));
    lo->addLayout(linhaPastas);

    // textEdited is emitted for typing and not for setText, so mostrar can fill the address, user
    // and password without writing back to a server. The old port is cleared before the new text
    // is set, so the port of the previous address is not carried over. The list is redrawn because
    // its entries show the address.
    connect(EditEndereco, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (TServidorAutomacao *s = m_servidores->Selecionado()) {
            s->SetPorta(0);
            s->SetNome(t);
            atualizarLista();
        }
    });
    connect(EditUsuario, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (TServidorAutomacao *s = m_servidores->Selecionado())
            s->Usuario = t;
    });
    connect(EditSenha, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (TServidorAutomacao *s = m_servidores->Selecionado())
            s->Senha = t;
    });
    // Unlike textEdited, toggled also fires when mostrar calls setChecked. Without the m_mostrando
    // guard, merely showing a server that holds the library would run this as if the user had
    // checked the box.
    connect(CheckBiblioteca, &QCheckBox::toggled, this, [this](bool on) {
        if (m_mostrando)
            return;
        TServidorAutomacao *s = m_servidores->Selecionado();
        if (!s)
            return;
        // At most one server holds the audio library.
        if (on)
            for (auto &outro : m_servidores->Itens)
                outro->BibliotecaAudio = false;
        s->BibliotecaAudio = on;
        atualizarLista();
    });
    // The lambdas drop the signal's bool and call the actions without arguments, so Remover and
    // GerarToken ask their question through Confirmar.
    connect(ButtonAdicionar, &QToolButton::clicked, this, [this] { Adicionar(); });
    connect(ButtonRemover, &QToolButton::clicked, this, [this] { Remover(); });
    connect(ButtonTestar, &QPushButton::clicked, this, [this] { TestarConexao(); });
    connect(ButtonGerarToken, &QPushButton::clicked, this, [this] { GerarToken(); });
    // itemClicked comes from the mouse and not from setCurrentRow, so atualizarLista can restore
    // the current row without calling Selecionar again.
    connect(ListaServidores, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Selecionar(ListaServidores->row(item)); });
    habilitar();
}

TFrameOrbentaAutomacaoConfig::~TFrameOrbentaAutomacaoConfig() = default;

void TFrameOrbentaAutomacaoConfig::LerParametros()
{
    TFrameBaseConfig::LerParametros();
    TParamManager &m = GetParamManager();
    CheckExportarComercial->setChecked(m.GetParamValue(P::ExportarComercial).toBool());
    CheckStopLocal->setChecked(m.GetParamValue(P::StopNoFinalBreakLocal).toBool());
    CheckStopRede->setChecked(m.GetParamValue(P::StopNoFinalBreakRede).toBool());
    CheckExportarMusical->setChecked(m.GetParamValue(P::ExportarMusical).toBool());
    EditCaminhoExportacao->SetPath(m.GetParamValue(P::CaminhoExportacao).toString());
    CheckCanalAuxiliar->setChecked(m.GetParamValue(P::ImportarCanalAuxiliar).toBool());
    // Set here as well because toggled fires only on a change: a box that was unchecked and is
    // loaded as false emits nothing, and the STOP options would keep their former state.
    CheckStopLocal->setEnabled(CheckExportarComercial->isChecked());
    CheckStopRede->setEnabled(CheckExportarComercial->isChecked());
    // The servers must be loaded before atualizarLista and mostrar, which read them from
    // m_servidores.
    m_servidores->Carregar();
    EditToken->setText(m.GetParamValue(P::AccessToken).toString());
    atualizarLista();
    mostrar();
}

void TFrameOrbentaAutomacaoConfig::GravarParametros()
{
    TFrameBaseConfig::GravarParametros();
    TParamManager &m = GetParamManager();
    m.SetParamValue(P::ExportarComercial, CheckExportarComercial->isChecked());
    m.SetParamValue(P::StopNoFinalBreakLocal, CheckStopLocal->isChecked());
    m.SetParamValue(P::StopNoFinalBreakRede, CheckStopRede->isChecked());
    m.SetParamValue(P::ExportarMusical, CheckExportarMusical->isChecked());
    m.SetParamValue(P::CaminhoExportacao, EditCaminhoExportacao->Path());
    m.SetParamValue(P::ImportarCanalAuxiliar, CheckCanalAuxiliar->isChecked());
    // Writes the servers as edited in memory; additions, removals and field changes made on the
    // page are not stored before this call.
    m_servidores->Salvar();
    m.SetParamValue(P::AccessToken, EditToken->text());
}

// Rebuilds the list in the order of Itens, so a row number is also a server index; Selecionar
// relies on that. An index of -1 leaves no row current.
void TFrameOrbentaAutomacaoConfig::atualizarLista()
{
    const int atual = m_servidores->SelecionadoIndex;
    ListaServidores->clear();
    for (const auto &s : m_servidores->Itens)
        ListaServidores->addItem(s->Identificacao());
    ListaServidores->setCurrentRow(atual);
}

// Copies the selected server into the fields, or empties them when none is selected. It must run
// after each change of selection, otherwise the fields would show one server while typing changes
// another.
void TFrameOrbentaAutomacaoConfig::mostrar()
{
    m_mostrando = true;
    const TServidorAutomacao *s = m_servidores->Selecionado();
    EditEndereco->setText(s ? s->NomeEPorta() : QString());
    CheckBiblioteca->setChecked(s && s->BibliotecaAudio);
    EditUsuario->setText(s ? s->Usuario : QString());
    EditSenha->setText(s ? s->Senha : QString());
    m_mostrando = false;
    habilitar();
}

// Controls that act on a server are usable only while one is selected; ButtonAdicionar is left out
// because it has to work on an empty list.
void TFrameOrbentaAutomacaoConfig::habilitar()
{
    const bool com = m_servidores->Selecionado() != nullptr;
    // The element type is spelled out because the pointers have different widget types, from which
    // a common one cannot be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{EditEndereco, CheckBiblioteca, EditUsuario, EditSenha,
                                                       ButtonTestar, ButtonRemover})
        w->setEnabled(com);
}

void TFrameOrbentaAutomacaoConfig::Adicionar()
{
    // While the selected server still has no name, a further click adds nothing, so repeated
    // clicks do not pile up blank entries.
    if (const TServidorAutomacao *s = m_servidores->Selecionado(); s && s->Nome().isEmpty())
        return;
    m_servidores->Add();
    atualizarLista();
    mostrar();
    EditEndereco->setFocus();
}

// A given `confirmar` replaces the dialog, which lets a caller answer the question without user
// interface. With no server selected nothing is asked.
void TFrameOrbentaAutomacaoConfig::Remover(const std::function<bool(const QString &)> &confirmar)
{
    const TServidorAutomacao *s = m_servidores->Selecionado();
    if (!s)
        return;
    // The question takes the name from the server before the removal; `s` must not be used after
    // Remover.
    const QString pergunta = QStringLiteral("Excluir servidor %1?").arg(s->Identificacao());
    if (!(confirmar ? confirmar(pergunta) : Confirmar(pergunta)))
        return;
    m_servidores->Remover(m_servidores->SelecionadoIndex);
    atualizarLista();
    mostrar();
}

void TFrameOrbentaAutomacaoConfig::Selecionar(int index)
{
    // Rows out of range are ignored. A click on the selected row ends here too, so a blank server
    // being filled in is not dropped by clicking it.
    if (index < 0 || index >= int(m_servidores->Itens.size()) || index == m_servidores->SelecionadoIndex)
        return;
    // A server left without an address is dropped.
    const int atual = m_servidores->SelecionadoIndex;
    // Erasing shifts the later servers down by one, so a target behind the erased one moves with
    // them. With a blank server at 1, a click on row 3 erases 1 and selects index 2, the same
    // server; a click on row 0 stays 0. The erased object is gone afterwards, so `s` must not be
    // used below this block.
    if (const TServidorAutomacao *s = m_servidores->Selecionado(); s && s->Nome().isEmpty()) {
        m_servidores->Itens.erase(m_servidores->Itens.begin() + atual);
        if (index > atual)
            --index;
    }
    m_servidores->SelecionadoIndex = index;
    atualizarLista();
    mostrar();
}

// Tests the selected server with the values now in memory, whether or not they have been saved.
void TFrameOrbentaAutomacaoConfig::TestarConexao()
{
    const TServidorAutomacao *s = m_servidores->Selecionado();
    if (!s)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erro;
    try {
        s->TestarConexao();
    } catch (const EError &e) {
        erro = e.message();
    }
    // The cursor is restored before a message box opens, so the user does not answer it under the
    // wait cursor. For this the error text is kept in `erro` instead of being shown in the catch
    // block.
    QApplication::restoreOverrideCursor();
    if (erro.isEmpty())
        MostrarInformacao(
            QStringLiteral("Teste de conexão com o servidor '%1' realizado com sucesso.").arg(s->Identificacao()));
    else
        MostrarErro(QStringLiteral("Teste de conexão com o servidor '%1' falhou.\r\n").arg(s->Identificacao()) + erro);
}

void TFrameOrbentaAutomacaoConfig::GerarToken(const std::function<bool(const QString &)> &confirmar)
{
    // The question protects a token that may already be in use: it is asked when one is present
    // that this page did not generate. An empty field, or a second click after generating, goes
    // straight on.
    if (!EditToken->text().isEmpty() && !m_tokenGerado) {
        const QString pergunta = QStringLiteral(
            "Deseja gerar um novo Token de Acesso?\r\n\r\nAo alterar o Token, o Orbenta Automação perderá a "
            "conexão com o servidor, impossbilitando a atualização dos metadados.");
        if (!(confirmar ? confirmar(pergunta) : Confirmar(pergunta)))
            return;
    }
    // The new token stands just in the field here; GravarParametros stores it.
    EditToken->setText(Guid::strip(Guid::create()));
    m_tokenGerado = true;
}
