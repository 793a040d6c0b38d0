// TDML::UVDExpOrt: the teaching distribution of the school statistics ("UVD.TXT").

#include <QDir>
#include <QHash>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/util/ansitextfile.h"
#include "masterdata/dml.h"
#include "signin/settings.h"

namespace {

// A missing dataset or column gives a null value instead of a failure; the callers then see an
// empty text or 0.
QVariant uvdWert(db::Dataset *d, const char *feld)
{
    db::Field *f = d ? d->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->value() : QVariant();
}

// Always "," and two places: the file must not depend on the machine's locale.
QString uvdZahl(const QVariant &v)
{
    // Two fixed decimals: 2.5 becomes 2,50 and a null value becomes 0,00.
    return QString::number(v.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Does not escape quotes inside the text. That is enough here because zeile passes its texts
// through pruefen first, which refuses a value with a quote.
QString inAnfuehrung(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

struct Fach
{
    QString statistikKrz, sprache;
};

} // namespace

// Gathers all lines in memory and writes the file only at the end, so a refused value leaves an
// existing UVD.TXT as it was. UVDFehler stops the export and gives false, while UVDHinweise only
// names skipped rows and does not change the result.
bool TDML::UVDExpOrt(const QString &ordner)
{
    UVDFehler.clear();
    UVDHinweise.clear();
    // An explicitly set lehrerDaten wins over the list of the data module. Whichever is used must
    // already be open.
    db::Dataset *liste = lehrerDaten ? lehrerDaten : (DM1 ? DM1->qryLehrer : nullptr);
    if (!m_connection || !liste || !liste->isActive()) {
        UVDFehler = QStringLiteral("Die Lehrerliste ist nicht geöffnet.");
        return false;
    }
    // The same statements run for every teacher: prepared once per export.
    db::StatementCache statements(*m_connection);
    const qint64 sja =
        m_connection->scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule"))
            .toLongLong();
    // A negative UVDTeamTeaching means "not set" and takes the school's option; 0 and 1 override
    // it.
    const bool team = UVDTeamTeaching >= 0 ? UVDTeamTeaching == 1
                                           : TessilSettings && TessilSettings->FSchulOptionen.TeamTeaching;

    // Classes of the term by name (hidden ones too), grade levels and subjects by ID.
    QHash<QString, std::pair<QString, qint64>> klassen;
    QHash<qint64, QString> jahrgaenge;
    QHash<qint64, Fach> faecher;
    db::ResultSet rs;
    if (m_connection->select(QStringLiteral("select Klasse, ASDKlasse, Jahrgang_ID from Klassen where "
                                            "Schuljahresabschnitts_ID=?"),
                             rs, {sja}))
        for (const QVariantList &r : std::as_const(rs.rows))
            klassen.insert(r[0].toString(), {r[1].toString(), r[2].toLongLong()});
    if (m_connection->select(QStringLiteral("select ID, ASDJahrgang from EigeneSchule_Jahrgaenge"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            jahrgaenge.insert(r[0].toLongLong(), r[1].toString());
    if (m_connection->select(
            QStringLiteral("select ID, StatistikKrz, Unterichtssprache from EigeneSchule_Faecher"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            faecher.insert(r[0].toLongLong(), {r[1].toString(), r[2].toString()});

    // The twelve headings fix the column order; the list joined in zeile has to match it position
    // by position.
    QStringList zeilen{QStringLiteral("\"Klasse\";\"TKM\";\"Jahrg\";\"Kursart\";\"WoStd\";\"Fach\";"
                                      "\"Lehrer\";\"SchGes\";\"SchWeibl\";\"USprache\";"
                                      "\"Fremde\";\"Bildungsgang\"")};
    // Shared by the lambdas below by reference, so their messages name the teacher the main loop
    // is at.
    QString lehrer;
    // A value that would break the line or the code page stops the export.
    auto pruefen = [&](const QString &wert) {
        qsizetype pos = -1;
        const bool schlecht = wert.contains(QLatin1Char('"')) || wert.contains(QLatin1Char(';')) ||
                              wert.contains(QLatin1Char('\r')) || wert.contains(QLatin1Char('\n')) ||
                              !util::canEncodeWindows1252(wert, &pos);
        // Only the first bad value is reported; a later one would replace the text that tells the
        // user where to look.
        if (schlecht && UVDFehler.isEmpty())
            UVDFehler =
                QStringLiteral(
                    "UVD.TXT wurde nicht geschrieben: der Wert „%1“ bei der Lehrkraft „%2“ enthält ein "
                    "Zeichen, das in der Datei nicht stehen darf (Anführungszeichen, Semikolon, "
                    "Zeilenumbruch oder ein Zeichen außerhalb von Windows-1252).")
                    .arg(wert, lehrer);
        return !schlecht;
    };
    // An unknown subject costs one row and a hint, not the whole export. The output argument is
    // filled only when the result is true.
    auto fachVon = [&](const QVariant &fachId, Fach &fach) {
        const auto it = faecher.constFind(fachId.toLongLong());
        if (it == faecher.constEnd()) {
            UVDHinweise << QStringLiteral(
                               "Lehrkraft „%1“: das Fach mit der ID %2 gibt es nicht; Zeile übersprungen.")
                               .arg(lehrer, fachId.toString());
            return false;
        }
        fach = it.value();
        return true;
    };
    // Checks all texts before adding anything, so no half line gets in. Class 05A, grade 05, kind
    // PUK, 3 hours, subject D and teacher MUE give "05A";;"05";PUK;3,00;"D";"MUE";;;;"0"; with
    // both head counts left empty.
    auto zeile = [&](const QString &klasse, const QString &jahrgang, const QVariant &kursart,
                     const QVariant &std, const Fach &fach, const QString &lid, const QString &ges,
                     const QString &weibl) {
        const QString art = kursart.toString();
        // German is the normal case and is written as an empty column, just like a missing
        // language.
        const QString sprache =
            fach.sprache.isEmpty() || fach.sprache == QLatin1String("D") ? QString() : fach.sprache;
        for (const QString &w : {klasse, jahrgang, art, fach.statistikKrz, lid, sprache})
            if (!pruefen(w))
                return;
        zeilen << QStringList{inAnfuehrung(klasse),
                              QString(),
                              inAnfuehrung(jahrgang),
                              art,
                              uvdZahl(std),
                              inAnfuehrung(fach.statistikKrz),
                              inAnfuehrung(lid),
                              ges,
                              weibl,
                              sprache.isEmpty() ? QString() : inAnfuehrung(sprache),
                              QStringLiteral("\"0\""),
                              QString()}
                      .join(QLatin1Char(';'));
    };
    // Serves both the teacher's own lessons and, with team teaching, the second table. It ends at
    // the first error, which also ends the teacher loop.
    auto klassenZeilen = [&](db::MemTable *t, const QString &lid) {
        for (t->first(); !t->eof() && UVDFehler.isEmpty(); t->next()) {
            const QString name = uvdWert(t, "Klasse").toString();
            const auto k = klassen.constFind(name);
            if (k == klassen.constEnd()) {
                UVDHinweise << QStringLiteral(
                                   "Lehrkraft „%1“: die Klasse „%2“ gibt es im Abschnitt nicht; Zeile "
                                   "übersprungen.")
                                   .arg(lehrer, name);
                continue;
            }
            // The class gives the statistics name and the grade ID, which is then turned into the
            // grade code; an unknown grade gives an empty code.
            Fach fach;
            if (fachVon(uvdWert(t, "Fach_ID"), fach))
                zeile(k->first, jahrgaenge.value(k->second), uvdWert(t, "KursartAllg"), uvdWert(t, "WStd"),
                      fach, lid, QString(), QString());
        }
    };

    // From here to the cleanup there must be no early return: errors leave the loop through its
    // condition, so that the flags and the controls are put back.
    liste->disableControls();
    FFuerUVD = true;
    // One setting for the whole file: not read again for every teacher.
    m_dauerFest = dauerUnterrichtseinheit();
    const int anzahl = liste->recordCount();
    int position = 0;
    if (OnUVDFortschritt)
        OnUVDFortschritt(0, anzahl);
    for (liste->first(); !liste->eof() && UVDFehler.isEmpty(); liste->next()) {
        // Counted before the filter below, so the progress reaches the total even when teachers
        // are skipped.
        if (OnUVDFortschritt)
            OnUVDFortschritt(++position, anzahl);
        // Only teachers marked with a plus in both columns are exported; a null value counts as
        // not marked.
        if (uvdWert(liste, "Statistik").toString() != QLatin1String("+") ||
            uvdWert(liste, "Sichtbar").toString() != QLatin1String("+"))
            continue;
        lehrer = uvdWert(liste, "Kuerzel").toString();
        const QString lid = uvdWert(liste, "LIDKrz").toString();
        KlassenUnterrichtHolen(sja, team);
        klassenZeilen(mdKU, lid);
        if (team)
            klassenZeilen(mdKZU, lid);
        ZusatzUnterrichtHolen(sja);
        for (mdZU->first(); !mdZU->eof() && UVDFehler.isEmpty(); mdZU->next()) {
            const QVariant jg = uvdWert(mdZU, "Jahrgang_ID");
            // Extra lessons without a grade level or without students give no row, and no hint
            // either.
            if (jg.isNull() || uvdWert(mdZU, "Anzahl").toInt() <= 0)
                continue;
            Fach fach;
            if (!fachVon(uvdWert(mdZU, "Fach_ID"), fach))
                continue;
            const QString jahrgang = jahrgaenge.value(jg.toLongLong());
            // These lessons belong to no class, so the grade code fills the class column as well.
            // Unlike the class rows they carry the head counts.
            zeile(jahrgang, jahrgang, uvdWert(mdZU, "KursartAllg"), uvdWert(mdZU, "Anteil"), fach, lid,
                  QString::number(uvdWert(mdZU, "Anzahl").toInt()),
                  QString::number(uvdWert(mdZU, "AnzahlW").toInt()));
        }
    }
    // Also after an error: back to the first teacher, controls on again.
    FFuerUVD = false;
    m_dauerFest = 0;
    liste->first();
    liste->enableControls();
    if (!UVDFehler.isEmpty())
        return false;
    // A failed write also ends up in UVDFehler, so the caller finds the reason in one place.
    return util::AnsiTextFile::write(QDir(ordner).filePath(QStringLiteral("UVD.TXT")), zeilen,
                                     util::TextEncoding::Windows1252, &UVDFehler);
}
