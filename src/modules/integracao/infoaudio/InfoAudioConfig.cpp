/*
 * Builds the settings pages of the two InfoAudio adapters and loads the player's songs so that
 * they can be copied into the catalogue. The pages tie their widgets to setting names, and the
 * first one can also try out the Firebird connection from the text in its fields. Both import
 * forms follow the same path: CarregarMusicasPlayer runs a query, PreencherBiblioteca turns the
 * records into the in-memory Biblioteca, and PreencherMusica copies its current row into the
 * catalogue's data set. The column names in the two queries are thus a contract with the field
 * names read further down.
 */
#include "InfoAudioConfig.h"

#include "InfoAudioExportacao.h"
#include "InfoAudioPlayer.h"

#include "../AdaptadoresAccess.h"

#include "ui/MessageBoxes.h"

#include "core/CustomDM.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The aliases NOME, INTERPRETE, ARQUIVO and TEMPO are the names ArquivoAtual and PreencherMusica
// look up in Biblioteca; renaming one here means renaming it there.
const QString infoAudioMusicasSql = QStringLiteral("SELECT   DESCRICAO_EVENTO NOME,   INTERPRETE_EVENTO INTERPRETE,   "
                                                   "NOME_ARQUIVO ARQUIVO,   TEMPO_EVENTO TEMPO FROM   "
                                                   "RETORNA_EVENTOS_EXTERNO WHERE   INTERPRETE_EVENTO IS NOT NULL AND  "
                                                   " DESCRICAO_EVENTO IS NOT NULL AND   NOME_ARQUIVO IS NOT "
                                                   "NULL AND   EXCLUIDO_EVENTO = 'N'");

// The INNER JOIN keeps just the events that have a music row. The LEFT JOINs keep songs without a
// time or complement row, whose TEMPOINTRODUCAO, INTERPRETESLOCUTORES or COMPOSITORES then arrive
// as null.
const QString infoAudio9MusicasSql = QStringLiteral(
    "SELECT EVENTO.CODIGO, EVENTOCOMPLEMENTO.INTERPRETESLOCUTORES, EVENTO.NOME, EVENTOCOMPLEMENTO.COMPOSITORES, "
    "EVENTOMUSICA.ANOLANCAMENTO AS ANOLANCAMENTO, EVENTO.TEMPOMILISSEGUNDO, EVENTOTEMPO.TEMPOINTRODUCAO FROM EVENTO "
    "INNER JOIN "
    "EVENTOMUSICA ON EVENTO.ID = EVENTOMUSICA.EVENTOID LEFT JOIN EVENTOTEMPO ON EVENTO.ID = EVENTOTEMPO.EVENTOID LEFT "
    "JOIN "
    "EVENTOCOMPLEMENTO ON EVENTO.ID = EVENTOCOMPLEMENTO.ID WHERE EVENTO.ATIVO = 1 AND EVENTO.LIBERADO = 0");

std::int64_t msParaFrames(const TDataSet &ds, const char *campo)
{
    // The value is read as text and parsed, since the library holds text fields. Text that is not
    // a whole number, such as an empty string, parses as 0 milliseconds and does not raise.
    return TTimeFormat::MilisecondsToFrames(ds.FieldByName(QString::fromLatin1(campo)).AsString().toLongLong());
}

} // namespace

TFrameInfoAudioConfig::TFrameInfoAudioConfig(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameInfoAudioConfig"));
    using namespace InfoAudioParametros;
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Pasta(programacao, QStringLiteral("Caminhos:"), QStringLiteral("CAMINHO_EXPORTACAO"), true);
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    Pasta(comprovante, QStringLiteral("Caminhos:"), LogIrradiacao, true);
    QFormLayout *banco = Grupo(QStringLiteral("Banco de Dados - Firebird"));
    // These three edits are kept as members because TestarConexao reads their current text; the
    // other fields of the page need no pointer.
    EditBanco =
        Texto(banco, QStringLiteral("Banco de Dados:"), Banco, QStringLiteral("servidor:caminho_banco_de_dados"));
    EditUsuario = Texto(banco, QStringLiteral("Usuário:"), Usuario);
    EditSenha = Texto(banco, QStringLiteral("Senha:"), Senha, QString(), true);
    ButtonTestar = new QPushButton(QStringLiteral("Testar Conexão"), this);
    ButtonTestar->setObjectName(QStringLiteral("ButtonTestar"));
    banco->addRow(QString(), ButtonTestar);
    connect(ButtonTestar, &QPushButton::clicked, this, &TFrameInfoAudioConfig::TestarConexao);
}

void TFrameInfoAudioConfig::TestarConexao()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erro;
    try {
        // The player takes its values from the edits and not from the stored settings, so a
        // connection can be tried before it is saved.
        TInfoAudioArquivoPlayer player(EditBanco->text(), EditUsuario->text(), EditSenha->text());
        player.Conectar();
        player.Conexao().Fechar();
    } catch (const EError &e) {
        // The message is kept and shown later, so that the wait cursor is already gone when the
        // message box opens. An empty text afterwards stands for success.
        erro = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (erro.isEmpty())
        MostrarInformacao(QStringLiteral("Teste de conexão com o servidor realizado com sucesso."));
    else
        MostrarErro(QStringLiteral("Teste de conexão com o servidor falhou.\r\n") + erro);
}

TFrameInfoAudio9Config::TFrameInfoAudio9Config(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameInfoAudio9Config"));
    using namespace InfoAudioParametros;
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    // The export choices and the folder use the same setting names as on the InfoAudio page, so
    // the two pages edit the same values.
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Pasta(programacao, QStringLiteral("Caminho:"), QStringLiteral("CAMINHO_EXPORTACAO"), true);
    QFormLayout *banco = Grupo(QStringLiteral("Banco de Dados - MSSQL"));
    Texto(banco, QStringLiteral("Conexão:"), Banco9,
          QStringLiteral("String de conexão para o banco de dados (SQL Server)"), true);
    QFormLayout *formato = Grupo(QStringLiteral("Formato do Arquivo:"));
    Texto(formato, QStringLiteral("Comercial:"), ArquivoComercial);
    Texto(formato, QStringLiteral("Musical:"), ArquivoMusical);
}

void PreencherBiblioteca(TDataSet &ds, const QList<QSqlRecord> &registros)
{
    QStringList colunas;
    // The column names come from the first record, so the records must share one layout, as the
    // rows of a single query do. They are put in upper case because the lookups in this code use
    // upper-case names. With no records, both the column list and the row list stay empty.
    if (!registros.isEmpty())
        for (int i = 0; i < registros.first().count(); ++i)
            colunas << registros.first().fieldName(i).toUpper();
    QList<QVariantList> linhas;
    for (const QSqlRecord &r : registros) {
        QVariantList linha;
        // A null column becomes an invalid QVariant instead of the driver's typed null value, so
        // that a missing value is not taken for an empty text or a zero. PreencherMusica depends
        // on this distinction when it tests TEMPOINTRODUCAO with IsNull.
        for (int i = 0; i < r.count(); ++i)
            linha << (r.isNull(i) ? QVariant() : r.value(i));
        linhas << linha;
    }
    // Not a recursion: the overload that takes column names and rows fills the data set.
    PreencherBiblioteca(ds, colunas, linhas);
}

// --- InfoAudio --------------------------------------------------------------------------------

TFormInforAudioImportacaoMusicas::TFormInforAudioImportacaoMusicas(QWidget *owner)
    : TFormImportacaoMusicasPlayer(owner), m_player(std::make_unique<TInfoAudioArquivoPlayer>())
{
    setObjectName(QStringLiteral("FormInforAudioImportacaoMusicas"));
    setWindowTitle(QStringLiteral("Importação de Músicas InfoAudio"));
}

// Defined here because the header only forward-declares TInfoAudioArquivoPlayer, and unique_ptr
// needs the complete type to delete it.
TFormInforAudioImportacaoMusicas::~TFormInforAudioImportacaoMusicas() = default;

QString TFormInforAudioImportacaoMusicas::ArquivoAtual()
{
    return Biblioteca.FieldByName(QStringLiteral("ARQUIVO")).AsString();
}

void TFormInforAudioImportacaoMusicas::CarregarMusicasPlayer()
{
    // The connection has to be open before the query helper uses it. The rows are then copied into
    // records, so Biblioteca no longer depends on the query once this method returns.
    m_player->Conectar();
    const std::unique_ptr<QSqlQuery> q = TSQLConnectionHelper(m_player->Conexao()).ExecuteQuery(infoAudioMusicasSql);
    QList<QSqlRecord> registros;
    while (q->next())
        registros << q->record();
    PreencherBiblioteca(Biblioteca, registros);
}

void TFormInforAudioImportacaoMusicas::PreencherMusica()
{
    TDataSet &c = *DM().DataSet();
    c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
    c.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(LerCampo(QStringLiteral("INTERPRETE")));
    c.FieldByName(QStringLiteral("NOME")).SetAsString(LerCampo(QStringLiteral("NOME")));
    // The library gives the duration in milliseconds while the catalogue counts in frames, hence
    // the conversion.
    c.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(msParaFrames(Biblioteca, "TEMPO"));
}

// --- InfoAudio 9 ------------------------------------------------------------------------------

TFormInfor9AudioImportacaoMusicas::TFormInfor9AudioImportacaoMusicas(QWidget *owner)
    : TFormImportacaoMusicasPlayer(owner)
{
    setObjectName(QStringLiteral("FormInfor9AudioImportacaoMusicas"));
    setWindowTitle(QStringLiteral("Importação de Músicas InfoAudio 9"));
}

QString TFormInfor9AudioImportacaoMusicas::ArquivoAtual()
{
    // InfoAudio 9 songs are identified by the event's CODIGO, where the Firebird import uses the
    // ARQUIVO column. PreencherMusica stores this value in the catalogue's ARQUIVO field.
    return Biblioteca.FieldByName(QStringLiteral("CODIGO")).AsString();
}

void TFormInfor9AudioImportacaoMusicas::Carregar(const QString &conexaoAdo)
{
    // The connection string comes in as an argument, so this loading step can run without the
    // stored setting that CarregarMusicasPlayer reads.
    PreencherBiblioteca(Biblioteca, TConexaoInfoAudio9(conexaoAdo).Consultar(infoAudio9MusicasSql));
}

void TFormInfor9AudioImportacaoMusicas::CarregarMusicasPlayer()
{
    Carregar(TRadioExp::Parametro(InfoAudioParametros::Banco9).toString());
}

void TFormInfor9AudioImportacaoMusicas::PreencherMusica()
{
    TDataSet &c = *DM().DataSet();
    c.FieldByName(QStringLiteral("ARQUIVO")).SetAsString(ArquivoAtual());
    c.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(LerCampo(QStringLiteral("INTERPRETESLOCUTORES")));
    c.FieldByName(QStringLiteral("NOME")).SetAsString(LerCampo(QStringLiteral("NOME")));
    c.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(msParaFrames(Biblioteca, "TEMPOMILISSEGUNDO"));
    c.FieldByName(QStringLiteral("ANO"))
        .SetAsString(Biblioteca.FieldByName(QStringLiteral("ANOLANCAMENTO")).AsString());
    c.FieldByName(QStringLiteral("AUTOR"))
        .SetAsString(Biblioteca.FieldByName(QStringLiteral("COMPOSITORES")).AsString());
    // Songs without a row in EVENTOTEMPO have null here because of the LEFT JOIN. Their INTRODUCAO
    // is left untouched and not set to 0. Otherwise an introduction of 12000 ms counts as 12
    // seconds and is stored as 12 times the frames per second.
    if (!Biblioteca.FieldByName(QStringLiteral("TEMPOINTRODUCAO")).IsNull()) {
        // Whole seconds of the introduction, kept in frames as the catalogue keeps its times.
        const std::int64_t segundos = TTimeFormat::FramesToSeconds(msParaFrames(Biblioteca, "TEMPOINTRODUCAO"));
        c.FieldByName(QStringLiteral("INTRODUCAO")).SetAsInteger(segundos * TTimeFormat::FramesPorSegundo());
    }
}
