/*
 * Turns each commercial break of the loaded day into one small text file for the Winkochan player.
 * DoExecutar takes the folders read by LerParametros, the programming day and the clock into one
 * context, and the two generator functions derive a file's name and lines from that context and a
 * break. The files gather in FArquivosExportacaoLista and are saved together at the end.
 */
#include "WinkochanExportacao.h"

#include "WinkochanConfig.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"
#include "playout/ValidadorArquivo.h"

#include "core/TimeFormat.h"

// Sixteen characters of the upper half of the code page, agreed with the Winkochan side.
const QString TGeradorWinkochan::Identificacao = QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ");

// Writes the header and then one line per insertion that has a file. The header counts every
// insertion of the break, so three insertions of which one has no file give "3" and two lines
// below it. A break without insertions still yields its header.
void TGeradorWinkochan::GerarComercial(const TContexto &contexto, const TBreakCom &bk, QStringList &resultado)
{
    resultado.clear();
    resultado << QStringLiteral("|%1|%2|%3|%4|Orbenta|")
                     .arg(contexto.Momento.date().toString(QStringLiteral("dd/MM/yyyy")),
                          contexto.Momento.time().toString(QStringLiteral("HH:mm:ss")))
                     .arg(bk.Insercoes().Count())
                     .arg(Identificacao);
    const QString comerciais = TRadioExp::ComDelimitador(contexto.CaminhoComerciais);
    const QString vinhetas = TRadioExp::ComDelimitador(contexto.CaminhoVinhetas);
    for (const TInsercao *ins : bk.Insercoes()) {
        // Emptiness is tested after cleaning, so a name that LimparTexto reduces to nothing is
        // skipped too.
        const QString arquivo = TCamposFixos::LimparTexto(ins->Arquivo.trimmed());
        if (arquivo.isEmpty())
            continue;
        // These two names are commands, not audio files: they go out without folder or prefix, in
        // the letter case they were typed in.
        if (arquivo.compare(QLatin1String("HORACERTA"), Qt::CaseInsensitive) == 0
            || arquivo.compare(QLatin1String("TEMPERATURA"), Qt::CaseInsensitive) == 0)
            resultado << arquivo;
        else if (ins->Tipo() == tiContrato || ins->Tipo() == tiSemContrato)
            resultado << QStringLiteral("31/12/2099000000") + comerciais + arquivo;
        else
            resultado << vinhetas + arquivo;
    }
}

// The name carries the weekday, not the day of the month: a break at 08:30 on Saturday 15/03/2025
// gives "083007032025.Blo", and so does the same break on 08/03/2025.
QString TGeradorWinkochan::NomeArquivo(const TContexto &contexto, const TBreakCom &bk)
{
    // Weekdays from Sunday (01) to Saturday (07).
    const int diaSemana = contexto.Data.dayOfWeek() % 7 + 1;
    return TTimeFormat::HoraMinutoSemPontos(bk.Horario()) + TCamposFixos::Formatar(QStringLiteral("%.2d"), {diaSemana})
           + contexto.Data.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".Blo");
}

TWinkochanExportacao::TWinkochanExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("WinkochanExportacao"));
    TWinkochanExportacao::LerParametros();
}

void TWinkochanExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    UsarParametrosProprios(QStringLiteral("Winkochan_CaminhoExportacao"));
    FCaminhoComerciais = Parametro(QStringLiteral("Winkochan_CaminhoComerciais"), QString()).toString();
    FCaminhoVinhetas = Parametro(QStringLiteral("Winkochan_CaminhoVinhetas"), QString()).toString();
    FCaminhoMusicas = Parametro(QStringLiteral("Winkochan_CaminhoMusicas"), QString()).toString();
    FCaminhoItens = Parametro(QStringLiteral("Winkochan_CaminhoItens"), QString()).toString();
}

void TWinkochanExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    if (ExportarComercial) {
        EscreverLog(QStringLiteral("Gerando blocos comerciais..."));
        // The clock is read once, before the loop, so all files of a run show the same moment.
        // Data is the day being exported and may differ from it.
        const TGeradorWinkochan::TContexto contexto{FCaminhoComerciais, FCaminhoVinhetas, Prog()->Data(), Agora()};
        for (const auto &bk : Prog()->Comercial().Breaks()) {
            auto arquivo = std::make_unique<TArquivoExportacao>();
            arquivo->Nome = TGeradorWinkochan::NomeArquivo(contexto, *bk);
            TGeradorWinkochan::GerarComercial(contexto, *bk, arquivo->Conteudo);
            FArquivosExportacaoLista.push_back(std::move(arquivo));
        }
    }
    SalvarArquivos();
    // Emptied after saving so that a second run of the same object does not save these files
    // again.
    FArquivosExportacaoLista.clear();
}

TRadioExp *TWinkochanFactoty::CriarExportacao(QObject *owner) const
{
    return new TWinkochanExportacao(owner);
}

std::unique_ptr<TValidadorArquivo> TWinkochanFactoty::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    // Characters that Windows refuses in a file name; the vertical bar also separates the fields
    // of the header line.
    v->CaracteresNaoPermitidos = QStringLiteral("\\/:*?\"<>|");
    return v;
}

const QMetaObject *TWinkochanFactoty::FrameClassConfig() const
{
    return &TFrameWinkochanConfig::staticMetaObject;
}
