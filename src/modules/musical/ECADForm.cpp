/*
 * Lets the user search the songs of a period and hour range, mark how they were performed, and
 * export the report as a zip. One data module, owned by the form, feeds the grid, the warnings,
 * the actions and the export, so an edit made in the grid's rows goes through the same data set
 * the export starts from. The search overrides check the period, open that data set from one of
 * two sources and then show at most one warning. Exporting asks for a folder, fills in the station
 * data, generates the lines and only then writes the file.
 */
#include "ECADForm.h"

#include "MusicalParametros.h"
#include "core/SeamRegistry.h"

#include "ECADDataDM.h"
#include "ECADExportacao.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "ProgMusDialogos.h"

#include "core/AppInfo.h"
#include "core/DmUsuario.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

// The function object lives inside the function, so it is built on first use. The seam declaration
// below and any caller of SetAbrirProgramacao can therefore reach it whatever the order in which
// static objects are initialised.
static TFormECADCon::TAbrirProgramacao &ecadAbrirProgramacao()
{
    static TFormECADCon::TAbrirProgramacao abrir;
    return abrir;
}

// The music module's main window opens the day of a row.
static const TSeamDeclaration seamEcadAbrirProgramacao(QStringLiteral("TFormECADCon::SetAbrirProgramacao"),
                                                       [] { return bool(ecadAbrirProgramacao()); }, {1});

// Call this before creating the form: the constructor reads it once to decide whether the action
// is visible. The click handler reads it again each time, so a later replacement is used by open
// forms too, but it does not make a hidden action appear.
void TFormECADCon::SetAbrirProgramacao(TAbrirProgramacao abrir)
{
    ecadAbrirProgramacao() = std::move(abrir);
}

// Returns a reference, so assigning to the result replaces the question for every form of the
// program. The default chooser gives an empty string when the user cancels, which the export
// action takes as "do nothing".
std::function<QString(QWidget *, const QString &)> &TFormECADCon::PerguntaPasta()
{
    static std::function<QString(QWidget *, const QString &)> pergunta = [](QWidget *parent, const QString &titulo) {
        return QFileDialog::getExistingDirectory(parent, titulo, QString(), QFileDialog::ShowDirsOnly);
    };
    return pergunta;
}

TFormECADCon::TFormECADCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormECADCon"));
    setWindowTitle(QStringLiteral("Relatório ECAD"));
    m_dm = new TECADDataDM(this);

    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosECAD"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Período:"), filtros));
    FramePeriodo = new TPeriodoFrame(filtros);
    FramePeriodo->setObjectName(QStringLiteral("FramePeriodo"));
    // Room for "dd/mm/yyyy" in both dates.
    for (QWidget *edit :
         {static_cast<QWidget *>(FramePeriodo->EditInicio), static_cast<QWidget *>(FramePeriodo->EditFim)})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 70);
    lf->addWidget(FramePeriodo);
    lf->addSpacing(12);
    lf->addWidget(new QLabel(QStringLiteral("Faixa Horária:"), filtros));
    ComboHoraInicio = ProgMusComboHoras(filtros, "ComboHoraInicio");
    ComboHoraFim = ProgMusComboHoras(filtros, "ComboHoraFim");
    lf->addWidget(ComboHoraInicio);
    lf->addWidget(new QLabel(QStringLiteral("a"), filtros));
    lf->addWidget(ComboHoraFim);
    ComboHoraFim->setCurrentIndex(23);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);

    LabelAviso = new QLabel(LayoutControlConteudo);
    LabelAviso->setObjectName(QStringLiteral("LabelAviso"));
    LabelAviso->setWordWrap(true);
    LabelAviso->setStyleSheet(
        QStringLiteral("QLabel { background: #fff4c2; color: #8a1f11; padding: 4px; font-weight: bold; }"));
    LabelAviso->hide();
    LayoutConteudo->insertWidget(0, LabelAviso);

    const auto acao = [this](const QString &texto, const char *nome) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        BarraFerramentas->addAction(a);
        return a;
    };
    ActionAbrirMusica = acao(QStringLiteral("Abrir Cadastro da Música"), "ActionAbrirMusica");
    ActionAbrirProgramacao = acao(QStringLiteral("Abrir Programação Musical"), "ActionAbrirProgramacao");
    // Decided once per form; atualizarAcoesECAD changes only the enabled state, never the
    // visibility.
    ActionAbrirProgramacao->setVisible(bool(ecadAbrirProgramacao()));
    ActionMecanica = acao(QStringLiteral("Mecânica"), "ActionMecanica");
    ActionMecanica->setToolTip(QStringLiteral("Tipo de Execução das músicas selecionadas: Mecânica"));
    ActionAoVivo = acao(QStringLiteral("Ao Vivo"), "ActionAoVivo");
    ActionAoVivo->setToolTip(QStringLiteral("Tipo de Execução das músicas selecionadas: Ao Vivo"));
    ActionExportar = acao(QStringLiteral("ECAD - EXP Compactado"), "ActionExportar");
    connect(ActionAbrirMusica, &QAction::triggered, this, [this] { executar([this] { AbrirRegistro(); }); });
    connect(ActionAbrirProgramacao, &QAction::triggered, this, [this] {
        executar([this] {
            TQueryDataSet &ds = *m_dm->cdsECAD;
            // Everything is checked again at click time, since the stored function and the data
            // set can both have changed since the action was enabled. The current row supplies the
            // day and the hour to open.
            if (ecadAbrirProgramacao() && ds.Active() && !ds.IsEmpty())
                ecadAbrirProgramacao()(ds.FieldByName(QStringLiteral("DATA")).AsDateTime().date(),
                                       int(ds.FieldByName(QStringLiteral("HORA")).AsInteger()));
        });
    });
    connect(ActionMecanica, &QAction::triggered, this,
            [this] { executar([this] { DefinirTipoExecucao(QStringLiteral("M")); }); });
    connect(ActionAoVivo, &QAction::triggered, this,
            [this] { executar([this] { DefinirTipoExecucao(QStringLiteral("V")); }); });
    connect(ActionExportar, &QAction::triggered, this, [this] {
        executar([this] {
            // The folder is asked for before the wait cursor goes on, so the user does not work in
            // the chooser under an hourglass. Only Exportar runs inside it.
            const QString pasta =
                PerguntaPasta()(this, QStringLiteral("Selecione a pasta para salvar o arquivo para o ECAD."));
            if (pasta.isEmpty())
                return;
            ExecutarComCursorEspera([&] { Exportar(pasta); });
            MostrarInformacao(QStringLiteral("Exportação realizada com sucesso na pasta:") + QStringLiteral("\r\n")
                              + pasta);
        });
    });

    PermitirPesquisarTodos = false;
    SetDataSet(m_dm->cdsECAD);
    // The report keeps the schedule's order: the grid neither sorts nor reorders it.
    Grid->SetSortingAllowed(false);
    // The times of day ("hh:mm:ss") and durations read as the user reads them are the fields'
    // own texts (TECADDataDM), the grid's print and export included.
    connect(m_dm->cdsECAD, &TDataSet::dataSetChanged, this, &TFormECADCon::atualizarAcoesECAD);
    // Moving to another row matters as well as reloading: whether the song can be opened depends
    // on the current row's MUSICA_ID.
    connect(m_dm->cdsECAD, &TDataSet::scrolled, this, &TFormECADCon::atualizarAcoesECAD);
    atualizarAcoesECAD();
}

void TFormECADCon::atualizarAcoesECAD()
{
    TQueryDataSet &ds = *m_dm->cdsECAD;
    const bool linhas = ds.Active() && !ds.IsEmpty();
    // The field is read only when there is a current row, because && stops at a false `linhas`. A
    // row without a song id keeps the other actions but cannot open the song.
    ActionAbrirMusica->setEnabled(linhas && !ds.FieldByName(QStringLiteral("MUSICA_ID")).AsString().isEmpty());
    ActionAbrirProgramacao->setEnabled(linhas);
    ActionMecanica->setEnabled(linhas);
    ActionAoVivo->setEnabled(linhas);
    ActionExportar->setEnabled(linhas);
}

void TFormECADCon::FiltroPadrao()
{
    // The previous calendar month, every hour.
    const QDate hoje = QDate::currentDate();
    // Going to the 1st before stepping back keeps the day valid in every month and crosses the
    // year by itself: 15 January 2024 becomes 1 January 2024, then 1 December 2023.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    FramePeriodo->SetDataInicio(inicio);
    // The last day is the first plus the month's length less one: 1 February 2024 has 29 days, so
    // 28 are added and the period ends on the 29th.
    FramePeriodo->SetDataFim(inicio.addDays(inicio.daysInMonth() - 1));
    ComboHoraInicio->setCurrentIndex(0);
    ComboHoraFim->setCurrentIndex(23);
}

void TFormECADCon::AntesDePesquisar()
{
    FramePeriodo->Validar(false);
}

void TFormECADCon::AbrirDataSet()
{
    // The positions in the combos are passed as the hours, not their texts, so the entries must
    // stay in hour order starting at 0.
    const int inicio = ComboHoraInicio->currentIndex();
    const int fim = ComboHoraFim->currentIndex();
    // Whichever source is opened, the rest of the form reads cdsECAD, so both must provide the
    // fields used here: MUSICA_ID, DATA, HORA and TIPO_EXECUCAO.
    if (GetIntegracaoFactory().ECADLogAutomacao())
        m_dm->AbrirAutomacao(FramePeriodo->DataInicio(), FramePeriodo->DataFim(), inicio, fim,
                             MusicalParametros::Ligado("Quorvel_ImportarCanalAuxiliar"));
    else
        m_dm->AbrirMusical(FramePeriodo->DataInicio(), FramePeriodo->DataFim(), inicio, fim);
}

void TFormECADCon::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    // Starts empty on each search, so a warning left by the previous one disappears when the new
    // result has nothing to report.
    QString aviso;
    const QString dias = m_dm->DiasSemProgramacao();
    if (m_dm->QtdeDiasSemProgramacao() == 1)
        aviso = QStringLiteral("Relatório incompleto, não há programação para o dia ") + dias;
    else if (m_dm->QtdeDiasSemProgramacao() > 1)
        aviso = QStringLiteral("Relatório incompleto, não há programação para os dias: ") + dias;
    // Tested last and assigned over the text above: when days are missing and a duration is
    // invalid too, only the duration warning is shown.
    if (m_dm->TempoInvalido())
        aviso = QStringLiteral("Música com tempo inválido. Revise o cadastro das músicas antes de enviar o relatório.");
    LabelAviso->setText(aviso);
    LabelAviso->setVisible(!aviso.isEmpty());
    atualizarAcoesECAD();
}

QString TFormECADCon::GetTituloRelatorio()
{
    // The three texts go into a single arg call, which replaces all markers in one pass; a "%"
    // followed by a digit inside one of them is not taken for another marker.
    return QStringLiteral("%1 - Faixa Horária %2 a %3")
        .arg(windowTitle() + QStringLiteral(" ") + FramePeriodo->PeriodoPorExtenso(), ComboHoraInicio->currentText(),
             ComboHoraFim->currentText());
}

void TFormECADCon::AbrirRegistro()
{
    TQueryDataSet &ds = *m_dm->cdsECAD;
    if (!ds.Active() || ds.IsEmpty())
        return;
    const QString musica = ds.FieldByName(QStringLiteral("MUSICA_ID")).AsString();
    if (musica.isEmpty())
        return;
    auto *dm = new TMusicaDM(this);
    dm->cdsMusica->GetRecordByPK(TVariant(musica));
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(dm);
    const bool salvo = form->Editar(true);
    // Deletion waits for the event loop, because the form was given this module and may still
    // refer to it. Should an exception skip this line, the parent frees the module with the
    // window.
    dm->deleteLater();
    // A saved song can change what the rows and the warnings show, so the search is run again;
    // otherwise the grid is left alone.
    if (salvo)
        Pesquisar();
}

void TFormECADCon::DefinirTipoExecucao(const QString &tipo)
{
    TQueryDataSet &ds = *m_dm->cdsECAD;
    if (!ds.Active() || ds.IsEmpty())
        return;
    // With nothing selected, the change applies to the current row.
    std::vector<int> linhas = Grid->SelectedRecords();
    if (linhas.empty())
        linhas.push_back(ds.CurrentRow());
    // The loop moves the data set's current record, so the user's place is kept here and restored
    // after the last row.
    const TBookmark marca = ds.GetBookmark();
    TField &campo = ds.FieldByName(QStringLiteral("TIPO_EXECUCAO"));
    for (int linha : linhas) {
        // Selected rows count from 0 and record numbers from 1: row 0 is record 1. CurrentRow,
        // added above when the selection is empty, is counted from 0 as well.
        ds.SetRecNo(linha + 1);
        ds.Edit();
        campo.SetAsString(tipo);
        ds.Post();
    }
    ds.GotoBookmark(marca);
}

void TFormECADCon::PrepararExportacao(TECADExportacao &ecad)
{
    ecad.CodigoECAD = MusicalParametros::Inteiro("ECAD_CODIGO_EMISSORA", 0);
    TQueryDataSet emissora;
    emissora.SetProvider(TCustomDM::DefaultProvider());
    emissora.SetProviderName(QStringLiteral("dspECADEmissora"));
    emissora.AddField(QStringLiteral("CODIGO"), TFieldType::ftFixedChar, 38);
    emissora.AddField(QStringLiteral("RAZAOSOCIAL"), TFieldType::ftString, 100);
    emissora.AddField(QStringLiteral("CGC_CPF"), TFieldType::ftString, 18);
    emissora.AddField(QStringLiteral("EMAIL"), TFieldType::ftString, 50);
    emissora.Open();
    // Without a row the name, CNPJ and e-mail stay empty, and it is left to the check in Gerar to
    // refuse the export.
    if (!emissora.IsEmpty()) {
        ecad.RazaoSocial = emissora.FieldByName(QStringLiteral("RAZAOSOCIAL")).AsString();
        ecad.SetCNPJ(emissora.FieldByName(QStringLiteral("CGC_CPF")).AsString());
        ecad.Email = emissora.FieldByName(QStringLiteral("EMAIL")).AsString();
    }
    // An empty version is replaced by a text, so this header value is never blank.
    const QString versao = AppInfo::version();
    ecad.VersaoAplicacao = versao.isEmpty() ? QStringLiteral("Não disponível!") : versao;
}

// The order matters: Gerar needs the station data, and Salvar names the file after the first song,
// which Gerar puts into the same object. Code 123 with a first song in March 2024 gives
// "000000123032024.exp", zipped under the same name. If Gerar raises on missing data, Salvar is
// not reached and nothing is written or logged.
QString TFormECADCon::Exportar(const QString &pasta)
{
    TECADExportacao ecad;
    PrepararExportacao(ecad);
    QStringList linhas;
    ecad.Gerar(*m_dm, linhas);
    const QString zip = ecad.Salvar(pasta, linhas);
    TLog::Instance().LogMessage(QStringLiteral("Musical: ECAD Exportado ") + zip);
    return zip;
}
