/*
 * Holds the rules and the bulk database work behind editing the table EigeneSchule_Faecher. The
 * free functions turn school form and stage flags into grid columns, control visibility, sort
 * fields, filter text and cell colours, without a connection. TFaecherVerwaltung reads and writes
 * through one borrowed connection. A delete first runs Verwendung, which goes through the columns
 * in FachBezuege, and then removes just the subjects not found there. The base catalogue goes from
 * BasisFaecher to fachAnlegen, which takes its IDs from the global PrimaryKeyManager. Outcomes and
 * error texts come back in result structs or message lists.
 */
#include "masterdata/faecherverwaltung.h"

#include <QSet>

#include "core/db/connection.h"
#include "core/db/filterexpression.h"
#include "core/db/primarykeymanager.h"

namespace {

// Joins sfBK and sfSB, which share the vocational columns, the BK panel and the single sort field
// SortierungS2. A school form added here changes all of these together.
bool berufskolleg(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB;
}

template <typename T> bool einesVon(T wert, std::initializer_list<T> liste)
{
    for (const T &w : liste)
        if (w == wert)
            return true;
    return false;
}

// "?, ?, ?" for n values.
QString platzhalter(qsizetype n)
{
    // Expects n of at least 1, since 0 would leave the IN list empty. The calling loops keep this
    // by starting a block only while IDs remain.
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QStringLiteral(", "));
}

QVariantList alsWerte(const QList<qint64> &ids)
{
    // Keeps the order of the IDs, so the n-th value belongs to the n-th "?" of platzhalter; both
    // must be built from the same block.
    QVariantList werte;
    for (qint64 id : ids)
        werte << id;
    return werte;
}

// Keeps IN lists well below the bound-value limits of both kinds.
constexpr qsizetype kBlock = 500;

} // namespace

// Appends in display order, so moving an append moves the column. An entry is field, title,
// read-only, check box; FachKrz and StatistikKrz are the read-only ones.
QList<TFachSpalte> FaecherSpalten(const TFaecherSchule &s)
{
    const bool bk = berufskolleg(s.sf);
    const bool s1 = s.hatPr || s.hatSI;
    QList<TFachSpalte> spalten{
        {QStringLiteral("FachKrz"), QStringLiteral("Internes Kürzel"), true, false},
        {QStringLiteral("StatistikKrz"), QStringLiteral("ASD- Kürzel"), true, false},
        {QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"), false, false},
        {QStringLiteral("AufZeugnis"), QStringLiteral("auf Zeugnis"), false, true},
    };
    // These two stand between AufZeugnis and Sichtbar, which is why the block is not joined with
    // the second bk test at the end.
    if (bk) {
        spalten.append({QStringLiteral("IstSchriftlich"), QStringLiteral("schriftlich (ab)"), false, true});
        spalten.append({QStringLiteral("IstSchriftlichBA"), QStringLiteral("schriftlich (bb)"), false, true});
    }
    spalten.append({QStringLiteral("Sichtbar"), QStringLiteral("Sichtbar"), false, true});
    if (s1)
        spalten.append({QStringLiteral("Sortierung"), QStringLiteral("Sortierung"), false, false});
    // The title names the stage only when there are two sort columns to tell apart: hatSI with
    // hatSII gives "Sortierung" and "Sortierung SII", hatSII alone just "Sortierung".
    if (s.hatSII)
        spalten.append({QStringLiteral("SortierungS2"),
                        s1 ? QStringLiteral("Sortierung SII") : QStringLiteral("Sortierung"), false, false});
    // Only where the vocational panel is shown.
    if (bk)
        spalten.append({QStringLiteral("Gewichtung"), QStringLiteral("Gewichtung"), false, false});
    return spalten;
}

// Tests from the special to the general case: a school form caught by neither test gets the ZP10
// examination caption, and so does a new one until it has its own branch.
QString FaecherSchriftlichText(TSchulForm sf)
{
    if (berufskolleg(sf))
        return QStringLiteral("Schriftl. Prüfungsfach (allgemein-bildend)");
    if (sf == sfGY || sf == sfSG)
        return QStringLiteral("Schriftliches Fach für ZP10");
    return QStringLiteral("Schriftliches Prüfungsfach für ZP10");
}

QMap<QString, bool> FaecherBedienelementeSichtbar(const TFaecherSchule &s)
{
    const bool bk = berufskolleg(s.sf);
    // sfBA needs hatSII to count as upper stage; sfGE, sfGY and sfWB count without a look at that
    // flag.
    const bool oberstufe = einesVon(s.sf, {sfGE, sfGY, sfWB}) || (s.sf == sfBA && s.hatSII);
    // The keys are object names of controls, so renaming a control needs the same change here.
    // Hidden controls are entered too, with false, so the map states both cases.
    QMap<QString, bool> m;
    m[QStringLiteral("chbIstSprache")] = true;
    m[QStringLiteral("chbNachprErlaubt")] = !(s.sf == sfG || s.sf == sfS) || s.nurLesen;
    m[QStringLiteral("chbIstSchriftlichBA")] = bk;
    // sfG does not get the box, sfS gets it only with hat10, and the other forms get it regardless
    // of the flags.
    m[QStringLiteral("chbIstSchriftlich")] = s.sf != sfG && (s.sf != sfS || s.hat10);
    m[QStringLiteral("chbBasisFach")] = oberstufe;
    m[QStringLiteral("chbAlsNeueFSInSII")] = oberstufe;
    m[QStringLiteral("chbAbgeschlFaecherHolen")] = s.sf != sfG;
    m[QStringLiteral("edMaxBemZeichen")] = true;
    m[QStringLiteral("pnlWZE")] = s.sf == sfWB;
    m[QStringLiteral("pnlBK")] = bk;
    m[QStringLiteral("btnGliederungEinstellungen")] = bk;
    // A list of its own instead of oberstufe: it adds sfBK, sfSG and sfSB and has no sfBA.
    m[QStringLiteral("cbxAufgabenfeld")] = einesVon(s.sf, {sfGE, sfGY, sfWB, sfBK, sfSG, sfSB});
    m[QStringLiteral("btnTeilleistungen")] = !s.nurLesen;
    return m;
}

QString FaecherVerschiebeFeld(TSchulForm sf, int sortierArt)
{
    // Vocational forms use one sort field, so sortierArt is not looked at. For the others 2 picks
    // Sortierung, 3 picks SortierungS2, and another value gives the empty text.
    if (berufskolleg(sf))
        return QStringLiteral("SortierungS2");
    if (sortierArt == 2)
        return QStringLiteral("Sortierung");
    if (sortierArt == 3)
        return QStringLiteral("SortierungS2");
    return {};
}

QString FaecherVerschieben2Feld(TSchulForm sf, int sortierArt)
{
    // Unlike FaecherVerschiebeFeld this has no empty result: at sfGY, sortierArt 2 gives
    // Sortierung, while 1 and 3 both give SortierungS2.
    if (!berufskolleg(sf) && sortierArt == 2)
        return QStringLiteral("Sortierung");
    return QStringLiteral("SortierungS2");
}

QString FaecherFilter(const QString &muster, const QString &gruppe)
{
    // Joins up to two conditions. Pattern "D" with group "110" gives FachKrz like the quoted D%,
    // and Zeugnisdatenquelle_ID=110, and ID>=0.
    QString filter;
    if (!muster.isEmpty()) {
        QString m = muster;
        // Makes the pattern a prefix search unless it starts with a star: "D" becomes "D%", "*D"
        // becomes "%D%". The star must be appended before the replacement, which turns it into "%"
        // with the typed ones.
        if (!m.endsWith(QLatin1Char('*')))
            m += QLatin1Char('*');
        m.replace(QLatin1Char('*'), QLatin1Char('%'));
        filter = QStringLiteral("FachKrz like ") + db::FilterExpression::quote(m);
    }
    if (!gruppe.isEmpty()) {
        bool zahl = false;
        const qint64 g = gruppe.toLongLong(&zahl);
        // A group text that is not a whole number adds no condition. The parsed number goes into
        // the SQL, not the typed text.
        if (zahl) {
            if (!filter.isEmpty())
                filter += QStringLiteral(" and ");
            filter += QStringLiteral("Zeugnisdatenquelle_ID=%1").arg(g);
        }
    }
    // The ID condition joins a real filter only, so the result stays empty when there is nothing
    // to filter by.
    if (filter.isEmpty())
        return {};
    return filter + QStringLiteral(" and ID>=0");
}

QColor WindowsFarbe(qint64 wert)
{
    // Takes red from the lowest byte, then green, then blue; higher bits are dropped. 255 gives
    // pure red and 65280 pure green.
    return QColor(int(wert & 0xFF), int((wert >> 8) & 0xFF), int((wert >> 16) & 0xFF));
}

TFachZellFarbe FaecherZellFarbe(bool spalteFachKrz, qint64 fachFarbe, const QString &basisFach,
                                const QString &sichtbar, const QColor &titelFarbe)
{
    TFachZellFarbe z;
    const bool basis = basisFach == QLatin1String("+");
    if (spalteFachKrz) {
        // A number of 0 or below counts as no colour of its own and leaves the background invalid,
        // so black (0) cannot be shown here.
        if (fachFarbe > 0)
            z.hintergrund = WindowsFarbe(fachFarbe);
        z.fett = basis;
        return z;
    }
    // The basis mark wins over the hidden one. 453770 splits into red 138, green 236 and blue 6.
    if (basis)
        z.hintergrund = WindowsFarbe(453770);
    else if (sichtbar == QLatin1String("-"))
        z.hintergrund = titelFarbe;
    return z;
}

const QList<TFachBezug> &FachBezuege()
{
    // Built on the first call and then shared by reference. FaecherLoeschen takes a subject as
    // unused when no column listed here holds its ID, so a new referring column must be entered
    // here or its subjects become deletable. A table with several such columns has one entry for
    // each. Table and column names are read as Latin-1 and must stay ASCII; the labels are read as
    // UTF-8.
    static const QList<TFachBezug> bezuege{
        {"SchuelerLeistungsdaten", "Fach_ID", "Leistungsdaten"},
        {"Stundentafel_Faecher", "Fach_ID", "Stundentafeln"},
        {"Kurse", "Fach_ID", "Kurse"},
        {"SchuelerAbiFaecher", "Fach_ID", "Abiturfächer"},
        {"SchuelerFHRFaecher", "Fach_ID", "FHR-Fächer"},
        {"SchuelerBKFaecher", "Fach_ID", "BK-Abschlussfächer"},
        {"SchuelerZP10", "Fach_ID", "ZP10-Fächer"},
        {"SchuelerFehlstunden", "Fach_ID", "Fehlstunden"},
        {"SchuelerZuweisungen", "Fach_ID", "Zuweisungen"},
        {"SchuelerLernabschnittsdaten", "NPAA_Fach_ID", "Nachprüfungen"},
        {"SchuelerLernabschnittsdaten", "NPBQ_Fach_ID", "Nachprüfungen"},
        {"SchuelerLernabschnittsdaten", "NPV_Fach_ID", "Nachprüfungen"},
        {"Fach_Gliederungen", "Fach_ID", "Gliederungs-Einstellungen"},
        {"EigeneSchule_FachTeilleistungen", "Fach_ID", "Teilleistungen"},
        {"K_Ankreuzfloskeln", "Fach_ID", "Ankreuzfloskeln"},
        {"NichtMoeglAbiFachKombi", "Fach1_ID", "Fachkombinationen"},
        {"NichtMoeglAbiFachKombi", "Fach2_ID", "Fachkombinationen"},
        {"EigeneSchule_Faecher", "Leitfach_ID", "Leitfach"},
        {"EigeneSchule_Faecher", "Leitfach2_ID", "Leitfach"},
    };
    return bezuege;
}

QList<TBasisFach> BasisFaecher(TSchulForm sf)
{
    // The values follow the field order of TBasisFach. Subjects may share a statistikKrz, as SG,
    // LE and RS do with "D", but fachKrz must be unique within a list, because the insert skips an
    // abbreviation that already exists.
    if (sf == sfG)
        return {
            {"KR", "Katholische Religionslehre", "KR", "-", 1, 900, "+"},
            {"ER", "Evangelische Religionslehre", "ER", "-", 2, 900, "+"},
            {"D", "Deutsch", "D", "-", 10, 110, "+"},
            {"SG", "Sprachgebrauch", "D", "-", 11, 1200, "+"},
            {"LE", "Lesen", "D", "-", 12, 1200, "+"},
            {"RS", "Rechtschreibung", "D", "-", 13, 1200, "+"},
            {"E", "Englisch", "E", "+", 20, 100, "+"},
            {"SU", "Sachunterricht", "SU", "-", 30, 1300, "+"},
            {"M", "Mathematik", "M", "-", 40, 700, "+"},
            {"SP", "Sport", "SP", "-", 50, 600, "+"},
            {"MU", "Musik", "MU", "-", 60, 500, "+"},
            {"KU", "Kunst", "KU", "-", 70, 500, "+"},
            {"FU", "Förderunterricht", "FU", "-", 80, 1400, "-"},
            {"UU", "fächerübergreifender Unterricht", "UU", "-", 90, 1400, "-"},
        };
    if (sf == sfS)
        return {
            {"KR", "Katholische Religionslehre", "KR", "-", 1, 900, "+"},
            {"ER", "Evangelische Religionslehre", "ER", "-", 2, 900, "+"},
            {"D", "Deutsch", "D", "-", 10, 110, "+"},
            {"SG", "Sprachgebrauch", "D", "-", 11, 1200, "+"},
            {"LE", "Lesen", "D", "-", 12, 1200, "+"},
            {"RS", "Rechtschreibung", "D", "-", 13, 1200, "+"},
            {"GE", "Geschichte", "GE", "-", 20, 300, "+"},
            {"EK", "Erdkunde", "EK", "-", 21, 300, "+"},
            {"M", "Mathematik", "M", "-", 30, 700, "+"},
            {"SU", "Sachunterricht", "SU", "-", 40, 1300, "+"},
            {"NW", "Physik / Chemie", "NW", "-", 50, 200, "+"},
            {"BI", "Biologie", "BI", "-", 51, 200, "+"},
            {"PH", "Physik", "PH", "-", 52, 200, "+"},
            {"CH", "Chemie", "CH", "-", 53, 200, "+"},
            {"AL", "Arbeitslehre", "AL", "-", 60, 20, "+"},
            {"TE", "Technik", "AL", "-", 61, 20, "+"},
            {"WI", "Wirtschaft", "AL", "-", 62, 20, "+"},
            {"HW", "Hauswirtschaft", "HW", "-", 70, 400, "+"},
            {"E", "Englisch", "E", "+", 80, 100, "+"},
            {"MU", "Musik", "MU", "-", 90, 500, "+"},
            {"KU", "Kunst", "KU", "-", 91, 500, "+"},
            {"TX", "Textilgestaltung", "TX", "-", 92, 500, "+"},
            {"SP", "Sport", "SP", "-", 100, 600, "+"},
        };
    // With an empty list the catalogue insert does nothing and reports nothing.
    return {};
}

// ---------------------------------------------------------------- writes

QMap<qint64, QStringList> TFaecherVerwaltung::Verwendung(const QList<qint64> &ids, QString *fehler)
{
    // Holds only subjects with at least one reference; a missing key means unused.
    QMap<qint64, QStringList> wo;
    for (const TFachBezug &b : FachBezuege()) {
        const QString tabelle = QLatin1String(b.tabelle);
        const QString spalte = QLatin1String(b.spalte);
        // 1200 IDs run as blocks of 500, 500 and 200; an empty list runs no query.
        for (qsizetype start = 0; start < ids.size(); start += kBlock) {
            const QList<qint64> block = ids.mid(start, kBlock);
            // One grouped query per referring column; a subject's own lead subject is no use.
            QString sql = QStringLiteral("select %1 from %2 where %1 in (%3)")
                              .arg(spalte, tabelle, platzhalter(block.size()));
            // Row 7 with Leitfach_ID 7 does not count as a use of 7, but row 8 pointing to 7 does.
            if (tabelle == QLatin1String("EigeneSchule_Faecher"))
                sql += QStringLiteral(" and ID<>%1").arg(spalte);
            sql += QStringLiteral(" group by %1").arg(spalte);
            db::ResultSet rs;
            if (!m_con.select(sql, rs, alsWerte(block))) {
                // The map collected so far is dropped, because a subject missing from a partial
                // map would look unused. The table name in front keeps the message non-empty, and
                // FaecherLoeschen notices the failure by that.
                if (fehler)
                    *fehler = QStringLiteral("%1: %2").arg(tabelle, m_con.lastErrorText());
                return {};
            }
            for (const auto &row : rs.rows) {
                QStringList &liste = wo[row.value(0).toLongLong()];
                // Several columns can carry one label, such as the three for "Nachprüfungen"; the
                // test below lists it once per subject.
                const QString name = QString::fromUtf8(b.bezeichnung);
                if (!liste.contains(name))
                    liste << name;
            }
        }
    }
    return wo;
}

QString TFaecherVerwaltung::fachKrz(qint64 id)
{
    // Falls back to the ID as text, so a message still names the subject when its abbreviation is
    // empty.
    const QString krz =
        m_con.scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {id}).toString();
    return krz.isEmpty() ? QString::number(id) : krz;
}

TFaecherLoeschErgebnis TFaecherVerwaltung::FaecherLoeschen(const QList<qint64> &ids)
{
    TFaecherLoeschErgebnis e;
    // Repeated IDs are dropped, keeping the first, so that a subject appears once in the result
    // lists.
    QList<qint64> eindeutig;
    for (qint64 id : ids)
        if (!eindeutig.contains(id))
            eindeutig << id;
    // The check covers the whole request before anything is deleted. If subject 8 has 7 as its
    // lead subject and both are passed, 7 is kept even when 8 is deleted; a later call can remove
    // 7 once nothing refers to it.
    const QMap<qint64, QStringList> wo = Verwendung(eindeutig, &e.fehler);
    if (!e.fehler.isEmpty())
        return e;
    QList<qint64> frei;
    for (qint64 id : std::as_const(eindeutig)) {
        if (wo.contains(id))
            e.behalten << QStringLiteral("%1: %2").arg(fachKrz(id), wo.value(id).join(QStringLiteral(", ")));
        else
            frei << id;
    }
    if (frei.isEmpty())
        return e;
    // Opened before the first block, so that a failure in a later block also undoes the earlier
    // ones. Inside a transaction of the caller, the rollback is up to the caller.
    TFachTransaktion t(m_con);
    for (qsizetype start = 0; start < frei.size(); start += kBlock) {
        const QList<qint64> block = frei.mid(start, kBlock);
        if (!m_con.execute(QStringLiteral("delete from EigeneSchule_Faecher where ID in (%1)")
                               .arg(platzhalter(block.size())),
                           alsWerte(block))) {
            e.fehler = m_con.lastErrorText();
            return e; // the transaction rolls back
        }
    }
    if (!t.commit()) {
        e.fehler = m_con.lastErrorText();
        return e;
    }
    // Set only after the commit, so a failed run lists no subject as deleted.
    e.geloescht = frei;
    return e;
}

TFaecherLoeschErgebnis TFaecherVerwaltung::UnbenutzteFaecherLoeschen()
{
    db::ResultSet rs;
    // Sends the IDs through the same check as a chosen selection, so subjects in use end up in
    // behalten.
    if (!m_con.select(QStringLiteral("select ID from EigeneSchule_Faecher"), rs)) {
        TFaecherLoeschErgebnis e;
        e.fehler = m_con.lastErrorText();
        return e;
    }
    QList<qint64> ids;
    for (const auto &row : rs.rows)
        ids << row.value(0).toLongLong();
    return FaecherLoeschen(ids);
}

bool TFaecherVerwaltung::fachAnlegen(const TBasisFach &f, QString *fehler)
{
    // One name fills Bezeichnung, ZeugnisBez and UeZeugnisBez. The parameter fehler is written
    // without a test, so callers must pass a valid pointer.
    const QString bez = QString::fromUtf8(f.bezeichnung);
    // The key manager's key, once more after a duplicate (another client took it meanwhile).
    for (int versuch = 0; versuch < 2; ++versuch) {
        // Without a key manager the ID is 0 and takes the same exit as a key that could not be
        // issued.
        qint64 id = PrimaryKeyManager ? PrimaryKeyManager->GetNewID(QStringLiteral("EigeneSchule_Faecher"),
                                                                    QStringLiteral("ID"))
                                      : 0;
        if (id <= 0) {
            *fehler = PrimaryKeyManager ? PrimaryKeyManager->ErrorMessage()
                                        : QStringLiteral("Kein Schlüsselverwalter");
            return false;
        }
        // Ten values are bound in the order of the question marks; the fixed marks and the weight
        // 1 stand in the SQL itself. A column added to the list needs its value at the same
        // position.
        if (m_con.execute(
                QStringLiteral(
                    "insert into EigeneSchule_Faecher (ID,FachKrz,Bezeichnung,ZeugnisBez,UeZeugnisBez,"
                    "StatistikKrz,IstSprache,Sortierung,NachprErlaubt,Sichtbar,Aenderbar,Gewichtung,"
                    "Zeugnisdatenquelle_ID,IstSchriftlich,IstSchriftlichBA,AufZeugnis) values "
                    "(?, ?, ?, ?, ?, ?, ?, ?, '+', '+', '+', 1, ?, '-', '-', ?)"),
                {id, QString::fromUtf8(f.fachKrz), bez, bez, bez, QString::fromUtf8(f.statistikKrz),
                 QString::fromUtf8(f.istSprache), f.sortierung, f.zeugnisdatenquelle,
                 QString::fromUtf8(f.aufZeugnis)}))
            return true;
        // A new ID helps only against a duplicate key, so another error ends the loop at once.
        if (!m_con.lastError().isDuplicateKey())
            break;
    }
    *fehler = m_con.lastErrorText();
    return false;
}

TBasisKatalogErgebnis TFaecherVerwaltung::BasisFaecherkatalogEinfuegen(TSchulForm sf)
{
    // Works subject by subject: a failed insert is noted and the loop goes on, so one result can
    // hold inserted, existing and failed subjects together.
    TBasisKatalogErgebnis e;
    for (const TBasisFach &f : BasisFaecher(sf)) {
        const QString krz = QString::fromUtf8(f.fachKrz);
        // Compares the abbreviation alone. An existing row stays as it is, even if its name or
        // statistics code differs from the base list.
        if (m_con.scalar(QStringLiteral("select count(*) from EigeneSchule_Faecher where FachKrz=?"), {krz})
                .toInt() > 0) {
            e.vorhanden << krz;
            continue;
        }
        QString fehler;
        if (fachAnlegen(f, &fehler))
            e.eingefuegt << krz;
        else
            e.fehler << QStringLiteral("Fach %1: %2").arg(krz, fehler);
    }
    return e;
}

QStringList TFaecherVerwaltung::TeilleistungenEinfuegen(const QList<qint64> &fachIds,
                                                        const QStringList &vorlage)
{
    // An empty list on return means that no insert was refused and the commit went through.
    QStringList meldungen;
    TFachTransaktion t(m_con);
    for (qint64 fach : fachIds) {
        for (const QString &eintrag : vorlage) {
            const int trenner = eintrag.indexOf(QLatin1Char('|'));
            bool zahl = false;
            // Splits at the first bar: "PUK|12" gives kursart "PUK" and tl 12. Without a bar, or
            // without a number after it, zahl stays false and the entry is passed over silently.
            const qint64 tl = trenner >= 0 ? eintrag.mid(trenner + 1).toLongLong(&zahl) : 0;
            if (!zahl)
                continue;
            const QString kursart = eintrag.left(trenner);
            if (m_con.execute(QStringLiteral("insert into EigeneSchule_FachTeilleistungen "
                                             "(Fach_ID,Teilleistung_ID,Kursart) values (?, ?, ?)"),
                              {fach, tl, kursart}))
                continue;
            // Taken before the lookups below, which run further statements on the same connection
            // and could replace its last error.
            const db::DbError fehler = m_con.lastError();
            const QString tlText =
                m_con.scalar(QStringLiteral("select Bezeichnung from K_Einzelleistungen where ID=?"), {tl})
                    .toString();
            const QString was =
                QStringLiteral("Fach %1, Teilleistung \"%2\", Kursart \"%3\"")
                    .arg(fachKrz(fach), tlText.isEmpty() ? QString::number(tl) : tlText, kursart);
            if (fehler.isDuplicateKey()) {
                meldungen << was + QStringLiteral(": ist bereits zugeordnet.");
                continue;
            }
            // Anything else stops the paste as a whole.
            meldungen << was + QStringLiteral(": ") + fehler.message;
            meldungen << QStringLiteral("Es wurde nichts eingefügt.");
            // Leaves without a commit, so a transaction opened here takes back the rows inserted
            // so far; one held by the caller must be rolled back there.
            return meldungen;
        }
    }
    if (!t.commit())
        meldungen << m_con.lastErrorText();
    return meldungen;
}
