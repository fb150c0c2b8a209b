#include "IntercomSessao.h"

#include "DmEmpresa.h"
#include "DmUsuario.h"
#include "IntercomRegistration.h"
#include "Logging.h"
#include "ModuloAtual.h"
#include "NotificationService.h"
#include "ParamManager.h"

#include "base/Exceptions.h"

#include <QDateTime>

TIntercomSessao::TIntercomSessao(TParamManager &params, QObject *parent)
    : QObject(parent), m_params(params), m_sender([](const QByteArray &json, const TIntercomConfig &config) {
          TIntercomRESTClient::instance().RegistrarUsuario(json, config);
      })
{
    RegistrarDeclaracoes(params, TIntegradorIntercom::declaracoes());
    TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &TIntercomSessao::EmpresaTrocada);
}

TIntercomSessao::~TIntercomSessao()
{
    TNotificationService::Instance().UnSubscribe(this, &TIntercomSessao::EmpresaTrocada);
}

void TIntercomSessao::EmpresaTrocada(QObject *)
{
    try {
        RegistrarUsuario(m_params.UserID(), m_params.CompanyID());
    } catch (const EError &e) {
        // The registration never disturbs the switch.
        TLog::Instance().LogException(QStringLiteral("Intercom: registro do usuário"), e);
    }
}

void TIntercomSessao::RegistrarUsuario(const QString &usuarioId, const QString &empresaId)
{
    TParamManager &params = m_params;
    const TSettingsSource settings = [&params](const QString &key) {
        return params.HasParam(key) ? params.GetParamValue(key) : QVariant();
    };
    const TIntercomConfig config = TIntercomConfig::fromSettings(settings);
    if (config.appId.isEmpty() && config.unificadoAppId.isEmpty())
        return;

    TDmUsuario &usuarios = GetDmUsuario();
    TQueryDataSet &u = *usuarios.cdsUsuarios;
    if (!u.Locate(QStringLiteral("CODIGO"), TVariant(usuarioId)))
        return;
    TIntercomUsuario usuario;
    usuario.codigo = usuarioId;
    usuario.nomeCompleto = u.FieldByName(QStringLiteral("NOMECOMPLETO")).AsString();
    if (!u.FieldByName(QStringLiteral("EMAIL")).IsNull())
        usuario.email = u.FieldByName(QStringLiteral("EMAIL")).AsString();
    usuario.celular = u.FieldByName(QStringLiteral("CELULAR")).AsString();

    TDmEmpresa &empresas = GetDmEmpresa();
    empresas.OpenLookups();
    TQueryDataSet &e = *empresas.cdsEmpresas;
    if (!e.Locate(QStringLiteral("CODIGO"), TVariant(empresaId)))
        return;
    TIntercomEmpresa empresa;
    empresa.codigo = empresaId;
    empresa.nome = e.FieldByName(QStringLiteral("NOME")).AsString();
    empresa.palistoStationId = e.FieldByName(QStringLiteral("PALISTO_STATION_ID")).AsString();
    // "remote_created_at": when the company's person was registered, for a company that has one.
    if (!e.FieldByName(QStringLiteral("PESSOA_ID")).AsString().trimmed().isEmpty()) {
        try {
            TCustomDM *pessoa = empresas.Pessoa();
            const TField *cadastrado = pessoa->DataSet()->FindField(QStringLiteral("CADASTRADO_EM"));
            if (cadastrado && !cadastrado->IsNull())
                empresa.cadastradoEm = cadastrado->AsDateTime().toDateTime();
        } catch (const EError &erro) {
            TLog::Instance().LogException(QStringLiteral("Intercom: cadastro da pessoa da empresa"), erro);
        }
    }

    const TSettingsSink sink = [&params](const QString &key, const QVariant &value) {
        params.SetParamValue(key, value);
    };
    const QString prefixo = TIntercomHelper::Prefixo(settings, sink);
    const auto payload =
        TIntegradorIntercom::MontarUsuario(usuario, empresa, ModuloAtual(), prefixo, QDateTime::currentDateTime());
    if (payload)
        m_sender(*payload, config);
}

#include "moc_IntercomSessao.cpp"
