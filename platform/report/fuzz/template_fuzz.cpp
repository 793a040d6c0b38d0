// libFuzzer target: any bytes must read as a template or give the invalid-template message, never
// crash, hang or leak; a template that reads must write and read back to the same XML.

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
    if (!report::readTemplate(bytes, t, &error)) {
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
