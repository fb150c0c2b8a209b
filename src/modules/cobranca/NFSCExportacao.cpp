/*
 * Turns the invoices listed in cdsNF into one batch in memory and writes it out as three text
 * files. ExportarNFSC drives the path: it opens the items, fills the loader's inputs from the
 * settings and the company's record, then calls Executar and Salvar in that order, because Salvar
 * depends on the month, batch and stamp text that Executar leaves in the members. The stamps are
 * only pending in cdsNF until Salvar has the server apply them, so a failure before that is undone
 * by cancelling them. InstalarAcoesNFSC puts the two actions on the form and keeps them in step
 * with the current invoice.
 */
#include "NFSCExportacao.h"

#include "NotaFiscalData.h"
#include "NotaFiscalForms.h"

#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"

#include "core/Abort.h"
#include "core/Analytics.h"
#include "core/DmEmpresa.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/QueryDataSet.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// The trim matters because callers compare the result and use it as a key: padding in NF_ID or
// NFSC_LOTE would make equal values look different.
QString nfsTexto(const TDataSet &ds, const char *campo)
{
    return CampoDe(ds, campo).AsString().trimmed();
}

// SERIE upper-cased; "U" is "UNI", a number three digits.
QString nfsSerie(const QString &serie)
{
    // Examples: " u " gives "UNI", "1" gives "001" and "b" gives "B". Text that toInt refuses
    // passes through upper-cased, so a blank series stays blank.
    const QString s = serie.trimmed().toUpper();
    if (s == u"U")
        return QStringLiteral("UNI");
    bool numero = false;
    const int n = s.toInt(&numero);
    return numero ? QString::asprintf("%.3d", n) : s;
}

// Gives 0 with ok false when Digitos leaves nothing or the digits overflow an int. A caller may
// test ok, as the CFOP does, or just take the 0, as the address number does.
int nfsInteiro(const QString &texto, bool *ok)
{
    const QString d = TNFSCHelper::Digitos(texto);
    return d.isEmpty() ? (*ok = false, 0) : d.toInt(ok);
}

// Grids and editors stay still while a walk moves the current record.
class TSemControles
{
public:
    // Tied to scope so that a walk that throws midway, as the validation does on the first bad
    // invoice, still gives the controls back. Copying is deleted because a second object would
    // enable them twice.
    explicit TSemControles(TDataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~TSemControles() { m_ds.EnableControls(); }
    TSemControles(const TSemControles &) = delete;
    TSemControles &operator=(const TSemControles &) = delete;

private:
    TDataSet &m_ds;
};

} // namespace

// The data module is borrowed and must outlive the loader; the city module is owned and serves the
// lookups in CodigoMunicipio.
TNFSCLoader::TNFSCLoader(TNotaFiscalDM *notaFiscalDM)
    : PastaBase(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath()),
      m_nf(notaFiscalDM), m_cidades(std::make_unique<TCidadeComercialDM>())
{}

// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// TCidadeComercialDM, which the header only forward-declares.
TNFSCLoader::~TNFSCLoader() = default;

void TNFSCLoader::Executar()
{
    TLogMethod trace("TNFSCLoader", "Executar");
    ORBENTA_ASSERT(m_nf);
    TQueryDataSet &n = *m_nf->cdsNF;
    // Sets the order in which the invoices enter the batch. The stamping walk posts rows under
    // this same index, which works because it changes neither of the two indexed fields and so
    // moves no row.
    n.SetIndexFieldNames(QStringLiteral("NFSC_NUMERO;NUMERO"));
    ValidarNotasFiscais();
    m_lote.UF = UF.trimmed();
    m_lote.SetCNPJEmitente(CNPJEmitente);
    m_lote.Modelo = 21;
    m_lote.SetNumeroLoteSubstituicao(NumeroLoteSubstituicao);
    m_lote.AliquotaPISPASEP = AliquotaPISPASEP;
    m_lote.AliquotaCOFINS = AliquotaCOFINS;
    // Can still throw, over a city without a code or a missing CFOP, so it runs before the
    // stamping: such a failure leaves no pending change in cdsNF.
    CarregarNotasFiscais();
    MarcarNotaFisicalComoExportada();
}

void TNFSCLoader::ValidarNotasFiscais()
{
    TQueryDataSet &n = *m_nf->cdsNF;
    if (!n.Active() || n.IsEmpty())
        throw ENFSCError(
            QStringLiteral("Não há registros válidos para gerar lote de nota fiscal de serviço de comunicação."));
    // The row that happens to be current supplies the reference batch, month and year. The walk
    // holds the rows to those values, so it makes no difference to the outcome which row that was.
    const QString lote = nfsTexto(n, "NFSC_LOTE");
    // Kept for Salvar: an empty value means these invoices carry no batch yet, which turns on its
    // check for files already on disk. The value also goes to the server with the stamps.
    m_loteAnterior = lote;
    const QDate emissao = CampoDe(n, "DATAEMISSAO").AsDateTime().date();
    m_mes = emissao.month();
    m_ano = emissao.year();
    TSemControles off(n);
    n.First();
    while (!n.Eof()) {
        const QDate d = CampoDe(n, "DATAEMISSAO").AsDateTime().date();
        const qint64 numero = CampoDe(n, "NUMERO").AsInteger();
        // Both parts are compared: with a reference of 31 March 2024, an invoice of 1 April 2024
        // is refused, and so is one of 31 March 2023. The folder name is later built from this
        // single month and year.
        if (d.month() != m_mes || d.year() != m_ano)
            throw ENFSCError(
                QStringLiteral("Não é possível exportar o lote de NFSC-e com período de emissão diferente.\n"
                               "Faça uma nova pesquisa informando o início e o fim do mesmo mês e ano."));
        if (CampoDe(n, "IMPRESSA_GERADA_EM").IsNull())
            throw ENFSCError(
                QStringLiteral("Nota Fiscal %1 precisa ser impressa ou cancelada antes de exportar.").arg(numero));
        // An empty batch is compared like a named one, so a list that mixes unexported invoices
        // with exported ones is refused too.
        if (nfsTexto(n, "NFSC_LOTE") != lote)
            throw ENFSCError(QStringLiteral(
                "Não é possível substituir o lote de NFSC pois há registros de outros lotes. Faça uma nova pesquisa "
                "informando o nome do lote que deseja retificar e tente novamente."));
        if (CampoVazio(n, "NFSC_MD5"))
            throw ENFSCError(
                QStringLiteral("Nota Fiscal %1 está sem chave digital, entre em contato com o suporte.").arg(numero));
        if (CampoVazio(n, "TIPO_CLIENTE_INTEGRACAO"))
            throw ENFSCError(
                QStringLiteral("Dados incompletos do cliente \"%1\"\nAcesse o cadastro do mesmo e preencha "
                               "o campo \"Tipo de Cliente\" na aba cobrança.")
                    .arg(nfsTexto(n, "RAZAOSOCIAL")));
        n.Next();
    }
}

// Looks a city up once per loader and then answers from the hash, under a key such as
// "Campinas/SP". Throws with a message for the user when the city is not found or a Brazilian one
// has no positive code.
int TNFSCLoader::CodigoMunicipio(const QString &cidade, const QString &uf)
{
    const QString chave = cidade + u'/' + uf;
    if (const auto it = m_codigosMunicipio.constFind(chave); it != m_codigosMunicipio.constEnd())
        return *it;
    // Builds the exception without throwing it, so that both failure points below give the same
    // message.
    const auto falta = [&] {
        return ENFSCError(QStringLiteral("Dados incompletos do município \"%1/%2\"\nAcesse o cadastro do mesmo e "
                                         "preencha o campo \"Código do IBGE\".")
                              .arg(cidade, uf));
    };
    if (m_cidades->Localizar(cidade, uf).isEmpty())
        throw falta();
    TQueryDataSet &c = *m_cidades->cdsCidade;
    // Stays as the answer for a city outside Brazil, which therefore needs no CODIGO_IBGE in its
    // record.
    int codigo = 9999999;
    if (TCidadeComercialUtils::CidadeBrasileira(CampoDe(c, "PAIS"))) {
        bool ok = false;
        codigo = nfsInteiro(nfsTexto(c, "CODIGO_IBGE"), &ok);
        if (!ok || codigo <= 0)
            throw falta();
    }
    // Reached only with a usable code, so the cache holds no failed lookup.
    m_codigosMunicipio.insert(chave, codigo);
    return codigo;
}

// Copies each invoice into a new batch entry: master record, address data and items. The items
// come either from cdsItens, grouped beforehand, or as one fixed line when NFSC_SERVICO_UNICO is
// on.
void TNFSCLoader::CarregarNotasFiscais()
{
    TQueryDataSet &n = *m_nf->cdsNF;
    TQueryDataSet &i = *m_nf->cdsItens;
    const bool servicoUnico = GetParamManager().GetParamValue(QStringLiteral("NFSC_SERVICO_UNICO")).toBool();
    // The items once, by invoice, in their order: walking the invoices then filters nothing.
    struct TItem
    {
        // ITEM is kept twice: as a number for sorting, where 10 comes after 9, and as text for the
        // service code in the file.
        qint64 item;
        QString codigo, descricao;
        TCurrency valor;
    };
    QHash<QString, std::vector<TItem>> itens;
    if (!servicoUnico && i.Active()) {
        // Must come before the walk, which needs the items of the whole list and not just those of
        // the current invoice.
        n.SetFilterDetails(false);
        TSemControles offItens(i);
        i.First();
        while (!i.Eof()) {
            itens[nfsTexto(i, "NF_ID")].push_back({CampoDe(i, "ITEM").AsInteger(), nfsTexto(i, "ITEM"),
                                                   CampoDe(i, "DESCRICAO").AsString(),
                                                   CampoDe(i, "VALOR").AsCurrency()});
            i.Next();
        }
        // Sorted by number within each invoice; being stable, the sort leaves rows with the same
        // ITEM in the order they were read.
        for (auto &lista : itens)
            std::stable_sort(lista.begin(), lista.end(),
                             [](const TItem &a, const TItem &b) { return a.item < b.item; });
    }
    TSemControles off(n);
    n.First();
    while (!n.Eof()) {
        TNFSC &nf = m_lote.Adicionar();
        TNFSCArquivoMestre &m = nf.Mestre;
        const qint64 numero = CampoDe(n, "NUMERO").AsInteger();
        m.SetDataEmissao(CampoDe(n, "DATAEMISSAO").AsDateTime().date());
        m.SetCNPJCPF(nfsTexto(n, "CNPJ_CPF"));
        m.SetIE(nfsTexto(n, "IE_RG"));
        m.RazaoSocial = CampoDe(n, "RAZAOSOCIAL").AsString();
        m.SetUF(nfsTexto(n, "UF"));
        // The invoice's own NUMERO goes here, while the document number on the next line is
        // NFSC_NUMERO. The two may differ, and the error messages quote NUMERO.
        m.CodigoIdentificacaoConsumirOuAssinante = QString::number(numero);
        m.Numero = CampoDe(n, "NFSC_NUMERO").AsInteger();
        m.Serie = nfsSerie(nfsTexto(n, "SERIE"));
        m.CodigoAutenticacaoDigital = nfsTexto(n, "NFSC_MD5");
        m.ValorTotal = CampoDe(n, "VALORTOTAL").AsCurrency();
        // A cancelled invoice is not left out of the batch: it is written like the others, with
        // its situation marked.
        m.SituacaoDocumento = CampoDe(n, "CANCELADA_EM").IsNull() ? TSituacaoDocumento::sdNParaDocumentoNormal
                                                                  : TSituacaoDocumento::sdSParaDocumentoCancelado;
        m.TipoCliente = nfsTexto(n, "TIPO_CLIENTE_INTEGRACAO").toInt();
        // Without a contract date the member keeps its default; converting a null field would put
        // a made-up date in its place.
        if (!CampoDe(n, "CONTRATO_DATA_INICIO").IsNull())
            m.DataLeituraAnterior = CampoDe(n, "CONTRATO_DATA_INICIO").AsDateTime().date();
        if (!CampoDe(n, "CONTRATO_DATA_FIM").IsNull())
            m.DataLeituraAtual = CampoDe(n, "CONTRATO_DATA_FIM").AsDateTime().date();

        TNFSCArquivoDados &d = nf.Dados;
        const QString numeroEndereco = nfsTexto(n, "ENDERECO_NUMERO");
        // With no separate number, the joined address goes whole into Logradouro, the number is 0
        // and Complemento is not set, since the joined text already contains it.
        if (numeroEndereco.isEmpty()) {
            d.Logradouro = CampoDe(n, "ENDERECO_COMPLETO").AsString();
            d.Numero = 0;
        } else {
            bool ok = false;
            d.Logradouro = CampoDe(n, "ENDERECO").AsString();
            // ok is ignored on purpose here: a number with no digits in it, which the invoice's
            // own checks let through, is exported as 0.
            d.Numero = nfsInteiro(numeroEndereco, &ok);
            d.Complemento = CampoDe(n, "ENDERECO_COMPLEMENTO").AsString();
        }
        d.SetCEP(nfsTexto(n, "CEP"));
        d.Bairro = CampoDe(n, "BAIRRO").AsString();
        d.CodigoMunicipio = CodigoMunicipio(nfsTexto(n, "CIDADE"), nfsTexto(n, "UF"));
        d.SetMunicipio(CampoDe(n, "CIDADE").AsString());
        d.UF = nfsTexto(n, "UF");
        d.SetTelefoneContato(nfsTexto(n, "FONEFAX"));

        bool ok = false;
        const int cfop = nfsInteiro(nfsTexto(n, "CFOP"), &ok);
        if (!ok)
            throw ENFSCError(QStringLiteral("Informe o CFOP da Nota Fiscal %1").arg(numero));
        // The single line takes the invoice total, so the items still add up to the master
        // record's value.
        if (servicoUnico) {
            TLog::Instance().LogWarning(QStringLiteral("Atribuindo serviço único à NFSC-e"));
            TNFSCArquivoItem &item = nf.AdicionarItem();
            item.CFOP = cfop;
            item.CodigoServicoOuFornecimento = QStringLiteral("1");
            item.DescricaoServicoOuFornecimento = QStringLiteral("Serviço de veiculação comercial");
            item.Total = m.ValorTotal;
        } else {
            TLog::Instance().LogWarning(QStringLiteral("Atribuindo vários itens à NFSC-e"));
            // An NF_ID that is not in the hash yields an empty list, not an error, and that
            // invoice then gets no item.
            for (const TItem &t : itens.value(nfsTexto(n, "NF_ID"))) {
                TNFSCArquivoItem &item = nf.AdicionarItem();
                item.CFOP = cfop;
                item.CodigoServicoOuFornecimento = t.codigo;
                item.DescricaoServicoOuFornecimento = t.descricao;
                item.Total = t.valor;
            }
        }
        n.Next();
    }
}

// Stamps the rows in memory only and, in the same walk, builds the text that Salvar sends to the
// server, so both cover the same invoices. Nothing reaches the server here.
void TNFSCLoader::MarcarNotaFisicalComoExportada()
{
    const QString nome = m_lote.NomeLote();
    TQueryDataSet &n = *m_nf->cdsNF;
    // Read once so that the batch shares a single time, both in the rows and in the server's
    // command.
    const TDateTime agora = TDateTime::now();
    // The stamps are no edit of the invoice: its save checks (and the total from the items, all
    // invoices' items being open) stay out.
    const auto antes = n.BeforePost;
    n.BeforePost = nullptr;
    const auto restaurar = qScopeGuard([&n, antes] { n.BeforePost = antes; });
    TSemControles off(n);
    // The references are looked up once and follow the current record, which spares a search by
    // name on each row.
    TField &id = CampoDe(n, "NF_ID"), &numero = CampoDe(n, "NUMERO"), &md5 = CampoDe(n, "NFSC_MD5"),
           &cancelada = CampoDe(n, "CANCELADA_EM"), &lote = CampoDe(n, "NFSC_LOTE"),
           &gerada = CampoDe(n, "NFSC_GERADA_EM");
    m_geradaEm = agora;
    m_notasMarcadas.clear();
    // Only a reservation: a 38-character key and a 32-character code with number and separators
    // come close to it, and the text grows if a line is longer.
    m_notasMarcadas.reserve(n.RecordCount() * 80);
    n.First();
    while (!n.Eof()) {
        // One line per invoice, tab-separated: key, number, code and N or C, as in "<key>, 15,
        // <code>, N" with tabs for the commas. C marks a cancelled invoice.
        m_notasMarcadas += id.AsString().trimmed() + u'\t' + QString::number(numero.AsInteger()) + u'\t'
                           + md5.AsString().trimmed() + u'\t' + (cancelada.IsNull() ? u'N' : u'C') + u'\n';
        n.Edit();
        lote.SetAsString(nome);
        gerada.SetAsDateTime(agora);
        n.Post();
        n.Next();
    }
}

// For March 2024 the path ends in "2024-03", and substitution 5 adds "/substituição05" below it.
// Month and year come from the validation; before that they are 0.
QString TNFSCLoader::Pasta() const
{
    QString pasta = PastaBase
                    + QStringLiteral("/NFSC-e/CNPJ %1/%2-%3")
                          .arg(m_lote.CNPJEmitente())
                          .arg(m_ano, 2, 10, QChar(u'0'))
                          .arg(m_mes, 2, 10, QChar(u'0'));
    if (m_lote.Status == TStatus::sSubstituto)
        pasta += QStringLiteral("/substituição%1").arg(m_lote.NumeroLoteSubstituicao(), 2, 10, QChar(u'0'));
    return pasta;
}

// The order is what makes the export recoverable: checks, files in the temporary folder, stamps on
// the server, files into place. Moving a step ahead of the stamps would leave files behind for
// invoices the server refused.
void TNFSCLoader::Salvar()
{
    if (m_lote.Lista.empty())
        return;
    TQueryDataSet &n = *m_nf->cdsNF;
    QStringList dados, mestre, itens;
    m_lote.PreencherArquivos(dados, mestre, itens);
    const QString pasta = Pasta();
    // The substitution folder is created only after the stamps are accepted, so an attempt that
    // failed earlier does not use up its number.
    if (m_lote.Status == TStatus::sSubstituto && QDir(pasta).exists())
        throw ENFSCError(QStringLiteral("O número do lote \"%1\" já foi utilizado em outro momento.")
                             .arg(m_lote.NumeroLoteSubstituicao(), 2, 10, QChar(u'0')));
    // The month's normal batch has one name: invoices never exported, put into a month whose
    // normal batch is already written, would replace that batch's files with theirs. (The same
    // batch exported again writes the same invoices and may.)
    if (m_lote.Status != TStatus::sSubstituto && m_loteAnterior.isEmpty())
        for (const TTipoArquivo tipo : {TTipoArquivo::taDados, TTipoArquivo::taMestre, TTipoArquivo::taItem})
            if (QFile::exists(QDir(pasta).filePath(m_lote.ObterNomeArquivo(tipo)))) {
                n.CancelUpdates();
                throw ENFSCError(QStringLiteral("O lote normal de %1/%2 já foi exportado na pasta \"%3\". Exportar "
                                                "outro lote normal do mesmo mês apagaria os arquivos desse lote; "
                                                "nada foi gravado.")
                                     .arg(m_mes, 2, 10, QChar(u'0'))
                                     .arg(m_ano)
                                     .arg(QDir::toNativeSeparators(pasta)));
            }
    // Everything is written beside the destination first: nothing is stamped or put in place
    // until the three files are whole.
    const QString acima = QFileInfo(pasta).absolutePath();
    if (!QDir().mkpath(acima))
        throw ENFSCError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(acima)));
    // Sits in the same parent as the destination, so the final move is a rename within one volume.
    // The folder deletes itself when this method leaves, by return or by throw.
    QTemporaryDir temporaria(acima + QStringLiteral("/.nfsc-XXXXXX"));
    if (!temporaria.isValid())
        throw ENFSCError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(acima)));
    const TVersaoValidador versao = m_lote.Versao();
    const std::pair<TTipoArquivo, const QStringList *> arquivos[] = {
        {TTipoArquivo::taDados, &dados}, {TTipoArquivo::taMestre, &mestre}, {TTipoArquivo::taItem, &itens}};
    QStringList nomes;
    for (const auto &[tipo, linhas] : arquivos) {
        const QString nome = m_lote.ObterNomeArquivo(tipo);
        nomes << nome;
        QByteArray conteudo;
        qsizetype tamanho = 0;
        for (const QString &l : *linhas)
            tamanho += l.size() + 2;
        conteudo.reserve(tamanho);
        for (const QString &l : *linhas) {
            conteudo += TNFSCHelper::Codificar(l, versao);
            conteudo += "\r\n";
        }
        // Opened without text mode, so the "\r\n" added above is written as it is on any platform.
        // The flush belongs to the test because a full disk may show up only when the buffer is
        // written out. The file closes at the end of each turn, before it is moved.
        QFile f(temporaria.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.flush()) {
            n.CancelUpdates();
            throw ENFSCError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
        }
    }
    // The stamps by one server command over the whole batch; a refusal cancels them all and puts
    // nothing in place.
    try {
        // The command goes straight to the provider and not through ApplyUpdates, so the rows'
        // pending changes are not what gets sent: the text gathered while stamping is.
        IDataSetProvider *servidor = n.Provider();
        ORBENTA_ASSERT(servidor);
        TParams p;
        p.CreateParam(TFieldType::ftMemo, QStringLiteral("NOTAS")).SetValue(TVariant(m_notasMarcadas));
        p.CreateParam(TFieldType::ftString, QStringLiteral("LOTE_ANTERIOR")).SetValue(TVariant(m_loteAnterior));
        p.CreateParam(TFieldType::ftString, QStringLiteral("LOTE")).SetValue(TVariant(m_lote.NomeLote()));
        p.CreateParam(TFieldType::ftTimeStamp, QStringLiteral("GERADA_EM")).SetValue(TVariant(m_geradaEm));
        servidor->Execute(n.ProviderName(), QStringLiteral("MarcarExportadasNFSC"), p);
    } catch (const EError &e) {
        n.CancelUpdates();
        throw ENFSCError(QStringLiteral("As notas fiscais não foram marcadas como exportadas; nenhum arquivo foi "
                                        "gravado.\n%1")
                             .arg(e.message()));
    } catch (...) {
        // Other exception types pass through unchanged, without the added message, but the local
        // stamps are withdrawn for them as well.
        n.CancelUpdates();
        throw;
    }
    // What the server now holds: the stamps are no longer pending.
    n.MergeChangeLog();
    QDir().mkpath(pasta);
    for (const QString &nome : nomes) {
        const QString destino = QDir(pasta).filePath(nome);
        // QFile::rename does not overwrite, so a file from an earlier export of the same batch has
        // to go first.
        QFile::remove(destino);
        if (!QFile::rename(temporaria.filePath(nome), destino)) {
            // The stamps are already applied and the message names this folder, so it must
            // survive: it holds the files that were not moved.
            temporaria.setAutoRemove(false);
            throw ENFSCError(QStringLiteral("Não foi possível mover os arquivos do lote para \"%1\"; estão em \"%2\".")
                                 .arg(QDir::toNativeSeparators(pasta), QDir::toNativeSeparators(temporaria.path())));
        }
    }
}

// ---- the consult's actions ---------------------------------------------------------------------

void ExportarNFSC(TNotaFiscalDM &nf, int numeroSubstituicao)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TNFSCLoader loader(&nf);
    // Runs on success and on failure alike: it closes the details opened for the whole list and
    // takes back the wait cursor.
    const auto fim = qScopeGuard([&nf] {
        nf.cdsNF->SetFilterDetails(false);
        nf.cdsNF->CloseDetails();
        QApplication::restoreOverrideCursor();
    });
    // The loader reads the items of the whole list, so they are fetched before Executar. Due dates
    // are not needed and not requested.
    nf.cdsNF->FetchAllDetails({nf.cdsItens}, false);
    const TParamManager &p = GetParamManager();
    loader.AliquotaPISPASEP = p.GetParamValue(QStringLiteral("NFSC_ALIQUOTA_PISPASEP")).toDouble();
    loader.AliquotaCOFINS = p.GetParamValue(QStringLiteral("NFSC_ALIQUOTA_COFINS")).toDouble();
    {
        // The returned module is owned here and freed at the end of the block, by which time its
        // texts are copied. If it is not a TClienteDM, UF and CNPJ stay empty.
        std::unique_ptr<TCustomDM> pessoa(GetDmEmpresa().Pessoa());
        if (auto *c = qobject_cast<TClienteDM *>(pessoa.get())) {
            loader.UF = nfsTexto(*c->cdsClientes, "UF");
            loader.CNPJEmitente = nfsTexto(*c->cdsClientes, "CGC_CPF");
        }
    }
    loader.NumeroLoteSubstituicao = numeroSubstituicao;
    try {
        loader.Executar();
        loader.Salvar();
    } catch (...) {
        // The stamps of a failed export stay off the list: nothing was applied.
        if (nf.cdsNF->ChangeCount() > 0)
            nf.cdsNF->CancelUpdates();
        throw;
    }
    // The cursor is given back while the message box waits for the user, then set again below,
    // because the scope guard will restore it once more and the override stack must balance.
    QApplication::restoreOverrideCursor();
    MostrarInformacao(QStringLiteral("Exportação realizada com sucesso na pasta padrão do sistema.\n\n"
                                     "Utilize os aplicativos mais recentes da SEFAZ para validar o lote."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("NFSC-e Exportada"));
}

// Creates both actions as children of the form and connects them with the form as context, so
// actions and connections end with it. Visibility is decided once, by the mode at this moment.
void InstalarAcoesNFSC(TFormNotaFiscalCon &form)
{
    auto *exportar = new QAction(QStringLiteral("Exportar NFSC"), &form);
    exportar->setObjectName(QStringLiteral("ActionExportarNFSC"));
    auto *substituir = new QAction(QStringLiteral("Substituir NFSC"), &form);
    substituir->setObjectName(QStringLiteral("ActionSubstituirNFSC"));
    const bool nfsc = form.Dm()->ModoNFSC();
    for (QAction *a : {exportar, substituir}) {
        a->setProperty("categoria", QStringLiteral("NFSC"));
        a->setVisible(nfsc);
        // Beside the invoice's own actions, where a narrow window still shows them.
        form.BarraFerramentas->insertAction(form.ActionImprimir, a);
    }
    TNotaFiscalDM *dm = form.Dm();
    // Captures by value because the lambda outlives this function. The current invoice's NFSC_LOTE
    // enables one action or the other, and with no current invoice both are off.
    const auto atualizar = [dm, exportar, substituir] {
        TQueryDataSet &n = *dm->cdsNF;
        const bool atual = n.Active() && !n.IsEmpty();
        exportar->setEnabled(atual && CampoVazio(n, "NFSC_LOTE"));
        substituir->setEnabled(atual && !CampoVazio(n, "NFSC_LOTE"));
    };
    QObject::connect(dm->cdsNF, &TDataSet::scrolled, &form, atualizar);
    QObject::connect(dm->cdsNF, &TDataSet::dataSetChanged, &form, atualizar);
    QObject::connect(dm->cdsNF, &TDataSet::stateChanged, &form, atualizar);
    // The signals tell of later changes only, so the first state is set by hand.
    atualizar();
    // The enabled state looks at one row, while the export takes the whole list; this makes sure
    // the list came from a search of the matching situation.
    const auto exigirSituacao = [&form](int situacao, const char *nome) {
        if (form.SituacaoPesquisa() != situacao)
            throw EValidationError(
                QStringLiteral("Você precisa pesquisar usando a opção \"%1\"").arg(QString::fromUtf8(nome)),
                form.ComboSituacao);
    };
    QObject::connect(exportar, &QAction::triggered, &form, [&form, dm, exigirSituacao] {
        ExecutarNaTela([&] {
            exigirSituacao(TFormNotaFiscalCon::nsNaoExportada, "Não Exportada");
            if (!Confirmar(QStringLiteral("Confirma exportação das notas fiscais?")))
                return;
            ExportarNFSC(*dm, 0);
            form.Grid->Controller().Refresh();
        });
    });
    QObject::connect(substituir, &QAction::triggered, &form, [&form, dm, exigirSituacao] {
        ExecutarNaTela([&] {
            exigirSituacao(TFormNotaFiscalCon::nsExportada, "Exportada");
            QString texto;
            if (!TFormInput::Masked(QStringLiteral("Substituição do Lote"),
                                    QStringLiteral("Digite o número do lote de substituição:"),
                                    QStringLiteral("\\d{2}"), texto))
                return;
            bool ok = false;
            const int numero = texto.trimmed().toInt(&ok);
            // "00" fits the two-digit mask but is refused here, since ExportarNFSC takes 0 as a
            // normal batch.
            if (!ok || numero < 1 || numero > 99)
                throw EValidationError(
                    QStringLiteral("Informe um número entre \"01\" a \"99\" para substituição do lote."));
            ExportarNFSC(*dm, numero);
            form.Grid->Controller().Refresh();
        });
    });
}
