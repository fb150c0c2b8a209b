/*
 * Turns a day's commercial breaks into a plain text playlist and reads exhibition logs back as
 * pairs of material code and moment. On export, DoExecutar runs the base class's step, builds the
 * lines with Playlist and saves them under the name NomeArquivo gives. On import, LerArquivo hands
 * a log's bytes to the static Ler, which cuts fixed columns out of the lines, and then traces the
 * warnings Ler collected; MoverLido decides where a read log goes. The factory creates the
 * exporter and the importer and names the settings page.
 */
#include "FloripaSpotWareExportacao.h"

#include "FloripaSpotWareConfig.h"
#include "../AdaptadoresTexto.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/ArquivoTextoPlayout.h"
#include "playout/CamposFixos.h"

#include "core/Logging.h"

#include <QDir>

TFloripaSpotWareExportacao::TFloripaSpotWareExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("FloripaSpotWareExportacao"));
}

QString TFloripaSpotWareExportacao::NomeArquivo(const QDate &dia)
{
    // In Qt's date format "MM" is the month and "mm" would be minutes: 5 March 2024 gives
    // "05032024.txt".
    return dia.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

QStringList TFloripaSpotWareExportacao::Playlist(const TProgramacao &prog)
{
    QStringList linhas;
    for (const auto &bk : prog.Comercial().Breaks())
        for (const TInsercao *ins : bk->Insercoes()) {
            // The file name wins over the live flag. An insertion with neither adds no line, so
            // the list can be shorter than the breaks' insertions.
            if (!ins->Arquivo.trimmed().isEmpty())
                linhas << TCamposFixos::LimparTexto(ins->Arquivo.trimmed());
            else if (ins->AoVivo)
                linhas << QStringLiteral("*") + TCamposFixos::LimparTexto(ins->AsString());
        }
    return linhas;
}

void TFloripaSpotWareExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    // The commercials are the file whatever the commercial flag says.
    FPlaylist = Playlist(*Prog());
    SalvarArquivo(NomeArquivo(Prog()->Data()), FPlaylist);
}

TFloripaSpotWareImportaIrradiacao::TFloripaSpotWareImportaIrradiacao()
    : TFloripaSpotWareImportaIrradiacao(
        TRadioExp::Parametro(QStringLiteral("CaminhoImpFloripa"), QString()).toString().split(u','))
{}

TFloripaSpotWareImportaIrradiacao::TFloripaSpotWareImportaIrradiacao(const QStringList &pastas)
    : TImportaIrradiacaoPasta(PastasLocais(pastas), {QStringLiteral("*.txt")})
{
    // Set in this constructor because the default one delegates to it, so both ways of creating
    // the importer get the value.
    SegundosSemAlteracao = SegundosLogEmUso;
}

std::vector<std::pair<QString, TDateTime>>
TFloripaSpotWareImportaIrradiacao::Ler(const QByteArray &bytes, const QString &nome, QStringList *avisos)
{
    std::vector<std::pair<QString, TDateTime>> registros;
    const QStringList linhas = TArquivoTextoPlayout::Decodificar(bytes);
    int comConteudo = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &linha = linhas[i];
        if (linha.trimmed().isEmpty())
            continue;
        // Blank lines are not counted, so an empty log returns no records without raising; the
        // check after the loop needs at least one line with text.
        ++comConteudo;
        // mid() counts from 0 and gives an empty string past the end. A line of 108 characters
        // therefore has no code and gets the short-line warning, while one of 109 or more with a
        // blank code gets the other text.
        const QString material = linha.mid(108, 11).trimmed();
        const QString dataHora = linha.mid(40, 20).trimmed();
        TLog::Instance().LogMessage(QStringLiteral("Material: %1 - Irradiado: %2").arg(material, dataHora));
        const std::optional<TDateTime> quando = LerDataHoraPlayout(dataHora);
        if (material.isEmpty() || !quando) {
            if (avisos)
                *avisos << QStringLiteral("%1, linha %2: %3")
                               .arg(nome)
                               .arg(i + 1)
                               .arg(linha.size() < 109
                                        ? QStringLiteral("linha curta (%1 caracteres), sem código do material")
                                              .arg(linha.size())
                                        : QStringLiteral("data e hora ou código do material inválidos"));
            continue;
        }
        registros.emplace_back(material, *quando);
    }
    if (comConteudo > 0 && registros.empty())
        throw EValidationError(QStringLiteral("%1: nenhuma linha é um registro de exibição.").arg(nome));
    return registros;
}

void TFloripaSpotWareImportaIrradiacao::LerArquivo(const QString &caminho,
                                                   std::vector<std::pair<QString, TDateTime>> &registros)
{
    QStringList avisos;
    // The result replaces what the caller's vector held. If Ler throws, the exception leaves here
    // before the warnings are traced.
    registros = Ler(LerBytes(caminho), QFileInfo(caminho).fileName(), &avisos);
    for (const QString &aviso : std::as_const(avisos))
        Rastrear(aviso);
}

void TFloripaSpotWareImportaIrradiacao::MoverLido(const QString &caminho)
{
    MoverPara(caminho, QFileInfo(caminho).absoluteDir().filePath(QStringLiteral("Histórico")));
}

TRadioExp *TFloripaSpotWareFactory::CriarExportacao(QObject *owner) const
{
    return new TFloripaSpotWareExportacao(owner);
}

std::unique_ptr<IImportadorIrradiacao> TFloripaSpotWareFactory::CriarImportaIrradiacao() const
{
    // The default constructor reads the folder setting, so an importer works with the folders
    // configured when it was created.
    return std::make_unique<TFloripaSpotWareImportaIrradiacao>();
}

const QMetaObject *TFloripaSpotWareFactory::FrameClassConfig() const
{
    return &TFrameConfigFloripaSpotWare::staticMetaObject;
}
