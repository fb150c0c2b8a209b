/*
 * Builds the day's XML playlist for Etere and reads Etere's CSV broadcast logs back into pairs of
 * code and air time. An export has two steps that share one TSagaxDM: LogarValidacao loads the
 * day's contents and may stop the export, then DoExecutar copies them into plain structs, has
 * TSagaxEtereGerador build the XML in memory and saves it. The import parses a whole log before
 * its records join the result. The factory ties both to the program and removes an item's Sagax
 * content ahead of the item, while RegistrarSagax declares the settings that the rest reads by
 * name.
 */
#include "SagaxExportacao.h"

#include "SagaxConfig.h"
#include "SagaxModulos.h"
#include "SagaxPlayboxExportacao.h"
#include "SagaxTelas.h"
#include "../AdaptadoresTexto.h"

#include "comercial/ProgramacaoBO.h"

#include "core/Logging.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

#include <memory>

namespace {

// Deleter for the unique_ptr in Gerar. xmlFreeDoc releases the whole tree, so nodes attached to
// the document must not be freed on their own.
struct TSagaxDocLivre
{
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};

// The result points into the byte array's own buffer, so it is valid only while that array lives.
// In sagaxFilho the temporary lasts until the call ends, and libxml2 copies the text by then.
const xmlChar *sagaxU(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

void sagaxFilho(xmlNode *pai, const char *nome, const QString &texto)
{
    // xmlNewTextChild escapes the text; xmlNewChild would take it as markup.
    xmlNewTextChild(pai, nullptr, reinterpret_cast<const xmlChar *>(nome), sagaxU(texto.toUtf8()));
}

} // namespace

// Linear search where the first match wins if a value is repeated. Only `valor` is trimmed here;
// the list's fields must already be trimmed, as Ler leaves them. The result points into `lista`,
// so it is lost once the vector changes or is destroyed.
const TSagaxConteudoExportacao *SagaxLocalizar(const std::vector<TSagaxConteudoExportacao> &lista,
                                               QString TSagaxConteudoExportacao::*campo, const QString &valor)
{
    if (valor.trimmed().isEmpty())
        return nullptr;
    for (const TSagaxConteudoExportacao &c : lista)
        if (c.*campo == valor.trimmed())
            return &c;
    return nullptr;
}

void SagaxValidarExportacao(TRadioExp &exportador, TSagaxExportacaoValidador &validador, TSagaxDM &sagax,
                            const std::function<void(const QDate &)> &carregar)
{
    // The day is loaded first because the validator is then handed this same module to check the
    // programming against.
    carregar(exportador.Prog()->Data());
    validador.Sagax = &sagax;
    // Read again at each validation, so a changed setting counts from the next export on; without
    // a stored value the block is on.
    validador.BloquearExportacaoLTO =
        TRadioExp::Parametro(QStringLiteral("Sagax_BloquearExportacaoLTO"), true).toBool();
    // This callback stays in the validator after the function returns and holds the exporter by
    // reference, so the validator must not run again once the exporter is gone.
    validador.OnLog = [&exportador](const QString &texto) { exportador.EscreverLog(texto); };
    validador.Executar(*exportador.Prog());
    // Tested after Executar has returned, so the log already names the contents on tape when the
    // exception ends the export. With the setting off they are logged and the export goes on.
    if (validador.InterromperExportacao())
        throw EValidationError(
            QStringLiteral("Exportação não pode ser realizada enquanto existirem conteúdos em LTO."));
}

void TSagaxEtereGerador::diagnostico(const QString &texto) const
{
    if (Diagnostico)
        Diagnostico(texto);
    else
        TLog::Instance().LogDebug(texto);
}

// Copies the rows into structs so that Gerar can search them without moving the data set's cursor.
// The cursor is left at the end. A data set that is not open gives an empty list, not an error.
std::vector<TSagaxConteudoExportacao> TSagaxEtereGerador::Ler(TQueryDataSet &ds)
{
    std::vector<TSagaxConteudoExportacao> lista;
    if (!ds.Active())
        return lista;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TSagaxConteudoExportacao c;
        c.ID = ds.FieldByName(QStringLiteral("ID")).AsString().trimmed();
        c.Codigo = ds.FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
        c.Duracao = ds.FieldByName(QStringLiteral("DURACAO")).AsInteger();
        c.CaminhoEtere = ds.FieldByName(QStringLiteral("CAMINHO_ETERE")).AsString().trimmed();
        // A null expiry leaves the date invalid, which Gerar takes as the sign to use its default.
        const TField &exp = ds.FieldByName(QStringLiteral("EXPIRACAO"));
        if (!exp.IsNull())
            c.Expiracao = exp.AsDateTime().date();
        c.Situacao = ds.FieldByName(QStringLiteral("SITUACAO")).AsString().trimmed();
        c.TipoNome = ds.FieldByName(QStringLiteral("TIPO_NOME")).AsString().trimmed();
        lista.push_back(std::move(c));
    }
    return lista;
}

// For 15/03/2025 and the channel id " 7 " the name is "20250315_7.xml".
QString TSagaxEtereGerador::NomeArquivo(const QDate &dia, const QString &idCanal)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + u'_' + idCanal.trimmed() + QStringLiteral(".xml");
}

// Walks the programming with one running position in frames. Only the first usable item's hour
// sets it; later items follow from the durations before them, and their own hours are not used for
// placement. Items outside the exported hours still advance it, so a partial export gives its rows
// the same ORA as a full one.
QByteArray TSagaxEtereGerador::Gerar(const TProgramacao &programacao) const
{
    std::unique_ptr<xmlDoc, TSagaxDocLivre> doc(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    doc->standalone = 1;
    xmlNode *raiz = xmlNewNode(nullptr, reinterpret_cast<const xmlChar *>("data"));
    // From here the document owns the root, and every node added below it is freed with the
    // document.
    xmlDocSetRootElement(doc.get(), raiz);
    xmlNode *lista = xmlNewChild(raiz, nullptr, reinterpret_cast<const xmlChar *>("TPALINSE"), nullptr);

    const std::int64_t porHora = TTimeFormat::FramesPorHora();
    const QString dia = programacao.Data().toString(QStringLiteral("dd/MM/yyyy"));
    // Expiry written for contents that have none: three days after the programming's day, so
    // 15/03/2025 gives 18/03/2025.
    const QString padraoExpira = programacao.Data().addDays(3).toString(QStringLiteral("dd/MM/yyyy"));
    std::int64_t posicao = 0;
    bool primeiro = true;
    // Integer division gives the hour of the running position: at 108000 frames an hour, 756000 is
    // hour 7. Both limits are inclusive. A HoraFim of 23 or more lifts the upper limit, so items
    // that run past midnight, at hour 24 and beyond, are kept.
    const auto naFaixa = [&] {
        const std::int64_t hora = posicao / porHora;
        return hora >= HoraInicio && (HoraFim >= 23 || hora <= HoraFim);
    };
    // One row at the running position; `tempo` stands for a duration the content lacks.
    const auto linha = [&](const QString &titulo, const TSagaxConteudoExportacao &c, std::int64_t tempo) {
        // Only the row is skipped, along with its missing timecode message; the caller moves the
        // position on whether or not a row was written.
        if (!naFaixa())
            return;
        xmlNode *row = xmlNewChild(lista, nullptr, reinterpret_cast<const xmlChar *>("row"), nullptr);
        sagaxFilho(row, "TITLE", titulo);
        sagaxFilho(row, "COD_PROGRA", c.Codigo);
        sagaxFilho(row, "DATA", dia);
        sagaxFilho(row, "ORA", QString::number(posicao));
        sagaxFilho(row, "TIMECODE_I", QStringLiteral("0"));
        xmlNode *meta = xmlNewChild(row, nullptr, reinterpret_cast<const xmlChar *>("METAFILE"), nullptr);
        if (c.Duracao >= 1) {
            QString caminho = c.CaminhoEtere;
            // Splits after the last separator of either kind: "V:\clips\A1.mxf" gives "V:\clips\"
            // and "A1.mxf". Without a separator the index is -1, so PATH is empty and FILE gets
            // the whole text.
            const qsizetype barra = std::max(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
            sagaxFilho(meta, "PATH", caminho.left(barra + 1));
            sagaxFilho(meta, "FILE", caminho.mid(barra + 1));
        }
        sagaxFilho(meta, "CODEC", QStringLiteral("IMX5"));
        QString duracao;
        if (c.Duracao >= 1) {
            duracao = QString::number(c.Duracao);
        } else if (tempo > 0) {
            duracao = QString::number(tempo);
        } else {
            // Neither the content nor the insertion has a duration, so the row gets one frame and
            // the log names the content's code.
            duracao = QStringLiteral("1");
            if (OnLog)
                OnLog(QStringLiteral("%1 sem timecode!").arg(c.Codigo));
        }
        sagaxFilho(row, "TIMECODE_O", duracao);
        sagaxFilho(row, "DURATION", duracao);
        sagaxFilho(row, "DATA_SCAD",
                   c.Expiracao.isValid() ? c.Expiracao.toString(QStringLiteral("dd/MM/yyyy")) : padraoExpira);
        sagaxFilho(row, "NEWTYPE", c.TipoNome);
    };

    for (const TItemMus *item : programacao.Items()) {
        const auto *musica = dynamic_cast<const TMusica *>(item->Item);
        const auto *programa = dynamic_cast<const TItemPrograma *>(item->Item);
        const auto *intervalo = dynamic_cast<const TCustomBreak *>(item->Item);
        // Other kinds of item are passed over before the start is set, so they cannot fix the
        // initial position.
        if (!musica && !programa && !intervalo)
            continue;
        // A song without an id, or a break that yields no rows, still sets the start if it comes
        // first. Hour 6 at 108000 frames an hour starts the day at 648000.
        if (primeiro) {
            posicao = std::int64_t(item->Hora) * porHora;
            primeiro = false;
        }
        if (musica) {
            if (musica->FID.trimmed().isEmpty()) {
                if (OnLog)
                    OnLog(QStringLiteral("Música excluída na hora %1 posição %2").arg(item->Hora).arg(item->Posicao));
                continue;
            }
            // Songs are matched by the content's ID, program items and vignettes by its Codigo. An
            // item without a content goes to the diagnostic log and leaves the position unchanged,
            // so the next row takes its place.
            const TSagaxConteudoExportacao *c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::ID, musica->FID);
            if (!c) {
                diagnostico(QStringLiteral("Música não encontrada %1").arg(musica->FID));
                continue;
            }
            linha(musica->FInterprete + u' ' + musica->FNome, *c, 0);
            // The next item starts one frame past the duration: 900 frames at 648000 put it at
            // 648901.
            posicao += c->Duracao + 1;
        } else if (programa) {
            if (programa->Arquivo.trimmed().isEmpty())
                continue;
            const TSagaxConteudoExportacao *c =
                SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::Codigo, programa->Arquivo);
            if (!c) {
                diagnostico(QStringLiteral("Item de Programa não encontrado %1").arg(programa->Arquivo));
                continue;
            }
            linha(programa->Programa + u' ' + programa->Descricao, *c, 0);
            posicao += c->Duracao + 1;
        } else if (const auto *bk = dynamic_cast<const TBreakCom *>(intervalo)) {
            for (const TInsercao *ins : bk->Insercoes()) {
                const TTipoInsercao tipo = ins->Tipo();
                const TSagaxConteudoExportacao *c = nullptr;
                if (tipo == tiVinhetaIntra || tipo == tiVinhetaAbre || tipo == tiVinhetaFecha) {
                    c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::Codigo, ins->Arquivo);
                    if (!c) {
                        diagnostico(QStringLiteral("Vinheta %1 - %2 - %3 não encontrada no Sagax")
                                        .arg(ins->ClienteNome, ins->MaterialDescricao, ins->Arquivo));
                        continue;
                    }
                } else if (ins->MaterialID.trimmed().isEmpty()) {
                    // An insertion without a material has no row but keeps its air time; its Tempo
                    // is added without the extra frame.
                    posicao += ins->Tempo;
                    continue;
                } else {
                    c = SagaxLocalizar(Conteudos, &TSagaxConteudoExportacao::ID, ins->MaterialID);
                    if (!c) {
                        diagnostico(QStringLiteral("Material %1 - %2 - %3 não encontrado no Sagax")
                                        .arg(ins->ClienteNome, ins->MaterialDescricao, ins->MaterialID));
                        continue;
                    }
                }
                // A content without a duration borrows the insertion's. With Tempo 450 the row
                // says 450 and the position moves by 451: 450 here, then 0 + 1 below.
                const bool usarTempo = c->Duracao == 0 && ins->Tempo > 0;
                linha(ins->MaterialDescricao, *c, usarTempo ? ins->Tempo : 0);
                if (usarTempo)
                    posicao += ins->Tempo;
                posicao += c->Duracao + 1;
            }
        }
    }

    xmlChar *saida = nullptr;
    int tamanho = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8", 1);
    // QByteArray copies the bytes, so libxml2's buffer can be released right after with xmlFree,
    // the counterpart of its allocator.
    const QByteArray bytes(reinterpret_cast<const char *>(saida), tamanho);
    xmlFree(saida);
    return bytes;
}

// The data module is a child of the exporter and is deleted with it. CarregarConteudo is a
// replaceable function, so the loading can be swapped without touching the validation.
TSagaxExportacao::TSagaxExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("SagaxExportacao"));
    FSagaxDM = new TSagaxDM(this);
    CarregarConteudo = [this](const QDate &dia) { FSagaxDM->CarregarConteudoParaExportacao(dia); };
}

// Also fills cdsSagaxExportacao, which DoExecutar reads, so it has to come first.
void TSagaxExportacao::LogarValidacao()
{
    TRadioExp::LogarValidacao();
    SagaxValidarExportacao(*this, FValidador, *FSagaxDM, CarregarConteudo);
}

// Relies on the contents loaded by LogarValidacao and does not load them itself. With the data set
// closed the list is empty, and no item would get a row.
void TSagaxExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    TSagaxEtereGerador gerador;
    gerador.Conteudos = TSagaxEtereGerador::Ler(*FSagaxDM->cdsSagaxExportacao);
    gerador.HoraInicio = HoraInicio;
    gerador.HoraFim = HoraFim;
    gerador.OnLog = [this](const QString &texto) { EscreverLog(texto); };
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome =
        TSagaxEtereGerador::NomeArquivo(Prog()->Data(), Parametro(QStringLiteral("SAGAX_ID_XML")).toString());
    arquivo->TemConteudo = false;
    arquivo->XML = gerador.Gerar(*Prog());
    // Cleared so that a second run of the same exporter does not save the earlier file again. The
    // list then takes ownership of the new one, and SalvarArquivos must come after that.
    FArquivosExportacaoLista.clear();
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    EscreverLog(QStringLiteral("Enviando playlist ao ETERE..."));
    SalvarArquivos();
}

// The setting holds folder names separated by commas; they are passed on as split, with no
// trimming here.
TSagaxImportaIrradiacao::TSagaxImportaIrradiacao()
    : TSagaxImportaIrradiacao(
        GetParamManager().GetParamValue(QStringLiteral("Sagax_PastaImportarIrradiacao")).toString().split(u','))
{}

TSagaxImportaIrradiacao::TSagaxImportaIrradiacao(const QStringList &pastas)
    : TImportaIrradiacaoPasta(pastas, {QStringLiteral("*.csv")})
{
    // Set in the constructor that the default one delegates to, so both ways of creating the
    // importer stop at an error.
    ErroInterrompe = true;
    Parametro = QStringLiteral("Sagax_PastaImportarIrradiacao");
}

// The line "15/03/2025;06:00:10:12;AB1" gives the code AB1 at 15/03/2025 06:00:10. Date and time
// are checked before the code, so a bad date raises even on a line without a code, while a line
// with a good date and no code is dropped.
std::vector<std::pair<QString, TDateTime>> TSagaxImportaIrradiacao::Carregar(const QByteArray &conteudo,
                                                                             const QString &nome)
{
    std::vector<std::pair<QString, TDateTime>> registros;
    const QStringList linhas = QString::fromUtf8(conteudo).split(u'\n');
    // Index 0 is the header. The error message adds 1 to the index, so it shows the line number as
    // a text editor does.
    for (qsizetype n = 1; n < linhas.size(); ++n) {
        QString linha = linhas[n];
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        const QStringList campos = linha.split(u';');
        // value() returns an empty string for a missing column, so a line that is too short fails
        // the date or time check, or counts as having no code, and never reads out of range.
        const QString codigo = campos.value(2).trimmed();
        const QDate data = QDate::fromString(campos.value(0).trimmed(), QStringLiteral("dd/MM/yyyy"));
        // Keeps only "hh:mm:ss"; whatever follows, such as a frame count, would make the parse
        // fail.
        const QTime hora = QTime::fromString(campos.value(1).trimmed().left(8), QStringLiteral("HH:mm:ss"));
        if (!data.isValid() || !hora.isValid())
            throw EValidationError(QStringLiteral("%1, linha %2: data \"dd/mm/aaaa\" ou hora \"hh:mm:ss\" inválida: %3")
                                       .arg(nome)
                                       .arg(n + 1)
                                       .arg(linha));
        if (!codigo.isEmpty())
            registros.emplace_back(codigo, TDateTime::compose(data, hora));
    }
    return registros;
}

// Carregar finishes before anything is appended, so a file that raises adds none of its records to
// `registros`.
void TSagaxImportaIrradiacao::LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros)
{
    auto lidos = Carregar(LerBytes(caminho), QFileInfo(caminho).fileName());
    registros.insert(registros.end(), lidos.begin(), lidos.end());
}

// The target is the subfolder "Importados" of the folder the log was in, so each source folder
// keeps its own.
void TSagaxImportaIrradiacao::MoverLido(const QString &caminho)
{
    MoverPara(caminho, QFileInfo(caminho).dir().filePath(QStringLiteral("Importados")));
}

// An exception from ExcluirConteudoDe is left to pass through, which is what keeps the item from
// being deleted when its content cannot be. The key is ARQUIVOS_ID in the item's data set but
// ARQUIVO_ID in the content's.
void TSagaxFactory::BeforeDeleteArquivoDeItemDePrograma(TCustomDM &item) const
{
    TIntegracaoFactory::BeforeDeleteArquivoDeItemDePrograma(item);
    TSagaxDM dm;
    dm.ExcluirConteudoDe(QStringLiteral("ARQUIVO_ID"),
                         item.DataSet()->FieldByName(QStringLiteral("ARQUIVOS_ID")).AsString());
}

// Same path as for program files; the material's CODIGO is the content's MATERIAL_ID. It is read
// from the current record, so the data set must still be on the material being deleted.
void TSagaxFactory::BeforeDeleteMaterial(TCustomDM &material) const
{
    TIntegracaoFactory::BeforeDeleteMaterial(material);
    TSagaxDM dm;
    dm.ExcluirConteudoDe(QStringLiteral("MATERIAL_ID"),
                         material.DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString());
}

void TSagaxFactory::BeforeDeleteMusica(TCustomDM &musica) const
{
    TIntegracaoFactory::BeforeDeleteMusica(musica);
    TSagaxDM dm;
    dm.ExcluirConteudoDe(QStringLiteral("MUSICA_ID"),
                         musica.DataSet()->FieldByName(QStringLiteral("CODIGO")).AsString());
}

// Shows the Sagax abbreviation field on the client's data set; a module without a data set or
// without that field is left as it is.
void TSagaxFactory::ConfigurarCliente(TCustomDM &clientes) const
{
    if (TDataSet *ds = clientes.DataSet())
        if (TField *f = ds->FindField(QStringLiteral("SAGAX_ABREVIACAO")))
            f->SetVisible(true);
}

TRadioExp *TSagaxFactory::CriarExportacao(QObject *owner) const
{
    return new TSagaxExportacao(owner);
}

std::unique_ptr<IImportadorIrradiacao> TSagaxFactory::CriarImportaIrradiacao() const
{
    return std::make_unique<TSagaxImportaIrradiacao>();
}

const QMetaObject *TSagaxFactory::FrameClassConfig() const
{
    return &TFrameSagaxConfig::staticMetaObject;
}

// Each setting and factory is looked up before it is registered, so a repeated call neither
// duplicates it nor replaces one already there. The names are repeated as plain text where they
// are read, so renaming one means changing both places.
void RegistrarSagax()
{
    TParamManager &m = GetParamManager();
    const auto registrar = [&m](const char *nome, const QVariant &padrao, TParamSystemScope escopo = ssCompany) {
        const QString chave = QString::fromLatin1(nome);
        if (!m.HasParam(chave))
            m.RegisterParam(chave, padrao, escopo, psRemote);
    };
    registrar("Sagax_PastaImportarIrradiacao", QString());
    registrar("SAGAX_ID_XML", QString());
    registrar("SAGAX_DIAS_EXPIRACAO", 3);
    // The one setting registered here with global scope; the others take the company scope by
    // default.
    registrar("SAGAX_STREAMING_WS", QString(), ssGlobal);
    registrar("Sagax_BloquearExportacaoLTO", true);
    TIntegracaoManager &manager = GetIntegracaoManager();
    if (!manager.Localizar(SagaxIds::Etere))
        manager.RegisterFactory(std::make_unique<TSagaxFactory>());
    if (!manager.Localizar(SagaxIds::Playbox))
        manager.RegisterFactory(std::make_unique<TSagaxPlayboxFactory>());
    RegistrarModulosSagax();
    RegistrarTelasSagax();
    // The producer, type, class and manager lists the screens share.
    GetLookup().Registrar(TSagaxDM::staticMetaObject);
}
