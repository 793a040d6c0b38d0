#include "students/abschnittsanzeige.h"

namespace abschnittsanzeige {

QString KompetenzStufenText(const QStringList &texte, bool stufe5)
{
    const auto stufe = [&texte](int i) { return texte.value(i).remove(u'#'); };
    if (stufe(0).isEmpty())
        return QString();
    QString text = QStringLiteral("1: %1, 2: %2, 3: %3, 4: %4").arg(stufe(0), stufe(1), stufe(2), stufe(3));
    if (stufe5)
        text += QStringLiteral(", 5: %1").arg(stufe(4));
    return text;
}

} // namespace abschnittsanzeige
