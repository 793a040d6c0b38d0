// The student tables of the statistics export: one row per counted student, its subject rows
// and its Abitur row, then the sub-sites without classes. The per-student reads are prepared once
// for the whole step.

#include <QHash>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "exports/statistics/sdbexport.h"

// Named, so that the unity build does not mix these with the neighbours' helpers.
namespace sdbschueler {

// Exports the counted students and the data that hangs on them. SchuelerFuellen reads the student
// list with one query, fills the lookup lists in m_listen and builds one SDB_SCHUELER row per
// student; inside the same loop it calls LeistungsdatenFuellen and AbiturdatenFuellen, so all
// three tables are filled between a single tabelleBeginnen and tabelleBeenden. The sub-sites met
// on the way are collected in m_listen and serve afterwards to mark the others. SJA_ID, Schuljahr,
// AlleSJA_IDs_LSJListe and LetzteSJA_ID_LSJ have to be set before the run.
QVariant spalte(const db::ResultSet &rs, const QVariantList &zeile, const QString &name)
{
    // A name the result lacks gives an invalid QVariant, and so does an empty row. SchuelerFuellen
    // relies on this: for a student without a section record it passes an empty list and gets
    // empty fields.
    const int i = rs.indexOf(name);
    return i < 0 ? QVariant() : zeile.value(i);
}

// A text of a row, NULL as empty; whole-number reals (MariaDB's numbers) without ".0".
QString wert(const db::ResultSet &rs, const QVariantList &zeile, const char *name)
{
    const QVariant v = spalte(rs, zeile, QString::fromLatin1(name));
    if (v.isNull() || !v.isValid())
        return QString();
    // A real 2015.0 becomes "2015", which keeps it at the four characters the year check in
    // SchuelerFuellen asks for. A value with decimals, such as 2.5, is left to toString.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == qint64(d))
            return QString::number(qint64(d));
    }
    return v.toString();
}

// "-", NULL and an empty text all give "0", so a flag column is filled for students without an
// entry too.
QString plusAlsEins(const QString &v)
{
    return v == QLatin1String("+") ? QStringLiteral("1") : QStringLiteral("0");
}

// Keeps digits, the capitals A to Z and the hyphen in their order. "D-44 787" becomes "D-44787";
// blanks and lower-case letters are dropped.
QString plzFilter(const QString &plz)
{
    QString r;
    for (const QChar c : plz)
        if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

// For a listed code the fixed name replaces the name of the place: "BY" with "München" gives
// "Bayern". A code that is not listed, the empty one included, leaves the place name as it is.
QString landName(const QString &land, const QString &bezeichnung)
{
    // The spellings are the ones the statistics module expects.
    static const QHash<QString, QString> namen{
        {QStringLiteral("NL"), QStringLiteral("NiederLande")},
        {QStringLiteral("B"), QStringLiteral("Belgien")},
        {QStringLiteral("AL"), QStringLiteral("Andere Länder")},
        {QStringLiteral("BB"), QStringLiteral("Brandenburg")},
        {QStringLiteral("BE"), QStringLiteral("Berlin")},
        {QStringLiteral("BW"), QStringLiteral("Baden-Württemberg")},
        {QStringLiteral("BY"), QStringLiteral("Bayern")},
        {QStringLiteral("HB"), QStringLiteral("Bremen")},
        {QStringLiteral("HE"), QStringLiteral("Hessen")},
        {QStringLiteral("HH"), QStringLiteral("Hamburg")},
        {QStringLiteral("L"), QStringLiteral("Luxemburg")},
        {QStringLiteral("MV"), QStringLiteral("Mecklenburg-VoRPommern")},
        {QStringLiteral("NI"), QStringLiteral("Niedersachsen")},
        {QStringLiteral("RP"), QStringLiteral("RheinLand-Pfalz")},
        {QStringLiteral("SH"), QStringLiteral("Schleswig-Holstein")},
        {QStringLiteral("SL"), QStringLiteral("SaarLand")},
        {QStringLiteral("SN"), QStringLiteral("Sachsen")},
        {QStringLiteral("ST"), QStringLiteral("Sachsen-Anhalt")},
        {QStringLiteral("TH"), QStringLiteral("Thüringen")},
    };
    return namen.value(land, bezeichnung);
}

QString datum(const db::ResultSet &rs, const QVariantList &zeile, const char *name)
{
    return SDBDatum(spalte(rs, zeile, QString::fromLatin1(name)));
}

// Rows of a catalogue table in its current order, each as field name -> text.
QList<QHash<QString, QString>> katalog(db::MemTable *t, const QStringList &felder)
{
    QList<QHash<QString, QString>> r;
    if (!t || !t->isActive())
        return r;
    // The column numbers are looked up once for all rows. A field the table lacks has a negative
    // index and is left out of the hash, so value() later gives an empty text for it.
    QList<int> idx;
    for (const QString &f : felder)
        idx << t->fieldIndex(f);
    for (int row = 0; row < t->recordCount(); ++row) {
        QHash<QString, QString> z;
        for (int i = 0; i < felder.size(); ++i)
            if (idx.at(i) >= 0)
                z.insert(felder.at(i), t->rowValue(row, idx.at(i)).toString());
        r << z;
    }
    return r;
}

// The value of Geloescht for students who take part in the export; the student query and the
// Abitur query both bind it.
const QString kGeloescht = QStringLiteral("-");

} // namespace sdbschueler

namespace sdbsch = sdbschueler;

// Lookup data of one run: SchuelerFuellen creates it before the loop and resets it at the end. It
// is held as a member so that LeistungsdatenFuellen, called once per student, does not read the
// lists again.
struct TSDB_ExpOrt::SchuelerListen
{
    QHash<qint64, QString> foerderschwerpunkte;
    struct Fach
    {
        QString statistikKrz;
        // 0 stands for no Leitfach; a NULL of the database ends up as 0 too, through toLongLong.
        qint64 leitfach = 0;
    };
    QHash<qint64, Fach> faecher;
    struct Lehrer
    {
        QString lidKrz;
        bool statistik = false;
    };
    QHash<qint64, Lehrer> lehrer; // the visible ones
    QHash<qint64, QString> fachklassen;
    QHash<QString, QString> merkmaleASD;          // kuerzel -> kuerzelASD
    // A list and not a hash, because the search goes by the beginning of the key and the first hit
    // in catalogue order counts.
    QList<std::pair<QString, QString>> kursarten; // schluessel, nummer in catalogue order
    QHash<QString, QString> herkunftsarten;       // id -> kuerzel
    QHash<QString, QString> versVermerke;         // Nr -> StatistikKrzNeu
    // Filled in the student loop, each sub-site once, and read after it for the update of
    // SDB_TEILSTANDORTE.
    QStringList teilstandorte;
};

bool TSDB_ExpOrt::MerkmalGueltig(const QVariant &datumVon, const QVariant &datumBis, const QDate &heute)
{
    // The way through the text of SDBDatum drops a time of day and brings date values and stored
    // texts to one form, so the comparison goes by whole days.
    const auto tag = [](const QVariant &v) {
        const QString t = SDBDatum(v);
        return t.isEmpty() ? QDate() : QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    };
    const QDate von = tag(datumVon), bis = tag(datumBis);
    // An invalid date is an open end, so a row without dates is valid. With today 10.09.2024, a
    // DatumBis of 10.09.2024 still passes and one of 09.09.2024 does not.
    return (!von.isValid() || von <= heute) && (!bis.isValid() || bis >= heute);
}

// The order of the steps is fixed: the student list gives the row count for the progress, the
// lookup lists must be ready before the first student, and the sub-site update needs the list that
// the loop has filled.
void TSDB_ExpOrt::SchuelerFuellen()
{
    m_tabelle = QStringLiteral("SDB_SCHUELER");
    const bool bk = SchulformKrz == QLatin1String("BK") || SchulformKrz == QLatin1String("SB");
    const bool gv = SchulformKrz == QLatin1String("G") || SchulformKrz == QLatin1String("V");
    const bool ohneEinschulungsart = bk || SchulformKrz == QLatin1String("WB");

    // 1. the counted students
    const QString felder = QStringLiteral(
        "S.ID, S.Vorname, S.Name, S.Status, S.Geschlecht, S.Religion_ID, S.Geburtsdatum, S.Aussiedler, "
        "S.VerkehrsspracheFamilie, S.JahrZuzug, S.GeburtslandVater, S.GeburtslandMutter, "
        "S.GeburtslandSchueler, S.DauerKindergartenbesuch, S.Ort_ID, S.VerpflichtungSprachfoerderkurs, "
        "S.TeilnahmeSprachfoerderkurs, S.Einschulungsjahr, S.EinschulungsartASD, S.Uebergangsempfehlung_JG5, "
        "S.ErsteSchulform_SI, S.JahrWechsel_SI, S.JahrWechsel_SII, S.StaatKrz, S.StaatKrz2, S.Strassenname, "
        "S.HausNr, S.BKAZVO, S.Aufnahmedatum, S.BeginnBildungsgang, S.SchulpflichtErf, S.LSSchulformSIM, "
        "S.LSFachklSIM, S.LSSchulNr, S.LSVersetzung, S.LSJahrgang, S.LSSchulEntlassDatum, S.LSEntlassArt, "
        "S.Entlassart, S.Entlassdatum, S.ExterneSchulNr, S.JVA, S.Religionsabmeldung, S.Religionsanmeldung, "
        "S.HatBerufsausbildung, S.EPJahre, A.Jahrgang_ID, A.Fachklasse_ID, A.ASDSchulgliederung");
    QString sql =
        QStringLiteral("SELECT %1 FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.Status in (2,6) AND "
                       "S.Geloescht=? AND S.Schuljahresabschnitts_ID=? AND A.Schueler_ID=S.ID AND "
                       "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0")
            .arg(felder);
    QVariantList werte{sdbsch::kGeloescht, SJA_ID};
    QVariantList vorjahr;
    for (qint64 id : std::as_const(AlleSJA_IDs_LSJListe))
        vorjahr << id;
    // One question mark per section of the previous year, "?,?" for two. The same text serves the
    // student query and the previous-year query in the loop.
    QStringList marken;
    for (qsizetype i = 0; i < vorjahr.size(); ++i)
        marken << QStringLiteral("?");
    const QString vorjahrIn = marken.join(QLatin1Char(','));
    // Without a section of the previous year there are no leavers.
    if (!vorjahr.isEmpty()) {
        // Both halves of the UNION use the same felder, because their columns are matched by
        // position. Here the statuses 8 and 9 are searched in the sections of the previous year,
        // each student with the record of his own section.
        sql += QStringLiteral(
                   " UNION SELECT %1 FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.Status in "
                   "(8,9) AND S.Geloescht=? AND S.Schuljahresabschnitts_ID in (%2) AND "
                   "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                   "A.WechselNr=0")
                   .arg(felder, vorjahrIn);
        // The values must follow the order of the question marks: "-" and SJA_ID for the first
        // half, then "-" and the section IDs for the second.
        werte << sdbsch::kGeloescht << vorjahr;
    }
    const db::ResultSet schueler = lesen(sql, werte);
    SDBTabelleStarten(MitLeistungsDaten ? QStringLiteral("SDB_SCHUELER, SDB_SCHUELERLEISTUNGSDATEN")
                                        : QStringLiteral("SDB_SCHUELER"),
                      int(schueler.rows.size()));

    // 2. lookup lists, read once
    m_listen = std::make_shared<SchuelerListen>();
    SchuelerListen &l = *m_listen;
    {
        const db::ResultSet fs = lesen(QStringLiteral("select ID, StatistikKrz from K_Foerderschwerpunkt"));
        for (const QVariantList &z : fs.rows)
            l.foerderschwerpunkte.insert(z.value(0).toLongLong(), z.value(1).toString());
        const db::ResultSet f = lesen(QStringLiteral("select ID, FachKrz, StatistikKrz, IstSprache, "
                                                     "Leitfach_ID, Leitfach2_ID from EigeneSchule_Faecher"));
        for (const QVariantList &z : f.rows)
            l.faecher.insert(z.value(0).toLongLong(),
                             {sdbsch::wert(f, z, "StatistikKrz"),
                              sdbsch::spalte(f, z, QStringLiteral("Leitfach_ID")).toLongLong()});
        // Invisible teachers are missing from this list, so the lookup of their ID fails and
        // LeistungsdatenFuellen reports no teacher for them.
        const db::ResultSet le = lesen(
            QStringLiteral("select ID, Kuerzel, LIDKrz, Statistik, Sichtbar from K_Lehrer where Sichtbar=?"),
            {QStringLiteral("+")});
        for (const QVariantList &z : le.rows)
            l.lehrer.insert(
                z.value(0).toLongLong(),
                {sdbsch::wert(le, z, "LIDKrz"), sdbsch::wert(le, z, "Statistik") == QLatin1String("+")});
        // For other school forms the list stays empty; the lambda fachklasse, which reads it, is
        // called only in branches for bk.
        if (bk) {
            const db::ResultSet fk =
                lesen(QStringLiteral("select ID, FKS_AP_SIM from EigeneSchule_Fachklassen"));
            for (const QVariantList &z : fk.rows)
                l.fachklassen.insert(z.value(0).toLongLong(), z.value(1).toString());
        }
    }
    // Without the server catalogues these four lists stay empty. The run goes on, and the fields
    // that depend on them take their empty case, for example "0" for BEGEGNUNGMITSPRACHE.
    if (rest::DM_REST) {
        for (const auto &z : sdbsch::katalog(rest::DM_REST->mtblAllgMerkmale, {"kuerzel", "kuerzelASD"}))
            l.merkmaleASD.insert(z.value(QStringLiteral("kuerzel")), z.value(QStringLiteral("kuerzelASD")));
        for (const auto &z : sdbsch::katalog(rest::DM_REST->mtblASDZulKursarten, {"schluessel", "nummer"}))
            l.kursarten << std::pair{z.value(QStringLiteral("schluessel")),
                                     z.value(QStringLiteral("nummer"))};
        for (const auto &z : sdbsch::katalog(rest::DM_REST->mtblASDHerkunftsarten, {"id", "kuerzel"}))
            l.herkunftsarten.insert(z.value(QStringLiteral("id")), z.value(QStringLiteral("kuerzel")));
        for (const auto &z : sdbsch::katalog(rest::DM_REST->mtblVersVermerke, {"Nr", "StatistikKrzNeu"}))
            l.versVermerke.insert(z.value(QStringLiteral("Nr")), z.value(QStringLiteral("StatistikKrzNeu")));
    }

    // With pf set, the codes PE, PL and PS are merged into PF. The current record is asked with
    // true, the previous-year record with false, so there the single codes remain. NULL and an
    // unknown ID give an empty text.
    const auto foerder = [&l](const QVariant &id, bool pf) {
        if (id.isNull() || !id.isValid())
            return QString();
        QString k = l.foerderschwerpunkte.value(id.toLongLong());
        if (pf && (k == QLatin1String("PE") || k == QLatin1String("PL") || k == QLatin1String("PS")))
            k = QStringLiteral("PF");
        return k;
    };
    const auto fachklasse = [&l](const QVariant &id) {
        return id.isNull() ? QString() : l.fachklassen.value(id.toLongLong());
    };
    // Classes are reported by their first three characters, "05A1" as "05A"; BK and SB keep the
    // whole name.
    const auto klasseKurz = [bk](const QString &k) { return bk ? k : k.left(3); };

    // The per-student reads are prepared once for the whole step.
    struct Vorbereitet
    {
        TSDB_ExpOrt &e;
        // Created only after the lookup lists are read: those statements run once and need no
        // cache, while the reads in the loop repeat for each student.
        explicit Vorbereitet(TSDB_ExpOrt &exp) : e(exp) { e.m_leseCache = true; }
        ~Vorbereitet()
        {
            // As a destructor this runs on every way out of the method, a thrown exception
            // included, so later reads do not find the cache still switched on.
            e.m_leseCache = false;
            e.m_lesen.clear();
        }
    } vorbereitet(*this);
    const QDate heute = QDate::currentDate();
    // 1 August of the school year; the comparison with the admission date decides in step 6 where
    // the origin is taken from.
    const QDate stichtag(Schuljahr, 8, 1);
    const QString ich = SchulNrText;
    tabelleBeginnen();

    // 3. one row per student
    for (const QVariantList &s : schueler.rows) {
        // A cancel is noticed between two students, after the fields of the last one were sent;
        // tabelleBeenden still runs below.
        if (m_abOrted)
            break;
        schritt();
        const qint64 id = sdbsch::spalte(schueler, s, QStringLiteral("ID")).toLongLong();
        const int status = sdbsch::spalte(schueler, s, QStringLiteral("Status")).toInt();
        // The query returns only the statuses 2, 6, 8 and 9, so a student who is not aktiv is a
        // leaver of the previous year.
        const bool aktiv = status == 2 || status == 6;
        const auto w = [&](const char *n) { return sdbsch::wert(schueler, s, n); };

        // The unary plus keeps SQLite on the student index (a term has thousands of rows).
        const db::ResultSet akt = lesen(
            QStringLiteral(
                "select * from SchuelerLernabschnittsdaten where (Hochrechnung=0 or Hochrechnung is null) "
                "and WechselNr=0 and Schueler_ID=? and +Schuljahresabschnitts_ID=?"),
            {id, SJA_ID});
        const QVariantList leer;
        // Without a record of this section a refers to the empty list and aw() gives an empty text
        // for each name. Both operands are const lvalues of one type, so a is bound to the list
        // itself and not to a copy; leer therefore has to live as long as a.
        const QVariantList &a = akt.rows.isEmpty() ? leer : akt.rows.first();
        const auto aw = [&](const char *n) { return sdbsch::wert(akt, a, n); };

        db::ResultSet vo;
        // Without sections the condition would read "in ()", which MariaDB rejects. vo then stays
        // empty and step 6 writes no previous-year fields.
        if (!vorjahr.isEmpty()) {
            QVariantList p{id};
            p << vorjahr;
            // Sorted by Abschnitt downwards, so the first row is the latest section of the
            // previous year in which the student has a record. Step 6 uses that row alone. The
            // values are the student first, then the sections.
            vo = lesen(
                QStringLiteral(
                    "select L.Klassen_ID, L.Jahrgang_ID, J.ASDJahrgang, L.ASDSchulgliederung, "
                    "L.Fachklasse_ID, L.VersetzungKrz, L.OrgFormKrz, L.Klassenart, L.Foerderschwerpunkt_ID, "
                    "L.Foerderschwerpunkt2_ID, L.Schwerbehinderung, L.RefPaed from "
                    "SchuelerLernabschnittsdaten "
                    "L, EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA where (L.Hochrechnung=0 or "
                    "L.Hochrechnung is null) and L.WechselNr=0 and L.Schueler_ID=? and "
                    "L.Schuljahresabschnitts_ID in (%1) and SJA.ID=L.Schuljahresabschnitts_ID and "
                    "J.ID=L.Jahrgang_ID order by SJA.Abschnitt desc")
                    .arg(vorjahrIn),
                p);
        }
        // value(0) on rows and columns falls back to defaults, so a student without a religion, or
        // with an ID that is not in the table, gives an empty text where first() would fail.
        const QString religion = lesen(QStringLiteral("select StatistikKrz from K_Religion where ID=?"),
                                       {sdbsch::spalte(schueler, s, QStringLiteral("Religion_ID"))})
                                     .rows.value(0)
                                     .value(0)
                                     .toString();
        const db::ResultSet ort =
            lesen(QStringLiteral("select ID, PLZ, Bezeichnung, Land from K_Ort where ID=?"),
                  {sdbsch::spalte(schueler, s, QStringLiteral("Ort_ID"))});
        const db::ResultSet jg =
            lesen(QStringLiteral("select ASDJahrgang, SekStufe from EigeneSchule_Jahrgaenge where ID=?"),
                  {sdbsch::spalte(akt, a, QStringLiteral("Jahrgang_ID"))});
        const db::ResultSet mm = lesen(
            QStringLiteral("select Kurztext, DatumVon, DatumBis from SchuelerMerkmale where Schueler_ID=?"),
            {id});
        // Exact match on Kurztext. The first row with that text is judged by its dates; no such
        // row means false.
        const auto gueltig = [&](const QString &kurz) {
            for (const QVariantList &z : mm.rows)
                if (z.value(0).toString() == kurz)
                    return MerkmalGueltig(z.value(1), z.value(2), heute);
            return false;
        };
        const auto einsWenn = [&](const char *kurz) {
            return gueltig(QString::fromUtf8(kurz)) ? QStringLiteral("1") : QStringLiteral("0");
        };
        db::ResultSet betrieb;
        // A student can have several addresses; the subquery takes the one with the highest
        // Sortierung. For other school forms the read is saved, and betrieb is not used there.
        if (bk)
            betrieb =
                lesen(QStringLiteral(
                          "select O.PLZ as BetriebPLZ, O.Bezeichnung as BetriebOrt, O.Land as BetriebLand, "
                          "A.AllgAdrStrassenname, A.AllgAdrHausNr, A.Massnahmentraeger FROM K_Ort O, "
                          "K_AllgAdresse A, "
                          "Schueler_AllgAdr SA WHERE SA.Schueler_ID=? AND A.ID=SA.Adresse_ID AND "
                          "O.ID=A.AllgAdrOrt_ID AND "
                          "SA.Sortierung = (SELECT MAX(SAA.Sortierung) FROM Schueler_AllgAdr SAA WHERE "
                          "SAA.Schueler_ID=SA.Schueler_ID)"),
                      {id});
        const db::ResultSet klasse =
            lesen(QStringLiteral("select ID, Klasse, ASDKlasse, AdrMerkmal from Klassen where ID=?"),
                  {sdbsch::spalte(akt, a, QStringLiteral("Klassen_ID"))});
        // Only the class teacher with Reihenfolge 1 is wanted, since the student row has room for
        // one.
        const db::ResultSet kl =
            lesen(QStringLiteral(
                      "select L.ID, L.LIDKrz from K_Lehrer L, KlassenLehrer KL where KL.Klassen_ID=? and "
                      "L.ID=KL.Lehrer_ID and KL.Reihenfolge=1"),
                  {sdbsch::spalte(akt, a, QStringLiteral("Klassen_ID"))});

        SDBFeldHinzu(QStringLiteral("ID"), QString::number(id), QLatin1Char('I'));
        SDBFeldHinzu(QStringLiteral("SCHUL_NR"), ich, QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("STATUS"), w("Status"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("GESCHLECHT"), w("Geschlecht"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("GEBURTSDATUM"), sdbsch::datum(schueler, s, "Geburtsdatum"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("AUSSIEDLER"), sdbsch::plusAlsEins(w("Aussiedler")), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("VERKEHRSSPRACHEFAMILIE"), w("VerkehrsspracheFamilie"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("JAHRZUZUG"), w("JahrZuzug"), QLatin1Char('S'));
        // A missing country of birth is reported as "000", not as an empty field.
        const auto land = [&](const char *n) {
            const QString v = w(n);
            return v.isEmpty() ? QStringLiteral("000") : v;
        };
        SDBFeldHinzu(QStringLiteral("GEBURTSLANDVATER"), land("GeburtslandVater"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("GEBURTSLANDMUTTER"), land("GeburtslandMutter"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("GEBURTSLANDSCHUELER"), land("GeburtslandSchueler"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("DAUERKINDERGARTENBESUCH"), w("DauerKindergartenbesuch"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("VERPFLICHTUNGSPRACHFOERDERKURS"),
                     sdbsch::plusAlsEins(w("VerpflichtungSprachfoerderkurs")), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("TEILNAHMESPRACHFOERDERKURS"),
                     sdbsch::plusAlsEins(w("TeilnahmeSprachfoerderkurs")), QLatin1Char('S'));
        // 4. the year checks
        const auto jahr = [&](const char *spalteName, const char *ziel, const char *fehler) {
            // An empty year leaves the field out without a word. A value that is not four
            // characters long is left out too, but adds a line to MSGLst: "15" gives "Name,
            // Vorname: Falsches Einschulungsjahr (15)". Only the length is tested, not the range
            // of the year.
            const QString v = w(spalteName);
            if (v.isEmpty())
                return;
            if (v.size() != 4) {
                MSGLst << QStringLiteral("%1, %2: %3 (%4)")
                              .arg(w("Name"), w("Vorname"), QString::fromUtf8(fehler), v);
                return;
            }
            SDBFeldHinzu(QString::fromLatin1(ziel), v, QLatin1Char('S'));
        };
        jahr("Einschulungsjahr", "JAHRERSTEINSCHULUNG", "Falsches Einschulungsjahr");
        // For BK, SB and WB the column is left out of the row, not written empty.
        if (!ohneEinschulungsart)
            SDBFeldHinzu(QStringLiteral("EINSCHULUNGSART"), w("EinschulungsartASD"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("UEBERGANGSEMPFEHLUNG_JG5"), w("Uebergangsempfehlung_JG5"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("ERSTESCHULFORM_SI"), w("ErsteSchulform_SI"), QLatin1Char('S'));
        jahr("JahrWechsel_SI", "JAHRWECHSEL_SI", "Falsches Jahr Wechsel SI");
        jahr("JahrWechsel_SII", "JAHRWECHSEL_SII", "Falsches Jahr Wechsel SII");
        SDBFeldHinzu(QStringLiteral("RELIGION"), religion, QLatin1Char('S'));
        // A second nationality of "000" overrides a filled first one: "123" with "000" goes out as
        // "000". Otherwise the first is reported, and "000" when it is missing.
        const QString staat = w("StaatKrz");
        SDBFeldHinzu(QStringLiteral("STAATSANGEHOERIGKEIT"),
                     staat.isEmpty() || staat == QLatin1String("000") ||
                             w("StaatKrz2") == QLatin1String("000")
                         ? QStringLiteral("000")
                         : staat,
                     QLatin1Char('S'));
        if (!ort.rows.isEmpty()) {
            const QVariantList &o = ort.rows.first();
            // Kept raw for landName; "KV" is put in for an empty code only in WOHNORTLAND. A place
            // without a land code thus keeps its own name, and the cut to 40 characters comes
            // after the name is chosen.
            const QString oLand = sdbsch::wert(ort, o, "Land");
            SDBFeldHinzu(QStringLiteral("WOHNORTPLZ"), sdbsch::plzFilter(sdbsch::wert(ort, o, "PLZ")),
                         QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("WOHNORT"),
                         sdbsch::landName(oLand, sdbsch::wert(ort, o, "Bezeichnung")).left(40),
                         QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("WOHNORTLAND"), oLand.isEmpty() ? QStringLiteral("KV") : oLand,
                         QLatin1Char('S'));
        }
        // The field is left out only when street and number are both empty. The cut to 40
        // characters applies to the joined text, blank included.
        if (!w("Strassenname").isEmpty() || !w("HausNr").isEmpty())
            SDBFeldHinzu(QStringLiteral("STRASSEHAUSNR"),
                         (w("Strassenname") + QLatin1Char(' ') + w("HausNr")).left(40), QLatin1Char('S'));
        if (bk) {
            if (!betrieb.rows.isEmpty()) {
                // first() is allowed because the branch requires a row; a student without such an
                // address gets none of the AUSBILDUNG columns.
                const QVariantList &b = betrieb.rows.first();
                const auto bw = [&](const char *n) { return sdbsch::wert(betrieb, b, n); };
                SDBFeldHinzu(QStringLiteral("AUSBILDUNGSORTPLZ"), sdbsch::plzFilter(bw("BetriebPLZ")),
                             QLatin1Char('S'));
                SDBFeldHinzu(QStringLiteral("AUSBILDUNGSORT"), bw("BetriebOrt").left(40), QLatin1Char('S'));
                SDBFeldHinzu(QStringLiteral("AUSBILDUNGSORTLAND"),
                             bw("BetriebLand").isEmpty() ? QStringLiteral("KV") : bw("BetriebLand"),
                             QLatin1Char('S'));
                if (!bw("AllgAdrStrassenname").isEmpty() || !bw("AllgAdrHausNr").isEmpty())
                    SDBFeldHinzu(
                        QStringLiteral("AUSBILDUNGSSTRASSEHAUSNR"),
                        (bw("AllgAdrStrassenname") + QLatin1Char(' ') + bw("AllgAdrHausNr")).left(40),
                        QLatin1Char('S'));
                SDBFeldHinzu(QStringLiteral("MASSNAHMENTRAEGER"),
                             sdbsch::plusAlsEins(bw("Massnahmentraeger")), QLatin1Char('S'));
            }
            // Leavers have no record of the exported section: their own record counts.
            SDBFeldHinzu(QStringLiteral("FACHKLASSE"),
                         fachklasse(aktiv && !a.isEmpty()
                                        ? sdbsch::spalte(akt, a, QStringLiteral("Fachklasse_ID"))
                                        : sdbsch::spalte(schueler, s, QStringLiteral("Fachklasse_ID"))),
                         QLatin1Char('S'));
            // The school database keeps this flag as a number: 1 is set, like "+".
            SDBFeldHinzu(QStringLiteral("BKAZVO"),
                         w("BKAZVO") == QLatin1String("1") ? QStringLiteral("1")
                                                           : sdbsch::plusAlsEins(w("BKAZVO")),
                         QLatin1Char('S'));
        }
        if (!klasse.rows.isEmpty()) {
            const QVariantList &k = klasse.rows.first();
            SDBFeldHinzu(QStringLiteral("KLASSE"), sdbsch::wert(klasse, k, "Klasse"), QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("ASDKLASSE"), klasseKurz(sdbsch::wert(klasse, k, "ASDKlasse")),
                         QLatin1Char('S'));
            // A class without a mark belongs to sub-site "A". The default is set before the list
            // below is filled, so "A" then counts as in use as well.
            QString ts = sdbsch::wert(klasse, k, "AdrMerkmal");
            if (ts.isEmpty())
                ts = QStringLiteral("A");
            SDBFeldHinzu(QStringLiteral("TEILSTANDORT"), ts, QLatin1Char('S'));
            // 5. the sub-sites in use
            if (!l.teilstandorte.contains(ts))
                l.teilstandorte << ts;
        }
        // For leavers the value comes from the student query, which has joined the record of their
        // own section; akt is read for SJA_ID only.
        SDBFeldHinzu(QStringLiteral("GLIEDERUNG"), aktiv ? aw("ASDSchulgliederung") : w("ASDSchulgliederung"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("KLASSENART"), aw("Klassenart"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("ORGANISATIONSFORM"), aw("OrgFormKrz"), QLatin1Char('S'));
        if (!jg.rows.isEmpty()) {
            // For G and V the first two years are renamed: "01" becomes "E1", and "02" becomes
            // "E3" when EPJahre is 3, else "E2". Other years, and all years of other school forms,
            // go out as stored.
            QString j = sdbsch::wert(jg, jg.rows.first(), "ASDJahrgang");
            if (gv && j == QLatin1String("01"))
                j = QStringLiteral("E1");
            else if (gv && j == QLatin1String("02"))
                j = w("EPJahre") == QLatin1String("3") ? QStringLiteral("E3") : QStringLiteral("E2");
            SDBFeldHinzu(QStringLiteral("AKTJAHRGANG"), j, QLatin1Char('S'));
        }
        SDBFeldHinzu(QStringLiteral("FOERDERSCHWERPUNKT1"),
                     foerder(sdbsch::spalte(akt, a, QStringLiteral("Foerderschwerpunkt_ID")), true),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("FOERDERSCHWERPUNKT2"),
                     foerder(sdbsch::spalte(akt, a, QStringLiteral("Foerderschwerpunkt2_ID")), true),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("SCHWERSTBEHINDERUNG"), sdbsch::plusAlsEins(aw("Schwerbehinderung")),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("REFORMPAEDAGOGIK"),
                     aw("RefPaed").isEmpty() ? QStringLiteral("0") : QStringLiteral("1"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("TEILNAHMEBUSPROJEKT"), einsWenn("Bus"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("TEILNAHMEOGTS"), einsWenn("OFFGANZ"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("TEILNAHMEACHTBISEINS"), einsWenn("8BIS1"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("ACHTBISEINSANDERESchule"), einsWenn("8BIS1AS"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("TEILNAHMEDREIZEHNPLUS"), einsWenn("13+"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("DREIZEHNPLUSANDERESchule"), einsWenn("13+AS"), QLatin1Char('S'));
        QString begSpr;
        for (const QVariantList &z : mm.rows) {
            const QString kurz = z.value(0).toString();
            // The first valid row whose text begins with "BegSpr" is translated into its
            // kuerzelASD. The search ends there even when the catalogue has no entry for it;
            // begSpr is then empty and "0" is written.
            if (kurz.startsWith(QLatin1String("BegSpr")) && gueltig(kurz)) {
                begSpr = l.merkmaleASD.value(kurz);
                break;
            }
        }
        SDBFeldHinzu(QStringLiteral("BEGEGNUNGMITSPRACHE"), begSpr.isEmpty() ? QStringLiteral("0") : begSpr,
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("INTERNATSSCHUELER"), einsWenn("Internat"), QLatin1Char('S'));
        // Leavers get no class teacher. The test for rows also protects the calls of first(),
        // which need a row.
        if (aktiv && !kl.rows.isEmpty()) {
            SDBFeldHinzu(QStringLiteral("KLASSENLEHRER"), sdbsch::wert(kl, kl.rows.first(), "LIDKrz"),
                         QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("KLASSENLEHRER_ID"), sdbsch::wert(kl, kl.rows.first(), "ID"),
                         QLatin1Char('I'));
        }
        SDBFeldHinzu(QStringLiteral("AUFNAHMEDATUM"), sdbsch::datum(schueler, s, "Aufnahmedatum"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("BEGINNBILDUNGSGANG"), sdbsch::datum(schueler, s, "BeginnBildungsgang"),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("SCHULPFLICHTERFUELLT"), sdbsch::plusAlsEins(w("SchulpflichtErf")),
                     QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("LSQUAL"), w("LSEntlassArt"), QLatin1Char('S'));

        // 6. origin: the school before admission, or the previous-year record
        const QString aufnahme = sdbsch::datum(schueler, s, "Aufnahmedatum");
        // An empty admission date parses to an invalid QDate, and the student then falls through
        // to the previous-year record.
        const QDate aufgenommen = QDate::fromString(aufnahme, QStringLiteral("dd.MM.yyyy"));
        // Admitted since 1 August, the student came from another school, described by the LS
        // columns. With Schuljahr 2024 an admission on 01.08.2024 falls in here and one on
        // 31.07.2024 into the branch below. A student admitted earlier who has no previous-year
        // record gets neither set of fields.
        if (aufgenommen.isValid() && aufgenommen >= stichtag) {
            const QString lsNr = w("LSSchulNr");
            // The stored number is translated into SchulNr_SIM. A number that K_Schule does not
            // hold gives an empty text, while an empty number leaves the field out.
            if (!lsNr.isEmpty())
                SDBFeldHinzu(QStringLiteral("LSSCHULNR"),
                             lesen(QStringLiteral("select SchulNr_SIM from K_Schule where SchulNr=?"), {lsNr})
                                 .rows.value(0)
                                 .value(0)
                                 .toString(),
                             QLatin1Char('S'));
            const QString lsForm = w("LSSchulformSIM");
            // A code of more than two characters is taken as a structure and not as a school form:
            // it goes to LSGLIEDERUNG, and the form becomes "BK". Shorter codes are the form
            // itself, and LSGLIEDERUNG is left out.
            if (lsForm.size() > 2) {
                SDBFeldHinzu(QStringLiteral("LSSCHULFORM"), QStringLiteral("BK"), QLatin1Char('S'));
                SDBFeldHinzu(QStringLiteral("LSGLIEDERUNG"), lsForm, QLatin1Char('S'));
            } else {
                SDBFeldHinzu(QStringLiteral("LSSCHULFORM"), lsForm, QLatin1Char('S'));
            }
            SDBFeldHinzu(QStringLiteral("LSFACHKLASSE"), w("LSFachklSIM"), QLatin1Char('S'));
            // LSVersetzung holds the id of a catalogue row, and its kuerzel is exported. An id the
            // catalogue lacks gives an empty value.
            if (!w("LSVersetzung").isEmpty())
                SDBFeldHinzu(QStringLiteral("LSVERSETZUNG"), l.herkunftsarten.value(w("LSVersetzung")),
                             QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("LSJAHRGANG"), w("LSJahrgang"), QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("LSSCHULENTLASSDATUM"),
                         sdbsch::datum(schueler, s, "LSSchulEntlassDatum"), QLatin1Char('S'));
        } else if (!vo.rows.isEmpty()) {
            const QVariantList &v = vo.rows.first();
            const auto vw = [&](const char *n) { return sdbsch::wert(vo, v, n); };
            QString j = vw("ASDJahrgang");
            // The previous-year record may also carry "1E" and "2E" for these two years. "02"
            // becomes "E2" here whatever EPJahre says.
            if (gv && (j == QLatin1String("01") || j == QLatin1String("1E")))
                j = QStringLiteral("E1");
            else if (gv && (j == QLatin1String("02") || j == QLatin1String("2E")))
                j = QStringLiteral("E2");
            SDBFeldHinzu(QStringLiteral("VOJAHRGANG"), j, QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOGLIEDERUNG"), vw("ASDSchulgliederung"), QLatin1Char('S'));
            if (bk)
                SDBFeldHinzu(QStringLiteral("VOFACHKLASSE"),
                             fachklasse(sdbsch::spalte(vo, v, QStringLiteral("Fachklasse_ID"))),
                             QLatin1Char('S'));
            // The same pattern as LSVERSETZUNG with another catalogue: VersetzungKrz is looked up
            // as Nr and gives StatistikKrzNeu.
            if (!vw("VersetzungKrz").isEmpty())
                SDBFeldHinzu(QStringLiteral("VOVERSETZUNG"), l.versVermerke.value(vw("VersetzungKrz")),
                             QLatin1Char('S'));
            const QVariant voKlasse = sdbsch::spalte(vo, v, QStringLiteral("Klassen_ID"));
            // value(2) is ASDKlasse, the third column of this select, so the order of its columns
            // must stay. Without a class the field is left out.
            if (!voKlasse.isNull())
                SDBFeldHinzu(
                    QStringLiteral("VOKLASSE"),
                    klasseKurz(lesen(QStringLiteral("select ID, Klasse, ASDKlasse, AdrMerkmal from Klassen "
                                                    "where ID=?"),
                                     {voKlasse})
                                   .rows.value(0)
                                   .value(2)
                                   .toString()),
                    QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOORGFORM"), vw("OrgFormKrz"), QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOKLASSENART"), vw("Klassenart"), QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOFOERDERSCHWERP"),
                         foerder(sdbsch::spalte(vo, v, QStringLiteral("Foerderschwerpunkt_ID")), false),
                         QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOFOERDERSCHWERP2"),
                         foerder(sdbsch::spalte(vo, v, QStringLiteral("Foerderschwerpunkt2_ID")), false),
                         QLatin1Char('S'));
            SDBFeldHinzu(QStringLiteral("VOSCHWERSTBEH"), sdbsch::plusAlsEins(vw("Schwerbehinderung")),
                         QLatin1Char('S'));
        }

        // 7. the rest of the row
        SDBFeldHinzu(QStringLiteral("ZEUGNIS"), w("Entlassart"), QLatin1Char('S'));
        // A leaving date that is stored for a student of this term is not passed on; only the
        // statuses 8 and 9 report it.
        if (status == 8 || status == 9)
            SDBFeldHinzu(QStringLiteral("ENTLASSDATUM"), sdbsch::datum(schueler, s, "Entlassdatum"),
                         QLatin1Char('S'));
        if (status == 6)
            SDBFeldHinzu(QStringLiteral("STAMMSCHUL_NR"), w("ExterneSchulNr"), QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("JVA"), sdbsch::plusAlsEins(w("JVA")), QLatin1Char('S'));
        const QString abmeldung = sdbsch::datum(schueler, s, "Religionsabmeldung");
        SDBFeldHinzu(QStringLiteral("RELIABMELDUNG"), abmeldung, QLatin1Char('S'));
        // The registration is reported only together with a deregistration; on its own it is left
        // out.
        if (!abmeldung.isEmpty())
            SDBFeldHinzu(QStringLiteral("RELIANMELDUNG"), sdbsch::datum(schueler, s, "Religionsanmeldung"),
                         QLatin1Char('S'));
        SDBFeldHinzu(QStringLiteral("BERUFSABSCHLUSS"), sdbsch::plusAlsEins(w("HatBerufsausbildung")),
                     QLatin1Char('S'));
        // One care code per student, the first valid one in this order: with both "13+" and
        // "8BIS1" the result is 9, because "13+" stands earlier. fromUtf8 is needed for the umlaut
        // in "ÜMI"; read as Latin-1 the text would not match Kurztext.
        for (const auto &[kurz, code] : {std::pair{"OFFGANZ", "4"}, std::pair{"ÜMI", "5"},
                                         std::pair{"13+", "9"}, std::pair{"8BIS1", "8"}})
            if (gueltig(QString::fromUtf8(kurz))) {
                SDBFeldHinzu(QStringLiteral("BETREUUNG"), QString::fromLatin1(code), QLatin1Char('S'));
                break;
            }
        SDBFeldHinzu(QStringLiteral("TESSILVERSION"), ProgrammVersion, QLatin1Char('S'));
        // The student row has to go out before the subject and Abitur rows are begun, because
        // those methods collect their fields through the same SDBFeldHinzu.
        SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_SCHUELER"));

        // 8. subject rows of the students of this term
        const QString orgForm = aw("OrgFormKrz");
        // Leavers get no subject rows, and neither do BK and SB students whose organisational form
        // is E, F or P.
        if (aktiv && !(bk && (orgForm == QLatin1String("E") || orgForm == QLatin1String("F") ||
                              orgForm == QLatin1String("P"))))
            LeistungsdatenFuellen(id);
        // 9. Abitur of the previous year's last section
        if (HatSII)
            AbiturdatenFuellen(id);
        // The two calls above may have set m_tabelle to their own tables; messages about the next
        // student have to name SDB_SCHUELER again.
        m_tabelle = QStringLiteral("SDB_SCHUELER");
        // 10.
        ereignisse();
    }
    tabelleBeenden();

    // 11. sub-sites where no counted student has a class
    if (!l.teilstandorte.isEmpty()) {
        // Flag and school number come first, then the sub-sites in the order of the marks. With
        // "A" and "B" in use the condition ends in "not in (?,?)", and each other sub-site of this
        // school gets "1". With nothing collected there is no update, since the list in the SQL
        // would be empty.
        QVariantList p{QStringLiteral("1"), SchulNrText};
        QStringList m;
        for (const QString &t : std::as_const(l.teilstandorte)) {
            p << t;
            m << QStringLiteral("?");
        }
        // An error here is of no consequence for the delivery.
        m_sdb->execute(QStringLiteral("update SDB_TEILSTANDORTE set KEINSCHULBETRIEB=? where SCHUL_NR=? and "
                                      "ADRMERKMAL not in (%1)")
                           .arg(m.join(QLatin1Char(','))),
                       p);
    }
    // 12.
    m_listen.reset();
    maximum(0);
    meldung(QString());
}

// Writes the subject rows of one student inside the table run that SchuelerFuellen has opened, so
// it begins and ends none itself. A row has to pass three tests in turn: its own hours, the hours
// of its course, and a subject that can be reported.
void TSDB_ExpOrt::LeistungsdatenFuellen(qint64 schuelerID)
{
    // The lists exist only while SchuelerFuellen runs; without them the dereference below would be
    // undefined.
    if (!m_listen)
        return;
    const SchuelerListen &l = *m_listen;
    m_tabelle = QStringLiteral("SDB_SCHUELERLEISTUNGSDATEN");
    const bool bk = SchulformKrz == QLatin1String("BK") || SchulformKrz == QLatin1String("SB");
    // SB belongs to this group and to bk, while BK belongs to bk alone; the two flags are tested
    // separately below.
    const bool leitfachForm = SchulformKrz == QLatin1String("GE") || SchulformKrz == QLatin1String("GY") ||
                              SchulformKrz == QLatin1String("WB") || SchulformKrz == QLatin1String("SB");
    // As above: the student index, not the term's.
    const db::ResultSet rs = lesen(
        QStringLiteral(
            "select L.ID, L.Fach_ID, L.Fachlehrer_ID, L.Kursart, L.Kurs_ID, L.Wochenstunden, L.SchulNr, "
            "L.Zusatzkraft_ID,L.WochenstdZusatzkraft, F.IstSprache, F.StatistikKrz from "
            "SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, EigeneSchule_Faecher F where "
            "A.Schueler_ID=? and (A.Hochrechnung=0 or A.Hochrechnung is null) and A.WechselNr=0 and "
            "+A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID"),
        {schuelerID, SJA_ID});
    // Cuts off the decimals and does not round: 2.9 gives 2, and 0.5 gives 0, so less than one
    // full hour does not count. NULL gives 0.
    const auto ganz = [](const QVariant &v) { return qint64(v.toDouble()); };
    for (const QVariantList &z : rs.rows) {
        if (m_abOrted)
            break;
        const auto w = [&](const char *n) { return sdbsch::wert(rs, z, n); };
        // With MitLeistungsDaten off, zaehlt is false from the start, so neither the course read
        // nor a row follows.
        bool zaehlt = MitLeistungsDaten && ganz(sdbsch::spalte(rs, z, QStringLiteral("Wochenstunden"))) > 0;
        const QVariant kurs = sdbsch::spalte(rs, z, QStringLiteral("Kurs_ID"));
        // A subject taught in a course also needs at least one full hour in WochenstdKL. A course
        // ID that Kurse does not hold gives 0 and drops the row as well.
        if (zaehlt && !kurs.isNull() && kurs.isValid())
            zaehlt = ganz(lesen(QStringLiteral("select WochenstdKL from Kurse where ID=?"), {kurs})
                              .rows.value(0)
                              .value(0)) > 0;
        if (zaehlt) {
            // The teacher of another school is not ours to report.
            QString lehrer;
            const QString schulNr = w("SchulNr");
            // An empty SchulNr means the own school. When the school is another one, or the
            // teacher is invisible or not marked for the statistics, lehrer stays empty and the
            // subject row is still written.
            if (schulNr.isEmpty() || schulNr == SchulNrText) {
                const qint64 lid = sdbsch::spalte(rs, z, QStringLiteral("Fachlehrer_ID")).toLongLong();
                if (l.lehrer.contains(lid) && l.lehrer.value(lid).statistik)
                    lehrer = QString::number(lid);
            }
            QString kursart = w("Kursart").trimmed();
            // Stays empty when no course type is given or no catalogue key begins with it. The
            // test for an empty kursart is needed because startsWith of an empty text is true and
            // would pick the first key.
            QString allg;
            if (!kursart.isEmpty())
                for (const auto &[schluessel, nummer] : l.kursarten)
                    if (schluessel.startsWith(kursart)) {
                        allg = nummer;
                        break;
                    }
            // Clearing allg removes the course type as a whole, because KURSART and KURSARTALLG
            // are written only when both are filled.
            if (bk && allg == QLatin1String("99"))
                allg.clear();
            qint64 fach = sdbsch::spalte(rs, z, QStringLiteral("Fach_ID")).toLongLong();
            if (leitfachForm) {
                const QString krz = w("StatistikKrz");
                // Such a subject is reported under its Leitfach, with a fixed course type in place
                // of the one found above: PX gives "PJK" and "78", VX gives "VTF" and "77".
                if (krz == QLatin1String("PX") || krz == QLatin1String("VX")) {
                    const qint64 leit = l.faecher.value(fach).leitfach;
                    // Without a Leitfach the subject becomes -1 and fails the test for fach > 0,
                    // so no row is written. Subject 12 with Leitfach 5 goes out as 5.
                    fach = leit < 1 ? -1 : leit;
                    const bool px = krz == QLatin1String("PX");
                    kursart = px ? QStringLiteral("PJK") : QStringLiteral("VTF");
                    allg = px ? QStringLiteral("78") : QStringLiteral("77");
                }
            }
            if (fach > 0) {
                SDBFeldHinzu(QStringLiteral("ID"), w("ID"), QLatin1Char('I'));
                SDBFeldHinzu(QStringLiteral("SCHUELER_ID"), QString::number(schuelerID), QLatin1Char('I'));
                SDBFeldHinzu(QStringLiteral("FACH_ID"), QString::number(fach), QLatin1Char('I'));
                if (!kursart.isEmpty() && !allg.isEmpty()) {
                    SDBFeldHinzu(QStringLiteral("KURSART"), kursart, QLatin1Char('S'));
                    SDBFeldHinzu(QStringLiteral("KURSARTALLG"), allg, QLatin1Char('S'));
                }
                SDBFeldHinzu(QStringLiteral("FACHLEHRER_ID"), lehrer, QLatin1Char('I'));
                SDBFeldHinzu(QStringLiteral("KURS_ID"), w("Kurs_ID"), QLatin1Char('I'));
                SDBFeldHinzu(QStringLiteral("WOCHENSTUNDEN"),
                             QString::number(ganz(sdbsch::spalte(rs, z, QStringLiteral("Wochenstunden")))),
                             QLatin1Char('I'));
                SDBFeldHinzu(QStringLiteral("EXTSCHULNR"), schulNr, QLatin1Char('S'));
                const qint64 zk = sdbsch::spalte(rs, z, QStringLiteral("Zusatzkraft_ID")).toLongLong();
                // The hours are tied to the additional teacher: when that teacher is invisible or
                // not marked for the statistics, neither the ID nor the hours are written.
                if (l.lehrer.contains(zk) && l.lehrer.value(zk).statistik) {
                    SDBFeldHinzu(QStringLiteral("ZUSATZKRAFT_ID"), QString::number(zk), QLatin1Char('I'));
                    const QVariant std = sdbsch::spalte(rs, z, QStringLiteral("WochenstdZusatzkraft"));
                    if (!std.isNull() && std.isValid())
                        SDBFeldHinzu(QStringLiteral("WOCHENSTDZUSATZKRAFT"), QString::number(ganz(std)),
                                     QLatin1Char('I'));
                }
                SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, QLatin1Char('S'));
                SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_SCHUELERLEISTUNGSDATEN"));
            }
        }
        ereignisse();
    }
}

// Writes one row per student although the query gives one per exam subject: status and mark are
// taken from the first, the subjects are spread over numbered columns. The query asks for students
// whose own section is LetzteSJA_ID_LSJ, so for students who have moved on to a later section it
// finds nothing.
void TSDB_ExpOrt::AbiturdatenFuellen(qint64 schuelerID)
{
    // Without a section of the previous year there is no Abitur term to report.
    if (LetzteSJA_ID_LSJ <= 0)
        return;
    m_tabelle = QStringLiteral("SDB_SCHUELERABITURDATEN");
    const db::ResultSet rs = lesen(
        QStringLiteral(
            "select AF.Fach_ID, AB.Zugelassen, AB.PruefungBestanden, AB.Note, AF.AbiFach from "
            "SchuelerAbiFaecher AF, SchuelerAbitur AB, Schueler S where S.ID=? AND "
            "S.Schuljahresabschnitts_ID=? and AB.Schueler_ID=S.ID and AF.Schueler_ID=S.ID and AF.AbiFach "
            "in (?,?,?,?) and S.Geloescht=? order by AF.AbiFach"),
        {schuelerID, LetzteSJA_ID_LSJ, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
         QStringLiteral("4"), sdbsch::kGeloescht});
    // Leaves before the first SDBFeldHinzu, so no field of a row that is never sent stays behind
    // for the next student.
    if (rs.rows.isEmpty())
        return;
    SDBFeldHinzu(QStringLiteral("SCHUELER_ID"), QString::number(schuelerID), QLatin1Char('I'));
    const QVariantList &erste = rs.rows.first();
    const QString zugelassen = sdbsch::wert(rs, erste, "Zugelassen");
    // Zugelassen decides first and PruefungBestanden refines it: "+" and "+" give 1, "+" without a
    // passed exam gives 2, "-" gives 3 and "R" gives 4. With another value the status stays empty,
    // and the row is still written.
    QString status;
    if (zugelassen == QLatin1String("+"))
        status = sdbsch::wert(rs, erste, "PruefungBestanden") == QLatin1String("+") ? QStringLiteral("1")
                                                                                    : QStringLiteral("2");
    else if (zugelassen == QLatin1String("-"))
        status = QStringLiteral("3");
    else if (zugelassen == QLatin1String("R"))
        status = QStringLiteral("4");
    SDBFeldHinzu(QStringLiteral("PRUEFUNGSSTATUS"), status, QLatin1Char('S'));
    // Only a passed exam reports a mark. The field is bound as text, so the decimal comma is
    // replaced here: "2,3" becomes "2.3".
    if (status == QLatin1String("1"))
        SDBFeldHinzu(QStringLiteral("ABITURNOTE"),
                     sdbsch::wert(rs, erste, "Note").replace(QLatin1Char(','), QLatin1Char('.')),
                     QLatin1Char('S'));
    QSet<QString> faecher;
    for (const QVariantList &z : rs.rows) {
        // The length is tested below because the comparison goes by characters: "10" also lies
        // between "1" and "4".
        const QString nr = sdbsch::wert(rs, z, "AbiFach");
        // Each subject column once, also when a number is entered twice.
        if (nr.size() == 1 && nr >= QLatin1String("1") && nr <= QLatin1String("4") && !faecher.contains(nr)) {
            faecher.insert(nr);
            // The number picks the column: AbiFach 3 with Fach_ID 17 puts 17 into FACH3_ID. A
            // number without a row leaves its column out.
            SDBFeldHinzu(QStringLiteral("FACH%1_ID").arg(nr), sdbsch::wert(rs, z, "Fach_ID"),
                         QLatin1Char('I'));
        }
    }
    SDBFeldHinzu(QStringLiteral("SCHUL_NR"), SchulNrText, QLatin1Char('S'));
    SDBZeileSchreiben(m_sdb, QStringLiteral("SDB_SCHUELERABITURDATEN"));
}
