/*
 * Serves three needs around listeners: a birthday grid driven by a single date, a mail form that
 * fills its own recipients, and tool bar actions for the listener consult. The two forms each
 * create a `TDmOuvinte` of their own, while the actions work on the consult's data module and its
 * current record. In the birthday form the date feeds both the sign shown and the query. The mail
 * form loads once, after it first appears. Each action checks for a current listener first and
 * stops with an `EValidationError` raised inside `ExecutarNaTela`.
 */
#include "OuvintesConsultas.h"

#include "EnqueteData.h"
#include "EnqueteForms.h"
#include "MensagemOuvinte.h"
#include "OuvinteCon.h"
#include "OuvinteData.h"
#include "PromocaoForms.h"

#include "core/DmEmpresa.h"
#include "core/DmUsuario.h"
#include "core/NevraLib.h"
#include "data/CamposDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---- birthdays ----

TFormOuvintesAniversario::TFormOuvintesAniversario(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormOuvintesAniversario"));
    setWindowTitle(QStringLiteral("Ouvintes Aniversariantes"));
    // A child of the form, so Qt deletes it together with the form; a pointer taken from
    // `DmOuvinte()` must not be kept longer than that.
    m_dm = new TDmOuvinte(this);
    auto *label = new QLabel(QStringLiteral("&Data:"), LayoutControlFiltros);
    EditData = new TEditData(LayoutControlFiltros);
    EditData->setObjectName(QStringLiteral("EditData"));
    label->setBuddy(EditData);
    auto *labelSigno = new QLabel(QStringLiteral("&Signo:"), LayoutControlFiltros);
    EditSigno = new QLineEdit(LayoutControlFiltros);
    EditSigno->setObjectName(QStringLiteral("EditSigno"));
    // Read-only because the sign is derived: `dataAlterada` rewrites it from the date, so typed
    // text would be lost.
    EditSigno->setReadOnly(true);
    EditSigno->setMaximumWidth(120);
    labelSigno->setBuddy(EditSigno);
    ButtonSignos = new QToolButton(LayoutControlFiltros);
    ButtonSignos->setObjectName(QStringLiteral("ButtonSignos"));
    ButtonSignos->setText(QStringLiteral("..."));
    for (QWidget *w : std::initializer_list<QWidget *>{label, EditData, labelSigno, EditSigno, ButtonSignos})
        LayoutFiltros->addWidget(w);
    connect(EditData, &TEditData::dataAlterada, this, [this] { dataAlterada(); });
    connect(ButtonSignos, &QToolButton::clicked, this, [this] { MostrarSignos(); });
    SetDataSet(m_dm->cdsOuvintesAniversariantes);
}

// Both ends of a period are inclusive and each period starts the day after the previous one ends:
// Aquário stops at 19/02 and Peixes starts at 20/02. These are display texts only. The sign in
// `EditSigno` comes from `SignoDoZodiaco`, so changing a period here does not change that result.
QList<std::pair<QString, QString>> TFormOuvintesAniversario::Signos()
{
    // The names carry accents, so the literals are read as UTF-8; a Latin-1 conversion would
    // garble "Capricórnio".
    const auto s = [](const char *nome, const char *datas) {
        return std::pair<QString, QString>{QString::fromUtf8(nome), QString::fromUtf8(datas)};
    };
    return {s("Capricórnio", "22/12 a 20/01"), s("Aquário", "21/01 a 19/02"),   s("Peixes", "20/02 a 20/03"),
            s("Áries", "21/03 a 20/04"),       s("Touro", "21/04 a 20/05"),     s("Gêmeos", "21/05 a 20/06"),
            s("Câncer", "21/06 a 21/07"),      s("Leão", "22/07 a 22/08"),      s("Virgem", "23/08 a 22/09"),
            s("Libra", "23/09 a 22/10"),       s("Escorpião", "23/10 a 21/11"), s("Sagitário", "22/11 a 21/12")};
}

// The dialog lives on the stack and `exec()` blocks until it is closed; the layout and table are
// its children and go with it. Nothing is chosen here, so the date and the sign stay as they were.
void TFormOuvintesAniversario::MostrarSignos()
{
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("TFormSignos"));
    dialogo.setWindowTitle(QStringLiteral("Signos"));
    auto *l = new QVBoxLayout(&dialogo);
    const auto signos = Signos();
    auto *tabela = new QTableWidget(int(signos.size()), 2, &dialogo);
    tabela->setHorizontalHeaderLabels({QStringLiteral("Signo"), QStringLiteral("Período")});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    for (int i = 0; i < signos.size(); ++i) {
        tabela->setItem(i, 0, new QTableWidgetItem(signos[i].first));
        tabela->setItem(i, 1, new QTableWidgetItem(signos[i].second));
    }
    // Measured after the rows are filled, since the widths come from the cell contents.
    tabela->resizeColumnsToContents();
    l->addWidget(tabela);
    dialogo.resize(300, 380);
    dialogo.exec();
}

void TFormOuvintesAniversario::dataAlterada()
{
    const QDate d = EditData->Data();
    // An invalid date, as from an empty field, clears the sign instead of being passed to
    // `SignoDoZodiaco`.
    EditSigno->setText(d.isValid() ? SignoDoZodiaco(d) : QString());
}

void TFormOuvintesAniversario::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    EditData->SetData(QDate::currentDate());
    // Called directly so that the sign fits today's date without depending on `SetData` emitting
    // its signal.
    dataAlterada();
}

void TFormOuvintesAniversario::AbrirDataSet()
{
    m_dm->AbrirOuvintesAniversariantes(EditData->Data());
}

// ---- mail to the listeners ----

TFormEnviarEmailOuvintes::TFormEnviarEmailOuvintes(QWidget *owner) : TFormEnviarEmail(owner)
{
    setObjectName(QStringLiteral("TFormEnviarEmailOuvintes"));
    setWindowTitle(QStringLiteral("Enviar E-mail Ouvintes"));
    m_dm = new TDmOuvinte(this);
    SetRemetenteNome(GetDmEmpresa().EmpresaNome());
    // The user's own row as it is now (his e-mail may have been given after the module read it).
    AtualizarDmUsuario();
    const QString email = GetDmUsuario().UsuarioEmail();
    // A user whose e-mail is empty or only blanks is not added, so the list can start with no
    // recipient at all.
    if (!email.trimmed().isEmpty())
        AdicionarDestinatario(email, GetDmUsuario().UsuarioNome(), QString());
}

void TFormEnviarEmailOuvintes::FormShow()
{
    TFormEnviarEmail::FormShow();
    if (m_carregado)
        return;
    // Set before the load is queued, so showing the form again cannot queue a second one and add
    // the listeners twice. It also means that a load that fails is not repeated by the next show.
    m_carregado = true;
    // The zero timer runs the load once control is back in the event loop, so showing the form
    // does not wait for the query. With `this` as context the call is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { ExecutarNaTela([this] { CarregarOuvintes(); }); });
}

void TFormEnviarEmailOuvintes::CarregarOuvintes()
{
    ExecutarComCursorEspera([this] {
        // The query must be open before `CarregarDataSet` walks it for the name and mail columns.
        m_dm->AbrirOuvintesEnviarEmail();
        CarregarDataSet(*m_dm->cdsOuvintesEnviarEmail, QStringLiteral("NOME"), QStringLiteral("EMAIL"));
    });
}

// ---- the listener consult's actions ----

namespace {

// The focused listener's code and name; "Selecione um ouvinte!" without one.
std::pair<QString, QString> ouvinteFocado(TFormOuvinteCon &c)
{
    TDmOuvinte *dm = c.DmOuvinte();
    // The order of the tests matters: the data module must exist before its data set is touched,
    // and emptiness is asked only of an open set.
    if (!dm || !dm->cdsOuvintes->Active() || dm->cdsOuvintes->IsEmpty())
        throw EValidationError(QStringLiteral("Selecione um ouvinte!"));
    // Returned as strings of their own, so the callers can keep them while a dialog is open,
    // whatever happens to the current record meanwhile.
    return {CampoDe(*dm->cdsOuvintes, "CODIGO").AsString(), CampoDe(*dm->cdsOuvintes, "NOME").AsString()};
}

} // namespace

// Trimming is only for the test: "   " stores nothing, while " oi " is stored with its spaces.
// `Inserir` takes the text first and the listener second, the reverse of this function; both are
// strings, so the compiler would not notice a swap.
void TAcoesOuvinte::EnviarMensagem(const QString &ouvinteId, const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return;
    GetDmMensagemOuvinte().Inserir(texto, ouvinteId);
}

void TAcoesOuvinte::Adicionar(TFormOuvinteCon &consulta)
{
    // The handlers outlive this call, so they capture this pointer by value. The consult is both
    // parent of the actions and context of the connections, which therefore end with it. Nothing
    // checks for earlier actions: a second call would add the three again.
    TFormOuvinteCon *c = &consulta;
    QToolBar *barra = c->BarraFerramentas;
    auto *promocoes = new QAction(QStringLiteral("Inscrever em Promoções..."), c);
    promocoes->setObjectName(QStringLiteral("ActionInscreverPromocoes"));
    auto *enquete = new QAction(QStringLiteral("Responder Enquete..."), c);
    enquete->setObjectName(QStringLiteral("ActionResponderEnquete"));
    auto *mensagem = new QAction(QStringLiteral("Mensagem ao Locutor..."), c);
    mensagem->setObjectName(QStringLiteral("ActionMensagemLocutor"));
    barra->addSeparator();
    for (QAction *a : {promocoes, enquete, mensagem})
        barra->addAction(a);
    QObject::connect(promocoes, &QAction::triggered, c, [c] {
        ExecutarNaTela([c] {
            const auto [id, nome] = ouvinteFocado(*c);
            TFormOuvintePromocoes dialogo(id, nome, c);
            dialogo.exec();
            // Refreshed whatever way the dialog was closed, as its result is not examined.
            c->DmOuvinte()->cdsOuvintes->Refresh();
        });
    });
    QObject::connect(enquete, &QAction::triggered, c, [c] {
        ExecutarNaTela([c] {
            const auto [id, nome] = ouvinteFocado(*c);
            TDmEnquete enquetes;
            enquetes.cdsEnquete->Open();
            TQueryDataSet &ativas = *enquetes.cdsEnqueteAtiva;
            if (ativas.IsEmpty())
                throw EValidationError(QStringLiteral("Nenhuma enquete ativa hoje."));
            // Only the polls the listener has not answered yet.
            const QStringList respondidas = enquetes.EnquetesRespondidas(id);
            // The two lists run in step: entry i of both is the same poll. The picker shows
            // descriptions, but the question form needs the code, so a poll must be added to both
            // or to neither.
            QStringList descricoes;
            QStringList codigos;
            for (ativas.First(); !ativas.Eof(); ativas.Next()) {
                const QString codigo = CampoDe(ativas, "PESQUISAID").AsString();
                if (respondidas.contains(codigo.trimmed()))
                    continue;
                descricoes << CampoDe(ativas, "DESCRICAO").AsString();
                codigos << codigo;
            }
            // Reached only when there are active polls, hence a message different from the one for
            // no active poll.
            if (codigos.isEmpty())
                throw EValidationError(QStringLiteral("O ouvinte já respondeu as enquetes ativas de hoje."));
            // One active poll is asked at once; of several, the user picks one.
            int escolhida = 0;
            if (codigos.size() > 1) {
                bool ok = false;
                const QString texto =
                    QInputDialog::getItem(c, QStringLiteral("Responder Enquete"), nome, descricoes, 0, false, &ok);
                // Cancelling the choice ends the action quietly, without an error message.
                if (!ok)
                    return;
                escolhida = int(descricoes.indexOf(texto));
            }
            TFormEnquetePergunta::Executar(codigos.value(escolhida), id);
        });
    });
    QObject::connect(mensagem, &QAction::triggered, c, [c] {
        ExecutarNaTela([c] {
            const auto [id, nome] = ouvinteFocado(*c);
            QInputDialog dialogo(c);
            dialogo.setWindowTitle(QStringLiteral("Mensagem ao Locutor"));
            dialogo.setLabelText(nome);
            dialogo.setOption(QInputDialog::UsePlainTextEditForTextInput);
            // The option and the mode come before the search below, because the plain text editor
            // is there to be found only once the dialog uses it. If none is found, the dialog
            // still works, just without the wrap setting.
            dialogo.setInputMode(QInputDialog::TextInput);
            // A long message breaks into lines, as the announcer's card shows it.
            if (auto *editor = dialogo.findChild<QPlainTextEdit *>())
                editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            if (dialogo.exec() == QDialog::Accepted)
                EnviarMensagem(id, dialogo.textValue());
        });
    });
}
