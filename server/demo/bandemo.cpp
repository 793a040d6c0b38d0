/*
 * Marks a thin sample of the current term's active students for the BAN report and gives most of
 * them a qualification key. writeBanExportData selects the sections, fetches the usable option
 * keys once through optionenMitCode and then updates the sampled rows one by one. A failed
 * statement ends the run with an exception, and updates made before it are not undone here.
 */
#include "server/demo/bandemo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <stdexcept>

#include "core/db/connection.h"
#include "server/cataloguedata.h"
#include "server/demo/schoolforms.h"

namespace ovrak::demo {

namespace bandemo_detail {

void banAusfuehren(db::Connection &c, const QString &sql, const QVariantList &werte)
{
    if (!c.execute(sql, werte))
        throw std::runtime_error(("BAN export: " + c.lastErrorText() + " in " + sql).toStdString());
}

// Keys of the form's regulation options that carry a leaving code, as the server serves them.
QStringList optionenMitCode(SchoolForm form)
{
    QByteArray json;
    // Without the catalogue the list is empty, and the caller then writes NULL as the
    // qualification instead of failing.
    if (!CatalogueData(QString()).list(QStringLiteral("tessil3/pruefungsordnungen/optionen"), json))
        return {};
    // The dashes on both sides make the search match whole entries: "-G-" is not found in "-GY-",
    // whereas a bare "G" would be.
    const QString sf = QLatin1Char('-') + schoolFormName(form) + QLatin1Char('-');
    QStringList keys;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("OP_Schulformen")).toString().contains(sf) &&
            !o.value(QLatin1String("OP_Abgangsart_B")).toString().isEmpty() &&
            !keys.contains(o.value(QLatin1String("OP_Krz")).toString()))
            keys << o.value(QLatin1String("OP_Krz")).toString();
    }
    return keys;
}

} // namespace bandemo_detail

void writeBanExportData(db::Connection &c, SchoolForm form, int currentTermId)
{
    using namespace bandemo_detail;
    db::ResultSet rs;
    if (!c.select(
            QStringLiteral("select L.ID, S.ID from SchuelerLernabschnittsdaten L join Schueler S "
                           "on S.ID = L.Schueler_ID where L.Schuljahresabschnitts_ID = ? and S.Status = 2 "
                           "and S.Geloescht = '-' order by L.ID"),
            rs, {currentTermId}))
        throw std::runtime_error(("BAN export: " + c.lastErrorText()).toStdString());
    const QStringList optionen = optionenMitCode(form);
    // Every 40th active student, at most twelve: enough to see the codes, few enough to check by eye.
    int n = 0;
    // Takes the rows 0, 40, 80 and so on up to 440. A term with 100 active students yields three
    // marked sections, an empty one none.
    for (int i = 0; i < rs.rows.size() && n < 12; i += 40, ++n) {
        const QVariant abschnitt = rs.rows.at(i).value(0), schueler = rs.rows.at(i).value(1);
        // The positions 3, 7 and 11 get NULL, the others run through the options in turn. With two
        // options the positions 0, 1 and 2 get the first, the second and the first again.
        const QVariant abschluss =
            optionen.isEmpty() || n % 4 == 3 ? QVariant() : QVariant(optionen.at(n % optionen.size()));
        banAusfuehren(
            c,
            QStringLiteral(
                "update SchuelerLernabschnittsdaten set meldungBAN = 1, Abschluss = ? where ID = ?"),
            {abschluss, abschnitt});
        // This is the student in row 40, so a term with 40 or fewer active students has no such
        // case.
        if (n == 1)
            banAusfuehren(c, QStringLiteral("update Schueler set Ort_ID = null where ID = ?"), {schueler});
    }
}

} // namespace ovrak::demo
