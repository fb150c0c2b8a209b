#pragma once

// The preview of an image pasted into the attachments: the picture, and the description the
// attachment will carry. On OK the image is written as a JPEG into a new temporary file ("img"
// prefix, ".jpg"), which the caller attaches and deletes.
//
//   std::optional<TAnexoInfo> info = TFormPrevisualizarColagem::Executar(imagem);

#include "AnexosFrame.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

class TFormPrevisualizarColagem : public QDialog
{
    Q_OBJECT
public:
    static inline const QString MensagemSemNome = QStringLiteral("Informe um nome para o arquivo.");

    explicit TFormPrevisualizarColagem(const QImage &imagem, QWidget *parent = nullptr);

    QLineEdit *EditDescricao() const { return m_descricao; }
    // Raises EValidationError naming the description box while it is blank.
    void accept() override;

    // The window's size for an image: the image plus 60 x 150 pixels, within 360x310 and 800x600.
    static QSize TamanhoJanela(const QSize &imagem);

    // Shows the preview modally (`executar` replaces exec() in tests); nothing when cancelled.
    // Raises EValidationError when the image cannot be written.
    static std::optional<TAnexoInfo> Executar(const QImage &imagem,
                                              const std::function<int(TFormPrevisualizarColagem &)> &executar = {});

private:
    QImage m_imagem;
    QLabel *m_figura;
    QLineEdit *m_descricao;
};
