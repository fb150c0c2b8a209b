/*
 * Implements three modal dialogs: a date editor that can be empty, a read-only view of a song's
 * details and a list for picking a client. Static functions build each dialog on the stack, fill
 * it, show it and turn the result into a return value or a callback. They show it through an
 * optional function and fall back to exec(), so the steps around it can run without a user.
 * Carregar copies values out of the data set, which the dialog does not need afterwards.
 */
#include "PequenosDialogos.h"

#include "MessageBoxes.h"

#include "core/Abort.h"
#include "core/CustomDM.h"
#include "data/DataSet.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The dialog owns the box through its parent. The connection to accept() is a virtual call, so the
// check in TFormDialogData::accept runs when OK is pressed.
QDialogButtonBox *botoes(QDialog *d)
{
    auto *b = new QDialogButtonBox(d);
    b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    b->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}

} // namespace

TFormDialogData::TFormDialogData(QWidget *parent) : QDialog(parent), m_data(new QDateEdit(this))
{
    setWindowTitle(QStringLiteral("Data"));
    m_data->setCalendarPopup(true);
    m_data->setSpecialValueText(QStringLiteral(" ")); // the minimum shows as an empty editor
    // QDateEdit has no empty state, so this date stands for one and the editor starts on it. A
    // user who really means 30 December 1899 cannot be told from one who left the box empty.
    m_data->setMinimumDate(QDate(1899, 12, 30));
    m_data->setDate(m_data->minimumDate());
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Data:"), m_data);
    form->addRow(botoes(this));
}

// Undoes the mapping of setData: the editor's minimum comes back as DataVazia, other dates as they
// are.
TDateTime TFormDialogData::Data() const
{
    if (m_data->date() == m_data->minimumDate())
        return TDateTime(DataVazia);
    return TDateTime::fromDate(m_data->date());
}

// DataVazia is caught before date() is taken from it, since it is a marker and not a day to show.
void TFormDialogData::setData(TDateTime valor)
{
    m_data->setDate(valor.value() == DataVazia ? m_data->minimumDate() : valor.date());
}

void TFormDialogData::accept()
{
    // Throwing before QDialog::accept leaves the dialog open until a date is given; the editor is
    // passed as the control concerned.
    if (Data().value() == DataVazia)
        throw EValidationError(QStringLiteral("Informe uma data."), m_data);
    QDialog::accept();
}

TDateTime TFormDialogData::ObterData(const QString &titulo, TDateTime data,
                                     const std::function<int(TFormDialogData &)> &executar)
{
    TFormDialogData dialogo;
    dialogo.setWindowTitle(titulo);
    // Wide enough for its title beside the title bar's buttons ("Abrir ... mação" otherwise).
    dialogo.setMinimumWidth(dialogo.fontMetrics().horizontalAdvance(titulo) + 160);
    if (data.value() != DataVazia)
        dialogo.setData(data);
    const int resultado = executar ? executar(dialogo) : dialogo.exec();
    // Cancel leaves by exception, so a caller gets a value only from an accepted dialog.
    if (resultado != QDialog::Accepted)
        Abort();
    // With exec() this is a real date, because accept() refuses an empty one. An executar that
    // returns Accepted without calling accept() can still yield DataVazia.
    return dialogo.Data();
}

// ---------------------------------------------------------------------------------------------

namespace {
// Tied by position to the labels in the constructor: m_campos[1] sits beside "Interprete:" and
// shows INTERPRETE. Change both lists together, as a label without a column here would make the
// loops read past the end.
const char *const CamposInfo[] = {"CODIGO", "INTERPRETE", "TITULO", "AUTOR"};
}

TFormInfoAdicionais::TFormInfoAdicionais(QWidget *parent) : QDialog(parent), m_informacoes(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Informações Adicionais"));
    auto *grupo = new QGroupBox(QStringLiteral("CD"), this);
    auto *form = new QFormLayout(grupo);
    const QStringList rotulos{QStringLiteral("Código:"), QStringLiteral("Interprete:"), QStringLiteral("Título:"),
                              QStringLiteral("Autor(es):")};
    for (const QString &rotulo : rotulos) {
        auto *edit = new QLineEdit(grupo);
        edit->setReadOnly(true);
        m_campos << edit;
        form->addRow(rotulo, edit);
    }
    m_informacoes->setReadOnly(true);
    form->addRow(QStringLiteral("Comentários:"), m_informacoes);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(ok);
}

// With a closed or empty data set no field is looked up: the four line edits are blanked, and the
// comments and caption stay as they were.
void TFormInfoAdicionais::Carregar(const TDataSet &info)
{
    for (int i = 0; i < m_campos.size(); ++i)
        m_campos[i]->setText(
            info.Active() && !info.IsEmpty() ? info.FieldByName(QLatin1String(CamposInfo[i])).AsString() : QString());
    if (!info.Active() || info.IsEmpty())
        return;
    m_informacoes->setPlainText(info.FieldByName(QStringLiteral("INFORMACOES")).AsString());
    setWindowTitle(info.FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(" - ")
                   + info.FieldByName(QStringLiteral("INTERPRETE_1")).AsString());
}

// Reads a shown value back by its column name. Names that only feed the caption, such as NOME,
// give an empty string.
QString TFormInfoAdicionais::Campo(const QString &nome) const
{
    if (nome == QLatin1String("INFORMACOES"))
        return m_informacoes->toPlainText();
    for (int i = 0; i < m_campos.size(); ++i)
        if (nome == QLatin1String(CamposInfo[i]))
            return m_campos[i]->text();
    return {};
}

void TFormInfoAdicionais::Executar(int codMusica, const std::function<TDataSet *(int)> &abrir,
                                   const std::function<int(TFormInfoAdicionais &)> &executar)
{
    TFormInfoAdicionais dialogo;
    // A null data set is allowed and the dialog then opens blank; abrir itself must be set, since
    // calling an empty std::function throws.
    if (TDataSet *info = abrir(codMusica))
        dialogo.Carregar(*info);
    executar ? executar(dialogo) : dialogo.exec();
}

namespace {

// The one read of the dialog, through the session's data road.
class TPequenosDialogosInfoMusica : public TCustomDM
{
public:
    // Only declares the data set and its text parameter. The value has to be set before Open(), as
    // Executar does below.
    TPequenosDialogosInfoMusica()
    {
        cdsInfoAdicionais = &AddDataSet(QStringLiteral("cdsInfoAdicionais"), QStringLiteral("dspInfoAdicionais"));
        cdsInfoAdicionais->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCODMUSICA"));
    }
    TQueryDataSet *cdsInfoAdicionais = nullptr;
};

} // namespace

// A key that matches no record still shows the dialog, with blank boxes.
void TFormInfoAdicionais::Executar(const QString &musicaId, const std::function<int(TFormInfoAdicionais &)> &executar)
{
    TPequenosDialogosInfoMusica info;
    info.cdsInfoAdicionais->Params().ParamByName(QStringLiteral("PCODMUSICA")).SetValue(TVariant(musicaId));
    info.cdsInfoAdicionais->Open();
    TFormInfoAdicionais dialogo;
    dialogo.Carregar(*info.cdsInfoAdicionais);
    executar ? executar(dialogo) : dialogo.exec();
}

// ---------------------------------------------------------------------------------------------

TFormEscolherCliente::TFormEscolherCliente(QWidget *parent) : QDialog(parent), m_lista(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Escolher"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lista);
    layout->addWidget(botoes(this));
    // The click has already made the row current, so Escolhido returns the double-clicked client.
    connect(m_lista, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Row i of the list and m_codigos[i] belong to the same client, so both are cleared and filled
// together, and sorting the list alone would break the match. The data set is left at its end.
void TFormEscolherCliente::Carregar(TDataSet &clientes)
{
    m_lista->clear();
    m_codigos.clear();
    for (clientes.First(); !clientes.Eof(); clientes.Next()) {
        m_lista->addItem(clientes.FieldByName(QStringLiteral("NOMEFANTASIA")).AsString());
        m_codigos << clientes.FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    // Selecting the first row lets OK work at once.
    if (!m_codigos.isEmpty())
        m_lista->setCurrentRow(0);
}

QString TFormEscolherCliente::Escolhido() const
{
    const int row = m_lista->currentRow();
    // currentRow() is -1 when no row is current, which gives the empty string.
    return row >= 0 && row < m_codigos.size() ? m_codigos.at(row) : QString();
}

// Takes the hooks by value so it can fill in defaults. abrirClientes has none and must be set;
// pesquisar, informar and executar have a fallback, and without abrirCliente the choice is
// dropped.
void TFormEscolherCliente::Executar(THooks hooks)
{
    if (!hooks.pesquisar)
        hooks.pesquisar = []() -> std::optional<QString> {
            bool ok = false;
            const QString t =
                QInputDialog::getText(nullptr, QStringLiteral("Pesquisar Cliente"),
                                      QStringLiteral("Digite um trecho do nome:"), QLineEdit::Normal, {}, &ok);
            // Keeps a cancel apart from OK on an empty box: the first ends the search, the second
            // goes on with an empty text.
            return ok ? std::optional<QString>(t) : std::nullopt;
        };
    if (!hooks.informar)
        hooks.informar = [](const QString &t) { MostrarInformacao(t); };
    const std::optional<QString> trecho = hooks.pesquisar();
    if (!trecho)
        return;
    TDataSet *clientes = hooks.abrirClientes(*trecho);
    // The order of the tests keeps IsEmpty() from being called on a null or closed data set.
    if (!clientes || !clientes->Active() || clientes->IsEmpty()) {
        hooks.informar(NenhumCliente);
        return;
    }
    TFormEscolherCliente dialogo;
    dialogo.Carregar(*clientes);
    const int resultado = hooks.executar ? hooks.executar(dialogo) : dialogo.exec();
    // An empty code opens nothing, whether no row is current or the client's CODIGO is blank.
    if (resultado == QDialog::Accepted && !dialogo.Escolhido().isEmpty() && hooks.abrirCliente)
        hooks.abrirCliente(dialogo.Escolhido());
}

#include "moc_PequenosDialogos.cpp"
