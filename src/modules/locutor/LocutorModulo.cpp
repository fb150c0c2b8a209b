#include "LocutorModulo.h"

#include "OpenWeather.h"
#include "TemperaturaAtualizador.h"
#include "TemperaturaConfig.h"
#include "TemperaturaProviders.h"

#include "core/CoreSettings.h"
#include "core/Logging.h"
#include "core/ParamManager.h"

void RegistrarModulosLocutor()
{
    TParamManager &params = GetParamManager();
    RegistrarDeclaracoes(params, TTemperaturaAtualizador::Declaracoes());
    RegistrarDeclaracoes(params, TOpenWeather::Declaracoes());
    // The service's key travels as "appid=" in the query of every URL the web client logs.
    TLog::Instance().Redactor().RegisterSecretName(QStringLiteral("appid"));
    RegistrarProvedoresTemperatura(PesquisarCidadeOpenWeather);
}
