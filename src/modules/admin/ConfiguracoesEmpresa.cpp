/*
 * Reads and edits the settings rows of one company through a query data set. Abrir comes first,
 * since it loads the rows that Ler searches and Gravar edits. Gravar changes only the local set;
 * the changes go to the server together when Aplicar is called.
 */
#include "ConfiguracoesEmpresa.h"

#include "core/CustomDM.h"

#include "base/Exceptions.h"
#include "data/QueryDataSet.h"
#include "data/SQLUtils.h"

TConfiguracoesEmpresa::TConfiguracoesEmpresa(QString empresaId, QStringList nomes)
    : m_empresa(std::move(empresaId)), m_nomes(std::move(nomes)), m_rows(std::make_unique<TQueryDataSet>())
{
    m_rows->SetProvider(TCustomDM::DefaultProvider());
    m_rows->SetProviderName(QStringLiteral("dspParam"));
}

// Defined here because the unique_ptr needs the complete TQueryDataSet to delete it, and the
// header only declares that class.
TConfiguracoesEmpresa::~TConfiguracoesEmpresa() = default;

void TConfiguracoesEmpresa::Abrir()
{
    m_rows->Close();
    m_rows->ClearConditions();
    m_rows->AddCondition(QStringLiteral("#EMPRESA_ID# = ") + QuotedStr(m_empresa));
    m_rows->AddCondition(QStringLiteral("#USUARIO_ID# = ''"));
    QStringList nomes;
    for (const QString &n : m_nomes)
        nomes << QuotedStr(n);
    // An empty IN list is not valid SQL, so without names the condition is left out and the rows
    // are not narrowed by name.
    if (!nomes.isEmpty())
        m_rows->AddCondition(QStringLiteral("#NOME# IN (") + nomes.join(QStringLiteral(", ")) + u')');
    m_rows->Open();
}

QString TConfiguracoesEmpresa::Ler(const QString &nome, const QString &padrao) const
{
    if (m_rows->Locate(QStringLiteral("NOME"), TVariant(nome)))
        return m_rows->FieldByName(QStringLiteral("VALOR")).AsString();
    return padrao;
}

// A missing row and an empty value both give padrao; other texts count as true only for "True" in
// any case or "1".
bool TConfiguracoesEmpresa::LerBool(const QString &nome, bool padrao) const
{
    const QString v = Ler(nome);
    if (v.isEmpty())
        return padrao;
    return v.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || v == u"1";
}

double TConfiguracoesEmpresa::LerDouble(const QString &nome, double padrao) const
{
    bool ok = false;
    const double d = Ler(nome).toDouble(&ok);
    return ok ? d : padrao;
}

QString TConfiguracoesEmpresa::Texto(const QVariant &valor)
{
    if (valor.metaType().id() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits keep 0.65 as "0.65", without binary rounding digits.
    if (valor.metaType().id() == QMetaType::Double)
        return QString::number(valor.toDouble(), 'g', 15);
    return valor.toString();
}

void TConfiguracoesEmpresa::Gravar(const QString &nome, const QVariant &valor, bool secreto)
{
    const QString texto = Texto(valor);
    if (m_rows->Locate(QStringLiteral("NOME"), TVariant(nome))) {
        // An equal text leaves the row unedited, so it adds no pending change for Aplicar.
        if (m_rows->FieldByName(QStringLiteral("VALOR")).AsString() == texto)
            return;
        m_rows->Edit();
    } else {
        m_rows->Append();
        m_rows->FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        m_rows->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(m_empresa);
        m_rows->FieldByName(QStringLiteral("USUARIO_ID")).SetAsString(QString());
    }
    m_rows->FieldByName(QStringLiteral("SECRETO")).SetAsString(secreto ? QStringLiteral("1") : QStringLiteral("0"));
    m_rows->FieldByName(QStringLiteral("VALOR")).SetAsString(texto);
    m_rows->Post();
}

void TConfiguracoesEmpresa::Aplicar()
{
    if (m_rows->ChangeCount() == 0)
        return;
    if (m_rows->ApplyUpdates(0) > 0) {
        // The message is copied before the cancel, so the error text does not depend on what
        // CancelUpdates resets.
        const QString mensagem = m_rows->ReconcileMessage;
        m_rows->CancelUpdates();
        throw EValidationError(mensagem.isEmpty() ? QStringLiteral("Não foi possível gravar a configuração.")
                                                  : mensagem);
    }
}
