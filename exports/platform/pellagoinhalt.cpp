/*
 * Builds the export document from the school database and packs it into a password-protected ZIP
 * archive. SchulDatenLesen fills Schule, from which the identifiers of school and term are formed;
 * DokumentSchreiben then runs the steps in a fixed order, each adding to m_writer, and Speichern
 * packs the result and calls Init() on the writer. Failed reads take one of two ways: zeilen
 * collects them in m_probleme and the run goes on, nachschlagen throws and the run ends. The
 * optional callbacks report step, progress and protocol to the caller.
 */
#include "exports/platform/pellagoinhalt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>

#include "core/db/connection.h"
#include "platform/zip/ckzipper.h"

TPellagoExport::TPellagoExport(db::Connection &conn) : m_conn(conn) {}

TPellagoExport::~TPellagoExport() = default;

// --- helpers

bool TPellagoExport::zeilen(const QString &sql, const QVariantList &werte, db::ResultSet &rs)
{
    // Emptied before the query and again after a failure, so a caller may ignore the return value
    // and just loop over the rows: it then sees none instead of those of an earlier query.
    rs = db::ResultSet();
    if (AbfrageBeobachter)
        AbfrageBeobachter(sql, werte);
    if (m_conn.select(sql, rs, werte))
        return true;
    rs = db::ResultSet();
    // One line per step and message: a failing statement inside a loop would repeat it.
    const QString fehler = m_conn.lastErrorText();
    // Step and message together form the key, so two different errors within one step are both
    // listed, while the same error is listed again for another step.
    const QString schluessel = m_schritt + QLatin1Char('\n') + fehler;
    if (!m_problemSchritte.contains(schluessel)) {
        m_problemSchritte.insert(schluessel);
        m_probleme.append(QStringLiteral("Schritt \"%1\": Daten konnten nicht gelesen werden: %2")
                              .arg(m_schritt.isEmpty() ? QStringLiteral("Schuldaten") : m_schritt, fehler));
    }
    return false;
}

// For look-ups a run cannot do without. The Fehler thrown here is caught in DokumentSchreiben, so
// call this only from the steps inside its try block.
void TPellagoExport::nachschlagen(const QString &sql, const QVariantList &werte, db::ResultSet &rs)
{
    rs = db::ResultSet();
    if (AbfrageBeobachter)
        AbfrageBeobachter(sql, werte);
    if (!m_conn.select(sql, rs, werte))
        throw Fehler{QStringLiteral("Schritt \"%1\": %2").arg(m_schritt, m_conn.lastErrorText())};
}

void TPellagoExport::schritt(const QString &label, int anzahl)
{
    // Set even when no callback is installed, because zeilen and nachschlagen name the step in
    // their error texts.
    m_schritt = label;
    if (SchrittAnzeige)
        SchrittAnzeige(label);
    if (FortschrittMaximum)
        FortschrittMaximum(anzahl);
}

void TPellagoExport::weiter()
{
    if (FortschrittWeiter)
        FortschrittWeiter();
}

// Resets the progress only; the step name stays in m_schritt and still labels errors until the
// next step sets its own.
void TPellagoExport::schrittEnde()
{
    if (FortschrittMaximum)
        FortschrittMaximum(0);
}

void TPellagoExport::protokoll(const QString &zeile)
{
    // Kept here as well as passed on, so the protocol is complete even without a ProtokollZeile
    // callback.
    m_protokoll.append(zeile);
    if (ProtokollZeile)
        ProtokollZeile(zeile);
}

void TPellagoExport::ProtokollStart()
{
    // Drops the lines of the previous run, so this has to come before anything that should appear
    // in the protocol of this one.
    m_protokoll.clear();
    // Uhr replaces the system clock when set; the protocol, the archive name and the writer all
    // take it, so a fixed clock gives repeatable output.
    const QDateTime jetzt = Uhr ? Uhr() : QDateTime::currentDateTime();
    protokoll(QStringLiteral("##  %1 START: %2")
                  .arg(QStringLiteral("Pellago-Export"),
                       QLocale(QLocale::German).toString(jetzt, QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    protokoll(QString());
    protokoll(QStringLiteral("Anzahl exportierter Daten:"));
}

void TPellagoExport::ProtokollEnde()
{
    const QDateTime jetzt = Uhr ? Uhr() : QDateTime::currentDateTime();
    protokoll(QStringLiteral("##  %1 ENDE: %2")
                  .arg(QStringLiteral("Pellago-Export"),
                       QLocale(QLocale::German).toString(jetzt, QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
}

void TPellagoExport::ProtokollAbbruch()
{
    protokoll(QStringLiteral("Abbruch des Exportes"));
}

QString TPellagoExport::StatusListe() const
{
    // Builds the same codes in the same order as m_status in DokumentSchreiben, but from the
    // current options: with both set the result is "2,6,3".
    return QStringLiteral("2") + (Externe ? QStringLiteral(",6") : QString()) +
           (Beurlaubt ? QStringLiteral(",3") : QString());
}

QString TPellagoExport::statusMarken() const
{
    // One placeholder per entry of m_status, so three codes give "?,?,?". The values of
    // statusWerte have to be bound at the same place in the statement, in the same number. During
    // a run the list is never empty, as 2 is always in it.
    QStringList l;
    for (qsizetype i = 0; i < m_status.size(); ++i)
        l << QStringLiteral("?");
    return l.join(QLatin1Char(','));
}

QVariantList TPellagoExport::statusWerte() const
{
    QVariantList l;
    for (int s : m_status)
        l << s;
    return l;
}

TJahrgangVerwalter &TPellagoExport::jahrgaenge()
{
    // Uses the manager JahrgangVerwalter() supplies if there is one, otherwise this object's own.
    // DokumentSchreiben sets connection and school number on whichever it gets, so a supplied
    // manager keeps those settings afterwards.
    TJahrgangVerwalter *v = JahrgangVerwalter();
    return v ? *v : m_eigeneJahrgaenge;
}

void TPellagoExport::gruppe(const QString &id, const QString &parent, const QString &level,
                            const QString &levelType, const QString &kurz, const QString &lang,
                            const QString &grade, const QStringList &tags, const QStringList &werte)
{
    TGroup *g = m_writer.Group();
    // Init() comes before the fields are set and Write() after them; a field set later would miss
    // the entry. Tags and values belong together by position, so both lists need the same length.
    g->Init();
    g->ID = id;
    g->Source_ID = parent;
    g->Scheme = QStringLiteral("PELLAGO");
    g->Level = level;
    g->LevelType = levelType;
    g->ShortName = kurz;
    g->LongName = lang;
    g->Grade = grade;
    g->ExtensionListTags = tags;
    g->ExtensionListValues = werte;
    g->Write();
}

// The first argument is the identifier of the group, the second that of the person or group that
// belongs to it; swapping them would reverse the relation.
void TPellagoExport::mitglied(const QString &gruppe, const QString &memberID)
{
    TMembership *m = m_writer.Membership();
    m->Init();
    m->Membership_ID = gruppe;
    m->Member_ID = memberID;
    m->Write();
}

// --- identifiers

QString TPellagoExport::JahrText() const
{
    // Takes the last two digits of the following year: 2023 gives "2023/24", and 1999 gives
    // "1999/00", because "2000" is cut from its third character on.
    return QStringLiteral("%1/%2").arg(Schule.Schuljahr).arg(QString::number(Schule.Schuljahr + 1).mid(2, 2));
}

QString TPellagoExport::TerminSchluessel() const
{
    // Year and term without a separator: 2023 and term 1 give "20231".
    return QStringLiteral("%1%2").arg(Schule.Schuljahr).arg(Schule.Abschnitt);
}

QString TPellagoExport::TerminTitel() const
{
    return QStringLiteral("Schuljahr %1 - %2. %3")
        .arg(JahrText())
        .arg(Schule.Abschnitt)
        .arg(Schule.AbschnittName);
}

QString TPellagoExport::SchulID() const
{
    // With the default carrier number and school 123456 this gives "ID-99995-123456", and TerminID
    // makes "ID-99995-123456-20231" of it. Other identifiers are built on these, so a change here
    // alters them too.
    return QStringLiteral("ID-%1-%2").arg(Schule.SchultraegerNr).arg(Schulnr);
}

QString TPellagoExport::TerminID() const
{
    return SchulID() + QLatin1Char('-') + TerminSchluessel();
}

QString TPellagoExport::IDNamePart(const QString &text)
{
    // Characters are replaced one by one and runs are not merged: "Bio: 5/6" becomes "Bio--5-6".
    // Different texts can give the same result, "a b" and "a/b" both "a-b", so this part alone
    // does not make an identifier unique.
    QString s = text;
    for (const char16_t c : {u' ', u'{', u'}', u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        s.replace(QChar(c), QLatin1Char('-'));
    s.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    s.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    s.replace(QStringLiteral("Ä"), QStringLiteral("Ae"));
    s.replace(QStringLiteral("Ö"), QStringLiteral("Oe"));
    s.replace(QStringLiteral("Ü"), QStringLiteral("Ue"));
    s.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    s.replace(QLatin1Char('&'), QLatin1Char('_'));
    s.replace(QLatin1Char('\''), QLatin1Char('_'));
    return s;
}

bool TPellagoExport::EMailFalsch(const QString &adresse)
{
    // True means the address is rejected. Trimming serves only this test for blank text; an
    // address with a space before or after it is still rejected by the character check below.
    if (adresse.trimmed().isEmpty())
        return true;
    // Lower case lets the small umlauts in the list catch the capital ones too.
    const QString klein = adresse.toLower();
    for (const QString &z :
         {QStringLiteral(" "), QStringLiteral("ä"), QStringLiteral("ö"), QStringLiteral("ü"),
          QStringLiteral("ß"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("("),
          QStringLiteral(")"), QStringLiteral(":")})
        if (klein.contains(z))
            return true;
    // Needs at least one character on each side of the "@": "@b.de" has it at 0, "a@" at the last
    // position.
    const qsizetype at = adresse.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == adresse.size() - 1)
        return true;
    const QString domain = adresse.mid(at + 1);
    if (domain.contains(QLatin1Char('@')))
        return true;
    if (domain.size() < 2)
        return true;
    // The first dot must lie inside the domain: "b.de" has it at 1 and passes, ".de" has it at 0,
    // "b." at the end, and "localhost" none, which gives -1.
    const qsizetype punkt = domain.indexOf(QLatin1Char('.'));
    return punkt <= 0 || punkt == domain.size() - 1;
}

QString TPellagoExport::GuidOhneKlammern(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('{'));
    s.remove(QLatin1Char('}'));
    return s;
}

QString TPellagoExport::PersonIDText(const QString &kind, qint64 id) const
{
    // An unknown kind or an id missing from the map gives an empty text, which callers have to
    // take as "not in the export".
    if (kind == QLatin1String("L"))
        return m_lehrerText.value(id);
    if (kind == QLatin1String("S"))
        return m_schuelerText.value(id);
    return QString();
}

// --- school data

bool TPellagoExport::SchulDatenLesen(const TPellagoSchullisten &listen, QString *fehler)
{
    // Reset first, so a failed read does not leave the data of another school behind.
    Schule = TPellagoSchulDaten();
    db::ResultSet rs;
    if (!m_conn.select(QStringLiteral("select ES.*, SJA.Jahr, SJA.Abschnitt from EigeneSchule ES, "
                                      "Schuljahresabschnitte SJA where ES.Schulnr=? and "
                                      "SJA.ID=ES.Schuljahresabschnitts_ID"),
                       rs, {QString::number(Schulnr)}) ||
        rs.rows.isEmpty()) {
        // Tells two cases apart: the query worked but found no school, or the database reported an
        // error, whose text is then passed on.
        if (fehler)
            *fehler = rs.rows.isEmpty() && m_conn.lastError().isEmpty()
                          ? QStringLiteral("Die Daten der Schule %1 wurden nicht gefunden.").arg(Schulnr)
                          : m_conn.lastErrorText();
        return false;
    }
    const QVariantList &r = rs.rows.constFirst();
    const auto wert = [&](const char *name) { return r.value(rs.indexOf(QLatin1String(name))); };
    // The term's columns come last, after every column of the school.
    const int n = int(rs.columns.size());
    // Read by position, since a name look-up could hit a school column of the same name. A column
    // added to the end of the select would shift both values.
    Schule.Schuljahr = r.value(n - 2).toInt();
    Schule.Abschnitt = r.value(n - 1).toInt();
    Schule.SJA_ID = wert("Schuljahresabschnitts_ID").toLongLong();
    Schule.SchulnameLang = wert("Bezeichnung1").toString();
    Schule.AnzJGS_Jahr = wert("AnzJGS_Jahr").toInt();
    Schule.SchulformNr = wert("SchulformNr").toString().trimmed();
    Schule.BezAbschnitt1 = wert("BezAbschnitt1").toString();
    Schule.BezAbschnitt2 = wert("BezAbschnitt2").toString();

    QString traegerNr, kurzBez;
    // Both look-ups are optional callbacks, and the carrier is asked for only when the school was
    // found, because its number comes from there.
    if (listen.Schule && listen.Schule(QString::number(Schulnr), traegerNr, kurzBez)) {
        Schule.SchultraegerNr = traegerNr.trimmed();
        Schule.SchulnameKrz = kurzBez.trimmed();
        QString abez1, krz, art, regSchl;
        if (listen.Schultraeger && listen.Schultraeger(Schule.SchultraegerNr, abez1, krz, art, regSchl)) {
            Schule.SchultraegerLang = abez1.trimmed();
            Schule.SchultraegerKrz = krz.trimmed();
            Schule.SchultraegerArt = art.trimmed();
            Schule.Kreisnr = regSchl.trimmed();
        }
    }
    // Fills only what is still empty, field by field, so a carrier with some values missing keeps
    // the others. Without the number, SchulID would have a gap between its two hyphens.
    const auto vorgabe = [](QString &wert, const char *text) {
        if (wert.isEmpty())
            wert = QString::fromUtf8(text);
    };
    vorgabe(Schule.SchultraegerNr, "99995");
    vorgabe(Schule.SchultraegerLang, "Sonstiger Schulträger");
    vorgabe(Schule.SchultraegerKrz, "Sonstiger Schulträger");
    vorgabe(Schule.SchultraegerArt, "99");
    vorgabe(Schule.Kreisnr, "999999");
    return true;
}

bool TPellagoExport::PersonengruppenBereinigen(QString *fehler)
{
    // Only members whose person is gone: teachers merely not marked for export stay members
    // (the document leaves them out by their empty identifier).
    db::Transaction t(m_conn);
    // The deletes and the commit form one chain: the first failure skips the rest and t is left
    // without a commit, so the three clean-ups take effect together or not at all. Rows without a
    // Person_ID are kept.
    const bool ok =
        m_conn.execute(
            QStringLiteral("delete from Personengruppen_Personen where Person_ID is not null and "
                           "PersonArt=? and not exists (select E.ID from SchuelerErzAdr E, Schueler S "
                           "where E.ID=Personengruppen_Personen.Person_ID and S.ID=E.Schueler_ID and "
                           "S.Geloescht=?)"),
            {QStringLiteral("E"), QStringLiteral("-")}) &&
        m_conn.execute(QStringLiteral("delete from Personengruppen_Personen where Person_ID is not null and "
                                      "PersonArt=? and not exists (select L.ID from K_Lehrer L where "
                                      "L.ID=Personengruppen_Personen.Person_ID)"),
                       {QStringLiteral("L")}) &&
        m_conn.execute(QStringLiteral("delete from Personengruppen_Personen where Person_ID is not null and "
                                      "PersonArt=? and not exists (select S.ID from Schueler S where "
                                      "S.ID=Personengruppen_Personen.Person_ID and S.Geloescht=?)"),
                       {QStringLiteral("S"), QStringLiteral("-")}) &&
        t.commit();
    // Read while t still exists, so ending the transaction cannot replace the message first.
    if (!ok && fehler)
        *fehler = m_conn.lastErrorText();
    return ok;
}

// --- organisation units

void TPellagoExport::OrganisationSchreiben()
{
    // Set directly instead of through schritt(), so this step names itself in errors but does not
    // change the label or the progress.
    m_schritt = QStringLiteral("Organisation");
    const QString traeger = QStringLiteral("ID-%1").arg(Schule.SchultraegerNr);
    const QString schule = SchulID();
    const QString termin = TerminID();
    const QString raum = termin + QStringLiteral("-raum-schule");
    // The groups form a tree of five levels: carrier, school, term, everyone, and below that
    // teachers and students. Each names its parent by identifier and is written after it; the
    // topmost has an empty parent.
    gruppe(traeger, QString(), QStringLiteral("1"), Schule.SchultraegerNr, Schule.SchultraegerKrz,
           Schule.SchultraegerLang, QString(),
           {QStringLiteral("x-tessilkelv-owner-type"), QStringLiteral("x-tessilkelv-owner-district")},
           {Schule.SchultraegerArt, Schule.Kreisnr});
    gruppe(
        schule, traeger, QStringLiteral("2"), QString::number(Schulnr), Schule.SchulnameKrz,
        Schule.SchulnameLang, QString(),
        {QStringLiteral("x-tessilkelv-department-type"),
         QStringLiteral("x-tessilkelv-department-structure-levels"),
         QStringLiteral("x-tessilkelv-department-structure-parts")},
        {Schule.SchulformNr, QString::number(Schule.AnzJGS_Jahr), QString::number(Schule.AnzahlAbschnitte)});
    gruppe(termin, schule, QStringLiteral("3"), TerminSchluessel(),
           QStringLiteral("%1-%2").arg(JahrText()).arg(Schule.Abschnitt), TerminTitel(), QString(),
           {QStringLiteral("x-tessilkelv-structure-year"), QStringLiteral("x-tessilkelv-structure-part")},
           {QString::number(Schule.Schuljahr), QString::number(Schule.Abschnitt)});
    gruppe(raum, termin, QStringLiteral("4"), QStringLiteral("schule"), QStringLiteral("Alle"),
           TerminTitel() + QStringLiteral(" - Alle"));
    // The identifiers grow along the tree, here to "...-20231-raum-schule-lehrer", so anything
    // that refers to these groups has to append exactly the same endings.
    gruppe(raum + QStringLiteral("-lehrer"), raum, QStringLiteral("5"), QStringLiteral("lehrer"),
           QStringLiteral("Alle - Lehrer"), TerminTitel() + QStringLiteral(" - Alle - Lehrer"));
    gruppe(raum + QStringLiteral("-schueler"), raum, QStringLiteral("5"), QStringLiteral("schueler"),
           QStringLiteral("Alle - Schueler"), TerminTitel() + QStringLiteral(" - Alle - Schueler"));
}

// --- a run

bool TPellagoExport::DokumentSchreiben(QString *fehler)
{
    // Holds the student status codes for this run; statusMarken and statusWerte read it, so it is
    // rebuilt before the first step.
    m_status = {2};
    if (Externe)
        m_status << 6;
    if (Beurlaubt)
        m_status << 3;
    // The same object serves several runs. Anything left from the last one would mix old persons
    // and groups into the new document, and old keys in m_problemSchritte would suppress errors
    // that occur again.
    m_probleme.clear();
    m_problemSchritte.clear();
    m_schuelerIDs.clear();
    m_schuelerTexte.clear();
    m_schuelerText.clear();
    m_lehrerIDs.clear();
    m_lehrerTexte.clear();
    m_lehrerText.clear();
    m_betriebe.clear();
    m_ausbilder.clear();
    m_klassen.clear();
    m_kurse.clear();
    m_bereiche.clear();
    m_faecher.clear();
    m_personengruppen.clear();
    m_klassenlehrerGeladen = false;
    m_klassenlehrer.clear();

    m_writer.Namespace = Namespace;
    m_writer.DateFormat = QStringLiteral("YYYY-MM-DD");
    m_writer.Encoding = QStringLiteral("UTF-8");
    m_writer.Source = QStringLiteral("ZADORADADO-") + TessilVersion;
    m_writer.Target = QStringLiteral("PELLAGO-3.0.1.14");
    m_writer.WriteType = QStringLiteral("SYNC-1.0");
    m_writer.Uhr = Uhr;
    m_writer.Init();

    // zeilen puts this name into its error text, and no schritt() call has set one for this run
    // yet.
    m_schritt = QStringLiteral("Jahrgänge");
    m_jahrgangKrz.clear();
    db::ResultSet jg;
    zeilen(QStringLiteral("select ID, InternKrz, ASDJahrgang from EigeneSchule_Jahrgaenge"), {}, jg);
    for (const QVariantList &r : std::as_const(jg.rows))
        m_jahrgangKrz.insert(r.value(0).toLongLong(), {r.value(1).toString(), r.value(2).toString()});
    TJahrgangVerwalter &v = jahrgaenge();
    v.Connection = &m_conn;
    QString jgFehler;
    // A failure here goes on the problem list and does not stop the run; one without a text is
    // passed over.
    if (!v.setSchulnr(Schulnr, &jgFehler) && !jgFehler.isEmpty())
        m_probleme.append(
            QStringLiteral("Schritt \"Jahrgänge\": Daten konnten nicht gelesen werden: %1").arg(jgFehler));

    // Declared before the transaction, so it is destroyed after the transaction has ended.
    db::StatementCache cache(m_conn);
    // One read transaction: the document shows one state of the school, and SQLite takes its
    // file lock once instead of once per look-up. Nothing is written; it is rolled back.
    std::optional<db::Transaction> lesen;
    // If the caller already has a transaction open, the reads simply run inside it and no second
    // one is begun.
    if (!m_conn.inTransaction())
        lesen.emplace(m_conn);
    try {
        // Persons and groups are written first, the relations between them afterwards. The steps
        // skipped for SLDaten come in pairs: each BetriebeSchreiben, AusbilderSchreiben or
        // BereicheSchreiben has its relation step under the same condition. Changing one without
        // the other would leave relations to entries that were not written.
        SchuelerSchreiben();
        LehrerSchreiben();
        if (!SLDaten) {
            BetriebeSchreiben();
            AusbilderSchreiben();
        }
        OrganisationSchreiben();
        KlassenSchreiben();
        KurseSchreiben();
        if (!SLDaten)
            BereicheSchreiben();
        FaecherSchreiben();
        PersonengruppenSchreiben();
        LehrerBeziehungen();
        SchuelerBeziehungen();
        if (!SLDaten) {
            BetriebeBeziehungen();
            AusbilderBeziehungen();
            BereichBeziehungen();
        }
        FachBeziehungen();
        KursBeziehungen();
        PersonengruppenBeziehungen();
    } catch (const Fehler &f) {
        // Clears progress and step label for the caller, then calls Init() on the writer so the
        // half-built document is not kept. The problems collected so far stay available through
        // Probleme().
        schrittEnde();
        if (SchrittAnzeige)
            SchrittAnzeige(QString());
        m_writer.Init();
        if (fehler)
            *fehler = f.text;
        return false;
    }
    m_writer.Finish();
    schrittEnde();
    if (SchrittAnzeige)
        SchrittAnzeige(QString());
    // True only means that no look-up ended the run; errors collected by zeilen may still be
    // waiting in Probleme(), so callers should check there before saving.
    return true;
}

// Stored folders may use backslashes (Windows clients share the settings); a trailing delimiter
// does not matter.
QString TPellagoExport::OrdnerNormal(const QString &ordner)
{
    // "D:\Export\" becomes "D:/Export": the separators are changed on a copy first, because
    // cleanPath does not treat a backslash as a separator on every platform.
    return QDir::cleanPath(QString(ordner).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString TPellagoExport::ArchivName(const QString &ordner) const
{
    const QDateTime jetzt = Uhr ? Uhr() : QDateTime::currentDateTime();
    const QString o = OrdnerNormal(ordner);
    // The time goes down to the minute, so two exports of one school into the same folder within a
    // minute get the same name.
    return QStringLiteral("%1/Tessil_Pellago_Export_%2_%3.zip")
        .arg(o)
        .arg(Schulnr)
        .arg(jetzt.toString(QStringLiteral("yyyyMMdd_HHmm")));
}

bool TPellagoExport::Speichern(const QString &ordner, const QString &kennwort, QString *archiv,
                               QString *fehler)
{
    // Worked out once and used for the archive, the entry inside it and the protocol; a second
    // call could fall into the next minute and give another name.
    const QString name = ArchivName(ordner);
    // Set before it is known whether saving works, so the caller should use it only when the
    // result is true.
    if (archiv)
        *archiv = name;
    QString text;
    bool ok = false;
    // Checked here again because the folder may have disappeared while the document was being
    // built, and the method can be called without the dialog.
    if (ordner.trimmed().isEmpty() || !QFileInfo(OrdnerNormal(ordner)).isDir()) {
        text = QStringLiteral("Das Ausgabeverzeichnis \"%1\" existiert nicht.").arg(ordner);
    } else {
        TCKZipper zip;
        zip.PasswordMode = pwmCustom;
        zip.Password = kennwort;
        // The XML file's own name inside the archive; the bytes never lie on disk in plain.
        zip.AddEntry(QFileInfo(name).completeBaseName() + QStringLiteral(".xml"), m_writer.Dokument());
        ok = zip.ZipFiles(name);
        // Access is narrowed to the owner once the file exists, as it holds personal data.
        if (ok)
            QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else
            text = zip.ErrorText();
    }
    protokoll(QString());
    if (ok) {
        protokoll(QStringLiteral("Die Daten wurden in der Datei"));
        protokoll(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(name)));
        protokoll(QStringLiteral("gespeichert."));
    } else {
        protokoll(QStringLiteral("Die Daten konnten nicht in der Datei"));
        protokoll(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(name)));
        protokoll(QStringLiteral("gespeichert werden."));
    }
    protokoll(QString());
    // Done after success and failure alike, so a second attempt at saving needs a new
    // DokumentSchreiben first.
    m_writer.Init();
    if (!ok && fehler)
        *fehler = text;
    return ok;
}
