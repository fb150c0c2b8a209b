/*
 * Exports the day as a tab-separated Playbox playlist and reads Playbox logs back as broadcast
 * records. For the export, the adapter copies its settings into a generator, which walks the
 * schedule and fills FProgramacao, and the adapter then saves that list. For the import, a log is
 * read whole, split into lines and turned into pairs of file code and moment; a malformed line
 * stops the file with an error naming it. The registration at the end declares the parameters both
 * directions use.
 */
#include "PlayboxExportacao.h"

#include "FramePlayboxConfig.h"
#include "../RegistroAdaptador.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/ArquivoTextoPlayout.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QFile>
#include <QFileInfo>

// Either separator at the end is kept; otherwise a backslash is added, so the file name can be
// appended directly.
void TPlayboxExportacaoGerador::SetCaminhoDoVideo(const QString &caminho)
{
    FCaminhoDoVideo = caminho.endsWith(u'\\') || caminho.endsWith(u'/') ? caminho : caminho + u'\\';
}

// Accepts the extension with or without its dot: "mxf" becomes ".mxf". An empty one stays empty,
// and file names are then written unchanged.
void TPlayboxExportacaoGerador::SetExtensaoDoVideo(const QString &extensao)
{
    FExtensaoDoVideo = extensao.isEmpty() || extensao.startsWith(u'.') ? extensao : u'.' + extensao;
}

void TPlayboxExportacaoGerador::Gerar(const TProgramacao &prog, QStringList &resultado)
{
    resultado.clear();
    // Borrowed for this call only: AdicionarLinha writes through it, so the line methods work only
    // while Gerar runs.
    FResultado = &resultado;
    // Running position from the start of the list, in frames, advanced by the duration of what is
    // written and not by scheduled hours. A 30-second spot followed by a 200-second song gives
    // positions of 0, 30 and 230 seconds.
    std::int64_t posicao = 0;
    for (const TItemMus *item : prog.Items()) {
        // Breaks are caught here even with commercials switched off, so they never reach the music
        // branches.
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item)) {
            if (ExportarComercial)
                for (const TInsercao *ins : bk->Insercoes())
                    AdicionarInsercao(posicao, *ins);
        } else if (!ExportarMusical) {
            continue;
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            AdicionarMusica(posicao, *m);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            AdicionarItemPrograma(posicao, *p);
        }
    }
    FResultado = nullptr;
}

void TPlayboxExportacaoGerador::AdicionarLinha(std::int64_t posicao, const QString &arquivo, const QString &nome)
{
    // The extension is compared as written: "SPOT1.MXF" with ".mxf" becomes "SPOT1.MXF.mxf".
    const QString midia =
        FCaminhoDoVideo + arquivo + (arquivo.endsWith(FExtensaoDoVideo) ? QString() : FExtensaoDoVideo);
    FResultado->append(TTimeFormat::HoraMinutoSegundoComPontos(posicao) + u'\t' + nome + u'\t' + midia);
}

void TPlayboxExportacaoGerador::AdicionarInsercao(std::int64_t &posicao, const TInsercao &ins)
{
    // Leaving before the position moves means an insertion without a file takes up no time in the
    // list.
    if (ins.Arquivo.trimmed().isEmpty())
        return;
    AdicionarLinha(posicao, ins.Arquivo.trimmed(), ins.MaterialDescricao);
    posicao += ins.Tempo;
}

void TPlayboxExportacaoGerador::AdicionarItemPrograma(std::int64_t &posicao, const TItemPrograma &item)
{
    AdicionarLinha(posicao, item.Arquivo, item.Descricao);
    posicao += item.Tempo;
}

void TPlayboxExportacaoGerador::AdicionarMusica(std::int64_t &posicao, const TMusica &musica)
{
    // As with insertions, a song without a file neither writes a line nor shifts the later ones.
    if (musica.FArquivo.trimmed().isEmpty())
        return;
    AdicionarLinha(posicao, musica.FArquivo, musica.FNome);
    posicao += musica.FTempo;
}

TPlayboxExportacaoBase::TPlayboxExportacaoBase(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("PlayboxExportacao"));
    // Named with its class because virtual dispatch does not reach derived classes from a
    // constructor.
    TPlayboxExportacaoBase::LerParametros();
}

void TPlayboxExportacaoBase::LerParametros()
{
    TRadioExp::LerParametros();
    UsarParametrosProprios(QStringLiteral("Playbox_CaminhoExpComercial"), QStringLiteral("Playbox_ExportarMusical"),
                           QStringLiteral("Playbox_ExportarComercial"));
}

QString TPlayboxExportacaoBase::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

// The export switches are copied from this object, so its parameters must have been read before;
// the media folder and extension are fetched from the settings at this moment.
void TPlayboxExportacaoBase::PrepararGerador(TPlayboxExportacaoGerador &gerador)
{
    gerador.Exportador = this;
    gerador.OnLog = [](TLoggedComponent &quem, const QString &texto, bool) { quem.EscreverLog(texto); };
    gerador.ExportarComercial = ExportarComercial;
    gerador.ExportarMusical = ExportarMusical;
    gerador.SetCaminhoDoVideo(TRadioExp::Parametro(QStringLiteral("Playbox_Caminho")).toString());
    gerador.SetExtensaoDoVideo(TRadioExp::Parametro(QStringLiteral("Playbox_Extensao")).toString());
}

void TPlayboxExportacaoBase::DoExecutar()
{
    TRadioExp::DoExecutar();
    // The derived class fills FProgramacao here, which must happen before the list is saved.
    GerarPlaylist();
    SalvarArquivo(NomeArquivo(Prog()->Data()), FProgramacao);
}

void TPlayboxExportacao::GerarPlaylist()
{
    EscreverLog(QStringLiteral("Gerando playlist..."));
    TPlayboxExportacaoGerador gerador;
    PrepararGerador(gerador);
    gerador.Gerar(*Prog(), FProgramacao);
}

TPlayboxImportacao::TPlayboxImportacao(QString pastaImportar, QString pastaMover)
    : TImportaIrradiacaoLista(std::move(pastaImportar), std::move(pastaMover), QStringLiteral("*.log"))
{
    // The parameter names are kept beside the folder values, which the other constructor reads
    // from these same two keys.
    ParametroImportar = QStringLiteral("Playbox_CaminhoImpIrradiacao");
    ParametroMover = QStringLiteral("Playbox_CaminhoMoverIrradiacao");
}

TPlayboxImportacao::TPlayboxImportacao()
    : TPlayboxImportacao(TRadioExp::Parametro(QStringLiteral("Playbox_CaminhoImpIrradiacao")).toString(),
                         TRadioExp::Parametro(QStringLiteral("Playbox_CaminhoMoverIrradiacao")).toString())
{}

TImportaIrradiacaoLista::TRegistros TPlayboxImportacao::Ler(const QByteArray &bytes, const QString &nome)
{
    TRegistros registros;
    Ler(bytes, nome, registros);
    return registros;
}

// Appends to the caller's list as it goes, so records from lines before a bad one are already
// there when it throws. The overload returning a list gives nothing back in that case.
void TPlayboxImportacao::Ler(const QByteArray &bytes, const QString &nome, TRegistros &registros)
{
    const QStringList linhas = TArquivoTextoPlayout::Decodificar(bytes);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (linhas[i].trimmed().isEmpty())
            continue;
        // Empty fields are kept, so positions hold: 0 is the date, 1 the time and 3 the file;
        // field 2 is not read.
        const QStringList campos = linhas[i].split(u'\t');
        const auto recusar = [&](const QString &porque) {
            // Blank lines are skipped but still counted, so the number matches the line in the
            // log. The throw also protects the field accesses below from a short line.
            throw EValidationError(QStringLiteral("%1, linha %2: %3").arg(nome).arg(i + 1).arg(porque));
        };
        if (campos.size() < 4)
            recusar(QStringLiteral("esperados ao menos 4 campos separados por tabulação."));
        const QString data = campos[0].trimmed(), hora = campos[1].trimmed();
        // The size is tested before single characters are read. "15/03/2025" gives year from
        // position 6, month from 3 and day from 0; any other shape leaves a null date, which
        // isValid() rejects just like 31/02.
        const QDate d = data.size() == 10 && data[2] == u'/' && data[5] == u'/'
                            ? QDate(Numero(data, 6, 4), Numero(data, 3, 2), Numero(data, 0, 2))
                            : QDate();
        // Same pattern for the time: a wrong shape gives a null QTime, so one test below covers
        // both shape and range.
        const QTime t = hora.size() == 8 && hora[2] == u':' && hora[5] == u':'
                            ? QTime(Numero(hora, 0, 2), Numero(hora, 3, 2), Numero(hora, 6, 2))
                            : QTime();
        if (!d.isValid() || !t.isValid())
            recusar(QStringLiteral("data \"dd/mm/aaaa\" ou hora \"hh:mm:ss\" inválida."));
        // A line without a file name is no record (as the import base ignores one).
        if (const QString codigo = CodigoArquivo(campos[3].trimmed()); !codigo.isEmpty())
            registros.emplace_back(codigo, TDateTime::compose(d, t));
    }
}

void TPlayboxImportacao::LerArquivo(const QString &caminho, TRegistros &registros)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EExpectedError(QStringLiteral("Não foi possível ler o arquivo: ") + f.errorString());
    // Only the file name, without its folder, goes into the error messages.
    Ler(f.readAll(), QFileInfo(caminho).fileName(), registros);
}

const QMetaObject *TPlayboxFactory::FrameClassConfig() const
{
    return &TFramePlayboxConfig::staticMetaObject;
}

void RegistrarPlaybox()
{
    // Both exports start switched off and the texts start empty until the settings page fills
    // them.
    RegistrarAdaptador<TPlayboxFactory>({{"Playbox_ExportarComercial", false},
                                         {"Playbox_CaminhoExpComercial", QString()},
                                         {"Playbox_ExportarMusical", false},
                                         {"Playbox_Caminho", QString()},
                                         {"Playbox_Extensao", QString()},
                                         {"Playbox_CaminhoImpIrradiacao", QString()},
                                         {"Playbox_CaminhoMoverIrradiacao", QString()}});
}
