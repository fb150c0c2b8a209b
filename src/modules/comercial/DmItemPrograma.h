#pragma once

// The program items (the named elements of a program the music schedule places in its hours)
// and their audio files of the playout system. Entering a full path in the file field keeps
// the folder in CAMINHO and the name in ARQUIVO; playing takes the file from CAMINHO, else from
// the items' folder "CAMINHO_ITENS", and plays only a checked audio file inside that folder.
//
//   TDmItemDeProgramaArquivo dm;
//   dm.Carregar({itemId});            // the company's files and those of the listed items
//   dm.Reproduzir(arquivoId);

#include "core/CustomDM.h"

#include <QStringList>

#include <memory>

class TArquivoPlayer;
class TDmPrograma;

// What the installation's playout adapter decides for program-item files.
struct TItemProgramaPlayout
{
    QString rotuloArquivo = QStringLiteral("Arquivo");
    bool removerExtensao = false;
    bool permiteDefinirEOM = false;
    bool sagax = false;

    // The adapter of the installation ("PlayerID").
    static TItemProgramaPlayout Atual();
};

class TDmItemDeProgramaItem : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmItemDeProgramaItem(QObject *owner = nullptr);

    TQueryDataSet *cdsItem = nullptr;
    // The programs PROGRAMA_DESCRICAO is looked up in.
    TDmPrograma *Programas() const { return m_programas; }

    void OpenLookups() override;
    void CompanyChanged(bool &Destroy) override;

private:
    TDmPrograma *m_programas = nullptr;
};

class TDmItemDeProgramaArquivo : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmItemDeProgramaArquivo(QObject *owner = nullptr);
    ~TDmItemDeProgramaArquivo() override;

    TQueryDataSet *cdsArquivo = nullptr;
    TDmItemDeProgramaItem *Itens() const { return m_itens; }
    const TItemProgramaPlayout &Playout() const { return m_playout; }

    // Reopens the files of the current company and of the given items.
    void Carregar(const QStringList &listaItens);
    // Plays the file of that id (or the current one when the id is empty).
    void Reproduzir(const QString &arquivoId = {});
    // The folder the current file is taken from: CAMINHO when it is there, else "CAMINHO_ITENS".
    QString PastaDoArquivoAtual() const;
    // The playout system's audio object of the current file: its name, its folder (as
    // PastaDoArquivoAtual) and the remote-player flag "PlayerRemoto".
    TArquivoPlayer &PrepararAudio();

    // The form's checks of a file before it is saved: a Sagax file gets the name "temp", a blank
    // name is refused, then the playout system's name rules of the installation's adapter
    // (EValidationError on `controle`).
    static void ValidarArquivo(TDataSet &ds, const TItemProgramaPlayout &playout, QObject *controle = nullptr);

    void OpenLookups() override;

private:
    void arquivoAlterado(TField &campo);

    TDmItemDeProgramaItem *m_itens = nullptr;
    TItemProgramaPlayout m_playout;
    std::unique_ptr<TArquivoPlayer> m_audio;
    bool m_dividindo = false;
};
