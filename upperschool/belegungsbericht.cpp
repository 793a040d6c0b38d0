/*
 * Picks out the students whose regulation counts as G8 or G9 and prints the course-choice check
 * for a list of ids. OberstufenSchuelerDesAbschnitts supplies ids in name order, and
 * BelegungBerichten loads them one after another into the same TAbitur. Because that object and
 * its checker are reused, loading, checking and printing one student must be finished before the
 * next is loaded.
 */
#include "upperschool/belegungsbericht.h"

#include "core/db/connection.h"
#include "upperschool/abitur.h"

namespace upperschool {

QList<int> OberstufenSchuelerDesAbschnitts(db::Connection &connection, QString *fehler)
{
    QList<int> ids;
    db::ResultSet rs;
    // The null test is needed because in SQL a comparison with null is not true, so students with
    // an unset Geloescht would drop out.
    if (!connection.select(
            QStringLiteral("select S.ID, A.PruefOrdnung from Schueler S, SchuelerLernabschnittsdaten A, "
                           "EigeneSchule E where S.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID "
                           "and A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                           "and A.WechselNr=0 and (S.Geloescht is null or S.Geloescht<>?) "
                           "order by S.Name, S.Vorname, S.ID"),
            rs, {QStringLiteral("+")})) {
        if (fehler)
            *fehler = connection.lastErrorText();
        return ids;
    }
    for (const QVariantList &r : rs.rows) {
        const QString po = r.at(1).toString();
        // The contains test keeps an id once if the join returns several rows for it; the first
        // hit fixes its place in the order.
        if ((IstG8Pruefungsordnung(po) || IstG9Pruefungsordnung(po)) && !ids.contains(r.at(0).toInt()))
            ids << r.at(0).toInt();
    }
    return ids;
}

bool BelegungBerichten(TAbitur &abitur, const QList<int> &ids, QTextStream &out)
{
    bool ok = true;
    abitur.setZeigeMeldungen(false);
    for (const int id : ids) {
        // Emptied per student so that a failed load prints just its own messages.
        abitur.MeldungenLeeren();
        if (!abitur.setSchueler_ID(id)) {
            ok = false;
            for (const QString &m : abitur.Meldungen())
                out << m << '\n';
            // A failed load makes the result false but the remaining students are still reported.
            // A failed check does not touch ok.
            continue;
        }
        TAbiturBelegPruefer &p = abitur.DerAbiPruefer();
        // Must run before the lists of p are printed below, as they are read as its results.
        const bool fehlerfrei = abitur.BelegungPruefen();
        out << abitur.SchuelerName() << " (ID " << id << ")\n";
        out << (abitur.PruefOrdnung().isEmpty()
                    ? QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen")
                    : QStringLiteral("Prüfungsordnung: ") + abitur.PruefOrdnung())
            << '\n';
        for (const auto &g : p.Gemeldet())
            out << "  " << g.Code << " [" << g.Gruppe << "] " << g.Text << '\n';
        if (p.BelegungsMeldungen().isEmpty()) {
            out << "Keine Belegungsfehler\n";
        } else {
            out << "Belegungsfehler:\n";
            for (const QString &m : p.BelegungsMeldungen())
                out << "  " << m << '\n';
        }
        const std::pair<const char *, const QString *> listen[] = {
            {"W1_1", &p.W1_1}, {"W1_2", &p.W1_2}, {"W1_3", &p.W1_3}, {"W1_4", &p.W1_4}, {"W1_5", &p.W1_5},
            {"W2_1", &p.W2_1}, {"W2_2", &p.W2_2}, {"W2_3", &p.W2_3}, {"W2_4", &p.W2_4}, {"W3_1", &p.W3_1},
            {"W3_2", &p.W3_2}, {"W3_3", &p.W3_3}, {"W4", &p.W4},     {"W5", &p.W5},     {"W6", &p.W6},
            {"W_PF", &p.W_PF}, {"W_VF", &p.W_VF}, {"W_LK", &p.W_LK}, {"W_GK", &p.W_GK}, {"W_AF", &p.W_AF}};
        out << "Fächerlisten:";
        for (const auto &l : listen)
            if (!l.second->isEmpty())
                out << ' ' << l.first << '=' << *l.second;
        out << '\n';
        out << "Anrechenbare Kurse: " << p.KursZaehler().Gesamtzahl() << '\n';
        out << (fehlerfrei ? "Ergebnis: zulässig" : "Ergebnis: nicht zulässig") << "\n\n";
    }
    abitur.MeldungenLeeren();
    return ok;
}

} // namespace upperschool
