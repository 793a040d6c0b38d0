/*
 * Writes, extends or clears one kind of certificate remark for a group of students, fills
 * placeholders in remark texts, and deletes one kind of note or characteristic. A bulk entry
 * stores the raw text first and then starts the placeholder pass for the same term, which reads
 * the texts back from the database and updates the rows whose text changed. Student work runs in
 * lambdas handed to the call's run object; they return an error text, and an empty one means the
 * student went through. An adapter at the end takes the arguments from the call's option map.
 */
#include "groups/ops/zeugnisbemerkungen.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include "groups/ops/gruppenhilfen.h"

namespace groups {

using hilfe::TSql;

// The position in this list is the key callers pass as `art`, so the order must stay as it is.
// Index 0 has a meaning of its own: ZeugnisBemerkungenEintragen then limits the placeholder pass
// to the certificate remarks.
const QList<TBemerkungsArt> &BemerkungsArten()
{
    static const QList<TBemerkungsArt> arten = {
        {"Zeugnis-Bemerkung", "ZB", "MaxZeichen_ZB", "ZeugnisBem", true},
        {"Arbeits- und Sozialverhalten", "ASV", "MaxZeichen_ASV", "ASV", false},
        {"Außerunterrichtliches Engagement an der Schule", "AUE", "MaxZeichen_AUE", "AUE", false},
        {"Bemerkung zum Förderschwerpunkt", "FSP", "MaxZeichen_ZB", "BemerkungFSP", false},
        {"Bemerkung zur Versetzung", "VERS", "MaxZeichen_ZB", "BemerkungVersetzung", false},
        {"Allgemeine Lernentwicklung", "LELS", "MaxZeichen_LELS", "LELS", false},
    };
    return arten;
}

QString BemerkungZusammensetzen(const QString &alt, const QString &neu, bool behalten, bool zeilenumbruch)
{
    if (!behalten)
        return neu;
    // An old text of blanks alone counts as empty, so the result does not start with a lone point.
    QString t = alt.trimmed();
    if (t.isEmpty())
        return neu;
    if (!t.endsWith(QLatin1Char('.')))
        t += QLatin1Char('.');
    // "Gut" kept before "Weiter so" gives "Gut. Weiter so"; "Gut." gives the same, as the point is
    // not doubled. The new text is added untrimmed.
    return t + (zeilenumbruch ? QStringLiteral("\r\n") : QStringLiteral(" ")) + neu;
}

namespace {

// The remark columns placeholders may be filled in: table, key, columns.
struct TBemerkungsSpalten
{
    const char *tabelle;
    const char *schluessel;
    QStringList spalten;
};
// The list decides which names may become part of an update statement. A new remark column has to
// be entered here too, or PlatzhalterErsetzen refuses it with an error text.
const QList<TBemerkungsSpalten> &bemerkungsSpalten()
{
    static const QList<TBemerkungsSpalten> liste = {
        {"SchuelerLernabschnittsdaten", "ID", {QStringLiteral("ZeugnisBem")}},
        {"SchuelerLD_PSFachBem",
         "ID",
         {QStringLiteral("ASV"), QStringLiteral("LELS"), QStringLiteral("AUE"), QStringLiteral("ESF"),
          QStringLiteral("BemerkungFSP"), QStringLiteral("BemerkungVersetzung")}},
        {"SchuelerLeistungsdaten", "ID", {QStringLiteral("Lernentw")}},
    };
    return liste;
}

// Compares table, key and column exactly, including case, and all three must match within one
// entry: a column listed under another table is refused.
bool bemerkungsSpalteErlaubt(const QString &tabelle, const QString &schluessel, const QString &spalte)
{
    for (const TBemerkungsSpalten &b : bemerkungsSpalten())
        if (tabelle == QLatin1String(b.tabelle) && schluessel == QLatin1String(b.schluessel) &&
            b.spalten.contains(spalte))
            return true;
    return false;
}

// Turns a field value into the text that replaces a placeholder. Null becomes an empty text, so
// the placeholder disappears from the remark instead of staying visible.
QString wertText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString t = v.toString();
    // a date column read as text (ISO)
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})([ T].*)?$"));
    const QRegularExpressionMatch m = iso.match(t);
    // "2024-01-31 00:00:00" becomes "31.01.2024". A text that only looks like a date, such as
    // "2024-02-30", fails the validity check and is returned unchanged.
    if (m.hasMatch()) {
        const QDate d = QDate::fromString(m.captured(1), Qt::ISODate);
        if (d.isValid())
            return d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return t;
}

// Restricts what may stand inside a gender group. Digits, points and line breaks are not allowed,
// which keeps an ordinary "&" in running text from being paired with a distant one.
bool geschlechtsZeichen(QChar c)
{
    static const QString erlaubt = QStringLiteral(" %,ÄÖÜßäöü");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || erlaubt.contains(c);
}

// Scans from "&" to "&" and puts the alternative for the gender in place of the whole group. Text
// without a closing "&" is left alone.
QString geschlechtErsetzen(const QString &text, int geschlecht)
{
    QString t = text;
    qsizetype start = t.indexOf(QLatin1Char('&'));
    while (start >= 0) {
        const qsizetype ende = t.indexOf(QLatin1Char('&'), start + 1);
        if (ende < 0)
            break;
        const QString gruppe = t.mid(start + 1, ende - start - 1);
        const bool gueltig = gruppe.contains(QLatin1Char('%')) &&
                             std::all_of(gruppe.begin(), gruppe.end(), geschlechtsZeichen);
        const QStringList alternativen = gruppe.split(QLatin1Char('%'));
        // Gender 3 selects the first alternative and 4 the second: "&Er%Sie&" becomes "Er" for 3
        // and "Sie" for 4. A value below 3, or beyond the number of alternatives, leaves the group
        // as it is.
        const int nr = geschlecht - 2;
        if (gueltig && nr >= 1 && nr <= alternativen.size()) {
            const QString ersatz = alternativen.at(nr - 1);
            t.replace(start, ende - start + 1, ersatz);
            // The search goes on behind the inserted text, because the string has changed its
            // length and `ende` no longer fits.
            start = t.indexOf(QLatin1Char('&'), start + ersatz.size());
        } else {
            // The closing "&" may be the opening one of the next group. In "A & B &Er%Sie&" the
            // first pair encloses " B " and is rejected, and the second "&" then starts the real
            // group.
            start = ende;
        }
    }
    return t;
}

// Gives the wording for a statistics code. An unknown code yields an empty text, which
// PlatzhalterText takes as the sign to leave the placeholder standing.
QString foerderText(const QString &statistikKrz)
{
    static const QHash<QString, QString> texte = {
        {QStringLiteral("EZ"), QStringLiteral("Emotionale und soziale Entwicklung")},
        {QStringLiteral("GB"), QStringLiteral("Geistige Entwicklung")},
        {QStringLiteral("KB"), QStringLiteral("Körperliche und motorische Entwicklung")},
        {QStringLiteral("LB"), QStringLiteral("Lernen")},
        {QStringLiteral("SB"), QStringLiteral("Sprache")},
    };
    return texte.value(statistikKrz);
}

} // namespace

// Works in three stages on a copy: fields, gender groups, support focuses. Field names match
// regardless of case, whereas "$FSP1$" and "$FSP2$" must be written exactly so.
QString PlatzhalterText(const QString &text, const TWertSatz &werte, const QString &spalte,
                        const QHash<qint64, QString> &foerderschwerpunkte)
{
    QString t = text;
    if (t.contains(QLatin1Char('$'))) {
        bool erstes = true;
        for (const auto &[name, wert] : werte) {
            // The remark column can be part of its own record, as in the second pass of
            // MemoInhaltErsetzen; without the skip a remark could be inserted into itself.
            if (name.compare(spalte, Qt::CaseInsensitive) == 0)
                continue;
            if (erstes) {
                // "$Nachname$" takes the first field used, whatever it is called. Callers must
                // therefore put the surname first in the record, as the select of Name, Vorname,
                // Geschlecht does.
                t.replace(QStringLiteral("$Nachname$"), wertText(wert), Qt::CaseInsensitive);
                erstes = false;
            }
            t.replace(QLatin1Char('$') + name + QLatin1Char('$'), wertText(wert), Qt::CaseInsensitive);
        }
    }
    if (t.contains(QLatin1Char('&'))) {
        for (const auto &[name, wert] : werte)
            if (name.compare(QLatin1String("Geschlecht"), Qt::CaseInsensitive) == 0 && !wert.isNull())
                t = geschlechtErsetzen(t, wert.toInt());
    }
    const std::pair<const char *, const char *> spezial[] = {{"$FSP1$", "Foerderschwerpunkt_ID"},
                                                             {"$FSP2$", "Foerderschwerpunkt2_ID"}};
    for (const auto &[platzhalter, feld] : spezial) {
        for (const auto &[name, wert] : werte) {
            if (name.compare(QLatin1String(feld), Qt::CaseInsensitive) != 0 || wert.isNull() ||
                !wert.isValid())
                continue;
            // An ID goes through the map to a code and from there to the wording, for example 3 to
            // "LB" to "Lernen". A missing entry at either step ends in an empty text.
            const QString ersatz = foerderText(foerderschwerpunkte.value(wert.toLongLong()));
            if (!ersatz.isEmpty())
                t.replace(QLatin1String(platzhalter), ersatz);
        }
    }
    return t;
}

// Updates one row at a time and stops at the first database error; rows handled before it have
// already been sent to the database.
QString PlatzhalterErsetzen(db::Connection &c, const TWertSatz &werte,
                            const QList<QPair<qint64, QString>> &zeilen, const QString &schluessel,
                            const QString &spalte, const QString &tabelle,
                            const QHash<qint64, QString> &foerderschwerpunkte, bool *letzteGeaendert)
{
    // the names go into the statement: only the known remark columns
    if (!bemerkungsSpalteErlaubt(tabelle, schluessel, spalte))
        return QStringLiteral("Unbekannte Bemerkungsspalte %1.%2").arg(tabelle, spalte);
    TSql sql(c);
    const QString update = QStringLiteral("update %1 set %2=? where %3=?").arg(tabelle, spalte, schluessel);
    for (const auto &[id, text] : zeilen) {
        const QString neu = PlatzhalterText(text, werte, spalte, foerderschwerpunkte);
        const bool geaendert = neu != text;
        // Overwritten for each row, so the caller learns about the last row only; with no rows the
        // flag keeps the value it had.
        if (letzteGeaendert)
            *letzteGeaendert = geaendert;
        if (geaendert && !sql.exec(update, {neu, id}))
            return sql.fehler();
    }
    return {};
}

namespace {

// Pairs the key with the text for PlatzhalterErsetzen. The select must have the key as its first
// column; `spalte` is the position of the text.
QList<QPair<qint64, QString>> bemerkungsZeilen(const db::ResultSet &rs, int spalte)
{
    QList<QPair<qint64, QString>> zeilen;
    for (const QVariantList &r : rs.rows)
        zeilen.append({r.at(0).toLongLong(), r.at(spalte).toString()});
    return zeilen;
}

// Keeps the column order of the select, on which the meaning of "$Nachname$" depends.
TWertSatz wertSatz(const db::ResultSet &rs, int zeile)
{
    TWertSatz w;
    for (int i = 0; i < rs.columns.size(); ++i)
        w.append({rs.columns.at(i).name, rs.rows.at(zeile).at(i)});
    return w;
}

} // namespace

// Handles the remark columns one after the other for each permitted student and leaves the student
// at the first error. The support-focus codes are read once for the whole run.
TLaufErgebnis MemoInhaltErsetzen(TGruppenAufruf &aufruf, qint64 sja_id, bool nur_ZeugnisBem)
{
    db::Connection &c = aufruf.lauf.connection();
    QHash<qint64, QString> fsp;
    {
        db::ResultSet rs;
        if (c.select(QStringLiteral("select ID,StatistikKrz from K_Foerderschwerpunkt"), rs))
            for (const QVariantList &r : std::as_const(rs.rows))
                fsp.insert(r.at(0).toLongLong(), r.at(1).toString());
    }
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        db::ResultSet person;
        if (!sql.rows(QStringLiteral("select Name, Vorname, Geschlecht from Schueler where ID=?"), person,
                      {sid}))
            return sql.fehler();
        if (person.rows.isEmpty())
            return {};
        TWertSatz werte = wertSatz(person, 0);
        // the support focuses of the student's main section in the term
        db::ResultSet foerder;
        if (!sql.rows(QStringLiteral(
                          "select Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID from "
                          "SchuelerLernabschnittsdaten where Schueler_ID=? and Schuljahresabschnitts_ID=? "
                          "and WechselNr=0 and (Hochrechnung=0 or Hochrechnung is null)"),
                      foerder, {sid, sja_id}))
            return sql.fehler();
        // Appended behind the person's fields so that Name stays first. Without such a section the
        // record has no focus IDs, and "$FSP1$" and "$FSP2$" remain in the text.
        if (!foerder.rows.isEmpty())
            werte << wertSatz(foerder, 0);

        // Covers all sections of the term, not just the main one, as there is no condition on
        // WechselNr or Hochrechnung. The two dates are selected for the second pass.
        const QString zb = QStringLiteral("select ID, ZeugnisBem, Konferenzdatum, ZeugnisDatum from "
                                          "SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                          "Schuljahresabschnitts_ID=? and ZeugnisBem is not null");
        db::ResultSet rs;
        if (!sql.rows(zb, rs, {sid, sja_id}))
            return sql.fehler();
        QString f = PlatzhalterErsetzen(c, werte, bemerkungsZeilen(rs, 1), QStringLiteral("ID"),
                                        QStringLiteral("ZeugnisBem"),
                                        QStringLiteral("SchuelerLernabschnittsdaten"), fsp);
        if (!f.isEmpty())
            return f;
        // Read again because the first pass may have rewritten the texts; filling the old copies
        // would write the person's placeholders back.
        if (!sql.rows(zb, rs, {sid, sja_id}))
            return sql.fehler();
        for (int i = 0; i < rs.rows.size(); ++i) {
            // Each remark gets the dates of its own section, hence one row at a time. This record
            // starts with ID, so the person's pass has to come first: otherwise "$Nachname$" would
            // be filled with the section's ID.
            f = PlatzhalterErsetzen(c, wertSatz(rs, i), bemerkungsZeilen(rs, 1).mid(i, 1),
                                    QStringLiteral("ID"), QStringLiteral("ZeugnisBem"),
                                    QStringLiteral("SchuelerLernabschnittsdaten"), fsp);
            if (!f.isEmpty())
                return f;
        }
        if (nur_ZeugnisBem)
            return {};
        for (const char *spalte : {"ASV", "LELS", "AUE", "ESF", "BemerkungFSP", "BemerkungVersetzung"}) {
            const QString s = QString::fromLatin1(spalte);
            if (!sql.rows(QStringLiteral(
                              "select B.ID, B.Abschnitt_ID, B.%1 from SchuelerLD_PSFachBem B, "
                              "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                              "A.Schuljahresabschnitts_ID=? and B.Abschnitt_ID=A.ID and B.%1 is not null")
                              .arg(s),
                          rs, {sid, sja_id}))
                return sql.fehler();
            // Only these two columns get the support-focus codes. For the others the empty map
            // leaves "$FSP1$" and "$FSP2$" in the text.
            const bool mitFsp =
                s == QLatin1String("BemerkungFSP") || s == QLatin1String("BemerkungVersetzung");
            f = PlatzhalterErsetzen(c, werte, bemerkungsZeilen(rs, 2), QStringLiteral("ID"), s,
                                    QStringLiteral("SchuelerLD_PSFachBem"),
                                    mitFsp ? fsp : QHash<qint64, QString>());
            if (!f.isEmpty())
                return f;
        }
        if (!sql.rows(
                QStringLiteral(
                    "select L.ID, L.Lernentw from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten "
                    "A where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID "
                    "and L.Lernentw is not null"),
                rs, {sid, sja_id}))
            return sql.fehler();
        return PlatzhalterErsetzen(c, werte, bemerkungsZeilen(rs, 1), QStringLiteral("ID"),
                                   QStringLiteral("Lernentw"), QStringLiteral("SchuelerLeistungsdaten"), {});
    });
}

// The students are first given the new text, then the placeholder pass runs, even if clearing was
// declined. An unknown `art` ends the call with a finding before anything is written.
TLaufErgebnis ZeugnisBemerkungenEintragen(TGruppenAufruf &aufruf, int art, const QString &text, bool behalten,
                                          bool zeilenumbruch, const std::function<bool()> &leerenBestaetigen)
{
    if (art < 0 || art >= BemerkungsArten().size()) {
        aufruf.lauf.befunde() << QStringLiteral("Unbekannte Bemerkungsart %1").arg(art);
        return {};
    }
    const TBemerkungsArt &a = BemerkungsArten().at(art);
    const QString spalte = QString::fromLatin1(a.spalte);
    const bool leeren = text.isEmpty();
    db::Connection &c = aufruf.lauf.connection();
    const qint64 sja = aufruf.schuljahresabschnittsId;
    TLaufErgebnis ergebnis;
    // The question is asked once for the whole group, and only for an empty text. Without a
    // callback clearing counts as declined.
    if (!leeren || (leerenBestaetigen && leerenBestaetigen())) {
        ergebnis =
            aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
                TSql sql(c);
                const QVariant abschnitt =
                    sql.wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where "
                                            "Schueler_ID=? and Schuljahresabschnitts_ID=? and "
                                            "WechselNr=0 and (Hochrechnung=0 or Hochrechnung is "
                                            "null)"),
                             {sid, sja});
                if (!sql.fehler().isEmpty())
                    return sql.fehler();
                // A student without a main section in the term is passed over without an error.
                if (!abschnitt.isValid())
                    return {};
                const QString tabelle = a.inAbschnitt ? QStringLiteral("SchuelerLernabschnittsdaten")
                                                      : QStringLiteral("SchuelerLD_PSFachBem");
                const QString schluessel =
                    a.inAbschnitt ? QStringLiteral("ID") : QStringLiteral("Abschnitt_ID");
                // The update below needs a row to hit, so a missing one is created first. When
                // clearing, no row is needed, since there is nothing to remove.
                if (!a.inAbschnitt && !leeren &&
                    sql.wert(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                             {abschnitt})
                            .toInt() == 0 &&
                    !sql.exec(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"),
                              {abschnitt}))
                    return sql.fehler();
                // Stays unset when clearing, so the update does not bind an empty string.
                QVariant neu;
                if (!leeren) {
                    QString alt;
                    if (behalten)
                        alt = sql.wert(QStringLiteral("select %1 from %2 where %3=?")
                                           .arg(spalte, tabelle, schluessel),
                                       {abschnitt})
                                  .toString();
                    neu = BemerkungZusammensetzen(alt, text, behalten, zeilenumbruch);
                }
                return sql.exec(
                           QStringLiteral("update %1 set %2=? where %3=?").arg(tabelle, spalte, schluessel),
                           {neu, abschnitt})
                           ? QString()
                           : sql.fehler();
            });
    }
    const TLaufErgebnis platzhalter = MemoInhaltErsetzen(aufruf, sja, art == 0);
    // Both runs go over the same students, so a student who fails in each of them is listed twice.
    ergebnis.fehler << platzhalter.fehler;
    ergebnis.abgebrochen = ergebnis.abgebrochen || platzhalter.abgebrochen;
    return ergebnis;
}

// The school characteristic is matched by its short text, the other kinds by a numeric key.
// Permission comes from the master-data list here, not from the grade list used for remarks.
TLaufErgebnis Execute_VermerkeLoeschen(TGruppenAufruf &aufruf, TVMLoeschArt l_Art, const QString &l_ID)
{
    QString sql;
    QVariant schluessel;
    if (l_Art == TVMLoeschArt::laMerkmal_Schule) {
        sql = QStringLiteral("delete from SchuelerMerkmale where Kurztext=? and Schueler_ID=?");
        schluessel = l_ID;
    } else {
        bool ok = false;
        const qint64 id = l_ID.trimmed().toLongLong(&ok);
        // " 12 " is accepted as 12, while "12a" or an empty key ends the call with a finding
        // before a student is touched.
        if (!ok) {
            aufruf.lauf.befunde() << QStringLiteral("Ungültiger Schlüssel \"%1\"").arg(l_ID);
            return {};
        }
        schluessel = id;
        // Both statements take the key first and the student second, like the one for school
        // characteristics, so a single lambda can serve all three.
        sql = l_Art == TVMLoeschArt::laVermerk
                  ? QStringLiteral("delete from SchuelerVermerke where VermerkArt_ID=? and Schueler_ID=?")
                  : QStringLiteral("delete from Schueler_ST_Merkmale where Merkmal_ID=? and Schueler_ID=?");
    }
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm),
                                     [&](qint64 sid) -> QString {
                                         TSql s(c);
                                         return s.exec(sql, {schluessel, sid}) ? QString() : s.fehler();
                                     });
}

namespace {

// Options that are absent become 0, false or an empty text. A call without options thus means
// clearing the certificate remark, which does not happen unless "ja" is set, as that option
// answers the confirmation.
TLaufErgebnis zeugnisBemArt(TGruppenAufruf &a)
{
    const QVariantMap &o = a.optionen;
    const bool ja = o.value(QStringLiteral("ja")).toBool();
    return ZeugnisBemerkungenEintragen(
        a, o.value(QStringLiteral("Bemerkungsart")).toInt(), o.value(QStringLiteral("text")).toString(),
        o.value(QStringLiteral("behalten")).toBool(), o.value(QStringLiteral("zeilenumbruch")).toBool(),
        [ja] { return ja; });
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaZeugnisBem, zeugnisBemArt);

} // namespace groups
