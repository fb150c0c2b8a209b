/*
 * Turns the audio files of a folder into editable rows and stores the chosen ones as songs.
 * CarregarMusicas lists the files, asks the server which names are taken and builds a validated
 * row for each remaining one; the rows then wait in m_linhas, where the user ticks or corrects
 * them. ImportarMusicas asks about the names again, posts the rows into a local data set and sends
 * them together, songs before their group links. Both long runs report through log, whose hook can
 * raise m_cancelar, and the loops test that flag between rows.
 */
#include "ImportacaoPasta.h"

#include "DmCadastrosMusica.h"
#include "MusicaDM.h"

#include "audio/BassHelper.h"
#include "base/Exceptions.h"
#include "base/Guid.h"
#include "base/Win1252Codec.h"
#include "core/CustomDM.h"
#include "core/Logging.h"
#include "core/LookupData.h"
#include "core/TimeFormat.h"
#include "data/QueryDataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace ImportacaoPasta {

// The spaced separator is tried over the whole name first, so a hyphen inside the performer
// survives: "Ana-Lu - Sol" gives "Ana-Lu" and "Sol", where a plain "-" would have cut after "Ana".
// A name that starts with "-" yields an empty performer, which Validar then reports.
std::pair<QString, QString> DividirNome(const QString &nomeSemExtensao)
{
    for (const QString &separador : {QStringLiteral(" - "), QStringLiteral("-")}) {
        const qsizetype p = nomeSemExtensao.indexOf(separador);
        if (p >= 0)
            return {nomeSemExtensao.left(p).trimmed(), nomeSemExtensao.mid(p + separador.size()).trimmed()};
    }
    return {QString(), nomeSemExtensao};
}

// The checks run without an early exit and each failure overwrites Erro, so a later check wins: a
// row with no title and an unencodable path shows the path's message. Call it again after any
// change to a row, since Erro is rebuilt from nothing here.
void Validar(TLinhaImportacao &linha, bool inserindo)
{
    linha.Erro.clear();
    if (linha.Ano.trimmed().isEmpty())
        linha.Ano.clear();
    if (linha.Duracao < 1)
        linha.Erro = QStringLiteral("Duração inválida!");
    if (linha.Interprete.isEmpty())
        linha.Erro = QStringLiteral("Não foi possível obter o interprete da música.");
    if (linha.Nome.isEmpty())
        linha.Erro = QStringLiteral("Não foi possível obter o nome da música.");
    const QFileInfo info(linha.Arquivo);
    if (info.fileName().size() > TamanhoArquivo)
        linha.Erro =
            QStringLiteral("Nome do arquivo muito grande, máximo permitido é de %1 caracteres.").arg(TamanhoArquivo);
    // The folder part keeps its trailing slash, which counts towards the limit:
    // "/srv/musicas/a.mp3" leaves "/srv/musicas/", 13 characters.
    const QString caminho = linha.Arquivo.left(linha.Arquivo.size() - info.fileName().size());
    if (caminho.size() > TamanhoCaminho)
        linha.Erro =
            QStringLiteral("Caminho do arquivo muito grande, máximo permitido é de %1 caracteres.").arg(TamanhoCaminho);
    if (!TWin1252Codec::canEncode(linha.Arquivo))
        linha.Erro = QStringLiteral("Arquivo com nome inválido");
    // On an edit the tick is left alone, so Importar can be true beside a non-empty Erro. That is
    // why importarLinha tests both.
    if (inserindo)
        linha.Importar = linha.Erro.isEmpty();
}

const QStringList &ExtensoesImportadas()
{
    // The import's four extensions, in their order. The program plays more (".mp2", ".mpg"),
    // but those are not registered from a folder.
    static const QStringList extensoes{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
                                       QStringLiteral("wma")};
    return extensoes;
}

// The folder is read once and then filtered per extension, which makes the extension the first
// sort key: "b.mp3" comes before "a.wav". Hidden files are included.
QStringList ListarArquivos(const QString &pasta)
{
    const QDir dir(pasta);
    const QFileInfoList entradas =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList out;
    // Each extension's group by name.
    for (const QString &extensao : ExtensoesImportadas()) {
        for (const QFileInfo &e : entradas) {
            if (e.suffix().compare(extensao, Qt::CaseInsensitive) == 0)
                out << e.absoluteFilePath();
        }
    }
    return out;
}

// The keys are lower-cased, so a caller must lower-case the name it looks up. If several songs
// share a file name, the last one read supplies the text. An empty list asks the server nothing;
// 450 names take three queries of 200, 200 and 50.
QHash<QString, QString> Cadastrados(const QStringList &nomes)
{
    QHash<QString, QString> out;
    // Names travel "/"-separated (a character no file name holds), a few hundred a question.
    constexpr qsizetype porConsulta = 200;
    for (qsizetype inicio = 0; inicio < nomes.size(); inicio += porConsulta) {
        const QString lista = nomes.mid(inicio, porConsulta).join(u'/');
        TQueryDataSet musicas;
        musicas.SetProvider(TCustomDM::DefaultProvider());
        musicas.SetProviderName(QStringLiteral("dspMusica"));
        // The names sit inside a quoted literal, so an apostrophe in a file name is doubled or it
        // would end the literal early.
        musicas.AddCondition(QStringLiteral("ARQUIVOS('%1')").arg(QString(lista).replace(u'\'', QStringLiteral("''"))));
        musicas.Open();
        const TField &arquivo = musicas.FieldByName(QStringLiteral("ARQUIVO"));
        const TField &interprete = musicas.FieldByName(QStringLiteral("INTERPRETE"));
        const TField &nome = musicas.FieldByName(QStringLiteral("NOME"));
        for (int i = 0; i < musicas.RecordCount(); ++i)
            out.insert(musicas.ValueAt(i, arquivo).toString().toLower(), musicas.ValueAt(i, interprete).toString()
                                                                             + QStringLiteral(" - ")
                                                                             + musicas.ValueAt(i, nome).toString());
    }
    return out;
}

} // namespace ImportacaoPasta

TDmImportacaoMusicasPasta::TDmImportacaoMusicasPasta(QObject *owner)
    : QObject(owner), m_musica(std::make_unique<TMusicaDM>())
{}

// Defined here because the header only forward-declares TMusicaDM, and unique_ptr needs the
// complete type to delete it.
TDmImportacaoMusicasPasta::~TDmImportacaoMusicasPasta() = default;

// The message is stored before the hook runs, so UltimaMensagem works without a hook too. The hook
// receives m_cancelar by reference; the loops read that member afterwards rather than this return
// value.
bool TDmImportacaoMusicasPasta::log(const QString &mensagem)
{
    m_mensagem = mensagem;
    if (OnLog)
        OnLog(mensagem, m_posicao, m_cancelar, m_maximo);
    return m_cancelar;
}

// A read error is logged and does not stop the load: the row is still built from whatever was read
// before the failure. If the duration itself could not be read, ms stays 0; if only the tags
// failed, the duration is kept and the file name supplies the texts.
TLinhaImportacao TDmImportacaoMusicasPasta::lerArquivo(const QString &arquivo) const
{
    TLinhaImportacao linha;
    std::int64_t ms = 0;
    try {
        ms = TBassHelper::DuracaoArquivoMilissegundos(arquivo);
        if (FExtrairTAGs) {
            const TTags tags = TBassHelper::LerTags(arquivo);
            linha.Nome = tags.Titulo.trimmed();
            linha.Interprete = tags.Artista.trimmed();
            linha.Ano = tags.Ano;
            linha.Genero = tags.Genero.trimmed();
        }
    } catch (const std::exception &e) {
        TLog::Instance().LogError(QStringLiteral("Erro lendo %1: %2").arg(arquivo, QString::fromUtf8(e.what())));
    }
    // Each missing field is filled on its own. For "Ana - Sol.mp3" with the title tag "Lua" and no
    // artist tag, the row gets performer "Ana" and keeps the title "Lua".
    if (linha.Interprete.isEmpty() || linha.Nome.isEmpty()) {
        const auto [interprete, nome] = ImportacaoPasta::DividirNome(QFileInfo(arquivo).completeBaseName());
        if (linha.Interprete.isEmpty())
            linha.Interprete = interprete;
        if (linha.Nome.isEmpty())
            linha.Nome = nome;
    }
    // The catalogue's widths: longer tags are cut, never refused by the server.
    linha.Interprete.truncate(ImportacaoPasta::TamanhoInterprete);
    linha.Nome.truncate(ImportacaoPasta::TamanhoNome);
    linha.Genero.truncate(30);
    linha.Ano.truncate(4);
    linha.Duracao = TTimeFormat::MilisecondsToFrames(ms);
    linha.Arquivo = arquivo;
    ImportacaoPasta::Validar(linha, true);
    return linha;
}

void TDmImportacaoMusicasPasta::CarregarMusicas(const QString &Pasta)
{
    m_posicao = 0;
    m_maximo = 0;
    m_pasta = QDir::fromNativeSeparators(Pasta);
    if (!m_pasta.endsWith(u'/'))
        m_pasta += u'/';
    try {
        log(QStringLiteral("Carregando músicas existentes."));
        const QStringList arquivos = ImportacaoPasta::ListarArquivos(m_pasta);
        // The server answers which of the folder's names the catalogue already has (deleted
        // songs included) and whose song has each, instead of the whole catalogue coming over.
        QStringList nomes;
        for (const QString &arquivo : arquivos)
            nomes << QFileInfo(arquivo).fileName();
        const QHash<QString, QString> existentes = ImportacaoPasta::Cadastrados(nomes);

        log(QStringLiteral("Consultando novas músicas."));
        m_maximo = int(arquivos.size());
        // The old lists are emptied only after the server has answered, so a failed query leaves
        // the previous load in place.
        m_linhas.clear();
        m_ignorados.clear();
        ignorarOutrosTipos(arquivos);
        for (const QString &arquivo : arquivos) {
            // A cancelled load keeps the rows read so far; the files not reached appear in neither
            // list.
            if (m_cancelar)
                break;
            const auto existente = existentes.constFind(QFileInfo(arquivo).fileName().toLower());
            if (existente == existentes.constEnd())
                m_linhas.push_back(lerArquivo(arquivo));
            else
                m_ignorados.push_back(
                    {arquivo, QStringLiteral("Arquivo já cadastrado na música \"%1\".").arg(*existente)});
            ++m_posicao;
            log(QStringLiteral("%1 / %2 carregando informações das músicas.").arg(m_posicao).arg(m_maximo));
        }
    } catch (...) {
        // Without this reset a cancelled run that failed would stop the next one at its first row.
        m_cancelar = false;
        throw;
    }
    m_cancelar = false;
    log(m_linhas.size() == 1 ? QStringLiteral("1 música disponível para importação.")
                             : QStringLiteral("%1 músicas disponíveis para importação.").arg(m_linhas.size()));
}

// Both listings must start from the same m_pasta, because files are matched by their exact
// absolute path. Hidden files are not requested here, so one of another type goes unreported.
void TDmImportacaoMusicasPasta::ignorarOutrosTipos(const QStringList &listados)
{
    // Every other visible file of the folder: a type the import does not read (Ogg, FLAC ...)
    // is named, never passed over in silence.
    const QSet<QString> lidos(listados.begin(), listados.end());
    QStringList importados;
    for (const QString &extensao : ImportacaoPasta::ExtensoesImportadas())
        importados << u'.' + extensao;
    const QString tipos = importados.join(QStringLiteral(", "));
    const QDir dir(m_pasta);
    for (const QFileInfo &e : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (lidos.contains(e.absoluteFilePath()))
            continue;
        const QString sufixo = e.suffix().isEmpty() ? QStringLiteral("sem extensão") : u'.' + e.suffix().toLower();
        // The two-argument arg fills both places in one pass, so a "%2" inside a file's suffix is
        // not replaced. "capa.JPG" is reported as ".jpg".
        m_ignorados.push_back(
            {e.absoluteFilePath(),
             QStringLiteral("Tipo de arquivo não importado (%1). Tipos importados: %2.").arg(sufixo, tipos)});
    }
}

// Posts one row into the local song set; nothing reaches the server until ImportarMusicas applies
// the changes. False means the row was not eligible and the caller keeps it in the list, while a
// failure is thrown. The count raised here is provisional, as refused rows are subtracted later.
bool TDmImportacaoMusicasPasta::importarLinha(const TLinhaImportacao &linha, const TMusicaParam *param)
{
    if (!linha.Importar || !linha.Erro.isEmpty())
        return false;
    TQueryDataSet &ds = *m_musica->cdsMusica;
    const QFileInfo info(linha.Arquivo);
    ds.Append();
    try {
        ds.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(linha.Interprete);
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(linha.Nome);
        ds.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(linha.Duracao);
        if (!linha.Ano.isEmpty())
            ds.FieldByName(QStringLiteral("ANO")).SetAsString(linha.Ano);
        ds.FieldByName(QStringLiteral("CAMINHO"))
            .SetAsString(linha.Arquivo.left(linha.Arquivo.size() - info.fileName().size()));
        ds.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(info.fileName());
        if (!linha.Genero.isEmpty()) {
            if (!m_estilo)
                m_estilo = GetLookup().Clonar<TDmEstilo>(this);
            TQueryDataSet &estilos = *m_estilo->cdsEstilo;
            if (!estilos.Active())
                estilos.Open();
            const TField &descricao = estilos.FieldByName(QStringLiteral("DESCRICAO"));
            const TField &codigo = estilos.FieldByName(QStringLiteral("CODIGO"));
            // The first style whose description equals the genre, ignoring letter case, gives the
            // code. With no match ESTILO is not set here, and the song is still imported.
            for (int i = 0; i < estilos.RecordCount(); ++i) {
                if (estilos.ValueAt(i, descricao).toString().compare(linha.Genero, Qt::CaseInsensitive) == 0) {
                    ds.FieldByName(QStringLiteral("ESTILO")).SetAsString(estilos.ValueAt(i, codigo).toString());
                    break;
                }
            }
        }
        // The shared values must go in before Post, while the record is still being inserted. A
        // null param simply adds none.
        if (param) {
            param->AdicionarParametros(m_musica.get());
            m_musica->AdicionarGruposMusicas(param->GruposMusicais);
        }
        ds.Post();
    } catch (...) {
        // A record left half-filled in insert state is dropped before the error goes on, so it
        // cannot be posted later by accident.
        if (ds.State() == TDataSetState::dsInsert)
            ds.Cancel();
        throw;
    }
    ++m_importados;
    return true;
}

int TDmImportacaoMusicasPasta::ImportarMusicas(const TMusicaParam *MusicaParam, const std::vector<int> &linhas)
{
    m_importados = 0;
    m_posicao = 0;
    m_maximo = int(m_linhas.size());
    // An empty selection starts every flag as true and a given one starts them as false. With six
    // rows and linhas {2, 5, 9}, rows 2 and 5 are chosen and 9 is ignored as out of range.
    std::vector<bool> escolhida(m_linhas.size(), linhas.empty());
    for (const int i : linhas) {
        if (i >= 0 && i < int(m_linhas.size()))
            escolhida[std::size_t(i)] = true;
    }
    try {
        TQueryDataSet &musicas = *m_musica->cdsMusica;
        // A new run starts clean: what a failed save left pending is still in the list and is
        // asked about again below.
        if (musicas.Active())
            musicas.Close();
        musicas.OpenEmpty();
        TQueryDataSet &grupos = *m_musica->cdsGruposMusica;
        grupos.Close();
        // A newly created identifier belongs to no stored song, so the set opens without existing
        // links and serves to collect the new ones.
        grupos.Params().ParamByName(QStringLiteral("PMUSICA")).SetValue(TVariant(Guid::create()));
        grupos.Open();

        // A song stored meanwhile (a save whose answer was lost, another workstation) is
        // recognised by its file name and not stored again.
        QStringList nomes;
        for (std::size_t k = 0; k < m_linhas.size(); ++k)
            if (escolhida[k] && m_linhas[k].Importar && m_linhas[k].Erro.isEmpty())
                nomes << QFileInfo(m_linhas[k].Arquivo).fileName();
        const QHash<QString, QString> cadastrados = ImportacaoPasta::Cadastrados(nomes);

        std::vector<TLinhaImportacao> restantes;
        std::size_t i = 0;
        for (; i < m_linhas.size() && !m_cancelar; ++i) {
            // A chosen row whose name is already stored leaves the list uncounted. Rows not
            // chosen, unticked or invalid go to restantes, and importarLinha is not even called
            // for those not chosen.
            if (escolhida[i] && cadastrados.contains(QFileInfo(m_linhas[i].Arquivo).fileName().toLower())) {
                TLog::Instance().LogWarning(
                    QStringLiteral("Importação de músicas: %1 já está cadastrada.").arg(m_linhas[i].Arquivo));
            } else if (!(escolhida[i] && importarLinha(m_linhas[i], MusicaParam))) {
                restantes.push_back(m_linhas[i]);
            }
            ++m_posicao;
            log(QStringLiteral("%1 / %2 Importando músicas.").arg(m_importados).arg(m_maximo));
        }
        // After a cancel, i still marks the first row not reached, and the rest is kept from
        // there. Rows posted before the cancel are still sent below.
        for (; i < m_linhas.size(); ++i)
            restantes.push_back(m_linhas[i]);
        // Every row is tried. The server stores nothing of a call it refuses a row of, so the
        // refused rows (their messages logged and kept for the screen) are dropped and the rest
        // is sent again; the refused are not counted, and neither are their group links sent.
        m_recusas.clear();
        QSet<QString> recusadas;
        const TDataSet::TReconcileErrorEvent anterior = musicas.OnReconcileError;
        // The handler refers to the local recusadas, so the previous one must be put back on both
        // the normal and the failing path before this function ends.
        musicas.OnReconcileError = [this, &recusadas](TDataSet &ds, const EReconcileError &erro, TUpdateKind,
                                                      TReconcileAction &acao) {
            m_recusas << erro.message();
            recusadas.insert(ds.FieldByName(QStringLiteral("CODIGO")).AsString());
            TLog::Instance().LogWarning(QStringLiteral("Importação de músicas: %1").arg(erro.message()));
            acao = TReconcileAction::raCancel;
        };
        try {
            // Each refused pass drops at least one row; the bound guards against one that does not.
            for (int passes = musicas.ChangeCount(); passes >= 0 && musicas.ChangeCount() > 0; --passes) {
                if (musicas.ApplyUpdates(-1) == 0)
                    break;
            }
        } catch (...) {
            musicas.OnReconcileError = anterior;
            throw;
        }
        musicas.OnReconcileError = anterior;
        // The set holds each refused code once, so a song refused in more than one pass is
        // subtracted once: 10 posted and 3 refused leave 7.
        m_importados -= int(recusadas.size());
        if (!recusadas.isEmpty()) {
            const TField &musica = grupos.FieldByName(QStringLiteral("MUSICA"));
            // Going from the last record to the first keeps the lower record numbers valid while
            // links are deleted.
            for (int r = grupos.RecordCount(); r >= 1; --r) {
                grupos.SetRecNo(r);
                if (recusadas.contains(musica.AsString()))
                    grupos.Delete();
            }
        }
        // The links go last because they refer to songs that must already be stored.
        grupos.ApplyUpdates(0);
        // Only now do the imported rows leave the list: a save that failed keeps them for the
        // next run, which recognises those the server did store.
        m_linhas = std::move(restantes);
    } catch (...) {
        m_cancelar = false;
        throw;
    }
    m_cancelar = false;
    log(m_importados == 1 ? QStringLiteral("1 música importada.")
                          : QStringLiteral("%1 músicas importadas.").arg(m_importados));
    return m_importados;
}

// Rows with an error keep their tick as it is, whichever value is asked for. An empty linhas means
// the whole list, and indices out of range are skipped.
void TDmImportacaoMusicasPasta::MarcarDesmarcarTodos(bool Valor, const std::vector<int> &linhas)
{
    const auto marcar = [&](TLinhaImportacao &l) {
        if (l.Erro.isEmpty())
            l.Importar = Valor;
    };
    if (linhas.empty()) {
        for (TLinhaImportacao &l : m_linhas)
            marcar(l);
        return;
    }
    for (const int i : linhas) {
        if (i >= 0 && i < int(m_linhas.size()))
            marcar(m_linhas[std::size_t(i)]);
    }
}

// The file path is taken from the stored row, so an edit cannot point it at another file.
// Performer and title are cut to their widths before validation; year and genre are stored at the
// length the caller gives.
void TDmImportacaoMusicasPasta::AlterarLinha(int indice, const TLinhaImportacao &linha)
{
    if (indice < 0 || indice >= int(m_linhas.size()))
        return;
    TLinhaImportacao nova = linha;
    nova.Arquivo = m_linhas[std::size_t(indice)].Arquivo;
    nova.Interprete.truncate(ImportacaoPasta::TamanhoInterprete);
    nova.Nome.truncate(ImportacaoPasta::TamanhoNome);
    ImportacaoPasta::Validar(nova, false);
    m_linhas[std::size_t(indice)] = nova;
}
