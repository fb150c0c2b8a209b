#include "DataSetParams.h"

TDmParamClient::TDmParamClient(IDataSetProvider *provider, QObject *owner)
    : TCustomDM(owner), cdsParam(this), NOME(cdsParam.AddField(QStringLiteral("NOME"), TFieldType::ftString, 30)),
      EMPRESA_ID(cdsParam.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38)),
      USUARIO_ID(cdsParam.AddField(QStringLiteral("USUARIO_ID"), TFieldType::ftFixedChar, 38)),
      VALOR(cdsParam.AddField(QStringLiteral("VALOR"), TFieldType::ftString, 1000)),
      DADOS(cdsParam.AddField(QStringLiteral("DADOS"), TFieldType::ftBlob)),
      SECRETO(cdsParam.AddField(QStringLiteral("SECRETO"), TFieldType::ftFixedChar, 1))
{
    cdsParam.SetProvider(provider);
    AddDataSet(cdsParam, QStringLiteral("cdsParam"), QStringLiteral("dspParam"));
    NOME.SetInKey(true);
    EMPRESA_ID.SetInKey(true);
    USUARIO_ID.SetInKey(true);
    cdsParam.AfterPost = [this](TDataSet &) { applyPosted(); };
    SetDataSet(&cdsParam);
}

void TDmParamClient::applyPosted()
{
    int errors = 0;
    QString message;
    try {
        errors = cdsParam.ApplyUpdates(0);
        if (errors > 0)
            message = cdsParam.RecordError();
    } catch (...) {
        // The refused row must not stay pending, or every later refresh would be skipped.
        cdsParam.CancelUpdates();
        throw;
    }
    if (errors > 0) {
        cdsParam.CancelUpdates();
        throw EError(QStringLiteral("Parâmetro %1 não gravado: %2").arg(NOME.AsString(), message));
    }
}

TDataSetParams::TDataSetParams(IDataSetProvider *provider) : m_dm(provider, nullptr) {}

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
        r.secret = m_dm.SECRETO.AsString() == u"1";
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
        // A global or user row has no company (a company row no user): the column is left
        // unassigned, so the server stores its "none" value ('') rather than a NULL it refuses.
        if (!row.empresaId.isEmpty())
            m_dm.EMPRESA_ID.SetAsString(row.empresaId);
        if (!row.usuarioId.isEmpty())
            m_dm.USUARIO_ID.SetAsString(row.usuarioId);
    }
    m_dm.VALOR.SetValue(row.valor ? TVariant(*row.valor) : TVariant::null());
    m_dm.DADOS.SetValue(row.dados ? TVariant(*row.dados) : TVariant::null());
    // The server enciphers VALOR of a secret row before it stores it.
    m_dm.SECRETO.SetAsString(row.secret ? QStringLiteral("1") : QStringLiteral("0"));
    ds.Post(); // applied at once (TDmParamClient)
    // A new row takes the server's defaults, which a later change of the row is matched against.
    if (novo)
        ds.Refresh();
}

#include "moc_DataSetParams.cpp"
