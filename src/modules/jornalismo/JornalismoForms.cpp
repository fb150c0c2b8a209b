/*
 * Builds the text editor, the text search window and the event editor, and ties their widgets to
 * data set fields by name. In the editors the constructor creates the widgets and SetDataModule
 * binds them, so the module has to be given before the form is shown. The rich text and the
 * all-companies box take another path: FormShow loads them and PrepararGravacao writes them back.
 * The search window turns its filters into conditions on the data set that also feeds its side
 * panel and report.
 */
#include "JornalismoForms.h"

#include "JornalismoData.h"
#include "JornalismoReport.h"

#include "core/DmUsuario.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "report/RichEditFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/grid/GridUtils.h"

#include "base/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The default stands in just for a parameter that does not exist. One that exists goes out as
// GetParamValue gives it, even when empty, so callers must cope with unusable values.
QVariant jornalismoParametro(const char *nome, const QVariant &padrao)
{
    TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    return p.HasParam(n) ? p.GetParamValue(n) : padrao;
}

} // namespace

TFormJornalismoMan::TFormJornalismoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormJornalismoMan"));
    setWindowTitle(QStringLiteral("Manutenção de Texto"));
    QWidget *pagina = cxTabSheetDetalhes;
    EditData = new QDateEdit(pagina);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setCalendarPopup(true);
    EditData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditHora = new QLineEdit(pagina);
    EditHora->setObjectName(QStringLiteral("EditHora"));
    // The mask wants digits around the colon but sets no range, so 29:75 can be typed here. An
    // empty box reads as ":" and not as an empty string.
    EditHora->setInputMask(QStringLiteral("99:99;_"));
    EditHora->setMaximumWidth(70);
    CheckTodasEmpresas = new QCheckBox(QStringLiteral("&Todas as empresas"), pagina);
    CheckTodasEmpresas->setObjectName(QStringLiteral("CheckTodasEmpresas"));
    auto *linhaData = new QWidget(pagina);
    auto *ld = new QHBoxLayout(linhaData);
    ld->setContentsMargins(0, 0, 0, 0);
    ld->addWidget(EditData);
    ld->addWidget(new QLabel(QStringLiteral("Hora:"), linhaData));
    ld->addWidget(EditHora);
    ld->addStretch();
    ld->addWidget(CheckTodasEmpresas);
    LayoutDetalhes->addRow(QStringLiteral("Data:"), linhaData);
    EditAssunto = new QLineEdit(pagina);
    EditAssunto->setObjectName(QStringLiteral("EditAssunto"));
    EditAssunto->setMaxLength(50);
    EditAssunto->setMinimumWidth(360);
    LayoutDetalhes->addRow(QStringLiteral("Assunto:"), EditAssunto);
    FrameTexto = new TDBRichEditFrame(pagina);
    FrameTexto->setObjectName(QStringLiteral("FrameTexto"));
    auto *barra = new QToolBar(pagina);
    barra->setObjectName(QStringLiteral("BarraFormatacao"));
    barra->addAction(FrameTexto->ActionNegrito());
    barra->addAction(FrameTexto->ActionItalico());
    barra->addAction(FrameTexto->ActionSublinhado());
    barra->addAction(QStringLiteral("Fonte..."), FrameTexto, [this] { FrameTexto->Fonte(); });
    LayoutDetalhes->addRow(barra);
    LayoutDetalhes->addRow(FrameTexto);
    CheckRevisado = new QCheckBox(QStringLiteral("Revisado"), pagina);
    CheckRevisado->setObjectName(QStringLiteral("CheckRevisado"));
    EditLidoEm = new QDateTimeEdit(pagina);
    EditLidoEm->setObjectName(QStringLiteral("EditLidoEm"));
    EditLidoEm->setReadOnly(true);
    EditLidoEm->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    auto *rodape = new QWidget(pagina);
    auto *lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(CheckRevisado);
    lr->addStretch();
    LabelLidoEm = new QLabel(QStringLiteral("Lido em"), rodape);
    lr->addWidget(LabelLidoEm);
    lr->addWidget(EditLidoEm);
    LayoutDetalhes->addRow(rodape);
    resize(640, 560);
}

TdmJornalismo *TFormJornalismoMan::DmJornalismo() const
{
    return qobject_cast<TdmJornalismo *>(DataModule());
}

// A module of another type ends the method early, with the widgets left unbound and no error
// raised. The base call comes first because DmJornalismo() asks the base for the module.
void TFormJornalismoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TdmJornalismo *dm = DmJornalismo();
    if (!dm)
        return;
    new TDateBinding(EditData, DataSource, QStringLiteral("DATA"));
    new TEditBinding(EditHora, DataSource, QStringLiteral("HORA"));
    new TEditBinding(EditAssunto, DataSource, QStringLiteral("ASSUNTO"));
    new TCheckBinding(CheckRevisado, DataSource, QStringLiteral("REVISADO"));
    new TDateBinding(EditLidoEm, DataSource, QStringLiteral("LIDO_EM"), true);
    FrameTexto->setCampo(dm->cdsJornalismo, QStringLiteral("TEXTO"));
}

// Fills what the bindings leave out, and the order matters: the text is loaded, then a new record
// gets its font, and the modified flag is cleared last.
void TFormJornalismoMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TdmJornalismo *dm = DmJornalismo();
    if (!dm || !dm->cdsJornalismo->Active())
        return;
    TQueryDataSet &j = *dm->cdsJornalismo;
    // LIDO_EM is null while the text is not flagged as read, and a date editor cannot show an
    // empty value, so the box and its label are hidden instead.
    const bool lido = !CampoDe(j, "LIDO_EM").IsNull();
    EditLidoEm->setVisible(lido);
    LabelLidoEm->setVisible(lido);
    // A null EMPRESA marks a text for every company; PrepararGravacao writes the same convention
    // back.
    CheckTodasEmpresas->setChecked(CampoDe(j, "EMPRESA").IsNull());
    FrameTexto->Carregar();
    if (j.State() == TDataSetState::dsInsert) {
        // A new text takes the newsroom's default font.
        QFont fonte(jornalismoParametro("FonteJornalismoNome", QStringLiteral("Times New Roman")).toString());
        // Qt refuses point sizes below 1. A parameter that is not a number turns into 0 in toInt()
        // and is raised to 1 here, while a missing one gives 12.
        fonte.setPointSize(qMax(1, jornalismoParametro("FonteJornalismoTamanho", 12).toInt()));
        FrameTexto->MemoTexto()->document()->setDefaultFont(fonte);
        FrameTexto->MemoTexto()->setCurrentFont(fonte);
    }
    // PrepararGravacao takes this flag as a sign of editing by the user, so changes made by
    // loading and by the font must not count.
    FrameTexto->MemoTexto()->document()->setModified(false);
    EditAssunto->setFocus();
}

// Runs after the base checks. Spaces and line breaks alone count as empty, since the plain text is
// trimmed before the test; the error carries the editor it concerns.
void TFormJornalismoMan::Validar()
{
    TFormBaseEditDx::Validar();
    if (FrameTexto->MemoTexto()->toPlainText().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("\"Texto\" é obrigatório."), FrameTexto->MemoTexto());
}

void TFormJornalismoMan::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TdmJornalismo *dm = DmJornalismo();
    if (!dm)
        return;
    TQueryDataSet &j = *dm->cdsJornalismo;
    // Untouched text is not written again, so a change of subject alone leaves the stored TEXTO as
    // it was. A null field is written even without typing, and the flag is then cleared so that a
    // second save does not repeat the work.
    if (FrameTexto->MemoTexto()->document()->isModified() || CampoDe(j, "TEXTO").IsNull()) {
        FrameTexto->Gravar();
        FrameTexto->MemoTexto()->document()->setModified(false);
    }
    TField &empresa = CampoDe(j, "EMPRESA");
    if (CheckTodasEmpresas->isChecked())
        empresa.Clear();
    else
        empresa.SetAsString(GetParamManager().CompanyID());
}

// Hands out a reference to one static function, so assigning to the result changes the question
// for every window of the process until it is set back.
std::function<bool(QWidget *)> &TFormJornalismoCon::PerguntaUmPorPagina()
{
    static std::function<bool(QWidget *)> pergunta = [](QWidget *) {
        return Confirmar(QStringLiteral("Deseja imprimir um texto por página?"));
    };
    return pergunta;
}

// Replaceable in the same way as the question. The report passed in is a local of ImprimirTextos,
// so a replacement must be done with it by the time it returns.
std::function<void(TDmJornalismoReport &, TdmJornalismo &, QWidget *)> &TFormJornalismoCon::Mostrar()
{
    static std::function<void(TDmJornalismoReport &, TdmJornalismo &, QWidget *)> mostrar =
        [](TDmJornalismoReport &report, TdmJornalismo &dm, QWidget *parent) { report.Visualizar(&dm, parent); };
    return mostrar;
}

TFormJornalismoCon::TFormJornalismoCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormJornalismoCon"));
    setWindowTitle(QStringLiteral("Textos"));
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosJornalismo"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    Periodo = new TPeriodoFrame(area);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    ComboAutor = new TLookupComboBox(area);
    ComboAutor->setObjectName(QStringLiteral("ComboAutor"));
    ComboAutor->setMinimumWidth(160);
    auto *lp = new QLabel(QStringLiteral("Período:"), area);
    lp->setBuddy(Periodo);
    auto *la = new QLabel(QStringLiteral("Autor:"), area);
    la->setBuddy(ComboAutor);
    grade->addWidget(lp, 0, 0);
    grade->addWidget(Periodo, 0, 1);
    grade->addWidget(la, 0, 2);
    grade->addWidget(ComboAutor, 0, 3);
    LayoutFiltros->addWidget(area);

    // The current text beside the grid.
    auto *divisor = new QSplitter(Qt::Horizontal, LayoutControlConteudo);
    divisor->setObjectName(QStringLiteral("SplitterTexto"));
    // The splitter takes the grid's place before the grid moves into it. Done the other way round,
    // the grid would already have left the layout, with no place to take.
    LayoutConteudo->replaceWidget(Grid, divisor);
    divisor->addWidget(Grid);
    auto *frame = new TDBRichEditFrame(divisor);
    frame->setObjectName(QStringLiteral("FrameTexto"));
    frame->MemoTexto()->setReadOnly(true);
    divisor->addWidget(frame);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    FrameTexto = frame;
    MemoTexto = frame->MemoTexto();

    // "Imprimir" prints the texts themselves, not the grid.
    disconnect(ActionImprimir, &QAction::triggered, this, nullptr);
    ActionImprimir->setVisible(true);
    connect(ActionImprimir, &QAction::triggered, this, [this] { executar([this] { ImprimirTextos(); }); });
    ManFormClass = &TFormJornalismoMan::staticMetaObject;
    // Opens on today's texts of the logged user.
    PesquisarOnShow = true;
}

// The wrong kind of module is an assertion failure here, as AplicarFiltros uses m_dm without
// testing it.
void TFormJornalismoCon::SetDataModule(TCustomDM *value)
{
    m_dm = qobject_cast<TdmJornalismo *>(value);
    ORBENTA_ASSERT(m_dm != nullptr);
    m_dm->AutoresOpen();
    TConfiguradorLookupComboBox::Executar(*ComboAutor, *m_dm->cdsAutores, {ocComboListaFixa});
    TFormBaseConsultaCadastro::SetDataModule(value);
    FrameTexto->setCampo(m_dm->cdsJornalismo, QStringLiteral("TEXTO"));
    // A search, a text saved by the editor or refreshed in place shows without a scroll.
    TDataSet *ds = m_dm->cdsJornalismo;
    // The frame is the receiver of both connections, so they end with it even if the data set
    // lives longer.
    connect(ds, &TDataSet::dataSetChanged, FrameTexto, &TDBRichEditFrame::Carregar, Qt::UniqueConnection);
    connect(ds, &TDataSet::rowChanged, FrameTexto, [this](int) { FrameTexto->Carregar(); });
}

// Sets today as both ends of the period and the logged user as author. With no user the author is
// null, which AplicarFiltros reads as no author filter.
void TFormJornalismoCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    const QDate hoje = TdmJornalismo::Agora()().date();
    Periodo->SetDataInicio(hoje);
    Periodo->SetDataFim(hoje);
    const QString usuario = GetDmUsuario().UsuarioID();
    ComboAutor->SetValor(usuario.isEmpty() ? TVariant::null() : TVariant(usuario));
}

// Adds to the base's conditions. A filter left empty adds none, so a period with just a start has
// no upper end.
void TFormJornalismoCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *m_dm->cdsJornalismo;
    const TVariant autor = ComboAutor->Valor();
    if (!autor.isNullOrUnassigned() && !autor.toString().isEmpty())
        ds.AddCondition(QStringLiteral("AUTOR_ID"), qcEqual, autor, false);
    if (!Periodo->InicioVazio())
        ds.AddCondition(QStringLiteral("DATA"), qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())),
                        false);
    // The bound is the start of the last day, and a DATA equal to it still matches. From 5 to 5
    // March therefore finds the texts of the 5th as long as DATA carries no time; the hour has its
    // own field.
    if (!Periodo->FimVazio())
        ds.AddCondition(QStringLiteral("DATA"), qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())),
                        false);
}

void TFormJornalismoCon::ImprimirTextos()
{
    if (!m_dm || !m_dm->cdsJornalismo->Active() || m_dm->cdsJornalismo->IsEmpty())
        return;
    // Nothing selected (a text just saved, the cursor moved by the keyboard): the text on the
    // cursor is printed, not an empty preview.
    if (Grid->SelectedRecords().empty() && Grid->FocusedRecord() >= 0)
        Grid->SelecionarRegistros({Grid->FocusedRecord()});
    const bool umPorPagina = PerguntaUmPorPagina()(this);
    GridUtils::ExecutarNasLinhasSelecionadas(*Grid, true, [&] {
        TDmJornalismoReport report;
        report.SepararPorPagina = umPorPagina;
        Mostrar()(report, *m_dm, this);
    });
}

// The boxes limit length alone: a day of "45" can be typed. Whether day, month and year form a
// date is checked by the data module.
TFormEventoMan::TFormEventoMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormEventoMan"));
    setWindowTitle(QStringLiteral("Evento"));
    QWidget *pagina = cxTabSheetDetalhes;
    EditDia = new QLineEdit(pagina);
    EditDia->setObjectName(QStringLiteral("EditDia"));
    EditDia->setMaxLength(2);
    EditDia->setMaximumWidth(50);
    ComboMes = new QComboBox(pagina);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    ComboMes->setMinimumWidth(140);
    EditAno = new QLineEdit(pagina);
    EditAno->setObjectName(QStringLiteral("EditAno"));
    EditAno->setMaxLength(4);
    EditAno->setMaximumWidth(70);
    EditDescricao = new QLineEdit(pagina);
    EditDescricao->setObjectName(QStringLiteral("EditDescricao"));
    EditDescricao->setMaxLength(100);
    EditDescricao->setMinimumWidth(320);
    LayoutDetalhes->addRow(QStringLiteral("Dia:"), EditDia);
    LayoutDetalhes->addRow(QStringLiteral("Mês:"), ComboMes);
    LayoutDetalhes->addRow(QStringLiteral("Ano:"), EditAno);
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
}

void TFormEventoMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    if (!DataSet() || !DataSet()->FindField(QStringLiteral("MES")))
        return;
    static const char *const meses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    std::vector<TImageComboBinding::TItem> itens;
    // MES holds two digits and the combo shows the name: m = 0 gives "01" with Janeiro, m = 11
    // gives "12" with Dezembro. The names are decoded as UTF-8 because of the ç in Março.
    for (int m = 0; m < 12; ++m)
        itens.push_back({QString::asprintf("%02d", m + 1), QString::fromUtf8(meses[m]), QString()});
    new TEditBinding(EditDia, DataSource, QStringLiteral("DIA"));
    new TImageComboBinding(ComboMes, DataSource, QStringLiteral("MES"), std::move(itens));
    new TEditBinding(EditAno, DataSource, QStringLiteral("ANO"));
    new TEditBinding(EditDescricao, DataSource, QStringLiteral("DESCRICAO"));
}
