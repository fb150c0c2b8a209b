/*
 * Declares the program's settings to the parameter manager: key, default, scope, storage and
 * encryption, without reading a value. Most entries go through company(); those with another scope
 * or storage call RegisterParam directly. RegistrarDeclaracoes translates declarations kept by
 * other units and runs last in RegisterCoreSettings, so a key already registered there keeps its
 * first definition. RegisterSessionSettings is a separate step for two entries stored locally.
 */
#include "CoreSettings.h"

#include "ParamManager.h"
#include "RestClient.h"

namespace {

const QString Empty;

// Fixes the scope to the company, the storage to remote and encryption to off. The type of the
// default matters as well: pass a bool, an int or a QString to match how the setting is used.
void company(TParamManager &m, const QString &name, const QVariant &def)
{
    m.RegisterParam(name, def, ssCompany, psRemote, peEncryptionOff);
}

} // namespace

void RegisterCoreSettings(TParamManager &m)
{
    m.SetAppDataCompanyFolder(QStringLiteral("Orbenta"));

    company(m, QStringLiteral("PlayerID"), Empty);
    company(m, QStringLiteral("UnidadesPorSegundo"), 1);
    company(m, QStringLiteral("RetiradaPremios"), 7);
    company(m, QStringLiteral("PrefixoArquivoLocucao"), Empty);
    company(m, QStringLiteral("CaminhoImpCadastroDigiSpot"), Empty);
    company(m, QStringLiteral("DiasNotificarClienteEmAtraso"), 7);
    // The keys run from BREAKS_SEG to BREAKS_DOM. The ModeloMusical loop further down spells the
    // days out instead, so the two lists can't be shared without changing keys.
    for (const char *day : {"SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM"})
        company(m, QStringLiteral("BREAKS_") + QLatin1String(day), Empty);
    company(m, QStringLiteral("UtilizarGravacao"), true);
    company(m, QStringLiteral("ProgramarComDataRetroativa"), false);
    company(m, QStringLiteral("ProgramacaoMusicalRetroativa"), false);
    company(m, QStringLiteral("SubtituloRelatorioIrradiacao"), Empty);
    company(m, QStringLiteral("LayoutNotaFiscal"), Empty);
    company(m, QStringLiteral("QuantidadeDuplicatas"), 0);
    company(m, QStringLiteral("ProgramacaoComercialSemBreaks"), false);
    company(m, QStringLiteral("COR_MUSICA_GRAVADA"), 0);
    company(m, QStringLiteral("COR_MUSICA_PROGRAMAVEL"), 0);
    // Colours are numbers with red in the low byte: 0 black, 16777215 white. The music grids'
    // own colours until a station chooses others: hour headers white on teal, "O" purple, "C" on
    // yellow, breaks white on red, the rest black on white.
    const struct
    {
        // The letter becomes part of the key, and the two numbers are the default text and
        // background colours. To read one, split it into bytes: 8421376 is hexadecimal 808000, so
        // red is 0 and green and blue are 128 each, which is teal; 65535 is 00FFFF, full red and
        // green, which is yellow.
        const char *kind;
        int texto, fundo;
    } kinds[] = {{"H", 16777215, 8421376}, {"M", 0, 16777215}, {"U", 0, 16777215}, {"B", 16777215, 255},
                 {"L", 0, 16777215},       {"C", 0, 65535},    {"I", 0, 16777215}, {"O", 8388736, 16777215},
                 {"E", 0, 16777215},       {"A", 0, 16777215}, {"-", 0, 16777215}};
    // Each row yields two settings, one per loop: "H" gives COR_H_FG with 16777215 and COR_H_BG
    // with 8421376. A new row therefore needs no further code here.
    for (const auto &k : kinds)
        company(m, QStringLiteral("COR_%1_FG").arg(QLatin1String(k.kind)), k.texto);
    for (const auto &k : kinds)
        company(m, QStringLiteral("COR_%1_BG").arg(QLatin1String(k.kind)), k.fundo);
    // These key names carry no accents ("Terca", "Sabado"); a corrected spelling would be a
    // different key.
    for (const char *day : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"})
        company(m, QStringLiteral("ModeloMusical") + QLatin1String(day), Empty);
    company(m, QStringLiteral("PermitirExcluirRecibos"), false);
    // Kept per user instead of per company, so company() can't register it.
    m.RegisterParam(QStringLiteral("EmpresaInicial"), Empty, ssUser, psRemote, peEncryptionOff);
    company(m, QStringLiteral("PREFIXO_ARQUIVOS"), Empty);
    company(m, QStringLiteral("PREFIXO_MUSICA"), Empty);
    company(m, QStringLiteral("EXPORTARMUSICAL"), true);
    company(m, QStringLiteral("EXPORTARCOMERCIAL"), true);
    company(m, QStringLiteral("CAMINHO_EXPORTACAO"), Empty);
    company(m, QStringLiteral("CAMINHO_MUSICAS"), Empty);
    company(m, QStringLiteral("CAMINHO_ITENS"), Empty);
    company(m, QStringLiteral("CAMINHO_COM"), Empty);
    company(m, QStringLiteral("GRUPO_MUSICAS_OUVINTES"), Empty);
    // The one entry registered with psSession, and with global scope, so it belongs to neither a
    // company nor a user.
    m.RegisterParam(QStringLiteral("EmpresaID"), Empty, ssGlobal, psSession, peEncryptionOff);
    company(m, QStringLiteral("GradeExecucaoDiasFrente"), 3);
    company(m, QStringLiteral("GradeExecucaoDiasTras"), 3);
    company(m, QStringLiteral("LayoutContrato"), Empty);
    company(m, QStringLiteral("FormatoTimeCode"), false);
    company(m, QStringLiteral("ComercialResolverChoquesAuto"), false);
    company(m, QStringLiteral("OuvintesSortearBloqueados"), false);
    company(m, QStringLiteral("PermitirBloqueadosManual"), false);
    company(m, QStringLiteral("LayoutCheque"), Empty);
    company(m, QStringLiteral("LayoutChequeCopia"), Empty);
    company(m, QStringLiteral("MusicalZerarPrevisaoBlocos"), false);
    company(m, QStringLiteral("MusicalAlinharPrevisaoBlocos"), false);
    company(m, QStringLiteral("ChoqueComercialEspacoLocutor"), 1);
    company(m, QStringLiteral("ExportacaoSemMusical"), true);
    company(m, QStringLiteral("ProgramarCalhauAutomaticamente"), false);
    // The listener web service's address and the company's key; the key is a secret setting.
    RegistrarDeclaracoes(m, TRestClientConfigurador::declaracoes());
}

void RegistrarDeclaracoes(TParamManager &params, const QList<TSettingDeclaration> &declaracoes)
{
    for (const TSettingDeclaration &d : declaracoes) {
        // A key that is already known is left alone, so its default, scope and encryption are not
        // replaced, and passing the same declarations again does no harm.
        if (params.HasParam(d.key))
            continue;
        // The switch has no default branch, so a compiler can warn when a new scope is not
        // handled; until it is, such a scope would register as global.
        TParamSystemScope scope = ssGlobal;
        switch (d.scope) {
        case TSettingScope::Installation: scope = ssGlobal; break;
        case TSettingScope::Company: scope = ssCompany; break;
        case TSettingScope::User: scope = ssUser; break;
        case TSettingScope::UserCompany: scope = ssUserCompany; break;
        }
        // Only Local storage maps to psLocal; any other value goes to the remote store. A secret
        // company declaration that is not Local thus becomes ssCompany, psRemote, peEncryptionOn.
        params.RegisterParam(d.key, d.defaultValue, scope, d.storage == TSettingStorage::Local ? psLocal : psRemote,
                             d.secret ? peEncryptionOn : peEncryptionOff);
    }
}

// Both entries are per user and use local storage, so they don't depend on the server's settings
// table, which is loaded after the login. They differ in encryption: LembrarSenha has it on and
// must keep it.
void RegisterSessionSettings(TParamManager &m)
{
    m.RegisterParam(QStringLiteral("LembrarUsuario"), Empty, ssUser, psLocal, peEncryptionOff);
    m.RegisterParam(QStringLiteral("LembrarSenha"), Empty, ssUser, psLocal, peEncryptionOn);
}
