/*
 * Turns text-export settings into a text of key=value lines and back, and keeps that text in rows
 * of TextExportVorlagen or in a twelve-line file. On the way out, VorlageDatenSchreiben builds the
 * text and VorlageDatenSpeichern stores it in a row that VorlageAnlegen must have inserted before,
 * since saving only updates. On the way back, VorlageDatenHolen fetches the text and
 * VorlageDatenAnwenden sets the settings from it, filling gaps with defaults. The file functions
 * work on the same text and never see the settings themselves. Functions that change rows run
 * their statements through inTransaktion; no state is kept between calls, as connection and error
 * text come from the caller.
 */
#include "exchange/textexport/textexportvorlagen.h"

#include <QDir>
#include <QSet>
#include <QVariant>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"

namespace textexport {

namespace vorlagen_detail {

const QLatin1Char kSemikolon(';');

// Callers may pass a null `fehler` when they only want the result, so messages go through here
// instead of being assigned directly.
void fehlerSetzen(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
}

// Non-empty entries of a ";"-list.
QStringList eintraege(const QString &liste)
{
    QStringList aus;
    for (const QString &e : liste.split(kSemikolon))
        if (!e.isEmpty())
            aus << e;
    return aus;
}

// One user action, one transaction; a caller's open transaction is joined instead.
template <typename Rumpf> bool inTransaktion(db::Connection &con, QString *fehler, Rumpf rumpf)
{
    // Only the call that opened the transaction may end it. When the caller has one open, a
    // failing body just returns false, and the caller has to roll back whatever ran before.
    const bool eigene = !con.inTransaction();
    if (eigene && !con.begin()) {
        fehlerSetzen(fehler, con.lastErrorText());
        return false;
    }
    // The body sets `fehler` itself before it returns false; here only the rollback is left to do.
    if (!rumpf()) {
        if (eigene)
            con.rollback();
        return false;
    }
    if (eigene && !con.commit()) {
        // The message is fetched before the rollback, because a further call on the connection
        // could replace the last error text.
        fehlerSetzen(fehler, con.lastErrorText());
        con.rollback();
        return false;
    }
    return true;
}

bool gleicherName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString gibtEsNicht(const QString &name)
{
    return QStringLiteral("Die Vorlage „%1“ gibt es nicht (mehr).").arg(name);
}

QString zeichenBeschreibung(QChar c)
{
    return QStringLiteral("„%1“ (U+%2)").arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace vorlagen_detail

// --- the key list

QStringList VorlageListe(const QString &daten)
{
    return util::AnsiTextFile::splitLines(daten);
}

// The last line gets its CR LF as well, and an empty list gives an empty text.
QString VorlageText(const QStringList &liste)
{
    QString text;
    for (const QString &zeile : liste)
        text += zeile + QStringLiteral("\r\n");
    return text;
}

// The first line with the key decides, even when its value is empty: the search then ends with
// `vorgabe` and does not go on to a later line. Only the first "=" separates, so "LogischJa=a=b"
// gives "a=b" and "Trennzeichen==" gives "=". Neither key nor value is trimmed; a caller that
// tolerates blanks trims for itself.
QString VorlageWertLesen(const QStringList &liste, const QString &schluessel, const QString &vorgabe)
{
    for (const QString &zeile : liste) {
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        // A line without "=" is passed over, so stray text in Daten does no harm to the other
        // keys.
        if (gleich < 0 || zeile.left(gleich).compare(schluessel, Qt::CaseInsensitive) != 0)
            continue;
        const QString wert = zeile.mid(gleich + 1);
        return wert.isEmpty() ? vorgabe : wert;
    }
    return vorgabe;
}

// Nothing is replaced: a second line with the same key would stay without effect, because
// VorlageWertLesen takes the first. Write each key once per list. The value must not hold a line
// break, or its rest would become a line of its own when the text is split again.
void VorlageWertSchreiben(QStringList &liste, const QString &schluessel, const QString &wert)
{
    liste << schluessel + QLatin1Char('=') + wert;
}

QString VorlageFlag(bool wert)
{
    return wert ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool VorlageFlagLesen(const QStringList &liste, const QString &schluessel, bool vorgabe)
{
    // The default is passed as its own text, so one comparison covers both cases. With `vorgabe`
    // true, an absent key gives "TRUE" and so true, while a value such as "ja" or "true" is
    // present and gives false.
    return VorlageWertLesen(liste, schluessel, VorlageFlag(vorgabe)) == QLatin1String("TRUE");
}

void ZeugnisVorlageSchreiben(QStringList &liste, const TZeugnisEinstellungen &z)
{
    QStringList faecher;
    for (int id : z.faecher)
        faecher << QString::number(id);
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisSJA_ID"), QString::number(z.sjaId));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisNurRelevanteFaecher"),
                         VorlageFlag(z.nurRelevanteFaecher));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisPunkte"), VorlageFlag(z.punkte));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisNotenKlartext"), VorlageFlag(z.notenKlartext));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisNotenTEndenz"), VorlageFlag(z.tendenz));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisFaecher"), faecher.join(vorlagen_detail::kSemikolon));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisFaecherFelder"),
                         z.faecherFelder.join(vorlagen_detail::kSemikolon));
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisAbschnittFelder"),
                         z.abschnittFelder.join(vorlagen_detail::kSemikolon));
}

// Sets each certificate option that ZeugnisVorlageSchreiben writes, with a default where the key
// is missing, so nothing of an earlier template remains in `z`. The key names must match those of
// the writer apart from capitals. `z.aktiv` is not touched here; the caller reads it first and
// decides by it whether to call this.
void ZeugnisVorlageLesen(const QStringList &liste, int aktAbschnitt, TZeugnisEinstellungen &z)
{
    bool ok = false;
    const int sja =
        VorlageWertLesen(liste, QStringLiteral("ZeugnisSJA_ID"), QString::number(aktAbschnitt)).toInt(&ok);
    // An unreadable term falls back to the current one just like a missing one; without the check,
    // toInt would leave 0 as the ID.
    z.sjaId = ok ? sja : aktAbschnitt;
    z.nurRelevanteFaecher = VorlageFlagLesen(liste, QStringLiteral("ZeugnisNurRelevanteFaecher"), true);
    z.punkte = VorlageFlagLesen(liste, QStringLiteral("ZeugnisPunkte"), false);
    z.notenKlartext = VorlageFlagLesen(liste, QStringLiteral("ZeugnisNotenKlartext"), true);
    z.tendenz = VorlageFlagLesen(liste, QStringLiteral("ZeugnisNotenTEndenz"), false);
    // subject IDs as numbers only: the list later becomes part of the subject lookup
    z.faecher.clear();
    // Entries that are not whole numbers are dropped one by one and the rest kept: "12; 7;x" gives
    // 12 and 7.
    for (const QString &e :
         vorlagen_detail::eintraege(VorlageWertLesen(liste, QStringLiteral("ZeugnisFaecher"), QString()))) {
        const int id = e.trimmed().toInt(&ok);
        if (ok)
            z.faecher << id;
    }
    z.faecherFelder = vorlagen_detail::eintraege(
        VorlageWertLesen(liste, QStringLiteral("ZeugnisFaecherFelder"), QString()));
    z.abschnittFelder = vorlagen_detail::eintraege(
        VorlageWertLesen(liste, QStringLiteral("ZeugnisAbschnittFelder"), QString()));
}

// --- settings and Daten

QString VorlageDatenSchreiben(const TTextExportEinstellungen &e)
{
    QStringList liste;
    // Each field is followed by ";", the last one too: Name and Vorname become "Name;Vorname;".
    // The reader removes the empty entry that this leaves at the end.
    QString felder;
    for (const QString &f : e.exportFelder)
        felder += f + vorlagen_detail::kSemikolon;
    VorlageWertSchreiben(liste, QStringLiteral("DatenartKrz"), e.datenartKrz);
    VorlageWertSchreiben(liste, QStringLiteral("Trennzeichen"), e.trennzeichen);
    VorlageWertSchreiben(liste, QStringLiteral("TextBegrenzer"), e.textBegrenzer);
    VorlageWertSchreiben(liste, QStringLiteral("LogischJa"), e.logischJa);
    VorlageWertSchreiben(liste, QStringLiteral("LogischNein"), e.logischNein);
    VorlageWertSchreiben(liste, QStringLiteral("DatumSFormat"), QString::number(e.datumsFormat));
    VorlageWertSchreiben(liste, QStringLiteral("DatumsBegrenzer"), VorlageFlag(e.datumsBegrenzer));
    VorlageWertSchreiben(liste, QStringLiteral("FeldnamenZeile1"), VorlageFlag(e.feldnamenZeile1));
    // The value is bound, so it is stored as it is: doubling the backslashes for MySQL made the
    // path grow with every save.
    VorlageWertSchreiben(liste, QStringLiteral("Ausgabedatei"), e.ausgabedatei);
    VorlageWertSchreiben(liste, QStringLiteral("ExportFelder"), felder);
    VorlageWertSchreiben(liste, QStringLiteral("Maennlich"), e.maennlich);
    VorlageWertSchreiben(liste, QStringLiteral("Weiblich"), e.weiblich);
    VorlageWertSchreiben(liste, QStringLiteral("ZeugnisDaten"), VorlageFlag(e.zeugnis.aktiv));
    // The certificate keys are left out when the columns are off; the ZeugnisDaten line above
    // tells the reader not to look for them.
    if (e.zeugnis.aktiv)
        ZeugnisVorlageSchreiben(liste, e.zeugnis);
    return VorlageText(liste);
}

// Goes through the keys that VorlageDatenSchreiben writes and overwrites the matching members of
// `e`. A missing or empty key sets the default, it does not keep the old value: loading a template
// without Trennzeichen gives ";" even if `e` had a tab. A new setting needs its key in both
// functions, with the default here fitting templates stored before the key existed.
void VorlageDatenAnwenden(const QString &daten, int aktAbschnitt, TTextExportEinstellungen &e)
{
    const QStringList l = VorlageListe(daten);
    e.datenartKrz = VorlageWertLesen(l, QStringLiteral("DatenartKrz"), QStringLiteral("Schueler"));
    e.trennzeichen = VorlageWertLesen(l, QStringLiteral("Trennzeichen"), QStringLiteral(";"));
    e.textBegrenzer = VorlageWertLesen(l, QStringLiteral("TextBegrenzer"), QString());
    e.logischJa = VorlageWertLesen(l, QStringLiteral("LogischJa"), QStringLiteral("Ja"));
    e.logischNein = VorlageWertLesen(l, QStringLiteral("LogischNein"), QStringLiteral("Nein"));
    bool ok = false;
    const int format =
        VorlageWertLesen(l, QStringLiteral("DatumSFormat"), QStringLiteral("0")).trimmed().toInt(&ok);
    // Only the formats 0 to 3 are accepted; "5", "-1" or text that is no number becomes 0, so
    // later code does not meet an index outside the range.
    e.datumsFormat = ok && format >= 0 && format <= 3 ? format : 0;
    e.datumsBegrenzer = VorlageFlagLesen(l, QStringLiteral("DatumsBegrenzer"), false);
    e.feldnamenZeile1 = VorlageFlagLesen(l, QStringLiteral("FeldnamenZeile1"), true);
    e.ausgabedatei = VorlageWertLesen(l, QStringLiteral("Ausgabedatei"), QString());
    // Older templates begin the list with the sex words joined by "$".
    QStringList felder =
        VorlageWertLesen(l, QStringLiteral("ExportFelder"), QString()).split(vorlagen_detail::kSemikolon);
    // Only the first entry is tested for "$". For example "m$w;Name;Vorname;" splits into "m$w",
    // "Name", "Vorname" and an empty entry; the first is removed here, the empty one below, and
    // Name and Vorname remain in their order.
    if (!felder.isEmpty() && felder.constFirst().contains(QLatin1Char('$')))
        felder.removeFirst();
    felder.removeAll(QString());
    e.exportFelder = felder;
    e.maennlich = VorlageWertLesen(l, QStringLiteral("Maennlich"), QStringLiteral("m"));
    e.weiblich = VorlageWertLesen(l, QStringLiteral("Weiblich"), QStringLiteral("w"));
    e.zeugnis.aktiv = VorlageFlagLesen(l, QStringLiteral("ZeugnisDaten"), false);
    // With the columns off only `aktiv` changes, so the caller's choice of subjects and fields is
    // still there when the columns are switched on again.
    if (e.zeugnis.aktiv)
        ZeugnisVorlageLesen(l, aktAbschnitt, e.zeugnis);
}

TTextExportEinstellungen VorlageDatenLesen(const QString &daten, int aktAbschnitt)
{
    // Starts from fresh settings, so members that a template does not carry have the defaults of
    // the type itself.
    TTextExportEinstellungen e;
    VorlageDatenAnwenden(daten, aktAbschnitt, e);
    return e;
}

// --- template files

QString KeineGueltigeVorlageMeldung(const QString &datei)
{
    return QStringLiteral("Die Datei \"%1\" enthält keine gültige Export-Vorlage")
        .arg(QDir::toNativeSeparators(datei));
}

QStringList VorlageDateiZeilen(const QString &name, const QString &daten)
{
    const QStringList l = VorlageListe(daten);
    return {QString::fromLatin1(VorlageDateiKennung),
            name,
            VorlageWertLesen(l, QStringLiteral("DatenartKrz"), QStringLiteral("Schueler")),
            VorlageWertLesen(l, QStringLiteral("Trennzeichen"), QStringLiteral(";")),
            VorlageWertLesen(l, QStringLiteral("TextBegrenzer"), QString()),
            VorlageWertLesen(l, QStringLiteral("LogischJa"), QStringLiteral("Ja")),
            VorlageWertLesen(l, QStringLiteral("LogischNein"), QStringLiteral("Nein")),
            VorlageWertLesen(l, QStringLiteral("DatumsBegrenzer"), QStringLiteral("FALSE")),
            VorlageWertLesen(l, QStringLiteral("FeldnamenZeile1"), QStringLiteral("TRUE")),
            QString(),
            VorlageWertLesen(l, QStringLiteral("ExportFelder"), QString()),
            VorlageWertLesen(l, QStringLiteral("DatumsFormat"), QStringLiteral("0"))};
}

bool VorlageDateiSchreiben(const QString &datei, const QString &name, const QString &daten, QString *fehler)
{
    const QStringList zeilen = VorlageDateiZeilen(name, daten);
    // The file form has no other code page: rather no file than one with "?" in a field name.
    QStringList fehlende;
    // All lines are checked before anything is written, so the message can name every problem at
    // once and an existing file is not replaced.
    for (int i = 0; i < zeilen.size(); ++i) {
        // The set starts anew for each line: a character is reported once per line, but again for
        // the next line that holds it.
        QSet<QChar> gemeldet;
        for (QChar c : zeilen.at(i))
            if (!util::canEncodeWindows1252(QString(c)) && !gemeldet.contains(c)) {
                gemeldet.insert(c);
                fehlende
                    << QStringLiteral("Zeile %1: %2").arg(i + 1).arg(vorlagen_detail::zeichenBeschreibung(c));
            }
    }
    if (!fehlende.isEmpty()) {
        vorlagen_detail::fehlerSetzen(
            fehler, QStringLiteral("Die Vorlage enthält Zeichen, die es im Windows-Zeichensatz nicht "
                                   "gibt; die Datei \"%1\" wurde nicht geschrieben.\n%2")
                        .arg(QDir::toNativeSeparators(datei), fehlende.join(QLatin1Char('\n'))));
        return false;
    }
    return util::AnsiTextFile::write(datei, zeilen, util::TextEncoding::Windows1252, fehler);
}

// Rebuilds the key list from the fixed lines, so that the result can be stored with
// VorlageDatenSpeichern or read with VorlageDatenLesen like any other Daten text. `daten` is set
// only on success; after false it still holds what the caller had.
bool VorlageDateiLesen(const QString &datei, QString &daten, QString *fehler)
{
    QStringList zeilen;
    if (!util::AnsiTextFile::read(datei, zeilen, fehler))
        return false;
    if (zeilen.size() < 12 || zeilen.constFirst() != QLatin1String(VorlageDateiKennung)) {
        vorlagen_detail::fehlerSetzen(fehler, KeineGueltigeVorlageMeldung(datei));
        return false;
    }
    // Line 2 (the name in the file) and line 10 are not read: the row keeps its own name.
    static const struct
    {
        // Counted from 1 as in the file, hence the "- 1" when the line is fetched.
        int zeile;
        const char *schluessel;
        // Marks values of which only the first character is taken, for example ";" from ";;".
        bool einZeichen;
    } kZeilen[] = {{3, "DatenartKrz", false},     {4, "Trennzeichen", true},   {5, "TextBegrenzer", true},
                   {6, "LogischJa", false},       {7, "LogischNein", false},   {8, "DatumsBegrenzer", false},
                   {9, "FeldnamenZeile1", false}, {11, "ExportFelder", false}, {12, "DatumSFormat", false}};
    QStringList liste;
    for (const auto &z : kZeilen) {
        QString wert = zeilen.at(z.zeile - 1).trimmed();
        // No key is written for an empty line; the reader of the Daten text then uses its default
        // for it.
        if (wert.isEmpty())
            continue;
        if (z.einZeichen)
            wert = wert.left(1);
        VorlageWertSchreiben(liste, QLatin1String(z.schluessel), wert);
    }
    daten = VorlageText(liste);
    return true;
}

// --- rows

bool VorlagenNamen(db::Connection &con, QStringList &namen, QString *fehler)
{
    // Cleared before the query, so after a failure the caller has an empty list and not the names
    // of an earlier call.
    namen.clear();
    db::ResultSet rs;
    if (!con.select(QStringLiteral("SELECT VorlageName FROM TextExportVorlagen ORDER BY VorlageName"), rs)) {
        vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
        return false;
    }
    for (const QVariantList &r : std::as_const(rs.rows))
        namen << r.value(0).toString();
    return true;
}

// Inserts the name alone; Daten is filled by a later VorlageDatenSpeichern. Trimming serves only
// the test for an empty name, the name itself is stored as given.
bool VorlageAnlegen(db::Connection &con, const QString &name, QString *fehler)
{
    if (name.trimmed().isEmpty()) {
        vorlagen_detail::fehlerSetzen(fehler, QStringLiteral("Die Vorlage braucht einen Namen."));
        return false;
    }
    return vorlagen_detail::inTransaktion(con, fehler, [&] {
        QStringList namen;
        // The names are read inside the transaction that also inserts, so check and insert belong
        // together. The comparison is made here and not in SQL, so that "klasse" meets "Klasse"
        // whatever collation the table has.
        if (!VorlagenNamen(con, namen, fehler))
            return false;
        for (const QString &n : std::as_const(namen))
            if (vorlagen_detail::gleicherName(n, name)) {
                vorlagen_detail::fehlerSetzen(fehler, QString::fromLatin1(VorlageExistiertSchon));
                return false;
            }
        if (!con.execute(QStringLiteral("INSERT INTO TextExportVorlagen (VorlageName) VALUES (?)"), {name})) {
            vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
            return false;
        }
        return true;
    });
}

bool VorlageUmbenennen(db::Connection &con, const QString &alt, const QString &neu, QString *fehler)
{
    if (neu.trimmed().isEmpty()) {
        vorlagen_detail::fehlerSetzen(fehler, QStringLiteral("Die Vorlage braucht einen Namen."));
        return false;
    }
    // An unchanged name counts as done without asking the database, so this true does not prove
    // that the row exists.
    if (neu == alt)
        return true;
    return vorlagen_detail::inTransaktion(con, fehler, [&] {
        QStringList namen;
        if (!VorlagenNamen(con, namen, fehler))
            return false;
        // Only a change of capitals may meet its own name; any other template of that name would
        // make a later delete by name remove two.
        if (!vorlagen_detail::gleicherName(alt, neu))
            for (const QString &n : std::as_const(namen))
                if (vorlagen_detail::gleicherName(n, neu)) {
                    vorlagen_detail::fehlerSetzen(fehler, QString::fromLatin1(VorlageExistiertSchon));
                    return false;
                }
        qint64 zeilen = 0;
        if (!con.execute(QStringLiteral("UPDATE TextExportVorlagen SET VorlageName=? WHERE VorlageName=?"),
                         {neu, alt}, &zeilen)) {
            vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
            return false;
        }
        // The statement itself succeeds when no row matches; the row count is what shows that the
        // template was deleted or renamed in the meantime.
        if (zeilen < 1) {
            vorlagen_detail::fehlerSetzen(fehler, vorlagen_detail::gibtEsNicht(alt));
            return false;
        }
        return true;
    });
}

// Unlike a rename, this does not ask for the number of rows: a name without a row also returns
// true, since the template is absent afterwards either way.
bool VorlageLoeschen(db::Connection &con, const QString &name, QString *fehler)
{
    return vorlagen_detail::inTransaktion(con, fehler, [&] {
        if (!con.execute(QStringLiteral("DELETE FROM TextExportVorlagen WHERE VorlageName=?"), {name})) {
            vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
            return false;
        }
        return true;
    });
}

// Overwrites the whole text, without merging single keys; a caller that wants to change one key
// has to pass the complete Daten text again.
bool VorlageDatenSpeichern(db::Connection &con, const QString &name, const QString &daten, QString *fehler)
{
    return vorlagen_detail::inTransaktion(con, fehler, [&] {
        qint64 zeilen = 0;
        if (!con.execute(QStringLiteral("UPDATE TextExportVorlagen SET Daten=? WHERE VorlageName=?"),
                         {daten, name}, &zeilen)) {
            vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
            return false;
        }
        if (zeilen < 1) {
            vorlagen_detail::fehlerSetzen(fehler, vorlagen_detail::gibtEsNicht(name));
            return false;
        }
        return true;
    });
}

// All rows are read and compared here, which keeps the order of the two passes independent of the
// table's collation. An empty Daten is still a found template and comes back as an empty text;
// only a missing row or a failed query gives none.
std::optional<QString> VorlageDatenHolen(db::Connection &con, const QString &name, QString *fehler)
{
    db::ResultSet rs;
    if (!con.select(QStringLiteral("SELECT VorlageName, Daten FROM TextExportVorlagen ORDER BY VorlageName"),
                    rs)) {
        vorlagen_detail::fehlerSetzen(fehler, con.lastErrorText());
        return std::nullopt;
    }
    // The first pass takes only the exact name, the second any capitals. With rows "KLASSE" and
    // "Klasse", asking for "Klasse" finds that row even if the other comes first; asking for
    // "klasse" gets whichever the query lists first.
    for (const bool genau : {true, false})
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const QString n = r.value(0).toString();
            if (genau ? n == name : vorlagen_detail::gleicherName(n, name))
                return r.value(1).toString();
        }
    vorlagen_detail::fehlerSetzen(fehler, vorlagen_detail::gibtEsNicht(name));
    return std::nullopt;
}

std::optional<TTextExportEinstellungen> VorlageAusDatenbank(db::Connection &con, const QString &name,
                                                            int aktAbschnitt, QString *fehler)
{
    const std::optional<QString> daten = VorlageDatenHolen(con, name, fehler);
    if (!daten)
        return std::nullopt;
    // A row whose Daten is empty gives settings made of defaults, not none, so the caller can take
    // a missing value as a sign that `fehler` has been set.
    return VorlageDatenLesen(*daten, aktAbschnitt);
}

} // namespace textexport
