/*
 * Reads a text file of fixed-width teacher records and writes them to the database in one
 * transaction. LehrerSatzArten() is the shared layout table: ZeilenSetzen() cuts each line by it
 * into records grouped by type, and wert() looks a field up by its name there. Importieren() then
 * hands control to a Laeufer, which loads the current term and the known teachers, settles the
 * time unit, and writes type 61 first, then 62 to 64, then 65 to 67. That order matters, because
 * the later steps find their teacher and term row through the hashes that the type 61 step fills.
 * Counts and skipped lines collect in m_bericht, and the first failing statement ends the run with
 * its text in m_fehler.
 */
#include "masterdata/lehrerimport.h"

#include <QLocale>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "core/util/ansitextfile.h"
#include "core/util/textfunctions.h"

namespace {

// Liste() returns a reference, so a type without records needs an object that outlives the call.
const QList<TLehrerSatz> kLeer;

// Turns an empty string into SQL NULL. Rows written this way are not found again by "=", which the
// duplicate checks further down allow for.
QVariant oderNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

const std::vector<TLehrerSatzArt> &LehrerSatzArten()
{
    // Each field is name, first column counted from 1, length and an optional trim flag, so
    // {"Kuerzel", 9, 4} covers columns 9 to 12. Geschlecht is not trimmed, so a blank there stays
    // a space and is not stored as NULL. Only 65 to 67 carry a table, a reason column and an hours
    // column, which stundenZeilen() needs. Records keep pointers into this vector, so it must not
    // change after it is built; its order is also the order of the report.
    static const std::vector<TLehrerSatzArt> arten = {
        {"01", "Kopfsatz (SatzArt 01)", {{"Minuten", 530, 2}}},
        {"61",
         "Lehrkräfte (SatzArt 61)",
         {{"Kuerzel", 9, 4},
          {"Nachname", 13, 25},
          {"Vorname", 38, 30},
          {"GebTag", 68, 2},
          {"GebMonat", 70, 2},
          {"GebJahr", 72, 2},
          {"Geschlecht", 74, 1, false},
          {"SerNr", 75, 5},
          {"StaatKrz", 80, 3},
          {"Rechtsverhaeltnis", 83, 1},
          {"Beschaeftigungsart", 84, 2},
          {"Einsatzstatus", 86, 1},
          {"PflichtstdSoll", 87, 7}}},
        {"62", "Lehrämter (SatzArt 62)", {{"Kuerzel", 9, 4}, {"LehramtKrz", 13, 2}}},
        {"63",
         "Fachrichtungen (SatzArt 63)",
         {{"Kuerzel", 9, 4}, {"FachrKrz", 13, 2}, {"FachrAnerkennungKrz", 15, 1}}},
        {"64",
         "Lehrbefähigungen (SatzArt 64)",
         {{"Kuerzel", 9, 4}, {"LehrbefKrz", 13, 2}, {"LehrbefAnerkennungKrz", 15, 1}}},
        {"65",
         "Nichtunterrichtliche Tätigkeit (SatzArt 65)",
         {{"Kuerzel", 9, 4}, {"Std", 13, 7}, {"Grund", 20, 3}},
         "LehrerAnrechnung",
         "AnrechnungsgrundKrz",
         "AnrechnungStd"},
        {"66",
         "Mehrleistung (SatzArt 66)",
         {{"Kuerzel", 9, 4}, {"Std", 13, 7}, {"Grund", 20, 3}},
         "LehrerMehrleistung",
         "MehrleistungsgrundKrz",
         "MehrleistungStd"},
        {"67",
         "Minderleistung (SatzArt 67)",
         {{"Kuerzel", 9, 4}, {"Std", 13, 7}, {"Grund", 20, 3}},
         "LehrerEntlastung",
         "EntlastungsgrundKrz",
         "EntlastungStd"},
    };
    return arten;
}

const TLehrerSatzArt *LehrerSatzArt(const QString &art)
{
    return LehrerSatzArt(QStringView(art));
}

const TLehrerSatzArt *LehrerSatzArt(QStringView art)
{
    // The whole text has to match, so a line shorter than two characters finds no type.
    for (const TLehrerSatzArt &a : LehrerSatzArten())
        if (art == QLatin1String(a.art))
            return &a;
    return nullptr;
}

// Builds the report in a fixed order: the time unit, one line per record type in table order, then
// the hints as they arose.
QStringList TLehrerImportBericht::Zeilen() const
{
    QStringList out;
    if (!einheit.isEmpty())
        out << einheit;
    for (const TLehrerSatzArt &a : LehrerSatzArten()) {
        const QString art = QString::fromLatin1(a.art);
        // An entry exists only once zaehler() was called for the type, so types without a single
        // counted record give no line.
        if (!proArt.contains(art))
            continue;
        const Zaehler &z = proArt[art];
        out << QStringLiteral("%1: %2 neu, %3 geändert, %4 unverändert gelassen, %5 übersprungen")
                   .arg(QString::fromUtf8(a.titel))
                   .arg(z.neu)
                   .arg(z.geaendert)
                   .arg(z.beibehalten)
                   .arg(z.uebersprungen);
    }
    out << hinweise;
    return out;
}

QString TLehrerSatz::wert(const char *name) const
{
    // A default-built record has no type and gives a null string, as does a name the type does not
    // have.
    if (!art)
        return {};
    for (size_t i = 0; i < art->felder.size(); ++i) {
        // the names are literals of this file: mostly the same pointer, else the first letter differs
        const char *n = art->felder[i].name;
        if (n == name || (n[0] == name[0] && qstrcmp(n, name) == 0))
            return werte.value(qsizetype(i));
    }
    return {};
}

// Importieren() dereferences the pointer without a check, so the connection must be non-null and
// still alive by then. Reading a file does not touch it.
TLehrerImport::TLehrerImport(db::Connection *connection) : m_connection(connection) {}

// When the read fails, the records of an earlier file stay loaded, because ZeilenSetzen() is not
// reached.
bool TLehrerImport::DateiLesen(const QString &dateiName)
{
    QStringList zeilen;
    if (!util::AnsiTextFile::read(dateiName, zeilen, &m_fehler))
        return false;
    ZeilenSetzen(zeilen);
    return true;
}

// Replaces the loaded records. The order of the lines is kept within a type, which decides the
// outcome when a file names the same key twice.
void TLehrerImport::ZeilenSetzen(const QStringList &zeilen)
{
    m_listen.clear();
    const std::vector<TLehrerSatzArt> &arten = LehrerSatzArten();
    std::vector<QList<TLehrerSatz>> listen(arten.size()); // by record type, not by its text per line
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString &zeile = zeilen.at(i);
        // The first two characters name the type; lines with an unknown one are ignored without a
        // hint.
        const TLehrerSatzArt *art = LehrerSatzArt(QStringView(zeile).left(2));
        if (!art)
            continue;
        TLehrerSatz satz;
        // Counted from 1 over all lines, ignored ones included, so that messages match what a text
        // editor shows.
        satz.zeile = int(i + 1);
        satz.art = art;
        satz.werte.reserve(qsizetype(art->felder.size()));
        for (const TLehrerSatzFeld &f : art->felder) {
            // as mid() and trimmed() would give it (null past the end), with one copy of the text
            const qsizetype von = f.von - 1;
            // von now counts from 0. A field that starts exactly at the end of the line passes
            // this test and gives an empty text; sliced() must not be called with a start beyond
            // the end.
            if (von > zeile.size()) {
                satz.werte.append(QString());
                continue;
            }
            // A short line cuts its last field instead of dropping it: Nachname (13, 25) in a line
            // of 20 characters starts at index 12 and gets min(25, 8) = 8 characters.
            const QStringView roh =
                QStringView(zeile).sliced(von, qMin<qsizetype>(f.laenge, zeile.size() - von));
            satz.werte.append((f.trimmen ? roh.trimmed() : roh).toString());
        }
        // art points into the same vector, so the pointer difference is the index of the type.
        listen[size_t(art - arten.data())].append(std::move(satz));
    }
    // Types without records get no entry; Liste() answers those with the shared empty list.
    for (size_t a = 0; a < listen.size(); ++a)
        if (!listen[a].isEmpty())
            m_listen.insert(QString::fromLatin1(arten[a].art), std::move(listen[a]));
}

const QList<TLehrerSatz> &TLehrerImport::Liste(const QString &art) const
{
    // The reference points into m_listen and is valid only until the next ZeilenSetzen().
    const auto it = m_listen.constFind(art);
    return it == m_listen.constEnd() ? kLeer : it.value();
}

// Completes a two-digit year. With heute = 1 August 2024, 01.08.08 becomes 2008, as 2008 + 16
// years is exactly heute, while 02.08.08 becomes 1908.
QDate TLehrerImport::Geburtsdatum(const QString &tag, const QString &monat, const QString &jahr,
                                  const QDate &heute)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    const int t = tag.toInt(&ok1), m = monat.toInt(&ok2), j = jahr.toInt(&ok3);
    // Blank or non-numeric parts give a null date, which the caller tests with isValid().
    if (!ok1 || !ok2 || !ok3 || j < 0 || j > 99)
        return {};
    // The later century unless the teacher would be younger than 16 today.
    const QDate neu(2000 + j, m, t);
    if (neu.isValid() && neu.addYears(16) <= heute)
        return neu;
    // Also reached when the date does not exist in the 2000s, so the result can still be invalid,
    // as for 31.02.
    return QDate(1900 + j, m, t);
}

// Reads a number with a decimal comma, as the German locale writes it. wert may be used only when
// the result is true: an empty text leaves it as it was.
bool TLehrerImport::Zahl(const QString &text, double &wert)
{
    const QString t = NormalizeDecimalText(text.trimmed());
    if (t.isEmpty())
        return false;
    bool ok = false;
    wert = QLocale(QLocale::German).toDouble(t, &ok);
    return ok;
}

// The state of one run: keys found and made, the current term, the statement that failed.
struct TLehrerImport::Laeufer
{
    Laeufer(TLehrerImport &i, db::Connection &c) : imp(i), con(c) {}

    TLehrerImport &imp;
    db::Connection &con;
    // sja is the ID of the current term; jahr and abschnitt are its year and section, which are
    // stored again in each term and hours row.
    int sja = 0, jahr = 0, abschnitt = 0;
    // Filled from the database and then with each teacher the run creates, so later records of the
    // same file find them.
    QHash<QString, qint64> lehrer;    // upper-case LIDKrz -> ID
    QHash<qint64, qint64> termZeilen; // teacher -> term row of the current term
    QHash<QString, qint64> naechsteId; // by table; 0: not read yet

    // An insert with a new key into one table, its text made once per run: values (?, ...) for
    // the key and each column.
    struct Einfuegen
    {
        // One column more than there are commas: "A, B" has one comma, so ", ?" is repeated twice
        // and, with the key, gives "values (?, ?, ?)". A column expression that itself contains a
        // comma would break the count.
        Einfuegen(const char *t, const QString &spalten)
            : tabelle(QLatin1String(t)),
              sql(QStringLiteral("insert into %1 (ID, %2) values (?%3)")
                      .arg(tabelle, spalten,
                           QStringLiteral(", ?").repeated(spalten.count(QLatin1Char(',')) + 1)))
        {
        }
        // tabelle must stay declared before sql, because members are initialised in this order and
        // sql is built from tabelle.
        QString tabelle, sql;
    };
    // The values are bound by position: the list personen in lehrkraefte() must keep this column
    // order, with the key in front.
    const Einfuegen lehrerNeu{"K_Lehrer",
                              QStringLiteral("Nachname, Vorname, Geschlecht, SerNr, StaatKrz, "
                                             "Geburtsdatum, Kuerzel, LIDKrz, Statistik, Sichtbar, "
                                             "Aenderbar, Sortierung, PersonTyp")};
    // For a term row that only an hours record calls for; the four fields of a type 61 record are
    // then left out of the insert.
    const Einfuegen termNeu{
        "LehrerAbschnittsdaten",
        QStringLiteral("Lehrer_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, StammschulNr")};
    const Einfuegen termNeuMitFeldern{"LehrerAbschnittsdaten",
                                      QStringLiteral("Lehrer_ID, Schuljahresabschnitts_ID, Jahr, Abschnitt, "
                                                     "StammschulNr, Rechtsverhaeltnis, Beschaeftigungsart, "
                                                     "Einsatzstatus, PflichtstdSoll")};

    // Creates the counters at zero on first use, which also makes the type appear in the report.
    TLehrerImportBericht::Zaehler &zaehler(const char *art)
    {
        return imp.m_bericht.proArt[QString::fromLatin1(art)];
    }

    void hinweis(const char *art, int zeile, const QString &text)
    {
        // Type and text go into one arg() call, so a "%1" or "%2" that comes from the file is not
        // taken for a placeholder.
        imp.m_bericht.hinweise
            << QStringLiteral("Zeile %1 (SatzArt %2): %3").arg(zeile).arg(QLatin1String(art), text);
    }

    void fortschritt(const char *art, int pos, int max)
    {
        // art must be a type from the table, as the lookup result is dereferenced unchecked. A
        // null art gives an empty title, which Importieren() sends to mark the end.
        if (imp.OnFortschritt)
            imp.OnFortschritt(art ? QString::fromUtf8(LehrerSatzArt(QString::fromLatin1(art))->titel)
                                  : QString(),
                              pos, max);
    }

    bool fehlgeschlagen(const char *art, int zeile)
    {
        imp.m_fehler = QStringLiteral("Zeile %1 (SatzArt %2): %3")
                           .arg(zeile)
                           .arg(QLatin1String(art), con.lastErrorText());
        return false;
    }

    bool ausfuehren(const char *art, int zeile, const QString &sql, const QVariantList &werte)
    {
        return con.execute(sql, werte) || fehlgeschlagen(art, zeile);
    }

    // An insert with a new key in werte[0]; one retry with a fresh key when another client took it
    // meanwhile.
    bool einfuegen(const char *art, int zeile, const Einfuegen &e, QVariantList werte, qint64 &id)
    {
        // The next free key is read once per table and then counted on here. If it is read as 120,
        // three inserts take 120, 121 and 122 without another query.
        qint64 &naechste = naechsteId[e.tabelle];
        for (int versuch = 0; versuch < 2; ++versuch) {
            if (versuch > 0 || naechste == 0) {
                QString f;
                const qint64 n = GetNextID(&con, e.tabelle, QStringLiteral("ID"), &f);
                // GetNextID() puts its error into f, so that text is reported instead of the
                // connection's last error.
                if (n <= 0) {
                    imp.m_fehler =
                        QStringLiteral("Zeile %1 (SatzArt %2): %3").arg(zeile).arg(QLatin1String(art), f);
                    return false;
                }
                naechste = n;
            }
            id = naechste;
            werte[0] = id;
            if (con.execute(e.sql, werte)) {
                naechste = id + 1;
                return true;
            }
            // Only a duplicate key is worth a second try with a newly read key; other errors would
            // just come back.
            if (!con.lastError().isDuplicateKey())
                break;
        }
        return fehlgeschlagen(art, zeile);
    }

    // Loads what the later steps look up in memory: the current term, the teachers by code and
    // their rows in this term. It must run first, since sja, jahr and abschnitt go into the
    // inserts.
    bool vorbereiten()
    {
        db::ResultSet rs;
        if (!con.select(QStringLiteral(
                            "select E.Schuljahresabschnitts_ID, S.Jahr, S.Abschnitt, E.SchulNr from "
                            "EigeneSchule E, Schuljahresabschnitte S where S.ID=E.Schuljahresabschnitts_ID"),
                        rs) ||
            rs.rows.isEmpty()) {
            // No rows and no error means that the school has no current term; otherwise the select
            // itself failed and its error text is used.
            imp.m_fehler = rs.rows.isEmpty() && con.lastError().isEmpty()
                               ? QStringLiteral("Die Schule hat keinen aktuellen Schuljahresabschnitt.")
                               : con.lastErrorText();
            return false;
        }
        sja = rs.rows[0][0].toInt();
        jahr = rs.rows[0][1].toInt();
        abschnitt = rs.rows[0][2].toInt();
        // A number set by the caller takes precedence; otherwise the school's own number is used
        // and stays set in the importer for later runs.
        if (imp.StammschulNr.isEmpty())
            imp.StammschulNr = rs.rows[0][3].toString();
        if (!con.select(
                QStringLiteral("select ID, LIDKrz from K_Lehrer where LIDKrz is not null order by ID desc"),
                rs))
            return fehlgeschlagen("61", 0);
        for (const QVariantList &r : std::as_const(rs.rows))
            lehrer.insert(r[1].toString().trimmed().toUpper(), r[0].toLongLong()); // the lowest ID wins
        if (!con.select(QStringLiteral("select Lehrer_ID, ID from LehrerAbschnittsdaten where "
                                       "Schuljahresabschnitts_ID=? order by ID desc"),
                        rs, {sja}))
            return fehlgeschlagen("61", 0);
        // Descending IDs again: a later insert overwrites an earlier one, so with two rows in the
        // same term the lowest ID is used.
        for (const QVariantList &r : std::as_const(rs.rows))
            termZeilen.insert(r[0].toLongLong(), r[1].toLongLong());
        return true;
    }

    // 0 means unknown; callers treat only IDs above 0 as found. The code is upper-cased like the
    // hash keys, so "mue" in the file finds "MUE".
    qint64 lehrerId(const TLehrerSatz &s) const { return lehrer.value(s.wert("Kuerzel").toUpper(), 0); }

    // Records with an empty key or (62 to 67) of an unknown teacher are skipped and listed.
    bool lehrerBekannt(const char *art, const TLehrerSatz &s)
    {
        if (s.wert("Kuerzel").isEmpty()) {
            ++zaehler(art).uebersprungen;
            hinweis(art, s.zeile, QStringLiteral("ohne Lehrerkürzel übersprungen."));
            return false;
        }
        // Teachers created in this run count as known too, because lehrkraefte() adds them to the
        // hash.
        if (lehrerId(s) > 0)
            return true;
        ++zaehler(art).uebersprungen;
        hinweis(art, s.zeile,
                QStringLiteral("Eine Lehrkraft „%1“ gibt es nicht; übersprungen.").arg(s.wert("Kuerzel")));
        return false;
    }

    bool termZeileNeu(const char *art, int zeile, qint64 lid, const QVariantList &felder, qint64 &id)
    {
        // Same order as the columns of termNeu. felder must be empty or hold exactly the four
        // extra values of termNeuMitFeldern, as its size picks the statement.
        QVariantList werte{QVariant(), lid, sja, jahr, abschnitt, oderNull(imp.StammschulNr)};
        werte += felder;
        if (!einfuegen(art, zeile, felder.isEmpty() ? termNeu : termNeuMitFeldern, std::move(werte), id))
            return false;
        // Without this entry, the next record of the teacher would create a second row for the
        // same term.
        termZeilen.insert(lid, id);
        return true;
    }

    // Converts a file value to lessons of 45 minutes: 1125 minutes become 25. einheitFestlegen()
    // must have run before, since it sets FMinuten.
    double stunden(double wert) const { return imp.FMinuten ? wert / 45.0 : wert; }

    // Decides the unit once for the whole file and overwrites FMinuten from an earlier run. The
    // first header record decides if it says "01"; otherwise the size of the weekly hours does.
    void einheitFestlegen()
    {
        const QList<TLehrerSatz> &kopf = imp.Liste(QStringLiteral("01"));
        if (!kopf.isEmpty() && kopf.first().wert("Minuten") == QLatin1String("01")) {
            imp.FMinuten = true;
            imp.m_bericht.einheit = QStringLiteral("Stundenangaben in Minuten (laut Kopfsatz).");
            return;
        }
        for (const TLehrerSatz &s : imp.Liste(QStringLiteral("61"))) {
            double v = 0;
            // One value above 45 is enough: 1125 cannot be a number of lessons per week, while
            // 25,5 can. Texts that are not numbers are passed over.
            if (Zahl(s.wert("PflichtstdSoll"), v) && v > 45) {
                imp.FMinuten = true;
                imp.m_bericht.einheit =
                    QStringLiteral("Stundenangaben in Minuten (Pflichtstunden über 45 in Zeile %1).")
                        .arg(s.zeile);
                return;
            }
        }
        imp.FMinuten = false;
        imp.m_bericht.einheit = QStringLiteral("Stundenangaben in Wochenstunden.");
    }

    // Writes two rows per record: the person in K_Lehrer and the teacher's row for the current
    // term. Each is updated, inserted or left alone on its own.
    bool lehrkraefte()
    {
        const QList<TLehrerSatz> &liste = imp.Liste(QStringLiteral("61"));
        int pos = 0;
        for (const TLehrerSatz &s : liste) {
            fortschritt("61", ++pos, int(liste.size()));
            const QString krz = s.wert("Kuerzel");
            if (krz.isEmpty()) {
                ++zaehler("61").uebersprungen;
                hinweis("61", s.zeile, QStringLiteral("ohne Lehrerkürzel übersprungen."));
                continue;
            }
            const QDate geb =
                Geburtsdatum(s.wert("GebTag"), s.wert("GebMonat"), s.wert("GebJahr"), imp.Heute);
            // Only a hint, the record is still imported: an update leaves the stored date alone,
            // and a new teacher gets NULL.
            if (!geb.isValid())
                hinweis("61", s.zeile,
                        QStringLiteral(
                            "Das Geburtsdatum „%1.%2.%3“ ist kein gültiges Datum und bleibt unverändert.")
                            .arg(s.wert("GebTag"), s.wert("GebMonat"), s.wert("GebJahr")));
            const QString geschlecht = s.wert("Geschlecht");
            // first the place of a new teacher's key
            QVariantList personen{QVariant(),
                                  oderNull(s.wert("Nachname")),
                                  oderNull(s.wert("Vorname")),
                                  oderNull(geschlecht),
                                  oderNull(s.wert("SerNr")),
                                  s.wert("StaatKrz").isEmpty() ? QStringLiteral("000") : s.wert("StaatKrz")};
            qint64 lid = lehrerId(s);
            // With FBehalten the person stays as it is, but a missing term row is still added
            // below.
            if (lid > 0 && imp.FBehalten) {
                ++zaehler("61").beibehalten;
            } else if (lid > 0) {
                // The update has no key in front; the ID goes to the end for "where ID=?".
                personen.removeFirst();
                QString sql = QStringLiteral(
                    "update K_Lehrer set Nachname=?, Vorname=?, Geschlecht=?, SerNr=?, StaatKrz=?");
                // Column and value are added together, so the placeholders and the bound values
                // stay in step.
                if (geb.isValid()) {
                    sql += QStringLiteral(", Geburtsdatum=?");
                    personen << geb;
                }
                if (!ausfuehren("61", s.zeile, sql + QStringLiteral(" where ID=?"), personen << lid))
                    return false;
                ++zaehler("61").geaendert;
            } else {
                // The statistics file lists teachers: without the kind they would be missing from
                // every teacher pick list.
                personen << (geb.isValid() ? QVariant(geb) : QVariant()) << krz << krz << QStringLiteral("+")
                         << QStringLiteral("+") << QStringLiteral("+") << 32000
                         << QStringLiteral("LEHRKRAFT");
                if (!einfuegen("61", s.zeile, lehrerNeu, std::move(personen), lid))
                    return false;
                // A second record with the same code then updates this teacher, or is counted as
                // kept, instead of creating another one.
                lehrer.insert(krz.toUpper(), lid);
                ++zaehler("61").neu;
            }
            // The current-term row.
            double soll = 0;
            const bool sollOk = Zahl(s.wert("PflichtstdSoll"), soll);
            if (!sollOk)
                hinweis("61", s.zeile,
                        QStringLiteral("Die Pflichtstunden „%1“ sind keine Zahl und bleiben unverändert.")
                            .arg(s.wert("PflichtstdSoll")));
            QVariantList term{oderNull(s.wert("Rechtsverhaeltnis")), oderNull(s.wert("Beschaeftigungsart")),
                              s.wert("Einsatzstatus").isEmpty() ? QStringLiteral("*")
                                                                : s.wert("Einsatzstatus")};
            // lid is set by now in both cases, from the hash or by einfuegen(). A teacher just
            // created has no term row and gets 0.
            const qint64 zeile = termZeilen.value(lid, 0);
            if (zeile > 0 && !imp.FBehalten) {
                QString sql = QStringLiteral(
                    "update LehrerAbschnittsdaten set Rechtsverhaeltnis=?, Beschaeftigungsart=?, "
                    "Einsatzstatus=?");
                if (sollOk) {
                    sql += QStringLiteral(", PflichtstdSoll=?");
                    term << stunden(soll);
                }
                if (!ausfuehren("61", s.zeile, sql + QStringLiteral(" where ID=?"), term << zeile))
                    return false;
            } else if (zeile <= 0) {
                qint64 id = 0;
                // NULL fills the place of an unreadable number, because the insert expects four
                // values.
                if (!termZeileNeu("61", s.zeile, lid, term << (sollOk ? QVariant(stunden(soll)) : QVariant()),
                                  id))
                    return false;
            }
        }
        return true;
    }

    // Rows already there are read once per table instead of looked up per record; the keys
    // compare as the database does.
    QString schluessel(std::initializer_list<QString> teile) const
    {
        qsizetype laenge = 0;
        for (const QString &t : teile)
            laenge += t.size() + 1;
        QString k;
        k.reserve(laenge);
        for (const QString &t : teile) {
            k += SqlVergleichsText(con.kind(), t);
            // The separator after each part keeps the keys apart: without it, ("1", "23") and
            // ("12", "3") would both read "123".
            k += QChar(0x1f);
        }
        return k;
    }

    // The first ID per key of the rows the query gives (ID first, then the key columns); rows with
    // a NULL key column are left out, as "=" never finds them.
    bool zeilenLesen(const char *art, const QString &sql, const QVariantList &werte,
                     QHash<QString, qint64> &out)
    {
        // Callers reuse the same hash for a second query, so old keys have to go first.
        out.clear();
        db::ResultSet rs;
        if (!con.select(sql, rs, werte))
            return fehlgeschlagen(art, 0);
        for (const QVariantList &r : std::as_const(rs.rows)) {
            bool mitNull = false;
            for (qsizetype i = 1; i < r.size(); ++i)
                mitNull = mitNull || r[i].isNull();
            if (mitNull)
                continue;
            // The query must give the ID and one to three key columns. A wider row would fall into
            // the last branch and be keyed by its first key column alone.
            const QString k = r.size() == 3 ? schluessel({r[1].toString(), r[2].toString()})
                              : r.size() == 4
                                  ? schluessel({r[1].toString(), r[2].toString(), r[3].toString()})
                                  : schluessel({r[1].toString()});
            // The first row wins, so a query that sorts by ID yields the lowest one.
            if (!out.contains(k))
                out.insert(k, r[0].toLongLong());
        }
        return true;
    }

    // Phase 3 and 4: the qualifications and, under each of a teacher's codes, the 63 and 64 records.
    bool lehraemter()
    {
        // Goes over the records twice: first to collect each teacher's codes and report bad
        // records, then, after the old rows are deleted, to insert. Deleting while inserting would
        // remove rows just written for the same teacher.
        const QList<TLehrerSatz> &liste = imp.Liste(QStringLiteral("62"));
        QList<qint64> reihenfolge;
        QHash<qint64, QStringList> codes;
        for (const TLehrerSatz &s : liste) {
            if (!lehrerBekannt("62", s))
                continue;
            const qint64 lid = lehrerId(s);
            if (!codes.contains(lid))
                reihenfolge << lid;
            if (s.wert("LehramtKrz").isEmpty()) {
                ++zaehler("62").uebersprungen;
                hinweis("62", s.zeile, QStringLiteral("ohne Lehramt übersprungen."));
                codes[lid]; // the teacher's qualifications are still replaced
                continue;
            }
            // A repeated code is kept once; otherwise unterZeilen() would handle its records twice
            // for that qualification.
            if (!codes[lid].contains(s.wert("LehramtKrz")))
                codes[lid] << s.wert("LehramtKrz");
        }
        // Only teachers named by a type 62 record are replaced; the qualifications of others stay
        // as they are.
        if (!imp.FBehalten) {
            // Only teachers that have rows get the deletes (new teachers have none).
            QSet<qint64> mitZeilen;
            for (const char *t : {"LehrerLehramtFachr", "LehrerLehramtLehrbef", "LehrerLehramt"}) {
                db::ResultSet rs;
                if (!con.select(QStringLiteral("select distinct Lehrer_ID from %1").arg(QLatin1String(t)),
                                rs))
                    return fehlgeschlagen("62", 0);
                for (const QVariantList &r : std::as_const(rs.rows))
                    mitZeilen.insert(r[0].toLongLong());
            }
            for (qint64 lid : std::as_const(reihenfolge))
                if (mitZeilen.contains(lid))
                    for (const char *t : {"LehrerLehramtFachr", "LehrerLehramtLehrbef", "LehrerLehramt"})
                        if (!ausfuehren(
                                "62", 0,
                                QStringLiteral("delete from %1 where Lehrer_ID=?").arg(QLatin1String(t)),
                                {lid}))
                            return false;
        }
        QHash<QString, qint64> vorhanden;
        // Read after the deletes, so replaced rows no longer count as present. The 0 stands in the
        // ID column, because only the presence of a key matters here.
        if (!zeilenLesen("62", QStringLiteral("select 0, Lehrer_ID, LehramtKrz from LehrerLehramt"), {},
                         vorhanden))
            return false;
        int pos = 0;
        for (const TLehrerSatz &s : liste) {
            fortschritt("62", ++pos, int(liste.size()));
            const qint64 lid = lehrerId(s);
            // The first pass has already counted and reported these records, so they are dropped
            // silently.
            if (lid <= 0 || s.wert("LehramtKrz").isEmpty() || s.wert("Kuerzel").isEmpty())
                continue;
            const QString k = schluessel({QString::number(lid), s.wert("LehramtKrz")});
            // Also true without FBehalten when the file repeats a line: the second one is counted
            // as kept.
            if (vorhanden.contains(k)) {
                ++zaehler("62").beibehalten;
                continue;
            }
            if (!ausfuehren("62", s.zeile,
                            QStringLiteral("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (?, ?)"),
                            {lid, s.wert("LehramtKrz")}))
                return false;
            vorhanden.insert(k, 0);
            ++zaehler("62").neu;
        }
        // The column names serve as field names of the records too, so both must stay spelled
        // alike in the layout table.
        return unterZeilen("63", "LehrerLehramtFachr", "FachrKrz", "FachrAnerkennungKrz", codes) &&
               unterZeilen("64", "LehrerLehramtLehrbef", "LehrbefKrz", "LehrbefAnerkennungKrz", codes);
    }

    // Writes the 63 or 64 records, whose layout names no qualification. Each record is therefore
    // applied to each code of its teacher: two codes and one record give two rows, and the
    // counters go up by two.
    bool unterZeilen(const char *art, const char *tabelle, const char *krzSpalte, const char *anerkSpalte,
                     const QHash<qint64, QStringList> &codes)
    {
        const QList<TLehrerSatz> &liste = imp.Liste(QString::fromLatin1(art));
        const QString t = QLatin1String(tabelle), k = QLatin1String(krzSpalte),
                      a = QLatin1String(anerkSpalte);
        const QString aendern =
            QStringLiteral("update %1 set %3=? where Lehrer_ID=? and LehramtKrz=? and %2=?").arg(t, k, a);
        const QString neu =
            QStringLiteral("insert into %1 (Lehrer_ID, LehramtKrz, %2, %3) values (?, ?, ?, ?)").arg(t, k, a);
        QHash<QString, qint64> vorhanden;
        if (!zeilenLesen(art, QStringLiteral("select 0, Lehrer_ID, LehramtKrz, %2 from %1").arg(t, k), {},
                         vorhanden))
            return false;
        int pos = 0;
        for (const TLehrerSatz &s : liste) {
            fortschritt(art, ++pos, int(liste.size()));
            if (!lehrerBekannt(art, s))
                continue;
            const qint64 lid = lehrerId(s);
            const QStringList lehraemter = codes.value(lid);
            // Covers teachers without a type 62 record as well as those whose type 62 records had
            // no code.
            if (lehraemter.isEmpty()) {
                ++zaehler(art).uebersprungen;
                hinweis(art, s.zeile,
                        QStringLiteral("Die Datei nennt kein Lehramt (SatzArt 62) der Lehrkraft „%1“; "
                                       "übersprungen.")
                            .arg(s.wert("Kuerzel")));
                continue;
            }
            const QString krz = s.wert(krzSpalte);
            QString anerkennung = s.wert(anerkSpalte);
            // In type 64 a "*" is stored as "1"; type 63 keeps the character as it is.
            if (QLatin1String(art) == QLatin1String("64") && anerkennung == QLatin1String("*"))
                anerkennung = QStringLiteral("1");
            for (const QString &lehramt : lehraemter) {
                const QString schl = schluessel({QString::number(lid), lehramt, krz});
                if (!vorhanden.contains(schl)) {
                    if (!ausfuehren(art, s.zeile, neu, {lid, lehramt, oderNull(krz), oderNull(anerkennung)}))
                        return false;
                    if (!krz.isEmpty()) // an empty code is stored as NULL, which "=" never finds
                        vorhanden.insert(schl, 0);
                    ++zaehler(art).neu;
                } else if (imp.FBehalten) {
                    ++zaehler(art).beibehalten;
                } else {
                    // Without FBehalten the teacher's old rows are gone by now, so this is reached
                    // when the file repeats a code. The last record decides the value.
                    if (!ausfuehren(art, s.zeile, aendern, {oderNull(anerkennung), lid, lehramt, krz}))
                        return false;
                    ++zaehler(art).geaendert;
                }
            }
        }
        return true;
    }

    // Shared by 65, 66 and 67, which differ only in the table and the two column names from their
    // layout entry.
    bool stundenZeilen(const TLehrerSatzArt &sa)
    {
        const char *art = sa.art;
        const QList<TLehrerSatz> &liste = imp.Liste(QString::fromLatin1(art));
        const QString t = QLatin1String(sa.tabelle), g = QLatin1String(sa.grundSpalte),
                      h = QLatin1String(sa.stundenSpalte);
        const Einfuegen neuZeile{
            sa.tabelle, QStringLiteral("Lehrer_ID, Abschnitt_ID, Jahr, Abschnitt, %1, %2").arg(g, h)};
        // The rows under the current term's rows: (teacher, term row, reason) -> ID.
        const QString imAbschnitt =
            QStringLiteral(" from %1 H where H.Abschnitt_ID in (select ID from LehrerAbschnittsdaten where "
                           "Schuljahresabschnitts_ID=?)")
                .arg(t);
        QHash<QString, qint64> vorhanden;
        // Old rows go in a pass of their own before the first insert, for the current term only
        // and only for teachers named in this record type.
        if (!imp.FBehalten) {
            // Only term rows that have rows get the delete (new ones have none).
            if (!zeilenLesen(art,
                             QStringLiteral("select distinct 0, H.Lehrer_ID, H.Abschnitt_ID") + imAbschnitt,
                             {sja}, vorhanden))
                return false;
            QSet<qint64> geloescht;
            for (const TLehrerSatz &s : liste) {
                const qint64 lid = s.wert("Kuerzel").isEmpty() ? 0 : lehrerId(s);
                const qint64 zeile = termZeilen.value(lid, 0);
                if (lid <= 0 || zeile <= 0 || geloescht.contains(lid))
                    continue;
                // One delete per teacher is enough, however many records follow.
                geloescht.insert(lid);
                if (!vorhanden.contains(schluessel({QString::number(lid), QString::number(zeile)})))
                    continue;
                if (!ausfuehren(art, s.zeile,
                                QStringLiteral("delete from %1 where Lehrer_ID=? and Abschnitt_ID=?").arg(t),
                                {lid, zeile}))
                    return false;
            }
        }
        // Refills the hash, now with three-part keys and real IDs, which the update below needs.
        if (!zeilenLesen(art,
                         QStringLiteral("select H.ID, H.Lehrer_ID, H.Abschnitt_ID, H.%1").arg(g) +
                             imAbschnitt + QStringLiteral(" order by H.ID"),
                         {sja}, vorhanden))
            return false;
        int pos = 0;
        for (const TLehrerSatz &s : liste) {
            fortschritt(art, ++pos, int(liste.size()));
            if (!lehrerBekannt(art, s))
                continue;
            double std = 0;
            if (!Zahl(s.wert("Std"), std)) {
                ++zaehler(art).uebersprungen;
                hinweis(art, s.zeile,
                        QStringLiteral("Die Stunden „%1“ sind keine Zahl; übersprungen.").arg(s.wert("Std")));
                continue;
            }
            const qint64 lid = lehrerId(s);
            qint64 zeile = termZeilen.value(lid, 0);
            // A teacher known to the database but without a type 61 record may have no row in this
            // term. The hours row has to point to one, so it is created and its ID returned in
            // zeile.
            if (zeile <= 0 && !termZeileNeu(art, s.zeile, lid, {}, zeile))
                return false;
            const QString schl = schluessel({QString::number(lid), QString::number(zeile), s.wert("Grund")});
            const auto id = vorhanden.constFind(schl);
            if (id == vorhanden.constEnd()) {
                qint64 neu = 0;
                if (!einfuegen(
                        art, s.zeile, neuZeile,
                        {QVariant(), lid, zeile, jahr, abschnitt, oderNull(s.wert("Grund")), stunden(std)},
                        neu))
                    return false;
                // Records without a reason are therefore not matched with each other, and each
                // gives a row of its own.
                if (!s.wert("Grund").isEmpty()) // an empty reason is stored as NULL
                    vorhanden.insert(schl, neu);
                ++zaehler(art).neu;
            } else if (imp.FBehalten) {
                ++zaehler(art).beibehalten;
            } else {
                // Records with the same reason replace each other and are not added up: 2,0
                // followed by 3,0 leaves 3,0.
                if (!ausfuehren(art, s.zeile, QStringLiteral("update %1 set %2=? where ID=?").arg(t, h),
                                {stunden(std), id.value()}))
                    return false;
                ++zaehler(art).geaendert;
            }
        }
        return true;
    }
};

// Runs the whole import and returns true only if it was written completely. After a failure
// m_bericht still holds the counts reached so far, so they do not describe the database.
bool TLehrerImport::Importieren()
{
    m_fehler.clear();
    m_bericht = {};
    if (!HatLehrer()) {
        m_fehler = QStringLiteral("Die Datei enthält keine Lehrerdaten");
        return false;
    }
    db::StatementCache cache(*m_connection);
    // If the caller already has a transaction open, it is neither committed nor rolled back here;
    // after false, undoing the partial import is up to the caller.
    const bool eigene = !m_connection->inTransaction();
    if (eigene && !m_connection->begin()) {
        m_fehler = m_connection->lastErrorText();
        return false;
    }
    Laeufer l(*this, *m_connection);
    bool ok = l.vorbereiten();
    if (ok) {
        // Must precede the writing steps, which convert their hours with the unit found here.
        l.einheitFestlegen();
        ok = l.lehrkraefte() && l.lehraemter();
        // After a failure the remaining types are skipped, so m_fehler keeps the first error.
        for (const char *art : {"65", "66", "67"})
            ok = ok && l.stundenZeilen(*LehrerSatzArt(QString::fromLatin1(art)));
    }
    if (ok && eigene && !m_connection->commit()) {
        m_fehler = m_connection->lastErrorText();
        ok = false;
    }
    // Also runs after a failed commit. The error text was saved before, so the rollback cannot
    // replace it.
    if (!ok && eigene)
        m_connection->rollback();
    // Tells the progress display that the run is over, after success and failure alike; the two
    // early returns above do not send it.
    l.fortschritt(nullptr, 0, 0);
    return ok;
}
