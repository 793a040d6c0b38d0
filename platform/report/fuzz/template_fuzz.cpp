// libFuzzer target: any bytes must read as a template or give the invalid-template message, never
// crash, hang or leak; a template that reads must write and read back to the same XML, and after
// its stored own file name is set, read back with that name and otherwise alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/report/templatexml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    report::Template t;
    QString error;
    const bool reads = report::readTemplate(bytes, t, &error);
    // A name with every character the attribute must escape.
    const QString name = QStringLiteral("/v/\"Pr\u00fcf'ung\"\t&<x>.rtm");
    QByteArray renamed = bytes;
    if (report::setStoredFileName(renamed, name)) {
        // Only the root's start tag is looked at; the rest may still be broken.
        report::Template r;
        if (reads && (!report::readTemplate(renamed, r) || r.fileName != name))
            std::abort();
        r.fileName = t.fileName;
        if (reads && report::writeTemplate(r) != report::writeTemplate(t))
            std::abort();
    } else if (renamed != bytes) {
        std::abort();
    }
    if (!reads) {
        if (error != report::invalidTemplateMessage())
            std::abort();
        return 0;
    }
    const QByteArray written = report::writeTemplate(t);
    report::Template back;
    if (!report::readTemplate(written, back) || report::writeTemplate(back) != written)
        std::abort();
    return 0;
}
