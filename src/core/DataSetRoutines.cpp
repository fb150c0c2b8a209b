/*
 * Re-reads a data set in place, and binds a mask to fields so that they show formatted text while
 * the data set holds the bare value. The two LigarEventosParaFormatacao forms differ only in the
 * mask they pass to ligar, which installs the same three handlers for both.
 */
#include "DataSetRoutines.h"

#include "CNPJCPFUtils.h"
#include "StringUtils.h"
#include "TelefoneUtils.h"

#include "data/ClientDataSet.h"

void AbrirOuAtualizar(TDataSet &DataSet)
{
    if (!DataSet.Active()) {
        DataSet.Open();
        return;
    }
    auto *client = qobject_cast<TClientDataSet *>(&DataSet);
    if (!client)
        return; // a data set without a provider holds its own records: nothing to re-read
    if (client->ChangeCount() > 0)
        throw EError(
            QStringLiteral("%1: há alterações não gravadas; grave ou cancele antes de atualizar.").arg(client->Name()));
    // The number is read before Close, because the position is lost with the rows. With record 7
    // current, a re-read of 10 rows returns to 7; one of 5 rows stays where Open left it.
    const int recNo = client->RecNo();
    client->DisableControls();
    try {
        client->Close();
        client->Open();
        if (recNo > 0 && recNo <= client->RecordCount())
            client->SetRecNo(recNo);
    } catch (...) {
        client->EnableControls();
        throw;
    }
    client->EnableControls();
}

namespace {

void ligar(const std::vector<TField *> &campos, QString (*mascara)(const QString &))
{
    ORBENTA_ASSERT_MSG(!campos.empty(), QStringLiteral("Nenhum campo informado."));
    // The whole list is checked before the first handler is set, so that an existing handler is
    // found before it could be overwritten. Binding the same field twice fails here too.
    for (const TField *f : campos) {
        ORBENTA_ASSERT_MSG(!f->OnGetText, QStringLiteral("%1 tem evento associado no OnGetText").arg(f->FieldName()));
        ORBENTA_ASSERT_MSG(!f->OnSetText, QStringLiteral("%1 tem evento associado no OnSetText").arg(f->FieldName()));
    }
    for (TField *f : campos) {
        f->OnGetText = [mascara](const TField &field) {
            return field.IsNull() ? QString() : mascara(field.AsString());
        };
        // The grids show other records than the current one, through the value's text.
        f->OnGetValueText = [mascara](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : mascara(v.toString());
        };
        // The reverse of the mask: what is typed goes through SomenteNumeros, so the mask's
        // punctuation is not stored in the field.
        f->OnSetText = [](TField &field, const QString &text) {
            field.SetAsString(TStringUtils::SomenteNumeros(text));
        };
    }
}

} // namespace

void TCNPJCPFUtils::LigarEventosParaFormatacao(const std::vector<TField *> &ListaCampos)
{
    ligar(ListaCampos, &TCNPJCPFUtils::FormatarComMascara);
}

void TTelefoneUtils::LigarEventosParaFormatacao(const std::vector<TField *> &ListaCampos)
{
    ligar(ListaCampos, &TTelefoneUtils::FormatarComMascara);
}

void TTelefoneUtils::ValidarTelefone(const TField &Campo, int NumeroDigitosTelefone)
{
    ValidarTelefone(Campo.DisplayLabel(), Campo.IsNull() ? QString() : Campo.AsString(), NumeroDigitosTelefone);
}
