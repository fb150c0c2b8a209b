/*
 * Copies the rows of one category from the AudioVAULT catalogue into a dataset owned by the form,
 * from which the base form's import is fed. The constructor defines the fields,
 * CarregarMusicasPlayer fills the rows, and ArquivoAtual and PreencherMusica read the current row,
 * so their result depends on where the dataset is positioned. FinalizarImportacao closes the
 * dataset before the base class finishes its own work.
 */
#include "AudioVaultImportacaoMusicas.h"

#include "AudioVaultEventos.h"

#include "../RadioExp.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"
#include "core/CustomDM.h"
#include "playout/AccessBanco.h"

#include "base/Exceptions.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>

TFormAudioVaultImportacaoMusicas::TFormAudioVaultImportacaoMusicas(QWidget *owner)
    : TFormImportacaoMusicasPlayer(owner),
      FConexao(TRadioExp::Parametro(QStringLiteral("AV_AVAirMDB"), QString()).toString())
{
    setObjectName(QStringLiteral("FormAudioVaultImportacaoMusicas"));
    setWindowTitle(QStringLiteral("Importação de Músicas"));
    EditCategoria = new QLineEdit(QStringLiteral("MUS"), AreaLayout);
    EditCategoria->setObjectName(QStringLiteral("EditCategoria"));
    auto *linha = new QFormLayout;
    linha->addRow(QStringLiteral("Informe a categoria do áudio:"), EditCategoria);
    // Only a box layout has insertLayout, hence the cast; index 1 puts the row right after the
    // layout's first item.
    if (auto *lo = qobject_cast<QBoxLayout *>(AreaLayout->layout()))
        lo->insertLayout(1, linha);
    // The fields are defined once, here; CarregarMusicasPlayer closes and recreates the dataset on
    // them for each load.
    FDataSet.AddField(QStringLiteral("FILE"), TFieldType::ftString, 255);
    FDataSet.AddField(QStringLiteral("CLIENTID"), TFieldType::ftString, 255);
    FDataSet.AddField(QStringLiteral("DESCRIPTION"), TFieldType::ftString, 255);
    FDataSet.AddField(QStringLiteral("AUDIOLENGTH"), TFieldType::ftLargeint, 0);
    FDataSet.AddField(QStringLiteral("INTRO"), TFieldType::ftInteger, 0);
}

TFormAudioVaultImportacaoMusicas::~TFormAudioVaultImportacaoMusicas() = default;

QString TFormAudioVaultImportacaoMusicas::ArquivoAtual()
{
    return FDataSet.FieldByName(QStringLiteral("FILE")).AsString();
}

void TFormAudioVaultImportacaoMusicas::CarregarMusicasPlayer()
{
    const TTabelaAccess files = TAudioVaultUtils::LerCatalogo(FConexao, QStringLiteral("FILES"));
    // Checked before the dataset is emptied, so a catalogue that lacks a column stops the load
    // with that column's name and leaves the rows of an earlier load in place.
    for (const char *coluna : {"FILE", "CLIENTID", "DESCRIPTION", "AUDIOLENGTH", "INTRO", "CAT"})
        if (!files.PossuiColuna(QString::fromLatin1(coluna)))
            throw EExpectedError(
                QStringLiteral("O catálogo do AudioVAULT não tem a coluna %1.").arg(QString::fromLatin1(coluna)));
    // Used as typed, without trimming, so a blank typed with the category counts in the comparison
    // below.
    const QString categoria = EditCategoria->text();
    // Null and empty text both count as not filled.
    const auto preenchido = [&files](int i, const QString &coluna) {
        return !files.Nulo(i, coluna) && !files.Texto(i, coluna).isEmpty();
    };
    FDataSet.Close();
    FDataSet.CreateDataSet();
    // A row is copied only if it passes all the tests. The limit of 13 equals TamanhoMusica, the
    // longest song name the AudioVAULT factories accept: a code of 13 characters is kept, one of
    // 14 is skipped. The two limits should change together.
    for (int i = 0; i < files.Linhas(); ++i) {
        // Jet compares texts without letter case, as the catalogue's own query did.
        if (!preenchido(i, QStringLiteral("CLIENTID")) || !preenchido(i, QStringLiteral("DESCRIPTION"))
            || files.Nulo(i, QStringLiteral("FILE")) || files.Texto(i, QStringLiteral("FILE")).size() > 13
            || files.Nulo(i, QStringLiteral("CAT"))
            || files.Texto(i, QStringLiteral("CAT")).compare(categoria, Qt::CaseInsensitive) != 0)
            continue;
        FDataSet.Append();
        FDataSet.FieldByName(QStringLiteral("FILE")).SetAsString(files.Texto(i, QStringLiteral("FILE")));
        FDataSet.FieldByName(QStringLiteral("CLIENTID")).SetAsString(files.Texto(i, QStringLiteral("CLIENTID")));
        FDataSet.FieldByName(QStringLiteral("DESCRIPTION")).SetAsString(files.Texto(i, QStringLiteral("DESCRIPTION")));
        FDataSet.FieldByName(QStringLiteral("AUDIOLENGTH"))
            .SetAsInteger(files.Inteiro(i, QStringLiteral("AUDIOLENGTH")));
        FDataSet.FieldByName(QStringLiteral("INTRO")).SetAsInteger(files.Inteiro(i, QStringLiteral("INTRO")));
        FDataSet.Post();
    }
    // The appends leave the dataset on the last row added, while ArquivoAtual and PreencherMusica
    // read the current one, so it goes back to the start.
    FDataSet.First();
    TLog::Instance().LogMessage(
        QStringLiteral("Importação de Músicas - %1 registros no AudioVAULT").arg(FDataSet.RecordCount()));
}

void TFormAudioVaultImportacaoMusicas::PreencherMusica()
{
    // Only sets field values and neither opens nor posts the record, so the song dataset must
    // already be in insert or edit state when this runs.
    TDataSet &c = *DM().DataSet();
    c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
    c.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(LerCampo(QStringLiteral("CLIENTID")));
    c.FieldByName(QStringLiteral("NOME")).SetAsString(LerCampo(QStringLiteral("DESCRIPTION")));
    // AUDIOLENGTH is taken as milliseconds and stored as frames; INTRO is passed on without
    // conversion.
    c.FieldByName(QStringLiteral("TEMPO"))
        .SetAsInteger(
            TTimeFormat::MilisecondsToFrames(FDataSet.FieldByName(QStringLiteral("AUDIOLENGTH")).AsInteger()));
    c.FieldByName(QStringLiteral("INTRODUCAO")).SetAsInteger(FDataSet.FieldByName(QStringLiteral("INTRO")).AsInteger());
}

void TFormAudioVaultImportacaoMusicas::FinalizarImportacao()
{
    FDataSet.Close();
    TFormImportacaoMusicasPlayer::FinalizarImportacao();
}
