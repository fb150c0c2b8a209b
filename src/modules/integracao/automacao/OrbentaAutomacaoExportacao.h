#pragma once

// The playlist export of Orbenta Automação: the day as one file "yyyymmdd.pgm" (Windows-1252,
// CR LF) in every folder of "Quorvel_CaminhoExportacao", one line per thing the playout system
// does, with its start time worked out from the break times, the song lengths, the clock
// synchronisations and the hour starts:
//
//   10:00:00,"0001.mp3","Águas de Março","Elis","","M"
//   10:05:00,"$","Break 10:05","","","C"
//
// Before it the day's audio codes are checked against the audio library (missing ones listed;
// without a library server, or when it cannot be reached, the check is skipped and logged);
// after it the texts of the day's live testimonials are written, one file per material, into
// the folder "yyyymmdd" of every destination folder.

#include "../RadioExp.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDmArquivo;
class TProgramacao;

// One playlist line.
struct TExportacaoItem
{
    std::int64_t Horario = 0; // seconds of the day
    QString Codigo;
    QString MusicaDescricao;
    QString ClienteArtista;
    QString TestemunhalID;
    QString OrigemBloco;
    QString Linha() const;
};

// The lines of a day.
class TOrbentaAutomacaoGerador
{
public:
    bool ExportarComercial = true;
    bool ExportarMusical = true;
    bool StopNoFinalBreakLocal = false;
    bool StopNoFinalBreakRede = true;

    void Gerar(const TProgramacao &programacao, QStringList &resultado) const;
};

// A live testimonial's text as the materials register keeps it.
struct TTextoTestemunhal
{
    QString MaterialID;
    QString Cliente;
    QString Descricao;
    QString Texto;
};

class TExportadorTestemunhais
{
public:
    std::function<void(const QString &)> OnLog;
    // Writes each text into `caminho` (created with its parents) under the material id's 32
    // hexadecimal digits. A blank text becomes "<<< TEXTO NÃO CADASTRADO >>>" in UTF-8 with its
    // preamble and is listed once per run; a file that cannot be written is logged and skipped.
    void Exportar(const std::vector<TTextoTestemunhal> &materiais, const QString &caminho);

private:
    bool m_vaziosListados = false;
};

class TOrbentaAutomacaoExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TOrbentaAutomacaoExportacao(QObject *owner = nullptr);
    ~TOrbentaAutomacaoExportacao() override;

    static QString NomeArquivo(const QDate &dia);

    bool StopNoFinalBreakLocal = false;
    bool StopNoFinalBreakRede = true;
    QStringList FProgramacao;

    // The audio codes the library holds, letter case ignored (the library's connection,
    // configured at creation when a library server exists). Raises on a failed query.
    std::function<QStringList(const QStringList &codigos)> CodigosNaBiblioteca;
    // Whether a library server is configured (the check is skipped without one).
    bool PossuiBibliotecaAudio = false;
    // The texts of those materials (the materials register by default).
    std::function<std::vector<TTextoTestemunhal>(const QStringList &ids)> CarregarTextos;

    void LerParametros() override;
    // The day's audio codes in upper case, sorted, without duplicates, blanks or command codes.
    static QStringList CodigosDoDia(const TProgramacao &prog);

protected:
    void DoExecutar() override;

private:
    void verificarItensSemArquivoAudio();
    void gerarProgramacao();
    void salvarPlayList();
    void exportarTestemunhais();

    std::unique_ptr<TDmArquivo> FDmArquivo;
};
