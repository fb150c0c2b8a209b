#include "YoungArtsExportacao.h"

#include "YoungArtsConfig.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"

#include "core/TimeFormat.h"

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
    PastasDestino = Parametro(QStringLiteral("YoungArtsCaminhoComercial"), QString()).toString();
}

QString TYoungArtsExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

void TYoungArtsExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    if (!ExportarComercial)
        return;
    EscreverLog(QStringLiteral("Gerando programação comercial..."));
    TGeradorYoungArts::GerarComercial(*Prog(), Comercial);
    auto arquivo = std::make_unique<TArquivoExportacao>();
    arquivo->Nome = NomeArquivo(Prog()->Data());
    arquivo->Conteudo = Comercial;
    FArquivosExportacaoLista.push_back(std::move(arquivo));
    SalvarArquivos();
    FArquivosExportacaoLista.clear();
}

TRadioExp *TYoungArtsFactory::CriarExportacao(QObject *owner) const
{
    return new TYoungArtsExportacao(owner);
}

const QMetaObject *TYoungArtsFactory::FrameClassConfig() const
{
    return &TFrameYoungArtsConfig::staticMetaObject;
}
