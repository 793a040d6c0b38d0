// The memberships of the sync document: persons in the member groups of the school, the classes,
// departments, subjects, courses and person groups. A member whose identifier is empty (not
// exported, or a staff kind without identifier) is left out everywhere.

#include <QSet>

#include "core/db/connection.h"
#include "exports/platform/pellagoinhalt.h"

namespace pellagobeziehungen_detail {

// Teacher IDs in the order they were added, each once.
void hinzu(QList<qint64> &menge, qint64 id)
{
    // A null teacher column reads as 0 and falls out here, so callers may pass raw column values.
    // Adding 7, 0, 7 and 3 leaves 7, 3.
    if (id > 0 && !menge.contains(id))
        menge.append(id);
}

} // namespace pellagobeziehungen_detail

using pellagobeziehungen_detail::hinzu;

// Answers from a table loaded for the whole section on the first call, so asking class by class
// costs one query. The position is the Reihenfolge column; the callers here ask for 1 and 2. The
// result is 0 when the class has no teacher at that position. Schule.SJA_ID must be settled before
// the first call, because the table is not keyed by section.
qint64 TPellagoExport::Klassenlehrer(qint64 klassenID, int reihenfolge)
{
    if (!m_klassenlehrerGeladen) {
        // Set before the query, so a failed load is not tried again for the next class. The table
        // then stays empty and the answer is 0.
        m_klassenlehrerGeladen = true;
        db::ResultSet rs;
        zeilen(
            QStringLiteral("select Klassen_ID, Lehrer_ID, Reihenfolge from KlassenLehrer where Klassen_ID in "
                           "(select ID from Klassen where Schuljahresabschnitts_ID=?)"),
            {Schule.SJA_ID}, rs);
        // The pair is stored as (position, teacher), while the select gives the teacher before the
        // position; hence column 2 comes before column 1.
        for (const QVariantList &r : std::as_const(rs.rows))
            m_klassenlehrer[r.value(0).toLongLong()].append({r.value(2).toInt(), r.value(1).toLongLong()});
    }
    // value() gives an empty list for a class without entries and adds nothing to the hash. If two
    // rows share a position, the one loaded first wins.
    for (const auto &[pos, lehrer] : m_klassenlehrer.value(klassenID))
        if (pos == reihenfolge)
            return lehrer;
    return 0;
}

// Adds to the list without clearing it, so a caller can put the class teachers in front. The
// teachers are found through the marks of the class: whoever is entered as Fachlehrer for at least
// one undeleted student of an exported status counts. New entries follow in the order of Kuerzel.
void TPellagoExport::FachlehrerDerKlasse(qint64 klassenID, QList<qint64> &menge)
{
    db::ResultSet rs;
    // The values are bound in the order of the question marks: deletion mark, statuses, section,
    // class. A new condition needs its value at the same place in the list.
    zeilen(QStringLiteral(
               "select L.ID from K_Lehrer L, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten LD, "
               "Schueler S where S.Geloescht=? and S.Status in (%1) and A.Schueler_ID=S.ID and "
               "A.WechselNr=0  and A.Schuljahresabschnitts_ID=? and A.Klassen_ID=? and "
               "LD.Abschnitt_ID=A.ID and LD.Fachlehrer_ID=L.ID order by L.Kuerzel")
               .arg(statusMarken()),
           QVariantList{QStringLiteral("-")} + statusWerte() + QVariantList{Schule.SJA_ID, klassenID}, rs);
    // The join gives one row per student and subject. A teacher with 25 students in the class
    // comes back 25 times or more, and hinzu keeps one entry.
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const qint64 id = r.value(0).toLongLong();
        // Leaves out teachers that the teacher step did not take up, so that step has to run
        // first. An entry in the map can still lack an identifier, which is why the callers test
        // the text again before writing.
        if (m_lehrerText.contains(id))
            hinzu(menge, id);
    }
}

// Needs the lists of the teacher step and of KlassenSchreiben. Teachers join the school's group
// straight from m_lehrerTexte; the class groups are then worked out class by class. The progress
// counts the classes alone.
void TPellagoExport::LehrerBeziehungen()
{
    schritt(QStringLiteral("Lehrer-Klassen-Beziehungen"), int(m_klassen.size()));
    const QString schule = TerminID() + QStringLiteral("-raum-schule-lehrer");
    int nSchule = 0, nKlassen = 0;
    for (const QString &t : std::as_const(m_lehrerTexte)) {
        // Entries without identifier stand in the map only to keep its order.
        if (t.isEmpty())
            continue;
        mitglied(schule, QStringLiteral("ID-") + t);
        ++nSchule;
    }
    for (const TKlasse &k : std::as_const(m_klassen)) {
        weiter();
        // The order of the memberships comes from here: position 1, position 2, then the subject
        // teachers. With class teachers 12 and 7 and subject teachers 7 and 30, the group gets 12,
        // 7, 30.
        QList<qint64> menge;
        for (int pos : {1, 2}) {
            const qint64 l = Klassenlehrer(k.ID, pos);
            if (l != 0 && m_lehrerText.contains(l))
                hinzu(menge, l);
        }
        FachlehrerDerKlasse(k.ID, menge);
        // Must be put together exactly as KlassenSchreiben builds the group's identifier, with the
        // same IDNamePart of the same class name. Otherwise the membership points to a group that
        // the document does not contain.
        const QString gruppe =
            TerminID() + QStringLiteral("-raum-klasse-") + IDNamePart(k.Klasse) + QStringLiteral("-lehrer");
        for (qint64 l : std::as_const(menge)) {
            const QString t = PersonIDText(QStringLiteral("L"), l);
            if (t.isEmpty())
                continue;
            mitglied(gruppe, QStringLiteral("ID-") + t);
            ++nKlassen;
        }
    }
    protokoll(QStringLiteral("Lehrer-Schule-Beziehungen: %1").arg(nSchule));
    protokoll(QStringLiteral("Lehrer-Klassen-Beziehungen: %1").arg(nKlassen));
    schrittEnde();
}

// Puts each exported student into the school's group and, where the class was exported too, into
// the class group. m_schuelerIDs and m_schuelerTexte are read by the same index, so both must have
// the same length and order.
void TPellagoExport::SchuelerBeziehungen()
{
    schritt(QStringLiteral("Schüler-Klassen-Beziehungen"), int(m_schuelerIDs.size()));
    const QString schule = TerminID() + QStringLiteral("-raum-schule-schueler");
    // Holds the classes that KlassenSchreiben wrote. It serves both as the test for an existing
    // group and as the source of the name from which the group identifier is built.
    QHash<qint64, QString> klassen;
    for (const TKlasse &k : std::as_const(m_klassen))
        klassen.insert(k.ID, k.Klasse);
    int nSchule = 0, nKlassen = 0;
    for (qsizetype i = 0; i < m_schuelerIDs.size(); ++i) {
        weiter();
        const QString t = m_schuelerTexte.at(i);
        mitglied(schule, QStringLiteral("ID-") + t);
        ++nSchule;
        db::ResultSet rs;
        // The section compared is the student's own current one, not Schule.SJA_ID. A student who
        // stands in another section therefore brings a class that is missing from the hash, and
        // stays a member of the school alone. A failing query ends the run.
        nachschlagen(
            QStringLiteral("select A.Klassen_ID from Schueler S, SchuelerLernabschnittsdaten A where S.ID=? "
                           "and A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                           "and A.WechselNr=0"),
            {m_schuelerIDs.at(i)}, rs);
        // The school membership is already written at this point, so a student without a section
        // row is still listed in the school.
        if (rs.rows.isEmpty())
            continue;
        const qint64 kl = rs.rows.constFirst().value(0).toLongLong();
        if (kl > 0 && klassen.contains(kl)) {
            mitglied(TerminID() + QStringLiteral("-raum-klasse-") + IDNamePart(klassen.value(kl)) +
                         QStringLiteral("-schueler"),
                     QStringLiteral("ID-") + t);
            ++nKlassen;
        }
    }
    protokoll(QStringLiteral("Schüler-Schule-Beziehungen: %1").arg(nSchule));
    protokoll(QStringLiteral("Schüler-Klassen-Beziehungen: %1").arg(nKlassen));
    if (!SLDaten)
        protokoll(QStringLiteral("Erzieher-Klassen-Beziehungen: %1").arg(0));
    schrittEnde();
}

// Goes from the class to its students and from each student to the company of the latest contract.
// The company groups exist only when KlassenSchreiben ran with SLDaten off, so this step belongs
// to such a run.
void TPellagoExport::BetriebeBeziehungen()
{
    schritt(QStringLiteral("Betriebe-Klassen-Beziehungen"), int(m_klassen.size()));
    const QString schuelerSQL =
        QStringLiteral("select S.ID from Schueler S, SchuelerLernabschnittsdaten A where "
                       "S.Geloescht=? and S.Status in (%1) and S.Schuljahresabschnitts_ID=? and "
                       "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                       "and A.WechselNr=0 and A.Klassen_ID=? order by S.ID")
            .arg(statusMarken());
    int n = 0;
    for (const TKlasse &k : std::as_const(m_klassen)) {
        weiter();
        db::ResultSet schueler;
        nachschlagen(schuelerSQL,
                     QVariantList{QStringLiteral("-")} + statusWerte() + QVariantList{Schule.SJA_ID, k.ID},
                     schueler);
        // Collected per class, so a company that trains several students of the class becomes one
        // member. Three students at two companies give two memberships, in the order in which the
        // students are read.
        QStringList guids;
        for (const QVariantList &s : std::as_const(schueler.rows)) {
            db::ResultSet b;
            nachschlagen(
                QStringLiteral("select B.ID, B.GU_ID from K_AllgAdresse B, Schueler_AllgAdr SA where "
                               "SA.Schueler_ID=? and B.ID=SA.Adresse_ID order by SA.Vertragsbeginn desc"),
                {s.value(0).toLongLong()}, b);
            // Only the first row counts, that is the contract that began last. With contracts from
            // 2022 at company A and from 2024 at company B, B is taken; if B was not exported, the
            // student adds nothing and A is not tried.
            if (b.rows.isEmpty() || !m_betriebe.contains(b.rows.constFirst().value(0).toLongLong()))
                continue;
            const QString g = GuidOhneKlammern(b.rows.constFirst().value(1).toString());
            if (!guids.contains(g))
                guids << g;
        }
        const QString gruppe =
            TerminID() + QStringLiteral("-raum-klasse-") + IDNamePart(k.Klasse) + QStringLiteral("-betrieb");
        for (const QString &g : std::as_const(guids)) {
            mitglied(gruppe, QStringLiteral("ID-") + g);
            ++n;
        }
    }
    protokoll(QStringLiteral("Betriebe-Klassen-Beziehungen: %1").arg(n));
    schrittEnde();
}

// Works like BetriebeBeziehungen, but follows the contract to the contact person
// (Ansprechpartner_ID) instead of the company. The group ending in -ausbilder likewise exists only
// when the classes were written with SLDaten off.
void TPellagoExport::AusbilderBeziehungen()
{
    schritt(QStringLiteral("Ausbilder-Klassen-Beziehungen"), int(m_klassen.size()));
    const QString schuelerSQL =
        QStringLiteral("select S.ID from Schueler S, SchuelerLernabschnittsdaten A where "
                       "S.Geloescht=? and S.Status in (%1) and S.Schuljahresabschnitts_ID=? and "
                       "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                       "and A.WechselNr=0 and A.Klassen_ID=? order by S.ID")
            .arg(statusMarken());
    int n = 0;
    for (const TKlasse &k : std::as_const(m_klassen)) {
        weiter();
        db::ResultSet schueler;
        nachschlagen(schuelerSQL,
                     QVariantList{QStringLiteral("-")} + statusWerte() + QVariantList{Schule.SJA_ID, k.ID},
                     schueler);
        QStringList guids;
        for (const QVariantList &s : std::as_const(schueler.rows)) {
            const qint64 sid = s.value(0).toLongLong();
            // Students that the student step did not take up are passed over before the query, so
            // their contracts bring no trainer into the class.
            if (!m_schuelerText.contains(sid))
                continue;
            db::ResultSet a;
            nachschlagen(QStringLiteral(
                             "select A.ID, A.GU_ID from AllgAdrAnsprechpartner A, Schueler_AllgAdr SA where "
                             "SA.Schueler_ID=? and A.ID=SA.Ansprechpartner_ID order by SA.Vertragsbeginn "
                             "desc"),
                         {sid}, a);
            // As with the companies, the latest contract decides alone. If its contact person is
            // missing from m_ausbilder, older contracts are not searched.
            if (a.rows.isEmpty() || !m_ausbilder.contains(a.rows.constFirst().value(0).toLongLong()))
                continue;
            const QString g = GuidOhneKlammern(a.rows.constFirst().value(1).toString());
            if (!guids.contains(g))
                guids << g;
        }
        const QString gruppe = TerminID() + QStringLiteral("-raum-klasse-") + IDNamePart(k.Klasse) +
                               QStringLiteral("-ausbilder");
        for (const QString &g : std::as_const(guids)) {
            mitglied(gruppe, QStringLiteral("ID-") + g);
            ++n;
        }
    }
    protokoll(QStringLiteral("Ausbilder-Klassen-Beziehungen: %1").arg(n));
    schrittEnde();
}

// Three passes over the departments, each with its own progress step and protocol line: leaders,
// teachers, students. m_bereiche keeps only the IDs, so the small look-ups below read name, leader
// and classes again. They go through zeilen: a failed read counts as no rows, leaves a problem
// line and lets the run go on.
void TPellagoExport::BereichBeziehungen()
{
    // Empty when the department's row is missing or cannot be read. The passes skip such a
    // department, since no group identifier can be formed without the name part.
    const auto namePart = [this](qint64 id) {
        db::ResultSet rs;
        zeilen(QStringLiteral("select A.Bezeichnung from EigeneSchule_Abteilungen A where A.ID=?"), {id}, rs);
        return rs.rows.isEmpty() ? QString() : IDNamePart(rs.rows.constFirst().value(0).toString());
    };
    const auto leiter = [this](qint64 id) -> qint64 {
        db::ResultSet rs;
        zeilen(QStringLiteral("select A.AbteilungsLeiter_ID from EigeneSchule_Abteilungen A where A.ID=?"),
               {id}, rs);
        return rs.rows.isEmpty() ? 0 : rs.rows.constFirst().value(0).toLongLong();
    };
    const auto klassen = [this](qint64 id) {
        db::ResultSet rs;
        zeilen(QStringLiteral("select Klassen_ID from EigeneSchule_Abt_Kl where Abteilung_ID=? order by ID"),
               {id}, rs);
        QList<qint64> l;
        for (const QVariantList &r : std::as_const(rs.rows))
            l << r.value(0).toLongLong();
        return l;
    };
    // The same beginning that BereicheSchreiben gives its rooms; the endings added below have to
    // match its member groups as well.
    const QString basis = TerminID() + QStringLiteral("-raum-bereich-");

    schritt(QStringLiteral("Bereichsleiter-Bereich-Beziehungen"), int(m_bereiche.size()));
    int n = 0;
    for (qint64 b : std::as_const(m_bereiche)) {
        weiter();
        const QString np = namePart(b);
        if (np.isEmpty())
            continue;
        const QString t = PersonIDText(QStringLiteral("L"), leiter(b));
        if (t.isEmpty())
            continue;
        mitglied(basis + np + QStringLiteral("-bereichsleiter"), QStringLiteral("ID-") + t);
        ++n;
    }
    protokoll(QStringLiteral("Bereichsleiter-Bereich-Beziehungen: %1").arg(n));
    schrittEnde();

    schritt(QStringLiteral("Lehrer-Bereich-Beziehungen"), int(m_bereiche.size()));
    n = 0;
    for (qint64 b : std::as_const(m_bereiche)) {
        weiter();
        const QString np = namePart(b);
        const QList<qint64> kl = klassen(b);
        // A department without classes gets no teacher or student members. Its leader is then
        // found only in the group of leaders, which the first pass fills without looking at the
        // classes.
        if (np.isEmpty() || kl.isEmpty())
            continue;
        QList<qint64> menge;
        // The leader comes first and belongs to the teachers even without lessons in the
        // department. Class teachers and subject teachers of all its classes follow, and whoever
        // was added for an earlier class is not added again.
        hinzu(menge, leiter(b));
        for (qint64 k : kl) {
            for (int pos : {1, 2}) {
                const qint64 l = Klassenlehrer(k, pos);
                if (l != 0 && m_lehrerText.contains(l))
                    hinzu(menge, l);
            }
            FachlehrerDerKlasse(k, menge);
        }
        for (qint64 l : std::as_const(menge)) {
            const QString t = PersonIDText(QStringLiteral("L"), l);
            if (t.isEmpty())
                continue;
            mitglied(basis + np + QStringLiteral("-lehrer"), QStringLiteral("ID-") + t);
            ++n;
        }
    }
    protokoll(QStringLiteral("Lehrer-Bereich-Beziehungen: %1").arg(n));
    schrittEnde();

    schritt(QStringLiteral("Schüler-Bereich-Beziehungen"), int(m_bereiche.size()));
    n = 0;
    for (qint64 b : std::as_const(m_bereiche)) {
        weiter();
        const QString np = namePart(b);
        const QList<qint64> kl = klassen(b);
        if (np.isEmpty() || kl.isEmpty())
            continue;
        // One question mark for each class: three classes give ?,?,? for the in-list. The check
        // above makes sure that there is at least one, so the list in the statement is not empty.
        QStringList marken;
        // Here the section stands before the deletion mark, unlike in the class queries, because
        // this statement names its conditions in that order. The class IDs are appended last, in
        // step with their question marks.
        QVariantList werte{Schule.SJA_ID, QStringLiteral("-")};
        werte += statusWerte();
        for (qint64 k : kl) {
            marken << QStringLiteral("?");
            werte << k;
        }
        db::ResultSet rs;
        zeilen(
            QStringLiteral(
                "select S.ID from Schueler S, SchuelerLernabschnittsdaten A where "
                "S.Schuljahresabschnitts_ID=? and S.Geloescht=? and S.Status in (%1) and A.Schueler_ID=S.ID "
                "and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.Klassen_ID in (%2) "
                "order by S.ID")
                .arg(statusMarken(), marken.join(QLatin1Char(','))),
            werte, rs);
        // The join can return a student several times when more than one of the student's section
        // rows lies in the department's classes. The set lets the first one through, which keeps
        // the members and the count free of repeats.
        QSet<qint64> schon;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const qint64 sid = r.value(0).toLongLong();
            if (schon.contains(sid))
                continue;
            schon.insert(sid);
            const QString t = PersonIDText(QStringLiteral("S"), sid);
            if (t.isEmpty())
                continue;
            mitglied(basis + np + QStringLiteral("-schueler"), QStringLiteral("ID-") + t);
            ++n;
        }
    }
    protokoll(QStringLiteral("Schüler-Bereich-Beziehungen: %1").arg(n));
    schrittEnde();
}

// Runs over the subjects that FaecherSchreiben wrote. The teachers come from the marks given in
// the subject, so a teacher appears once here however many students or classes are taught.
void TPellagoExport::FachBeziehungen()
{
    schritt(QStringLiteral("Lehrer-Fach-Beziehungen"), int(m_faecher.size()));
    int n = 0;
    for (qint64 f : std::as_const(m_faecher)) {
        weiter();
        db::ResultSet krz;
        zeilen(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {f}, krz);
        // Without the short name the group identifier cannot be rebuilt, so the subject is passed
        // over.
        if (krz.rows.isEmpty())
            continue;
        const QString np = IDNamePart(krz.rows.constFirst().value(0).toString());
        db::ResultSet rs;
        zeilen(QStringLiteral(
                   "select L.ID from K_Lehrer L, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten LD, "
                   "Schueler S where S.Geloescht=? and S.Status in (%1) and S.Schuljahresabschnitts_ID=? and "
                   "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                   "A.WechselNr=0 and LD.Abschnitt_ID=A.ID and LD.Fachlehrer_ID=L.ID and LD.Fach_ID=? "
                   "order by L.Kuerzel")
                   .arg(statusMarken()),
               QVariantList{QStringLiteral("-")} + statusWerte() + QVariantList{Schule.SJA_ID, f}, rs);
        QList<qint64> menge;
        for (const QVariantList &r : std::as_const(rs.rows))
            hinzu(menge, r.value(0).toLongLong());
        // The list is not compared with the exported teachers beforehand; the empty identifier
        // text sorts out those who are not in the document.
        for (qint64 l : std::as_const(menge)) {
            const QString t = PersonIDText(QStringLiteral("L"), l);
            if (t.isEmpty())
                continue;
            mitglied(TerminID() + QStringLiteral("-raum-fach-") + np + QStringLiteral("-lehrer"),
                     QStringLiteral("ID-") + t);
            ++n;
        }
    }
    protokoll(QStringLiteral("Lehrer-Fach-Beziehungen: %1").arg(n));
    schrittEnde();
}

// Relies on KurseSchreiben, which fills m_kurse and decides the earliest related course of each
// entry. Both numbers are part of the room's identifier, so this step cannot run on the course IDs
// alone.
void TPellagoExport::KursBeziehungen()
{
    schritt(QStringLiteral("Kurs-Beziehungen"), int(m_kurse.size()));
    int nLehrer = 0, nSchueler = 0;
    for (const TKurs &k : std::as_const(m_kurse)) {
        weiter();
        // 0 means that KurseSchreiben found no row for the course together with its subject and
        // wrote no room. Members would have no group to belong to.
        if (k.Fruehester == 0)
            continue;
        // Earliest course first, then the course itself: course 1040 with the earliest course 812
        // ends in -raum-kurs-812-1040. KurseSchreiben uses the same pattern, and the two must
        // change together.
        const QString raum = QStringLiteral("%1-raum-kurs-%2-%3").arg(TerminID()).arg(k.Fruehester).arg(k.ID);
        QList<qint64> lehrer;
        db::ResultSet rs;
        zeilen(QStringLiteral("select Lehrer_ID from Kurse where ID=?"), {k.ID}, rs);
        for (const QVariantList &r : std::as_const(rs.rows))
            hinzu(lehrer, r.value(0).toLongLong());
        // The teacher entered in the course itself stays first; the additional ones follow by ID.
        // Someone entered in both places is added once.
        zeilen(QStringLiteral("select Lehrer_ID from KursLehrer where Kurs_ID=? order by Lehrer_ID"), {k.ID},
               rs);
        for (const QVariantList &r : std::as_const(rs.rows))
            hinzu(lehrer, r.value(0).toLongLong());
        for (qint64 l : std::as_const(lehrer)) {
            const QString t = PersonIDText(QStringLiteral("L"), l);
            if (t.isEmpty())
                continue;
            mitglied(raum + QStringLiteral("-lehrer"), QStringLiteral("ID-") + t);
            ++nLehrer;
        }
        // kursSchueler filters neither by status nor by deletion, so students outside the export
        // can be among them. Their empty identifier keeps them out of the group and out of the
        // count.
        for (qint64 s : kursSchueler(Schule.SJA_ID, k.ID)) {
            const QString t = PersonIDText(QStringLiteral("S"), s);
            if (t.isEmpty())
                continue;
            mitglied(raum + QStringLiteral("-schueler"), QStringLiteral("ID-") + t);
            ++nSchueler;
        }
    }
    protokoll(QStringLiteral("Lehrer-Kurs-Beziehungen: %1").arg(nLehrer));
    protokoll(QStringLiteral("Schüler-Kurs-Beziehungen: %1").arg(nSchueler));
    schrittEnde();
}

// Takes the groups collected by PersonengruppenSchreiben and lists their members in the order they
// were entered. Only teachers and students (L and S) are asked for. A failing query ends the run
// instead of leaving a group half filled.
void TPellagoExport::PersonengruppenBeziehungen()
{
    schritt(QStringLiteral("Personen-Gruppen-Beziehungen"), int(m_personengruppen.size()));
    QString sql =
        QStringLiteral("select G.GruppenName, G.Gruppenart, P.Person_ID, P.PersonArt from Personengruppen G, "
                       "Personengruppen_Personen P where G.ID=? and P.Gruppe_ID=G.ID and P.Person_ID is not "
                       "null and P.PersonArt in (?,?)");
    if (PersonenGruppen)
        sql += QStringLiteral(" and G.SammelEMail is not null and G.SammelEMail<>?");
    sql += QStringLiteral(" order by P.ID");
    int n = 0;
    for (qint64 g : std::as_const(m_personengruppen)) {
        weiter();
        // The values follow the question marks: group, then the two kinds. The fourth value
        // belongs to the condition on SammelEMail and has to be added under the same option, or
        // marks and values no longer agree in number.
        QVariantList werte{g, QStringLiteral("L"), QStringLiteral("S")};
        if (PersonenGruppen)
            werte << QString();
        db::ResultSet rs;
        nachschlagen(sql, werte, rs);
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const QString t = PersonIDText(r.value(3).toString().left(1), r.value(2).toLongLong());
            if (t.isEmpty())
                continue;
            // Uses the same function as PersonengruppenSchreiben, so group and membership agree on
            // the identifier. Only the ending -mitglied is repeated by hand in both places.
            mitglied(gruppenMitgliedID(r.value(1).toString(), r.value(0).toString()) +
                         QStringLiteral("-mitglied"),
                     QStringLiteral("ID-") + t);
            ++n;
        }
    }
    protokoll(QStringLiteral("Personen-Gruppen-Beziehungen: %1").arg(n));
    schrittEnde();
}
