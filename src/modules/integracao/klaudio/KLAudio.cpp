/*
 * Ties the adapter together: registration at start, the factory that hands out its parts, the
 * datasets for the categories and the day's schedule, the song player and the log import. For
 * playback, a song's category code goes through CaminhoCategoria to the category dataset, and the
 * folder found there becomes the player's path. The import works in two steps that share FPastas
 * and m_logsLocal: CarregarRegistros finds the past days' folders, parses their logs with Ler and
 * passes the records on; MoverArquivosProcessados then zips, moves and deletes those same folders,
 * so it relies on the first step having run.
 */
#include "KLAudio.h"

#include "FormKLAudioExportacao.h"
#include "FrameAudioManKL.h"
#include "FrameConfigKLAudio.h"
#include "KLAudioExportacao.h"
#include "KLAudioXml.h"
#include "KLCategoriaForms.h"
#include "../RegistroAdaptador.h"

#include "ui/ZipUtils.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/Logging.h"
#include "core/OrbentaLibArquivos.h"
#include "core/ParamManager.h"
#include "data/QueryDataSet.h"
#include "playout/MapeamentoCaminhos.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/Guid.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TDMKLCategoria::TDMKLCategoria(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMKLCategoria"));
    cdsKLCategoria = &AddDataSet(QStringLiteral("cdsKLCategoria"), QStringLiteral("dspKLCategoria"));
    TQueryDataSet &ds = *cdsKLCategoria;
    // Wide enough for a GUID in text form with its braces: 36 characters plus 2.
    ds.AddField(QStringLiteral("KL_CAT_CODIGO"), TFieldType::ftString, 38)
        .SetVisible(false)
        .SetInKey(true)
        .SetRequired(true);
    ds.AddField(QStringLiteral("KL_CAT_DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    ds.AddField(QStringLiteral("KL_CAT_CAMINHO"), TFieldType::ftString, 100).SetDisplayLabel(QStringLiteral("Caminho"));
    ds.SetPKField(QStringLiteral("KL_CAT_CODIGO"));
    // The key is required but hidden from the user, so each new record gets its GUID here.
    ds.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("KL_CAT_CODIGO")).SetAsString(Guid::create()); };
    SetDataSet(cdsKLCategoria);
    m_lookupItem = {cdsKLCategoria,
                    QStringLiteral("KL_CAT_CODIGO"),
                    {QStringLiteral("KL_CAT_DESCRICAO"), QStringLiteral("KL_CAT_CAMINHO")},
                    true};
}

void TDMKLCategoria::OpenLookups()
{
    // An open dataset is left as it is, which lets Caminho call this before every search without
    // running the query again.
    if (!cdsKLCategoria->Active())
        cdsKLCategoria->Open();
}

// Keeps two cases apart: an unknown code gives nullopt, while a category whose folder was left
// blank gives an empty string. GetFileName replaces the player's path in the second case and
// leaves it alone in the first.
std::optional<QString> TDMKLCategoria::Caminho(const QString &codigo)
{
    OpenLookups();
    if (!cdsKLCategoria->Locate(QStringLiteral("KL_CAT_CODIGO"), TVariant(codigo)))
        return std::nullopt;
    return cdsKLCategoria->FieldByName(QStringLiteral("KL_CAT_CAMINHO")).AsString();
}

TDMExportacaoKL::TDMExportacaoKL(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DMExportacaoKL"));
    cdsExportacao = &AddDataSet(QStringLiteral("cdsExportacao"), QStringLiteral("ProviderExportacaoKL"));
    TQueryDataSet &ds = *cdsExportacao;
    // Name, type and length of each field; a length of 0 goes with the numeric types, which need
    // none.
    const std::tuple<const char *, TFieldType, int> campos[] = {{"HORA", TFieldType::ftSmallint, 0},
                                                                {"CODIGO", TFieldType::ftFixedChar, 1},
                                                                {"DESCRICAO", TFieldType::ftString, 50},
                                                                {"INTERPRETE", TFieldType::ftString, 250},
                                                                {"NOME", TFieldType::ftString, 100},
                                                                {"TEMPO", TFieldType::ftInteger, 0},
                                                                {"AUTOR", TFieldType::ftString, 250},
                                                                {"ARQUIVO", TFieldType::ftString, 260},
                                                                {"KL_CAT_DESCRICAO", TFieldType::ftString, 50},
                                                                {"KL_CAT_CAMINHO", TFieldType::ftString, 100},
                                                                {"ESTILO", TFieldType::ftString, 30}};
    for (const auto &[nome, tipo, tamanho] : campos)
        ds.AddField(QString::fromLatin1(nome), tipo, tamanho);
    ds.Params().CreateParam(TFieldType::ftString, QStringLiteral("PEMPRESA"));
    ds.Params().CreateParam(TFieldType::ftTimeStamp, QStringLiteral("PDATA"));
    SetDataSet(cdsExportacao);
}

void TDMExportacaoKL::Abrir(const QDate &dia)
{
    // Closed first so that the query runs again with the new company and day; on a dataset still
    // open, the rows of the previous day would remain.
    cdsExportacao->Close();
    cdsExportacao->Params().ParamByName(QStringLiteral("PEMPRESA")).SetValue(TVariant(GetParamManager().CompanyID()));
    cdsExportacao->Params().ParamByName(QStringLiteral("PDATA")).SetValue(TVariant(TDateTime::fromDate(dia)));
    cdsExportacao->Open();
}

// Walks the rows that Abrir loaded, so it must be called after it, and leaves the cursor at the
// end. Only rows with CODIGO "M" count. A song at hour 14 by "Ana" called "Lua" gives " - Sem
// Arquivo: Hora 14 - Ana - Lua".
QStringList TDMExportacaoKL::SongsSemArquivo()
{
    QStringList linhas;
    TQueryDataSet &ds = *cdsExportacao;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("CODIGO")).AsString() == u"M"
            && ds.FieldByName(QStringLiteral("ARQUIVO")).AsString().isEmpty())
            linhas << QStringLiteral(" - Sem Arquivo: Hora ") + ds.FieldByName(QStringLiteral("HORA")).AsString()
                          + QStringLiteral(" - ") + ds.FieldByName(QStringLiteral("INTERPRETE")).AsString()
                          + QStringLiteral(" - ") + ds.FieldByName(QStringLiteral("NOME")).AsString();
    return linhas;
}

TKLAudioArquivoPlayer::TKLAudioArquivoPlayer()
{
    // The category module is copied on the first song that has a category and then kept for later
    // ones, so players that never meet a category don't pay for it. The lambda holds this; the
    // unique_ptr member keeps the class from being copied, so the pointer can't end up in another
    // player.
    CaminhoCategoria = [this](const QString &codigo) -> std::optional<QString> {
        if (!FKLCategoria)
            FKLCategoria.reset(GetLookup().Copiar<TDMKLCategoria>(nullptr));
        return FKLCategoria->Caminho(codigo);
    };
}

TKLAudioArquivoPlayer::~TKLAudioArquivoPlayer() = default;

// Settles the folder first and leaves joining it with the file name to the base class. A remote
// player gets an empty name before any category is looked up. With no category, or an unknown one,
// the path set earlier still applies.
QString TKLAudioArquivoPlayer::GetFileName() const
{
    if (PlayerRemoto())
        return {};
    if (!Categoria().isEmpty()) {
        const std::optional<QString> caminho = CaminhoCategoria(Categoria());
        // The song's folder is its category's: the player keeps it, as the base player keeps
        // the folder it was given.
        if (caminho)
            const_cast<TKLAudioArquivoPlayer *>(this)->SetPath(*caminho);
    }
    return TArquivoPlayer::GetFileName();
}

TImportaIrradiacaoKLAudio::TImportaIrradiacaoKLAudio(QString path, QString logs)
    : Path(std::move(path)), Logs(std::move(logs))
{}

TImportaIrradiacaoKLAudio::TImportaIrradiacaoKLAudio()
    : TImportaIrradiacaoKLAudio(GetParamManager().GetParamValue(QStringLiteral("KLImportacao")).toString(),
                                GetParamManager().GetParamValue(QStringLiteral("KLMoverLogs")).toString())
{}

// Turns each "musica" element into a pair of audio code and air time, in file order. The first bad
// air time throws, so the caller gets all the records of a log or none of them.
TImportaIrradiacaoKLAudio::TRegistros TImportaIrradiacaoKLAudio::Ler(const QByteArray &bytes, const QString &nome)
{
    TRegistros registros;
    const TKLXmlLeitura doc(bytes, nome);
    xmlNodePtr lista = TKLXmlLeitura::PrimeiroElemento(doc.Raiz());
    xmlNodePtr musica = TKLXmlLeitura::Filho(lista, "musica");
    for (xmlNodePtr m = musica; m; m = TKLXmlLeitura::ProximoElemento(m)) {
        const QString caminho = TKLXmlLeitura::Conteudo(TKLXmlLeitura::Filho(m, "txt_path_med")).trimmed();
        // Either kind of slash may separate the folders. In "D:\Audio\abc.mp3" the last one is at
        // 8, so the name starts at 9 and "abc.mp3" is cut to "abc". With no slash the index is -1
        // and the name starts at 0.
        const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
        QString codigo = caminho.mid(barra + 1);
        if (const qsizetype ponto = codigo.lastIndexOf(u'.'); ponto >= 0)
            codigo.truncate(ponto);
        // An entry without a code is dropped before its air time is looked at, so a bad time there
        // does not stop the run.
        if (codigo.isEmpty())
            continue;
        const QString t = TKLXmlLeitura::Conteudo(TKLXmlLeitura::Filho(m, "dth_exec_med")).trimmed();
        const auto n = [&t](int inicio, int digitos) {
            int v = 0;
            for (int i = inicio; i < inicio + digitos; ++i) {
                // isDigit also accepts the digits of other scripts, for which the subtraction
                // below would give wrong values; the comparison with '9' keeps to ASCII.
                if (i >= t.size() || !t[i].isDigit() || t[i].unicode() > u'9')
                    return -1;
                v = v * 10 + (t[i].unicode() - u'0');
            }
            return v;
        };
        const QDate d = t.size() == 14 ? QDate(n(0, 4), n(4, 2), n(6, 2)) : QDate();
        // The log has whole seconds and the milliseconds are set to 999: "20261217103005" becomes
        // 2026-12-17 10:30:05.999. A text that is not 14 characters long leaves both values null,
        // and so invalid.
        const QTime h = t.size() == 14 ? QTime(n(8, 2), n(10, 2), n(12, 2), 999) : QTime();
        if (!d.isValid() || !h.isValid())
            throw EKLHorarioInvalido(
                QStringLiteral("%1, linha %2: horário de execução inválido: \"%3\" (esperado aaaammddhhnnss).")
                    .arg(nome)
                    .arg(TKLXmlLeitura::Linha(m))
                    .arg(t));
        registros.emplace_back(codigo, TDateTime::compose(d, h));
    }
    return registros;
}

// Collects the folders and files, parses them all, and only then hands the records over. The lists
// are cleared first, so when the import is off MoverArquivosProcessados finds no folder to work
// on.
void TImportaIrradiacaoKLAudio::CarregarRegistros()
{
    FArquivos.clear();
    FPastas.clear();
    // Without a folder to move the days to, the import is off.
    if (Logs.trimmed().isEmpty() || Path.trimmed().isEmpty())
        return;
    // Both folders are mapped before any log is looked for, so an error raised by the mapping
    // leaves the lists empty.
    const QDir origem(TMapeamentoCaminhos::CaminhoDoParametro(Path, QStringLiteral("KLImportacao")));
    m_logsLocal = TMapeamentoCaminhos::CaminhoDoParametro(Logs, QStringLiteral("KLMoverLogs"));
    for (const QFileInfo &info : origem.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString nome = info.fileName();
        const QDate dia = QDate::fromString(nome, QStringLiteral("yyyyMMdd"));
        // The name must be eight ASCII digits and also a real date. With Hoje at 2026-12-18,
        // "20261217" is taken, while "20261218" and "20261332" are passed over.
        bool digitos = nome.size() == 8;
        for (const QChar c : nome)
            digitos = digitos && c >= u'0' && c <= u'9';
        // Today's folder is still being written.
        if (!digitos || !dia.isValid() || dia >= Hoje)
            continue;
        for (const QFileInfo &xml :
             QDir(info.absoluteFilePath()).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            FArquivos << xml.absoluteFilePath();
        // Added even when the day holds no XML file, so the folder is still archived and removed.
        FPastas << info.absoluteFilePath();
    }
    // Sent only once every log was read: a bad air time sends nothing of the run.
    TRegistros todos;
    for (const QString &arquivo : std::as_const(FArquivos)) {
        // Stays in FArquivos and goes into the zip with its folder, but is not parsed as a log.
        if (arquivo.endsWith(QLatin1String("erros.xml"), Qt::CaseInsensitive))
            continue;
        QFile f(arquivo);
        try {
            if (!f.open(QIODevice::ReadOnly))
                throw EExpectedError(QStringLiteral("%1: %2").arg(arquivo, f.errorString()));
            const TRegistros registros = Ler(f.readAll(), arquivo);
            todos.insert(todos.end(), registros.begin(), registros.end());
        } catch (const EKLHorarioInvalido &e) {
            // This handler stands before the one for EError because handlers are tried in order,
            // and a bad air time has to end the run instead of being skipped like a file that does
            // not parse.
            TLog::Instance().LogError(QStringLiteral("Log de irradiação do KL Áudio com horário inválido: ")
                                      + e.message());
            Interromper(arquivo, e.message());
        } catch (const EError &e) {
            // A log that does not parse never stops the others; it is kept in its day's zip.
            AvisarArquivo(arquivo, QStringLiteral("Arquivo ignorado: ") + e.message());
            TLog::Instance().LogError(QStringLiteral("Log de irradiação do KL Áudio ignorado: ") + e.message());
        }
    }
    for (const auto &[codigo, quando] : todos)
        AdicionarRegistro(codigo, quando);
}

// Works through the days one at a time. An exception on one of them leaves the later folders where
// they are.
void TImportaIrradiacaoKLAudio::MoverArquivosProcessados()
{
    for (const QString &pasta : std::as_const(FPastas)) {
        bool criado = false;
        // The zip is made next to the day's folder, so "20261217" gives "20261217.zip", and is
        // then moved to the destination. The folder is deleted last: if zipping or moving throws,
        // the original logs are still there.
        const QString zip = TZipUtils::Zipar(pasta + QStringLiteral("/*"), pasta + QStringLiteral(".zip"), criado, 0);
        const QString destino = MoverArquivo(zip, m_logsLocal, TPoliticaArquivoExistente::paeRenomear);
        Rastrear(QStringLiteral("Logs movidos para ") + destino);
        if (!QDir(pasta).removeRecursively())
            throw EExpectedError(QStringLiteral("Não foi possível excluir a pasta %1.").arg(pasta));
    }
}

TRadioExp *TKLAudioFactory::CriarExportacao(QObject *owner) const
{
    return new TKLAudioExportacao(owner);
}

QWidget *TKLAudioFactory::CriarFrameAudioMan(QWidget *owner) const
{
    return new TFrameAudioManKL(owner);
}

const QMetaObject *TKLAudioFactory::FormClassExportacao() const
{
    return &TFormKLAudioExportacaoMan::staticMetaObject;
}

// Returns the class and not an instance; the frame's constructor is Q_INVOKABLE, so a caller can
// build it through the meta-object.
const QMetaObject *TKLAudioFactory::FrameClassConfig() const
{
    return &TFrameConfigKLAudio::staticMetaObject;
}

void RegistrarKLAudio()
{
    // The player gets its own copy of this module from the same look-up registry.
    GetLookup().Registrar(TDMKLCategoria::staticMetaObject);
    // The check keeps the category module from being registered a second time if it is already
    // known.
    if (!GetModuleManager().FindModule(TKLCategoriaModule::IdModulo))
        GetModuleManager().RegisterModule(new TKLCategoriaModule);
    // While either log folder is empty, CarregarRegistros returns without reading anything.
    RegistrarAdaptador<TKLAudioFactory>({{"KL_SAT", false},
                                         {"KLImportacao", QString()},
                                         {"KLMoverLogs", QString()},
                                         {"KL_ExportacaoExtensao", QString()}});
}
