// The rooms of the sync document: classes, courses (with the earliest related course), departments,
// subjects and person groups, each with its member groups.

#include <QSet>

#include "core/db/connection.h"
#include "exports/platform/pellagoinhalt.h"

// Writes a room for each visible class of the section that has at least one student to export, and
// beneath it the member groups. m_klassen receives exactly these classes, and the later membership
// steps go by that list.
void TPellagoExport::KlassenSchreiben()
{
    // Set here because schritt needs the number of rows and so comes after the query. A problem
    // line from the query can then already name the right step.
    m_schritt = QStringLiteral("Klassen");
    m_klassen.clear();
    db::ResultSet rs;
    zeilen(QStringLiteral("select K.ID, K.Klasse, K.Jahrgang_ID from Klassen K where K.Sichtbar=? and "
                          "K.Schuljahresabschnitts_ID=? order by K.Klasse"),
           {QStringLiteral("+"), Schule.SJA_ID}, rs);
    schritt(QStringLiteral("Klassen"), int(rs.rows.size()));
    // Only asks whether there is a student at all, hence the limit of one row. The conditions are
    // those by which the company and trainer steps later pick the students of a class.
    const QString probe =
        QStringLiteral("select S.ID from Schueler S, SchuelerLernabschnittsdaten A where "
                       "S.Geloescht=? and S.Status in (%1) and S.Schuljahresabschnitts_ID=? and "
                       "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                       "and A.WechselNr=0 and A.Klassen_ID=? LIMIT 1")
            .arg(statusMarken());
    const QString t = TerminTitel();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        weiter();
        const qint64 id = r.value(0).toLongLong();
        db::ResultSet p;
        nachschlagen(probe,
                     QVariantList{QStringLiteral("-")} + statusWerte() + QVariantList{Schule.SJA_ID, id}, p);
        // No room and no entry in m_klassen, so the membership steps do not refer to this class
        // either.
        if (p.rows.isEmpty())
            continue;
        const QString klasse = feldText(r, 1);
        // The name is kept as it is in the database. The membership steps apply IDNamePart to it
        // themselves and so arrive at the same identifier.
        m_klassen.append({klasse, id});
        const QString n = IDNamePart(klasse);
        // The second half of the pair is the ASDJahrgang. A class without a year, or with one that
        // is not in the table, is written with an empty grade.
        const QString grade =
            r.value(2).isNull() ? QString() : m_jahrgangKrz.value(r.value(2).toLongLong()).second;
        const QString raum = TerminID() + QStringLiteral("-raum-klasse-") + n;
        gruppe(raum, TerminID(), QStringLiteral("4"), QStringLiteral("klasse-") + n,
               QStringLiteral("Klasse ") + n, t + QStringLiteral(" - Klasse ") + n, grade);
        // Writes one member group below the class room: level 5, with the room as its parent. The
        // suffix ends up in the identifier, where the membership steps look for it; the last word
        // is only for display.
        const auto mitglieder = [&](const char *suffix, const char *art, const char *wort) {
            gruppe(raum + QLatin1Char('-') + QLatin1String(suffix), raum, QStringLiteral("5"),
                   QLatin1String(art), QStringLiteral("Klasse %1 - %2").arg(n, QLatin1String(wort)),
                   QStringLiteral("%1 - Klasse %2 - %3").arg(t, n, QLatin1String(wort)));
        };
        mitglieder("lehrer", "lehrer", "Lehrer");
        mitglieder("schueler", "schueler", "Schueler");
        // With SLDaten a class has three groups, the room, teachers and students; without it there
        // are five. BetriebeBeziehungen and AusbilderBeziehungen need the two extra ones.
        if (!SLDaten) {
            mitglieder("betrieb", "betrieb", "Betriebe");
            mitglieder("ausbilder", "ausbilder", "Ausbilder");
        }
    }
    protokoll(QStringLiteral("Klassen: %1").arg(rs.rows.size()));
    schrittEnde();
}

// Students with a mark entry for the course in the given section, each once, ordered by ID. The
// section is a parameter because FruehesterKurs also asks about courses of other sections. Status
// and deletion are not checked, so callers that write members have to filter.
QList<qint64> TPellagoExport::kursSchueler(qint64 sjaID, qint64 kursID)
{
    db::ResultSet rs;
    nachschlagen(
        QStringLiteral("select A.Schueler_ID from SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L "
                       "where A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and L.Abschnitt_ID=A.ID and "
                       "L.Kurs_ID=? order by A.Schueler_ID"),
        {sjaID, kursID}, rs);
    QList<qint64> l;
    QSet<qint64> schon;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const qint64 id = r.value(0).toLongLong();
        // A student with two mark entries for the same course comes back twice. FruehesterKurs
        // counts common students from this list and would otherwise count one person double.
        if (!schon.contains(id)) {
            schon.insert(id);
            l.append(id);
        }
    }
    return l;
}

// Looks for the course from which this one was continued: same subject, short name and general
// course type, and at least five students in common. Candidates are tried from the oldest section
// on and the first match is returned. If none fits, or the candidates cannot be read, the course
// counts as its own beginning.
qint64 TPellagoExport::FruehesterKurs(qint64 kursID, qint64 fachID, const QString &kurzBez,
                                      const QString &kursartAllg)
{
    const QList<qint64> eigene = kursSchueler(Schule.SJA_ID, kursID);
    // An empty course can share no students with another, so the search is spared.
    if (eigene.isEmpty())
        return kursID;
    const QSet<qint64> menge(eigene.cbegin(), eigene.cend());
    db::ResultSet kandidaten;
    // The year bound is exclusive: for 2024 the condition is Jahr > 2019, so candidates begin with
    // 2020. The sorting by year and section is what makes the first match the earliest one.
    zeilen(QStringLiteral(
               "select K.ID, K.Schuljahresabschnitts_ID from Kurse K, Schuljahresabschnitte SJA where "
               "K.Fach_ID=? and K.KurzBez=? and K.KursartAllg=? and K.ID<>? and "
               "SJA.ID=K.Schuljahresabschnitts_ID and SJA.Jahr>? order by SJA.Jahr, SJA.Abschnitt"),
           {fachID, kurzBez, kursartAllg, kursID, Schule.Schuljahr - 5}, kandidaten);
    for (const QVariantList &k : std::as_const(kandidaten.rows)) {
        int gemeinsam = 0;
        for (qint64 s : kursSchueler(k.value(1).toLongLong(), k.value(0).toLongLong()))
            if (menge.contains(s))
                ++gemeinsam;
        // More than 4 means five or more. If a course of 2022 shares 3 students and one of 2023
        // shares 11, the course of 2023 is returned. A course with fewer than five students
        // therefore keeps its own ID.
        if (gemeinsam > 4)
            return k.value(0).toLongLong();
    }
    return kursID;
}

// Writes a room with a teacher and a student group for each course of the section, whether or not
// it has students. Along the way it stores the earliest related course in m_kurse, which
// KursBeziehungen needs to rebuild the identifiers.
void TPellagoExport::KurseSchreiben()
{
    m_schritt = QStringLiteral("Kurse");
    db::ResultSet lehrer;
    zeilen(QStringLiteral("select ID, Kuerzel, Nachname, Vorname, FuerExport from K_Lehrer where Sichtbar=?"),
           {QStringLiteral("+")}, lehrer);
    // Holds visible teachers only. A course whose teacher is not visible is written with an empty
    // name in its titles.
    QHash<qint64, QString> lehrerName;
    for (const QVariantList &r : std::as_const(lehrer.rows))
        lehrerName.insert(r.value(0).toLongLong(),
                          QStringLiteral("%1, %2").arg(feldText(r, 2), feldText(r, 3)));
    m_kurse.clear();
    db::ResultSet ids;
    zeilen(QStringLiteral("select ID from Kurse where Schuljahresabschnitts_ID=? order by ID"),
           {Schule.SJA_ID}, ids);
    // Starts with 0 as the earliest course. Entries that are passed over below keep it, and
    // KursBeziehungen recognises them by that.
    for (const QVariantList &r : std::as_const(ids.rows))
        m_kurse.append({r.value(0).toLongLong(), 0});
    schritt(QStringLiteral("Kurse"), int(m_kurse.size()));
    TJahrgangVerwalter &jv = jahrgaenge();
    const QString t = TerminTitel();
    int anzahl = 0;
    // Taken by reference, because the earliest course found below has to reach the list itself.
    for (TKurs &kurs : m_kurse) {
        weiter();
        db::ResultSet rs;
        nachschlagen(
            QStringLiteral("select K.ID, K.Jahrgang_ID, K.Fach_ID, K.KurzBez, K.KursartAllg, K.Lehrer_ID, "
                           "K.Jahrgaenge, F.FachKrz from Kurse K, EigeneSchule_Faecher F where K.ID=? and "
                           "F.ID=K.Fach_ID"),
            {kurs.ID}, rs);
        // The join with the subjects gives no row when the course has no valid subject. Such a
        // course gets no room and is not counted.
        if (rs.rows.isEmpty())
            continue;
        const QVariantList &r = rs.rows.constFirst();
        const QString jahrgaengeText = feldText(r, 6);
        QStringList jgIDs;
        // Entries that are no whole number (a trailing comma) are left out.
        for (const QString &e : jahrgaengeText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            // The conversion serves only as a test; the trimmed text is what is kept. From "5, 6,
            // x" the entries 5 and 6 remain.
            e.trimmed().toLongLong(&ok);
            if (ok)
                jgIDs << e.trimmed();
        }
        QString jgText, grade;
        // A filled Jahrgaenge column takes precedence over Jahrgang_ID. The short names of its
        // years are joined with commas and the grade stays empty, even if only one year is listed.
        // A grade is set only from the single year.
        if (!jahrgaengeText.isEmpty()) {
            QStringList krz;
            for (const QString &e : std::as_const(jgIDs))
                krz << jv.InternesKuerzel(e.toInt());
            jgText = krz.join(QLatin1Char(','));
        } else {
            jgText = jv.InternesKuerzel(r.value(1).toInt());
            grade = jv.ASDJahrgang(r.value(1).toInt());
        }
        jgText = jgText.trimmed();
        const qint64 fachID = r.value(2).toLongLong();
        const QString kurzBez = feldText(r, 3), kursart = feldText(r, 4), fachKrz = feldText(r, 7);
        // A course across several years, such as "5,6" without a Jahrgang_ID, is not traced back
        // and stands for itself. With one listed year, or with a Jahrgang_ID, the search takes
        // place.
        if (r.value(1).isNull() && jgIDs.size() > 1)
            kurs.Fruehester = kurs.ID;
        else
            kurs.Fruehester = FruehesterKurs(kurs.ID, fachID, kurzBez, kursart);
        const QString lehrerText =
            r.value(5).isNull() ? QString() : lehrerName.value(r.value(5).toLongLong());
        // All values go into one arg call, which replaces the marks in a single pass. A percent
        // sign followed by a digit in a course or teacher name is thus not taken for another mark,
        // as could happen with chained calls.
        const QString kurz =
            QStringLiteral("%1 (%2, %3, %4, %5)").arg(kurzBez, fachKrz, kursart, jgText, lehrerText);
        const QString lang =
            QStringLiteral("%1 - Kurs %2 (Fach: %3, Kursart: %4, Jahrgang: %5, Lehrkraft: %6)")
                .arg(t, kurzBez, fachKrz, kursart, jgText, lehrerText);
        // KursBeziehungen builds this identifier again from the two stored numbers, so the pattern
        // must stay the same in both places.
        const QString raum =
            QStringLiteral("%1-raum-kurs-%2-%3").arg(TerminID()).arg(kurs.Fruehester).arg(kurs.ID);
        gruppe(raum, TerminID(), QStringLiteral("4"), QStringLiteral("kurs"), kurz, lang, grade);
        gruppe(raum + QStringLiteral("-lehrer"), raum, QStringLiteral("5"), QStringLiteral("lehrer"),
               kurz + QStringLiteral(" - Lehrer"), lang + QStringLiteral(" - Lehrer"));
        gruppe(raum + QStringLiteral("-schueler"), raum, QStringLiteral("5"), QStringLiteral("schueler"),
               kurz + QStringLiteral(" - Schueler"), lang + QStringLiteral(" - Schueler"));
        ++anzahl;
    }
    protokoll(QStringLiteral("Kurse: %1").arg(anzahl));
    schrittEnde();
}

// Unlike classes and subjects, departments are not tested for students: each visible one of the
// section gets its room and three member groups. BereichBeziehungen later decides whether there is
// anyone to put into them.
void TPellagoExport::BereicheSchreiben()
{
    m_schritt = QStringLiteral("Bereiche");
    m_bereiche.clear();
    db::ResultSet rs;
    zeilen(QStringLiteral("select A.ID, A.Bezeichnung from EigeneSchule_Abteilungen A where A.Sichtbar=? and "
                          "A.Schuljahresabschnitts_ID=? order by A.Bezeichnung"),
           {QStringLiteral("+"), Schule.SJA_ID}, rs);
    schritt(QStringLiteral("Bereiche"), int(rs.rows.size()));
    const QString t = TerminTitel();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        weiter();
        m_bereiche.append(r.value(0).toLongLong());
        const QString n = IDNamePart(feldText(r, 1));
        const QString raum = TerminID() + QStringLiteral("-raum-bereich-") + n;
        gruppe(raum, TerminID(), QStringLiteral("4"), QStringLiteral("bereich-") + n,
               QStringLiteral("Bereich ") + n, t + QStringLiteral(" - Bereich ") + n);
        // The first word of each pair is both the end of the identifier and the level type, the
        // second is for display. BereichBeziehungen appends the same three endings.
        for (const auto &[suffix, wort] : {std::pair{"bereichsleiter", "Bereichsleiter"},
                                           std::pair{"lehrer", "Lehrer"}, std::pair{"schueler", "Schueler"}})
            gruppe(raum + QLatin1Char('-') + QLatin1String(suffix), raum, QStringLiteral("5"),
                   QLatin1String(suffix), QStringLiteral("Bereich %1 - %2").arg(n, QLatin1String(wort)),
                   QStringLiteral("%1 - Bereich %2 - %3").arg(t, n, QLatin1String(wort)));
    }
    protokoll(QStringLiteral("Bereiche: %1").arg(rs.rows.size()));
    schrittEnde();
}

// The list of subjects is not tied to a section, so the probe decides which are in use: at least
// one student to export must have a mark entry for the subject in the chosen section. Only these
// go into m_faecher and get their teachers from FachBeziehungen.
void TPellagoExport::FaecherSchreiben()
{
    m_schritt = QStringLiteral("Fächer");
    m_faecher.clear();
    db::ResultSet rs;
    zeilen(QStringLiteral(
               "select F.ID, F.FachKrz, F.StatistikKrz, F.Bezeichnung from EigeneSchule_Faecher F where "
               "F.Sichtbar=? order by F.FachKrz"),
           {QStringLiteral("+")}, rs);
    schritt(QStringLiteral("Fächer"), int(rs.rows.size()));
    const QString probe =
        QStringLiteral("select L.ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
                       "Schueler S where L.Fach_ID=? and A.ID=L.Abschnitt_ID and A.WechselNr=0 and "
                       "A.Schuljahresabschnitts_ID=? and S.ID=A.Schueler_ID and S.Geloescht=? and "
                       "S.Status in (%1) limit 1")
            .arg(statusMarken());
    const QString t = TerminTitel();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        weiter();
        const qint64 id = r.value(0).toLongLong();
        db::ResultSet p;
        // In this statement the subject and the section come first and the statuses last, so the
        // order of the values differs from the probe of the classes.
        nachschlagen(probe, QVariantList{id, Schule.SJA_ID, QStringLiteral("-")} + statusWerte(), p);
        if (p.rows.isEmpty())
            continue;
        m_faecher.append(id);
        const QString n = IDNamePart(feldText(r, 1));
        const QString bez = feldText(r, 3);
        const QString raum = TerminID() + QStringLiteral("-raum-fach-") + n;
        // The identifier is built from the short name, the titles from the full one. StatistikKrz
        // travels as the value of the tag named beside it; the empty grade only fills the place
        // before the two lists.
        gruppe(raum, TerminID(), QStringLiteral("4"), QStringLiteral("fach-") + n,
               QStringLiteral("Fach ") + bez, t + QStringLiteral(" - Fach ") + bez, QString(),
               {QStringLiteral("x-tessilkelv-subject-category")}, {feldText(r, 2)});
        gruppe(raum + QStringLiteral("-lehrer"), raum, QStringLiteral("5"), QStringLiteral("lehrer"),
               QStringLiteral("Fach %1 - Lehrer").arg(bez),
               QStringLiteral("%1 - Fach %2 - Lehrer").arg(t, bez));
    }
    protokoll(QStringLiteral("Fächer: %1").arg(rs.rows.size()));
    schrittEnde();
}

// Gives the identifier under which a person group is written and later receives its members. It
// starts from SchulID and not from TerminID, so it carries no term. For the two fixed kinds the
// group's name plays no part; for the others its name part tells them apart. Upper case makes the
// comparison independent of the spelling in the database.
QString TPellagoExport::gruppenMitgliedID(const QString &gruppenart, const QString &gruppenname) const
{
    const QString art = gruppenart.toUpper();
    if (art == QLatin1String("SCHULLEITUNG"))
        return SchulID() + QStringLiteral("-projekt-schulleitung");
    // The umlaut needs a UTF-16 literal here. QLatin1String would read the two UTF-8 bytes of the
    // letter as two characters, and the comparison would not match.
    if (art == QStringLiteral("SCHÜLERVERTRETUNG"))
        return SchulID() + QStringLiteral("-projekt-schuelervertretung");
    return SchulID() + QStringLiteral("-projekt-gruppe-") + IDNamePart(gruppenname);
}

// Person groups belong to the school and not to the term, so they hang below SchulID, with levels
// 6 and 7 instead of 4 and 5. Each gets the group itself and one group for its members, which
// PersonengruppenBeziehungen fills.
void TPellagoExport::PersonengruppenSchreiben()
{
    m_schritt = QStringLiteral("Personengruppen");
    m_personengruppen.clear();
    db::ResultSet rs;
    QString sql = QStringLiteral("select ID, Gruppenname, Gruppenart, SammelEMail from Personengruppen");
    QVariantList werte;
    // Condition and bound value are added together, so the number of marks fits in both cases.
    // PersonengruppenBeziehungen repeats the condition in its own query.
    if (PersonenGruppen) {
        sql += QStringLiteral(" where SammelEMail is not null and SammelEMail<>?");
        werte << QString();
    }
    zeilen(sql + QStringLiteral(" order by Gruppenname"), werte, rs);
    schritt(QStringLiteral("Personengruppen"), int(rs.rows.size()));
    for (const QVariantList &r : std::as_const(rs.rows)) {
        weiter();
        m_personengruppen.append(r.value(0).toLongLong());
        const QString name = feldText(r, 1), art = feldText(r, 2).toUpper();
        const QString id = gruppenMitgliedID(art, name);
        QString typ, kurz, lang, mKurz, mLang;
        // The kinds are told apart in the same way as in gruppenMitgliedID. A new fixed kind has
        // to be added in both places, or identifier and titles would no longer fit together.
        if (art == QLatin1String("SCHULLEITUNG")) {
            typ = QStringLiteral("schulleitung");
            kurz = lang = QStringLiteral("Schulleitung");
            mKurz = mLang = QStringLiteral("Schulleitung - Mitglieder");
        } else if (art == QStringLiteral("SCHÜLERVERTRETUNG")) {
            typ = QStringLiteral("schuelervertretung");
            kurz = lang = QStringLiteral("Schuelervertretung");
            mKurz = mLang = QStringLiteral("Schuelervertretung - Mitglieder");
        } else {
            const QString n = IDNamePart(name);
            typ = QStringLiteral("gruppe-") + n;
            kurz = QStringLiteral("Gruppe ") + n;
            lang = QStringLiteral("Personengruppe ") + n;
            mKurz = kurz + QStringLiteral(" - Mitglieder");
            mLang = lang + QStringLiteral(" - Mitglieder");
        }
        gruppe(id, SchulID(), QStringLiteral("6"), typ, kurz, lang);
        // The distribution address is attached to the member group, not to the group above it, as
        // the value of the tag.
        gruppe(id + QStringLiteral("-mitglied"), id, QStringLiteral("7"), QStringLiteral("mitglied"), mKurz,
               mLang, QString(), {QStringLiteral("x-tessilkelv-persongroup-email")}, {feldText(r, 3)});
    }
    protokoll(QStringLiteral("Personengruppen: %1").arg(rs.rows.size()));
    schrittEnde();
}
