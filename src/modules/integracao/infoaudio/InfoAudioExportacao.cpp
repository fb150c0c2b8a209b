/*
 * Writes the day's music and commercials as InfoAudio block lines and registers the two adapters
 * with their settings. DoExecutar creates one generator, lets it fill a list for each export that
 * is switched on, queues the lists as named files and saves them together at the end. Within the
 * generator, a block is opened by IniciarLinha, fed by AdicionarCodigo and closed by
 * FinalizarLinha; the three share the pending text, the block's time and the next free slot
 * letter, so they must be called in that order. The factories supply the matching player,
 * importer, validator, import form and settings page.
 */
#include "InfoAudioExportacao.h"

#include "InfoAudioConfig.h"
#include "InfoAudioImportacao.h"
#include "InfoAudioPlayer.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/FormatoDataHora.h"
#include "playout/ValidadorArquivo.h"

#include "core/ParamManager.h"
#include "core/TimeFormat.h"

// --- lines ------------------------------------------------------------------------------------

void TInfoAudioExportacaoGerador::cabecalho()
{
    *FResultado << Cabecalho << Modelo;
}

void TInfoAudioExportacaoGerador::rodape()
{
    *FResultado << Modelo << Rodape;
}

void TInfoAudioExportacaoGerador::IniciarLinha(std::int64_t horario)
{
    FHorario = horario;
    FMarcador = QLatin1Char('A');
    FLinha.clear();
}

void TInfoAudioExportacaoGerador::AdicionarCodigo(const QString &codigo)
{
    // The marker reaches "P" once the slots "A" to "O" are taken. The full line is then written
    // and a new one opened with the same time, so the 16th code of a block lands in slot "A" of a
    // second line.
    if (FMarcador == QLatin1Char('P') && !FLinha.isEmpty()) {
        FinalizarLinha();
        IniciarLinha(FHorario);
    }
    if (codigo.isEmpty())
        return;
    // The letter is used up before the code is checked, so a rejected code still occupies its
    // slot: 123, "abc" and 4567 give "A00123BC04567" and the next item goes to "D".
    FLinha += FMarcador;
    FMarcador = QChar(FMarcador.unicode() + 1);
    bool inteiro = false;
    const int numero = codigo.trimmed().toInt(&inteiro);
    if (codigo == QLatin1String("-----"))
        FLinha += codigo;
    else if (inteiro)
        FLinha += QString::asprintf("%.5d", numero);
    else
        EscreverLog(QStringLiteral("Arquivo inválido \"%1\"").arg(codigo));
}

void TInfoAudioExportacaoGerador::FinalizarLinha()
{
    // A block that received no codes leaves no line in the file. This also makes it harmless to
    // close a block whose last line was just written.
    if (FLinha.isEmpty())
        return;
    // The unused letters complete the fixed layout. After two codes the marker is "C", so
    // "CDEFGHIJKLMNOP" is appended.
    for (char16_t c = FMarcador.unicode(); c <= u'P'; ++c)
        FLinha += QChar(c);
    *FResultado << TTimeFormat::HoraMinutoComPontos(FHorario) + FLinha;
    FLinha.clear();
}

void TInfoAudioExportacaoGerador::GerarMusical(QStringList &resultado)
{
    FResultado = &resultado;
    cabecalho();
    const std::vector<TItemMus *> &itens = FProg.Items();
    const auto ehBreak = [&itens](std::size_t i) {
        // A break is recognised by its dynamic type; it marks where one block ends and the next
        // one starts.
        return dynamic_cast<const TCustomBreak *>(itens[i]->Item) != nullptr;
    };
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const TObservavel *obj = itens[i]->Item;
        std::int64_t horario = 0;
        // A break gives the block its time. Without one, a block can open only at a song while the
        // list holds just the two header lines, that is, before the first break, and its time is
        // then 0. Other items ahead of that song are skipped. The size test relies on the list
        // being empty when this method is called.
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(obj))
            horario = bk->Horario();
        else if (!(resultado.size() == 2 && dynamic_cast<const TMusica *>(obj)))
            continue;
        // The block: its first item unless a break, then everything up to the next break.
        std::size_t j = ehBreak(i) ? i + 1 : i;
        IniciarLinha(horario);
        for (; j < itens.size() && !ehBreak(j); ++j) {
            if (const auto *m = dynamic_cast<const TMusica *>(itens[j]->Item))
                AdicionarCodigo(m->FArquivo);
            else if (const auto *p = dynamic_cast<const TItemPrograma *>(itens[j]->Item))
                AdicionarCodigo(p->Arquivo);
        }
        FinalizarLinha();
        // Stepping back by one lets the loop's increment land on the break that ended the block. j
        // is at least i + 1 here, because a block opened without a break begins at a song, so the
        // loop moves forward.
        i = j - 1;
    }
    rodape();
}

void TInfoAudioExportacaoGerador::GerarComercial(QStringList &resultado)
{
    FResultado = &resultado;
    cabecalho();
    for (const auto &bk : FProg.Comercial().Breaks()) {
        // The commercial file has one block for each break that yields codes; longer breaks spill
        // into further lines through AdicionarCodigo.
        IniciarLinha(bk->Horario());
        for (const TInsercao *ins : bk->Insercoes())
            AdicionarCodigo(ins->Arquivo);
        FinalizarLinha();
    }
    rodape();
}

// --- exporter ---------------------------------------------------------------------------------

TInfoAudioExportacao::TInfoAudioExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("InfoAudioExportacao"));
    // The qualified call states which version runs: during construction a virtual call would not
    // reach a further derived class anyway.
    TInfoAudioExportacao::LerParametros();
}

void TInfoAudioExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    // The quoted part of the format is literal text: 5 March 2024 gives "050324.MUS". The same
    // defaults appear in RegistrarInfoAudio and should be changed together.
    FormatoMusical = Parametro(InfoAudioParametros::ArquivoMusical, QStringLiteral("ddmmyy\".MUS\"")).toString();
    FormatoComercial = Parametro(InfoAudioParametros::ArquivoComercial, QStringLiteral("ddmmyy\".CML\"")).toString();
}

void TInfoAudioExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    TInfoAudioExportacaoGerador gerador(*Prog());
    gerador.Exportador = this;
    // Messages about rejected codes are passed on to the component's own log; the callback's last
    // argument is not used.
    gerador.OnLog = [](TLoggedComponent &quem, const QString &texto, bool) { quem.EscreverLog(texto); };
    // Cleared at each run, since the exporter keeps the lists as members and GerarMusical counts
    // on starting from an empty one. A switched-off export leaves its list empty and adds no file.
    FPlaylistMusical.clear();
    FPlaylistComercial.clear();
    const auto adicionar = [this](const QString &formato, const QStringList &linhas) {
        auto arquivo = std::make_unique<TArquivoExportacao>();
        arquivo->Nome = TFormatoDataHora::Formatar(formato, Prog()->Data());
        arquivo->Conteudo = linhas;
        FArquivosExportacaoLista.push_back(std::move(arquivo));
    };
    if (ExportarMusical) {
        gerador.GerarMusical(FPlaylistMusical);
        adicionar(FormatoMusical, FPlaylistMusical);
    }
    if (ExportarComercial) {
        gerador.GerarComercial(FPlaylistComercial);
        adicionar(FormatoComercial, FPlaylistComercial);
    }
    SalvarArquivos();
}

// --- factories --------------------------------------------------------------------------------

std::unique_ptr<TArquivoPlayer> TInfoAudioFactory::CriarArquivoPlayer() const
{
    return std::make_unique<TInfoAudioArquivoPlayer>();
}

std::unique_ptr<IImportadorIrradiacao> TInfoAudioFactory::CriarImportaIrradiacao() const
{
    return std::make_unique<TInfoAudioImportacao>();
}

std::unique_ptr<TValidadorArquivo> TInfoAudioFactory::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    // Digits and the hyphen cover the two forms AdicionarCodigo writes: numeric codes and "-----".
    v->CaracteresPermitidos = QStringLiteral("0123456789-");
    return v;
}

const QMetaObject *TInfoAudioFactory::FormClassImportacaoMusica() const
{
    // Handing out the meta-object lets the form be created through Qt's meta-object system, which
    // is what its Q_INVOKABLE constructor taking a QWidget pointer is for.
    return &TFormInforAudioImportacaoMusicas::staticMetaObject;
}

const QMetaObject *TInfoAudioFactory::FrameClassConfig() const
{
    return &TFrameInfoAudioConfig::staticMetaObject;
}

std::unique_ptr<TArquivoPlayer> TInfoAudio9Factory::CriarArquivoPlayer() const
{
    return std::make_unique<TInfoAudio9ArquivoPlayer>();
}

const QMetaObject *TInfoAudio9Factory::FormClassImportacaoMusica() const
{
    return &TFormInfor9AudioImportacaoMusicas::staticMetaObject;
}

const QMetaObject *TInfoAudio9Factory::FrameClassConfig() const
{
    return &TFrameInfoAudio9Config::staticMetaObject;
}

void RegistrarInfoAudio()
{
    TParamManager &m = GetParamManager();
    const auto registrar = [&m](const QString &nome, const QVariant &padrao, TParamEncryption cifra = peEncryptionOff) {
        // An existing parameter is left as it is, and the factories below are looked up by ID
        // first, so calling this function again adds nothing twice.
        if (!m.HasParam(nome))
            m.RegisterParam(nome, padrao, ssCompany, psRemote, cifra);
    };
    using namespace InfoAudioParametros;
    registrar(Banco, QStringLiteral("Servidor:C:\\InfoAudio\\InfoAudio.fdb"));
    registrar(Usuario, QStringLiteral("sysdba"));
    // The library's login as InfoAudio installs it; a secret setting, sealed on the server.
    registrar(Senha, QStringLiteral("plinthway"), peEncryptionOn);
    registrar(LogIrradiacao, QString());
    // The connection string may carry the SQL Server password.
    registrar(Banco9, QString(), peEncryptionOn);
    registrar(ArquivoMusical, QStringLiteral("ddmmyy\".MUS\""));
    registrar(ArquivoComercial, QStringLiteral("ddmmyy\".CML\""));
    TIntegracaoManager &manager = GetIntegracaoManager();
    if (!manager.Localizar(TInfoAudioFactory::IdInfoAudio))
        manager.RegisterFactory(std::make_unique<TInfoAudioFactory>());
    if (!manager.Localizar(TInfoAudio9Factory::IdInfoAudio9))
        manager.RegisterFactory(std::make_unique<TInfoAudio9Factory>());
}
