// Remark texts come from other schools' files: any bytes must be read without a crash, and what
// was read must be written and read again.

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

#include "platform/richtext/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "rtf_fuzz";
    static char *argv[] = {arg0, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    if (richtext::rtfToDocument(text, &doc)) {
        const QString again = richtext::documentToRtf(&doc);
        QTextDocument back;
        if (!richtext::rtfToDocument(again, &back))
            __builtin_trap(); // what we write must read back
    }
    return 0;
}
