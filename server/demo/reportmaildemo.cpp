/*
 * Gives the guardians of up to twenty demo rows made-up mail addresses built from their names.
 * Rows are read in ID order, so the same data yields the same choice each time, and every
 * statement that fails ends the run with an exception. Updates made before a failure are not
 * undone here.
 */
#include "server/demo/reportmaildemo.h"

#include <QString>
#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

namespace {

// A plain mail name: lower case letters and digits only.
QString mailName(const QString &text)
{
    // Lower-casing first lets one test per umlaut cover capitals too: "Groß-Löhe" becomes
    // "grossloehe", its hyphen dropped.
    QString out;
    for (const QChar c : text.toLower()) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            out += c;
        else if (c == QChar(0xE4))
            out += QStringLiteral("ae");
        else if (c == QChar(0xF6))
            out += QStringLiteral("oe");
        else if (c == QChar(0xFC))
            out += QStringLiteral("ue");
        else if (c == QChar(0xDF))
            out += QStringLiteral("ss");
    }
    // Without this fallback, a name with no usable letter would leave an empty part between the
    // dots.
    return out.isEmpty() ? QStringLiteral("eltern") : out;
}

} // namespace

void writeReportMailData(db::Connection &c)
{
    db::ResultSet rows;
    if (!c.select(QStringLiteral("SELECT ID, Vorname1, Name1, Vorname2, Name2 FROM SchuelerErzAdr ORDER BY ID"), rows))
        throw std::runtime_error(c.lastErrorText().toStdString());
    // every second guardian row of the first forty has an address; every sixth a second one
    for (int i = 0; i < rows.rows.size() && i < 40; i += 2) {
        const QVariantList &r = rows.rows[i];
        // The ID keeps guardians with equal names apart.
        const QString eins = QStringLiteral("%1.%2.%3@eltern.example")
                                 .arg(mailName(r[1].toString()), mailName(r[2].toString()))
                                 .arg(r[0].toInt());
        // Stays unset unless row 0, 6, 12 and so on up to 36 also has a second surname.
        QVariant zwei;
        if (i % 6 == 0 && !r[4].toString().isEmpty())
            zwei = QStringLiteral("%1.%2.%3@eltern.example")
                       .arg(mailName(r[3].toString()), mailName(r[4].toString()))
                       .arg(r[0].toInt());
        if (!c.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzEMail=?, ErzEmail2=? WHERE ID=?"),
                       {eins, zwei, r[0]}))
            throw std::runtime_error(c.lastErrorText().toStdString());
    }
}

} // namespace ovrak::demo
