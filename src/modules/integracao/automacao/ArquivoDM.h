#pragma once

// The audio library of Orbenta Automação: table ARQUIVO of the database on the on-air server
// flagged "Biblioteca de Áudio". Each row is one audio file the playout system knows, keyed by
// the code the schedules carry (CODIGO); rows whose file disappeared carry INATIVO_DESDE. The
// rows read come into `cdsArquivo`, a client data set in memory; writes go straight to the
// database with bound values.
//
//   TDmArquivo dm;
//   TServidoresAutomacao::ConfigurarConexaoBibliotecaAudio(dm.Conexao());
//   dm.CarregarBiblioteca("elis aguas", "Músicas", 100);

#include "ServidorAutomacao.h"

#include "data/ClientDataSet.h"

#include <QDateTime>
#include <QStringList>

class TDmArquivo
{
public:
    TDmArquivo();
    ~TDmArquivo();

    // How many codes one IN list binds.
    static constexpr int LoteCodigos = 1000;

    TConexaoAutomacao &Conexao() { return m_conexao; }
    TClientDataSet cdsArquivo;

    // With a trimmed text of at most 2 characters and no category, closes the data set;
    // otherwise the active rows with that category whose performer, title or code contains
    // every word of the text, at most `maxRegistros`, by performer and title.
    void CarregarBiblioteca(const QString &texto, const QString &categoria, int maxRegistros);
    // The active rows of those codes (read in lists of LoteCodigos); nothing with no code.
    // `maiusculas`: the codes are upper case and the library's are compared in upper case.
    void CarregarBibliotecaPorCodigo(const QStringList &codigos, bool maiusculas = false);
    bool CarregarArquivoPeloCodigo(const QString &codigo);
    // Positions on that code, letter case ignored.
    bool ProcurarItemNaBiblioteca(const QString &codigo);
    void CarregarBibliotecaDesatualizada(int quantidade);
    int CarregarVersaoBanco();

    // The current row's metadata written back (EOM and intro in milliseconds).
    void GravarMetadata(const QString &artistaCliente, const QString &titulo, std::int64_t eomMs,
                        std::int64_t introducaoMs);
    // DURACAO and the file's time of the current row; EOM stays when the length did not change.
    void AtualizarArquivoComMesmoCodigo(std::int64_t duracaoMs, const QDateTime &ultimaModificacaoArquivo);
    void MarcarRegistroComoInativo();
    void MarcarRegistroComoAtivo();
    // Rows inactive for more than 20 days.
    int ExcluirArquivosInativos();

    // DURACAO as the grid shows it: "(intro) m:ss" or "m:ss".
    static QString TextoDuracao(std::int64_t duracaoMs, std::int64_t introducaoMs);

private:
    void abrir(const QString &sql, const QVariantList &valores, bool acrescentar = false);
    void atualizarLinha(const QString &sets, const QVariantList &valores);

    TConexaoAutomacao m_conexao;
};
