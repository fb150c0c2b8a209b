/*
 * Extends the general export dialog with a choice of audio extension and a check that runs before
 * the export. The constructor adds the controls, takes over the export button, makes sure a KL
 * exporter is set and restores the last choice. A click then validates the form, lists the songs
 * without a file, asks whether to go on if there are some, saves the extension and passes it to
 * the exporter before the inherited Exportar runs. The check and the question are replaceable
 * functions, so the flow can run without a database or a message box.
 */
#include "FormKLAudioExportacao.h"

#include "KLAudio.h"
#include "KLAudioExportacao.h"

#include "ui/MessageBoxes.h"
#include "ui/controles/EditData.h"
#include "ui/forms/TratamentoExcecao.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString klParametroExtensao = QStringLiteral("KL_ExportacaoExtensao");

// The day's songs without an audio file, from the KL export's provider.
QStringList klSongsSemArquivo(const QDate &dia, int &linhas)
{
    // The provider lives just for this call. The day must be opened before the rows are counted or
    // the songs listed.
    TDMExportacaoKL dm;
    dm.Abrir(dia);
    linhas = dm.cdsExportacao->RecordCount();
    return dm.SongsSemArquivo();
}

} // namespace

// The order matters at the end: lerEscolha checks radio buttons and fills the edit, so it runs
// after they exist.
TFormKLAudioExportacaoMan::TFormKLAudioExportacaoMan(QWidget *owner) : TFormExportacaoDialog(owner)
{
    setObjectName(QStringLiteral("FormKLAudioExportacaoMan"));
    GrupoHora->hide();
    auto *grupo = new QGroupBox(QStringLiteral("Extensão:"), this);
    grupo->setObjectName(QStringLiteral("GrupoExtensao"));
    auto *lo = new QHBoxLayout(grupo);
    const auto radio = [&](const QString &texto, const char *nome) {
        auto *r = new QRadioButton(texto, grupo);
        r->setObjectName(QLatin1String(nome));
        lo->addWidget(r);
        return r;
    };
    RbNaoMudar = radio(QStringLiteral("&Não mudar"), "RbNaoMudar");
    RadioButtonWav = radio(QStringLiteral(".&wav"), "RadioButtonWav");
    RadioButtonMp3 = radio(QStringLiteral(".m&p3"), "RadioButtonMp3");
    RadioButtonOutra = radio(QStringLiteral("&Outra"), "RadioButtonOutra");
    EditExt = new QLineEdit(grupo);
    EditExt->setObjectName(QStringLiteral("EditExt"));
    lo->addWidget(EditExt);
    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    // Position 1 puts the group right after the dialog's first item, and the progress bar goes
    // last.
    if (auto *principal = qobject_cast<QVBoxLayout *>(layout())) {
        principal->insertWidget(1, grupo);
        principal->addWidget(Progresso);
    }
    // Typing selects "Outra"; clearing the edit unselects it.
    connect(EditExt, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (!texto.isEmpty()) {
            RadioButtonOutra->setChecked(true);
        } else if (RadioButtonOutra->isChecked()) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity is lifted for a moment. Afterwards no option is selected, which
            // ExportarKL refuses until the user picks one.
            RadioButtonOutra->setAutoExclusive(false);
            RadioButtonOutra->setChecked(false);
            RadioButtonOutra->setAutoExclusive(true);
        }
    });
    // Drops the connections from the button to this dialog. Left in place, the inherited one would
    // also run on a click and export without the checks.
    BotaoExportar->disconnect(this);
    connect(BotaoExportar, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { ExportarKL(); }); });
    SongsSemArquivo = klSongsSemArquivo;
    Perguntar = [](const QString &texto) { return Confirmar(texto); };
    // ExportarKL needs an exporter of this type; one of another kind, or none, is replaced here.
    if (!qobject_cast<TKLAudioExportacao *>(RadioExp()))
        SetRadioExp(new TKLAudioExportacao(this));
    lerEscolha();
}

// Selects the radio button from the stored extension, after moving over an old choice if there is
// one.
void TFormKLAudioExportacaoMan::lerEscolha()
{
    TParamManager &m = GetParamManager();
    // A choice an older version left in the dialog's own settings file moves into the setting
    // once; the section is then removed, so it never hides a later choice.
    try {
        TIniFile ini(m.AppDataFolder() + QStringLiteral("TFormKLAudioExportacaoMan.ini"));
        const QString secao = QStringLiteral("ExpKl");
        if (ini.load() && ini.sectionExists(secao)) {
            // The optional tells "nothing was chosen" (no value, setting untouched) from "do not
            // change" (an empty string, which is stored).
            std::optional<QString> escolha;
            if (ini.readBool(secao, QStringLiteral("RbNaoMudar")))
                escolha = QString();
            else if (ini.readBool(secao, QStringLiteral("RadioButtonMp3")))
                escolha = QStringLiteral(".mp3");
            else if (ini.readBool(secao, QStringLiteral("RadioButtonWav")))
                escolha = QStringLiteral(".wav");
            else if (ini.readBool(secao, QStringLiteral("RadioButtonOutra")))
                escolha = ini.readString(secao, QStringLiteral("EditExt"));
            if (escolha && m.HasParam(klParametroExtensao))
                m.SetParamValue(klParametroExtensao, *escolha);
            ini.eraseSection(secao);
            ini.save();
        }
    } catch (const EError &e) {
        // A failure with the old file is only logged; the dialog still opens with what the setting
        // holds.
        TLog::Instance().LogException(QStringLiteral("Exportação KL Áudio"), e);
    }
    const QString ext = m.HasParam(klParametroExtensao) ? m.GetParamValue(klParametroExtensao).toString() : QString();
    if (ext.isEmpty())
        RbNaoMudar->setChecked(true);
    else if (ext.compare(QLatin1String(".mp3"), Qt::CaseInsensitive) == 0)
        RadioButtonMp3->setChecked(true);
    else if (ext.compare(QLatin1String(".wav"), Qt::CaseInsensitive) == 0)
        RadioButtonWav->setChecked(true);
    else {
        RadioButtonOutra->setChecked(true);
        // The edit shows the extension without its dot, since Extensao puts one in front: ".ogg"
        // is shown as "ogg" and comes back as ".ogg".
        EditExt->setText(ext.startsWith(u'.') ? ext.mid(1) : ext);
    }
}

// Empty stands for "do not change", but also results when no button is checked; ExportarKL rules
// that case out first.
QString TFormKLAudioExportacaoMan::Extensao() const
{
    if (RadioButtonWav->isChecked())
        return QStringLiteral(".WAV");
    if (RadioButtonMp3->isChecked())
        return QStringLiteral(".MP3");
    if (RadioButtonOutra->isChecked())
        return u'.' + EditExt->text().trimmed();
    return {};
}

// Everything that can refuse the export comes before the setting is saved, so a refused or
// cancelled run leaves the stored extension as it was.
void TFormKLAudioExportacaoMan::ExportarKL()
{
    if (!EditData->Data().isValid())
        throw EValidationError(QStringLiteral("Data inválida."));
    if (!RbNaoMudar->isChecked() && !RadioButtonWav->isChecked() && !RadioButtonMp3->isChecked()
        && !RadioButtonOutra->isChecked())
        throw EValidationError(QStringLiteral("Você precisa selecionar uma extensão!"));
    if (RadioButtonOutra->isChecked() && EditExt->text().trimmed().isEmpty())
        throw EValidationError(QStringLiteral("Especifique a extensão que deseja!"));
    auto *exp = qobject_cast<TKLAudioExportacao *>(RadioExp());
    if (!exp)
        throw EValidationError(QStringLiteral("Sistema de automação não configurado!"));
    QStringList preparacao{QStringLiteral("Abrindo arquivos..."),
                           QStringLiteral("Verificando músicas sem arquivos...")};
    int linhas = 0;
    const QStringList semArquivo = SongsSemArquivo(EditData->Data(), linhas);
    // The maximum is set first because QProgressBar ignores a value above it: with the default of
    // 100, a value of 250 would be lost.
    Progresso->setMaximum(linhas);
    Progresso->setValue(linhas);
    preparacao << semArquivo;
    // The question is asked only when songs without a file were found.
    if (!semArquivo.isEmpty() && !Perguntar(QStringLiteral("Existem erros. Deseja exportar assim mesmo?"))) {
        preparacao << QStringLiteral("Exportação cancelada!");
        // No export follows to take the collected lines, so they are written to the exporter's log
        // here.
        for (const QString &l : std::as_const(preparacao))
            exp->EscreverLog(l);
        return;
    }
    const QString ext = Extensao();
    preparacao << QStringLiteral("Exportando...") << QStringLiteral("Extensão: \"%1\"").arg(ext);
    // Saved before the run, so the choice is kept even if the export fails.
    GetParamManager().SetParamValue(klParametroExtensao, ext);
    // Exportar takes no arguments: the extension and the lines gathered so far must be on the
    // exporter before it is called.
    exp->ExtensaoAudio = ext;
    exp->LogPreparacao = preparacao;
    Exportar();
}
