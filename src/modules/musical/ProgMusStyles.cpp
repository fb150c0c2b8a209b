#include "ProgMusStyles.h"

#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "ui/forms/ParametrosDialogo.h"

#include <memory>

namespace {

// A colour setting as the settings keep colours (red in the low byte); none when the setting
// is not declared.
QColor progMusCor(const QString &nome)
{
    const TParamManager &p = GetParamManager();
    if (!p.HasParam(nome))
        return {};
    bool ok = false;
    const int numero = p.GetParamValue(nome).toInt(&ok);
    return ok && numero >= 0 ? TBotaoCor::DeNumero(numero) : QColor();
}

std::unique_ptr<TDmProgMusStyles> &progMusInstancia()
{
    static std::unique_ptr<TDmProgMusStyles> instancia;
    return instancia;
}

// Another company has other colours: the shared styles are read again after a switch.
class TProgMusStylesVigia
{
public:
    void EmpresaAlterada(QObject *) { LiberarDmProgMusStyles(); }
};

void progMusVigiar()
{
    static TProgMusStylesVigia vigia;
    static const bool inscrito = [] {
        TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, &vigia, &TProgMusStylesVigia::EmpresaAlterada);
        return true;
    }();
    Q_UNUSED(inscrito);
}

} // namespace

TDmProgMusStyles::TDmProgMusStyles()
{
    for (const QChar c : Codigos) {
        TEstiloGradeMusical e;
        e.nome = QStringLiteral("cxStyle") + c;
        // The letter is the last character of the style's name.
        e.fundo = progMusCor(QStringLiteral("COR_%1_BG").arg(c));
        e.texto = progMusCor(QStringLiteral("COR_%1_FG").arg(c));
        m_estilos.insert(c, e);
    }
    m_gravada.nome = QStringLiteral("cxStyleMusicaGravada");
    m_gravada.texto = progMusCor(QStringLiteral("COR_MUSICA_GRAVADA"));
    m_programavel.nome = QStringLiteral("cxStyleMusicaProgramavel");
    m_programavel.texto = progMusCor(QStringLiteral("COR_MUSICA_PROGRAMAVEL"));
}

const TEstiloGradeMusical &TDmProgMusStyles::Estilo(QChar codigo) const
{
    const auto it = m_estilos.constFind(codigo.toUpper());
    return it == m_estilos.constEnd() ? m_simples : *it;
}

TDmProgMusStyles &GetDmProgMusStyles()
{
    auto &i = progMusInstancia();
    if (!i) {
        progMusVigiar();
        i = std::make_unique<TDmProgMusStyles>();
    }
    return *i;
}

void LiberarDmProgMusStyles()
{
    progMusInstancia().reset();
}
