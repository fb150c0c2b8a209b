/*
 * Searches the stored broadcast log by free text and a date-time period and shows the rows in a
 * grid. The constructor builds the data set with two calculated text columns, hands it to the base
 * form and adds the period editors to the filter area. AntesDePesquisar rejects a search with
 * neither text nor an end date, and AplicarFiltros turns the period into conditions on HORARIO. An
 * editor resting at its minimum date counts as empty: logConData sets this up, and logConInformada
 * and LimparFiltros depend on it.
 */
#include "FormAutomacaoLogCon.h"

#include "core/CustomDM.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {

QDateTimeEdit *logConData(QWidget *pai, const char *nome)
{
    auto *e = new QDateTimeEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setCalendarPopup(true);
    e->setMinimumWidth(170);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The earliest date stands for "not given".
    e->setMinimumDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Qt shows this text instead of the value when the editor is at its minimum. It is a space
    // because an empty string would turn the feature off and show the date itself.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDateTime(e->minimumDateTime());
    return e;
}

// The minimum itself cannot serve as a bound: 01/01/2000 00:00:00 reads as an empty editor, while
// one second later already counts as given.
bool logConInformada(const QDateTimeEdit *e)
{
    return e->dateTime() != e->minimumDateTime();
}

} // namespace

TFormAutomacaoLogCon::TFormAutomacaoLogCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormAutomacaoLogCon"));
    setWindowTitle(QStringLiteral("Log Automação"));
    // m_log owns the data set; cdsLog is a plain pointer to the same object, valid while the form
    // lives.
    m_log = std::make_unique<TQueryDataSet>();
    cdsLog = m_log.get();
    cdsLog->setObjectName(QStringLiteral("cdsLog"));
    cdsLog->SetProvider(TCustomDM::DefaultProvider());
    cdsLog->SetProviderName(QStringLiteral("dspOrbentaAutomacaoLog"));
    cdsLog->AddField(QStringLiteral("ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    cdsLog->AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    cdsLog->AddField(QStringLiteral("MAQUINA"), TFieldType::ftString, 50).SetDisplayLabel(QStringLiteral("Máquina"));
    cdsLog->AddField(QStringLiteral("HORARIO"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Horário"));
    cdsLog->AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 260).SetDisplayLabel(QStringLiteral("Arquivo"));
    // The grid shows the action and the channel by their names.
    cdsLog->AddField(QStringLiteral("ACAO"), TFieldType::ftFixedChar, 1).SetVisible(false);
    cdsLog->AddField(QStringLiteral("CANAL"), TFieldType::ftFixedChar, 1).SetVisible(false);
    cdsLog->AddField(QStringLiteral("ACAO_TEXTO"), TFieldType::ftString, 20, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Ação"));
    cdsLog->AddField(QStringLiteral("CANAL_TEXTO"), TFieldType::ftString, 20, TFieldKind::fkCalculated)
        .SetDisplayLabel(QStringLiteral("Canal"));
    // Fills the two text columns from the hidden raw fields of the same row, so ACAO and CANAL
    // must stay in the data set although the grid hides them. ACAO "+" gives "Incluído"; a code
    // without a translation is shown as it is.
    cdsLog->OnCalcFields = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("ACAO_TEXTO"))
            .SetAsString(TextoAcao(ds.FieldByName(QStringLiteral("ACAO")).AsString()));
        ds.FieldByName(QStringLiteral("CANAL_TEXTO"))
            .SetAsString(TextoCanal(ds.FieldByName(QStringLiteral("CANAL")).AsString()));
    };
    SetDataSet(cdsLog);

    auto *periodo = new QWidget(LayoutControlFiltros);
    auto *lo = new QHBoxLayout(periodo);
    lo->setContentsMargins(0, 0, 0, 0);
    EditInicio = logConData(periodo, "EditInicio");
    EditFim = logConData(periodo, "EditFim");
    lo->addWidget(new QLabel(QStringLiteral("Período:"), periodo));
    lo->addWidget(EditInicio);
    lo->addWidget(new QLabel(QStringLiteral("a"), periodo));
    lo->addWidget(EditFim);
    lo->addStretch();
    if (QLayout *filtros = LayoutControlFiltros->layout())
        filtros->addWidget(periodo);
}

TFormAutomacaoLogCon::~TFormAutomacaoLogCon() = default;

QString TFormAutomacaoLogCon::TextoAcao(const QString &acao)
{
    if (acao == u">")
        return QStringLiteral("Reproduzido");
    if (acao == u"+")
        return QStringLiteral("Incluído");
    if (acao == u"~")
        return QStringLiteral("Movido");
    if (acao == u"-")
        return QStringLiteral("Excluído");
    return acao;
}

QString TFormAutomacaoLogCon::TextoCanal(const QString &canal)
{
    if (canal == u"P")
        return QStringLiteral("Playlist");
    if (canal == u"A")
        return QStringLiteral("Auxiliar");
    if (canal == u"D")
        return QStringLiteral("Disparo Rápido");
    return canal;
}

void TFormAutomacaoLogCon::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    // Text of blanks counts as no text. An end date is enough to go on; a start date by itself is
    // not.
    if (EditPesquisar->text().trimmed().isEmpty() && !logConInformada(EditFim))
        throw EValidationError(QStringLiteral("Informe um período ou trecho no campo pesquisar."));
}

void TFormAutomacaoLogCon::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    // The bounds are inclusive and independent, so one given alone leaves the period open on the
    // other side.
    if (logConInformada(EditInicio))
        cdsLog->AddCondition(QStringLiteral("HORARIO"), qcMajorOrEqual,
                             TVariant(TDateTime::fromDateTime(EditInicio->dateTime())));
    if (logConInformada(EditFim))
        cdsLog->AddCondition(QStringLiteral("HORARIO"), qcLessOrEqual,
                             TVariant(TDateTime::fromDateTime(EditFim->dateTime())));
}

void TFormAutomacaoLogCon::LimparFiltros()
{
    TFormBaseConsultaGrid::LimparFiltros();
    // The editors are null until the constructor creates them, after SetDataSet, so a call made
    // before that skips them. EditFim is created right after EditInicio, which is why one check
    // covers both.
    if (EditInicio) {
        EditInicio->setDateTime(EditInicio->minimumDateTime());
        EditFim->setDateTime(EditFim->minimumDateTime());
    }
}
