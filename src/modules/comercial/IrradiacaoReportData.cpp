/*
 * Lays out and fills a report on a contract's airings: a first page with the parties, the contract
 * and a summary per material, and a second with the airings day by day. LayoutIrradiacao describes
 * bands whose expressions name data sources and variables; AntesDeImprimir supplies them under the
 * same names. AjustarLayout then adapts the layout to the kind of report, the letterhead, the
 * signatory and the agency. It reads m_responsavel and m_temAgencia, which AntesDeImprimir sets,
 * so it must run after it. The names of bands, objects, sources and variables are the link between
 * these steps and must change together.
 */
#include "IrradiacaoReportData.h"

#include "ContratoData.h"
#include "DmCadastrosCliente.h"
#include "DmClientes.h"

#include "data/Field.h"
#include "data/QueryDataSet.h"

#include "core/DmEmpresa.h"
#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIrradiacaoReport, "orbenta.comercial.irradiacao")

const QStringList &CamposPessoaReport()
{
    // These are the fields BandaPessoaReport refers to. The rowless source of AntesDeImprimir is
    // built from this list, so a field added to the band must be added here too, or a missing
    // person would leave the band naming an unknown field.
    static const QStringList campos = {
        QStringLiteral("NOMEFANTASIA"), QStringLiteral("RAZAOSOCIAL"), QStringLiteral("ENDERECO_COMPLETO"),
        QStringLiteral("CEP"),          QStringLiteral("BAIRRO"),      QStringLiteral("CIDADE_NOME"),
        QStringLiteral("UF"),           QStringLiteral("FONE"),        QStringLiteral("FAX"),
        QStringLiteral("CGC_CPF"),      QStringLiteral("INSCEST_RG"),  QStringLiteral("EMAIL"),
        QStringLiteral("HOMEPAGE")};
    return campos;
}

namespace {

// The default applies both when the parameter does not exist and when its value is null. A stored
// false or 0 is not null and is kept.
QVariant irradiacaoSetting(const char *nome, const QVariant &padrao)
{
    TParamManager &p = GetParamManager();
    const QString n = QString::fromLatin1(nome);
    if (!p.HasParam(n))
        return padrao;
    const QVariant v = p.GetParamValue(n);
    return v.isNull() ? padrao : v;
}

// The common look of this report's texts is size 9 and normal weight unless asked; callers change
// the returned object for titles and small print. The rectangle is left, top, width and height.
TReportObject irradiacaoMemo(const QString &nome, const QRectF &r, const QString &texto, bool negrito = false)
{
    TReportObject o = TReportObject::memo(nome, r, texto);
    o.font.bold = negrito;
    o.font.size = 9;
    return o;
}

} // namespace

// One person block ("Emissora", "Cliente", "Agencia"): a bold title and the labelled items in
// two columns of label and value.
TReportBand BandaPessoaReport(const QString &nome, const QString &titulo, bool comNomeFantasia, bool emissora,
                              double largura)
{
    TReportBand b = TReportBand::make(btMasterData, nome, 0);
    // The data source has the same name as the band, and the expressions below are built from it
    // too. For "Cliente", campo("FONE") gives [Cliente."FONE"], so AntesDeImprimir has to register
    // a source under exactly that name.
    b.dataSet = nome;
    const auto campo = [&](const char *f) { return QStringLiteral("[%1.\"%2\"]").arg(nome, QString::fromLatin1(f)); };
    QList<std::pair<QString, QString>> itens;
    if (comNomeFantasia)
        itens.append({QStringLiteral("Nome Fantasia:"), campo("NOMEFANTASIA")});
    itens.append({QStringLiteral("Razão Social:"), campo("RAZAOSOCIAL")});
    itens.append({QStringLiteral("Endereço:"), campo("ENDERECO_COMPLETO")});
    // The angle brackets pass the field's value to the formatting function; the square brackets
    // outside print the result.
    itens.append({QStringLiteral("CEP:"), QStringLiteral("[FormatarCEP(<%1.\"CEP\">)]").arg(nome)});
    itens.append({QStringLiteral("Bairro:"), campo("BAIRRO")});
    itens.append({QStringLiteral("Cidade:"), campo("CIDADE_NOME") + QStringLiteral(" - ") + campo("UF")});
    itens.append({QStringLiteral("Telefone:"), campo("FONE")});
    itens.append({QStringLiteral("Fax:"), campo("FAX")});
    itens.append({emissora ? QStringLiteral("CNPJ:") : QStringLiteral("CNPJ/CPF:"),
                  QStringLiteral("[FormatarCPFCNPJ(<%1.\"CGC_CPF\">)]").arg(nome)});
    itens.append({emissora ? QStringLiteral("IE:") : QStringLiteral("IE/RG:"), campo("INSCEST_RG")});
    itens.append({QStringLiteral("E-mail:"), campo("EMAIL")});
    itens.append({QStringLiteral("Site:"), campo("HOMEPAGE")});
    // [Praca] is a report variable, not a field of the person, so it has no entry in
    // CamposPessoaReport.
    if (emissora)
        itens.append({QStringLiteral("Praça:"), QStringLiteral("[Praca]")});
    TReportObject t = irradiacaoMemo(QStringLiteral("Titulo") + nome, {0, 0, largura, 6}, titulo, true);
    t.font.size = 11;
    t.frame = fsBottom;
    b.objects << t;
    const double meia = largura / 2;
    // Items fill the rows from left to right: i % 2 picks the column and the whole-number i / 2
    // the row. Item 3 stands in the right column at 7 + 1 * 4.5 = 11.5.
    for (int i = 0; i < itens.size(); ++i) {
        const double x = (i % 2) * meia;
        const double y = 7 + (i / 2) * 4.5;
        // The value a little apart from its label, so that they never read as one word.
        TReportObject rotulo =
            irradiacaoMemo(QStringLiteral("Label%1%2").arg(nome).arg(i), {x, y, 29, 4.5}, itens[i].first, true);
        rotulo.wordWrap = false;
        // The value's width of meia - 32 from x + 31 makes it end 1 before the next column starts.
        b.objects << rotulo
                  << irradiacaoMemo(QStringLiteral("Memo%1%2").arg(nome).arg(i), {x + 31, y, meia - 32, 4.5},
                                    itens[i].second);
    }
    // The row count is rounded up so that an odd last item still has room. Twelve items make 6
    // rows and a height of 7 + 27 + 2 = 36.
    b.height = 7 + ((itens.size() + 1) / 2) * 4.5 + 2;
    return b;
}

TDmIrradiacaoReport::TDmIrradiacaoReport(IReportLayoutStore *store, QObject *parent) : TDmNevraReport(store, parent)
{
    DefinirLayoutPadrao(LayoutIrradiacao());
}

TDmIrradiacaoReport::~TDmIrradiacaoReport() = default;

TReportLayout TDmIrradiacaoReport::LayoutIrradiacao()
{
    TReportLayout layout = LayoutNevra(roPortrait);
    // A reference into the page list. The second page is appended only after the last use of p1,
    // because growing the list may invalidate the reference.
    TReportPage &p1 = layout.pages.first();
    const double largura = p1.paperWidth() - p1.leftMargin - p1.rightMargin;
    // Added after whatever bands LayoutNevra put on the page. The station's block leaves out the
    // trade name and ends with the Praça item, so each of the three blocks has twelve items and
    // the same height.
    p1.bands << BandaPessoaReport(QStringLiteral("Emissora"), QStringLiteral("Emissora"), false, true, largura)
             << BandaPessoaReport(QStringLiteral("Cliente"), QStringLiteral("Cliente"), true, false, largura)
             << BandaPessoaReport(QStringLiteral("Agencia"), QStringLiteral("Agência"), true, false, largura);

    TReportBand contrato = TReportBand::make(btMasterData, QStringLiteral("Contrato"), 26);
    contrato.dataSet = QStringLiteral("Contrato");
    TReportObject tituloContrato =
        irradiacaoMemo(QStringLiteral("TituloContrato"), {0, 0, largura, 6}, QStringLiteral("Contrato"), true);
    tituloContrato.font.size = 11;
    tituloContrato.frame = fsBottom;
    TReportObject descricao = irradiacaoMemo(QStringLiteral("MemoContratoDescricao"), {0, 16, largura, 4.5},
                                             QStringLiteral("[Contrato.\"DESCRICAO\"]"));
    // The description and its band both carry the stretch flag, since a long text has to be able
    // to grow past the 26 set for the band.
    descricao.stretch = true;
    contrato.stretch = true;
    // AjustarLayout finds MemoPeriodo by name and replaces its two [Detalhes...] expressions by
    // exact text, so a change to either spelling here must be made there as well.
    contrato.objects
        << tituloContrato
        << irradiacaoMemo(QStringLiteral("LabelNumero"), {0, 7, 24, 4.5}, QStringLiteral("Número:"), true)
        << irradiacaoMemo(QStringLiteral("MemoNumero"), {24, 7, 40, 4.5}, QStringLiteral("[Contrato.\"NUMERO\"]"))
        << irradiacaoMemo(QStringLiteral("LabelPI"), {66, 7, 10, 4.5}, QStringLiteral("PI:"), true)
        << irradiacaoMemo(QStringLiteral("MemoPI"), {76, 7, 40, 4.5}, QStringLiteral("[Contrato.\"PI\"]"))
        << irradiacaoMemo(QStringLiteral("LabelPeriodo"), {0, 11.5, 24, 4.5}, QStringLiteral("Período:"), true)
        << irradiacaoMemo(QStringLiteral("MemoPeriodo"), {24, 11.5, 70, 4.5},
                          QStringLiteral("[Detalhes.\"DataInicio\"] a [Detalhes.\"DataFim\"]"))
        << irradiacaoMemo(QStringLiteral("LabelContato"), {96, 11.5, 20, 4.5}, QStringLiteral("Contato:"), true)
        << irradiacaoMemo(QStringLiteral("MemoContato"), {116, 11.5, largura - 116, 4.5},
                          QStringLiteral("[Contrato.\"CONTATO_NOME\"]"))
        << descricao;

    // The two right columns have fixed widths and the material takes the rest, so the three add up
    // to the page's usable width. The heading loop and the data band below use the same widths and
    // stay aligned.
    const double wFormato = 45, wInsercoes = 40, wMaterial = largura - wFormato - wInsercoes;
    TReportBand cab = TReportBand::make(btHeader, QStringLiteral("HeaderMateriais"), 12);
    cab.dataBand = QStringLiteral("MasterDataResumo");
    TReportObject tMat =
        irradiacaoMemo(QStringLiteral("TituloMateriais"), {0, 0, largura, 6}, QStringLiteral("Materiais"), true);
    tMat.font.size = 11;
    cab.objects << tMat;
    int i = 0;
    // Each entry is the heading, its left edge and its width. The headings are plain UTF-8
    // literals, hence fromUtf8 for the accents.
    for (const auto &[texto, x, w] :
         {std::tuple{"Descrição", 0.0, wMaterial}, std::tuple{"Formato", wMaterial, wFormato},
          std::tuple{"Inserções no Período", wMaterial + wFormato, wInsercoes}}) {
        TReportObject o =
            irradiacaoMemo(QStringLiteral("LabelResumo%1").arg(i++), {x, 7, w, 5}, QString::fromUtf8(texto), true);
        o.frame = fsBottom;
        cab.objects << o;
    }
    TReportBand resumo = TReportBand::make(btMasterData, QStringLiteral("MasterDataResumo"), 5);
    resumo.dataSet = QStringLiteral("ResumoMateriais");
    TReportObject ins = irradiacaoMemo(QStringLiteral("MemoInsercoes"), {wMaterial + wFormato, 0, wInsercoes, 5},
                                       QStringLiteral("[ResumoMateriais.\"INSERCOES\"]"));
    ins.alignment = Qt::AlignRight | Qt::AlignTop;
    resumo.objects << irradiacaoMemo(QStringLiteral("MemoMaterial"), {0, 0, wMaterial, 5},
                                     QStringLiteral("[ResumoMateriais.\"MATERIAL\"]"))
                   << irradiacaoMemo(QStringLiteral("MemoFormato"), {wMaterial, 0, wFormato, 5},
                                     QStringLiteral("[ResumoMateriais.\"FORMATO\"]"))
                   << ins;
    // The sum equals the number of airings printed on the second page, because ResumirMateriais
    // counts each chosen row in exactly one line.
    TReportBand rodResumo = TReportBand::make(btFooter, QStringLiteral("FooterMateriais"), 7);
    rodResumo.dataBand = QStringLiteral("MasterDataResumo");
    TReportObject total =
        irradiacaoMemo(QStringLiteral("MemoTotalInsercoes"), {0, 1, largura, 5},
                       QStringLiteral("Total de Inserções:   [SUM(<ResumoMateriais.\"INSERCOES\">)]"), true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
    total.frame = fsTop;
    rodResumo.objects << total;

    // The line is 90 wide and centred on the page, and the text under it is 120 wide around the
    // same centre. The variable's name must match, letter for letter, the one AntesDeImprimir
    // sets.
    TReportBand sumario = TReportBand::make(btReportSummary, QStringLiteral("Observacoes"), 30);
    TReportObject linha =
        TReportObject::line(QStringLiteral("LinhaResponsavel"), {largura / 2 - 45, 16}, {largura / 2 + 45, 16});
    TReportObject resp = irradiacaoMemo(QStringLiteral("MemoResponsavel"), {largura / 2 - 60, 17, 120, 12},
                                        QStringLiteral("[ResponsavelPorEsteDoucmento]"));
    resp.alignment = Qt::AlignHCenter | Qt::AlignTop;
    resp.stretch = true;
    sumario.stretch = true;
    sumario.objects << linha << resp;
    p1.bands << contrato << cab << resumo << rodResumo << sumario;

    // Page 2: the insertions day by day, under a header of its own (the letterhead's margins).
    TReportPage p2 = p1;
    p2.name = QStringLiteral("Page2");
    // The copy brings the first page's bands along; only its paper and margins are wanted.
    p2.bands.clear();
    TReportBand cabDet = TReportBand::make(btPageHeader, QStringLiteral("CabecalhoDetalhe"), 16);
    TReportObject empresaDet = irradiacaoMemo(QStringLiteral("MemoEmpresaDetalhe"), {0, 0, largura - 40, 6},
                                              QStringLiteral("[EmpresaNome]"), true);
    empresaDet.font.size = 12;
    // Two lines' room: a long title wraps rather than losing its period.
    TReportObject tituloDet =
        irradiacaoMemo(QStringLiteral("MemoTituloDetalhe"), {0, 7, largura - 40, 9}, QStringLiteral("[Titulo]"), true);
    TReportObject dataDet =
        irradiacaoMemo(QStringLiteral("MemoDataDetalhe"), {largura - 40, 0, 40, 5}, QStringLiteral("[Date] [Time]"));
    dataDet.alignment = Qt::AlignRight | Qt::AlignTop;
    cabDet.objects << empresaDet << tituloDet << dataDet;
    TReportBand rodDet = TReportBand::make(btPageFooter, QStringLiteral("PageFooter1"), 6);
    TReportObject assinatura =
        irradiacaoMemo(QStringLiteral("MemoRodapeDetalhe"), {0, 1, largura - 50, 5}, LinhaRodape);
    // The smaller size applies to the footer texts; the page number below gets the same.
    assinatura.font.size = 8;
    TReportObject paginaDet = irradiacaoMemo(QStringLiteral("MemoPaginaDetalhe"), {largura - 50, 1, 50, 5},
                                             QStringLiteral("Página [(<Page>)] de [(<TotalPages>)]"));
    paginaDet.alignment = Qt::AlignRight | Qt::AlignTop;
    paginaDet.font.size = 8;
    rodDet.objects << assinatura << paginaDet;
    TReportBand titulo = TReportBand::make(btHeader, QStringLiteral("TituloHorarios"), 8);
    titulo.dataBand = QStringLiteral("MasterDataHorarios");
    TReportObject tHor =
        irradiacaoMemo(QStringLiteral("MemoHorarios"), {0, 0, largura, 7}, QStringLiteral("Horários"), true);
    tHor.font.size = 12;
    titulo.objects << tHor;
    // A group starts whenever DIA changes from one row to the next. That gives one group per day
    // only because AntesDeImprimir sorts the rows by date and time before adding them.
    TReportBand grupo = TReportBand::make(btGroupHeader, QStringLiteral("GroupHeaderDia"), 6);
    grupo.dataBand = QStringLiteral("MasterDataHorarios");
    grupo.condition = QStringLiteral("Horarios.\"DIA\"");
    grupo.objects << irradiacaoMemo(QStringLiteral("MemoDia"), {0, 0, largura, 5.5},
                                    QStringLiteral("[FormatDateTime('dd/mm/yyyy - dddd', <Horarios.\"DATAHORA\">)]"),
                                    true);
    // AjustarLayout looks up HorariosDATAHORA by name to choose the time format, so the format
    // given here is the one for a report that is not a forecast.
    TReportBand det = TReportBand::make(btMasterData, QStringLiteral("MasterDataHorarios"), 4.5);
    det.dataSet = QStringLiteral("Horarios");
    det.objects << irradiacaoMemo(QStringLiteral("HorariosDATAHORA"), {5, 0, 22, 4.5},
                                  QStringLiteral("[FormatDateTime('hh:nn:ss', <Horarios.\"DATAHORA\">)]"))
                << irradiacaoMemo(QStringLiteral("HorariosMATERIAL_DESCRICAO"), {28, 0, largura - 28, 4.5},
                                  QStringLiteral("[Horarios.\"MATERIAL_DESCRICAO\"]"));
    // Tied to the day's group, so the count covers one day. A day with 1 row prints "inserção",
    // any other count "inserções".
    TReportBand rodDia = TReportBand::make(btGroupFooter, QStringLiteral("GroupFooterDia"), 7);
    rodDia.group = QStringLiteral("GroupHeaderDia");
    rodDia.objects << irradiacaoMemo(QStringLiteral("MemoTotalDia"), {5, 0.5, largura - 5, 5},
                                     QStringLiteral("Total: [COUNT()] [IIF(COUNT() = 1, 'inserção', 'inserções')]"),
                                     true);
    p2.bands << cabDet << rodDet << titulo << grupo << det << rodDia;
    // Appended last, once the first page is complete.
    layout.pages << p2;
    layout.name = QStringLiteral("Comprovante de Exibição");
    return layout;
}

// Counts the rows per TEXTO_ID in one pass, with the lines in the order the materials first
// appear. Rows with ids 5, 7, 5 give 5 with 2 insertions and then 7 with 1. An empty set of row
// numbers means the whole data set. The cursor is left at the end, so a caller that shows the data
// must restore its position.
QList<TResumoMaterial> TDmIrradiacaoReport::ResumirMateriais(TDataSet &horarios, TComprovantePrevisao tipo,
                                                             const QSet<int> &linhas)
{
    QList<TResumoMaterial> resumo;
    QHash<QString, int> indice;
    int semMaterial = 0;
    horarios.First();
    // Row numbers start at 1 and count skipped rows too, because the increment also runs on
    // continue. Both skipping and counting must call Next, or the loop would not end.
    for (int n = 1; !horarios.Eof(); ++n) {
        if (!linhas.isEmpty() && !linhas.contains(n)) {
            horarios.Next();
            continue;
        }
        const QString texto = horarios.FieldByName(QStringLiteral("TEXTO_ID")).AsString().trimmed();
        // In a forecast, rows without a material are counted apart and go in one line at the end.
        // In the other kind an empty id is an ordinary key and takes its place by first
        // appearance.
        if (texto.isEmpty() && tipo == tcpPrevisao) {
            ++semMaterial;
        } else if (auto it = indice.constFind(texto); it != indice.cend()) {
            ++resumo[*it].insercoes;
        } else {
            // The size before the append is the index the new line will have, so the index is
            // stored first.
            indice.insert(texto, int(resumo.size()));
            // The descriptions come from the first row of the material; later rows with the same
            // id only raise the count.
            resumo.append({texto, horarios.FieldByName(QStringLiteral("MATERIAL_DESCRICAO")).AsString(),
                           horarios.FieldByName(QStringLiteral("FORMATO_DESCRICAO")).AsString(), 1});
        }
        horarios.Next();
    }
    if (semMaterial > 0)
        resumo.append({QString(), TextoSemMaterial, QString(), semMaterial});
    return resumo;
}

TDataSet &TDmIrradiacaoReport::horarios() const
{
    // Whatever kind is not tcpPrevisao reads the proof's data set.
    return FTipo == tcpPrevisao ? *FContrato->cdsPrevisaoDeIrradiacao : *FContrato->cdsComprovanteDeIrradiacao;
}

void CarregarPessoasContratoReport(TDataSet &contrato, std::unique_ptr<TClienteDM> &dmCliente,
                                   std::unique_ptr<TClienteDM> &dmAgencia, TDataSet *&cliente, TDataSet *&agencia,
                                   TDataSet *&emissora, bool &temAgencia)
{
    // Creates the module on first use and reuses it later. The data set returned belongs to that
    // module, so the caller's unique_ptr must live as long as the pointer is used.
    const auto carregar = [](std::unique_ptr<TClienteDM> &dm, const QString &id) -> TDataSet * {
        if (!dm)
            dm = std::make_unique<TClienteDM>();
        // The city's name and state are looked up in the cities register.
        if (TCidadeComercialDM *cidades = dm->Cidades())
            cidades->OpenLookups();
        TQueryDataSet &ds = *dm->cdsClientes;
        ds.Close();
        // A reused module still has the condition of the last person loaded; without clearing it
        // the new one would be added to it.
        ds.ClearConditions();
        ds.AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(id), false);
        ds.Open();
        return &ds;
    };
    // A data set that the caller supplied, or that an earlier call loaded, is kept and not read
    // again.
    if (!cliente)
        cliente = carregar(dmCliente, contrato.FieldByName(QStringLiteral("CLIENTE")).AsString());
    const QString idAgencia = contrato.FieldByName(QStringLiteral("AGENCIA")).AsString().trimmed();
    // Taken from the contract itself and not from the pointer, so it is right even when an agency
    // data set was supplied beforehand.
    temAgencia = !idAgencia.isEmpty();
    if (!agencia && temAgencia)
        agencia = carregar(dmAgencia, idAgencia);
    if (!emissora) {
        // A failure to read the company is only logged. The pointer stays null and the report
        // prints with an empty station block.
        try {
            if (TCustomDM *pessoa = GetDmEmpresa().Pessoa())
                emissora = pessoa->DataSet();
        } catch (const EError &e) {
            qCWarning(lcIrradiacaoReport, "%s", qPrintable(e.message()));
        }
    }
}

void TDmIrradiacaoReport::carregarPessoas()
{
    CarregarPessoasContratoReport(*FContrato->cdsContratos, m_cliente, m_agencia, Cliente, Agencia, Emissora,
                                  m_temAgencia);
}

// Checks what the caller must have set, then registers the data sources and variables the layout
// names. It builds its own copies of the airings and the summary, and gives the original data set
// its position back.
void TDmIrradiacaoReport::AntesDeImprimir()
{
    if (!FContrato)
        throw EError(QStringLiteral("IrradiacaoReportData: o contrato não foi informado."));
    if (!FDataInicio.isValid() || !FDataFim.isValid())
        throw EError(QStringLiteral("IrradiacaoReportData: o período não foi informado."));
    if (Titulo().isEmpty())
        throw EError(QStringLiteral("IrradiacaoReportData: o título não foi informado."));
    carregarPessoas();
    // Has the person fields but no rows, and stands in for a missing station, client or agency so
    // the bands' expressions still find their source. Like the other sources here it is a member
    // because only a bare pointer is passed on.
    m_vazio = std::make_unique<TMemoryReportDataSource>(CamposPessoaReport());
    if (Emissora)
        setDataSet(QStringLiteral("Emissora"), Emissora, true);
    else
        setDataSource(QStringLiteral("Emissora"), m_vazio.get());
    if (Cliente)
        setDataSet(QStringLiteral("Cliente"), Cliente, true);
    else
        setDataSource(QStringLiteral("Cliente"), m_vazio.get());
    // Both tests are needed: a supplied agency data set must not be printed for a contract that
    // names no agency.
    if (m_temAgencia && Agencia)
        setDataSet(QStringLiteral("Agencia"), Agencia, true);
    else
        setDataSource(QStringLiteral("Agencia"), m_vazio.get());
    setDataSet(QStringLiteral("Contrato"), FContrato->cdsContratos, true);

    // A second cursor over the insertions, by DATAHORA, so the grid's row stays where it is.
    TDataSet &origem = horarios();
    m_horarios = std::make_unique<TMemoryReportDataSource>(
        QStringList{QStringLiteral("DATAHORA"), QStringLiteral("DIA"), QStringLiteral("MATERIAL_DESCRICAO")});
    std::vector<std::tuple<QDateTime, QString>> linhas;
    // The position is saved before the two passes below, and attached controls are disabled so
    // that a grid does not follow the cursor through the rows.
    const TBookmark marca = origem.GetBookmark();
    origem.DisableControls();
    // The same numbering from 1 as in ResumirMateriais, so FLinhas picks the same rows for the
    // list and the summary.
    int n = 1;
    for (origem.First(); !origem.Eof(); origem.Next(), ++n)
        if (FLinhas.isEmpty() || FLinhas.contains(n))
            linhas.emplace_back(origem.FieldByName(QStringLiteral("DATAHORA")).AsDateTime().toDateTime(),
                                origem.FieldByName(QStringLiteral("MATERIAL_DESCRICAO")).AsString());
    // Has to run before the bookmark is restored, since it walks the same cursor to the end.
    const QList<TResumoMaterial> resumo = ResumirMateriais(origem, FTipo, FLinhas);
    origem.GotoBookmark(marca);
    origem.EnableControls();
    // Compares the time only and is stable, so airings at the same moment keep the order of the
    // data set.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto &[quando, material] : linhas)
        m_horarios->append({quando, quando.date(), material});
    setDataSource(QStringLiteral("Horarios"), m_horarios.get());
    m_resumo =
        std::make_unique<TMemoryReportDataSource>(QStringList{QStringLiteral("MATERIAL_ID"), QStringLiteral("MATERIAL"),
                                                              QStringLiteral("FORMATO"), QStringLiteral("INSERCOES")});
    for (const TResumoMaterial &r : resumo)
        m_resumo->append({r.materialId, r.material, r.formato, r.insercoes});
    setDataSource(QStringLiteral("ResumoMateriais"), m_resumo.get());

    // The recipient's name and address are left as they were when the client has no row.
    if (Cliente && !Cliente->IsEmpty()) {
        setNomeDestinatario(Cliente->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString());
        setEnderecoDestinatario(Cliente->FieldByName(QStringLiteral("EMAIL")).AsString());
    }
    setImprimirLogo(irradiacaoSetting("Comprovante_ImprimirLogo", true).toBool());
    setMargemEsquerda(irradiacaoSetting("Comprovante_MargemEsquerdaCab", 2400).toInt());
    setMargemSuperior(irradiacaoSetting("Comprovante_AlturaCabecalho", 1580).toInt());
    // Kept in a member because AjustarLayout needs it to decide whether the signature is shown.
    m_responsavel = irradiacaoSetting("Comprovante_Responsavel", QString()).toString();

    // Dates go in as finished text, so the layout prints them without a format of its own.
    setVariable(QStringLiteral("DataInicio"), FDataInicio.toString(QStringLiteral("dd/MM/yyyy")));
    setVariable(QStringLiteral("DataFim"), FDataFim.toString(QStringLiteral("dd/MM/yyyy")));
    // The report's own place wins; an empty one falls back to PracaEmpresa.
    setVariable(QStringLiteral("Praca"), FPraca.isEmpty() ? PracaEmpresa : FPraca);
    // The name is on the first line and the caption on the second. With no name set the text would
    // be the caption alone, and AjustarLayout hides it.
    setVariable(QStringLiteral("ResponsavelPorEsteDoucmento"),
                m_responsavel + u'\n' + QStringLiteral("Responsável por este documento"));
    setVariable(QStringLiteral("EmpresaNome"), TDmEmpresa::NomeEmpresaImpressao());
}

void TDmIrradiacaoReport::AjustarLayout(TReportLayout &layout)
{
    // The base class adjusts first, so the changes below apply to its result. Each object is
    // looked up by name and tested, because a layout may lack it.
    TDmNevraReport::AjustarLayout(layout);
    // The "Detalhes" variables as the layout names them.
    if (TReportObject *periodo = layout.object(QStringLiteral("MemoPeriodo")))
        periodo->text.replace(QStringLiteral("[Detalhes.\"DataInicio\"]"), QStringLiteral("[DataInicio]"))
            .replace(QStringLiteral("[Detalhes.\"DataFim\"]"), QStringLiteral("[DataFim]"));
    // A forecast shows hours and minutes, the proof also the seconds. This replaces whatever text
    // the layout had in that object.
    if (TReportObject *hora = layout.object(QStringLiteral("HorariosDATAHORA")))
        hora->text = FTipo == tcpPrevisao ? QStringLiteral("[FormatDateTime('hh:nn', <Horarios.\"DATAHORA\">)]")
                                          : QStringLiteral("[FormatDateTime('hh:nn:ss', <Horarios.\"DATAHORA\">)]");
    if (!ImprimirLogo()) {
        // Pre-printed letterhead: the detail header takes the paper's top margin, its texts
        // the left margin, and no footer carries the system's line.
        if (TReportBand *cab = layout.band(QStringLiteral("CabecalhoDetalhe")))
            cab->height = MargemSuperiorMm();
        for (const char *nome : {"MemoEmpresaDetalhe", "MemoTituloDetalhe"})
            if (TReportObject *o = layout.object(QLatin1String(nome)))
                o->rect.moveLeft(MargemEsquerdaMm());
        for (const char *nome : {"MemoRodapeDetalhe", "MemoRodape"})
            if (TReportObject *o = layout.object(QLatin1String(nome)))
                o->text.clear();
    }
    // A name made only of spaces counts as none. The line and the text are hidden together, so no
    // signature line is left without a name.
    const bool comResponsavel = !m_responsavel.trimmed().isEmpty();
    for (const char *nome : {"MemoResponsavel", "LinhaResponsavel"})
        if (TReportObject *o = layout.object(QLatin1String(nome)))
            o->visible = comResponsavel;
    // Hides the whole agency block, title and labels included; the empty source alone would not
    // remove those from the layout.
    if (!m_temAgencia)
        if (TReportBand *agencia = layout.band(QStringLiteral("Agencia")))
            agencia->visible = false;
}
