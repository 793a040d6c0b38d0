/*
 * Converts texts between the program's form and the form sent to the server. The line-break and
 * umlaut functions come in pairs, one for each direction, and the umlaut pair shares one table.
 * All functions work on copies and keep no state.
 */
#include "core/rest/resttext.h"

namespace rest {

namespace {

struct UmlautEntity
{
    const char16_t *character;
    const char *entity;
};

constexpr UmlautEntity kUmlauts[] = {
    {u"Ä", "&#196;"}, {u"ä", "&#228;"}, {u"Ö", "&#214;"}, {u"ö", "&#246;"},
    {u"Ü", "&#220;"}, {u"ü", "&#252;"}, {u"ß", "&#223;"},
};

} // namespace

QString ServerHost(const QString &address)
{
    QString host = address;
    while (host.endsWith(QLatin1Char('\\')))
        host.chop(1);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    for (const char *scheme : {"https://", "https:\\\\", "http://", "http:\\\\"}) {
        const int pos = host.indexOf(QLatin1String(scheme), 0, Qt::CaseInsensitive);
        if (pos >= 0)
            host.remove(pos, int(qstrlen(scheme)));
    }
    // Catches a mixed ending: for "srv\/" the first loop finds no backslash at the end, the second
    // takes the slash, and the backslash goes here.
    if (host.endsWith(QLatin1Char('\\')) || host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString CRLFErsetzen(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return result;
}

// Not an exact inverse: a lone LF comes back as CR LF.
QString CRLFWiederherstellen(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return result;
}

QString UmlauteErsetzen(const QString &text)
{
    QString result = text;
    for (const auto &u : kUmlauts)
        result.replace(QString::fromUtf16(u.character), QLatin1String(u.entity));
    return result;
}

QString UmlauteWiederherstellen(const QString &text)
{
    QString result = text;
    for (const auto &u : kUmlauts)
        result.replace(QLatin1String(u.entity), QString::fromUtf16(u.character));
    return result;
}

QString DatumAlsISOText(const QDateTime &value)
{
    // The value is taken as UTC as it stands: no time-zone conversion.
    const QDateTime asUtc(value.date(), value.time(), Qt::UTC);
    // Qt writes UTC values as "2024-08-01T07:30:00.000Z", hence the two replacements below.
    QString text = asUtc.toString(Qt::ISODateWithMs);
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    text.remove(QLatin1Char('Z'));
    return text;
}

QString BoolAlsText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool TextIstTrue(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace rest
