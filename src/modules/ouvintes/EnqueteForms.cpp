/*
 * Provides the poll screens: the edit form, the list of polls, the dialog that asks one listener,
 * and the search over counted results. They all work through TDmEnquete; the edit form and list
 * are handed theirs, while the dialog and the results screen create their own. Answer options are
 * shown as lines or combo items but stored as comma text, converted on load and on save. In the
 * dialog, Carregar has to run before the form is shown, because it fills the controls and keeps
 * the two keys that Confirmar stores with the answer.
 */
#include "EnqueteForms.h"

#include "EnqueteData.h"
#include "GeografiaData.h"
#include "OuvinteCon.h"

#include "core/Analytics.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/OrbentaLib.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/EditData.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace {

TLookupComboBox *enqueteLookup(QWidget *parent, const char *nome, TDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(nome));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(140);
    return combo;
}

// An empty string means nothing is chosen. AbrirResultado turns it into null for zone and city,
// while AbrirDataSet refuses it for the poll.
QString enqueteChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

// ---- the poll's edit form ----

TFormEnqueteMan::TFormEnqueteMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormEnqueteMan"));
    setWindowTitle(QStringLiteral("Enquete"));
    QWidget *d = cxTabSheetDetalhes;
    EditDescricao = new QLineEdit(d);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditDataInicio = new TEditData(d);
    EditDataInicio->setObjectName(QStringLiteral("EditDataInicio"));
    EditDataFim = new TEditData(d);
    EditDataFim->setObjectName(QStringLiteral("EditDataFim"));
    MemoPergunta = new QPlainTextEdit(d);
    MemoPergunta->setObjectName(QStringLiteral("MemoPergunta"));
    MemoPergunta->setMaximumHeight(80);
    EditRespostas = new QLineEdit(d);
    EditRespostas->setObjectName(QStringLiteral("EditRespostas"));
    // Matches the RESPOSTAS field, which the data module also declares read-only: the number is
    // shown, not typed.
    EditRespostas->setReadOnly(true);
    EditRespostas->setMaximumWidth(100);
    MemoRespostas = new QPlainTextEdit(d);
    MemoRespostas->setObjectName(QStringLiteral("MemoRespostas"));
    CheckOutrasRespostas = new QCheckBox(QStringLiteral("&Permitir Outras Respostas"), d);
    CheckOutrasRespostas->setObjectName(QStringLiteral("CheckOutrasRespostas"));
    CheckAtiva = new QCheckBox(QStringLiteral("Ativa"), d);
    CheckAtiva->setObjectName(QStringLiteral("CheckAtiva"));
    CheckTodasEmpresas = new QCheckBox(QStringLiteral("Todas as empresas"), d);
    CheckTodasEmpresas->setObjectName(QStringLiteral("CheckTodasEmpresas"));
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(EditDataInicio);
    periodo->addWidget(new QLabel(QStringLiteral("Data Fim:"), d));
    periodo->addWidget(EditDataFim);
    periodo->addStretch();
    auto *marcas = new QHBoxLayout;
    for (QCheckBox *c : {CheckOutrasRespostas, CheckAtiva, CheckTodasEmpresas})
        marcas->addWidget(c);
    marcas->addStretch();
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Período:"), periodo);
    LayoutDetalhes->addRow(QStringLiteral("Pergunta:"), MemoPergunta);
    LayoutDetalhes->addRow(QStringLiteral("Número de respostas:"), EditRespostas);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Resposta (apenas uma por linha):"), d));
    LayoutDetalhes->addRow(MemoRespostas);
    LayoutDetalhes->addRow(marcas);
    resize(560, 560);
}

// A data module of another class leaves m_dm null and the editors unbound, which is why the
// methods below test m_dm first. MemoRespostas and CheckTodasEmpresas get no binding, as their
// contents differ from the stored form; IniciarEdicao fills them and PrepararGravacao writes them
// back.
void TFormEnqueteMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmEnquete *>(value);
    if (!m_dm)
        return;
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
    new TDateBinding(EditDataInicio, DataSource, QStringLiteral("DATAINICIO"));
    new TDateBinding(EditDataFim, DataSource, QStringLiteral("DATAFIM"));
    new TMemoBinding(MemoPergunta, DataSource, QStringLiteral("PERGUNTA"));
    new TEditBinding(EditRespostas, DataSource, QStringLiteral("RESPOSTAS"));
    new TCheckBinding(CheckOutrasRespostas, DataSource, QStringLiteral("OUTRAS_RESPOSTAS"));
    new TCheckBinding(CheckAtiva, DataSource, QStringLiteral("HABILITADO"));
}

void TFormEnqueteMan::IniciarEdicao()
{
    TFormBaseEditDx::IniciarEdicao();
    if (!m_dm)
        return;
    const TDataSet &e = *m_dm->cdsEnquete;
    // The stored text Sim,"Não sei" shows as two lines, without the quotes.
    MemoRespostas->setPlainText(TextoVirgulas::Separar(CampoDe(e, "RESPOSTAPERGUNTA").AsString()).join(u'\n'));
    // A poll without a company belongs to all of them.
    CheckTodasEmpresas->setChecked(CampoDe(e, "EMPRESA").IsNull() || CampoDe(e, "EMPRESA").AsString().isEmpty());
    // With a single company the choice has no use, so the box is disabled. PrepararGravacao still
    // reads its state, so a poll for all companies remains one when saved.
    CheckTodasEmpresas->setEnabled(GetDmEmpresa().EmpresasCount() > 1);
}

// Copies the two unbound controls into the record before it is saved.
void TFormEnqueteMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    if (!m_dm)
        return;
    TDataSet &e = *m_dm->cdsEnquete;
    // Typing in an unbound control does not put the dataset into edit mode, so a change made only
    // there would otherwise reach fields that are not open for writing.
    if (e.State() != TDataSetState::dsEdit && e.State() != TDataSetState::dsInsert)
        e.Edit();
    QStringList opcoes;
    // Blank lines are dropped and the rest trimmed, so an empty line between Sim and Não sei does
    // not become an option of its own.
    for (const QString &linha : MemoRespostas->toPlainText().split(u'\n'))
        if (!linha.trimmed().isEmpty())
            opcoes << linha.trimmed();
    CampoDe(e, "RESPOSTAPERGUNTA").SetAsString(TextoVirgulas::Juntar(opcoes));
    // Clearing the field, rather than writing some special key, is what marks a poll as open to
    // every company.
    if (CheckTodasEmpresas->isChecked())
        CampoDe(e, "EMPRESA").Clear();
    else
        CampoDe(e, "EMPRESA").SetAsString(GetParamManager().CompanyID());
}

// ---- the polls' consult ----

TFormEnqueteCon::TFormEnqueteCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormEnqueteCon"));
    setWindowTitle(QStringLiteral("Enquetes"));
    ManFormClass = &TFormEnqueteMan::staticMetaObject;
}

// ---- asking one listener ----

std::function<int(TFormEnquetePergunta &)> &TFormEnquetePergunta::Exibir()
{
    // Returned by reference so that a caller can replace how the dialog is shown, for instance to
    // answer it without a modal loop. There is one function for the whole program, so a
    // replacement stays in force for later Executar calls. The default runs exec().
    static std::function<int(TFormEnquetePergunta &)> exibir = [](TFormEnquetePergunta &f) { return f.exec(); };
    return exibir;
}

TFormEnquetePergunta::TFormEnquetePergunta(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormEnquetePergunta"));
    setWindowTitle(QStringLiteral("Pergunta da Enquete"));
    // A data module of the dialog's own, freed with it, so loading a question does not move or
    // close datasets used by other screens.
    m_dm = new TDmEnquete(this);
    LabelDescricao = new QLabel(TabDetalhes);
    LabelDescricao->setObjectName(QStringLiteral("LabelDescricao"));
    QFont negrito = LabelDescricao->font();
    negrito.setBold(true);
    LabelDescricao->setFont(negrito);
    MemoPergunta = new QPlainTextEdit(TabDetalhes);
    MemoPergunta->setObjectName(QStringLiteral("MemoPergunta"));
    MemoPergunta->setReadOnly(true);
    MemoPergunta->setMaximumHeight(90);
    ComboResposta = new QComboBox(TabDetalhes);
    ComboResposta->setObjectName(QStringLiteral("ComboResposta"));
    ComboResposta->setMaxVisibleItems(16);
    LayoutDetalhes->addRow(LabelDescricao);
    LayoutDetalhes->addRow(MemoPergunta);
    LayoutDetalhes->addRow(QStringLiteral("Resposta:"), ComboResposta);
    resize(420, 260);
}

// Reads the poll and fills the controls. Closing first lets the new key take effect when the
// dialog is loaded again, and a key that finds no poll raises an error instead of showing an empty
// question.
void TFormEnquetePergunta::Carregar(const QString &codigoEnquete, const QString &codigoOuvinte)
{
    m_enquete = codigoEnquete;
    m_ouvinte = codigoOuvinte;
    TQueryDataSet &p = *m_dm->cdsEnquetePergunta;
    p.Close();
    p.Params().ParamByName(QStringLiteral("ID")).SetValue(TVariant(codigoEnquete));
    p.Open();
    if (p.IsEmpty())
        throw EValidationError(QStringLiteral("Enquete não encontrada."));
    LabelDescricao->setText(CampoDe(p, "DESCRICAO").AsString());
    MemoPergunta->setPlainText(CampoDe(p, "PERGUNTA").AsString());
    QStringList opcoes = TextoVirgulas::Separar(CampoDe(p, "RESPOSTAPERGUNTA").AsString());
    // The options appear alphabetically, whatever order they were typed in on the edit form.
    opcoes.sort(Qt::CaseInsensitive);
    ComboResposta->clear();
    // Qt selects the first item when items are added to an empty box, so the index has to be reset
    // further down.
    ComboResposta->addItems(opcoes);
    // Only the options, unless other answers are allowed.
    const bool livre = CampoDe(p, "OUTRAS_RESPOSTAS").AsString() != u"0";
    ComboResposta->setEditable(livre);
    // A typed answer is read from the edit line, so it need not be added to the list.
    if (livre)
        ComboResposta->setInsertPolicy(QComboBox::NoInsert);
    // No option chosen: OK on an untouched box stores nothing.
    ComboResposta->setCurrentIndex(-1);
    // In an editable box currentText() returns the edit line, so that has to be empty as well for
    // Confirmar to see no answer.
    if (livre)
        ComboResposta->setEditText(QString());
}

void TFormEnquetePergunta::FormShow()
{
    TFormBaseDialog::FormShow();
    ComboResposta->setFocus();
}

// A blank answer returns without storing and without an error, so a listener may decline to
// answer. The text is trimmed here and upper-cased by IncluirResposta.
void TFormEnquetePergunta::Confirmar()
{
    const QString resposta = ComboResposta->currentText().trimmed();
    if (resposta.isEmpty())
        return;
    m_dm->IncluirResposta(m_ouvinte, m_enquete, resposta);
    // Comes after the save, so an answer whose saving raised an error is not counted as an event.
    GetAnalytics().TrackEvent(QStringLiteral("Ouvintes"), QStringLiteral("Enquete Respondida"));
}

// Loads before showing, so an unknown poll raises its error with no dialog on screen. The result
// of the dialog is not used, since Confirmar has already stored any answer.
void TFormEnquetePergunta::Executar(const QString &codigoEnquete, const QString &codigoOuvinte)
{
    TFormEnquetePergunta dialogo;
    dialogo.Carregar(codigoEnquete, codigoOuvinte);
    Exibir()(dialogo);
}

// ---- the results ----

TFormEnqueteResultados::TFormEnqueteResultados(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormEnqueteResultados"));
    setWindowTitle(QStringLiteral("Resultado de Enquetes"));
    m_dm = new TDmEnquete(this);
    // Opens the polls before ComboEnquete is set up over them.
    m_dm->OpenLookups();
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosEnquete"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    // Takes two grid columns, the label in coluna and its field in the next, so the calls below
    // use columns 0, 2, 4 and 6.
    const auto rotulo = [area, grade](const QString &texto, QWidget *buddy, int linha, int coluna) {
        auto *label = new QLabel(texto, area);
        label->setBuddy(buddy);
        grade->addWidget(label, linha, coluna);
        grade->addWidget(buddy, linha, coluna + 1);
    };
    TLookup &l = GetLookup();
    ComboEnquete = enqueteLookup(area, "ComboEnquete", *m_dm->cdsEnquete);
    ComboZona = enqueteLookup(area, "ComboZona", *l.Obter<TZonaDM>()->cds);
    ComboCidade = enqueteLookup(area, "ComboCidade", *l.Obter<TCidadeDM>()->cds);
    ComboSexo = new QComboBox(area);
    ComboSexo->setObjectName(QStringLiteral("ComboSexo"));
    // The order matters: AbrirDataSet reads index 1 as F and index 2 as M.
    ComboSexo->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Feminino"), QStringLiteral("Masculino")});
    Periodo = new TPeriodoFrame(area);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    EditHoraInicio = new QTimeEdit(area);
    EditHoraInicio->setObjectName(QStringLiteral("EditHoraInicio"));
    EditHoraInicio->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    EditHoraFim = new QTimeEdit(area);
    EditHoraFim->setObjectName(QStringLiteral("EditHoraFim"));
    EditHoraFim->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *horario = new QWidget(area);
    auto *hl = new QHBoxLayout(horario);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(EditHoraInicio);
    hl->addWidget(new QLabel(QStringLiteral("a"), horario));
    hl->addWidget(EditHoraFim);
    IdadeFrame = new TIdadeFrame(area);
    rotulo(QStringLiteral("&Enquete:"), ComboEnquete, 0, 0);
    rotulo(QStringLiteral("&Zona:"), ComboZona, 1, 0);
    rotulo(QStringLiteral("&Cidade:"), ComboCidade, 0, 2);
    rotulo(QStringLiteral("Sexo:"), ComboSexo, 1, 2);
    rotulo(QStringLiteral("&Período:"), Periodo, 0, 4);
    rotulo(QStringLiteral("&Horário:"), horario, 1, 4);
    rotulo(QStringLiteral("&Idade:"), IdadeFrame, 0, 6);
    LayoutFiltros->addWidget(area);
    // The grid is tied to the results dataset here, but its rows only come when AbrirDataSet runs
    // the search.
    SetDataSet(m_dm->cdsEnqueteResultado);
}

// Sets the widest search: either sex, no dates, the whole day and ages 0 to 999. The poll, zone
// and city combos are not touched in this method.
void TFormEnqueteResultados::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    ComboSexo->setCurrentIndex(0);
    Periodo->SetDataInicio(QDate());
    Periodo->SetDataFim(QDate());
    EditHoraInicio->setTime(QTime(0, 0));
    EditHoraFim->setTime(QTime(23, 59, 59));
    IdadeFrame->EditIdadeInicio->setValue(0);
    IdadeFrame->EditIdadeFim->setValue(999);
}

// Checks the filters from the poll to the hours and stops at the first bad one, so the query runs
// only when all have passed.
void TFormEnqueteResultados::AbrirDataSet()
{
    const QString enquete = enqueteChave(ComboEnquete);
    if (enquete.isEmpty()) {
        ComboEnquete->setFocus();
        throw EValidationError(QStringLiteral("Selecione uma enquete!"));
    }
    // The two dates are compared only when both are given; a period may be open at either end.
    if (!Periodo->InicioVazio() && !Periodo->FimVazio())
        ValidarPeriodo(Periodo->DataInicio(), Periodo->DataFim());
    IdadeFrame->Validar();
    // The hours are compared on their own, whatever the dates, so 22:00 to 02:00 is refused even
    // when the period covers two days.
    if (EditHoraFim->time() < EditHoraInicio->time())
        throw EValidationError(QStringLiteral("Horário inicial maior que o final!"));
    const QString sexo = ComboSexo->currentIndex() == 1   ? QStringLiteral("F")
                         : ComboSexo->currentIndex() == 2 ? QStringLiteral("M")
                                                          : QString();
    // An invalid QDate tells AbrirResultado to leave that birth limit out.
    const QDate nascInicio = IdadeFrame->DataNascimentoInicioVazia() ? QDate() : IdadeFrame->GetDataNascInicio();
    const QDate nascFim = IdadeFrame->DataNascimentoFimVazia() ? QDate() : IdadeFrame->GetDataNascFim();
    // Date and hour join into one moment: day 1 at 08:00 to day 3 at 18:00 is sent as those two
    // limits, not as a daily window. Without a date the hour beside it has no effect.
    const QDateTime inicio =
        Periodo->InicioVazio() ? QDateTime() : QDateTime(Periodo->DataInicio(), EditHoraInicio->time());
    const QDateTime fim = Periodo->FimVazio() ? QDateTime() : QDateTime(Periodo->DataFim(), EditHoraFim->time());
    // City goes before zone and each end before its start, as AbrirResultado declares them.
    m_dm->AbrirResultado(sexo, enquete, nascFim, nascInicio, enqueteChave(ComboCidade), enqueteChave(ComboZona), fim,
                         inicio);
}

QString TFormEnqueteResultados::GetTituloRelatorio()
{
    // Both texts are filled in by a single arg() call, so a %1 or %2 inside a poll's description
    // stays as it is. The period is added only if at least one date was given.
    QString titulo = QStringLiteral("%1 - %2").arg(windowTitle(), ComboEnquete->currentText());
    if (!Periodo->InicioVazio() || !Periodo->FimVazio())
        titulo += QStringLiteral(" - ") + Periodo->DataInicio().toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral(" a ") + Periodo->DataFim().toString(QStringLiteral("dd/MM/yyyy"));
    return titulo;
}
