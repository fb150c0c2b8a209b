#pragma once

// The song audio frame of KL Áudio: the general one with the song's KL category ("Categoria:",
// the song's KL_CAT_CODIGO) and the category's folder ("Caminho:"), where the audio file dialog
// starts.

#include "../FrameAudioMan.h"

#include <memory>

class QLabel;
class QToolButton;
class TDMKLCategoria;
class TLookupComboBox;

class TFrameAudioManKL : public TFrameAudioMan
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameAudioManKL(QWidget *owner = nullptr);
    ~TFrameAudioManKL() override;

    void SetDataModule(QObject *dataModule) override;
    // The categories shown (tests give their own; by default the frame's own, read from the server).
    void SetCategorias(TDMKLCategoria *categorias);

    TLookupComboBox *LookupCategoria = nullptr;
    QToolButton *ButtonNovaCategoria = nullptr;
    QToolButton *ButtonEditarCategoria = nullptr;
    QLabel *LabelCaminho = nullptr;

    // Shows the chosen category's folder and starts the file dialog there.
    void AtualizarCaminho();
    // Through the category module's edit form: a new category becomes the song's.
    void NovaCategoria();
    void EditarCategoria();

private:
    TDMKLCategoria *m_categorias = nullptr;
    std::unique_ptr<TDMKLCategoria> m_proprias;
};
