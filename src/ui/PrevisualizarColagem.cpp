/*
 * Previews a pasted image, asks for its description and saves the image as a temporary JPEG.
 * Executar runs the whole sequence and returns the trimmed description with the file's path. The
 * file is created only after the dialog is accepted, so a cancel leaves nothing on disk.
 */
#include "PrevisualizarColagem.h"

#include "base/Exceptions.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QVBoxLayout>

TFormPrevisualizarColagem::TFormPrevisualizarColagem(const QImage &imagem, QWidget *parent)
    : QDialog(parent), m_imagem(imagem), m_figura(new QLabel), m_descricao(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Colar Imagem"));
    auto *layout = new QVBoxLayout(this);
    m_figura->setAlignment(Qt::AlignCenter);
    m_figura->setPixmap(QPixmap::fromImage(imagem));
    auto *rolagem = new QScrollArea(this);
    // The scroll area takes ownership of the label, which was created without a parent.
    rolagem->setWidget(m_figura);
    // Lets the label grow to fill the area, so a small image is centred; a larger one scrolls.
    rolagem->setWidgetResizable(true);
    layout->addWidget(rolagem, 1);
    auto *form = new QFormLayout;
    m_descricao->setObjectName(QStringLiteral("EditDescricao"));
    form->addRow(QStringLiteral("Descrição:"), m_descricao);
    layout->addLayout(form);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
    resize(TamanhoJanela(imagem.size()));
}

QSize TFormPrevisualizarColagem::TamanhoJanela(const QSize &imagem)
{
    // A 400x200 image gives 460x350, a 10x10 one the minimum 360x310 and a 2000x1000 one the
    // maximum 800x600.
    return {qBound(360, imagem.width() + 60, 800), qBound(310, imagem.height() + 150, 600)};
}

void TFormPrevisualizarColagem::accept()
{
    // Blanks alone do not count as a description, matching the trimmed text Executar returns.
    if (m_descricao->text().trimmed().isEmpty())
        throw EValidationError(MensagemSemNome, m_descricao);
    QDialog::accept();
}

std::optional<TAnexoInfo>
TFormPrevisualizarColagem::Executar(const QImage &imagem,
                                    const std::function<int(TFormPrevisualizarColagem &)> &executar)
{
    TFormPrevisualizarColagem dialogo(imagem);
    const int resultado = executar ? executar(dialogo) : dialogo.exec();
    if (resultado != QDialog::Accepted)
        return std::nullopt;
    // A new file of its own (mode 0600), left for the caller, who deletes it after attaching.
    QTemporaryFile arquivo(QDir::temp().filePath(QStringLiteral("imgXXXXXX.jpg")));
    arquivo.setAutoRemove(false);
    if (!arquivo.open() || !imagem.save(&arquivo, "JPG")) {
        // Read before remove(), which can reset the error text. The removal is explicit because
        // auto-removal is off.
        const QString motivo = arquivo.errorString();
        arquivo.remove();
        throw EValidationError(QStringLiteral("Não foi possível salvar a imagem: %1").arg(motivo));
    }
    arquivo.close();
    return TAnexoInfo{dialogo.m_descricao->text().trimmed(), arquivo.fileName()};
}

#include "moc_PrevisualizarColagem.cpp"
