#include "SaldoInsercoes.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

TDmSaldoInsercoes::TDmSaldoInsercoes(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSaldoInsercoes"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspSaldoInsercoes"));
    cds->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCONTRATO_ID"));
    SetDataSet(cds);
}

void TDmSaldoInsercoes::Abrir(const QString &contratoID)
{
    ORBENTA_ASSERT(!contratoID.isEmpty());
    DisableControls();
    try {
        cds->Close();
        cds->Params().ParamByName(QStringLiteral("PCONTRATO_ID")).SetValue(TVariant(contratoID));
        cds->Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

TSaldoInsercoesValidador::TSaldoInsercoesValidador(TDmSaldoInsercoes &saldo, bool programarQuandoTiverSaldo)
    : m_saldo(saldo)
    , m_ativo(programarQuandoTiverSaldo)
{
}

void TSaldoInsercoesValidador::Validar(const QString &programaID, const QString &formatoID, int quantidade)
{
    if (!m_ativo)
        return;
    TQueryDataSet &d = *m_saldo.cds;
    ORBENTA_ASSERT(d.Active());
    TLog::Instance().LogMessage(QStringLiteral("Programa: %1 - Formato: %2 - Quantidade: %3").arg(programaID, formatoID).arg(quantidade));
    if (!d.Locate(QStringLiteral("PROGRAMA_ID;FORMATO_ID"), {TVariant(programaID), TVariant(formatoID)}))
        throw EValidationError(QStringLiteral("Saldo de inserções não encontrado para esse programa e formato |Consulte o saldo "
                                              "de inserções no cadastro de contrato para mais informações."));
    if (d.FieldByName(QStringLiteral("SALDO")).AsInteger() < quantidade) {
        const auto v = [&d](const char *campo) { return d.FieldByName(QString::fromLatin1(campo)).AsString(); };
        throw EValidationError(QStringLiteral("Não há saldo suficiente para programar novas inserções: | \n- Programa: %1\n"
                                              "- Formato: %2\n\nConsulte a aba de produtos e distribuição do contrato (%3 - %4) "
                                              "para mais informações.")
                                   .arg(v("PROGRAMA_DESCRICAO"), v("FORMATO_DESCRICAO"), v("CONTRATO_NUMERO"), v("CLIENTE")));
    }
}

std::function<void(const QString &, const QString &, const QString &)> TSaldoInsercoesValidador::VerificadorDoPrograma()
{
    return [](const QString &contratoID, const QString &programaID, const QString &formatoID) {
        const TParamManager &m = GetParamManager();
        const QString nome = QStringLiteral("ProgramarQuandoTiverSaldo");
        if (!m.HasParam(nome) || !m.GetParamValue(nome).toBool() || contratoID.isEmpty())
            return;
        TDmSaldoInsercoes saldo;
        saldo.Abrir(contratoID);
        TSaldoInsercoesValidador(saldo, true).Validar(programaID, formatoID, 1);
    };
}
