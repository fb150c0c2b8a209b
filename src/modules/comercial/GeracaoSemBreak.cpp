/*
 * Builds one day's commercial schedule as a job: the sources load the rows, a generator searches
 * for an order, and the result is saved and its materials rotated. Iniciar fills m_entrada and
 * m_prog before the worker starts, the worker fills m_resultado and m_erro, and concluir reads
 * them after waiting for the worker's end, so these members need no lock. The flag m_cancelado may
 * change while the worker reads it, hence atomic. DoPrograma wires the sources to the real data
 * modules, service and store; Reajustar takes the same sources but runs the generator directly on
 * the caller's thread.
 */
#include "GeracaoSemBreak.h"

#include "ContratoData.h"
#include "DmFormato.h"
#include "DmPrograma.h"
#include "ProgCom.h"
#include "ProgComData.h"
#include "RodizioMateriais.h"
#include "ServicoComercial.h"

#include "remote/NevraLibraryProxies.h"

#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <map>

namespace {

// A null field becomes midnight, so a title with both times null shows two equal times, which the
// generator takes as a fixed time of 00:00.
QTime gsbHora(const TField &f)
{
    // The remainder turns a full 86,400,000 ms into 0, since QTime has no 24:00 and would come out
    // invalid.
    return f.IsNull() ? QTime(0, 0) : QTime::fromMSecsSinceStartOfDay(int(f.AsDateTime().msOfDay() % 86'400'000));
}

QString gsbTexto(TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

} // namespace

TFontesGeracao TFontesGeracao::DoPrograma()
{
    TFontesGeracao f;
    f.Ambiente = TProgComAmbiente::DoPrograma();
    f.ExisteProgramacao = [](const QDate &d) {
        return ServicoComercial()->ExisteProgComercial(TDateTime::fromDate(d));
    };
    f.CarregarProgramas = [](std::vector<TProgramaGerador> &programas, std::vector<THorarioPrograma> &horarios) {
        TDmPrograma dm;
        TQueryDataSet &p = *dm.cdsProgramas;
        p.Open();
        TDataSetHelper::ForEach(p, [&] {
            programas.push_back({gsbTexto(p, "PROGRAMA_ID"), gsbTexto(p, "DESCRICAO"), gsbTexto(p, "ROTATIVO") == u"1",
                                 gsbHora(p.FieldByName(QStringLiteral("HORA_INICIO")))});
        });
        TQueryDataSet &h = *dm.cdsHorariosGeral;
        h.Open();
        TDataSetHelper::ForEach(h, [&] {
            horarios.push_back({gsbTexto(h, "PROGRAMA_ID"), gsbTexto(h, "DIAS_SEMANA"),
                                gsbHora(h.FieldByName(QStringLiteral("HORA_INICIO"))),
                                gsbHora(h.FieldByName(QStringLiteral("HORA_FIM")))});
        });
    };
    f.CarregarTitulos = [](const QDate &d) {
        TDMFormato formatos;
        formatos.cdsFormato->Open();
        // The durations are read once into a map, so that a title row finds its own by format id
        // without another query.
        std::map<QString, std::int64_t> tempos;
        TQueryDataSet &fm = *formatos.cdsFormato;
        TDataSetHelper::ForEach(
            fm, [&] { tempos[gsbTexto(fm, "ID")] = fm.FieldByName(QStringLiteral("TEMPO")).AsInteger(); });
        TContratoDM contratos;
        contratos.AbrirTitulosProgramar(TDateTime::fromDate(d));
        TQueryDataSet &t = *contratos.cdsTitulosProgramar;
        std::vector<TLinhaTituloProgramar> linhas;
        TDataSetHelper::ForEach(t, [&] {
            TLinhaTituloProgramar l;
            l.Codigo = gsbTexto(t, "CODIGO");
            l.Descricao = gsbTexto(t, "DESCRICAO");
            l.ClienteID = gsbTexto(t, "CLIENTE_ID");
            l.ClienteNome = gsbTexto(t, "CLIENTE_NOME");
            l.RamoID = gsbTexto(t, "RAMO_ID");
            l.ProgramaID = gsbTexto(t, "PROGRAMA_ID");
            l.TituloAssociado = gsbTexto(t, "TITULO_ASSOCIADO");
            l.Posicionamento = gsbTexto(t, "POSICIONAMENTO");
            l.Posicao = t.FieldByName(QStringLiteral("POSICAO")).AsInteger();
            l.Calhau = gsbTexto(t, "CALHAU") == u"1";
            l.Quantidade = t.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger();
            l.HoraInicio = gsbHora(t.FieldByName(QStringLiteral("HORA_INICIO")));
            l.HoraFim = gsbHora(t.FieldByName(QStringLiteral("HORA_FIM")));
            const auto tempo = tempos.find(gsbTexto(t, "FORMATO_ID"));
            // A format id that is not in the map gives a duration of 0: the title is still
            // scheduled but takes up no time.
            l.Tempo = tempo == tempos.end() ? 0 : tempo->second;
            linhas.push_back(l);
        });
        // Brings a client's rows together and, being stable, keeps the query's order among them.
        // The ids compare as text, so "10" comes before "9".
        std::stable_sort(
            linhas.begin(), linhas.end(),
            [](const TLinhaTituloProgramar &a, const TLinhaTituloProgramar &b) { return a.ClienteID < b.ClienteID; });
        return linhas;
    };
    // Shared ownership, because a std::function must be copyable and the copies of this struct
    // then use one store.
    auto store = std::make_shared<TProgComData>(f.Ambiente, nullptr);
    f.Salvar = [store](TProgCom &prog) { store->Salvar(prog); };
    f.Rodizio = [](TProgCom &prog, QStringList &log, const std::function<bool()> &cancelado) {
        prog.ExecutarRodizioTodosTitulos(RodizioTitulosDoPrograma(), &log, cancelado);
    };
    return f;
}

TGeracaoSemBreak::TGeracaoSemBreak(TFontesGeracao fontes, QObject *parent)
    : QObject(parent), m_fontes(std::move(fontes))
{}

TGeracaoSemBreak::~TGeracaoSemBreak()
{
    // The worker uses members of this object, so it has to end before they go. The flag is set
    // first, otherwise the wait would last for the whole search. concluir does not run on this
    // path and nothing is saved.
    if (m_thread) {
        m_cancelado = true;
        m_thread->wait();
        delete m_thread;
    }
}

void TGeracaoSemBreak::Iniciar(const QDate &data)
{
    // One run at a time: a second one would replace m_prog and m_entrada while the worker uses
    // them.
    ORBENTA_ASSERT(!m_thread);
    if (!data.isValid())
        throw EValidationError(QStringLiteral("Informe a data!"));
    if (m_fontes.ExisteProgramacao && m_fontes.ExisteProgramacao(data))
        throw EValidationError(
            QStringLiteral("Programação comercial do dia %1 já existe.")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(data, QStringLiteral("dd/MM/yyyy"))));
    // The loader appends to the vectors. Without a fresh input a second run would hold the
    // rotating programme twice and be refused by the next check.
    m_entrada = TEntradaGeracao{};
    m_fontes.CarregarProgramas(m_entrada.Programas, m_entrada.Horarios);
    // Called for its checks alone, so that they raise to the caller; Gerar looks the id up again
    // on the worker.
    TGeradorSemBreak::ProgramaRotativo(m_entrada.Programas);
    m_entrada.Titulos = m_fontes.CarregarTitulos(data);

    m_prog = std::make_unique<TProgCom>(data, m_fontes.Ambiente);
    m_erro.clear();
    m_resultado = {};
    m_cancelado = false;
    m_terminou = false;
    // The lines cross to this object's thread in the order they were written.
    m_gerador = std::make_unique<TGeradorSemBreak>(m_fontes.Ambiente, [this](const QString &l) {
        QMetaObject::invokeMethod(
            this, [this, l] { emit Linha(l); }, Qt::QueuedConnection);
    });
    if (m_fontes.OrcamentoPassos > 0)
        m_gerador->SetOrcamentoPassos(m_fontes.OrcamentoPassos);
    m_gerador->SetCancelado([this] { return m_cancelado.load(); });
    // An exception that left the thread's function would end the process, so its text is kept and
    // concluir raises it again.
    m_thread = QThread::create([this] {
        try {
            m_resultado = m_gerador->Gerar(*m_prog, m_entrada);
        } catch (const EError &e) {
            m_erro = e.message();
        } catch (const std::exception &e) {
            m_erro = QString::fromUtf8(e.what());
        }
    });
    m_thread->setObjectName(QStringLiteral("GeracaoSemBreak"));
    // Connected before the start, as a short search may end at once. Being queued to the same
    // object as the lines, concluir runs after those already sent.
    connect(m_thread, &QThread::finished, this, &TGeracaoSemBreak::concluir, Qt::QueuedConnection);
    m_thread->start();
}

void TGeracaoSemBreak::concluir()
{
    // The signal comes from the thread just before it ends, and deleting a QThread that still runs
    // is fatal.
    m_thread->wait();
    delete m_thread;
    // Executando is false from here on although the save is still to come; m_terminou marks the
    // real end.
    m_thread = nullptr;
    m_gerador.reset();
    bool sucesso = false;
    try {
        if (!m_erro.isEmpty())
            throw EError(m_erro);
        if (m_resultado.Fim == TResultadoGeracao::rgGerada) {
            emit Linha(QStringLiteral("Salvando programação..."));
            m_fontes.Salvar(*m_prog);
            emit Linha(QStringLiteral("Executando rodízio dos materiais..."));
            QStringList log;
            // Cancelling now stops the server's rotation; what was placed stays saved.
            m_rodizio = true;
            // Clears the flag when the block is left, also when the rotation raises; otherwise
            // EmRodizio would stay true.
            struct TFimRodizio
            {
                bool &rodizio;
                ~TFimRodizio() { rodizio = false; }
            } fimRodizio{m_rodizio};
            // The flag is not reset after the search, so a Cancelar made during the search reaches
            // the rotation as well.
            m_fontes.Rodizio(*m_prog, log, [this] { return m_cancelado.load(); });
            for (const QString &l : log)
                emit Linha(l);
            if (m_resultado.Completa()) {
                emit Linha(QStringLiteral("Fim da programação."));
                sucesso = true;
            } else {
                emit Linha(QStringLiteral("Programação salva incompleta: %1 inserção(ões) não programada(s).")
                               .arg(m_resultado.NaoProgramadas.size()));
            }
        } else {
            // No contract or no rotating title: the run ends silently, nothing was built.
            sucesso = true;
        }
    } catch (const std::exception &e) {
        const auto *orb = dynamic_cast<const EError *>(&e);
        emit Linha(QStringLiteral("Erro: ") + (orb ? orb->message() : QString::fromUtf8(e.what())));
    }
    // Set before the signal, and nothing is touched after it, so a slot may start the next run
    // from there.
    m_terminou = true;
    emit Terminou(sucesso);
}

bool TGeracaoSemBreak::Aguardar(int limiteMs)
{
    // Both conditions are needed, since m_thread is already null during the save. With no run
    // started, the call waits out its limit and returns false.
    QDeadlineTimer prazo(limiteMs);
    while ((m_thread || !m_terminou) && !prazo.hasExpired()) {
        // The queued lines and concluir run from this event loop; a plain sleep would hold back
        // the end it waits for.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    return m_terminou;
}

TResultadoGeracao TGeracaoSemBreak::Reajustar(TProgCom &prog, const std::function<void(const QString &)> &saida,
                                              const TFontesGeracao &fontes)
{
    std::vector<TProgramaGerador> programas;
    std::vector<THorarioPrograma> horarios;
    fontes.CarregarProgramas(programas, horarios);
    TGeradorSemBreak gerador(prog.Ambiente(), saida);
    if (fontes.OrcamentoPassos > 0)
        gerador.SetOrcamentoPassos(fontes.OrcamentoPassos);
    return gerador.Reajustar(prog, programas, horarios);
}
