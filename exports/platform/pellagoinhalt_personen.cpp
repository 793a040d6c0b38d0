// The persons of the sync document: students (with their guardians' addresses), teachers and
// staff, training companies and trainers; they fill the ID maps that the memberships use.

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "exports/platform/pellagoinhalt.h"

// The student list's joins and condition with our own select list and order; the condition's
// values stay bound by name.
QString TPellagoExport::AuswahlSQL(const QString &selectListe, const QString &bedingung, bool sqlite)
{
    const QString basis = SchuelerListeBasisSQL();
    // Everything from " from Schueler " onwards is kept from the base, so its own column list is
    // replaced. The base has to contain exactly this text, blanks included, and must already have
    // a where clause, because the condition below is added with AND.
    QString sql =
        QStringLiteral("select ") + selectListe + basis.mid(basis.indexOf(QLatin1String(" from Schueler ")));
    // The brackets keep an OR inside the condition: "a OR b" becomes "... AND (a OR b)", whereas
    // without them b alone would bypass the base's own restrictions. A blank condition adds
    // nothing, since "AND ()" is not valid SQL.
    if (!bedingung.trimmed().isEmpty())
        sql += QStringLiteral(" AND (") + bedingung + QLatin1Char(')');
    sql += QStringLiteral(" order by Schueler.Name, Schueler.Vorname");
    // The adaptation to SQLite comes last so that it covers the added condition and the order as
    // well as the base.
    return sqlite ? SchuelerListeSQLiteAnpassen(sql) : sql;
}

// Notes a missing or malformed address in m_probleme and does nothing for a valid one; the person
// is exported in either case. An empty address yields for example "Lehrkraft/Personal: Muster,
// Eva: E-Mail-Adresse fehlt". All four texts go into one arg() call, so a "%1" inside a name is
// not taken for a placeholder.
void TPellagoExport::problemEMail(const QString &prefix, const QString &name, const QString &vorname,
                                  const QString &adresse)
{
    if (adresse.isEmpty())
        m_probleme.append(QStringLiteral("%1 %2, %3: %4")
                              .arg(prefix, name, vorname, QStringLiteral("E-Mail-Adresse fehlt")));
    else if (EMailFalsch(adresse))
        m_probleme.append(
            QStringLiteral("%1 %2, %3: %4")
                .arg(prefix, name, vorname, QStringLiteral("Falsche E-Mail-Adresse ") + adresse));
}

// Has to run before BetriebeSchreiben() and AusbilderSchreiben(), which walk the m_schuelerIDs
// collected here, and after m_jahrgangKrz has been filled, as otherwise the grade of each student
// is "?".
void TPellagoExport::SchuelerSchreiben()
{
    m_schritt = QStringLiteral("Schüler");
    db::ResultSet rs;
    // Both branches must deliver the same eleven columns in the same order, because the loop below
    // reads them by position (0 is the ID, 10 the Jahrgang_ID).
    if (AktAuswahl) {
        // The named values of the list's condition are bound by name.
        rs = db::ResultSet();
        if (!m_conn.select(
                AuswahlSQL(QStringLiteral("Schueler.ID, Schueler.GU_ID, Schueler.Status, Schueler.Name, "
                                          "Schueler.Vorname, Schueler.Geschlecht, Schueler.Geburtsdatum, "
                                          "Schueler.EMail, Schueler.SchulEmail, Schueler.Volljaehrig, "
                                          "SchuelerLernabschnittsdaten.Jahrgang_ID"),
                           Auswahl.Bedingung, m_conn.kind() == db::DriverKind::SQLite),
                rs, Auswahl.Werte)) {
            // A failed query is noted as a problem and leaves an empty result, so the step still
            // finishes, with no students.
            rs = db::ResultSet();
            m_probleme.append(QStringLiteral("Schritt \"Schüler\": Daten konnten nicht gelesen werden: %1")
                                  .arg(m_conn.lastErrorText()));
        }
    } else {
        // The values follow the order of the question marks: section, deletion flag, then the
        // statuses. statusMarken() and statusWerte() therefore have to agree in number.
        zeilen(
            QStringLiteral("select S.ID, S.GU_ID, S.Status, S.Name, S.Vorname, S.Geschlecht, S.Geburtsdatum, "
                           "S.EMail, S.SchulEmail, S.Volljaehrig, A.Jahrgang_ID from Schueler S, "
                           "SchuelerLernabschnittsdaten A where S.Schuljahresabschnitts_ID=? and "
                           "S.Geloescht=? and S.Status in (%1) and A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 order by "
                           "S.Name, S.Vorname")
                .arg(statusMarken()),
            QVariantList{Schule.SJA_ID, QStringLiteral("-")} + statusWerte(), rs);
    }
    schritt(QStringLiteral("Schüler"), int(rs.rows.size()));
    TPerson *p = m_writer.Person();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const qint64 id = r.value(0).toLongLong();
        // School 123456 and student 42 give "123456-42"; the document's person ID puts "ID-" in
        // front. The text without that prefix is what the maps keep.
        const QString idText = QStringLiteral("%1-%2").arg(Schulnr).arg(id);
        // m_schuelerIDs and m_schuelerTexte run in parallel, the same index meaning the same
        // student, while m_schuelerText finds the text by ID.
        m_schuelerIDs.append(id);
        m_schuelerTexte.append(idText);
        m_schuelerText.insert(id, idText);
        const QVariant jgID = r.value(10);
        QString jahrgang = QStringLiteral("?");
        // A missing grade and one that is not in the map both keep the "?".
        if (!jgID.isNull() && m_jahrgangKrz.contains(jgID.toLongLong()))
            jahrgang = m_jahrgangKrz.value(jgID.toLongLong()).first;
        const QString name = feldText(r, 3), vorname = feldText(r, 4);
        // One TPerson object serves all rows, so Init() has to come before the fields are set, or
        // values of the previous student could be carried over.
        p->Init();
        p->ForceNames = false;
        p->ID = QStringLiteral("ID-") + idText;
        p->FamilyName = name;
        p->GivenName = vorname;
        p->Birthday = r.value(6).isNull() ? QDate() : r.value(6).toDate();
        // EMail has priority; SchulEmail is used only when EMail is empty.
        p->EMail = feldText(r, 7).isEmpty() ? feldText(r, 8) : feldText(r, 7);
        p->Systemrole = QStringLiteral("User");
        p->Institutionrole = QStringLiteral("Student");
        // Tags and values are matched by position, so whatever is appended to one list must be
        // appended to the other. With two guardian addresses both lists have four entries: state,
        // grade, address, address.
        p->ExtensionListTags = {QStringLiteral("x-tessilkelv-person-state"),
                                QStringLiteral("x-tessilkelv-grade")};
        p->ExtensionListValues = {feldText(r, 2), jahrgang};
        problemEMail(QStringLiteral("Schüler/-in:"), name, vorname, p->EMail);
        // Guardians are looked up only if Volljaehrig is exactly "-"; an empty value does not
        // count as under age. SLDaten switches the lookup off altogether.
        if (!SLDaten && feldText(r, 9) == QLatin1String("-")) {
            db::ResultSet erz;
            nachschlagen(QStringLiteral("select ErzEMail, Name1, Vorname1 from SchuelerErzAdr where "
                                        "ErzAnschreiben=? and Schueler_ID=? order by ID"),
                         {QStringLiteral("+"), id}, erz);
            for (const QVariantList &e : std::as_const(erz.rows)) {
                const QString mail = feldText(e, 0);
                if (mail.isEmpty())
                    continue;
                p->ExtensionListTags.append(QStringLiteral("x-tessilkelv-person-parentmail"));
                p->ExtensionListValues.append(mail);
                // Empty addresses were skipped above, so only malformed ones are reported here,
                // under the guardian's own name; the address is exported nevertheless.
                if (EMailFalsch(mail))
                    problemEMail(QStringLiteral("Erzieher: "), feldText(e, 1), feldText(e, 2), mail);
            }
        }
        p->Write();
        weiter();
    }
    protokoll(QStringLiteral("Schüler: %1").arg(rs.rows.size()));
    schrittEnde();
}

void TPellagoExport::LehrerSchreiben()
{
    m_schritt = QStringLiteral("Lehrer");
    db::ResultSet rs;
    zeilen(QStringLiteral(
               "select ID, Nachname, Vorname, Email, EMailDienstlich, PersonTyp, IdentNr1, SerNr from "
               "K_Lehrer where FuerExport=? and Sichtbar=? and Nachname is not null order by Nachname, "
               "Vorname"),
           {QStringLiteral("+"), QStringLiteral("+")}, rs);
    schritt(QStringLiteral("Lehrer"), int(rs.rows.size()));
    TPerson *p = m_writer.Person();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // Called before the skips so that it runs once per row and matches the total passed to
        // schritt().
        weiter();
        const QString typ = feldText(r, 5);
        // A row without PersonTyp is left out of the maps entirely, unlike an unknown kind, which
        // is recorded with an empty text.
        if (typ.isEmpty())
            continue;
        const qint64 id = r.value(0).toLongLong();
        QString rolle, idText;
        // Teachers are identified by IdentNr1 and SerNr, the other kinds by school number and row
        // ID. The leading X separates these from students: staff member 42 becomes "X123456-42",
        // student 42 "123456-42".
        if (typ == QLatin1String("LEHRKRAFT")) {
            rolle = QStringLiteral("faculty");
            idText = QStringLiteral("%1-%2").arg(feldText(r, 6), feldText(r, 7));
        } else if (typ == QLatin1String("SEKRETARIAT") || typ == QLatin1String("PERSONAL")) {
            rolle = QStringLiteral("staff");
            idText = QStringLiteral("X%1-%2").arg(Schulnr).arg(id);
        } else if (typ == QLatin1String("EXTERN") || typ == QLatin1String("SONSTIGE")) {
            rolle = QStringLiteral("extern");
            idText = QStringLiteral("X%1-%2").arg(Schulnr).arg(id);
        }
        // Any other kind has no identifier: no person and, by the empty text, no membership.
        m_lehrerIDs.append(id);
        m_lehrerTexte.append(idText);
        m_lehrerText.insert(id, idText);
        if (idText.isEmpty())
            continue;
        const QString name = feldText(r, 1), vorname = feldText(r, 2);
        p->Init();
        p->ForceNames = false;
        p->ID = QStringLiteral("ID-") + idText;
        p->FamilyName = name;
        p->GivenName = vorname;
        p->EMail = feldText(r, 3).isEmpty() ? feldText(r, 4) : feldText(r, 3);
        p->Systemrole = QStringLiteral("User");
        p->Institutionrole = rolle;
        problemEMail(QStringLiteral("Lehrkraft/Personal:"), name, vorname, p->EMail);
        p->Write();
    }
    protokoll(QStringLiteral("Lehrer: %1").arg(rs.rows.size()));
    schrittEnde();
}

void TPellagoExport::BetriebeSchreiben()
{
    // Companies are reached through the exported students, so the total is the number of students,
    // not of companies.
    schritt(QStringLiteral("Betriebe"), int(m_schuelerIDs.size()));
    m_betriebe.clear();
    TPerson *p = m_writer.Person();
    for (qint64 sid : std::as_const(m_schuelerIDs)) {
        weiter();
        db::ResultSet rs;
        nachschlagen(
            QStringLiteral("select B.ID,B.GU_ID, B.AllgAdrName1, B.AllgAdrName2, B.AllgAdrEmail from "
                           "K_AllgAdresse B, Schueler_AllgAdr SA where SA.Schueler_ID=? and "
                           "B.ID=SA.Adresse_ID order by SA.Vertragsbeginn desc"),
            {sid}, rs);
        if (rs.rows.isEmpty())
            continue;
        // The rows are sorted by start of contract, latest first, so each student contributes at
        // most the company of the most recent contract.
        const QVariantList &r = rs.rows.constFirst();
        const qint64 id = r.value(0).toLongLong();
        // Several students may share a company; it is written for the first of them only, which
        // keeps its person ID unique in the document.
        if (m_betriebe.contains(id))
            continue;
        m_betriebe.append(id);
        p->Init();
        p->ForceNames = false;
        // Companies and trainers are identified by their GUID without the braces, not by school
        // number and row ID.
        p->ID = QStringLiteral("ID-") + GuidOhneKlammern(feldText(r, 1));
        p->FamilyName = feldText(r, 2);
        p->GivenName = feldText(r, 3);
        p->EMail = feldText(r, 4);
        p->Systemrole = QStringLiteral("User");
        p->Institutionrole = QStringLiteral("Company");
        p->Write();
    }
    protokoll(QStringLiteral("Betriebe: %1").arg(m_betriebe.size()));
    schrittEnde();
}

void TPellagoExport::AusbilderSchreiben()
{
    schritt(QStringLiteral("Ausbilder/Betreuer"), int(m_schuelerIDs.size()));
    m_ausbilder.clear();
    TPerson *p = m_writer.Person();
    for (qint64 sid : std::as_const(m_schuelerIDs)) {
        weiter();
        db::ResultSet rs;
        // The join drops contracts without a contact person. If the newest contract names none but
        // an older one does, the older one's trainer is taken.
        nachschlagen(
            QStringLiteral("select A.ID, A.GU_ID, A.Name, A.Vorname, A.Email from AllgAdrAnsprechpartner A, "
                           "Schueler_AllgAdr SA where SA.Schueler_ID=? and A.ID=SA.Ansprechpartner_ID "
                           "order by SA.Vertragsbeginn desc"),
            {sid}, rs);
        if (rs.rows.isEmpty())
            continue;
        const QVariantList &r = rs.rows.constFirst();
        const qint64 id = r.value(0).toLongLong();
        // A trainer who looks after several students is written once, as with the companies.
        if (m_ausbilder.contains(id))
            continue;
        m_ausbilder.append(id);
        const QString name = feldText(r, 2), vorname = feldText(r, 3);
        p->Init();
        p->ForceNames = false;
        p->ID = QStringLiteral("ID-") + GuidOhneKlammern(feldText(r, 1));
        p->FamilyName = name;
        p->GivenName = vorname;
        p->EMail = feldText(r, 4);
        p->Systemrole = QStringLiteral("User");
        p->Institutionrole = QStringLiteral("Trainer");
        problemEMail(QStringLiteral("Ausbilder/Betreuer"), name, vorname, p->EMail);
        p->Write();
    }
    protokoll(QStringLiteral("Ausbilder/Betreuer: %1").arg(m_ausbilder.size()));
    schrittEnde();
}
