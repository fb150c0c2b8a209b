#include "FrameAudioManKL.h"

#include "KLAudio.h"

#include "audio/MusicaAudio.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/controles/LookupComboBox.h"

#include "core/LookupData.h"
#include "data/QueryDataSet.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TFrameAudioManKL::TFrameAudioManKL(QWidget *owner) : TFrameAudioMan(owner)
{
    setObjectName(QStringLiteral("FrameAudioManKL"));
    auto *grupo = new QGroupBox(QStringLiteral("KL Áudio"), this);
    auto *form = new QFormLayout(grupo);
    LookupCategoria = new TLookupComboBox(grupo);
    LookupCategoria->setObjectName(QStringLiteral("LookupCategoria"));
    LookupCategoria->SetKeyFieldNames(QStringLiteral("KL_CAT_CODIGO"));
    LookupCategoria->SetListFieldNames({QStringLiteral("KL_CAT_DESCRICAO"), QStringLiteral("KL_CAT_CAMINHO")});
    LookupCategoria->SetListaFixa(true);
    LabelCaminho = new QLabel(grupo);
    LabelCaminho->setObjectName(QStringLiteral("LabelCaminho"));
    form->addRow(QStringLiteral("Categoria:"), LookupCategoria);
    form->addRow(QStringLiteral("Caminho:"), LabelCaminho);
    if (auto *principal = qobject_cast<QVBoxLayout *>(layout()))
        principal->insertWidget(0, grupo);
    connect(LookupCategoria, &TLookupComboBox::valorAlterado, this, [this](const TVariant &) { AtualizarCaminho(); });
}

TFrameAudioManKL::~TFrameAudioManKL() = default;

void TFrameAudioManKL::SetCategorias(TDMKLCategoria *categorias)
{
    m_categorias = categorias;
    m_categorias->OpenLookups();
    LookupCategoria->SetListSource(m_categorias->cdsKLCategoria);
}

void TFrameAudioManKL::SetDataModule(QObject *dataModule)
{
    TFrameAudioMan::SetDataModule(dataModule);
    auto *musica = dynamic_cast<IMusicaAudio *>(dataModule);
    if (!musica)
        return;
    if (!m_categorias) {
        m_proprias.reset(GetLookup().Copiar<TDMKLCategoria>(nullptr));
        SetCategorias(m_proprias.get());
    }
    TDataSet &ds = musica->DataSetMusica();
    LookupCategoria->SetDataBinding(&ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")));
    LookupCategoria->SetValor(ds.Active() ? ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")).Value() : TVariant::null());
    AtualizarCaminho();
}

void TFrameAudioManKL::AtualizarCaminho()
{
    const TVariant codigo = LookupCategoria->Valor();
    QString caminho;
    if (m_categorias && !codigo.isNullOrUnassigned())
        caminho = m_categorias->Caminho(codigo.toString()).value_or(QString());
    LabelCaminho->setText(caminho);
    EditArquivoAudio->SetPastaInicial(caminho);
}
