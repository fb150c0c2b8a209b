// libFuzzer entry of the RTF reader: any byte string must end in a document, never in a crash,
// a hang or a sanitizer report. Built only with clang and -DORBENTA_FUZZ=ON.
#include "report/RtfReader.h"
#include "report/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    TRtfReader::read(in, doc);
    TRtfWriter::write(doc);
    return 0;
}
