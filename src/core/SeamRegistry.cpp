/*
 * Keeps a mutex-guarded list of named seams, where declaring a known name again replaces its test
 * and modules in place, and reports which ones a module needs but finds empty.
 */
#include "SeamRegistry.h"

TSeamRegistry &TSeamRegistry::Instance()
{
    static TSeamRegistry instance;
    return instance;
}

void TSeamRegistry::Declarar(const QString &nome, TPreenchida preenchida, QList<int> modulos)
{
    QMutexLocker lock(&m_mutex);
    for (TSeam &s : m_seams)
        if (s.nome == nome) {
            s.preenchida = std::move(preenchida);
            s.modulos = std::move(modulos);
            return;
        }
    m_seams.push_back({nome, std::move(preenchida), std::move(modulos)});
}

QStringList TSeamRegistry::Nomes() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const TSeam &s : m_seams)
        out << s.nome;
    return out;
}

QStringList TSeamRegistry::Vazias(int modulo) const
{
    // The tests run on a copy, with the mutex free: a test that called the registry would deadlock
    // under the lock.
    std::vector<TSeam> seams;
    {
        QMutexLocker lock(&m_mutex);
        seams = m_seams;
    }
    QStringList out;
    for (const TSeam &s : seams)
        if ((s.modulos.isEmpty() || s.modulos.contains(modulo)) && !(s.preenchida && s.preenchida()))
            out << s.nome;
    return out;
}
