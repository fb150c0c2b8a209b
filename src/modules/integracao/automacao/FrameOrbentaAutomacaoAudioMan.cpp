/*
 * Adds an EOM editor to the general audio frame and binds it to the song's data set. The binding
 * goes through m_fonteEOM, which gets its data set in SetDataModule.
 */
#include "FrameOrbentaAutomacaoAudioMan.h"

#include "audio/MusicaAudio.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"

#include <QFormLayout>
#include <QLineEdit>

TFrameOrbentaAutomacaoAudioMan::TFrameOrbentaAutomacaoAudioMan(QWidget *owner)
    : TFrameAudioMan(owner), m_fonteEOM(new TDataSource(this))
{
    setObjectName(QStringLiteral("FrameOrbentaAutomacaoAudioMan"));
    EditEOM = new QLineEdit(this);
    EditEOM->setObjectName(QStringLiteral("EditEOM"));
    EditEOM->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    EditEOM->setMaximumWidth(120);
    auto *linha = new QFormLayout;
    linha->addRow(QStringLiteral("EOM:"), EditEOM);
    // Index 1 places the row right after the first entry of the base frame's layout.
    if (auto *lo = qobject_cast<QBoxLayout *>(layout()))
        lo->insertLayout(1, linha);
    new TEditBinding(EditEOM, m_fonteEOM, QStringLiteral("EOM"));
}

void TFrameOrbentaAutomacaoAudioMan::SetDataModule(QObject *dataModule)
{
    TFrameAudioMan::SetDataModule(dataModule);
    // A data module that does not implement IMusicaAudio leaves the source as it was. The
    // comparison avoids assigning the same data set again when the module is set twice.
    if (auto *musica = dynamic_cast<IMusicaAudio *>(dataModule);
        musica && m_fonteEOM->DataSet() != &musica->DataSetMusica())
        m_fonteEOM->SetDataSet(&musica->DataSetMusica());
}
