/*
 * Hands a student's course rows to the forecast calculation and translates its answer back into
 * the subject names of the school database. Ausfuehren is the main path: it takes over the rows,
 * calculates, then reads out the protocol, the result and the possible re-examination subjects.
 * FPM2Faecher, FTessilFaecher and FTessilFachKrz are parallel lists in which one index means one
 * course, so they must grow together. The student's data and the regulation have to be set before
 * the run, and PM2Fach and PM2Fachgruppe find subjects only after it.
 */
#include "rules/pm2wrapper.h"

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/util/tokens.h"

namespace rules {

namespace {

QString Text(const QVariant &v)
{
    return db::isNullValue(v) ? QString() : v.toString();
}

// Split at CR LF, CR or LF, empty lines kept.
QStringList Zeilen(const QString &text)
{
    // "a", CR LF, "b" gives two lines. A closing line break adds an empty last line, and an empty
    // text gives one empty line.
    QStringList zeilen;
    const qsizetype n = text.size();
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        zeilen << text.mid(anfang, i - anfang);
        // Skips the LF of a CR LF pair, which would otherwise count as a second break.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        anfang = i + 1;
    }
    zeilen << text.mid(anfang);
    return zeilen;
}

bool KursartZulaessig(const QString &kursart)
{
    static const QStringList kZulaessig = {QStringLiteral("E"), QStringLiteral("G"), QStringLiteral("P"),
                                           QStringLiteral("PUT"), QStringLiteral("PUK")};
    // A missing course type is admitted; the comparison is case-sensitive.
    return kursart.isEmpty() || kZulaessig.contains(kursart);
}

int IndexOhneGross(const QStringList &liste, const QString &text)
{
    for (int i = 0; i < liste.size(); ++i) {
        if (liste.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- rows

QString PM2Zeilen::text(const QString &spalte) const
{
    return Text(wert(spalte));
}

bool PM2Zeilen::istNull(const QString &spalte) const
{
    // Needed beside text(), which turns NULL into an empty string and so hides the difference.
    return db::isNullValue(wert(spalte));
}

// ---------------------------------------------------------------- data set rows

bool DatasetZeilen::ersteZeile()
{
    m_ds.first();
    return !m_ds.eof();
}

bool DatasetZeilen::naechsteZeile()
{
    m_ds.next();
    return !m_ds.eof();
}

QVariant DatasetZeilen::wert(const QString &spalte) const
{
    // A column the data set does not have gives an invalid QVariant instead of an error.
    const db::Field *f = m_ds.findField(spalte);
    return f ? f->value() : QVariant();
}

void DatasetZeilen::steuerungAus()
{
    m_ds.disableControls();
}

void DatasetZeilen::steuerungEin()
{
    m_ds.enableControls();
}

// ---------------------------------------------------------------- wrapper

TPM2Wrapper::TPM2Wrapper(PM2Zeilen *ds, bool use_html)
    : FPrognoseBerechnung(std::make_unique<tPrognoseBerechnung>()), FDataset(ds)
{
    FPrognoseBerechnung->setFullDokuMode(true);
    FPrognoseBerechnung->setHTMLCodierung(use_html);
}

TPM2Wrapper::TPM2Wrapper(db::Dataset *ds, bool use_html)
    : TPM2Wrapper(static_cast<PM2Zeilen *>(nullptr), use_html)
{
    // The adapter belongs to this object, and FDataset merely points to it. Without a data set
    // FDataset stays null, which FaecherUebernehmen handles.
    if (ds) {
        m_eigeneZeilen = std::make_unique<DatasetZeilen>(*ds);
        FDataset = m_eigeneZeilen.get();
    }
}

TPM2Wrapper::~TPM2Wrapper() = default;

// False means that the calculation does not know the abbreviation; the caller uses this to move a
// course to the EF slots.
bool TPM2Wrapper::FachNoteSetzen(const QString &fk, const QString &note, const QString &niveau)
{
    tPrognoseBerechnung &p = *FPrognoseBerechnung;
    const int i = p.GetFachIndexByFK(fk);
    if (i < 0) {
        return false;
    }
    p.SetFachNote(i, note, niveau);
    return true;
}

void TPM2Wrapper::ZusaetzlicheFSSetzen(const QString &ef)
{
    // For "EF1" this passes "EF1;EF1-Fach".
    FPrognoseBerechnung->setZusaetzlicheFS(ef + QStringLiteral(";") + ef + QStringLiteral("-Fach"));
}

// Works in three passes over the rows: find abbreviations that occur more than once, assign
// courses to the subjects of the calculation, then put up to three left-over courses into EF1 to
// EF3.
void TPM2Wrapper::FaecherUebernehmen()
{
    tPrognoseBerechnung &p = *FPrognoseBerechnung;
    FNPFaecher.clear();
    // Results of an earlier run are dropped, since everything below only appends.
    for (QStringList *l : {&FEinzelProtokoll, &FTessilFaecher, &FTessilFachKrz, &FPM2Faecher,
                           &FStatKrzDoppelt, &FStatKrz, &FEF}) {
        l->clear();
    }
    // Must come before the LBAL and LBNW grades are set, or it would wipe them again.
    p.ClearFaecherNotenNiveauPrognose();
    p.setZusaetzlicheFS(QString());
    p.setNachname(FNachname);
    p.setVorName(FVorname);
    p.setASDJahrgang(FJahrgang);
    p.setLBNotenBerechnen(FAutoCalcLBN);
    if (!FGesamtnoteGS.isEmpty()) {
        FachNoteSetzen(QStringLiteral("LBAL"), FGesamtnoteGS, QString());
    }
    if (!FGesamtnoteNW.isEmpty()) {
        FachNoteSetzen(QStringLiteral("LBNW"), FGesamtnoteNW, QString());
    }
    if (!FDataset) {
        p.setPruefOrdID(FPruefOrdnung.contains(QLatin1String("APO-SI20"), Qt::CaseInsensitive) ? 1 : 0);
        return;
    }

    // Paired with steuerungEin at the end; a return added in between would leave the controls
    // switched off.
    FDataset->steuerungAus();
    // rows held as texts are taken as they stand; a data set's are read into texts once
    std::vector<PrognoseFachZeile> gelesen;
    // Filled only for rows read from a data set. For rows held as texts it stays empty, and
    // mitNote then treats each row as graded.
    std::vector<bool> ohneNote;
    const std::vector<PrognoseFachZeile> *zeilen = FDataset->alleZeilen();
    if (!zeilen) {
        for (bool da = FDataset->ersteZeile(); da; da = FDataset->naechsteZeile()) {
            gelesen.push_back({FDataset->text(QStringLiteral("FachIntern")), FDataset->text(QStringLiteral("Fach")),
                               FDataset->text(QStringLiteral("FachName")), FDataset->text(QStringLiteral("Kursart")),
                               FDataset->text(QStringLiteral("Note")), FDataset->text(QStringLiteral("Fachgruppe"))});
            ohneNote.push_back(FDataset->istNull(QStringLiteral("Note")));
        }
        // Points into the local vector, which must not change from here on.
        zeilen = &gelesen;
    }
    const auto mitNote = [&](size_t i) { return ohneNote.empty() || !ohneNote[i]; };

    // Rows without a grade count here too. Three rows with "M" put it once into FStatKrz and twice
    // into FStatKrzDoppelt.
    for (const PrognoseFachZeile &z : *zeilen) {
        if (!FStatKrz.contains(z.fach)) {
            FStatKrz << z.fach;
        } else {
            FStatKrzDoppelt << z.fach;
        }
    }

    for (QStringList *l : {&FPM2Faecher, &FTessilFaecher, &FTessilFachKrz}) {
        l->reserve(FStatKrz.size() + FStatKrzDoppelt.size() + 3); // every row and the three extra slots
    }
    for (size_t i = 0; i < zeilen->size(); ++i) {
        if (!mitNote(i)) {
            continue;
        }
        const PrognoseFachZeile &z = (*zeilen)[i];
        QString c = z.fach;
        QString k = z.kursart;
        if (z.fachgruppe == QLatin1String("FS")) {
            c = c.left(1); // the language letter: English gives "E"
        }
        if (c == QLatin1String("PP") || z.fachgruppe == QLatin1String("RE")) {
            c = QStringLiteral("RePP");
        }
        // The course type is cleared so that it passes KursartZulaessig and gives no level.
        if (k.startsWith(QLatin1String("WP"), Qt::CaseInsensitive)) {
            c = QStringLiteral("WPU");
            k.clear();
        }
        // The course type matters only for an abbreviation that occurs more than once. With M as
        // "E" and M as "AG", the first is taken with level E and the second goes to FEF.
        const bool genommen = !FStatKrzDoppelt.contains(c) || KursartZulaessig(k);
        const QString niveau = k == QLatin1String("E") || k == QLatin1String("G") ? k : QString();
        if (genommen && FachNoteSetzen(c, z.note, niveau)) {
            FPM2Faecher << c;
            FTessilFaecher << z.fachName;
            FTessilFachKrz << z.fachIntern;
        } else {
            // Collects courses with a course type that is not admitted as well as subjects the
            // calculation does not know.
            FEF << z.fachIntern;
        }
    }

    // FEF keeps the row order, so the first three left-over courses get the slots and further ones
    // are ignored.
    for (int n = 1; n <= 3 && n <= FEF.size(); ++n) {
        const QString ef = QStringLiteral("EF") + QString::number(n);
        const QString &intern = FEF.at(n - 1);
        const PrognoseFachZeile *z = nullptr;
        // FEF holds only the internal abbreviation, so the row is looked up again; if several
        // graded rows share it, the first one is used.
        for (size_t i = 0; i < zeilen->size() && !z; ++i) {
            if (mitNote(i) && (*zeilen)[i].fachIntern == intern) {
                z = &(*zeilen)[i];
            }
        }
        if (!z) {
            continue;
        }
        FPM2Faecher << ef;
        FTessilFaecher << z->fachName;
        FTessilFachKrz << intern;
        if (z->fachgruppe == QLatin1String("FS")) {
            ZusaetzlicheFSSetzen(ef);
        }
        FachNoteSetzen(ef, z->note, QStringLiteral("S"));
    }
    // The data set is left on its first row, not on the one it stood on before.
    FDataset->ersteZeile();
    FDataset->steuerungEin();

    p.setPruefOrdID(FPruefOrdnung.contains(QLatin1String("APO-SI20"), Qt::CaseInsensitive) ? 1 : 0);
}

void TPM2Wrapper::Ausfuehren()
{
    FaecherUebernehmen();
    tPrognoseBerechnung &p = *FPrognoseBerechnung;
    p.BerechnePrognose();
    FEinzelProtokoll = Zeilen(p.PrognoseErgebnis());
    FErgebnis = p.PrognoseAsString();

    // Re-examination subjects are asked for the next higher result, not the one reached: pMSA asks
    // for pMSAQ, and pOA asks for pEESA in year 10 but pESA in other years. Values without a case
    // are passed on unchanged.
    tPrognose naechste = p.Prognose();
    switch (naechste) {
    case pOA:
        naechste = FJahrgang == QLatin1String("10") ? pEESA : pESA;
        break;
    case pESA:
        naechste = pEESA;
        break;
    case pEESA:
        naechste = pMSA;
        break;
    case pMSA:
        naechste = pMSAQ;
        break;
    default:
        break;
    }
    const QString np = p.GetNPFaecher(naechste);
    const QString komma = QStringLiteral(",");
    for (int i = 1; i <= TokenCount(np, komma); ++i) {
        // Spaces and case are ignored in the match. An abbreviation that is not in FPM2Faecher,
        // such as LBAL, which is set without an entry there, is left out of the list.
        const int idx = IndexOhneGross(FPM2Faecher, GetToken(np, komma, i).trimmed());
        if (idx >= 0) {
            FNPFaecher += (FNPFaecher.isEmpty() ? QString() : QStringLiteral(", ")) + FTessilFaecher.at(idx);
        }
    }
}

// Gives an empty string for a course that was not taken over. If an abbreviation was taken over
// twice, the first entry answers.
QString TPM2Wrapper::PM2Fach(const QString &tessil_fach) const
{
    const int i = IndexOhneGross(FTessilFachKrz, tessil_fach);
    return i < 0 ? QString() : FPM2Faecher.value(i);
}

QString TPM2Wrapper::PM2Fachgruppe(const QString &tessil_fach) const
{
    const QString fk = PM2Fach(tessil_fach);
    return fk.isEmpty() ? QString() : FPrognoseBerechnung->GetFachGruppeByFK(fk);
}

} // namespace rules
