#pragma once

// The process-wide seams the program fills at start-up (a source, a factory, a handler, a
// registered setting) and tests may replace. Each one declares itself beside its storage, with
// the test of whether it is filled and the modules that need it; a module started the way the
// program starts it must leave none of its seams empty (`Vazias`), for an empty seam is a
// feature that passes its tests and does nothing in the program.
//
//   static const TSeamDeclaration seamSenha(QStringLiteral("TEmailSettings::FonteSenhaEmpresa"),
//                                           [] { return bool(fonteSenhaEmpresa()); });
//   EXPECT_TRUE(TSeamRegistry::Instance().Vazias(ModuloAtual()).isEmpty());

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TSeamRegistry
{
public:
    using TPreenchida = std::function<bool()>;

    static TSeamRegistry &Instance();

    // `modulos` empty: every module needs it; else the module numbers that do.
    void Declarar(const QString &nome, TPreenchida preenchida, QList<int> modulos = {});
    QStringList Nomes() const;
    // The seams the module needs that are empty now, in declaration order.
    QStringList Vazias(int modulo) const;

private:
    struct TSeam
    {
        QString nome;
        TPreenchida preenchida;
        QList<int> modulos;
    };
    mutable QMutex m_mutex;
    std::vector<TSeam> m_seams;
};

// Declares a seam at static initialisation of the unit that holds it.
struct TSeamDeclaration
{
    TSeamDeclaration(const QString &nome, TSeamRegistry::TPreenchida preenchida, QList<int> modulos = {})
    {
        TSeamRegistry::Instance().Declarar(nome, std::move(preenchida), std::move(modulos));
    }
};
