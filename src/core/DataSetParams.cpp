#include "DataSetParams.h"

namespace {

TVariant idOrNull(const QString &id)
{
    return id.isEmpty() ? TVariant::null() : TVariant(id);
}

} // namespace

TDmParamClient::TDmParamClient(IDataSetProvider *provider, QObject *owner)
    : QObject(owner)
    , cdsParam(this)
    , NOME(cdsParam.AddField(QStringLiteral("NOME"), TFieldType::ftString, 30))
    , EMPRESA_ID(cdsParam.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38))
    , USUARIO_ID(cdsParam.AddField(QStringLiteral("USUARIO_ID"), TFieldType::ftFixedChar, 38))
    , VALOR(cdsParam.AddField(QStringLiteral("VALOR"), TFieldType::ftString, 1000))
    , DADOS(cdsParam.AddField(QStringLiteral("DADOS"), TFieldType::ftBlob))
{
    cdsParam.setObjectName(QStringLiteral("cdsParam"));
    cdsParam.SetProviderName(QStringLiteral("dspParam"));
    cdsParam.SetProvider(provider);
    NOME.SetInKey(true);
    EMPRESA_ID.SetInKey(true);
    USUARIO_ID.SetInKey(true);
}

TDataSetParams::TDataSetParams(IDataSetProvider *provider)
    : m_dm(provider)
{
}

TDataSetParams::~TDataSetParams() = default;

int TDataSetParams::ValueSize() const
{
    return m_dm.VALOR.Size();
}

std::vector<TParamRow> TDataSetParams::Load()
{
    TQueryDataSet &ds = m_dm.cdsParam;
    if (!ds.Active())
        ds.Open();
    else if (ds.ChangeCount() == 0)
        ds.Refresh();
    std::vector<TParamRow> rows;
    rows.reserve(std::size_t(ds.RecordCount()));
    const TBookmark mark = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TParamRow r;
        r.nome = m_dm.NOME.AsString();
        r.empresaId = m_dm.EMPRESA_ID.AsString().trimmed();
        r.usuarioId = m_dm.USUARIO_ID.AsString().trimmed();
        if (!m_dm.VALOR.IsNull())
            r.valor = m_dm.VALOR.AsString();
        if (!m_dm.DADOS.IsNull())
            r.dados = m_dm.DADOS.Value().toBytes();
        rows.push_back(std::move(r));
    }
    if (ds.BookmarkValid(mark))
        ds.GotoBookmark(mark);
    ds.EnableControls();
    return rows;
}

bool TDataSetParams::locate(const TParamRow &row)
{
    TQueryDataSet &ds = m_dm.cdsParam;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (m_dm.NOME.AsString() == row.nome && m_dm.EMPRESA_ID.AsString().trimmed() == row.empresaId
            && m_dm.USUARIO_ID.AsString().trimmed() == row.usuarioId)
            return true;
    return false;
}

void TDataSetParams::Apply(const TParamRow &row)
{
    TQueryDataSet &ds = m_dm.cdsParam;
    if (!ds.Active())
        ds.Open();
    const bool novo = !locate(row);
    if (!novo) {
        ds.Edit();
    } else {
        ds.Append();
        m_dm.NOME.SetAsString(row.nome);
        m_dm.EMPRESA_ID.SetValue(idOrNull(row.empresaId));
        m_dm.USUARIO_ID.SetValue(idOrNull(row.usuarioId));
    }
    m_dm.VALOR.SetValue(row.valor ? TVariant(*row.valor) : TVariant::null());
    m_dm.DADOS.SetValue(row.dados ? TVariant(*row.dados) : TVariant::null());
    ds.Post();
    int errors = 0;
    QString message;
    try {
        errors = ds.ApplyUpdates(0);
        if (errors > 0)
            message = ds.RecordError();
    } catch (...) {
        ds.CancelUpdates();
        throw;
    }
    if (errors > 0) {
        ds.CancelUpdates();
        throw EError(QStringLiteral("Parâmetro %1 não gravado: %2").arg(row.nome, message));
    }
    // A new row takes the server's defaults (its secret flag), which a later change of the row
    // is matched against.
    if (novo)
        ds.Refresh();
}
