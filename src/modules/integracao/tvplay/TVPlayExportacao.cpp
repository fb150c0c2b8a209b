/*
 * Turns a day's programming into a text playlist of numbered block headings followed by media
 * codes. DoExecutar copies the export switches into the generator, has it fill FProgramacao and
 * saves the lines under a name made from the date. The factory supplies the exporter, its settings
 * page and a file name validator whose limits suit the codes written here.
 */
#include "TVPlayExportacao.h"

#include "TVPlayConfig.h"

#include "comercial/ProgramacaoBO.h"

#include "playout/CamposFixos.h"
#include "playout/ValidadorArquivo.h"

#include "core/TimeFormat.h"

#include <QHash>

QString TTVPlayExportacaoGerador::LinhaCodigo(const QString &codigo)
{
    bool inteiro = false;
    const qlonglong n = codigo.trimmed().toLongLong(&inteiro);
    // The code is padded to four digits and left-aligned in ten columns, so "42" becomes "0042"
    // and six spaces. Text that is not a whole number gives an empty string, which the caller
    // skips.
    return inteiro ? TCamposFixos::Formatar(QStringLiteral("%-10.4d"), {n}) : QString();
}

void TTVPlayExportacaoGerador::Gerar(const TProgramacao &programacao, QStringList &resultado) const
{
    resultado.clear();
    // Blocks are numbered per exact name: "Jornal" counts apart from "Jornal da Noite".
    QHash<QString, int> blocos;
    const auto bloco = [&](const QString &nome, const QString &rotulo) {
        // A name not yet in the hash starts at zero and is incremented first, so its first heading
        // is *Bl1 and the next *Bl2.
        resultado << TCamposFixos::Formatar(QStringLiteral("*Bl%d - %s"), {++blocos[nome], rotulo});
    };
    const auto codigo = [&](const QString &arquivo) {
        const QString linha = LinhaCodigo(arquivo);
        if (!linha.isEmpty())
            resultado << linha;
    };
    QString programaAtual;
    for (const TItemMus *item : programacao.Items()) {
        if (const auto *bk = dynamic_cast<const TBreakCom *>(item->Item)) {
            if (!FExportarComercial || bk->Insercoes().Count() == 0)
                continue;
            // The first insertion names the whole break; the empty check above makes index 0
            // valid. Without a name the heading is left out, but the codes are still written.
            programaAtual = bk->Insercoes()[0]->ProgramaNome;
            if (!programaAtual.isEmpty())
                bloco(programaAtual, QStringLiteral("Break ") + TTimeFormat::HoraMinutoComPontos(bk->Horario()) + u' '
                                         + programaAtual);
            for (const TInsercao *ins : bk->Insercoes())
                codigo(ins->Arquivo);
            continue;
        }
        if (!FExportarMusical)
            continue;
        if (const auto *c = dynamic_cast<const TComentario *>(item->Item)) {
            if (!c->Descricao.isEmpty())
                bloco(c->Descricao, c->Descricao);
        } else if (const auto *m = dynamic_cast<const TMusica *>(item->Item)) {
            codigo(m->FArquivo);
        } else if (const auto *p = dynamic_cast<const TItemPrograma *>(item->Item)) {
            // A heading is written only when the programme changes. Breaks set programaAtual too,
            // so after a "Jornal" break, items of "Jornal" continue under that break's heading.
            if (p->Programa != programaAtual) {
                programaAtual = p->Programa;
                if (!programaAtual.isEmpty())
                    bloco(programaAtual, programaAtual);
            }
            codigo(p->Arquivo);
        }
    }
}

TTVPlayExportacao::TTVPlayExportacao(QObject *owner) : TRadioExp(owner)
{
    setObjectName(QStringLiteral("TVPlayExportacao"));
    // The qualified name makes explicit that this class's version runs, as virtual dispatch in a
    // constructor goes no further down.
    TTVPlayExportacao::LerParametros();
}

void TTVPlayExportacao::LerParametros()
{
    TRadioExp::LerParametros();
    UsarParametrosProprios(QStringLiteral("TVPlay_PastaExportacao"), QStringLiteral("TVPlay_ExportarMusical"),
                           QStringLiteral("TVPlay_ExportarComercial"));
}

QString TTVPlayExportacao::NomeArquivo(const QDate &dia)
{
    // For 5 March 2024 this gives 050324TV.txt.
    return dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral("TV.txt");
}

void TTVPlayExportacao::DoExecutar()
{
    TRadioExp::DoExecutar();
    EscreverLog(QStringLiteral("Gerando playlist..."));
    // Copied at every run, so the generator follows the switches as they stand now.
    FGerador.FExportarComercial = ExportarComercial;
    FGerador.FExportarMusical = ExportarMusical;
    FGerador.Gerar(*Prog(), FProgramacao);
    SalvarArquivo(NomeArquivo(Prog()->Data()), FProgramacao);
}

TRadioExp *TTVPlayFactory::CriarExportacao(QObject *owner) const
{
    return new TTVPlayExportacao(owner);
}

std::unique_ptr<TValidadorArquivo> TTVPlayFactory::CriarValidadorArquivo() const
{
    auto v = std::make_unique<TValidadorArquivo>();
    // Digits only, one to four of them: such names pass LinhaCodigo's number test and fit its
    // four-digit form.
    v->CaracteresPermitidos = QStringLiteral("1234567890");
    v->TamanhoMinimoNome = 1;
    v->TamanhoMaximoNome = 4;
    return v;
}

const QMetaObject *TTVPlayFactory::FrameClassConfig() const
{
    return &TFrameConfigTVPlay::staticMetaObject;
}
