/*
 * Writes the day's commercials as a single text list for YoungArts. DoExecutar lets the base class
 * prepare the run, has GerarComercial fill the Comercial list from the loaded programming and
 * saves it under a name made from the programming's day.
 */
#include "YoungArtsExportacao.h"

#include "YoungArtsConfig.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"

#include "core/TimeFormat.h"

// Starts from an empty list, so the caller may reuse the same one. A break whose insertions have
// no file still leaves its "*" line, for example "*08:30" followed directly by "*09:00".
void TGeradorYoungArts::GerarComercial(const TProgramacao &programacao, QStringList &resultado)
{
    resultado.clear();
    for (const auto &bk : programacao.Comercial().Breaks()) {
        resultado << QStringLiteral("*") + TTimeFormat::HoraMinutoComPontos(bk->Horario());
        for (const TInsercao *ins : bk->Insercoes())
            if (!ins->Arquivo.trimmed().isEmpty())
                resultado << TCamposFixos::LimparTexto(ins->Arquivo.trimmed());
    }
}

TYoungArtsExportacao::TYoungArtsExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("YoungArtsExportacao"));
    TYoungArtsExportacao::LerParametros();
}

void TYoungArtsExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    UsarParametrosProprios(QStringLiteral("YoungArtsCaminhoComercial"));
}

// Year first, so names sort by date: 15/03/2025 gives "2025-03-15.txt".
QString TYoungArtsExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

void TYoungArtsExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    // With the commercial export switched off nothing is written, and Comercial keeps whatever an
    // earlier run left in it.
    if (!ExportarComercial)
        return;
    EscreverLog(QStringLiteral("Gerando programação comercial..."));
    TGeradorYoungArts::GerarComercial(*Prog(), Comercial);
    SalvarArquivo(NomeArquivo(Prog()->Data()), Comercial);
}

TRadioExp *TYoungArtsFactory::CriarExportacao(QObject *owner) const
{
    return new TYoungArtsExportacao(owner);
}

const QMetaObject *TYoungArtsFactory::FrameClassConfig() const
{
    return &TFrameYoungArtsConfig::staticMetaObject;
}
