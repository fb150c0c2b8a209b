/*
 * Loads a contract's insertion balance and refuses a quantity that exceeds it. TDmSaldoInsercoes
 * holds two server queries, the balance and the insertions that reprogramming would free, and
 * TSaldoInsercoesValidador looks up program and format pairs in them. Checking a whole placer
 * needs both queries opened first; a closed second query just counts as nothing to free. Lookups
 * move the cursor of the shared data sets.
 */
#include "SaldoInsercoes.h"

#include "ProgTitulo.h"

#include "core/Logging.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

TDmSaldoInsercoes::TDmSaldoInsercoes(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSaldoInsercoes"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspSaldoInsercoes"));
    cds->Params().CreateParam(TFieldType::ftString, QStringLiteral("PCONTRATO_ID"));
    cdsReprogramaveis = &AddDataSet(QStringLiteral("cdsReprogramaveis"), QStringLiteral("dspInsercoesReprogramaveis"));
    cdsReprogramaveis->Params().CreateParam(TFieldType::ftString, QStringLiteral("PTITULO_ID"));
    cdsReprogramaveis->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_INICIO"));
    cdsReprogramaveis->Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA_FIM"));
    SetDataSet(cds);
}

void TDmSaldoInsercoes::AbrirReprogramaveis(const QString &tituloID, const QDate &inicio, const QDate &fim)
{
    ORBENTA_ASSERT(!tituloID.isEmpty());
    // Both dates or none: a single valid date counts as no period, and both parameters go as null.
    const bool periodo = inicio.isValid() && fim.isValid();
    // Closed first so that Open runs the query again with the new parameters.
    cdsReprogramaveis->Close();
    TParams &p = cdsReprogramaveis->Params();
    p.ParamByName(QStringLiteral("PTITULO_ID")).SetValue(TVariant(tituloID));
    p.ParamByName(QStringLiteral("PDATA_INICIO"))
        .SetValue(periodo ? TVariant(TDateTime::fromDate(inicio)) : TVariant::null());
    p.ParamByName(QStringLiteral("PDATA_FIM"))
        .SetValue(periodo ? TVariant(TDateTime::fromDate(fim)) : TVariant::null());
    cdsReprogramaveis->Open();
}

// Moves the cursor of cdsReprogramaveis to the pair's row when there is one.
int TDmSaldoInsercoes::Reprogramaveis(const QString &programaID, const QString &formatoID)
{
    TQueryDataSet &d = *cdsReprogramaveis;
    if (!d.Active() || !d.Locate(QStringLiteral("PROGRAMA_ID;FORMATO_ID"), {TVariant(programaID), TVariant(formatoID)}))
        return 0;
    return d.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger();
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
        // Each DisableControls needs its EnableControls, also when the query fails; otherwise
        // bound controls would stay frozen.
        EnableControls();
        throw;
    }
    EnableControls();
}

// Keeps a reference, so the data module must outlive the validator.
TSaldoInsercoesValidador::TSaldoInsercoesValidador(TDmSaldoInsercoes &saldo, bool programarQuandoTiverSaldo)
    : m_saldo(saldo), m_ativo(programarQuandoTiverSaldo)
{}

void TSaldoInsercoesValidador::Validar(const QString &programaID, const QString &formatoID, int quantidade)
{
    if (!m_ativo)
        return;
    TQueryDataSet &d = *m_saldo.cds;
    ORBENTA_ASSERT(d.Active());
    TLog::Instance().LogMessage(
        QStringLiteral("Programa: %1 - Formato: %2 - Quantidade: %3").arg(programaID, formatoID).arg(quantidade));
    // A pair without a row is an error, not a balance of zero: it is refused even for a quantity
    // of 0.
    if (!d.Locate(QStringLiteral("PROGRAMA_ID;FORMATO_ID"), {TVariant(programaID), TVariant(formatoID)}))
        throw EValidationError(
            QStringLiteral("Saldo de inserções não encontrado para esse programa e formato |Consulte o saldo "
                           "de inserções no cadastro de contrato para mais informações."));
    // A balance equal to the quantity is enough: with 3 left, 3 pass and 4 are refused. The
    // message takes its names from the row Locate has just found.
    if (d.FieldByName(QStringLiteral("SALDO")).AsInteger() < quantidade) {
        const auto v = [&d](const char *campo) { return d.FieldByName(QString::fromLatin1(campo)).AsString(); };
        throw EValidationError(
            QStringLiteral("Não há saldo suficiente para programar novas inserções: | \n- Programa: %1\n"
                           "- Formato: %2\n\nConsulte a aba de produtos e distribuição do contrato (%3 - %4) "
                           "para mais informações.")
                .arg(v("PROGRAMA_DESCRICAO"), v("FORMATO_DESCRICAO"), v("CONTRATO_NUMERO"), v("CLIENTE")));
    }
}

// Adds up the slots before checking, because two slots of the same program may each fit the
// balance and together exceed it.
void TSaldoInsercoesValidador::Validar(const TProgTitulo &prog)
{
    QStringList programas;
    QList<int> somas;
    for (int i = 0; i < prog.TitulosCount(); ++i) {
        const TTitulo &t = prog.Titulo(i);
        ORBENTA_ASSERT(t.Quantidade >= 1);
        const qsizetype k = programas.indexOf(t.ProgramaID);
        // `programas` and `somas` run in parallel: the same index is one program and its sum.
        if (k < 0) {
            programas.append(t.ProgramaID);
            somas.append(t.Quantidade);
        } else {
            somas[k] += t.Quantidade;
        }
    }
    // Placed after the loop, so the assertion on quantities holds even with the balance check off.
    if (!m_ativo)
        return;
    // With 10 slots and 4 insertions to be freed, 6 must be left in the balance. When more are
    // freed than programmed the result is held at 0, which still needs the pair's row and a
    // balance that is not negative.
    for (qsizetype k = 0; k < programas.size(); ++k)
        Validar(programas[k], prog.FormatoID,
                std::max(0, somas[k] - m_saldo.Reprogramaveis(programas[k], prog.FormatoID)));
}

std::function<void(const QString &, const QString &, const QString &)> TSaldoInsercoesValidador::VerificadorDoPrograma()
{
    return [](const QString &contratoID, const QString &programaID, const QString &formatoID) {
        const TParamManager &m = GetParamManager();
        const QString nome = QStringLiteral("ProgramarQuandoTiverSaldo");
        // A missing setting counts as off. An insertion without a contract is let through here,
        // before Abrir would assert on the empty id.
        if (!m.HasParam(nome) || !m.GetParamValue(nome).toBool() || contratoID.isEmpty())
            return;
        TDmSaldoInsercoes saldo;
        saldo.Abrir(contratoID);
        TSaldoInsercoesValidador(saldo, true).Validar(programaID, formatoID, 1);
    };
}
