/*
 * Turns the day's schedule into semicolon-separated lines and saves them as one file. A run lets
 * the base prepare, builds the lines from the schedule, keeps them in FPlaylist and passes them on
 * for saving. The factory ties the exporter to its settings page.
 */
#include "MilleniumExportacao.h"

#include "MilleniumConfig.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"

#include "core/TimeFormat.h"

TMilleniumExportacao::TMilleniumExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("MilleniumExportacao"));
    TMilleniumExportacao::LerParametros();
}

void TMilleniumExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    UsarParametrosProprios(QStringLiteral("Millenium_CaminhoExportacao"));
}

QString TMilleniumExportacao::NomeArquivo(const QDate &dia)
{
    return dia.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
}

QStringList TMilleniumExportacao::Playlist(const TProgramacao &prog)
{
    const QString data = prog.Data().toString(QStringLiteral("dd/MM/yyyy"));
    // The closing 0 is fixed text and fills the EMEDIA column.
    const QString formato = QStringLiteral("%s;%s;%s;%s;%s;%s;%d;0");
    QStringList linhas{QStringLiteral("DATA;HORARIO;TAG;CATEGORIA;AUDIO;ARQUIVO;TEMPO;EMEDIA")};
    std::int64_t bloco = 0;
    const auto linha = [&](const char *tag, const QString &audio, const QString &arquivo, std::int64_t tempo) {
        // Durations are kept in frames; a song of 205 seconds is written as 205000.
        const qint64 ms = TTimeFormat::FramesToSeconds(tempo) * 1000;
        linhas << TCamposFixos::Formatar(formato,
                                         {data, TTimeFormat::HoraMinutoComPontos(bloco), QString::fromLatin1(tag),
                                          QStringLiteral("<Auto>"), audio, arquivo, ms});
    };
    for (const TItemMus *item : prog.Items()) {
        // Keeps the block time in step with the item's hour. After a break at 08:30, songs of hour
        // 8 carry 08:30, and the first item of hour 9 moves the block to 09:00.
        if (TTimeFormat::ExtractHora(bloco) != item->Hora)
            bloco = std::int64_t(item->Hora) * TTimeFormat::FramesPorHora();
        // A break writes no line; it only sets the time for the items after it.
        if (const auto *bk = dynamic_cast<const TCustomBreak *>(item->Item))
            bloco = bk->Horario();
        else if (const auto *m = dynamic_cast<const TMusica *>(item->Item))
            linha("10", m->FNome, m->FCaminho + m->FArquivo, m->FTempo);
        else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item))
            linha("9", p->Descricao, p->Caminho + p->Arquivo, p->Tempo);
    }
    return linhas;
}

void TMilleniumExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    FPlaylist = Playlist(*Prog());
    SalvarArquivo(NomeArquivo(Prog()->Data()), FPlaylist);
}

TRadioExp *TMilleniumFactory::CriarExportacao(QObject *owner) const
{
    return new TMilleniumExportacao(owner);
}

const QMetaObject *TMilleniumFactory::FrameClassConfig() const
{
    return &TFrameMilleniumConfig::staticMetaObject;
}
