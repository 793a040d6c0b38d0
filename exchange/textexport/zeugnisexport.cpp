/*
 * Produces the report data of students as delimited text, with one header line and one line per
 * student. Einstellen takes over the settings, FaecherListeHolen finds the subjects of the
 * students in Schueler_IDs, and Initialisieren loads the lookup tables before Header and
 * ZeugnisDaten build the lines. Those two test the selected details in the same fixed order, so a
 * column added or moved in one must be changed in the other as well. Faecher is both the list of
 * subject columns and the working storage for the current student's values. ZeugnisDaten fetches
 * the rows of all listed students at once where it can and otherwise asks for the single student.
 */
#include "exchange/textexport/zeugnisexport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <optional>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/gradenotation.h"

namespace zeugnisexport_detail {

// If zeugnisBez is filled, ZeugnisDaten can write it in place of the subject's own name.
struct KursInfo
{
    QString kurzBez, zeugnisBez;
};

// Certificate remarks go into one column: line breaks become blanks.
QString BemerkungBereinigen(const QString &text)
{
    QString s = text.trimmed();
    // The pair has to go before the single characters, or one line break would become two blanks.
    // "a\r\nb" gives "a b", while two separate breaks as in "a\n\nb" still give two blanks.
    s = s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
    s = s.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    s = s.replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed();
    return s;
}

// Accepts a date, a date with time, or text, since the type of the value depends on what the
// database delivers. Null and unreadable values give an invalid date, which the caller writes as
// an empty column.
QDate AlsDatum(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // The first ten characters are the date part of an ISO text, so "YYYY-MM-DD hh:mm:ss" is read
    // without its time.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    // The German form is tried on the whole trimmed text, so here nothing may follow the year.
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
    return d;
}

// "DD.MM.YYYY", "DDMMYYYY", "YYYYMMDD", "YYYY-MM-DD" in Qt's notation.
QString QtDatumsFormat(const QString &format)
{
    // Capitals first, because Qt reads MM as the month and mm as minutes. "dd.mm.yyyy" becomes
    // "DD.MM.YYYY" and then "dd.MM.yyyy".
    QString f = format.toUpper();
    f.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"));
    f.replace(QStringLiteral("DD"), QStringLiteral("dd"));
    return f;
}

QString KopfnoteAlsWort(int note)
{
    switch (note) {
    case 1:
        return QStringLiteral("sehr gut");
    case 2:
        return QStringLiteral("gut");
    case 3:
        return QStringLiteral("befriedigend");
    case 4:
        return QStringLiteral("unbefriedigend");
    // Also reached with 0, which is what a missing or non-numeric grade turns into.
    default:
        return {};
    }
}

// A catalogue of the server as key -> text; the first row of a key wins.
QHash<QString, QString> KatalogLesen(db::MemTable *t, const QString &schluessel, const QString &text)
{
    QHash<QString, QString> h;
    // Without a loaded table the map is empty, and each lookup in it then gives an empty text.
    if (!t || !t->isActive())
        return h;
    // The loop moves the cursor of a table that others use too, so the position is saved and
    // restored.
    const db::Bookmark b = t->bookmark();
    for (t->first(); !t->isEmpty() && !t->eof(); t->next()) {
        const QString k = t->fieldByName(schluessel)->asString();
        if (!k.isEmpty() && !h.contains(k))
            h.insert(k, t->fieldByName(text)->asString());
    }
    t->gotoBookmark(b);
    return h;
}

struct DetailName
{
    // Points to a literal with static lifetime, so nothing has to be freed.
    const char16_t *name;
    int wert;
};

// The names a template or the dialog uses; compared without regard to case.
const DetailName kFachDetailNamen[] = {
    {u"Internes Kürzel", fdFachKrz},
    {u"ZeugnisBezeichnung", fdZeugnisBez},
    {u"Kursart", fdKursart},
    {u"Note", fdNote},
    {u"EpochenUnterricht", fdEpochenU},
    {u"Abgeschlossen in JG.", fdVorherAbgeschlossenIn},
    {u"Kurs", fdKurs},
    {u"Fach-Bemerkung", fdFachBemerkung},
    {u"Mahnung", fdMahnung},
};
// The spelling is the key: a name that differs in more than case or outer blanks is ignored by
// Einstellen. One name can stand for several columns: "KopfNoten" yields three and "FehlStunden"
// two.
const DetailName kAbschnittDetailNamen[] = {
    {u"Konferenzdatum", adKonferenzdatum},
    {u"ZeugnisDatum", adZeugnisDatum},
    {u"Versetzungsvermerk", adVersetzung},
    {u"Folgeklasse", adFolgeklasse},
    {u"Abschluss", adAbschluss},
    {u"Abschluss Berufsbezogen", adAbschlussBeruf},
    {u"ZeugnisBemerkung", adZeugnisBemerkung},
    {u"KopfNoten", adKopfNoten},
    {u"FehlStunden", adFehlStd},
    {u"Arbeits- und Sozialhalten (ASV)", adASV},
    {u"Außerunterrichtliches Engagement (AUE)", adAUE},
};

// The array size N is deduced, so a new table row needs no count to be adjusted. Returns -1 for an
// unknown name, which requires the enum values to be zero or above.
template <size_t N> int DetailSuchen(const DetailName (&namen)[N], const QString &name)
{
    for (const DetailName &n : namen)
        if (name.trimmed().compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
            return n.wert;
    return -1;
}

} // namespace zeugnisexport_detail

namespace zx = zeugnisexport_detail;

// Holds the connection, which it does not own, and the data that stays the same from one student
// to the next.
struct TZeugnisExpOrt::Impl
{
    db::Connection *con = nullptr;
    QString fehler;
    QHash<QString, QString> kursarten;       // Kursart -> InternBez
    QHash<int, zx::KursInfo> kurse;          // courses of SJA_ID
    QHash<QString, QString> versVermerke;    // Nr -> Klartext
    QHash<QString, QString> pruefOptionen;   // OP_Krz -> OP_Name
    QHash<int, QString> klassen;             // class names already read
    QHash<int, int> fachIndex;               // Fach_ID -> index in Faecher
    std::optional<QList<int>> aktiveFaecher; // from settings, applied by the next subject read
    // The SJA_ID the lookups were loaded for. ZeugnisDaten loads them again when the current
    // SJA_ID differs.
    int initialisiertFuer = 0;
    // Its presence also tells ZeugnisDaten that Initialisieren has run through once.
    std::unique_ptr<db::StatementCache> cache;
    // Section and grade rows of all listed students of the term, read by two statements at the
    // first student instead of two per student (a round trip each); dropped by Initialisieren.
    struct Vorab
    {
        int sjaId = 0;
        QString ids;
        // Listed even if no rows were found, which separates a student without data from one who
        // was not part of the read.
        QSet<int> schueler;
        QHash<int, QVariantList> abschnitt;      // first section row per student
        QHash<int, QList<QVariantList>> noten;   // grade rows per student, by L.ID
    };
    // VorabLesen hands out a pointer into this object, so the pointer is valid only until the next
    // reset or new read.
    std::optional<Vorab> vorab;

    // The rows of all students of `idsText` (numbers only; else none, and each student reads his own).
    const Vorab *VorabLesen(int sjaId, const QString &idsText, bool abschnitte, bool noten)
    {
        // From the second student on this returns the stored rows without touching the database.
        if (vorab && vorab->sjaId == sjaId && vorab->ids == idsText)
            return &*vorab;
        // Emptied before reading, so after a failure nothing half filled remains and the next call
        // tries again.
        vorab.reset();
        Vorab v;
        v.sjaId = sjaId;
        v.ids = idsText;
        QStringList ids;
        // Rebuilds the list from parsed numbers, so no raw text enters the statement: "7, 12,,7"
        // becomes "7,12". A single part that is not a positive number makes the whole read return
        // null.
        for (const QString &teil : idsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (teil.trimmed().isEmpty())
                continue;
            bool ok = false;
            const int id = teil.trimmed().toInt(&ok);
            if (!ok || id <= 0)
                return nullptr;
            // Checked before the insert below, so a repeated number gets into the statement once.
            if (!v.schueler.contains(id))
                ids << QString::number(id);
            v.schueler.insert(id);
        }
        if (ids.isEmpty() || !con)
            return nullptr;
        const QString liste = ids.join(QLatin1Char(','));
        db::ResultSet rs;
        if (abschnitte) {
            if (!con->select(QStringLiteral("select A.Schueler_ID, A.VersetzungKrz, A.Konferenzdatum, "
                                            "A.ZeugnisDatum, A.Folgeklasse_ID, A.Abschluss, A.Abschluss_B, "
                                            "A.ZeugnisBem, A.Klassen_ID, A.AV_Leist, A.AV_Zuv, A.SV_Verant, "
                                            "A.SumFehlStd, A.SumFehlStdU from SchuelerLernabschnittsdaten A "
                                            "where A.Schuljahresabschnitts_ID=? and A.Schueler_ID in (%1) and "
                                            "A.WechselNr=0 and A.Hochrechnung<=0 order by A.ID")
                                 .arg(liste),
                             rs, {sjaId}))
                return nullptr;
            // The rows come ordered by A.ID, so the row with the lowest ID is kept. mid(1) drops
            // the student number, which gives the same positions as the single-student statement
            // in ZeugnisDaten: index 0 is VersetzungKrz.
            for (const QVariantList &r : rs.rows)
                if (!v.abschnitt.contains(r.at(0).toInt()))
                    v.abschnitt.insert(r.at(0).toInt(), r.mid(1));
        }
        if (noten) {
            if (!con->select(QStringLiteral("select A.Schueler_ID, L.ID, L.Fach_ID, L.Kursart, L.NotenKrz, "
                                            "L.VorherAbgeschl, L.AbschlussJahrgang, L.Kurs_ID, L.Lernentw, "
                                            "L.Warnung from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                                            "where A.Schuljahresabschnitts_ID=? and A.Schueler_ID in (%1) and "
                                            "A.WechselNr=0 and A.Hochrechnung<=0 and L.Abschnitt_ID=A.ID "
                                            "order by L.ID")
                                 .arg(liste),
                             rs, {sjaId}))
                return nullptr;
            for (const QVariantList &r : rs.rows)
                v.noten[r.at(0).toInt()].append(r.mid(1));
        }
        // Stored only after the requested reads have succeeded; each earlier return leaves vorab
        // empty.
        vorab = std::move(v);
        return &*vorab;
    }

    bool KursartenLesen()
    {
        // Cleared before the query, so a failed read leaves no outdated entries.
        kursarten.clear();
        db::ResultSet rs;
        if (!con || !con->select(QStringLiteral("select InternBez, Kursart from EigeneSchule_Kursart"
                                                " order by Sortierung"),
                                 rs)) {
            fehler = con ? con->lastErrorText() : QStringLiteral("Keine Datenbankverbindung");
            return false;
        }
        for (const QVariantList &r : rs.rows) {
            const QString kursart = r.at(1).toString();
            // The rows come in the order of Sortierung, so for a repeated Kursart the first
            // InternBez in that order is kept.
            if (!kursart.isEmpty() && !kursarten.contains(kursart))
                kursarten.insert(kursart, r.at(0).toString());
        }
        return true;
    }
};

TZeugnisExpOrt::TZeugnisExpOrt(db::Connection *con) : d(std::make_unique<Impl>())
{
    d->con = con;
    // A failure here does not stop construction; it shows in Fehler(), and Initialisieren reads
    // the table again.
    if (con && con->isOpen())
        d->KursartenLesen();
}

// Defined here because Impl must be a complete type where its owning pointer is destroyed.
TZeugnisExpOrt::~TZeugnisExpOrt() = default;

int TZeugnisExpOrt::Anzahl() const
{
    return int(Faecher.size());
}

int TZeugnisExpOrt::AnzahlAktiv() const
{
    int n = 0;
    for (const TFachRec &f : Faecher)
        n += f.Aktiv ? 1 : 0;
    return n;
}

// ZeugnisDaten returns its text even when one of its queries failed, so this is the place to
// detect such a failure.
QString TZeugnisExpOrt::Fehler() const
{
    return d->fehler;
}

void TZeugnisExpOrt::Einstellen(const TTextExportEinstellungen &e, const QString &schulform)
{
    const TZeugnisEinstellungen &z = e.zeugnis;
    Separator = e.trennzeichen;
    TextQuote = e.textBegrenzer;
    ValueTrue = e.logischJa;
    ValueFalse = e.logischNein;
    DateInQuota = e.datumsBegrenzer;
    DateFormat = TextExportDatumsFormat(e.datumsFormat);
    Schulform = schulform;
    SJA_ID = z.sjaId;
    // Without a chosen term the one entered for the school is used. If there is no connection,
    // SJA_ID stays as it came from the settings.
    if (SJA_ID <= 0 && d->con)
        SJA_ID = d->con->scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    AlsPunkte = z.punkte;
    NoteAlsText = z.notenKlartext;
    // Tendencies apply only to grades written as words, so the option has no effect without
    // notenKlartext.
    MitTEndenz = z.notenKlartext && z.tendenz;
    NurZeugnisRelevant = z.nurRelevanteFaecher;

    FachDetails.clear();
    // Unknown and repeated names are dropped. The order of the names does not matter, since Header
    // and ZeugnisDaten only ask whether a detail is contained.
    for (const QString &name : z.faecherFelder) {
        const int w = zx::DetailSuchen(zx::kFachDetailNamen, name);
        if (w >= 0 && !FachDetails.contains(TFachDetail(w)))
            FachDetails.append(TFachDetail(w));
    }
    AbschnittDetails.clear();
    for (const QString &name : z.abschnittFelder) {
        const int w = zx::DetailSuchen(zx::kAbschnittDetailNamen, name);
        if (w >= 0 && !AbschnittDetails.contains(TAbschnittDetail(w)))
            AbschnittDetails.append(TAbschnittDetail(w));
    }

    // Kept for a later FaecherListeHolen and also applied to the subjects already loaded, so the
    // two methods can be called in either order.
    d->aktiveFaecher = z.faecher;
    for (TFachRec &f : Faecher)
        f.Aktiv = z.faecher.contains(f.Fach_ID);
}

// Empties the old subjects first, so after an error the list is empty and not outdated. SelectList
// is optional and receives the short names in the same order as Faecher.
bool TZeugnisExpOrt::FaecherListeHolen()
{
    d->fehler.clear();
    Faecher.clear();
    d->fachIndex.clear();
    if (SelectList)
        SelectList->clear();
    // Only numbers go into the statement; an empty list has no subjects to offer.
    QStringList ids;
    for (const QString &teil : Schueler_IDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (teil.trimmed().isEmpty())
            continue;
        bool ok = false;
        const qlonglong id = teil.trimmed().toLongLong(&ok);
        // Stricter than VorabLesen: an invalid entry is reported and ends the call, instead of
        // leading to another way of reading.
        if (!ok || id <= 0) {
            d->fehler =
                QStringLiteral("Ungültige Schüler-ID \"%1\" in der Schülerliste.").arg(teil.trimmed());
            return false;
        }
        ids.append(QString::number(id));
    }
    if (ids.isEmpty()) {
        d->fehler = QStringLiteral("Keine Schüler ausgewählt");
        return false;
    }
    if (!d->con) {
        d->fehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    db::ResultSet rs;
    // A subject is listed once if at least one chosen student has a row for it. The conditions on
    // term, WechselNr and Hochrechnung match those of the data queries and have to be changed
    // together with them.
    const QString sql =
        QStringLiteral(
            "select distinct F.ID, F.FachKrz, F.ZeugnisBez from EigeneSchule_Faecher F where exists "
            "(select L.Fach_ID from SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L where "
            "A.Schuljahresabschnitts_ID=? and A.Schueler_ID in (%1) and A.WechselNr=0 and "
            "A.Hochrechnung<=0 and L.Abschnitt_ID=A.ID and L.Fach_ID=F.ID) order By F.FachKrz")
            .arg(ids.join(QLatin1Char(',')));
    if (!d->con->select(sql, rs, {SJA_ID})) {
        d->fehler = d->con->lastErrorText();
        return false;
    }
    for (const QVariantList &r : rs.rows) {
        TFachRec f;
        f.Fach_ID = r.at(0).toInt();
        f.FachKrz = r.at(1).toString();
        f.ZeugnisBez = r.at(2).toString();
        // An unset list means that Einstellen has not run, and all subjects are active; a set but
        // empty list makes them all inactive.
        f.Aktiv = d->aktiveFaecher ? d->aktiveFaecher->contains(f.Fach_ID) : true;
        f.Mahnung = ValueFalse;
        // The size before the append is the position the new subject will have.
        d->fachIndex.insert(f.Fach_ID, int(Faecher.size()));
        Faecher.append(f);
        if (SelectList)
            SelectList->append(f.FachKrz);
    }
    return true;
}

// Starts an export run by dropping what an earlier run has stored, so changes in the database
// since then take effect.
bool TZeugnisExpOrt::Initialisieren()
{
    d->fehler.clear();
    if (!d->con) {
        d->fehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    // Catalogue edits since the dialog opened count.
    if (!d->KursartenLesen())
        return false;
    d->kurse.clear();
    d->klassen.clear();
    // Must be dropped here, because VorabLesen compares only the term and the student list and
    // would otherwise return the rows of the previous run.
    d->vorab.reset();
    db::ResultSet rs;
    if (!d->con->select(
            QStringLiteral("select ID, KurzBez, ZeugnisBez from Kurse where Schuljahresabschnitts_ID=?"), rs,
            {SJA_ID})) {
        d->fehler = d->con->lastErrorText();
        return false;
    }
    for (const QVariantList &r : rs.rows)
        d->kurse.insert(r.at(0).toInt(), {r.at(1).toString(), r.at(2).toString()});
    // Without DM_REST the map is empty and the column stays in the output with empty values. The
    // same holds for pruefOptionen.
    d->versVermerke = rest::DM_REST ? zx::KatalogLesen(rest::DM_REST->mtblVersVermerke, QStringLiteral("Nr"),
                                                       QStringLiteral("Klartext"))
                                    : QHash<QString, QString>();
    d->pruefOptionen = rest::DM_REST ? zx::KatalogLesen(rest::DM_REST->mtblPruefOrd_Optionen,
                                                        QStringLiteral("OP_Krz"), QStringLiteral("OP_Name"))
                                     : QHash<QString, QString>();
    // Built again from Faecher as it stands now, so the positions also fit if the list has changed
    // since it was read.
    d->fachIndex.clear();
    for (int i = 0; i < Faecher.size(); ++i)
        d->fachIndex.insert(Faecher.at(i).Fach_ID, i);
    // The per-student statements are prepared once for the whole run.
    d->cache = std::make_unique<db::StatementCache>(*d->con);
    // Reached only when the reads above have succeeded.
    d->initialisiertFuer = SJA_ID;
    return true;
}

QString TZeugnisExpOrt::Header() const
{
    QString h;
    // Each title brings its own trailing separator, and the last one is removed at the end.
    auto spalte = [&](const QString &titel) { h += TextQuote + titel + TextQuote + Separator; };
    const TAbschnittDetails &ad = AbschnittDetails;
    if (ad.contains(adKonferenzdatum))
        spalte(QStringLiteral("Konferenzdatum"));
    if (ad.contains(adZeugnisDatum))
        spalte(QStringLiteral("ZeugnisDatum"));
    if (ad.contains(adVersetzung))
        spalte(QStringLiteral("Versetzungsvermerk"));
    if (ad.contains(adFolgeklasse))
        spalte(QStringLiteral("Folgeklasse"));
    if (ad.contains(adAbschluss))
        spalte(QStringLiteral("Abschluss"));
    if (ad.contains(adAbschlussBeruf))
        spalte(QStringLiteral("Abschluss Berufsbezogen"));
    if (ad.contains(adZeugnisBemerkung))
        spalte(QStringLiteral("ZeugnisBemerkung"));
    if (ad.contains(adKopfNoten)) {
        spalte(QStringLiteral("AV_Leist"));
        spalte(QStringLiteral("AV_Zuv"));
        spalte(QStringLiteral("SV_Verant"));
    }
    if (ad.contains(adFehlStd)) {
        spalte(QStringLiteral("FehlStd. gesamt"));
        spalte(QStringLiteral("FehlStd. UnEntschuldigt"));
    }
    if (ad.contains(adASV))
        spalte(QStringLiteral("ASV"));
    if (ad.contains(adAUE))
        spalte(QStringLiteral("AUE"));
    const TFachDetails &fd = FachDetails;
    for (const TFachRec &f : Faecher) {
        if (!f.Aktiv)
            continue;
        // Blanks in the short name become underscores, so "E G1" leads to "E_G1_Note", or to
        // "E_G1_Punkte" when points are exported.
        const QString k = QString(f.FachKrz).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (fd.contains(fdFachKrz))
            spalte(k + QStringLiteral("_FachKrz"));
        if (fd.contains(fdZeugnisBez))
            spalte(k + QStringLiteral("_ZeugnisBez"));
        if (fd.contains(fdKursart))
            spalte(k + QStringLiteral("_Kursart"));
        if (fd.contains(fdKurs))
            spalte(k + QStringLiteral("_Kurs"));
        if (fd.contains(fdFachBemerkung))
            spalte(k + QStringLiteral("_FachBemerkung"));
        if (fd.contains(fdEpochenU))
            spalte(k + QStringLiteral("_EpochenUnterricht"));
        if (fd.contains(fdNote))
            spalte(k + (AlsPunkte ? QStringLiteral("_Punkte") : QStringLiteral("_Note")));
        if (fd.contains(fdVorherAbgeschlossenIn))
            spalte(k + QStringLiteral("_AbgeschlossenIn"));
        if (fd.contains(fdMahnung))
            spalte(k + QStringLiteral("_Mahnung"));
    }
    if (!Separator.isEmpty() && h.endsWith(Separator))
        h.chop(Separator.size());
    return h;
}

QString TZeugnisExpOrt::ZeugnisDaten(int schuelerId)
{
    if (!d->con)
        return {};
    // Makes an explicit Initialisieren optional and also catches a changed SJA_ID. If it fails,
    // the export goes on with what is loaded, and the reason is in Fehler().
    if (!d->cache || d->initialisiertFuer != SJA_ID)
        Initialisieren();
    const QString tq = TextQuote;
    // With an empty TextQuote this is an empty text, and an empty column then consists of its
    // separator alone.
    const QString leer = tq + tq;
    QString z;
    auto wert = [&](const QString &v) { z += tq + v + tq + Separator; };
    auto oderLeer = [&](const QString &v) { z += (v.isEmpty() ? leer : tq + v + tq) + Separator; };

    // Clears the values of the previous student, which would otherwise show up in subjects the
    // current one does not have. Mahnung starts with ValueFalse, so it is written even for a
    // subject not taken, while EpochenUnterricht is then empty.
    for (TFachRec &f : Faecher) {
        f.Note.clear();
        f.FachBemerkung.clear();
        f.Kursart.clear();
        f.VorherAbgeschlossenIn.clear();
        f.EpochenUnterricht.clear();
        f.Kurs.clear();
        f.KursZeugnisBez.clear();
        f.Belegt = false;
        f.Mahnung = ValueFalse;
    }

    const TAbschnittDetails &ad = AbschnittDetails;
    const TFachDetails &fd = FachDetails;
    // With no subject detail or no active subject there is no grade column to fill, and the grade
    // query is left out.
    const bool mitNoten = !fd.isEmpty() && AnzahlAktiv() > 0;
    // Reads for the whole list at the first student; later students get the stored rows.
    const Impl::Vorab *vorab =
        ad.isEmpty() && !mitNoten ? nullptr : d->VorabLesen(SJA_ID, Schueler_IDs, !ad.isEmpty(), mitNoten);
    // A student outside Schueler_IDs has nothing in the stored rows and is read by the single
    // statements below.
    if (vorab && !vorab->schueler.contains(schuelerId))
        vorab = nullptr;
    if (!ad.isEmpty()) {
        db::ResultSet rs;
        if (vorab) {
            // A listed student without an entry leaves rs empty on purpose, with no second query.
            if (const auto it = vorab->abschnitt.constFind(schuelerId); it != vorab->abschnitt.constEnd())
                rs.rows.append(*it);
        } else if (!d->con->select(
                QStringLiteral(
                    "select A.VersetzungKrz, A.Konferenzdatum, A.ZeugnisDatum, A.Folgeklasse_ID, "
                    "A.Abschluss, A.Abschluss_B, A.ZeugnisBem, A.Klassen_ID, A.AV_Leist, A.AV_Zuv, "
                    "A.SV_Verant, A.SumFehlStd, A.SumFehlStdU from SchuelerLernabschnittsdaten A where "
                    "A.Schuljahresabschnitts_ID=? and A.Schueler_ID=? and A.WechselNr=0 and "
                    "A.Hochrechnung<=0"),
                rs, {SJA_ID, schuelerId}))
            d->fehler = d->con->lastErrorText();
        // A student without a section row gets the empty values.
        const QVariantList zeile = rs.rows.isEmpty() ? QVariantList(13) : rs.rows.first();
        // The indexes 0 to 12 follow the select list, from VersetzungKrz to SumFehlStdU. Any
        // change to that list must be made in both statements and in the indexes below.
        auto text = [&](int i) { return zeile.at(i).isNull() ? QString() : zeile.at(i).toString(); };
        auto datum = [&](int i) {
            const QDate dt = zx::AlsDatum(zeile.at(i));
            // A missing date still fills its column: a pair of quotes if dates are quoted,
            // otherwise nothing before the separator.
            if (!dt.isValid())
                z += (DateInQuota ? leer : QString()) + Separator;
            else if (DateInQuota)
                wert(dt.toString(zx::QtDatumsFormat(DateFormat)));
            else
                z += dt.toString(zx::QtDatumsFormat(DateFormat)) + Separator;
        };
        if (ad.contains(adKonferenzdatum))
            datum(1);
        if (ad.contains(adZeugnisDatum))
            datum(2);
        if (ad.contains(adVersetzung))
            oderLeer(d->versVermerke.value(text(0)));
        if (ad.contains(adFolgeklasse)) {
            // A null ID becomes 0 and so gives an empty class name without a query.
            const int kid = zeile.at(3).toInt();
            QString klasse;
            if (kid > 0) {
                // Each class is looked up once per run. An ID without a class is remembered too,
                // as an empty name.
                auto it = d->klassen.constFind(kid);
                if (it == d->klassen.constEnd())
                    it = d->klassen.insert(
                        kid, d->con->scalar(QStringLiteral("select Klasse from Klassen where ID=?"), {kid})
                                 .toString());
                klasse = it.value();
            }
            oderLeer(klasse);
        }
        if (ad.contains(adAbschluss))
            oderLeer(d->pruefOptionen.value(text(4)));
        if (ad.contains(adAbschlussBeruf))
            oderLeer(d->pruefOptionen.value(text(5)));
        if (ad.contains(adZeugnisBemerkung))
            oderLeer(zx::BemerkungBereinigen(text(6)));
        if (ad.contains(adKopfNoten)) {
            // These are AV_Leist, AV_Zuv and SV_Verant, in the order of the titles in Header. A 2
            // is written as "gut" in quotes or as a bare 2; a missing grade gives empty quotes or
            // nothing.
            for (int i : {8, 9, 10}) {
                const int note = text(i).trimmed().toInt();
                if (NoteAlsText)
                    wert(zx::KopfnoteAlsWort(note));
                else
                    z += (note > 0 ? QString::number(note) : QString()) + Separator;
            }
        }
        if (ad.contains(adFehlStd)) {
            wert(text(11));
            wert(text(12));
        }
        // One query serves both columns, and it runs for each student even when the other rows
        // were read in advance. The column AUE is filled from LELS.
        if (ad.contains(adASV) || ad.contains(adAUE)) {
            db::ResultSet bem;
            if (!d->con->select(
                    QStringLiteral(
                        "select ASV, LELS from SchuelerLD_PSFachBem where Abschnitt_ID=(select A.ID from "
                        "SchuelerLernabschnittsdaten A where A.Schuljahresabschnitts_ID=? and "
                        "A.Schueler_ID=? and A.WechselNr=0 and A.Hochrechnung<=0)"),
                    bem, {SJA_ID, schuelerId}))
                d->fehler = d->con->lastErrorText();
            const QVariantList b = bem.rows.isEmpty() ? QVariantList(2) : bem.rows.first();
            if (ad.contains(adASV))
                oderLeer(zx::BemerkungBereinigen(b.at(0).toString()));
            if (ad.contains(adAUE))
                oderLeer(zx::BemerkungBereinigen(b.at(1).toString()));
        }
    }

    // Without a subject column to write the grade rows are not needed.
    if (mitNoten) {
        db::ResultSet rs;
        // Gives an empty list for a student without grade rows, so all subjects stay unmarked.
        if (vorab)
            rs.rows = vorab->noten.value(schuelerId);
        else if (!d->con->select(
                QStringLiteral(
                    "select L.ID, L.Fach_ID, L.Kursart, L.NotenKrz, L.VorherAbgeschl, "
                    "L.AbschlussJahrgang, L.Kurs_ID, L.Lernentw, L.Warnung from SchuelerLeistungsdaten L, "
                    "SchuelerLernabschnittsdaten A where A.Schuljahresabschnitts_ID=? and "
                    "A.Schueler_ID=? and A.WechselNr=0 and A.Hochrechnung<=0 and L.Abschnitt_ID=A.ID "
                    "order by L.ID"),
                rs, {SJA_ID, schuelerId}))
            d->fehler = d->con->lastErrorText();
        for (const QVariantList &r : rs.rows) {
            // Rows of subjects that are not in Faecher have no column and are skipped.
            const auto idx = d->fachIndex.constFind(r.at(1).toInt());
            if (r.at(1).isNull() || idx == d->fachIndex.constEnd())
                continue;
            // Several rows for one subject share this entry, and later L.IDs overwrite earlier
            // ones. Empty grades do not overwrite: after "2" and then an empty grade the "2"
            // remains. EpochenUnterricht and Mahnung always follow the last row.
            TFachRec &f = Faecher[idx.value()];
            f.Belegt = true;
            const QString note = r.at(3).toString();
            if (fd.contains(fdNote) && !note.isEmpty()) {
                // Points take precedence over words if both options are set.
                if (AlsPunkte)
                    f.Note = NoteZuPunkte(note);
                else if (NoteAlsText)
                    f.Note = NoteZuWorten(note, MitTEndenz);
                else
                    f.Note = note;
            }
            const QString kursart = r.at(2).toString();
            // A Kursart that is missing from the catalogue leaves the column empty instead of
            // showing the raw value.
            if (fd.contains(fdKursart) && !kursart.isEmpty() && d->kursarten.contains(kursart))
                f.Kursart = d->kursarten.value(kursart);
            if (fd.contains(fdKurs) && !r.at(6).isNull()) {
                // kurse holds only the courses of SJA_ID, so a reference to any other course
                // leaves both course fields empty.
                const auto k = d->kurse.constFind(r.at(6).toInt());
                if (k != d->kurse.constEnd()) {
                    f.Kurs = k->kurzBez;
                    if (!k->zeugnisBez.isEmpty())
                        f.KursZeugnisBez = k->zeugnisBez;
                }
            }
            const QString lernentw = r.at(7).toString();
            if (fd.contains(fdFachBemerkung) && !lernentw.isEmpty())
                f.FachBemerkung = zx::BemerkungBereinigen(lernentw);
            if (fd.contains(fdEpochenU))
                f.EpochenUnterricht = r.at(4).toString() == QLatin1String("+") ? ValueTrue : ValueFalse;
            const QString jg = r.at(5).toString();
            if (fd.contains(fdVorherAbgeschlossenIn) && !jg.isEmpty())
                f.VorherAbgeschlossenIn = jg;
            if (fd.contains(fdMahnung))
                f.Mahnung = r.at(8).toString() == QLatin1String("+") ? ValueTrue : ValueFalse;
        }
    }

    for (const TFachRec &f : Faecher) {
        if (!f.Aktiv)
            continue;
        // A subject the student does not have still writes its columns, so each line keeps the
        // column positions of Header.
        if (fd.contains(fdFachKrz))
            z += (f.Belegt ? tq + f.FachKrz + tq : leer) + Separator;
        // The course's name wins over the subject's: with "Mathematik" for the subject and
        // "Mathematik LK" for the course, the latter is written. The course name is filled only
        // while fdKurs is selected too.
        if (fd.contains(fdZeugnisBez))
            z +=
                (f.Belegt ? tq + (f.KursZeugnisBez.isEmpty() ? f.ZeugnisBez : f.KursZeugnisBez) + tq : leer) +
                Separator;
        if (fd.contains(fdKursart))
            wert(f.Kursart);
        if (fd.contains(fdKurs))
            wert(f.Kurs);
        if (fd.contains(fdFachBemerkung))
            wert(f.FachBemerkung);
        if (fd.contains(fdEpochenU))
            wert(f.EpochenUnterricht);
        if (fd.contains(fdNote))
            wert(f.Note);
        if (fd.contains(fdVorherAbgeschlossenIn))
            wert(f.VorherAbgeschlossenIn);
        if (fd.contains(fdMahnung))
            wert(f.Mahnung);
    }
    // Removes exactly one separator. If the last column is empty and unquoted, the separator
    // before it stays, so the number of columns is unchanged.
    if (!Separator.isEmpty() && z.endsWith(Separator))
        z.chop(Separator.size());
    return z;
}
