/*
 * Turns the export log of the schedule into a short state text per day and decides which server
 * events make that text stale. The data module opens a dataset whose calculated field runs
 * SituacaoExportacao on each row, and SituacaoDoDia then looks a day up in it. Event texts carry
 * the day as a count from DiaZero, which the reader and the writer of those texts share, so both
 * must change together.
 */
#include "LogExportacaoPendenteData.h"

#include <QStringList>

#include <cmath>

namespace {

// Day 0 of the TDateTime day count. Counted from here, 2025-12-09 is day 46000.
const QDate DiaZero(1899, 12, 30);

} // namespace

QString SituacaoExportacao(const QString &log, std::optional<TDateTime> ultimaExportacao,
                           std::optional<TDateTime> ultimaModificacao)
{
    if (log.toUpper().contains(QLatin1String("ERRO")))
        return SituacaoExportacaoComErro;
    if (!ultimaExportacao)
        return SituacaoNenhumaExportacao;
    // The comparison is strict, so an export at the very moment of the change counts as current.
    // Export 46000.25 with change 46000.50 is outdated; without a change date the row cannot be
    // outdated.
    if (ultimaModificacao && ultimaExportacao->value() < ultimaModificacao->value())
        return SituacaoExportacaoDesatualizada;
    return {};
}

bool EventoAfetaExportacaoPendente(const QString &textoEvento, const QString &empresaAtual, const QDate &hoje)
{
    QString empresa;
    QString provider;
    qint64 dia = 0;
    const QStringList pares = textoEvento.split(u',');
    for (const QString &par : pares) {
        // Only the first "=" separates name from value, so a value may contain further ones. A
        // name that occurs twice keeps its last value.
        const qsizetype igual = par.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString nome = par.left(igual).trimmed();
        const QString valor = par.mid(igual + 1).trimmed();
        if (nome.compare(QLatin1String("Empresa"), Qt::CaseInsensitive) == 0) {
            empresa = valor;
        } else if (nome.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
            provider = valor;
        } else if (nome.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            dia = valor.toLongLong(&ok);
            if (!ok)
                dia = 0;
        }
    }
    // The empty check comes first because two empty company names would otherwise compare as
    // equal.
    if (empresa.isEmpty() || empresa.compare(empresaAtual, Qt::CaseInsensitive) != 0)
        return false;
    static const QStringList providers = {QStringLiteral("ProgMusical"), QStringLiteral("ProgComercial"),
                                          QStringLiteral("ProgExportacao")};
    if (!providers.contains(provider, Qt::CaseInsensitive))
        return false;
    // With today at 46000 the days 46000 to 46006 pass. A missing or unreadable day is 0 and falls
    // below the range.
    const qint64 primeiro = DiaZero.daysTo(hoje);
    return dia >= primeiro && dia <= primeiro + 6;
}

QString TextoEventoProgramacao(const QString &empresaId, const QString &provider, const QDate &dia)
{
    return QStringLiteral("Empresa=%1,Provider=%2,Data=%3").arg(empresaId, provider).arg(DiaZero.daysTo(dia));
}

TDmLogExportacaoPendente::TDmLogExportacaoPendente(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmLogExportacaoPendente"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspLogExportacaoPendente"));
    cds->AddField(QStringLiteral("DATA_PROGRAMACAO"), TFieldType::ftTimeStamp);
    cds->AddField(QStringLiteral("ULTIMA_EXPORTACAO"), TFieldType::ftTimeStamp);
    cds->AddField(QStringLiteral("LOG"), TFieldType::ftMemo);
    cds->AddField(QStringLiteral("ULTIMA_MODIFICACAO"), TFieldType::ftTimeStamp);
    cds->AddField(QStringLiteral("SITUACAO_DESCRICAO"), TFieldType::ftString, 50, TFieldKind::fkCalculated);
    cds->OnCalcFields = [](TDataSet &ds) {
        // A null column becomes nullopt, so that "never exported" stays distinct from a real date
        // value.
        const auto data = [&ds](const char *nome) -> std::optional<TDateTime> {
            const TField &f = ds.FieldByName(QString::fromLatin1(nome));
            return f.IsNull() ? std::nullopt : std::optional<TDateTime>(f.AsDateTime());
        };
        ds.FieldByName(QStringLiteral("SITUACAO_DESCRICAO"))
            .SetAsString(SituacaoExportacao(ds.FieldByName(QStringLiteral("LOG")).AsString(), data("ULTIMA_EXPORTACAO"),
                                            data("ULTIMA_MODIFICACAO")));
    };
    cds->AddIndex(QStringLiteral("cdsIndexDATA_PROGRAMACAO"), QStringLiteral("DATA_PROGRAMACAO"));
    cds->SetIndexName(QStringLiteral("cdsIndexDATA_PROGRAMACAO"));
    SetDataSet(cds);
}

void TDmLogExportacaoPendente::Abrir()
{
    cds->Close();
    cds->Open();
}

QString TDmLogExportacaoPendente::SituacaoDoDia(const QDate &dia)
{
    if (!cds->Active())
        return {};
    // Moves the dataset's own cursor and leaves it on the match. The time of day is ignored and
    // the first row of the day wins.
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const TField &f = cds->FieldByName(QStringLiteral("DATA_PROGRAMACAO"));
        if (!f.IsNull() && f.AsDateTime().date() == dia)
            return cds->FieldByName(QStringLiteral("SITUACAO_DESCRICAO")).AsString();
    }
    return {};
}

#include "moc_LogExportacaoPendenteData.cpp"
