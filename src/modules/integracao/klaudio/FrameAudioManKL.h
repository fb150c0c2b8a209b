#pragma once

// The song audio frame of KL Áudio: the general one with the song's KL category ("Categoria:",
// the song's KL_CAT_CODIGO) and the category's folder ("Caminho:"), where the audio file dialog
// starts.

#include "../FrameAudioMan.h"

#include <memory>

class QLabel;
class TDMKLCategoria;
class TLookupComboBox;

class TFrameAudioManKL : public TFrameAudioMan
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFrameAudioManKL(QWidget *owner = nullptr);
    ~TFrameAudioManKL() override;

    void SetDataModule(QObject *dataModule) override;
    // The categories shown (tests give their own; by default the frame's copy of the registry's).
    void SetCategorias(TDMKLCategoria *categorias);

    TLookupComboBox *LookupCategoria = nullptr;
    QLabel *LabelCaminho = nullptr;

    // Shows the chosen category's folder and starts the file dialog there.
    void AtualizarCaminho();

private:
    TDMKLCategoria *m_categorias = nullptr;
    std::unique_ptr<TDMKLCategoria> m_proprias;
};
