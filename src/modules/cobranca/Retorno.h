#pragma once

// The banks' return files: TRetorno loads a CNAB 400 or CNAB 240 file, recognises its layout by
// the length of its first line and its bank by the code there, takes that bank's reader from
// TLeitorRetornoFactory and turns every title line into a TRegistroRetorno. The files are the
// banks', not ours: blanks past the layout's width, a last line without CR LF, lower-case
// letters, a byte-order mark and empty last lines are accepted; anything else that cannot be
// read stops the reading with the file's name, the line and the reason, before anything is
// applied.
//
//   TRetorno retorno;
//   retorno.LerRetorno(QStringLiteral("/tmp/CB0103.RET"));
//   for (int i = 0; i < retorno.RegistrosCount(); ++i)
//       use(retorno.GetRegistros(i).Numero(), retorno.GetRegistros(i).Ocorrencia());

#include "RetornoComum.h"

#include "base/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The class of a title's event.
enum class TOcorrenciaRetorno { orEntradaConfirmada, orEntradaRejeitada, orLiquidacao, orIgnorar };

// One registered event code of a bank (the CNAB 240 readers take the class from these).
struct TOcorrenciaDetalhada
{
    QString Banco; // three digits
    QString Codigo; // two digits
    QString Descricao;
    TOcorrenciaRetorno Comportamento = TOcorrenciaRetorno::orIgnorar;
    QString ID() const { return Banco + Codigo; }
};

// One event of one title. Numero and NumeroBanco are kept trimmed; a date the file leaves
// empty (zeros) is a null QDate.
class TRegistroRetorno
{
public:
    QString Numero() const { return m_numero; }
    void SetNumero(QString v) { m_numero = std::move(v).trimmed(); }
    QString NumeroBanco() const { return m_numeroBanco; }
    void SetNumeroBanco(QString v) { m_numeroBanco = std::move(v).trimmed(); }
    QDate DataOcorrencia;
    QDate DataCredito;
    TOcorrenciaRetorno Ocorrencia = TOcorrenciaRetorno::orIgnorar;
    // The registry's event (CNAB 240 only); not owned.
    const TOcorrenciaDetalhada *OcorrenciaDetalhada = nullptr;
    TCurrency ValorFinal;
    // The file's line the record was read from (1-based), for messages.
    int Linha = 0;

private:
    QString m_numero;
    QString m_numeroBanco;
};

class TLeitorRetorno
{
public:
    virtual ~TLeitorRetorno() = default;
    virtual TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) = 0;
    virtual void LerDetalhe(const QString &texto, TRegistroRetorno &registro) = 0;
};

class TLeitorRetorno400 : public TLeitorRetorno
{
protected:
    // The event code at 109-110 as read by every CNAB 400 bank.
    static QString CodigoOcorrencia(const QString &linha) { return RetornoCampo(linha, 109, 2); }
    // The class by the bank's lists; "Ocorrência %s não suportada" for a code outside them.
    // Each reader takes the title's numbers before the event, so a refused code still names
    // the title in the log.
    static TOcorrenciaRetorno ClassePorListas(const QString &codigo, const QList<int> &confirmada,
                                              const QList<int> &rejeitada, const QList<int> &liquidacao,
                                              const QList<int> &ignorar);
};

class TLeitorRetorno240 : public TLeitorRetorno
{
public:
    // Never called: CNAB 240 readers take the class from the registered event codes.
    TOcorrenciaRetorno ConverterOcorrencia(const QString &codigo) override;
    // The segment letter at 14: "T" and "U" are read, any other leaves the record unchanged.
    void LerDetalhe(const QString &linha, TRegistroRetorno &registro) override;
    virtual void LerSegmentoT(const QString &linha, TRegistroRetorno &registro) = 0;
    virtual void LerSegmentoU(const QString &linha, TRegistroRetorno &registro) = 0;
    virtual QString ObterCodigoBanco(const QString &linha) = 0;
    virtual QString ObterCodigoMovimento(const QString &linha) = 0;
};

// The registry of the readers (bank code and layout) and of the CNAB 240 event codes. One for
// the program, filled by the bank units on first use (RegistrarLeitoresRetorno).
class TLeitorRetornoFactory
{
public:
    // The reader's layout (apart from the remittance's billing types).
    enum TTipoCobranca { tcUnknown, tcCNAB240, tcCNAB400 };
    using TCriarLeitor = std::function<std::unique_ptr<TLeitorRetorno>()>;

    void RegistrarLeitorRetorno(const QString &codigoBanco, TCriarLeitor criar, TTipoCobranca tipo);
    // A new reader of the bank; EBancoNaoSuportado "Banco não suportado: " + code.
    std::unique_ptr<TLeitorRetorno> ObterLeitorRetorno(const QString &codigoBanco, TTipoCobranca tipo) const;
    // ECNAB "Ocorrência %s já registrada no banco %s" for a pair registered already.
    void RegistrarOcorrencia(const QString &banco, const QString &codigo, const QString &descricao,
                             TOcorrenciaRetorno comportamento);
    // The registered event of the pair; null when there is none.
    const TOcorrenciaDetalhada *Ocorrencia(const QString &banco, const QString &codigo) const;
    const std::vector<std::unique_ptr<TOcorrenciaDetalhada>> &ListaOcorrencia() const { return m_ocorrencias; }

private:
    std::map<QString, TCriarLeitor> m_lista400;
    std::map<QString, TCriarLeitor> m_lista240;
    std::vector<std::unique_ptr<TOcorrenciaDetalhada>> m_ocorrencias;
};

// The program's registry, with every bank's readers and event codes registered on the first call.
TLeitorRetornoFactory &LeitorRetornoFactory();

// One return file in memory: its lines, records and reader.
class TRetorno
{
public:
    // Loads and reads the file; records made before a failure stay in the list.
    void LerRetorno(const QString &arquivo);
    // The same from the file's bytes (`arquivo` names it in the messages).
    void LerConteudo(const QByteArray &bytes, const QString &arquivo);

    int RegistrosCount() const { return int(m_registros.size()); }
    const TRegistroRetorno &GetRegistros(int idx) const { return *m_registros.at(std::size_t(idx)); }
    TRegistroRetorno &AdicionarRegistro();
    TLeitorRetornoFactory::TTipoCobranca TipoCobranca() const { return m_tipo; }
    QString CodigoBanco() const { return m_banco; }

private:
    QStringList m_conteudo;
    std::vector<std::unique_ptr<TRegistroRetorno>> m_registros;
    std::unique_ptr<TLeitorRetorno> m_leitor;
    TLeitorRetornoFactory::TTipoCobranca m_tipo = TLeitorRetornoFactory::tcUnknown;
    QString m_banco;
};
