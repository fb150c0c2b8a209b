/*
 * Writes a day's schedule into EcoPlayer's Access tables and reads back the proof of play. On
 * export, DoExecutar has the row builders turn the programme into maps keyed by column name, and
 * gravar fits them to the real table's column order and swaps them in. A failed table is counted
 * in Falhas and logged rather than thrown, so the other table still gets its turn. On import,
 * CarregarRegistros fills FLidas with the rows it took, and MoverArquivosProcessados later deletes
 * those rows, so the two must run in that order on the same object.
 */
#include "EcoPlayerExportacao.h"

#include "../AdaptadoresAccess.h"
#include "../RegistroAdaptador.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/AccessBanco.h"
#include "playout/AccessEscritor.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include <QFormLayout>

TEcoPlayerExportacao::TEcoPlayerExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("EcoPlayerExportacao"));
    // The qualified name shows that this class's version runs here: during construction a further
    // override could not be reached.
    TEcoPlayerExportacao::LerParametros();
}

void TEcoPlayerExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    // Trimmed so that blanks typed around a path do not end up in the name gravar resolves.
    BancoMusical = Parametro(QStringLiteral("ECOMUSICAL")).toString().trimmed();
    BancoComercial = Parametro(QStringLiteral("ECOCOMERCIAL")).toString().trimmed();
}

// Only the day of the month enters the name: 5 March and 5 April both give "Musica05", so each
// month overwrites the one before.
QString TEcoPlayerExportacao::TabelaMusical(const QDate &dia)
{
    return QStringLiteral("Musica") + dia.toString(QStringLiteral("dd"));
}

// Same scheme as TabelaMusical with another prefix: the 5th gives "Dia05".
QString TEcoPlayerExportacao::TabelaComercial(const QDate &dia)
{
    return QStringLiteral("Dia") + dia.toString(QStringLiteral("dd"));
}

QList<QVariantMap> TEcoPlayerExportacao::LinhasMusical(const TProgramacao &prog) const
{
    QList<QVariantMap> linhas;
    // Items that come before the first break are filed under this block.
    QString bloco = QStringLiteral("00:00");
    int posicao = 0;
    // Captures by reference, so each row takes the block and position current at the moment of the
    // call, and the position then moves on by one.
    const auto linha = [&](const QString &musica, const QString &cantor, std::int64_t tempo, const QString &arq) {
        linhas.append({{QStringLiteral("HORA"), bloco.left(2)},
                       {QStringLiteral("BREAK"), bloco},
                       {QStringLiteral("POSICAO"), posicao++},
                       {QStringLiteral("MUSICA"), musica},
                       {QStringLiteral("CANTOR"), cantor},
                       {QStringLiteral("TEMPO"), TTimeFormat::FramesToStringMMSS(tempo)},
                       {QStringLiteral("ARQ"), arq},
                       {QStringLiteral("FLAG"), QStringLiteral("M")}});
    };
    for (const TItemMus *item : prog.Items()) {
        // A break opens a new block: the items after it carry its time and count from 0 again. For
        // a break at 08:30, the break row and the songs up to the next break all have BREAK
        // "08:30" and HORA "08".
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            bloco = TTimeFormat::HoraMinutoComPontos(bk->Horario());
            posicao = 0;
            const auto *com = dynamic_cast<const TBreakCom *>(bk);
            // The break's own row is appended directly, not through the lambda, because it has a
            // fixed POSICAO outside the running count, the flag "C" and no title or file. Columns
            // it does not name become null in NaOrdem.
            linhas.append(
                {{QStringLiteral("HORA"), bloco.left(2)},
                 {QStringLiteral("BREAK"), bloco},
                 {QStringLiteral("POSICAO"), 9999},
                 {QStringLiteral("TEMPO"),
                  com ? TTimeFormat::HoraMinutoSegundoComPontos(com->TempoOcupado().Total) : QStringLiteral("00:00")},
                 {QStringLiteral("FLAG"), QStringLiteral("C")}});
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            // Songs and programme items have separate base folders; ComDelimitador supplies the
            // separator between folder and file name.
            linha(m->FNome, m->FInterprete, m->FTempo, ComDelimitador(FCaminhoMusicas) + m->FArquivo);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            linha(p->Descricao, p->Programa, p->Tempo, ComDelimitador(FCaminhoItens) + p->Arquivo);
        }
    }
    return linhas;
}

QList<QVariantMap> TEcoPlayerExportacao::LinhasComercial(const TProgramacao &prog)
{
    QList<QVariantMap> linhas;
    // An insertion without a file is left out, so a break whose insertions all lack one leaves no
    // trace in the table. Rows keep the order of the breaks and of the insertions within them.
    for (const auto &bk : prog.Comercial().Breaks())
        for (const TInsercao *ins : bk->Insercoes())
            if (!ins->Arquivo.isEmpty())
                linhas.append({{QStringLiteral("BREAK"), TTimeFormat::HoraMinutoComPontos(bk->Horario())},
                               {QStringLiteral("NOME"), ins->AsString()},
                               {QStringLiteral("CODIGO"), ins->Arquivo},
                               {QStringLiteral("FLAG"), QStringLiteral("C")}});
    return linhas;
}

QList<QVariantList> TEcoPlayerExportacao::NaOrdem(const QStringList &colunas, const QList<QVariantMap> &linhas)
{
    QList<QVariantList> ordenadas;
    // Turns each map into a positional list, one value per table column. With columns {"Codigo",
    // "Break"}, a row {BREAK: "08:30", CODIGO: "A1"} becomes {"A1", "08:30"}. A key that matches
    // no column is dropped without notice, so a renamed column shows up as nulls, not as an error.
    for (const QVariantMap &l : linhas) {
        QVariantList valores;
        for (const QString &c : colunas) {
            QVariant v;
            // The map is scanned instead of looked up because its keys are case sensitive, while
            // the table may spell its columns in another case.
            for (auto it = l.constBegin(); it != l.constEnd(); ++it)
                if (it.key().compare(c, Qt::CaseInsensitive) == 0)
                    v = it.value();
            valores << v;
        }
        ordenadas << valores;
    }
    return ordenadas;
}

void TEcoPlayerExportacao::gravar(const QString &tipo, const QString &banco, const QString &tabela,
                                  const QList<QVariantMap> &linhas)
{
    EscreverLog(QStringLiteral("Exportando programação %1...").arg(tipo.toLower()));
    // The day's rows cannot be taken away: the database is missing, in use by EcoPlayer, or its
    // path maps to nothing. The table is left alone.
    QString arquivo;
    try {
        // `tipo` is more than log text: exactly "Musical" selects the music parameter and message,
        // and anything else is handled as commercial.
        arquivo = TMapeamentoCaminhos::CaminhoDoParametro(
            banco, tipo == QLatin1String("Musical") ? QStringLiteral("ECOMUSICAL") : QStringLiteral("ECOCOMERCIAL"));
        // Checked before anything is read or written, so a database in use ends the attempt here
        // by exception.
        TAccessEscritor::VerificarLivre(arquivo);
    } catch (const EError &e) {
        ++Falhas;
        EscreverLog(tipo == QLatin1String("Musical")
                        ? QStringLiteral("ERRO: Não foi possível excluir registros anteriores da programação Musical!")
                        : QStringLiteral("Não foi possível excluir registros anteriores da programação Comercial!"));
        EscreverLog(e.message());
        return;
    }
    // The table itself cannot be opened (missing, or not readable).
    QStringList colunas;
    try {
        // The table is read for its column names and their order, which SubstituirLinhas needs
        // because the rows reach it as bare value lists.
        colunas = TAccessBanco::LerTabela(arquivo, tabela).Colunas;
    } catch (const EError &e) {
        ++Falhas;
        EscreverLog(QStringLiteral("ERRO: Não foi possível abrir arquivo da programação %1!").arg(tipo));
        EscreverLog(e.message());
        return;
    }
    // The old rows go and the new ones come as one change: a row that does not fit keeps the
    // previous schedule in place.
    try {
        TAccessEscritor::SubstituirLinhas(arquivo, tabela, NaOrdem(colunas, linhas));
    } catch (const EError &e) {
        ++Falhas;
        EscreverLog(
            QStringLiteral("ERRO: Não foi possível gravar a programação %1; a programação anterior foi mantida. %2")
                .arg(tipo, e.message()));
    }
}

void TEcoPlayerExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    // Reset on each run, since the object can be executed again; with two tables at most it ends
    // between 0 and 2.
    Falhas = 0;
    // The two exports are independent: each has its own switch, database and table, and both take
    // the day from the same programme.
    if (ExportarMusical)
        gravar(QStringLiteral("Musical"), BancoMusical, TabelaMusical(Prog()->Data()), LinhasMusical(*Prog()));
    if (ExportarComercial)
        gravar(QStringLiteral("Comercial"), BancoComercial, TabelaComercial(Prog()->Data()), LinhasComercial(*Prog()));
    EscreverLog(Falhas == 0 ? QStringLiteral("Exportação concluída!")
                            : QStringLiteral("Erro: %1 tabela(s) da programação não foram gravadas.").arg(Falhas));
}

// --- proof of play ----------------------------------------------------------------------------

TEcoPlayerImportaIrradiacao::TEcoPlayerImportaIrradiacao()
    : TEcoPlayerImportaIrradiacao(TRadioExp::Parametro(QStringLiteral("EcoPlayer_Anexo")).toString())
{}

// The default constructor delegates here with the configured path, so both ways of building the
// importer trim it.
TEcoPlayerImportaIrradiacao::TEcoPlayerImportaIrradiacao(QString banco) : FBanco(banco.trimmed()) {}

void TEcoPlayerImportaIrradiacao::CarregarRegistros()
{
    // Emptied before anything can fail, so an early return leaves no rows of a previous load to be
    // deleted.
    FLidas.clear();
    TLog::Instance().LogMessage(QStringLiteral("Banco para importação irradiação: %1").arg(FBanco));
    TTabelaAccess t;
    try {
        // The rows read are deleted after the send: a database EcoPlayer holds is left for later.
        FBanco = TMapeamentoCaminhos::CaminhoDoParametro(FBanco, QStringLiteral("EcoPlayer_Anexo"));
        TAccessEscritor::VerificarLivre(FBanco);
        t = TAccessBanco::LerTabela(FBanco, QStringLiteral("Comprovante"));
    } catch (const EError &e) {
        TLog::Instance().LogError(QStringLiteral("EcoPlayer: ") + e.message());
        Avisar(QStringLiteral("EcoPlayer: ") + e.message());
        return;
    }
    // "DATA > Date() - 30": the rows after the day 30 days back.
    const TDateTime limite = TDateTime::fromDate(Hoje().addDays(-30));
    for (int i = 0; i < t.Linhas(); ++i) {
        // The try sits inside the loop so that one unreadable row is reported and the rest are
        // still loaded.
        try {
            if (t.Nulo(i, QStringLiteral("Data")) || !(t.DataHora(i, QStringLiteral("Data")) > limite))
                continue;
            // Kept before the time and code are examined: a row in the window that lacks either
            // yields no record, yet it is deleted with the others. Rows outside the window never
            // enter the list and stay in the table.
            FLidas << t.Valores[i];
            // The start time is preferred and the end time stands in when it is null; with
            // neither, the row has no moment to report.
            const QString coluna = !t.Nulo(i, QStringLiteral("HoraIni"))   ? QStringLiteral("HoraIni")
                                   : !t.Nulo(i, QStringLiteral("HoraFim")) ? QStringLiteral("HoraFim")
                                                                           : QString();
            if (coluna.isEmpty() || t.Nulo(i, QStringLiteral("Codigo")))
                continue;
            // The day comes from "Data" and the clock time from the chosen column, whose own date
            // part is ignored.
            AdicionarRegistro(
                t.Texto(i, QStringLiteral("Codigo")),
                TDateTime::compose(t.DataHora(i, QStringLiteral("Data")).date(), t.DataHora(i, coluna).time()));
        } catch (const EError &e) {
            TLog::Instance().LogError(QStringLiteral("Registro %1: %2").arg(i + 1).arg(e.message()));
            AvisarArquivo(
                FBanco,
                QStringLiteral("EcoPlayer, registro %1 do comprovante ignorado: %2").arg(i + 1).arg(e.message()));
        }
    }
}

void TEcoPlayerImportaIrradiacao::MoverArquivosProcessados()
{
    // With nothing read, the database is not touched. Clearing the list afterwards keeps a second
    // call from deleting the same rows again.
    if (!FLidas.isEmpty())
        ExcluirLinhasLidas(FBanco, QStringLiteral("Comprovante"), FLidas);
    FLidas.clear();
}

// --- settings ---------------------------------------------------------------------------------

TFrameConfigEcoPlayer::TFrameConfigEcoPlayer(QWidget *owner) : TFrameConfigParametros(owner)
{
    setObjectName(QStringLiteral("FrameConfigEcoPlayer"));
    QFormLayout *programacao = Grupo(QStringLiteral("Programação"));
    // The last argument is the parameter's key. The database keys below must match those
    // LerParametros reads, or the page would edit a value the export does not use.
    Marcar(programacao, QStringLiteral("Exportar Programação Musical"), QStringLiteral("EXPORTARMUSICAL"));
    Marcar(programacao, QStringLiteral("Exportar Programação Comercial"), QStringLiteral("EXPORTARCOMERCIAL"));
    Texto(programacao, QStringLiteral("Banco de Dados Musical:"), QStringLiteral("ECOMUSICAL"));
    Texto(programacao, QStringLiteral("Banco de Dados Comercial:"), QStringLiteral("ECOCOMERCIAL"));
    GrupoConsulta(QStringLiteral("Consultar Áudios"));
    QFormLayout *comprovante = Grupo(QStringLiteral("Comprovante de Irradiação"));
    // The same key the importer's default constructor reads.
    Texto(comprovante, QStringLiteral("Banco de Dados:"), QStringLiteral("EcoPlayer_Anexo"),
          QStringLiteral("Caminho de rede para ler os registros de irradiação (anexo.mdb)"));
}

void RegistrarEcoPlayer()
{
    // Lists the three database parameters this adapter reads itself; the two export switches on
    // the settings page are not among them.
    RegistrarAdaptador<TEcoPlayerFactory>(
        {{"ECOMUSICAL", QString()}, {"ECOCOMERCIAL", QString()}, {"EcoPlayer_Anexo", QString()}});
}
