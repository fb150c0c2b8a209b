#pragma once

// The song catalogue's data module: the songs of the company ("dspMusica", 45 fields labelled
// from one table), a song's music groups and the groups it may join, its play history, the
// song picker's list, and the rules of a song's life: the defaults of a new song, the checks
// before posting it (its duration, the CD track of a song without CD), the profile's candidate
// songs, the CD links, the listener desk's registration and the suggested audio file name.
// TMusicaParam holds the values a multiple edit or an import writes into many songs.
//
//   TMusicaDM dm;
//   dm.CarregarMusicasPerfil(perfis, QString());   // the profile's candidates, for the editor
//   const QString nome = dm.NomeSugerido();        // "M0042"

#include "audio/MusicaAudio.h"
#include "core/CustomDM.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

namespace MusicaDireitos {
// "Musical - Cadastro de Músicas": the songs consult (the server checks it on every song write).
inline constexpr int CadastroMusicas = 24;
} // namespace MusicaDireitos

class TArquivoPlayer;
class TDMPerfilMusical;
class TMusicaDM;

class TMusicaParam
{
public:
    QString Origem;
    QString Estilo;
    QString Gravadora;
    QString HoraExecucao;
    QString Sexo;
    int Ritmo = 0;
    int Ano = 0;
    int IntervaloExecucao = 0;
    QString Programavel; // "1", "0" or empty: keep
    QString GruposMusicais; // group keys joined by ","
    bool RemoverGruposMusicais = false;

    // Writes the values that are set into the current song, which must be in edit or insert.
    void AdicionarParametros(TMusicaDM *Musica) const;
    bool AlteraGrupos() const { return !GruposMusicais.isEmpty() || RemoverGruposMusicais; }
};

// The song module is what the adapter's audio frame of the song form works on (IMusicaAudio).
class TMusicaDM : public TCustomDM, public IMusicaAudio
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMusicaDM(QObject *owner = nullptr);
    ~TMusicaDM() override;

    TQueryDataSet *cdsMusica = nullptr;
    TQueryDataSet *cdsGruposMusica = nullptr;
    TQueryDataSet *cdsGruposDisponiveis = nullptr;
    TQueryDataSet *cdsHistoricoMusica = nullptr;
    TQueryDataSet *cdsPesquisaMusica = nullptr;
    // The songs listeners rejected in a period, with their count (QTD).
    TQueryDataSet *cdsMusicasRejeitadas = nullptr;

    // While true, posting a song validates it against the playout system and tells the
    // automation of its changes; generators, imports and the multiple edit turn it off.
    bool FAtualizarAutomacao = true;
    // The song's audio file as the station's playout system sees it (made by the adapter).
    TArquivoPlayer &ArquivoAutomacao() const { return *FArquivoAutomacao; }

    // The (field, label) pairs the 45 fields are labelled from, in field order.
    static const std::vector<std::pair<const char *, const char *>> &Rotulos();

    void CarregarMusicasPerfil(TDMPerfilMusical &DmPerfil, const QString &ListaTrabalhoID);
    void CarregarMusicasGravadas();
    void CarregarMusicasGravar();
    void AbrirMusicasCD(const QString &CdID);
    // The current company's rejections between the two instants (both included).
    void AbrirMusicasRejeitadas(const TDateTime &DataHoraInicial, const TDateTime &DataHoraFinal);
    void AdicionarCondicoesMusicasAtivas();
    void AdicionarCondicoesMusicasExcluidas();
    void AdicionarCondicoesPedidoMusical(bool SomenteGravadas);

    void AbrirGrupos();
    bool GruposAbertos() const;
    void AdicionarGrupo();
    void RemoverGrupo();
    void AdicionarGruposMusicas(const QString &ListaGrupo);

    void IncluirCD(const QString &CdId, const QString &MusicaID);
    void RemoverCD();
    // The key of the song of that performer and title, registered now when there is none.
    QString CadastrarMusicaOuvintes(const QString &Interprete, const QString &Nome);
    void SolicitarGravacaoMusica() override;
    void CancelarGravacaoMusica() override;
    void CarregarHistoricoMusica();
    QString NomeSugerido() override;
    // Plays the song (that one alone when a key is given) with the system's player.
    void Reproduzir(const QString &MusicaID);
    void Reproduzir() override { Reproduzir(QString()); }
    TDataSet &DataSetMusica() override;
    // The song's audio file just chosen: TEMPO takes its duration, and the performer and title
    // its tags where the song has none yet. False when the file is not found (nothing changes).
    bool LerArquivoAudio();
    // The repertoire search of the society for the song ("ECAD_URL_CONSULTA" with its title and
    // performer); raises EValidationError as MusicaRegras::UrlConsultaEcad.
    QUrl UrlConsultaEcad() const;
    // The song takes the CD's number, performer and title (the song put in edit when it is not).
    void CopiarCD(const TDataSet &cd);

private:
    void PrepararArquivoAutomacao();
    void depoisDeGravar(TDataSet &ds);
    std::unique_ptr<TArquivoPlayer> FArquivoAutomacao;
    void criarMusica();
    void criarGrupos();
    void antesDeGravar(TDataSet &ds);
    void antesDeExcluir(TDataSet &ds);
    void reabrirMusicas(const std::vector<std::pair<QString, QString>> &iguais);
};
