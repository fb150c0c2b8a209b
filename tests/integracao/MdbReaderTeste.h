#pragma once

// The Access tests' second reader: the npm package mdb-reader run with node, independent of
// libmdb. It is installed once per build folder by scripts/install-mdb-reader (npm ci against the
// lock file); node comes from scripts/install-deps.

#include "playout/AccessBanco.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

inline QString PastaMdbReader()
{
    const QString pasta = QStringLiteral(ORBENTA_BUILD_DIR "/mdbreader");
    QDir().mkpath(pasta);
    QLockFile trava(pasta + QStringLiteral("/.instalando"));
    trava.setStaleLockTime(10 * 60 * 1000);
    trava.lock();
    if (!QFile::exists(pasta + QStringLiteral("/node_modules/mdb-reader/package.json"))) {
        QProcess npm;
        npm.setProcessChannelMode(QProcess::MergedChannels);
        npm.start(QStringLiteral(ORBENTA_SOURCE_DIR "/scripts/install-mdb-reader"), {pasta});
        npm.waitForFinished(5 * 60 * 1000);
        EXPECT_EQ(npm.exitCode(), 0) << npm.readAll().toStdString();
    }
    return pasta;
}

// Every user table as mdb-reader reads it: {"table": {"colunas": [...], "linhas": [[...]]}}.
inline QJsonObject LerComMdbReader(const QString &arquivo)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        ADD_FAILURE() << "node is not installed (scripts/install-deps installs it)";
        return {};
    }
    const QString pasta = PastaMdbReader();
    QProcess p;
    p.start(node, {QStringLiteral(ORBENTA_SOURCE_DIR "/tests/integracao/mdbreader/ler-mdb.mjs"), pasta, arquivo});
    p.waitForFinished(60000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_FALSE(o.contains(QStringLiteral("erro"))) << o.value(QStringLiteral("erro")).toString().toStdString();
    return o;
}

// Every table of the file read through our reader and through mdb-reader, value by value: the
// same tables, columns, rows and values (texts exactly, numbers and date-times as numbers).
inline void OsDoisLeitoresLeemIgual(const QString &arquivo)
{
    SCOPED_TRACE(arquivo.toStdString());
    const QJsonObject outro = LerComMdbReader(arquivo);
    ASSERT_FALSE(outro.isEmpty());
    for (auto it = outro.constBegin(); it != outro.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const TTabelaAccess nosso = TAccessBanco::LerTabela(arquivo, it.key());
        const QJsonArray colunas = it.value().toObject().value(QStringLiteral("colunas")).toArray();
        const QJsonArray linhas = it.value().toObject().value(QStringLiteral("linhas")).toArray();
        ASSERT_EQ(nosso.Colunas.size(), colunas.size());
        for (qsizetype c = 0; c < colunas.size(); ++c)
            EXPECT_EQ(nosso.Colunas.at(c), colunas.at(c).toArray().at(0).toString());
        ASSERT_EQ(nosso.Linhas(), linhas.size());
        for (int l = 0; l < nosso.Linhas(); ++l) {
            const QJsonArray linha = linhas.at(l).toArray();
            for (qsizetype c = 0; c < colunas.size(); ++c) {
                SCOPED_TRACE(testing::Message() << "linha " << l << ", " << nosso.Colunas.at(c).toStdString());
                const QVariant &v = nosso.Valores.at(l).at(c);
                const QJsonValue j = linha.at(c);
                if (j.isBool())
                    EXPECT_EQ(v.toString() == QLatin1String("1"), j.toBool());
                else if (j.isNull())
                    EXPECT_FALSE(v.isValid());
                else if (j.isDouble())
                    EXPECT_NEAR(v.toString().toDouble(), j.toDouble(), 1e-8 * std::max(1.0, std::fabs(j.toDouble())));
                else
                    EXPECT_EQ(v.toString(), j.toString());
            }
        }
    }
}
