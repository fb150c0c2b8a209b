/*
 * Checks a remittance, gathers its fixed-width lines and finds the writer for a bank. The caller
 * gets a writer from the factory, fills in the beneficiary and the titles, and calls GerarRemessa,
 * which runs GerarComum before the family's steps in file order. Those steps are supplied by the
 * bank writers and pass their lines through Adicionar into m_conteudo. Lines accumulate there, so
 * each file takes a new writer object.
 */
#include "Remessa.h"

TRemessa::TRemessa() : DataProcessamento(QDate::currentDate()) {}

TRemessa::~TRemessa() = default;

TRegistroRemessa &TRemessa::AdicionarRegistro()
{
    // Each title has its own allocation, so the returned reference stays valid while the list
    // grows.
    m_registros.push_back(std::make_unique<TRegistroRemessa>());
    return *m_registros.back();
}

QString TRemessa::GetNomeRemessa() const
{
    // The name depends on the day alone: 5 March 2026 gives "20260305.REM", for every file of that
    // day unless a writer overrides this.
    return DataProcessamento.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".REM");
}

void TRemessa::GerarComum()
{
    // Stands first because front() below needs at least one title.
    if (m_registros.empty())
        throw ERemessaVazia(QStringLiteral("Não existem títulos para gerar remessa!"));
    if (m_registros.front()->DiasProtestar > 0 && !SuportaProtesto())
        throw EProtestoNaoSuportado(
            QStringLiteral("Geração de remessa não suporta protesto. Entre em contato com o suporte."));
    if (m_beneficiario.CNPJ().isEmpty())
        throw ECNAB(QStringLiteral("CNPJ do Beneficiário não informado!"));
    if (m_beneficiario.Nome.isEmpty())
        throw ECNAB(QStringLiteral("Nome do Beneficiário não informado!"));
    if (m_beneficiario.Agencia == 0)
        throw ECNAB(QStringLiteral("Agência do Beneficiário não informada!"));
    if (m_beneficiario.Conta == 0)
        throw ECNAB(QStringLiteral("Conta do Beneficiário não informada!"));
    // All titles are checked before a writer adds its first line, so a refusal here leaves the
    // content untouched.
    for (const auto &r : m_registros) {
        const Titulo::TTitulo &t = r->Titulo();
        const qsizetype n = t.InscricaoSacado().size();
        // A CPF has 11 digits and a CNPJ 14; any other length, an empty one included, is refused.
        if (n != 11 && n != 14)
            throw EDadosInvalidos(QStringLiteral("CPF/CNPJ inválido \"%1\" para o cliente \"%2\"")
                                      .arg(t.InscricaoSacado(), t.NomeSacado));
        // The bank's own check, which does nothing unless the writer overrides it.
        ValidarTitulo(t);
        if (r->DiasProtestar > 0 && t.Documento.isEmpty())
            throw EDadosInvalidos(QStringLiteral("Lançamento sem nota fiscal para o cliente \"%1\".\r\n\r\nGerar "
                                                 "remessa com instrução de protesto requer lançamento com nota "
                                                 "fiscal emitida.")
                                      .arg(t.NomeSacado));
    }
}

void TRemessa::GerarRemessa()
{
    GerarComum();
}

// The message counts lines from 1: with two lines stored, a third of 399 characters is reported as
// "O registro 3 do arquivo ficou com 399 posições em vez de 400." Lines added before the failure
// stay in m_conteudo, so the content is usable only once GerarRemessa has returned.
void TRemessa::Adicionar(const QString &linha, int largura)
{
    // A field the layout cannot hold (a date missing, a number too long) would shift every
    // field after it: the bank would read another file, so none is written.
    if (linha.size() != largura)
        throw ECNAB(QStringLiteral("O registro %1 do arquivo ficou com %2 posições em vez de %3.")
                        .arg(m_conteudo.size() + 1)
                        .arg(linha.size())
                        .arg(largura));
    m_conteudo.append(linha);
}

QString TRemessa::CodigoEspecie(TEspecie)
{
    return QStringLiteral("01");
}

QString TRemessa::CodigoOcorrencia(TOcorrenciaRemessa ocorrencia)
{
    // Whatever is not orBaixa goes out as "01", so a new occurrence needs its own case here.
    return ocorrencia == orBaixa ? QStringLiteral("02") : QStringLiteral("01");
}

void TRemessa400::GerarRemessa()
{
    GerarComum();
    GerarHeader();
    GerarDetalhes();
    GerarTrailer();
}

void TRemessa240::GerarRemessa()
{
    GerarComum();
    GerarHeaderArquivo();
    GerarHeaderLote();
    // The four segments of a title stay together, in this order. The base hooks add 1 to
    // NumeroSequencialSegmento and write no line, so a writer that leaves a segment out has to
    // override its hook, or the next number skips one.
    for (const auto &r : m_registros) {
        GerarSegmentoP(*r);
        GerarSegmentoQ(*r);
        GerarSegmentoR(*r);
        GerarSegmentoS(*r);
    }
    GerarTrailerLote();
    GerarTrailerArquivo();
}

std::vector<TRemessaFactory::TEntrada> &TRemessaFactory::Lista(TTipoCobranca tipo)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting the const away is valid because this object is not const.
    return const_cast<std::vector<TEntrada> &>(std::as_const(*this).Lista(tipo));
}

const std::vector<TRemessaFactory::TEntrada> &TRemessaFactory::Lista(TTipoCobranca tipo) const
{
    switch (tipo) {
    case tcComRegistro240: return m_comRegistro240;
    case tcComRegistro400: return m_comRegistro400;
    case tcSemRegistro400: return m_semRegistro400;
    }
    // Reached only by a value outside the three cases; a new billing type needs its own list and
    // case.
    throw EError(QStringLiteral("Tipo não definido!"));
}

void TRemessaFactory::RegistrarRemessa(const QString &codigoBanco, TTipoCobranca tipo, TCriar criar)
{
    std::vector<TEntrada> &lista = Lista(tipo);
    // ObterRemessa returns the first match, so a second entry for the same code would never be
    // used.
    for (const TEntrada &e : lista)
        ORBENTA_ASSERT_MSG(e.codigo != codigoBanco,
                           QStringLiteral("Remessa já registrado para o banco: ") + codigoBanco);
    lista.push_back({codigoBanco, std::move(criar)});
}

std::unique_ptr<TRemessa> TRemessaFactory::ObterRemessa(const QString &codigoBanco, TTipoCobranca tipo) const
{
    for (const TEntrada &e : Lista(tipo))
        if (e.codigo == codigoBanco)
            return e.criar();
    throw EBancoNaoSuportado(QStringLiteral("Banco não suportado para este tipo de cobrança: ") + codigoBanco);
}

QStringList TRemessaFactory::Bancos(TTipoCobranca tipo) const
{
    QStringList r;
    for (const TEntrada &e : Lista(tipo))
        r << e.codigo;
    return r;
}

TRemessaFactory &RemessaFactory()
{
    static TRemessaFactory fabrica;
    // The initializer of a static local runs once, on the first call, so the registrations are not
    // repeated. A new bank has to be added to this list to be found.
    static const bool registrados = [] {
        RegistrarRemessa001(fabrica);
        RegistrarRemessa033(fabrica);
        RegistrarRemessa104(fabrica);
        RegistrarRemessa133(fabrica);
        RegistrarRemessa237(fabrica);
        RegistrarRemessa341(fabrica);
        RegistrarRemessa409(fabrica);
        RegistrarRemessa422(fabrica);
        RegistrarRemessa748(fabrica);
        RegistrarRemessa756(fabrica);
        return true;
    }();
    Q_UNUSED(registrados);
    return fabrica;
}
