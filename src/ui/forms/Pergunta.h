#pragma once

// TPergunta asks through the desktop's question dialog: a title, a text, optional details, two
// buttons of the caller's choice (or the standard Yes and No), and the verification box
// "Não perguntar novamente", whose state goes to the named setting on every click. The
// command-link form offers two choices and Cancel.
//
//   if (TPergunta::Perguntar("Excluir as inserções?", "Excluir", TPergunta::ipAviso)) ...
//   switch (TPergunta::perguntar(TPerguntaComandos{"Título", "Texto", "Copiar", "", "Mover", ""})) ...

#include <QString>

#include <functional>

class QDialog;

class TPergunta
{
public:
    enum TBotaoPadrao { bpSim, bpNao };
    enum TIconePergunta { ipPergunta, ipAviso, ipErro };
    enum TOpcaoComando { oc1, oc2, ocCancelar };

    struct TInfoPergunta
    {
        QString Titulo;
        QString Texto;
        QString BotaoSim;
        QString BotaoNao;
        TBotaoPadrao BotaoPadrao = bpNao;
        TIconePergunta Icone = ipPergunta;
        QString ParamNaoPerguntarNovamente;
        QString Detalhes;
    };
    struct TPerguntaComandos
    {
        QString Titulo;
        QString Texto;
        QString Opcao1;
        QString Opcao1Hint;
        QString Opcao2;
        QString Opcao2Hint;
    };

    static bool Perguntar(const QString &Texto, const QString &TextoBotaoSim, TIconePergunta Icone = ipPergunta,
                          const QString &NomeParamNaoPerguntarNovamente = {}, const QString &Titulo = {});
    static bool Perguntar(const QString &Pergunta, const QString &TextoBotaoSim, const QString &TextoBotaoNao,
                          TIconePergunta Icone, TBotaoPadrao BotaoPadrao, const QString &ParamNaoPerguntarNovamente,
                          const QString &Titulo);
    static bool Perguntar(const TInfoPergunta &Info);
    static TOpcaoComando perguntar(const TPerguntaComandos &Info);

private:
    explicit TPergunta(QString param) : m_param(std::move(param)) {}
    void verificacaoClicada(bool marcado) const;

    QString m_param;
};
