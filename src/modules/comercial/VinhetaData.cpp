/*
 * Keeps the vignette rows in a client dataset and decides which of them may go into a given break.
 * A row is first turned into a TVinhetaValidade, and the two rule functions work on that value
 * alone, one for the draw and one for the save. A save passes through BeforePost, which lets the
 * audio file set the duration and then throws on the first broken rule, and AfterPost, which hands
 * the row's details to the audio file object. That object is shared by playing and saving, so
 * arquivoAtual points it at the current row before each use. OpenLookups has to run before a
 * vignette can be drawn or filled in.
 */
#include "VinhetaData.h"

#include "Insercao.h"
#include "ItemProgramaArquivoRegras.h"

#include "ui/main/IntegracaoFactory.h"

#include "audio/ArquivoPlayer.h"
#include "core/CampoDuracao.h"
#include "core/DataSetAttributes.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>

#include <vector>

namespace {

// Field names of the weekday flags. The position is the index into TVinhetaValidade::Dias and into
// the label array of the constructor, so all three must keep Sunday at 0.
const char *const vinhetaDias[7] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};

// Needs exactly four characters that split into an hour and a minute in range: "2359" passes,
// "2360" fails on the minutes and "930" on its size. An empty text fails too.
bool vinhetaHoraValida(const QString &hhnn)
{
    if (hhnn.size() != 4)
        return false;
    bool okH = false, okM = false;
    const int h = hhnn.left(2).toInt(&okH);
    const int m = hhnn.mid(2).toInt(&okM);
    return okH && okM && h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

// A null date becomes nullopt, which the rules read as no limit on that side. The time of day is
// dropped, so a row ending on the 14th still counts for the whole of the 14th.
std::optional<QDate> vinhetaData(const TField &f)
{
    if (f.IsNull())
        return std::nullopt;
    return f.AsDateTime().date();
}

// Reads the row the cursor is on. A flag is set only when its text is exactly "1". The hours
// replace the defaults of the struct even when they are blank, and a blank end hour then lets no
// non-empty time through.
TVinhetaValidade vinhetaDaLinha(const TDataSet &ds)
{
    TVinhetaValidade v;
    const auto um = [&ds](const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)).AsString() == u"1"; };
    v.Abre = um("ABRE");
    v.Intra = um("INTRA");
    v.Fecha = um("FECHA");
    v.DataInicio = vinhetaData(ds.FieldByName(QStringLiteral("DATAINICIO")));
    v.DataFim = vinhetaData(ds.FieldByName(QStringLiteral("DATAFIM")));
    v.HoraInicio = ds.FieldByName(QStringLiteral("HORAINICIO")).AsString();
    v.HoraFim = ds.FieldByName(QStringLiteral("HORAFIM")).AsString();
    for (int d = 0; d < 7; ++d)
        v.Dias[d] = um(vinhetaDias[d]);
    return v;
}

// Frames shown and typed as a time code, in the grids and the edit form alike (the grids read
// OnGetValueText, since they show records other than the current one).
void vinhetaTempoComoTimeCode(TField &f)
{
    MarcarDuracao(f);
    SetDisplayWidth(f, 11);
}

// "hhnn" kept as its four digits, shown and typed as "hh:nn".
void vinhetaHoraComMascara(TField &f)
{
    SetEditMask(f, QStringLiteral("99:99;_"), false);
    // A text of any other length is shown as it stands, since it can't be split into hour and
    // minute: "0930" gives "09:30", "93" stays "93".
    f.OnGetValueText = [](const TVariant &v) {
        const QString d = v.toString().trimmed();
        return d.size() == 4 ? d.left(2) + u':' + d.mid(2) : d;
    };
    // Drops the colon and whatever else is not a digit, so "09:30" is stored as "0930". No digits
    // at all clears the field, and digits after the fourth are cut. The range isn't checked here;
    // MotivoRecusa does that at the save.
    f.OnSetText = [](TField &c, const QString &texto) {
        QString d = texto;
        d.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (d.isEmpty())
            c.Clear();
        else
            c.SetAsString(d.left(4));
    };
}

} // namespace

bool VinhetaRegras::Valida(const TVinhetaValidade &v, QChar tipo, const QDate &data, const QString &horario)
{
    if ((tipo == u'A' && !v.Abre) || (tipo == u'F' && !v.Fecha) || (tipo == u'I' && !v.Intra))
        return false;
    if (v.DataInicio && data < *v.DataInicio)
        return false;
    if (v.DataFim && data > *v.DataFim)
        return false;
    // Text order equals time order only because both sides have four zero-padded digits, as in
    // "0930" < "1030". A window can't run over midnight: from "2200" to "0200" no time would
    // satisfy both tests, and MotivoRecusa refuses such a row.
    if (horario < v.HoraInicio || horario > v.HoraFim)
        return false;
    // Qt counts Monday 1 .. Sunday 7; the row's weekdays start on Sunday.
    return v.Dias[data.dayOfWeek() % 7];
}

// Returns the first reason found, so the order of the tests decides which message the user sees.
QString VinhetaRegras::MotivoRecusa(const TVinhetaValidade &v, std::int64_t tempo)
{
    // Checked only when both dates are set, since a missing one leaves that side open. Equal dates
    // are accepted and make a vignette of one day.
    if (v.DataInicio && v.DataFim && *v.DataInicio > *v.DataFim)
        return QStringLiteral("Data fim precisa ser maior ou igual a data início.");
    // Has to come before the comparison of the two hours, which means something only for
    // well-formed four-digit texts.
    if (!vinhetaHoraValida(v.HoraInicio) || !vinhetaHoraValida(v.HoraFim))
        return QStringLiteral("Hora inválida.");
    if (v.HoraInicio > v.HoraFim)
        return QStringLiteral("Hora fim precisa ser maior ou igual a hora início.");
    if (tempo <= 0)
        return QStringLiteral("Tempo inválido. Precisa ser maior que zero.");
    // A row with no place set would be turned down by Valida for "A", "I" and "F" alike, so it
    // could never be drawn for a break.
    if (!v.Abre && !v.Intra && !v.Fecha)
        return QStringLiteral("Você precisa selecionar pelo menos um tipo de posicionamento.");
    return {};
}

namespace {

// A parameter that doesn't exist gives an empty text, so callers need no test of their own.
QString vinhetaParametro(const char *nome)
{
    const TParamManager &params = GetParamManager();
    const QString chave = QString::fromLatin1(nome);
    return params.HasParam(chave) ? params.GetParamValue(chave).toString() : QString();
}

} // namespace

// Defined here and not in the header because the unique_ptr needs the complete TArquivoPlayer to
// delete it, and the header only declares that class.
TDmVinheta::~TDmVinheta() = default;

// Sets the file name and folder anew at each call, as the cursor may have moved since the last
// one. The returned object is the shared one, so a later call changes what an earlier reference
// points to.
TArquivoPlayer &TDmVinheta::arquivoAtual()
{
    FArquivoAutomacao->SetID(cdsVinhetas->FieldByName(QStringLiteral("ARQUIVO")).AsString());
    FArquivoAutomacao->SetPath(vinhetaParametro("CAMINHO_COM"));
    return *FArquivoAutomacao;
}

void TDmVinheta::Reproduzir()
{
    arquivoAtual().Play(true);
}

TDmVinheta::TDmVinheta(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmVinheta"));
    FArquivoAutomacao = GetIntegracaoFactory().CriarArquivoPlayer();
    const QString remoto = vinhetaParametro("PlayerRemoto");
    // "true" in any letter case or "1" turns the remote player on; any other text, or no
    // parameter, leaves it off.
    FArquivoAutomacao->SetPlayerRemoto(remoto.compare(u"true", Qt::CaseInsensitive) == 0 || remoto == u"1");
    // bounded(n) gives 0 to n - 1 and needs n above zero, which ObterVinheta ensures by returning
    // early when nothing is valid.
    Sortear = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
    cdsVinhetas = &AddDataSet(QStringLiteral("cdsVinhetas"), QStringLiteral("DSPVinhetas"));
    TQueryDataSet &ds = *cdsVinhetas;
    const QString rotuloArquivo = GetIntegracaoFactory().DisplayLabelCampoArquivo();
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false).SetInKey(true);
    ds.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.AddField(QStringLiteral("ARQUIVO"), TFieldType::ftString, 50).SetRequired(true).SetDisplayLabel(rotuloArquivo);
    ds.AddField(QStringLiteral("TEMPO"), TFieldType::ftInteger)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tempo"));
    ds.AddField(QStringLiteral("INTRODUCAO"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("Introdução"));
    ds.AddField(QStringLiteral("EOM"), TFieldType::ftInteger).SetDisplayLabel(QStringLiteral("EOM"));
    // The places and weekdays are "1"/"0" flags, shown as check boxes.
    for (const auto &[nome, rotulo] :
         {std::pair{"ABRE", "Abre Break"}, std::pair{"INTRA", "Intra Break"}, std::pair{"FECHA", "Fecha Break"}})
        ds.AddField(QString::fromLatin1(nome), TFieldType::ftFixedChar, 1)
            .SetRequired(true)
            .SetTag(10)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    ds.AddField(QStringLiteral("DATAINICIO"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Data Início"));
    ds.AddField(QStringLiteral("DATAFIM"), TFieldType::ftTimeStamp).SetDisplayLabel(QStringLiteral("Data Fim"));
    ds.AddField(QStringLiteral("HORAINICIO"), TFieldType::ftFixedChar, 4)
        .SetDisplayLabel(QStringLiteral("Hora Início"));
    ds.AddField(QStringLiteral("HORAFIM"), TFieldType::ftFixedChar, 4).SetDisplayLabel(QStringLiteral("Hora Fim"));
    const char *const rotulosDias[7] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    for (int d = 0; d < 7; ++d)
        ds.AddField(QString::fromLatin1(vinhetaDias[d]), TFieldType::ftFixedChar, 1)
            .SetRequired(true)
            .SetTag(10)
            .SetDisplayLabel(QString::fromUtf8(rotulosDias[d]));
    ds.AddField(QStringLiteral("EMPRESA_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
    ds.AddField(QStringLiteral("CADASTRADO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Cadastrado em"));
    ds.AddField(QStringLiteral("ATUALIZADO_EM"), TFieldType::ftTimeStamp)
        .SetDisplayLabel(QStringLiteral("Atualizado em"));
    ds.SetPKField(QStringLiteral("CODIGO"));
    // The display rules are attached to existing fields, so these loops must stay after the
    // AddField calls.
    for (const char *nome : {"TEMPO", "INTRODUCAO", "EOM"})
        vinhetaTempoComoTimeCode(ds.FieldByName(QString::fromLatin1(nome)));
    for (const char *nome : {"HORAINICIO", "HORAFIM"})
        vinhetaHoraComMascara(ds.FieldByName(QString::fromLatin1(nome)));
    // A new row is valid on every day at every hour, but has no place and a duration of 0. It
    // therefore can't be saved until a place is ticked and a duration is typed or taken from the
    // file.
    ds.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        for (const char *nome : vinhetaDias)
            d.FieldByName(QString::fromLatin1(nome)).SetAsString(QStringLiteral("1"));
        for (const char *nome : {"ABRE", "INTRA", "FECHA"})
            d.FieldByName(QString::fromLatin1(nome)).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("HORAINICIO")).SetAsString(QStringLiteral("0000"));
        d.FieldByName(QStringLiteral("HORAFIM")).SetAsString(QStringLiteral("2359"));
        d.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("CADASTRADO_EM")).SetAsDateTime(TDateTime::now());
    };
    ds.BeforePost = [this](TDataSet &d) {
        // The file's own duration when it can be read.
        arquivoAtual().ConfigurarTempoAudio(d.FieldByName(QStringLiteral("TEMPO")));
        GetIntegracaoFactory().ValidarItensDeProgramas(d.FieldByName(QStringLiteral("ARQUIVO")).AsString());
        // The duration is read only after ConfigurarTempoAudio has had its turn, so a row left at
        // 0 passes if the file supplied a positive value.
        const QString motivo =
            VinhetaRegras::MotivoRecusa(ValidadeAtual(), d.FieldByName(QStringLiteral("TEMPO")).AsInteger());
        if (!motivo.isEmpty())
            throw EValidationError(motivo);
    };
    // Runs only once the row is posted, so a refused save leaves the file's metadata alone. The
    // values are all set before AtualizarMetadataAutomacao, which acts on what the object then
    // holds.
    ds.AfterPost = [this](TDataSet &d) {
        TArquivoPlayer &arquivo = arquivoAtual();
        arquivo.SetArtistaCliente(QStringLiteral("Vinheta"));
        arquivo.SetNomeDescricao(d.FieldByName(QStringLiteral("DESCRICAO")).AsString());
        arquivo.SetEOM(d.FieldByName(QStringLiteral("EOM")).AsInteger());
        arquivo.SetIntroducao(d.FieldByName(QStringLiteral("INTRODUCAO")).AsInteger());
        arquivo.AtualizarMetadataAutomacao();
    };
    SetDataSet(cdsVinhetas);
}

TVinhetaValidade TDmVinheta::ValidadeAtual() const
{
    return vinhetaDaLinha(*cdsVinhetas);
}

void TDmVinheta::OpenLookups()
{
    if (!cdsVinhetas->Active())
        cdsVinhetas->Open();
}

// Asks for the module to be destroyed on a change of company instead of reloading the rows in
// place.
void TDmVinheta::CompanyChanged(bool &destroy)
{
    destroy = true;
}

// Walks all rows, collects the codes of the valid ones and draws one, so each valid row has the
// same chance with the default Sortear. A closed or empty dataset and a lack of valid rows both
// give an empty text.
QString TDmVinheta::ObterVinheta(QChar tipo, const QDate &data, const QString &horario)
{
    if (!cdsVinhetas->Active() || cdsVinhetas->IsEmpty())
        return {};
    std::vector<QString> validas;
    // The walk moves the cursor of the dataset that the screens also use, so the position is kept
    // and restored below.
    const TBookmark marca = cdsVinhetas->GetBookmark();
    for (cdsVinhetas->First(); !cdsVinhetas->Eof(); cdsVinhetas->Next())
        if (VinhetaRegras::Valida(vinhetaDaLinha(*cdsVinhetas), tipo, data, horario))
            validas.push_back(cdsVinhetas->FieldByName(QStringLiteral("CODIGO")).AsString());
    if (cdsVinhetas->BookmarkValid(marca))
        cdsVinhetas->GotoBookmark(marca);
    if (validas.empty())
        return {};
    // With three valid rows Sortear(3) must answer 0, 1 or 2. The answer is used directly as the
    // index, so a replacement has to keep to that range.
    return validas[std::size_t(Sortear(int(validas.size())))];
}

// Locate leaves the cursor on the vignette found; unlike ObterVinheta, this method doesn't put it
// back.
void TDmVinheta::Preencher(TInsercao &insercao)
{
    if (!insercao.CodigoVinheta.isEmpty() && cdsVinhetas->Active()
        && cdsVinhetas->Locate(QStringLiteral("CODIGO"), TVariant(insercao.CodigoVinheta))) {
        insercao.Titulo = cdsVinhetas->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        insercao.Arquivo = cdsVinhetas->FieldByName(QStringLiteral("ARQUIVO")).AsString();
        insercao.Tempo = cdsVinhetas->FieldByName(QStringLiteral("TEMPO")).AsInteger();
        return;
    }
    // Reached for an empty code, a closed dataset or a code not found. Only the code and the title
    // change here; Arquivo and Tempo keep what the insertion already had.
    insercao.CodigoVinheta.clear();
    insercao.Titulo = TituloNenhumaVinhetaValida;
}

#include "moc_VinhetaData.cpp"
