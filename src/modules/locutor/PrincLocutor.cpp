/*
 * Shows the clock, the date and the studio temperature in three panels, and lets the user hide
 * each one and open the temperature settings. A one-second timer drives the clock and the date,
 * while the temperature arrives through a handler that the constructor registers with
 * TTemperaturaAtualizador and the destructor removes. The three checkable actions hold the
 * visibility state: toggling one runs atualizarPaineis, loading sets them from the settings file,
 * and closing writes them back. The constructor's order matters, since atualizarPaineis uses all
 * the panels and all three actions.
 */
#include "PrincLocutor.h"

#include "TemperaturaAtualizador.h"
#include "TemperaturaConfig.h"
#include "TemperaturaProvider.h"

#include "core/Logging.h"
#include "ui/forms/TratamentoExcecao.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString SecaoLocutor = QStringLiteral("Locutor");

} // namespace

TFormPrincLocutor::TFormPrincLocutor(std::shared_ptr<ISessaoPrincipal> sessao, QWidget *owner)
    : TBaseMainForm(std::move(sessao), owner)
{
    setObjectName(QStringLiteral("TFormPrincLocutor"));
    setProperty("designCaption", QStringLiteral("Locutor"));

    // The three panels, between the work area and the base's status bar.
    dxStatusBarInfo = new QWidget(this);
    dxStatusBarInfo->setObjectName(QStringLiteral("dxStatusBarInfo"));
    auto *paineis = new QHBoxLayout(dxStatusBarInfo);
    paineis->setContentsMargins(2, 2, 2, 2);
    // criarPainel makes the labels children of dxStatusBarInfo, so that widget has to exist before
    // these calls.
    PainelRelogio = criarPainel("PainelRelogio");
    PainelTemperatura = criarPainel("PainelTemperatura");
    PainelData = criarPainel("PainelData");
    paineis->addWidget(PainelRelogio);
    paineis->addWidget(PainelTemperatura);
    paineis->addWidget(PainelData);
    paineis->addStretch();
    // Relies on the base window having a QVBoxLayout that holds StatusBar; the cast is unchecked,
    // so a change of layout in the base must be followed here.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(box->indexOf(StatusBar), dxStatusBarInfo);
    // Shows "--" until the first reading is reported.
    PainelTemperatura->setText(ExibirTemperatura(TemperaturaNenhuma));

    // The action is checked before toggled is connected. The other way round, the first setChecked
    // would run atualizarPaineis while the remaining action pointers are still null.
    const auto marca = [this](const char *nome, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this] { atualizarPaineis(); });
        return a;
    };
    ActionRelogio = marca("ActionRelogio", QStringLiteral("Rélogio"));
    ActionExibirTemperatura = marca("ActionExibirTemperatura", QStringLiteral("Temperatura"));
    ActionData = marca("ActionData", QStringLiteral("Data"));
    ObterMenuCategoria(QStringLiteral("&Exibir"))->addActions({ActionRelogio, ActionExibirTemperatura, ActionData});

    ActionTemperaturaConfigurar = new QAction(QStringLiteral("Configurar"), this);
    ActionTemperaturaConfigurar->setObjectName(QStringLiteral("ActionTemperaturaConfigurar"));
    connect(ActionTemperaturaConfigurar, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ConfigurarTemperatura(); }); });
    // With this policy Qt builds the popup menu from the widget's own actions, so adding the
    // action below is all the menu needs.
    dxStatusBarInfo->setContextMenuPolicy(Qt::ActionsContextMenu);
    dxStatusBarInfo->addAction(ActionTemperaturaConfigurar);
    ActionConfigurarTemperatura = new QAction(QStringLiteral("Configurar Temperatura"), this);
    ActionConfigurarTemperatura->setObjectName(QStringLiteral("ActionConfigurarTemperatura"));
    // Forwards to the other action, so both entries share one handler and its ExecutarNaTela
    // wrapping.
    connect(ActionConfigurarTemperatura, &QAction::triggered, ActionTemperaturaConfigurar, &QAction::trigger);
    // value(0) gives null when there are no entries yet, and the insertions then append. Otherwise
    // both go before the former first entry, which leaves the order: new action, separator, former
    // entries.
    QAction *primeira = dxBarFerramentas->actions().value(0);
    dxBarFerramentas->insertAction(primeira, ActionConfigurarTemperatura);
    dxBarFerramentas->insertSeparator(primeira);

    // The clock runs whatever the link to the server does.
    TimerRelogio = new QTimer(this);
    TimerRelogio->setObjectName(QStringLiteral("TimerRelogio"));
    TimerRelogio->setInterval(1000);
    connect(TimerRelogio, &QTimer::timeout, this, [this] { atualizarRelogio(); });
    TimerRelogio->start();
    // Fills the clock and the date now; the first timeout comes only a second later.
    atualizarRelogio();

    // Has to follow the creation of the panels and actions, because a stored "false" emits toggled
    // and so runs atualizarPaineis.
    CarregarConfiguracao();

    // The updater is made here: the temperature is read in this module only.
    QPointer<TFormPrincLocutor> janela(this);
    // The updater copies the handler before calling it, so a call may still be under way after the
    // handler was removed; the QPointer turns that call into nothing once the window is gone.
    // Passing this as the owner lets the destructor remove this window's handler and no other's.
    TTemperaturaAtualizador::Instance().SetOnTemperaturaModificada(
        [janela](int valor) {
            if (janela)
                janela->TemperaturaModificada(valor);
        },
        this);
}

TFormPrincLocutor::~TFormPrincLocutor()
{
    // Does nothing if another window has registered its handler since, so that one keeps receiving
    // readings.
    TTemperaturaAtualizador::Instance().ClearOnTemperaturaModificada(this);
}

QLabel *TFormPrincLocutor::criarPainel(const char *nome)
{
    auto *painel = new QLabel(dxStatusBarInfo);
    painel->setObjectName(QString::fromLatin1(nome));
    // 180 pixels, wider when the text needs it (the long date of a Wednesday in September).
    painel->setMinimumWidth(180);
    painel->setContentsMargins(8, 0, 8, 0);
    painel->setAlignment(Qt::AlignCenter);
    painel->setFrameShape(QFrame::StyledPanel);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPixelSize(19);
    painel->setFont(fonte);
    return painel;
}

QString TFormPrincLocutor::ExibirTemperatura(int valor)
{
    // Only the "none" value gives "--"; zero is a real reading and shows as "0°C".
    if (valor == TemperaturaNenhuma)
        return QStringLiteral("--");
    return QString::number(valor) + QStringLiteral("°C");
}

void TFormPrincLocutor::TemperaturaModificada(int valor)
{
    // Kept while the panel is hidden too, so it shows the last reading when shown again.
    PainelTemperatura->setText(ExibirTemperatura(valor));
    if (ActionExibirTemperatura->isChecked())
        TLog::Instance().LogMessage(QStringLiteral("Temperatura: Atualizada através de provider %1").arg(valor));
}

void TFormPrincLocutor::ConfigurarTemperatura()
{
    // Atualizar reads on the calling thread, so the new settings have taken effect by the time
    // this returns. Cancelling the dialog starts no reading.
    if (TFormTemperaturaConfig::Executar(this))
        TTemperaturaAtualizador::Instance().Atualizar();
}

void TFormPrincLocutor::EmpresaTrocada()
{
    TBaseMainForm::EmpresaTrocada();
    // The source, its address and the folders are company settings, so the reading made for the
    // former company no longer applies.
    TTemperaturaAtualizador::Instance().Atualizar();
}

void TFormPrincLocutor::atualizarRelogio()
{
    const QLocale local;
    // The long time format without its time zone ("14:05:09", not "14:05:09 BRT").
    QString formato = local.timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss ", and the trimming below drops the blank
    // that is left.
    formato.remove(u't');
    PainelRelogio->setText(local.toString(QTime::currentTime(), formato.trimmed()));
    // Set on each tick along with the clock, so the date turns at midnight without a timer of its
    // own.
    PainelData->setText(local.toString(QDate::currentDate(), QLocale::LongFormat));
}

void TFormPrincLocutor::atualizarPaineis()
{
    PainelRelogio->setVisible(ActionRelogio->isChecked());
    PainelTemperatura->setVisible(ActionExibirTemperatura->isChecked());
    PainelData->setVisible(ActionData->isChecked());
}

void TFormPrincLocutor::CarregarConfiguracao()
{
    try {
        TIniFile &ini = GetIni();
        // A missing entry counts as true, so a first run shows the panels.
        ActionRelogio->setChecked(ini.readBool(SecaoLocutor, QStringLiteral("ActionRelogio"), true));
        ActionExibirTemperatura->setChecked(
            ini.readBool(SecaoLocutor, QStringLiteral("ActionExibirTemperatura"), true));
        ActionData->setChecked(ini.readBool(SecaoLocutor, QStringLiteral("ActionData"), true));
    } catch (const EError &e) {
        // An unreadable settings file leaves the defaults.
        TLog::Instance().LogException(QStringLiteral("TFormPrincLocutor.CarregarConfiguracao"), e);
    }
    // Needed besides the toggled signal, which is emitted only on a change: when all the stored
    // values are true nothing is emitted. It also applies whatever was read before a failure.
    atualizarPaineis();
}

void TFormPrincLocutor::SalvarConfiguracao()
{
    try {
        TIniFile &ini = GetIni();
        ini.writeBool(SecaoLocutor, QStringLiteral("ActionRelogio"), ActionRelogio->isChecked());
        ini.writeBool(SecaoLocutor, QStringLiteral("ActionExibirTemperatura"), ActionExibirTemperatura->isChecked());
        ini.writeBool(SecaoLocutor, QStringLiteral("ActionData"), ActionData->isChecked());
        ini.save();
    } catch (const EError &e) {
        // Writing the settings never keeps the window from closing.
        TLog::Instance().LogException(QStringLiteral("TFormPrincLocutor.SalvarConfiguracao"), e);
    }
}

void TFormPrincLocutor::FormClose(bool &liberar)
{
    // The states are saved on the first pass only. The flag is set before saving, so a failed
    // attempt is logged once and not repeated if FormClose runs again.
    if (!m_configuracaoSalva) {
        m_configuracaoSalva = true;
        SalvarConfiguracao();
    }
    TBaseMainForm::FormClose(liberar);
}
