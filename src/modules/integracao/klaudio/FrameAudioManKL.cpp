/*
 * Adds a KL category picker to the song audio frame and keeps three things in step: the song's
 * category field, the combo box and the folder shown. SetDataModule ties the combo to the song's
 * dataset and creates the category data if none was supplied. Whatever changes the category, be it
 * a new song, a selection or the category forms, ends in AtualizarCaminho, which sets the label
 * and the start folder of the file dialog.
 */
#include "FrameAudioManKL.h"

#include "KLAudio.h"
#include "KLCategoriaForms.h"

#include "audio/MusicaAudio.h"
#include "ui/controles/FileNameEdit.h"
#include "ui/controles/LookupComboBox.h"

#include "ui/forms/TratamentoExcecao.h"

#include "core/ModuleManager.h"
#include "data/QueryDataSet.h"

#include "base/Exceptions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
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
    ButtonNovaCategoria = new QToolButton(grupo);
    ButtonNovaCategoria->setObjectName(QStringLiteral("ButtonNovaCategoria"));
    ButtonNovaCategoria->setText(QStringLiteral("Nova..."));
    ButtonEditarCategoria = new QToolButton(grupo);
    ButtonEditarCategoria->setObjectName(QStringLiteral("ButtonEditarCategoria"));
    ButtonEditarCategoria->setText(QStringLiteral("Editar..."));
    auto *linha = new QHBoxLayout;
    linha->addWidget(LookupCategoria, 1);
    linha->addWidget(ButtonNovaCategoria);
    linha->addWidget(ButtonEditarCategoria);
    LabelCaminho = new QLabel(grupo);
    LabelCaminho->setObjectName(QStringLiteral("LabelCaminho"));
    form->addRow(QStringLiteral("Categoria:"), linha);
    form->addRow(QStringLiteral("Caminho:"), LabelCaminho);
    // Position 0 places the group above the inherited controls.
    if (auto *principal = qobject_cast<QVBoxLayout *>(layout()))
        principal->insertWidget(0, grupo);
    connect(LookupCategoria, &TLookupComboBox::valorAlterado, this, [this](const TVariant &) { AtualizarCaminho(); });
    connect(ButtonNovaCategoria, &QToolButton::clicked, this, [this] { ExecutarNaTela([this] { NovaCategoria(); }); });
    connect(ButtonEditarCategoria, &QToolButton::clicked, this,
            [this] { ExecutarNaTela([this] { EditarCategoria(); }); });
}

// Defined here because the header only declares TDMKLCategoria, and the unique_ptr needs the
// complete type to delete it.
TFrameAudioManKL::~TFrameAudioManKL() = default;

// Takes no ownership: the caller keeps the object alive while the frame uses it. It must not be
// null, as it is used at once, and its lookups are opened before the combo lists them.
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
    // A data module that offers no song data gets the general behaviour alone; the category
    // controls stay as they were.
    if (!musica)
        return;
    // Categories set beforehand are kept, so calling SetCategorias first avoids creating the
    // frame's own.
    if (!m_categorias) {
        m_proprias = std::make_unique<TDMKLCategoria>();
        SetCategorias(m_proprias.get());
    }
    TDataSet &ds = musica->DataSetMusica();
    LookupCategoria->SetDataBinding(&ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")));
    // A closed dataset has no current record to read, so the combo is emptied instead.
    LookupCategoria->SetValor(ds.Active() ? ds.FieldByName(QStringLiteral("KL_CAT_CODIGO")).Value() : TVariant::null());
    AtualizarCaminho();
}

namespace {

// Looks the module up at each call and asserts that it is registered with the expected type, so
// callers get a usable reference.
TEntityModule &klModuloCategorias()
{
    auto *modulo = qobject_cast<TEntityModule *>(GetModuleManager().FindModule(TKLCategoriaModule::IdModulo));
    ORBENTA_ASSERT_MSG(modulo, QStringLiteral("Módulo de categorias do KL Áudio não registrado."));
    return *modulo;
}

} // namespace

// A form that ends without a new category leaves the song and the combo untouched.
void TFrameAudioManKL::NovaCategoria()
{
    if (!m_categorias || !klModuloCategorias().Novo(m_categorias))
        return;
    // Read straight after the form, while the dataset is on the new category's record.
    const TVariant codigo = m_categorias->cdsKLCategoria->FieldByName(QStringLiteral("KL_CAT_CODIGO")).Value();
    LookupCategoria->SetListSource(m_categorias->cdsKLCategoria);
    if (TField *campo = LookupCategoria->DataBinding()) {
        // A dataset in browse state accepts no assignment, so it is put in edit first. One already
        // being edited or inserted is left alone, which keeps the user's pending changes.
        if (campo->DataSet()->State() == TDataSetState::dsBrowse)
            campo->DataSet()->Edit();
        campo->SetValue(codigo);
    }
    // Set explicitly too, so the combo shows the new category even when no field is bound.
    LookupCategoria->SetValor(codigo);
    AtualizarCaminho();
}

void TFrameAudioManKL::EditarCategoria()
{
    const TVariant codigo = LookupCategoria->Valor();
    // Locate does more than test: it moves the dataset to the chosen category, which is the record
    // the form then edits. With no selection or an unknown code nothing opens.
    if (!m_categorias || codigo.isNullOrUnassigned()
        || !m_categorias->cdsKLCategoria->Locate(QStringLiteral("KL_CAT_CODIGO"), codigo))
        return;
    if (klModuloCategorias().Editar(m_categorias, true)) {
        // The description or folder may have changed, so list, selection and path are refreshed.
        // The song's own field is not written, as its code is the same.
        LookupCategoria->SetListSource(m_categorias->cdsKLCategoria);
        LookupCategoria->SetValor(codigo);
        AtualizarCaminho();
    }
}

void TFrameAudioManKL::AtualizarCaminho()
{
    const TVariant codigo = LookupCategoria->Valor();
    QString caminho;
    // With no category, or one without a known folder, the path stays empty, which clears the
    // label and the start folder left by the previous song.
    if (m_categorias && !codigo.isNullOrUnassigned())
        caminho = m_categorias->Caminho(codigo.toString()).value_or(QString());
    LabelCaminho->setText(caminho);
    EditArquivoAudio->SetPastaInicial(caminho);
}
