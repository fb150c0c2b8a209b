/*
 * Converts the day's programme into pipe-separated lines and saves them under a name made from its
 * date. DoExecutar passes the run's choices to the static Playlist, which walks the items once
 * while carrying the current block time from one to the next. The video flag fixed at construction
 * selects the short line form.
 */
#include "RAExportacao.h"

#include "RAOnAirConfig.h"

#include "../RegistroAdaptador.h"

#include "comercial/BreakCom.h"
#include "comercial/Insercao.h"
#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"

#include "core/TimeFormat.h"

TRAExportacaoBase::TRAExportacaoBase(bool video, QObject *owner) : TRadioExp(owner), m_video(video)
{
    setObjectName(video ? QStringLiteral("RAVideoExportacao") : QStringLiteral("RAExportacao"));
}

QString TRAExportacaoBase::NomeArquivo(const QDate &dia)
{
    return QStringLiteral("PL") + dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".DAT");
}

QStringList TRAExportacaoBase::Playlist(const TProgramacao &prog, bool musical, bool comercial, bool video)
{
    QStringList linhas;
    QString bloco = QStringLiteral("00:00");
    const auto linha = [&](const QString &a, const QString &b, const QString &arquivo) {
        if (video)
            linhas << TCamposFixos::Formatar(QStringLiteral("%s|%s"), {bloco, arquivo});
        else
            linhas << TCamposFixos::Formatar(QStringLiteral("%s|%s|%s|%s"), {bloco, a, b, arquivo});
    };
    for (const TItemMus *item : prog.Items()) {
        // Two digits, to match the first two characters of `bloco`. After a break at 08:30 the
        // other items of hour 8 keep "08:30", and the first item of hour 9 resets it to "09:00".
        const QString hora = QString::asprintf("%.2d", item->Hora);
        if (bloco.left(2) != hora)
            bloco = hora + QStringLiteral(":00");
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item)) {
            // Set even when commercials are not exported, because the songs after the break carry
            // its time as well.
            bloco = TTimeFormat::HoraMinutoComPontos(bk->Horario());
            if (const auto *com = dynamic_cast<const TBreakCom *>(bk); com && comercial)
                for (const TInsercao *ins : com->Insercoes())
                    if (!ins->Arquivo.isEmpty())
                        linha(ins->Titulo, ins->AsString(), ins->Arquivo);
        } else if (!musical) {
            continue;
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            // Unlike insertions, which need a file, music items are written even when theirs is
            // empty.
            linha(m->FNome, m->FInterprete, m->FArquivo);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            linha(p->Descricao, p->Programa, p->Arquivo);
        } else if (const auto *l = dynamic_cast<const TLocucao *>(item->Item)) {
            linha(QStringLiteral("Locução"), QStringLiteral("Locução"), l->Arquivo);
        }
    }
    return linhas;
}

void TRAExportacaoBase::DoExecutar()
{
    TRadioExp::DoExecutar();
    FPlaylist = Playlist(*Prog(), ExportarMusical, ExportarComercial, m_video);
    SalvarArquivo(NomeArquivo(Prog()->Data()), FPlaylist);
}

const QMetaObject *TRAOnAirFactory::FrameClassConfig() const
{
    return &TFrameConfigRAOnAir::staticMetaObject;
}

const QMetaObject *TRAOnAirFactory::FormClassImportacaoMusica() const
{
    return &TFormRAOnAirImportacaoMusicas::staticMetaObject;
}

void RegistrarRA()
{
    // Only RA OnAir registers a setting of its own.
    RegistrarAdaptador<TRANevraFactory>({});
    RegistrarAdaptador<TRAOnAirFactory>({{"RAOnAir_BancoMusicas", QString()}});
    RegistrarAdaptador<TRAVideoFactory>({});
}
