#pragma once

// The "Sagax (Etere)" adapter: the day as an XML playlist for Etere (one <row> per song,
// program item and commercial insertion that has a Sagax content, positioned in frames from
// the first item's hour), Etere's broadcast logs read from CSV files, and the content page the
// song, material and program-item editors get. The "Sagax (Playbox)" adapter shares the content
// hooks.
//
//   <data><TPALINSE><row><TITLE>Elis Águas de Março</TITLE><COD_PROGRA>AB1</COD_PROGRA>
//     <DATA>15/03/2025</DATA><ORA>648000</ORA><TIMECODE_I>0</TIMECODE_I><METAFILE>...</METAFILE>
//     <TIMECODE_O>900</TIMECODE_O><DURATION>900</DURATION><DATA_SCAD>18/03/2025</DATA_SCAD>
//     <NEWTYPE>Clipe</NEWTYPE></row>...</TPALINSE></data>
//
// The CSV log: a header line, then "dd/mm/yyyy;hh:mm:ss...;code;..." a line.

#include "SagaxDM.h"

#include "../ImportaIrradiacao.h"
#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

#include <QDate>

#include <vector>

class QTabWidget;
class TFrameSagaxConteudoMan;

// One content of an export, as the server answers it.
struct TSagaxConteudoExportacao
{
    QString ID;
    QString Codigo;
    std::int64_t Duracao = 0; // frames
    QString CaminhoEtere;
    QDate Expiracao;
    QString Situacao;
    QString TipoNome;
};

// The content whose field `campo` is `valor` (trimmed), or null; an empty value finds none.
const TSagaxConteudoExportacao *SagaxLocalizar(const std::vector<TSagaxConteudoExportacao> &lista,
                                               QString TSagaxConteudoExportacao::*campo, const QString &valor);

// The Sagax part of an export's checks: the day's contents loaded, then the tape check with the
// block setting; raises EValidationError when the export must stop.
void SagaxValidarExportacao(TRadioExp &exportador, TSagaxExportacaoValidador &validador, TSagaxDM &sagax,
                            const std::function<void(const QDate &)> &carregar);

class TSagaxEtereGerador
{
public:
    std::vector<TSagaxConteudoExportacao> Conteudos;
    int HoraInicio = 0;
    int HoraFim = 23;
    // The exporter's log and the diagnostic log (default: the program's trace).
    std::function<void(const QString &)> OnLog;
    std::function<void(const QString &)> Diagnostico;

    // The playlist of the day, UTF-8.
    QByteArray Gerar(const TProgramacao &programacao) const;
    // "yyyymmdd_<channel id>.xml".
    static QString NomeArquivo(const QDate &dia, const QString &idCanal);
    // The contents of the export data set.
    static std::vector<TSagaxConteudoExportacao> Ler(TQueryDataSet &exportacao);

private:
    void diagnostico(const QString &texto) const;
};

class TSagaxExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TSagaxExportacao(QObject *owner = nullptr);

    bool PermitirExportacaoParcial() const override { return true; }
    void LogarValidacao() override;

    TSagaxDM *FSagaxDM = nullptr; // owned (a child)
    TSagaxExportacaoValidador FValidador;
    // Reads the day's contents into FSagaxDM; tests fill the data set themselves.
    std::function<void(const QDate &)> CarregarConteudo;

protected:
    void DoExecutar() override;
};

class TSagaxImportaIrradiacao : public TImportaIrradiacaoPasta
{
public:
    // The folders of "Sagax_PastaImportarIrradiacao".
    TSagaxImportaIrradiacao();
    explicit TSagaxImportaIrradiacao(const QStringList &pastas);

    // The records of one CSV log. A line whose date or time does not read raises
    // EValidationError ("<file>, linha N: ..."): the run stops with nothing sent and the log
    // stays where it is, to be read again once it is mended.
    static std::vector<std::pair<QString, TDateTime>> Carregar(const QByteArray &conteudo, const QString &nome);

protected:
    void LerArquivo(const QString &caminho, std::vector<std::pair<QString, TDateTime>> &registros) override;
    void MoverLido(const QString &caminho) override;
};

class TSagaxFactory : public TIntegracaoFactory
{
public:
    QString ID() const override { return SagaxIds::Etere; }
    QString NomeSistema() const override { return QStringLiteral("Sagax (Etere)"); }
    bool ArmazenarCaminhoArquivos() const override { return false; }
    void BeforeDeleteArquivoDeItemDePrograma(TCustomDM &item) const override;
    void BeforeDeleteMaterial(TCustomDM &material) const override;
    void BeforeDeleteMusica(TCustomDM &musica) const override;
    void ConfigurarCliente(TCustomDM &clientes) const override;
    // The content page in the material, song and program-item file editors (SagaxConteudoFrame.cpp).
    void ConfigurarFormMaterialMan(QWidget &form) const override;
    void ConfigurarFormMusicaMan(QWidget &form) const override;
    void ConfigurarFormItemDeProgramaArquivoMan(QWidget &form) const override;
    // A sheet captioned with NomeSistema on the editor's page control, holding the content page
    // "FrameSagaxConteudo"; the page's content is fetched when the sheet is shown unopened.
    TFrameSagaxConteudoMan *CriarFrameSagax(QTabWidget &pageControl) const;
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<IImportadorIrradiacao> CriarImportaIrradiacao() const override;
    const QMetaObject *FrameClassConfig() const override;
};

// Registers the Sagax settings and the adapter (once).
void RegistrarSagax();
