#include "ParamLayoutStore.h"

#include "core/ParamManager.h"

TParamLayoutStore::TParamLayoutStore(TParamManager &manager, std::function<bool()> podeGravar)
    : m_manager(manager), m_podeGravar(std::move(podeGravar))
{}

QByteArray TParamLayoutStore::LerLayout(const QString &nomeParametro)
{
    // An unregistered setting is a report without a stored layout: the compiled one prints.
    if (!m_manager.HasParam(nomeParametro))
        return {};
    return m_manager.ParamByName(nomeParametro).BlobAsString().toUtf8();
}

void TParamLayoutStore::GravarLayout(const QString &nomeParametro, const QByteArray &blob)
{
    TParamItem &item = m_manager.ParamByName(nomeParametro);
    if (blob.isEmpty()) {
        // Null on the server; local and session settings have no null blob, so they are emptied.
        item.SetBlobNull();
        if (!item.BlobAsString().isEmpty())
            item.SetBlobAsString(QString());
    } else
        item.SetBlobAsString(QString::fromUtf8(blob));
}

bool TParamLayoutStore::PodeGravarLayout()
{
    return !m_podeGravar || m_podeGravar();
}
