#pragma once

// The KL Áudio adapter's export: the day cut into blocks, each one XML file (ISO-8859-1) that
// KL Áudio loads by its start time: every commercial break a block "hhnn00C.xml" (optionally
// between the satellite "on" and "off" commands), the songs and program items after each break a
// block "hhnn00M.xml", and the songs before the day's first break "000000M.xml". All blocks of
// the day go into the folder "yyyymmdd" of every destination folder. Times ("tempo") are
// milliseconds whatever the company's units per second.
//
//   <bloco tp="C" usr="" tempo="30000"><medias><media tp="C" ind_tes="0" ind_tkm="0">...

#include "../RadioExp.h"

#include <vector>

class TBreakCom;
class TItemMus;
class TKLXmlDocumento;

class TKLAudioExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TKLAudioExportacao(QObject *owner = nullptr);
    void LerParametros() override;

    struct TBloco
    {
        QString Nome;
        QByteArray XML;
    };
    // The block documents of the run, in order.
    std::vector<TBloco> FXMLList;
    // Empty: every audio file keeps its own extension; else it replaces it (".MP3").
    QString ExtensaoAudio;
    bool FIncluirSatOnOff = false; // "KL_SAT"
    // FCaminhoItens ("CAMINHO_ITENS") is kept with a trailing separator.
    // The dialog's lines before the run (its checks, the extension), logged first.
    QStringList LogPreparacao;

    // The file name of a block: "14:30" and "C" give "143000C.xml".
    static QString NomeBloco(const QString &inicio, QChar tipo);
    // The run's blocks built from the day (also without writing them).
    void MontarBlocos();

    void Validar() override;

protected:
    void DoExecutar() override;

private:
    void blocoComercial(const TBreakCom &bk);
    void blocoMusical(const QString &inicio, std::size_t primeiro);
    void adicionarBloco(const QString &nome, const TKLXmlDocumento &doc);
    QString trocarExtensao(const QString &arquivo) const;
    void salvarBlocos();

    int m_repetidos = 0;
};
