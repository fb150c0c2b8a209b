#pragma once

// The TV.PLAY (TV+) adapter, a television playout: one day file "ddmmyyTV.txt" of numeric clip
// codes ("%-10.4d": four digits at least, padded to ten) grouped in numbered blocks
// "*Bl<n> - <label>", a block per commercial break (labelled with its time and program), per
// comment and per program. The blocks of one label are numbered 1, 2, 3 in order.
//
//   "*Bl2 - Break 09:00 Jornal"
//   "0007      "

#include "../RadioExp.h"

#include "ui/main/IntegracaoFactory.h"

class TProgramacao;

class TTVPlayExportacaoGerador
{
public:
    bool FExportarComercial = false;
    bool FExportarMusical = false;

    void Gerar(const TProgramacao &programacao, QStringList &resultado) const;
    // The code line of a file code; empty when the code is not an integer.
    static QString LinhaCodigo(const QString &codigo);
};

class TTVPlayExportacao : public TRadioExp
{
    Q_OBJECT

public:
    explicit TTVPlayExportacao(QObject *owner = nullptr);

    void LerParametros() override;
    static QString NomeArquivo(const QDate &dia);

    TTVPlayExportacaoGerador FGerador;
    QStringList FProgramacao;

protected:
    void DoExecutar() override;
};

class TTVPlayFactory : public TIntegracaoFactory
{
public:
    static inline const QString IdTVPlay = QStringLiteral("{769DB247-0D08-4F9E-B80E-85B8AF85B811}");
    QString ID() const override { return IdTVPlay; }
    QString NomeSistema() const override { return QStringLiteral("TV.PLAY (TV+)"); }
    bool ArmazenarCaminhoArquivos() const override { return true; }
    TRadioExp *CriarExportacao(QObject *owner) const override;
    std::unique_ptr<TValidadorArquivo> CriarValidadorArquivo() const override;
    QString DisplayLabelCampoArquivo() const override { return QStringLiteral("Código"); }
    const QMetaObject *FrameClassConfig() const override;
};
