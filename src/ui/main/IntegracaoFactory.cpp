#include "IntegracaoFactory.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QDialog>

#include <algorithm>
#include <vector>

namespace {

std::vector<std::unique_ptr<TIntegracaoFactory>> &adaptadores()
{
    static std::vector<std::unique_ptr<TIntegracaoFactory>> lista;
    return lista;
}

TIntegracaoFactory &adaptadorPadrao()
{
    static TIntegracaoFactory padrao;
    return padrao;
}

} // namespace

const QMetaObject *TIntegracaoFactory::FormClassExportacao() const
{
    if (ID().isEmpty())
        throw EValidationError(QStringLiteral("Sistema de automação não configurado!"));
    return nullptr;
}

void TIntegracaoManager::Registrar(std::unique_ptr<TIntegracaoFactory> factory)
{
    ORBENTA_ASSERT(factory != nullptr);
    auto &lista = adaptadores();
    lista.push_back(std::move(factory));
    std::stable_sort(lista.begin(), lista.end(), [](const auto &a, const auto &b) {
        return a->ID().compare(b->ID(), Qt::CaseInsensitive) < 0;
    });
}

int TIntegracaoManager::FactoryCount()
{
    return int(adaptadores().size());
}

TIntegracaoFactory &TIntegracaoManager::GetFactory(int index)
{
    ORBENTA_ASSERT(index >= 0 && index < FactoryCount());
    return *adaptadores()[std::size_t(index)];
}

TIntegracaoFactory &TIntegracaoManager::GetFactory()
{
    TParamManager &params = GetParamManager();
    const QString id = params.HasParam(QStringLiteral("PlayerID"))
                           ? params.GetParamValue(QStringLiteral("PlayerID")).toString().trimmed()
                           : QString();
    if (!id.isEmpty()) {
        for (const auto &f : adaptadores()) {
            if (f->ID().compare(id, Qt::CaseInsensitive) == 0)
                return *f;
        }
    }
    return adaptadorPadrao();
}

void TIntegracaoManager::Limpar()
{
    adaptadores().clear();
}

TIntegracaoFactory &GetIntegracaoFactory()
{
    return TIntegracaoManager::GetFactory();
}

TImportaIrradiacaoThread::TImportaIrradiacaoThread(std::unique_ptr<IImportadorIrradiacao> importador)
    : m_importador(std::move(importador))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TImportaIrradiacaoThread::~TImportaIrradiacaoThread()
{
    wait();
}

void TImportaIrradiacaoThread::run()
{
    if (!m_importador)
        return;
    try {
        m_importador->Importar();
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao executar importação"), e);
    } catch (const std::exception &e) {
        TLog::Instance().LogError(QStringLiteral("Erro ao executar importação: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TFormExportacao::Exportar(const QMetaObject *formClass, const QDate &dia)
{
    if (!formClass)
        return;
    QObject *obj = formClass->newInstance(Q_ARG(QWidget *, nullptr));
    std::unique_ptr<QDialog> dialog(qobject_cast<QDialog *>(obj));
    if (!dialog) {
        delete obj;
        return;
    }
    dialog->setProperty("Data", dia);
    dialog->exec();
}

#include "moc_IntegracaoFactory.cpp"
