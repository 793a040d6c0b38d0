/*
 * Finds students marked as duplicates, looks up the matching original, lists the columns in which
 * the two differ, and carries the ticked values, addresses and grades over to the original.
 * TDuplikatAbgleich does the database work and keeps mtDupl, the candidates, and mtAbw, the
 * differences of one candidate. TFrmDuplikate shows both lists and writes the ticks back into
 * mtAbw. The order is load, determine differences, merge; the merge reads mtAbw, so that list must
 * belong to the candidate index passed in. Failing steps return false and leave a text in
 * m_fehler, which the window shows.
 */
#include "signin/duplikate.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/sqlutils.h"
#include "core/util/schoolfunctions.h"
#include "core/util/textfunctions.h"
#include "ui/msgdialog.h"

namespace {

// One compared column. The letter before the dot also decides which table the merge writes to.
// Type "D" is compared and shown as a date; "I" and "S" are treated alike here.
struct Vergleich
{
    const char *spalte; // qualified: S. student, A. section
    const char *beschreibung;
    const char *typ;
};

// Compared columns in the order of the list.
const Vergleich kVergleich[] = {
    {"S.Status", "Status", "I"},
    {"S.Strassenname", "Straße", "S"},
    {"S.HausNr", "Hausnr.", "S"},
    {"S.Ort_ID", "PLZ", "I"},
    {"S.Telefon", "Telefonnummer", "S"},
    {"S.Fax", "Mobil/Fax-Nummer", "S"},
    {"S.EMail", "E-Mail-Adresse", "S"},
    {"A.Klassen_ID", "Klasse", "I"},
    {"A.Jahrgang_ID", "Jahrgang", "I"},
    {"A.ASDSchulgliederung", "Gliederung", "S"},
    {"A.PruefOrdnung", "Prüfungsordnung", "S"},
    {"A.Fachklasse_ID", "Fachklasse", "I"},
    {"S.BeginnBildungsgang", "Beginn-Bildungsgang", "D"},
    {"S.AufnahmeDatum", "Aufnahmedatum", "D"},
    {"S.BKAZVO", "BKAZVO", "I"},
    {"A.OrgFormKrz", "Organisationsform", "S"},
    {"S.DauerBildungsgang", "Dauer Bildungsgang", "I"},
    {"S.Entlassart", "Aktueller allgemeinbildender Abschluss", "S"},
    {"S.LSEntlassart", "Bisheriger allgemeinbildender Abschluss", "S"},
    {"S.Schuljahresabschnitts_ID", "Schuljahr/Abschnitt", "I"},
    {"S.Entlassdatum", "Entlassdatum", "D"},
};

// Cuts the first two characters, so "S.Ort_ID" becomes "Ort_ID". Each entry of the list therefore
// needs a prefix of exactly one letter and a dot.
QString spaltenname(const Vergleich &v)
{
    return QString::fromLatin1(v.spalte).mid(2);
}

// NULL and empty text count as the same, so they never show up as a difference between two
// records. The number 0 is not empty.
bool leer(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty();
}

// Takes a date, a date with time, or ISO text, of which only the first ten characters count:
// "2024-08-01 00:00:00" gives 2024-08-01. Text that does not parse gives an invalid date, which
// prints as empty text.
QDate alsDatum(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The value as the comparison sees it: dates by their day, everything else by its text.
QString vergleichsText(const QVariant &v, const QString &typ)
{
    if (leer(v))
        return QString();
    if (typ == QLatin1String("D"))
        return alsDatum(v).toString(Qt::ISODate);
    return v.toString();
}

// Makes the history record store NULL instead of an empty string.
QVariant textOderNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A missing or closed lookup table or an empty key gives empty text, so callers need not test for
// them.
QString datasetText(db::Dataset *d, const char *schluesselFeld, const QString &schluessel, const char *feld)
{
    if (!d || !d->isActive() || schluessel.isEmpty())
        return QString();
    return d->lookup(QString::fromLatin1(schluesselFeld), schluessel, QString::fromLatin1(feld)).toString();
}

// Reads from the first row only. No row or an unknown column gives empty text, so NULL and a
// missing value look the same to the caller.
QString row(const db::ResultSet &rs, const char *spalte)
{
    const int i = rs.indexOf(QString::fromLatin1(spalte));
    return rs.rows.isEmpty() || i < 0 ? QString() : rs.rows.first().value(i).toString();
}

// Like row, but keeps type and NULL, for values that are tested with leer or written back
// unchanged.
QVariant rowWert(const db::ResultSet &rs, const char *spalte)
{
    const int i = rs.indexOf(QString::fromLatin1(spalte));
    return rs.rows.isEmpty() || i < 0 ? QVariant() : rs.rows.first().value(i);
}

} // namespace

// Reads the hierarchy of leaving qualifications, one "key=value" line each, in capitals. If the
// file is not named or cannot be opened, the map stays empty and AbschlussHoeher falls back to
// comparing texts. The path is read from m_u because the parameter has already been moved from.
TDuplikatAbgleich::TDuplikatAbgleich(db::Connection *connection, TDuplikatUmgebung umgebung)
    : m_c(connection), m_u(std::move(umgebung))
{
    QFile f(m_u.HierarchieDatei);
    if (!m_u.HierarchieDatei.isEmpty() && f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString zeile = in.readLine();
            const qsizetype p = zeile.indexOf(QLatin1Char('='));
            // Skips lines without "=" and lines that begin with it, as they have no key.
            if (p > 0)
                m_hierarchie.insert(zeile.left(p).trimmed().toUpper(), zeile.mid(p + 1).trimmed().toUpper());
        }
    }
}

// A status without a case of its own gives empty text, which then appears as an empty cell in the
// list of differences.
QString TDuplikatAbgleich::StatusText(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Neuaufnahme");
    case 1:
        return QStringLiteral("Warteliste");
    case 2:
        return QStringLiteral("Aktiv");
    case 3:
        return QStringLiteral("Beurlaubt");
    case 6:
        return QStringLiteral("Extern");
    case 8:
        return QStringLiteral("Abschluss");
    case 9:
        return QStringLiteral("Abgänger");
    default:
        return QString();
    }
}

// The entry of a qualification lists the ones below it, each between hyphens. With "C=-A-B-", C is
// higher than B because "-B-" occurs in the value; the hyphens keep "A" from matching inside
// "-AB-". A qualification without an entry is compared as plain text, and equal texts are not
// higher.
bool TDuplikatAbgleich::AbschlussHoeher(const QString &neu, const QString &bisher) const
{
    const auto it = m_hierarchie.constFind(neu.toUpper());
    if (it != m_hierarchie.constEnd())
        return it->contains(QLatin1Char('-') + bisher.toUpper() + QLatin1Char('-'));
    return QString::compare(neu, bisher) > 0;
}

// Fetches a single value and leaves m_fehler alone, so callers treat a missing value as "nothing
// found" and not as a failure.
QVariant TDuplikatAbgleich::wert(const QString &sql, const QVariantList &werte) const
{
    return m_c->scalar(sql, werte);
}

// Also covers a null connection. The public database procedures call it before their first
// statement, because the helpers use m_c without testing it.
bool TDuplikatAbgleich::verbunden()
{
    if (m_c && m_c->isOpen())
        return true;
    m_fehler = QStringLiteral("Keine Verbindung zur Datenbank");
    return false;
}

// Runs a writing statement and keeps the database's error text on failure, so callers only need to
// return false.
bool TDuplikatAbgleich::ausfuehren(const QString &sql, const QVariantList &werte)
{
    if (m_c->execute(sql, werte))
        return true;
    m_fehler = m_c->lastErrorText();
    return false;
}

// Rebuilds the candidate list. A candidate is marked "+" as a duplicate, is not deleted, has
// status 0, 1 or 2 and has a section with WechselNr 0 in its current term. For each one a second
// query looks for an original with the same name, first name and date of birth. If a query fails
// midway, the candidates read so far stay in mtDupl.
bool TDuplikatAbgleich::DuplikateLaden()
{
    m_fehler.clear();
    if (!verbunden())
        return false;
    // Both lists are emptied together, because mtAbw describes an entry of the old mtDupl.
    mtDupl.clear();
    mtAbw.clear();
    db::ResultSet kand;
    // The left join keeps duplicates that have no class; their class text stays empty.
    if (!m_c->select(QStringLiteral(
                         "select S.ID, S.Name, S.Vorname, S.Geburtsdatum, S.Schuljahresabschnitts_ID, A.ID "
                         "as Abschnitt_ID, "
                         "K.Klasse from Schueler S, SchuelerLernabschnittsdaten A left join Klassen K on "
                         "A.Klassen_ID=K.ID where S.Status in (0,1,2) and S.Duplikat=? and S.Geloescht=? and "
                         "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
                         "A.WechselNr=0 order by S.Name, S.Vorname"),
                     kand, {QStringLiteral("+"), QStringLiteral("-")})) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    for (const QVariantList &r : kand.rows) {
        TDuplikatKandidat k;
        k.ID_Dupl = r.value(0).toLongLong();
        k.Name = r.value(1).toString();
        k.Vorname = r.value(2).toString();
        k.Geburtsdatum = alsDatum(r.value(3));
        k.SJA_ID_Dupl = r.value(4).toLongLong();
        k.Abschnitt_ID_Dupl = r.value(5).toLongLong();
        k.Klasse_Dupl = r.value(6).toString();
        // Any status qualifies for the target, but its current section must have a class.
        db::ResultSet ziel;
        // Without a valid date of birth NULL is bound. In SQL a comparison with NULL is never
        // true, so such a candidate finds no original and is shown as not mergeable.
        if (!m_c->select(
                QStringLiteral("select S.ID, S.Schuljahresabschnitts_ID, A.ID as Abschnitt_ID, K.Klasse from "
                               "Schueler S, "
                               "SchuelerLernabschnittsdaten A, Klassen K where S.Duplikat=? and "
                               "S.Geloescht=? and S.ID<>? "
                               "and S.Name=? and S.Vorname=? and S.Geburtsdatum=? and A.Schueler_ID=S.ID and "
                               "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 and "
                               "K.ID=A.Klassen_ID order by S.Name, S.Vorname"),
                ziel,
                {QStringLiteral("-"), QStringLiteral("-"), k.ID_Dupl, k.Name, k.Vorname,
                 k.Geburtsdatum.isValid() ? QVariant(k.Geburtsdatum) : QVariant()})) {
            m_fehler = m_c->lastErrorText();
            return false;
        }
        // Only the first match is used, even if several records share the name and date of birth.
        if (!ziel.rows.isEmpty()) {
            const QVariantList &z = ziel.rows.first();
            k.Gefunden = true;
            k.ID_Orig = z.value(0).toLongLong();
            k.SJA_ID_Orig = z.value(1).toLongLong();
            k.Abschnitt_ID_Orig = z.value(2).toLongLong();
            k.Klasse_Orig = z.value(3).toString();
            k.Status = QStringLiteral("offen");
        } else {
            // ID_Orig is not filled in here, so later steps test Gefunden before they use it.
            k.Status = QStringLiteral("kein Abgleich möglich");
        }
        mtDupl << k;
    }
    return true;
}

// Names a term for display. Sections 1 and 2 get the school year plus the name the school gave
// that section; 3 and 4 get the school year alone. An unknown ID or a section outside 1 to 4 gives
// empty text.
QString TDuplikatAbgleich::schuljahrText(qint64 sjaId) const
{
    db::ResultSet rs;
    if (!m_c->select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                     {sjaId}) ||
        rs.rows.isEmpty())
        return QString();
    const int jahr = rs.rows[0].value(0).toInt();
    const int abschnitt = rs.rows[0].value(1).toInt();
    if (abschnitt < 1 || abschnitt > 4)
        return QString();
    if (abschnitt > 2)
        return SchuljahrText(jahr);
    const QString bez = wert(abschnitt == 1 ? QStringLiteral("select BezAbschnitt1 from EigeneSchule")
                                            : QStringLiteral("select BezAbschnitt2 from EigeneSchule"),
                             {})
                            .toString();
    return QStringLiteral("%1 %2").arg(SchuljahrText(jahr), bez);
}

// Numbers the half-years in sequence, so that neighbouring terms differ by 1: 2023 section 2 gives
// 4048 and 2024 section 1 gives 4049. This holds for two sections a year. An unknown term gives 0
// and so lies before any real one.
int TDuplikatAbgleich::terminIndex(qint64 sjaId) const
{
    db::ResultSet rs;
    if (!m_c->select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                     {sjaId}) ||
        rs.rows.isEmpty())
        return 0;
    return 2 * rs.rows[0].value(0).toInt() + rs.rows[0].value(1).toInt();
}

// Turns a stored value into what the user reads. IDs of classes, terms and vocational classes are
// looked up, and an ID without a row gives empty text. Columns without a case of their own show
// the stored value itself. The merge never uses these texts; it writes the raw values.
QString TDuplikatAbgleich::lesbar(const QString &feld, const QVariant &v) const
{
    if (leer(v))
        return QString();
    if (feld == QLatin1String("Status"))
        return StatusText(v.toInt());
    if (feld == QLatin1String("Klassen_ID"))
        return wert(QStringLiteral("select Klasse from Klassen where ID=?"), {v}).toString();
    if (feld == QLatin1String("Schuljahresabschnitts_ID"))
        return schuljahrText(v.toLongLong());
    if (feld == QLatin1String("Fachklasse_ID")) {
        db::ResultSet rs;
        if (!m_c->select(
                QStringLiteral("select Kennung, Bezeichnung from EigeneSchule_Fachklassen where ID=?"), rs,
                {v}) ||
            rs.rows.isEmpty())
            return QString();
        return QStringLiteral("%1: %2").arg(rs.rows[0].value(0).toString(), rs.rows[0].value(1).toString());
    }
    if (feld == QLatin1String("OrgFormKrz"))
        return datasetText(m_u.OrgFormen, "schluessel", v.toString(), "text");
    return v.toString();
}

// Fills mtAbw with what the duplicate has and the original lacks or holds differently. An index
// outside the list returns false with an empty m_fehler, by which the window tells it from a
// database error.
bool TDuplikatAbgleich::AbweichungenErmitteln(int kandidat)
{
    m_fehler.clear();
    if (!verbunden())
        return false;
    mtAbw.clear();
    if (kandidat < 0 || kandidat >= mtDupl.size())
        return false;
    const TDuplikatKandidat &k = mtDupl[kandidat];
    // The select list is built in the order of kVergleich, so result column i belongs to entry i.
    // The loop below relies on that.
    QStringList spalten;
    for (const Vergleich &v : kVergleich)
        spalten << QString::fromLatin1(v.spalte);
    // The two tables are not joined by a condition; the two IDs pick one row from each, so at most
    // one combined row comes back.
    const QString sql =
        QStringLiteral("select %1 from Schueler S, SchuelerLernabschnittsdaten A where S.ID=? and "
                       "A.ID=?")
            .arg(spalten.join(QLatin1Char(',')));
    db::ResultSet dupl, orig;
    if (!m_c->select(sql, dupl, {k.ID_Dupl, k.Abschnitt_ID_Dupl})) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    // Without an original the second result stays empty, and each filled column of the duplicate
    // that is not left out counts as a difference.
    if (k.Gefunden && !m_c->select(sql, orig, {k.ID_Orig, k.Abschnitt_ID_Orig})) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    if (!dupl.rows.isEmpty()) {
        // Left out of the list although they are in kVergleich. The merge sets AufnahmeDatum and
        // LSEntlassart by rules of its own, and listing them here could put the same column twice
        // into one update. The names are in lower case because the test lowers the column name
        // first.
        static const QStringList ausgelassen = {"entlassart", "entlassdatum", "jahrgang_id", "lsentlassart",
                                                "aufnahmedatum"};
        const QVariantList &d = dupl.rows.first();
        const QVariantList o = orig.rows.isEmpty() ? QVariantList() : orig.rows.first();
        for (int i = 0; i < int(std::size(kVergleich)); ++i) {
            const Vergleich &v = kVergleich[i];
            const QString name = spaltenname(v);
            const QString typ = QString::fromLatin1(v.typ);
            // For a missing original, value(i) on the empty list gives an invalid value, which
            // leer treats as empty.
            const QVariant wd = d.value(i), wo = o.value(i);
            // An empty value in the duplicate is no difference, so a merge cannot wipe a filled
            // column of the original through this list.
            if (leer(wd) || ausgelassen.contains(name.toLower()))
                continue;
            if (vergleichsText(wd, typ) == vergleichsText(wo, typ))
                continue;
            TAbweichung a;
            a.Feldname = name;
            // "S" or "A", taken from the prefix; the merge sorts the assignments by it into
            // student and section columns.
            a.Feldart = QString::fromLatin1(v.spalte).left(1);
            a.Feldbeschreibung = QString::fromUtf8(v.beschreibung);
            a.FeldTyp = typ;
            a.Inhalt_Dupl = wd;
            a.Inhalt_Orig = wo;
            if (typ == QLatin1String("D")) {
                a.InhaltText_Dupl = alsDatum(wd).toString(QStringLiteral("dd.MM.yyyy"));
                a.InhaltText_Orig =
                    leer(wo) ? QString() : alsDatum(wo).toString(QStringLiteral("dd.MM.yyyy"));
            } else {
                a.InhaltText_Dupl = lesbar(name, wd);
                a.InhaltText_Orig = lesbar(name, wo);
            }
            // Only the starting state of the tick; the user can change it in the window.
            a.Abgleichen = AutoAbgleich;
            mtAbw << a;
        }
    }
    // The grades are one entry of their own, marked "L", and appear only if the duplicate's
    // section has any. The merge reads nothing but the mark and the tick from it; the section IDs
    // come from the candidate.
    if (k.Abschnitt_ID_Dupl != 0 &&
        wert(QStringLiteral("select count(ID) as Anzahl from SchuelerLeistungsdaten where Abschnitt_ID=?"),
             {k.Abschnitt_ID_Dupl})
                .toInt() > 0) {
        TAbweichung a;
        a.Feldname = QStringLiteral("LD");
        a.Feldart = QStringLiteral("L");
        a.Feldbeschreibung = QStringLiteral("Leistungsdaten");
        a.FeldTyp = QStringLiteral("I");
        a.Inhalt_Dupl = k.Abschnitt_ID_Dupl;
        a.Inhalt_Orig = k.Abschnitt_ID_Orig;
        a.InhaltText_Dupl = QStringLiteral("in %1 vohanden").arg(schuljahrText(k.SJA_ID_Dupl));
        a.Abgleichen = AutoAbgleich;
        mtAbw << a;
    }
    return true;
}

// Copies the original's details of its previous school into a new SchuelerAbgaenge row. It must
// run before the merge updates the student, because that update overwrites the same LS columns.
bool TDuplikatAbgleich::vorigeSchuleSichern(qint64 origId)
{
    db::ResultSet s;
    if (!m_c->select(QStringLiteral("select * from Schueler where ID=?"), s, {origId}) || s.rows.isEmpty()) {
        // If no row came back and the connection reports no error, the record is simply missing,
        // so a message with its ID is built. Otherwise the database's text is used.
        m_fehler = s.rows.isEmpty() && m_c->lastErrorText().isEmpty()
                       ? QStringLiteral("Der Originaldatensatz %1 wurde nicht gefunden.").arg(origId)
                       : m_c->lastErrorText();
        return false;
    }
    const QString lsSchulNr = row(s, "LSSchulNr").trimmed();
    const QString lsEntlassart = row(s, "LSEntlassArt");
    QVariant schule, anschrift;
    // The school's name and address are extras: if the number is empty or the lookup finds
    // nothing, both stay NULL and the history row is still written.
    if (!lsSchulNr.isEmpty()) {
        db::ResultSet k;
        if (m_c->select(QStringLiteral(
                            "select KurzBez, Strassenname, HausNr, PLZ, Ort from K_Schule where SchulNr=?"),
                        k, {lsSchulNr}) &&
            !k.rows.isEmpty()) {
            const QVariantList &z = k.rows.first();
            schule = textOderNull(z.value(0).toString().trimmed().left(100));
            anschrift = textOderNull((z.value(1).toString() + QLatin1Char(' ') + z.value(2).toString() +
                                      QStringLiteral(", ") + z.value(3).toString() + QLatin1Char(' ') +
                                      z.value(4).toString())
                                         .trimmed()
                                         .left(100));
        }
    }
    QString fehler;
    // The number is fetched before the insert, and a value of 0 or less counts as failure. If
    // GetNextID gives no reason, the connection's last error is used.
    const qint64 id = GetNextID(m_c, QStringLiteral("SchuelerAbgaenge"), QStringLiteral("ID"), &fehler);
    if (id <= 0) {
        m_fehler = fehler.isEmpty() ? m_c->lastErrorText() : fehler;
        return false;
    }
    const QVariant entlassDatum = rowWert(s, "LSSchulEntlassDatum");
    // The values stand in the order of the column list, one for each placeholder. Several texts
    // are cut to a fixed length before they are stored. The leaving qualification is stored as it
    // is, while its digits are removed for the description lookup.
    return ausfuehren(
        QStringLiteral(
            "insert into SchuelerAbgaenge (ID,Schueler_ID,BemerkungIntern,AbgangsSchulform,"
            "AbgangsBeschreibung,AbgangsSchule,AbgangsSchuleAnschr,AbgangsSchulNr,LSJahrgang,"
            "LSEntlassart,LSSchulformSIM,LSSchulentlassdatum,LSSGL,LSFachklKennung,LSFachklSIM) values "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {id, origId, textOderNull(row(s, "LSEntlassgrund").left(30)), textOderNull(row(s, "LSSchulform")),
         textOderNull(datasetText(m_u.Abgangsarten, "kuerzel", RemoveDigits(lsEntlassart), "bezeichnung")),
         schule, anschrift, textOderNull(lsSchulNr), textOderNull(row(s, "LSJahrgang").left(2)), lsEntlassart,
         textOderNull(row(s, "LSSchulformSIM").left(3)), leer(entlassDatum) ? QVariant() : entlassDatum,
         textOderNull(row(s, "LSSGL")), textOderNull(row(s, "LSFachklKennung").left(10)),
         textOderNull(row(s, "LSFachklSIM").left(5))});
}

// Needs at least one assignment, because an empty list would leave "set" without a column and make
// the statement invalid. The caller tests for that. The section ID is appended last to match the
// placeholder after "where ID=".
bool TDuplikatAbgleich::abschnittSetzen(qint64 abschnittId, const QList<Zuweisung> &abschnitt)
{
    QStringList sets;
    QVariantList werte;
    for (const Zuweisung &z : abschnitt) {
        sets << z.spalte + QStringLiteral("=?");
        werte << z.wert;
    }
    werte << abschnittId;
    return ausfuehren(QStringLiteral("update SchuelerLernabschnittsdaten set %1 where ID=?")
                          .arg(sets.join(QLatin1Char(','))),
                      werte);
}

// Moves the grades by pointing their rows to the target section, so the duplicate's section has
// none afterwards. With zielLoeschen the target's old grades go first; otherwise the section would
// hold both sets. Deleting and moving depend on the caller's transaction to succeed or fail
// together.
bool TDuplikatAbgleich::notenUebernehmen(qint64 zielAbschnitt, qint64 duplAbschnitt, bool zielLoeschen)
{
    if (zielLoeschen && !ausfuehren(QStringLiteral("delete from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                                    {zielAbschnitt}))
        return false;
    return ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set Abschnitt_ID=? where Abschnitt_ID=?"),
                      {zielAbschnitt, duplAbschnitt});
}

// Writes the section columns, and the grades if wanted, into the section of the original that fits
// the duplicate's term. There are three cases: both are in the same term, the original already has
// a section in the duplicate's term, or one is created there as a copy.
bool TDuplikatAbgleich::abschnittAbgleichen(const TDuplikatKandidat &k, const QList<Zuweisung> &abschnitt,
                                            bool noten)
{
    if (k.SJA_ID_Dupl == k.SJA_ID_Orig)
        return abschnittSetzen(k.Abschnitt_ID_Orig, abschnitt) &&
               (!noten || notenUebernehmen(k.Abschnitt_ID_Orig, k.Abschnitt_ID_Dupl, true));
    // The target's section in the duplicate's term, or a copy of its current one there.
    db::ResultSet x;
    // WechselNr 0 picks the same kind of section that DuplikateLaden uses for both records.
    if (!m_c->select(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                    "Schuljahresabschnitts_ID=? and WechselNr=0"),
                     x, {k.ID_Orig, k.SJA_ID_Dupl})) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    if (!x.rows.isEmpty()) {
        const qint64 id = x.rows.first().value(0).toLongLong();
        return abschnittSetzen(id, abschnitt) && (!noten || notenUebernehmen(id, k.Abschnitt_ID_Dupl, true));
    }
    db::ResultSet quelle;
    if (!m_c->select(QStringLiteral("select * from SchuelerLernabschnittsdaten where ID=?"), quelle,
                     {k.Abschnitt_ID_Orig}) ||
        quelle.rows.isEmpty()) {
        m_fehler = quelle.rows.isEmpty() && m_c->lastErrorText().isEmpty()
                       ? QStringLiteral("Der Lernabschnitt %1 wurde nicht gefunden.").arg(k.Abschnitt_ID_Orig)
                       : m_c->lastErrorText();
        return false;
    }
    QString fehler;
    const qint64 neu =
        GetNextID(m_c, QStringLiteral("SchuelerLernabschnittsdaten"), QStringLiteral("ID"), &fehler);
    if (neu <= 0) {
        m_fehler = fehler.isEmpty() ? m_c->lastErrorText() : fehler;
        return false;
    }
    // The copy takes its columns from the result of "select *", so columns added to the table
    // later come along without a change here. Only the ID and the term get new values.
    QStringList spalten;
    QVariantList werte;
    for (int i = 0; i < quelle.columns.size(); ++i) {
        const QString name = quelle.columns[i].name;
        // Column names cannot be bound as parameters and go into the statement's text, so a name
        // that is no plain identifier is left out. Name and value are added in the same pass to
        // keep both lists aligned.
        if (!IsSqlIdentifier(name))
            continue;
        spalten << name;
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            werte << neu;
        else if (name.compare(QLatin1String("Schuljahresabschnitts_ID"), Qt::CaseInsensitive) == 0)
            werte << k.SJA_ID_Dupl;
        else
            werte << quelle.rows.first().value(i);
    }
    if (!ausfuehren(QStringLiteral("insert into SchuelerLernabschnittsdaten (%1) values (%2)")
                        .arg(spalten.join(QLatin1Char(',')),
                             QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    werte))
        return false;
    // The new section cannot have grades yet, so there is nothing to delete first.
    return abschnittSetzen(neu, abschnitt) && (!noten || notenUebernehmen(neu, k.Abschnitt_ID_Dupl, false));
}

// Merges one candidate into its original in one transaction. The previous school is saved, the
// ticked values are collected and completed, then student, addresses and section are written, and
// last the duplicate is marked as deleted. A step that fails returns before the commit, with the
// reason in m_fehler. mtAbw must have been filled for this same index.
bool TDuplikatAbgleich::AbgleichDurchfuehren(int kandidat)
{
    m_fehler.clear();
    if (!verbunden())
        return false;
    if (kandidat < 0 || kandidat >= mtDupl.size() || !mtDupl[kandidat].Gefunden) {
        m_fehler = QStringLiteral("Zu diesem Duplikat wurde kein Originaldatensatz gefunden.");
        return false;
    }
    const TDuplikatKandidat k = mtDupl[kandidat];

    // Everything below belongs together: a half-done merge would lose the target's grades or
    // leave the duplicate unmarked beside a changed target.
    db::Transaction tx(*m_c);
    if (!tx.isActive()) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    // Comes before the updates, since it reads the old LS values that they replace.
    if (!vorigeSchuleSichern(k.ID_Orig))
        return false;

    QList<Zuweisung> schueler, abschnitt;
    bool noten = false;
    for (const TAbweichung &a : std::as_const(mtAbw)) {
        if (!a.Abgleichen)
            continue;
        // The grades entry is no column; it only sets the flag that abschnittAbgleichen passes on.
        if (a.Feldart == QLatin1String("L")) {
            noten = true;
            continue;
        }
        // The place is taken over only if K_Ort still has it. Otherwise this one value is dropped
        // and the rest of the merge goes on.
        if (a.Feldart == QLatin1String("S") && a.Feldname == QLatin1String("Ort_ID")) {
            if (wert(QStringLiteral("select ID from K_Ort where ID=?"), {a.Inhalt_Dupl}).isValid())
                schueler << Zuweisung{QStringLiteral("Ort_ID"), a.Inhalt_Dupl};
            continue;
        }
        // Column names come from the fixed compare list only.
        (a.Feldart == QLatin1String("A") ? abschnitt : schueler) << Zuweisung{a.Feldname, a.Inhalt_Dupl};
    }

    // Read before the updates below, so the original's values are the ones from before the merge.
    db::ResultSet d, o, oa;
    if (!m_c->select(QStringLiteral("select Aufnahmedatum from Schueler where ID=?"), d, {k.ID_Dupl}) ||
        !m_c->select(QStringLiteral("select Entlassdatum, Entlassart, LSEntlassArt from Schueler where ID=?"),
                     o, {k.ID_Orig}) ||
        !m_c->select(QStringLiteral("select ASDSchulgliederung, Jahrgang_ID, Fachklasse_ID from "
                                    "SchuelerLernabschnittsdaten where ID=?"),
                     oa, {k.Abschnitt_ID_Orig})) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    // The admission date changes only if the duplicate's term is more than one half-year after the
    // original's. From 2022 section 2 (4046) to 2023 section 1 (4047) the test 4047 < 4047 fails
    // and the old date stays; to 2023 section 2 (4048) it holds and the duplicate's date is taken.
    if (terminIndex(k.SJA_ID_Orig) + 1 < terminIndex(k.SJA_ID_Dupl) && !leer(rowWert(d, "Aufnahmedatum")))
        schueler << Zuweisung{QStringLiteral("AufnahmeDatum"), rowWert(d, "Aufnahmedatum")};
    // The school number and school form from the environment become the original's previous
    // school. These columns are set on each merge, whatever the user ticked, so the list of
    // assignments is never empty.
    schueler << Zuweisung{QStringLiteral("LSSchulnr"), m_u.Schulnr}
             << Zuweisung{QStringLiteral("LSSchulform"), m_u.SchulformKrz}
             << Zuweisung{QStringLiteral("LSSchulformSIM"), row(oa, "ASDSchulgliederung")};
    if (!leer(rowWert(o, "Entlassdatum")))
        schueler << Zuweisung{QStringLiteral("LSSchulEntlassDatum"), rowWert(o, "Entlassdatum")};
    // The section holds only the ID of the year group, while LSJahrgang takes its ASDJahrgang
    // text. Without a matching row the column keeps its old value.
    if (!leer(rowWert(oa, "Jahrgang_ID"))) {
        const QVariant asd =
            wert(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                 {rowWert(oa, "Jahrgang_ID")});
        if (asd.isValid())
            schueler << Zuweisung{QStringLiteral("LSJahrgang"), asd.toString()};
    }
    schueler << Zuweisung{QStringLiteral("HatBerufsausbildung"), QStringLiteral("+")};
    // Digits are removed before comparing and storing. The stored qualification is replaced only
    // by a higher one, so a lower or equal one leaves it alone.
    const QString entlassart = RemoveDigits(row(o, "Entlassart"));
    if (AbschlussHoeher(entlassart, row(o, "LSEntlassArt")))
        schueler << Zuweisung{QStringLiteral("LSEntlassart"), entlassart};
    if (!leer(rowWert(oa, "Fachklasse_ID"))) {
        db::ResultSet fk;
        if (m_c->select(QStringLiteral("select BKIndex, FKS, AP from EigeneSchule_Fachklassen where ID=?"),
                        fk, {rowWert(oa, "Fachklasse_ID")}) &&
            !fk.rows.isEmpty()) {
            // With BKIndex 10, FKS 101 and AP 00, LSFachklKennung becomes "10-101-00" and
            // LSFachklSIM "10100".
            const QString fks = row(fk, "FKS"), ap = row(fk, "AP");
            schueler << Zuweisung{QStringLiteral("LSFachklKennung"),
                                  QStringLiteral("%1-%2-%3").arg(row(fk, "BKIndex"), fks, ap)}
                     << Zuweisung{QStringLiteral("LSFachklSIM"), fks + ap};
        }
    }

    // Column texts and values are built from the same list in the same order, because the
    // placeholders are filled by position. The original's ID follows last for the where clause.
    QStringList sets;
    QVariantList werte;
    for (const Zuweisung &z : std::as_const(schueler)) {
        sets << z.spalte + QStringLiteral("=?");
        werte << z.wert;
    }
    werte << k.ID_Orig;
    // The second statement hands the duplicate's further addresses over to the original; those the
    // original already has stay.
    if (!ausfuehren(QStringLiteral("update Schueler set %1 where ID=?").arg(sets.join(QLatin1Char(','))),
                    werte) ||
        !ausfuehren(QStringLiteral("update Schueler_AllgAdr set Schueler_ID=? where Schueler_ID=?"),
                    {k.ID_Orig, k.ID_Dupl}))
        return false;
    // Grades move only together with at least one section column.
    if (!abschnitt.isEmpty() && !abschnittAbgleichen(k, abschnitt, noten))
        return false;
    // The duplicate's row is kept and only marked. The mark also keeps it out of the next
    // DuplikateLaden, which asks for records that are not deleted.
    if (!ausfuehren(QStringLiteral("update Schueler set Geloescht=? where ID=?"),
                    {QStringLiteral("+"), k.ID_Dupl}))
        return false;
    if (!tx.commit()) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    // The lists change only after a successful commit, so a failed merge leaves them as they were.
    // Removing the entry moves the following candidates up by one, so an index held elsewhere must
    // be set again.
    mtAbw.clear();
    mtDupl.removeAt(kandidat);
    return true;
}

// Takes the duplicate mark from the candidates without an original, all in one transaction, and
// reloads. Those records then count as ordinary students and can be found as originals for other
// duplicates if their current section has a class.
bool TDuplikatAbgleich::DuplikatEigenschaftEntfernen()
{
    m_fehler.clear();
    if (!verbunden())
        return false;
    db::Transaction tx(*m_c);
    if (!tx.isActive()) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    for (const TDuplikatKandidat &k : std::as_const(mtDupl))
        if (!k.Gefunden && !ausfuehren(QStringLiteral("update Schueler set Duplikat=? where ID=?"),
                                       {QStringLiteral("-"), k.ID_Dupl}))
            return false;
    if (!tx.commit()) {
        m_fehler = m_c->lastErrorText();
        return false;
    }
    // A false result can also come from this reload, after the marks have already been committed.
    return DuplikateLaden();
}

// ---------------------------------------------------------------------------------------------

TFrmDuplikate::TFrmDuplikate(db::Connection *connection, TDuplikatUmgebung umgebung, QWidget *parent)
    : QWidget(parent), m_logik(connection, std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrmDuplikate"));
    setWindowTitle(QStringLiteral("Duplikate abgleichen"));
    auto *lay = new QVBoxLayout(this);

    auto *oben = new QHBoxLayout;
    // The box has no handler of its own. ZeileGewaehlt reads it, so a change takes effect with the
    // next selection and leaves the ticks on show as they are.
    chbxAutoAbgleichAktivieren = new QCheckBox(
        QStringLiteral("\"Abgleich Duplikat>Original durchführen?\" automatisch aktivieren"), this);
    chbxAutoAbgleichAktivieren->setObjectName(QStringLiteral("chbxAutoAbgleichAktivieren"));
    chbxAutoAbgleichAktivieren->setChecked(true);
    btnDuplikatEntfernen = new QPushButton(QStringLiteral("Eigenschaft \"Duplikat\" entfernen"), this);
    btnDuplikatEntfernen->setObjectName(QStringLiteral("btnDuplikatEntfernen"));
    Button1 = new QPushButton(QStringLiteral("Zurück"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    oben->addWidget(chbxAutoAbgleichAktivieren);
    oben->addStretch();
    oben->addWidget(btnDuplikatEntfernen);
    oben->addWidget(Button1);
    lay->addLayout(oben);

    grdSuS = new QTableWidget(0, 9, this);
    grdSuS->setObjectName(QStringLiteral("grdSuS"));
    grdSuS->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Geburtsdatum"),
         QStringLiteral("Duplikatsdatensatz\nID"), QStringLiteral("Duplikatsdatensatz\nKlasse"),
         QStringLiteral("Originaldatensatz\ngefunden?"), QStringLiteral("Originaldatensatz\nID"),
         QStringLiteral("Originaldatensatz\nKlasse"), QStringLiteral("Status")});
    grdSuS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSuS->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSuS->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSuS->verticalHeader()->hide();
    grdSuS->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdSuS, 1);

    // The row-detail panel of the current candidate.
    auto *detail = new QWidget(this);
    auto *dlay = new QVBoxLayout(detail);
    dlay->setContentsMargins(16, 0, 0, 0);
    lblAbw = new QLabel(QStringLiteral("Folgende Abweichungen wurden gefunden"), detail);
    dlay->addWidget(lblAbw);
    grdAbw = new QTableWidget(0, 4, detail);
    grdAbw->setObjectName(QStringLiteral("grdAbw"));
    grdAbw->setHorizontalHeaderLabels({QStringLiteral("Feldname"), QStringLiteral("Inhalt Duplikatdatensatz"),
                                       QStringLiteral("Inhalt Originaldatensatz"),
                                       QStringLiteral("Abgleich Duplikat>Original durchführen?")});
    // This stops text editing only; the check boxes in the last column still react, because their
    // items are user-checkable.
    grdAbw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAbw->verticalHeader()->hide();
    grdAbw->horizontalHeader()->setStretchLastSection(true);
    dlay->addWidget(grdAbw, 1);
    btnAbgleich = new QPushButton(
        QStringLiteral("Angaben aus Duplikatsdatensatz in Originaldatensatz übertragen"), detail);
    btnAbgleich->setObjectName(QStringLiteral("btnAbgleich"));
    auto *unten = new QHBoxLayout;
    unten->addWidget(btnAbgleich);
    unten->addStretch();
    dlay->addLayout(unten);
    lay->addWidget(detail, 1);

    // Selecting a row drives the detail panel: the differences are determined anew for each change
    // of the current cell.
    connect(grdSuS, &QTableWidget::currentCellChanged, this, [this] { ZeileGewaehlt(); });
    connect(btnAbgleich, &QPushButton::clicked, this, [this] { btnAbgleichClick(); });
    connect(btnDuplikatEntfernen, &QPushButton::clicked, this, [this] { btnDuplikatEntfernenClick(); });
    // Zurueck is set from outside; without it the button does nothing.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (Zurueck)
            Zurueck();
    });
    // Each tick goes into mtAbw at once. abweichungenZeigen blocks this signal while it fills the
    // table.
    connect(grdAbw, &QTableWidget::itemChanged, this, [this] { haekchenUebernehmen(); });
}

TFrmDuplikate::~TFrmDuplikate() = default;

// The table is rebuilt even after a failed load, so that its rows always match the current mtDupl.
void TFrmDuplikate::FormShow()
{
    if (!m_logik.DuplikateLaden())
        ui::MessageDialog(m_logik.Fehler(), ui::mtError, ui::mbOK);
    kandidatenZeigen();
}

// Rebuilds the table in the order of mtDupl, because the row number is used as the index into that
// list. The table must therefore not be sorted on its own.
void TFrmDuplikate::kandidatenZeigen()
{
    // Without the block, emptying and filling the table could report a changed current cell and
    // start ZeileGewaehlt on a half-built list.
    QSignalBlocker sperre(grdSuS);
    grdSuS->setRowCount(0);
    const auto &liste = m_logik.mtDupl;
    grdSuS->setRowCount(int(liste.size()));
    for (int r = 0; r < liste.size(); ++r) {
        const TDuplikatKandidat &k = liste[r];
        const QStringList werte = {k.Name,
                                   k.Vorname,
                                   k.Geburtsdatum.toString(QStringLiteral("dd.MM.yyyy")),
                                   QString::number(k.ID_Dupl),
                                   k.Klasse_Dupl,
                                   k.Gefunden ? QStringLiteral("ja") : QStringLiteral("nein"),
                                   k.Gefunden ? QString::number(k.ID_Orig) : QString(),
                                   k.Klasse_Orig,
                                   k.Status};
        for (int c = 0; c < werte.size(); ++c)
            grdSuS->setItem(r, c, new QTableWidgetItem(werte[c]));
    }
    grdSuS->resizeColumnsToContents();
    // Signals must be back before setCurrentCell, as its signal is what fills the detail panel for
    // the first row. With no candidates there is no cell to select, so ZeileGewaehlt is called
    // directly to empty the panel and disable the button.
    sperre.unblock();
    m_detail = -1;
    if (!liste.isEmpty())
        grdSuS->setCurrentCell(0, 0);
    else
        ZeileGewaehlt();
}

// Brings the detail panel in line with the current row. A row of -1 means that nothing is
// selected: the differences are cleared and the merge button is disabled.
void TFrmDuplikate::ZeileGewaehlt()
{
    m_detail = grdSuS->currentRow();
    // Has to be set before the differences are determined, because each new entry takes its tick
    // from it.
    m_logik.AutoAbgleich = chbxAutoAbgleichAktivieren->isChecked();
    // A false result without a text is an index outside the list, not an error, and shows no
    // message.
    if (m_detail >= 0 && !m_logik.AbweichungenErmitteln(m_detail) && !m_logik.Fehler().isEmpty())
        ui::MessageDialog(m_logik.Fehler(), ui::mtError, ui::mbOK);
    if (m_detail < 0)
        m_logik.mtAbw.clear();
    abweichungenZeigen();
    // Merging needs an original, so the button stays disabled for candidates without one, although
    // their values are still listed.
    btnAbgleich->setEnabled(m_detail >= 0 && m_detail < m_logik.mtDupl.size() &&
                            m_logik.mtDupl[m_detail].Gefunden);
}

// Shows mtAbw row by row in list order, which haekchenUebernehmen relies on when it reads the
// ticks back.
void TFrmDuplikate::abweichungenZeigen()
{
    // Setting items reports them as changed; unblocked, each one would start haekchenUebernehmen
    // while the table is still being filled.
    QSignalBlocker sperre(grdAbw);
    grdAbw->setRowCount(0);
    const auto &liste = m_logik.mtAbw;
    grdAbw->setRowCount(int(liste.size()));
    for (int r = 0; r < liste.size(); ++r) {
        const TAbweichung &a = liste[r];
        grdAbw->setItem(r, 0, new QTableWidgetItem(a.Feldbeschreibung));
        grdAbw->setItem(r, 1, new QTableWidgetItem(a.InhaltText_Dupl));
        grdAbw->setItem(r, 2, new QTableWidgetItem(a.InhaltText_Orig));
        auto *haken = new QTableWidgetItem;
        // The item can be ticked but neither selected nor edited as text.
        haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        haken->setCheckState(a.Abgleichen ? Qt::Checked : Qt::Unchecked);
        grdAbw->setItem(r, 3, haken);
    }
    grdAbw->resizeColumnsToContents();
}

// Copies the ticks into mtAbw, row r to entry r. The loop stops at the shorter of the two, and a
// row without a tick item keeps its value.
void TFrmDuplikate::haekchenUebernehmen()
{
    auto &liste = m_logik.mtAbw;
    for (int r = 0; r < liste.size() && r < grdAbw->rowCount(); ++r)
        if (QTableWidgetItem *i = grdAbw->item(r, 3))
            liste[r].Abgleichen = i->checkState() == Qt::Checked;
}

// Reads the ticks once more before merging, so that the database step works with what the window
// shows. After a failure the row and its ticks stay, so the user can try again; after success the
// table is rebuilt, as one candidate is gone.
void TFrmDuplikate::btnAbgleichClick()
{
    if (m_detail < 0)
        return;
    haekchenUebernehmen();
    if (!m_logik.AbgleichDurchfuehren(m_detail)) {
        ui::MessageDialog(m_logik.Fehler(), ui::mtError, ui::mbOK);
        return;
    }
    kandidatenZeigen();
}

// Asks first, because the change covers all candidates without an original and not only the
// selected row. The table is rebuilt after a failure too, since the list may already have been
// reloaded in part.
void TFrmDuplikate::btnDuplikatEntfernenClick()
{
    if (ui::MessageDialog(
            QStringLiteral("Bei allen Duplikaten, zu denen kein Originaldatensatz gefunden wurde, die "
                           "Eigenschaft \"Duplikat\" entfernen?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (!m_logik.DuplikatEigenschaftEntfernen())
        ui::MessageDialog(m_logik.Fehler(), ui::mtError, ui::mbOK);
    kandidatenZeigen();
}
